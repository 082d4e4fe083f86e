// Times a whole "Check Selected Route" on generated routes of 1,250 and 5,000 scenery
// tiles, every question answered Yes and every list window closed at once, beside the
// same tiles and the route's shape files in their XML form read and parsed by pugixml,
// one after the other, in the same run (goal: at most 1.5 times; the best of three runs of each).
// Also the longest stretch without window events (goal: at most 100 ms) and how soon
// "&Abort", pressed part way, ends the check (goal: within 100 ms). Generated files are
// made once and reused by later runs.
//   bench_route_check [tiles ...]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "PlainAnchors.h"
#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteCheck.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

using bench::Seconds;

constexpr int kRuns = 3;

struct Figures {
  std::size_t tiles = 0;
  long decoded = 0;
  double anchor = 0, check = 0, abortMs = -1;
  long long freeze = 0;
  long shown = 0;
  size_t unasked = 0;  // scripted answers a timed check never asked for: it did not run whole
};

// Selects the generated route in the route window and presses "Check Selected Route";
// `during` runs every millisecond meanwhile. A `whole` check answers every question;
// one to be ended by "&Abort" while it reads the tiles only the template's message. The
// answers scripted that the check never asked for (0 when it ran whole).
size_t RunCheck(frmDelRoute* window, long& shown, const std::function<void()>& during, bool whole = true) {
  for (int i = 0; i < window->Logic().RouteRowCount(); ++i)
    if (window->Logic().RouteRow(i).rfind("Asset Scan Junction", 0) == 0) window->Controls().List1->setCurrentRow(i);
  QApplication::processEvents();
  window->Check().ShowResultWindow = [&] {
    ++shown;
    frmListRS::Instance()->close();
  };
  window->Check().ShowReportWindow = [&] { ++shown; };
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, during);
  tick.start(1);
  ui::Script script;
  script.Answer(ui::vbOK, "Could not be found");  // the demo route's missing template
  if (whole)
    script.Answer(ui::vbYes, "list of Shapes")
        .Answer(ui::vbYes, "check for missing Texture")
        .Answer(ui::vbYes, "list of Textures")
        .Answer(ui::vbYes, "list of Audio");
  window->Controls().Command[4]->click();
  return script.Remaining();
}

Figures Measure(std::size_t tiles) {
  Figures f;
  f.tiles = tiles;
  const fs::path root = "/tmp/veldane-bench-route-check-" + std::to_string(tiles);
  const fs::path sim = root / "RailWorks";
  const demo::ScanRoute route = bench::CachedScanRoute(root, tiles);
  std::string nativeFolder = route.folder;
  std::replace(nativeFolder.begin(), nativeFolder.end(), '\\', '/');
  const fs::path scenery = sim / nativeFolder / "Scenery";
  const fs::path kit = sim / "Assets" / "Scanmoor" / "JunctionKit";

  // The anchor: the same tiles and shape files in their XML form read and parsed by
  // pugixml, in turn (bench/PlainAnchors.h).
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(scenery))
    if (e.path().extension() == ".bin") files.push_back(e.path());
  for (const auto& e : fs::recursive_directory_iterator(kit))
    if (e.path().extension() == ".GeoPcDx" || e.path().extension() == ".XSec") files.push_back(e.path());
  const bench::Twins twins(files, root / "anchor-twins");  // both in the file system's cache
  // Each is timed kRuns times, anchor and check in turn, and the best of each is kept: on
  // a shared machine one run of either may wait for other programs.
  frmDelRoute* window = frmDelRoute::Instance();
  for (int run = 0; run < kRuns; ++run) {
    long decoded = 0;
    const double anchor = Seconds([&] { decoded = twins.Parse(); });
    f.decoded = decoded;
    f.anchor = run == 0 ? anchor : std::min(f.anchor, anchor);
    FreezeMeter freeze;
    freeze.Reset();
    long shown = 0;
    const double check = Seconds([&] { f.unasked += RunCheck(window, shown, [] {}); });
    f.check = run == 0 ? check : std::min(f.check, check);
    f.shown = shown;
    f.freeze = std::max(f.freeze, freeze.WorstMs());
    RouteScans::CloseResultWindow();
  }
  // "&Abort" pressed a third of the way through.
  std::chrono::steady_clock::time_point pressed{};
  const auto start = std::chrono::steady_clock::now();
  long shown = 0;
  RunCheck(
      window, shown,
      [&] {
        if (pressed == std::chrono::steady_clock::time_point{} && bench::SecondsSince(start) > f.check / 3) {
          pressed = std::chrono::steady_clock::now();
          window->Controls().Command[10]->click();
        }
      },
      false);
  if (pressed != std::chrono::steady_clock::time_point{})
    f.abortMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
  RouteScans::CloseResultWindow();
  window->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 0;
  for (const std::size_t tiles : bench::WindowBenchSizes(argc, argv, {1250, 5000})) {
    const Figures f = Measure(tiles);
    if (f.unasked > 0) {
      // A check that asked less than it was scripted for ended early: its time is not
      // the whole check's.
      std::printf("route of %zu scenery tiles: the check did not run whole (%zu scripted answer(s) never asked)\n",
                  f.tiles, f.unasked);
      status = 1;
    }
    std::printf("route of %zu scenery tiles\n", f.tiles);
    std::printf("  anchor: tiles and shapes as XML, pugixml parse   %8.3f s  (%ld files)\n", f.anchor, f.decoded);
    std::printf("  Check Selected Route, all Yes                     %8.3f s  (%.2fx anchor, %ld windows)\n", f.check,
                f.anchor > 0 ? f.check / f.anchor : 0.0, f.shown);
    std::printf("  longest stretch without window events             %8lld ms\n", f.freeze);
    std::printf("  &Abort pressed part way: check ended after        %8.1f ms\n", f.abortMs);
  }
  bench::PrintLoad("machine ");
  return status;
}
