// The two converter tools of the Tools and Search menus on large inputs, each beside its
// anchor in the same run:
//  - "Replace in all selected files" of Find in Multiple Files over 2,000 generated
//    blueprints, beside the same blueprints as XML with the text replaced, parsed,
//    written beside and renamed into place keeping the old one by pugixml
//    (bench/PlainAnchors.h);
//  - Identify Object over a tree of 200,000 files (2,000 hits of the name) beside
//    `find -iname`.
// It never passes or fails on time.
//   bench_multi_file [blueprints]
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "LargeArchives.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "utilities/frmFolder5.h"
#include "utilities/frmMain.h"

namespace fs = std::filesystem;

namespace {

// Shared by the four timing calls below, so they all print with one width.
constexpr int kWidth = 56;

// The provider is the only place where "Acme" occurs, so a replace makes exactly one change per
// blueprint. The number goes into both names: 7 gives "Wagon 7" under Name and under English.
std::string BlueprintXml(int n) {
  const std::string name = "Wagon " + std::to_string(n);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n"
         "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t\t\t<BlueprintSetID>\r\n\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
         "\t\t\t\t\t<Provider d:type=\"cDeltaString\">Acme</Provider>\r\n"
         "\t\t\t\t\t<Product d:type=\"cDeltaString\">Freight</Product>\r\n"
         "\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t</BlueprintSetID>\r\n"
         "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n"
         "\t\t\t\t\t<English d:type=\"cDeltaString\">" + name + "</English>\r\n"
         "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n"
         "\t\t\t<Mass d:type=\"sFloat32\">22.5</Mass>\r\n"
         "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when the application object is built, so this must come first. A value
  // already in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // atoi gives 0 for text that is not a number, so such an argument ends in the usage line and
  // exit code 2.
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: bench_multi_file [blueprints]\n");
    return 2;
  }
  // The process id keeps the folders of two simultaneous runs apart.
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-multi-file-" + std::to_string(::getpid()));
  const fs::path program = root / "program", ours = root / "ours";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  bench::PlaceholderLanguage();
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  fs::create_directories(ours);
  std::vector<fs::path> blueprints;
  for (int n = 0; n < count; ++n) {
    blueprints.push_back(ours / ("Wagon" + std::to_string(n) + ".bin"));
    // The temporary stream closes at the end of the statement, so each file is completely written
    // before anything reads it.
    std::ofstream(blueprints.back(), std::ios::binary) << serz::Encode(BlueprintXml(n));
  }
  // The parenthesis opened here is closed by the next line, after what PrintLoad adds.
  bench::PrintLoad(std::to_string(count) + " blueprints (uptime: ");
  std::printf(")\n");

  double anchor = 0;
  {
    // Built before the window's replace changes the blueprints, and outside the timed call so that
    // the preparation is not counted.
    const bench::Twins twins(blueprints, root / "anchor-twins");
    anchor = bench::TimeMs("anchor: pugixml, text replaced, rewrite with backup", [&] {
      twins.Rewrite([](std::string& text) {
        // The search resumes five characters on, past the inserted "AcmeX": a match at 10
        // continues from 15. Resuming at the match itself would find the same "Acme" again and
        // never end.
        for (size_t at = text.find("Acme"); at != std::string::npos; at = text.find("Acme", at + 5))
          text.replace(at, 4, "AcmeX");
      });
    }, kWidth);
  }
  frmFolder5* w = ui::LoadWindow<frmFolder5>();
  // The folder is set before Select All, which needs its files to select from.
  w->Dir1->SetPath(paths::ToInternal(ours));
  w->Command3_Click();  // Select All
  w->Text2->setPlainText("Acme");
  w->Text3->setPlainText("AcmeX");
  const double batch = bench::TimeMs("Replace in all selected files", [&] {
    ui::Script script;
    w->Command8_Click();
  }, kWidth);
  long backups = 0;
  // The folder held only .bin files before the click and the anchor's twins lie in a folder beside
  // it, so each .bak counted here comes from the window's replace.
  for (const auto& e : fs::directory_iterator(ours)) backups += e.path().extension() == ".bak" ? 1 : 0;
  std::printf("  %ld files replaced with a backup, %.2f x anchor\n", backups, batch / anchor);
  w->close();
  // No event loop runs here, so deferred deletions have to be delivered by hand. The window
  // pointer must not be used afterwards.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The tree is prepared before either search is timed.
  const fs::path tree = bench::ArchiveBenchFolder() / "tree";
  bench::MakeTree(tree);
  // The output is discarded so that printing the hits does not add to the time.
  const double find = bench::TimeShell("anchor: find -iname 'item5.bin'",
                                       "find " + bench::Quote(tree.string()) + " -iname 'item5.bin' > /dev/null", kWidth);
  frmMain* m = ui::LoadWindow<frmMain>();
  m->txtPath->setText(QString::fromStdString((tree / "Assets").string()));
  m->txtAsset->setText("Item5.xml");
  const double identify = bench::TimeMs("Identify Object (Item5.xml)", [&] { m->cmdScan_Click(); }, kWidth);
  // One row is taken off for the grid's heading.
  std::printf("  %ld rows, %.2f x find\n", m->lstFiles->Rows() - 1, identify / find);
  m->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // With an error code, a failed removal does not throw and so cannot alter the exit code.
  std::error_code ec;
  fs::remove_all(root, ec);
  // Only the replace decides the result: 1,999 backups for 2,000 blueprints give 1, whatever the
  // times or the rows found by Identify Object.
  return backups == count ? 0 : 1;
}
