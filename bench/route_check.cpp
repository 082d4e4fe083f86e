// Times a whole "Check Selected Route" on a generated route of 5,000 scenery tiles, every
// question answered Yes and every list window closed at once, beside the converter
// stand-in (serz.exe) run alone in a shell loop over the same tiles and the route's
// shape files. Generated files are made once and reused by later runs.
//   bench_route_check [work folder]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteCheck.h"
#include "routetools/RouteScans.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTiles = 5000;

using bench::Seconds;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path root = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-route-check"));
  const fs::path sim = root / "RailWorks", program = root / "program";
  const demo::ScanRoute route = bench::CachedScanRoute(root, kTiles);
  LanguageName = "English";
  LanguageText.ReDim(1, 634);
  for (long i = 1; i <= 634; ++i) LanguageText(i) = "Text " + std::to_string(i);
  std::string nativeFolder = route.folder;
  std::replace(nativeFolder.begin(), nativeFolder.end(), '\\', '/');
  const fs::path scenery = sim / nativeFolder / "Scenery";
  const fs::path kit = sim / "Assets" / "Scanmoor" / "JunctionKit";

  // The anchor: the converter stand-in alone over the same tiles and shape files.
  const fs::path anchorOut = root / "anchor-xml";
  fs::remove_all(anchorOut);
  fs::create_directories(anchorOut);
  const fs::path serz = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "serz.exe";
  const std::string loop = "bash -c 'i=0; for f in \"" + scenery.string() + "\"/*.bin $(find \"" + kit.string() +
                           "\" -name \"*.GeoPcDx\" -o -name \"*.XSec\"); do i=$((i+1)); \"" + serz.string() +
                           "\" \"$f\" xml:\"" + anchorOut.string() + "/$i.xml\" >/dev/null 2>&1; done'";
  const double tLoop = Seconds([&] { std::system(loop.c_str()); });

  frmDelRoute* window = frmDelRoute::Instance();
  for (int i = 0; i < window->Logic().RouteRowCount(); ++i)
    if (window->Logic().RouteRow(i).rfind("Asset Scan Junction", 0) == 0) window->Controls().List1->setCurrentRow(i);
  QApplication::processEvents();
  long shown = 0;
  RouteCheck::ShowResultWindow = [&] {
    ++shown;
    frmListRS::Instance()->close();
  };
  RouteCheck::ShowReportWindow = [&] { ++shown; };
  double tCheck = 0;
  long long freezeMs = 0;
  {
    ui::Script script;
    script.Answer(ui::vbOK);  // the demo route's missing template
    for (int i = 0; i < 4; ++i) script.Answer(ui::vbYes);
    FreezeMeter freeze;
    freeze.Reset();
    tCheck = Seconds([&] { window->Controls().Command[4]->click(); });
    freezeMs = freeze.WorstMs();
  }
  RouteScans::CloseResultWindow();

  std::printf("route: %s (%zu scenery tiles)\n", scenery.c_str(), kTiles);
  std::printf("%-62s %9s %9s\n", "", "seconds", "count");
  std::printf("%-62s %9.3f\n", "serz.exe stand-in alone over tiles and shapes (shell loop)", tLoop);
  std::printf("%-62s %9.3f %9ld\n", "Check Selected Route, all Yes (windows shown)", tCheck, shown);
  std::printf("%-62s %9lld ms\n", "  longest stretch without window events", freezeMs);
  std::printf("%-62s %9s %9d\n", "  textures used", "", RouteCheckValues().UsedTextureCount);
  return 0;
}
