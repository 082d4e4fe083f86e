// Times "Find in Multiple Files" over generated blueprints with the built-in codec:
// "Replace in all selected files" (each file converted, searched, replaced, converted
// back, backed up and put in place) beside the same files as XML rewritten by pugixml
// beside themselves keeping the old one, and "Save Selected as XML" beside them parsed
// and written out as new files (bench/PlainAnchors.h), each in the same run; with the longest stretch without window events and the
// time the batch takes to end when the window is closed halfway.
//   bench_multi_file_batch [blueprints ...]     (default 1250 5000)
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "utilities/frmFolder5.h"

namespace fs = std::filesystem;

namespace {

std::string BlueprintXml(int n) {
  const std::string name = "Wagon " + std::to_string(n);
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                  "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                  "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n"
                  "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
                  "\t\t\t<BlueprintSetID>\r\n\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
                  "\t\t\t\t\t<Provider d:type=\"cDeltaString\">Acme</Provider>\r\n"
                  "\t\t\t\t\t<Product d:type=\"cDeltaString\">Freight</Product>\r\n"
                  "\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t</BlueprintSetID>\r\n";
  // Some body, as a real blueprint has: about 4 kB of XML.
  for (int i = 0; i < 24; ++i)
    x += "\t\t\t<Part d:type=\"cDeltaString\">Acme\\Freight\\Parts\\Piece" + std::to_string(i) + "</Part>\r\n";
  return x + "\t\t\t<Mass d:type=\"sFloat32\">22.5</Mass>\r\n"
             "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

std::vector<fs::path> MakeFiles(const fs::path& folder, int count) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<fs::path> files;
  for (int n = 0; n < count; ++n) {
    files.push_back(folder / ("Wagon" + std::to_string(n) + ".bin"));
    bench::WriteFile(files.back(), serz::Encode(BlueprintXml(n)));
  }
  return files;
}

frmFolder5* OpenOn(const fs::path& folder) {
  frmFolder5* w = ui::LoadWindow<frmFolder5>();
  w->Dir1->SetPath(paths::ToInternal(folder));
  w->Command3_Click();  // Select All
  w->Text2->setPlainText("Acme");
  w->Text3->setPlainText("AcmeX");
  return w;
}

void Close(frmFolder5* w) {
  if (w) w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<int> counts = bench::Counts(argc, argv, {1250, 5000}, "bench_multi_file_batch [blueprints ...]");
  const fs::path root = bench::RunFolder("veldane-bench-multi-batch");
  const fs::path program = root / "program", folder = root / "files";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  bench::PlaceholderLanguage();
  bench::PrintLoad("machine ");
  bool allAsExpected = true;
  for (const int count : counts) {
    std::printf("%d blueprints of about 4 kB (XML), built-in codec\n", count);
    std::vector<fs::path> files = MakeFiles(folder, count);
    // The anchors (bench/PlainAnchors.h): the same blueprints as XML rewritten by pugixml
    // beside themselves keeping the old one, and written out as new files.
    long roundTrips = 0;
    double roundTrip = 0, decode = 0;
    {
      const bench::Twins twins(files, root / "anchor-twins");
      roundTrip = bench::Seconds([&] { roundTrips = twins.Rewrite(); });
      decode = bench::Seconds([&] { twins.WriteTo(root / "anchor-out"); });
      fs::remove_all(root / "anchor-out");
    }

    frmFolder5* w = OpenOn(folder);
    double replace = 0;
    long long replaceFreeze = 0;
    {
      ui::Script script;
      FreezeMeter meter;
      meter.Reset();
      replace = bench::Seconds([&] { w->Command8_Click(); });
      replaceFreeze = meter.WorstMs();
    }
    const long backups = bench::BackedUp(files);
    double save = 0;
    long long saveFreeze = 0;
    {
      ui::Script script;
      script.Answer(ui::vbOK, "This option will save all selected files in .xml format");
      FreezeMeter meter;
      meter.Reset();
      save = bench::Seconds([&] { w->Command9_Click(); });
      saveFreeze = meter.WorstMs();
    }
    long saved = 0;
    for (const auto& e : fs::directory_iterator(program / "TempXML")) saved += e.path().extension() == ".xml" ? 1 : 0;
    Close(w);

    // Closed halfway (the window's close button while the batch works).
    files = MakeFiles(folder, count);
    w = OpenOn(folder);
    w->show();
    QPointer<frmFolder5> window(w);
    std::chrono::steady_clock::time_point closed{};
    QTimer look;
    look.setInterval(2);
    const fs::path half = files[static_cast<size_t>(count / 2)].string() + ".bak";
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (!window || !fs::exists(half)) return;
      look.stop();
      closed = std::chrono::steady_clock::now();
      ui::BusyScope::CloseWhenDone(window);
    });
    look.start();
    {
      ui::Script script;
      w->Command8_Click();
    }
    const double closeMs = closed == std::chrono::steady_clock::time_point{} ? -1.0 : 1000.0 * bench::SecondsSince(closed);
    look.stop();
    const long stoppedAt = bench::BackedUp(files);
    Close(window);

    std::printf("  %-32s %8.3f s  %5.2fx anchor (pugixml rewrite with backup %.3f s)  %5ld backups  longest stall %4lld ms\n",
                "Replace in all selected files", replace, roundTrip > 0 ? replace / roundTrip : 0.0, roundTrip, backups,
                replaceFreeze);
    std::printf("  %-32s %8.3f s  %5.2fx anchor (pugixml parse and write out %.3f s)  %5ld files  longest stall %4lld ms\n",
                "Save Selected as XML", save, decode > 0 ? save / decode : 0.0, decode, saved, saveFreeze);
    std::printf("  %-32s %8.1f ms (%ld of %d files replaced)\n", "Closed halfway, batch ended in", closeMs, stoppedAt,
                count);
    allAsExpected = allAsExpected && roundTrips == count && backups == count && saved == count && closeMs >= 0 &&
                    stoppedAt < count;
  }
  bench::PrintLoad("machine ");
  std::error_code ec;
  fs::remove_all(root, ec);
  return allAsExpected ? 0 : 1;
}
