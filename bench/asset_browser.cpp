// The archive asset browser's work on large inputs, driven through its window, each
// beside its anchor in the same run:
//  - "Find .ap files" over a tree of 200,000 files beside `find -name '*.ap'`;
//  - the archive click that lists a 50,000-entry archive under the filter "*.xml"
//    (5,000 rows) beside `7za l`;
//  - the classification of 500 extracted blueprints (GetStock: the scan, the converter
//    and the rows) beside the same blueprints as XML read and parsed by pugixml
//    (bench/PlainAnchors.h), five rounds in turn with its anchors.
// The tree and the archive are those of bench_archives, made once and shared.
//   bench_asset_browser [work folder]
#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "LargeArchives.h"
#include "archives/frmAssetsAP.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBlueprints = 500;

std::string Blueprint(int i) {
  const std::string name = "Wagon " + std::to_string(i);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
         "d:version=\"1.0\"><Blueprint><cWagonBlueprint><Name d:type=\"cDeltaString\">" + name +
         "</Name><DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + name +
         "</English></Localisation-cUserLocalisedString></DisplayName><Category d:type=\"cDeltaString\">eFreight"
         "</Category></cWagonBlueprint></Blueprint></cBlueprintLoader>";
}

double TimeShell(const char* what, const std::string& command) { return bench::TimeShell(what, command, 48); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : bench::ArchiveBenchFolder();
  const fs::path program = work / "program", tree = work / "tree", archive = work / "Large.ap";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  bench::MakeTree(tree);
  bench::MakeArchive(archive);
  bench::PrintLoad("(uptime: ");
  std::printf(")\n");

  SimulatorPath = paths::ToInternal(tree);
  // Numbered stand-in texts for the captions, and a prompt nobody answers is printed
  // instead of waiting for a click that never comes.
  LanguageName = "English";
  bench::PlaceholderLanguage();
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  frmAssetsAP* w = ui::LoadWindow<frmAssetsAP>();

  // Find .ap files over the whole tree.
  const double find = TimeShell("anchor: find -name '*.ap'", "find " + bench::Quote(tree.string()) + " -name '*.ap' > /dev/null");
  double ms = bench::TimeMs("Find .ap files (the window's search)", [&] {
    ui::Script script;
    script.Answer(ui::vbOK);
    w->Command5_Click();
  }, 48);
  std::printf("  %ld archives, %.2f x find\n", w->VSFG3->Rows() - 1, ms / find);

  // The archive click on the large archive, filtered.
  const double list7z = TimeShell("anchor: 7za l (the program's time zone)",
                                  bench::SevenZipTimeZone() + "7za l " + bench::Quote(archive.string()) + " > /dev/null");
  w->Command6_Click();
  w->VSFG3->AddItem("0\t" + paths::ToInternal(archive));
  w->Text1->setEditText("*.xml");
  w->VSFG3->Select(1, 1);
  ms = bench::TimeMs("archive click: open and list under *.xml", [&] { w->VSFG3_Click(); }, 48);
  std::printf("  %ld rows, %.2f x 7za l\n", w->VSFG2->Rows() - 1, ms / list7z);

  // The classification of extracted blueprints.
  const fs::path extracted = work / "extracted";
  fs::remove_all(extracted);
  std::vector<fs::path> blueprints;
  for (int i = 0; i < kBlueprints; ++i) {
    blueprints.push_back(extracted / ("wagon" + std::to_string(i) + ".bin"));
    bench::WriteFile(blueprints.back(), serz::Encode(Blueprint(i)));
  }
  // Five rounds, each the anchors and then the program on an emptied grid; the first
  // round is printed on its own (the first GetStock of a process) and the ratio is the
  // median of the rounds' ratios.
  constexpr int kRounds = 5;
  std::vector<double> parseRatios, writeRatios;
  w->Text1->setEditText("*.bin");
  w->ExtractFolder = paths::ToInternal(extracted);
  {
    const bench::Twins twins(blueprints, work / "anchor-twins");
    for (int round = 1; round <= kRounds; ++round) {
      std::printf("round %d\n", round);
      const double parse = bench::TimeMs("anchor: each blueprint as XML, pugixml parse", [&] { twins.Parse(); }, 48);
      // GetStock leaves each blueprint's XML beside it for the user: the fair anchor
      // writes each parsed document too.
      fs::remove_all(work / "anchor-written");
      const double parseWrite = bench::TimeMs("anchor: the same, each written as a new file", [&] {
        twins.WriteTo(work / "anchor-written");
      }, 48);
      // Each round classifies what an extraction leaves: no XML beside the blueprints yet.
      for (const fs::path& b : blueprints) fs::remove(fs::path(b).replace_extension(".xml"));
      w->Command2_Click();
      ms = bench::TimeMs("classify the extracted blueprints (GetStock)", [&] { w->GetStock(); }, 48);
      std::printf("  %ld rows, %.2f x the parse, %.2f x parse and write\n", w->VSFG1->Rows() - 1, ms / parse,
                  ms / parseWrite);
      parseRatios.push_back(ms / parse);
      writeRatios.push_back(ms / parseWrite);
    }
    fs::remove_all(work / "anchor-written");
  }
  std::printf("GetStock, median of %d rounds: %.2f x the parse, %.2f x parse and write (first round %.2f x)\n",
              kRounds, bench::Median(parseRatios), bench::Median(writeRatios), writeRatios.front());
  w->close();
  fs::remove_all(extracted);
  return 0;
}
