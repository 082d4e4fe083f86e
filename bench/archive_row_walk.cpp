// Times the archive asset browser's row walk ("Correct Provider") over 1,000 selected
// blueprints, each naming the old provider, beside the same files as XML read, parsed
// and rewritten by pugixml beside themselves keeping the old one (bench/PlainAnchors.h):
// the anchor. Gives the
// longest stretch without window events and how long a Stop pressed during a second run
// takes to end it.
//   bench_archive_row_walk [work folder]
#include <QApplication>
#include <QPushButton>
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
#include "archives/frmAssetsAP.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 1000;

std::string BlueprintXml(int i) {
  std::string refs;
  for (int r = 0; r < 8; ++r)
    refs += "\t\t\t<cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>"
            "<Provider d:type=\"cDeltaString\">" +
            std::string(r % 2 ? "Bench" : "Other") +
            "</Provider><Product d:type=\"cDeltaString\">Pack</Product>"
            "</iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>"
            "<BlueprintID d:type=\"cDeltaString\">RailVehicles\\Part" +
            std::to_string(r) + ".xml</BlueprintID></cAbsoluteBlueprintID>\r\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n"
         "\t\t\t<Name d:type=\"cDeltaString\">Wagon " +
         std::to_string(i) + "</Name>\r\n" + refs +
         "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

std::string Relative(int i) { return "RailVehicles\\Wagon" + std::to_string(i) + "\\Wagon.bin"; }
fs::path FileOf(const fs::path& assets, int i) {
  return assets / "Bench" / ("Prod" + std::to_string(i / 100)) / "RailVehicles" / ("Wagon" + std::to_string(i)) /
         "Wagon.bin";
}

// Every blueprint as it was made, backups and caches gone.
void Reset(const fs::path& assets) {
  fs::remove_all(assets / "Bench");
  for (int i = 0; i < kRows; ++i) bench::WriteFile(FileOf(assets, i), serz::Encode(BlueprintXml(i)));
}

long Renamed(const fs::path& assets) {
  long n = 0;
  for (int i = 0; i < kRows; ++i) n += bench::ReadAll(FileOf(assets, i)) != serz::Encode(BlueprintXml(i));
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path assets = bench::UseWindowBenchFolders(argc, argv, "veldane-bench-archive-row-walk").assets;
  bench::PrintLoad("load: ");

  Reset(assets);
  // The anchor: each file as XML read, parsed and rewritten by pugixml beside itself,
  // keeping the old one (bench/PlainAnchors.h).
  long roundTrips = 0;
  double anchor = 0;
  {
    std::vector<fs::path> files;
    for (int i = 0; i < kRows; ++i) files.push_back(FileOf(assets, i));
    const bench::Twins twins(files, assets.parent_path().parent_path() / "anchor-twins");
    anchor = bench::Seconds([&] { roundTrips = twins.Rewrite(); });
  }
  Reset(assets);

  frmAssetsAP* w = ui::ShowModeless<frmAssetsAP>();
  auto fill = [&] {
    w->VSFG1->SetRows(1);
    for (int i = 0; i < kRows; ++i) {
      w->VSFG1->AddItem("Bench\tProd" + std::to_string(i / 100) + "\t" + Relative(i) + "\tWagon " + std::to_string(i));
      w->VSFG1->SetIsSelected(i + 1, true);
    }
    QApplication::processEvents();
  };
  fill();
  double tWalk = 0;
  long long freezeMs = 0;
  {
    ui::Script script;
    script.Input("Bench", "text 467").Input("Kestrel", "text 469");
    script.Answer(ui::vbOK, "Your asset(s) has been modified as requested.");
    FreezeMeter freeze;
    freeze.Reset();
    tWalk = bench::Seconds([&] { w->mnuCProv_Click(); });
    freezeMs = freeze.WorstMs();
  }
  const long renamed = Renamed(assets);

  // A second run, stopped 50 ms after it began.
  Reset(assets);
  fill();
  std::chrono::steady_clock::time_point stoppedAt{};
  QTimer stop;
  stop.setSingleShot(true);
  QObject::connect(&stop, &QTimer::timeout, [&] {
    stoppedAt = std::chrono::steady_clock::now();
    w->cmdStop->click();
  });
  double stopAnswer = -1;
  {
    // A walk that ends at the stop may close with a message or with none.
    ui::Script::SetFailureHandler([](const std::string&) {});
    ui::Script script;
    script.Input("Bench", "text 467").Input("Kestrel", "text 469");
    script.Answer(ui::vbOK);
    stop.start(50);
    w->mnuCProv_Click();
    if (stoppedAt != std::chrono::steady_clock::time_point{}) stopAnswer = bench::SecondsSince(stoppedAt);
  }
  const long renamedBeforeStop = Renamed(assets);

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%ld files)\n", "anchor: pugixml rewrite beside, old one kept, two renames", anchor, roundTrips);
  std::printf("%-64s %9.3f  (%ld of %d renamed)\n", "Correct Provider over the selected rows", tWalk, renamed, kRows);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeMs);
  std::printf("%-64s %9.2fx\n", "Correct Provider / anchor", anchor > 0 ? tWalk / anchor : 0.0);
  std::printf("%-64s %9.0f ms  (%ld of %d renamed before it ended)\n", "Stop pressed after 50 ms: the walk ended after",
              stopAnswer * 1000, renamedBeforeStop, kRows);
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fs::remove_all(assets / "Bench");
  return renamed == kRows ? 0 : 1;
}
