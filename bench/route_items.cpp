// Times the route window's "Display items used from selected P/P" (the route's tiles and
// its scenario's scenery walked for the pair's blueprints, then their shapes, textures and
// sounds) and "List  items used by selected Scenario" (a scenario's stock, then the
// assets its scenery of as many tiles uses) on generated routes of 1,250 and 5,000
// scenery tiles, every list window closed at once, beside the built-in codec decoding the
// same files in memory, one after the other, in the same run. Also the longest stretch
// without window events (goal: at most 100 ms), and how soon the command ends when
// stopped a third of the way (goal: within 100 ms): "&Abort" for "Display items used",
// a close of the route window for "List items used" (it has no Abort button).
// Generated files are made once and reused by later runs.
//   bench_route_items [tiles ...]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteToolsDemo.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowPacks.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

using bench::Seconds;
using Clock = std::chrono::steady_clock;

// One command's figures.
struct Run {
  double anchor = 0, seconds = 0, stopMs = -1;
  long decoded = 0, rows = 0, shown = 0;
  long long freeze = 0;
};

// The anchor: the same documents read and parsed by pugixml in their XML form, one after
// the other (bench/PlainAnchors.h); how many parsed.
long ParseAll(const std::vector<fs::path>& files, const fs::path& twinFolder, double& seconds) {
  const bench::Twins twins(files, twinFolder);
  long parsed = 0;
  seconds = Seconds([&] { parsed = twins.Parse(); });
  return parsed;
}

std::vector<fs::path> FilesBelow(const fs::path& folder, const std::vector<std::string>& extensions) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() != "Scenario.bin" &&
        std::find(extensions.begin(), extensions.end(), e.path().extension().string()) != extensions.end())
      files.push_back(e.path());
  return files;
}

frmDelRoute* ShowRoute() {
  frmDelRoute* window = frmDelRoute::Instance();
  window->show();
  QListWidget* routes = window->Controls().List1;
  routes->setCurrentRow(-1);
  QApplication::processEvents();
  for (int i = 0; i < window->Logic().RouteRowCount(); ++i)
    if (window->Logic().RouteRow(i).rfind("Asset Scan Junction", 0) == 0) routes->setCurrentRow(i);
  QApplication::processEvents();
  return window;
}

// Runs `press` (a click of the command's button). With `stopAt` > 0, `stop` runs once
// that many seconds have passed (looked at every millisecond) and the run's stopMs is how
// long the command went on after it; else its seconds are the time it took.
void Press(Run& run, double stopAt, const std::function<void()>& press, const std::function<void()>& stop) {
  Clock::time_point pressed{};
  const Clock::time_point start = Clock::now();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (stopAt > 0 && pressed == Clock::time_point{} && bench::SecondsSince(start) > stopAt) {
      pressed = Clock::now();
      stop();
    }
  });
  tick.start(1);
  const double t = Seconds(press);
  if (stopAt <= 0) run.seconds = t;
  else if (pressed != Clock::time_point{})
    run.stopMs = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
}

// "Display items used" for the route's own pack; `stopAt` > 0 presses "&Abort" after
// that many seconds.
void ItemsUsed(Run& run, double stopAt) {
  frmDelRoute* window = ShowRoute();
  const RouteWindowControls& c = window->Controls();
  c.Command[14]->click();
  for (long r = 0; r < c.List3->Rows(); ++r) c.List3->SetIsSelected(r, c.List3->TextMatrix(r, 0) == "Scanmoor");
  window->Packs().ShowUsedWindow = [&] {
    ++run.shown;
    run.rows = frmListRS::Instance()->List1->Rows() - 1;
    frmListRS::Instance()->close();
  };
  Press(run, stopAt, [&] { c.Command[22]->click(); }, [&] { c.Command[10]->click(); });
  RouteScans::CloseResultWindow();
}

// "List items used by selected Scenario" for the route's scenario; `stopAt` > 0 closes
// the route window after that many seconds.
void ItemsOfScenario(Run& run, double stopAt) {
  frmDelRoute* window = ShowRoute();
  const RouteWindowControls& c = window->Controls();
  for (long r = 0; r < c.List3->Rows(); ++r) c.List3->SetIsSelected(r, c.List3->TextMatrix(r, 0) == "Scan the junction");
  window->Stock().ShowResultWindow = [&] {
    ++run.shown;
    if (frmListRS::Instance()->Mode() == 9) run.rows = frmListRS::Instance()->List1->Rows() - 1;
    frmListRS::Instance()->close();
  };
  // A close as the window manager's close button asks for it.
  Press(run, stopAt, [&] { c.Command[3]->click(); }, [&] { ui::BusyScope::CloseWhenDone(window); });
  RouteScans::CloseResultWindow();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The scenario's own scenery swapped for links to the route's tiles while `body` runs,
// and its Scenario.bin (a stock scenario of the demo's) put there once.
void WithScenarioScenery(const fs::path& root, const fs::path& routeFolder, const std::string& scenario,
                         const std::function<void(const fs::path& scenery)>& body) {
  const fs::path folder = routeFolder / "Scenarios" / scenario;
  const fs::path scenery = folder / "Scenery", kept = folder / "Scenery.kept";
  if (fs::exists(kept)) {  // an earlier run that did not end
    fs::remove_all(scenery);
    fs::rename(kept, scenery);
  }
  if (!fs::exists(folder / "Scenario.bin")) {
    const fs::path stock = root / "stock";
    if (!fs::exists(stock)) demo::WriteStockCases(stock);
    for (const auto& e : fs::recursive_directory_iterator(stock))
      if (e.path().filename() == "Scenario.bin") {
        fs::copy_file(e.path(), folder / "Scenario.bin");
        break;
      }
  }
  fs::rename(scenery, kept);
  fs::create_directories(scenery);
  for (const auto& e : fs::directory_iterator(routeFolder / "Scenery"))
    if (e.path().extension() == ".bin") fs::create_hard_link(e.path(), scenery / e.path().filename());
  body(scenery);
  fs::remove_all(scenery);
  fs::rename(kept, scenery);
}

// The command run whole (its time and longest stretch without events), then stopped a
// third of the way (how soon it ended).
void Measure(Run& run, void (*command)(Run&, double stopAt)) {
  {
    FreezeMeter freeze;
    freeze.Reset();
    command(run, 0);
    run.freeze = freeze.WorstMs();
  }
  Run stopped;
  command(stopped, run.seconds / 3);
  run.stopMs = stopped.stopMs;
}

void Print(const char* name, const Run& run, const char* stop) {
  std::printf("  anchor: the same documents as XML parsed by pugixml    %8.3f s  (%ld files)\n", run.anchor, run.decoded);
  std::printf("  %-55s %8.3f s  (%.2fx anchor, %ld rows listed, %ld windows)\n", name, run.seconds,
              run.anchor > 0 ? run.seconds / run.anchor : 0.0, run.rows, run.shown);
  std::printf("  longest stretch without window events                   %8lld ms\n", run.freeze);
  std::printf("  %-55s %8.1f ms\n", stop, run.stopMs);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (const std::size_t tiles : bench::WindowBenchSizes(argc, argv, {1250, 5000})) {
    const fs::path root = "/tmp/veldane-bench-route-items-" + std::to_string(tiles);
    const demo::ScanRoute route = bench::CachedScanRoute(root, tiles);
    std::string nativeFolder = route.folder;
    std::replace(nativeFolder.begin(), nativeFolder.end(), '\\', '/');
    const fs::path routeFolder = root / "RailWorks" / nativeFolder;
    const fs::path kit = root / "RailWorks" / "Assets" / "Scanmoor" / "JunctionKit";

    // Display items used: the route's tiles and its scenario's, the pack's blueprints and shapes.
    Run used;
    std::vector<fs::path> files = FilesBelow(routeFolder, {".bin"});
    for (const fs::path& p : FilesBelow(kit, {".bin", ".GeoPcDx", ".XSec"})) files.push_back(p);
    used.decoded = ParseAll(files, root / "anchor-twins", used.anchor);
    Measure(used, ItemsUsed);

    // List items used by selected Scenario, its scenery as many tiles as the route's.
    Run listed;
    // The route's one scenario (a cached route names only its folder).
    std::string scenario = route.scenario;
    for (const auto& e : fs::directory_iterator(routeFolder / "Scenarios"))
      if (scenario.empty() && e.is_directory()) scenario = e.path().filename().string();
    WithScenarioScenery(root, routeFolder, scenario, [&](const fs::path& scenery) {
      std::vector<fs::path> own = FilesBelow(scenery, {".bin"});
      own.push_back(routeFolder / "Scenarios" / scenario / "Scenario.bin");
      listed.decoded = ParseAll(own, root / "anchor-twins", listed.anchor);
      Measure(listed, ItemsOfScenario);
    });

    std::printf("route of %zu scenery tiles\n", tiles);
    Print("Display items used from selected P/P", used, "&Abort pressed part way: command ended after");
    Print("List  items used by selected Scenario", listed, "window closed part way: command ended after");
    bench::PrintLoad("  ");
  }
  if (frmDelRoute::IsLoaded()) frmDelRoute::Instance()->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
