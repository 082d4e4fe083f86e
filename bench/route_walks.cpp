// Times the route window's walks over many files at each size (1,250 and 5,000 unless the
// command line names others), each beside an anchor timed in the same run, with the
// longest stretch the window's events could not run and how soon a stop is answered:
// - opening the window over that many routes (each route's properties read and laid out
//   in memory by the built-in converter), beside the same properties files parsed by
//   pugixml (bench/PlainAnchors.h);
// - the scenario listing of one route with that many scenarios, "Print list of all
//   Routes and Scenarios" and "List Routes with Scenario types" over every route,
//   beside `find … -name ScenarioProperties.xml -exec cat {} +` over the same tree;
// - "Remove terrain textures" over that many MixMap tiles, beside the same tiles as XML
//   read, parsed and rewritten by pugixml beside themselves keeping the old one.
// Stop is Exit for the listings, the guard's Abort (what a close of the window asks) for
// the load and the terrain clearer, asked 300 ms into the walk (or at 40 % of its whole
// time when it is shorter).
// Generated trees are made once below the work folder and reused by later runs.
//   bench_route_walks [size …]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <tuple>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "RouteTrees.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/BusyScope.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmDelRoute.h"
#include "routetools/frmMix.h"

namespace fs = std::filesystem;
using bench::Guid;
using bench::Properties;
using bench::Seconds;
using Clock = std::chrono::steady_clock;

namespace {

std::string TileName(int tile) {
  char n[32];
  std::snprintf(n, sizeof n, "%+07d%+07d.bin", tile % 50, tile / 50);
  return n;
}

// Runs `command`; `stop` is called `afterMs` into it (at most 300 ms), on the window's
// thread. The seconds from the stop to the command's end; -1 when it ended first.
double StopAnswer(const std::function<void()>& command, const std::function<void()>& stop, double afterSeconds) {
  Clock::time_point asked{};
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    asked = Clock::now();
    stop();
  });
  timer.start(static_cast<int>(std::min(300.0, afterSeconds * 1000 * 0.4)));
  command();
  if (asked == Clock::time_point{}) return -1;  // it ended first
  return std::chrono::duration<double>(Clock::now() - asked).count();
}

void AbortTheOpenGuard() {
  if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
}

void CloseRouteWindow() {
  if (frmDelRoute::IsLoaded()) frmDelRoute::Instance()->close();
  if (frmReport::IsLoaded()) frmReport::Instance()->close();
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Selects route row `folder` without the click's listing.
void SelectRoute(frmDelRoute* w, const std::string& folder) {
  QListWidget* list = w->Controls().List1;
  for (int i = 0; i < w->Logic().RouteRowCount(); ++i)
    if (w->Logic().RouteRow(i).find(folder) != std::string::npos) {
      list->blockSignals(true);
      list->setCurrentRow(i);
      list->blockSignals(false);
    }
}

struct Figure {
  const char* what;
  double seconds;
  long long stallMs;
  double stopSeconds;  // < 0: not measured
};

void Print(const Figure& f, double anchor) {
  std::printf("%-58s %8.3f s  ratio %6.2f  stall %4lld ms", f.what, f.seconds, f.seconds / anchor, f.stallMs);
  if (f.stopSeconds >= 0) std::printf("  stop answered in %5.1f ms", f.stopSeconds * 1000);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const std::vector<std::size_t> sizes = bench::WindowBenchSizes(argc, argv, {1250, 5000});
  const fs::path installed = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "program";
  int failures = 0;
  for (const std::size_t n : sizes) {
    const int count = static_cast<int>(n);
    const fs::path work = fs::temp_directory_path() / ("veldane-bench-route-walks-" + std::to_string(n));
    const fs::path sim = work / "RailWorks";
    const fs::path routes = sim / "Content" / "Routes";
    const fs::path program = work / "program";
    const fs::path pristine = work / "pristine";
    const fs::path mixMap = routes / Guid(0, 0) / "MixMap";
    fs::create_directories(program / "Templates");
    fs::copy_file(installed / "Templates" / "BlankTerrain.txt", program / "Templates" / "BlankTerrain.txt",
                  fs::copy_options::overwrite_existing);
    paths::SetProgramFolder(paths::ToInternal(program));
    SimulatorPath = paths::ToInternal(sim);
    if (!fs::exists(work / "complete")) {
      std::printf("generating %d routes, %d scenarios and %d terrain tiles in %s ...\n", count, count, count,
                  work.c_str());
      const char* classes[] = {"eStandardScenarioClass", "eCareerScenarioClass", "eFreeRoamScenarioClass",
                               "eTemplateScenarioClass", "eTimetableScenarioClass"};
      bench::WriteRoutes(routes, count);
      for (int s = 1; s <= count; ++s) {
        const std::string extra = "\t<ScenarioClass d:type=\"cDeltaString\">" + std::string(classes[s % 5]) +
                                  "</ScenarioClass>\r\n\t<WorkshopID d:type=\"sUInt64\">0</WorkshopID>\r\n";
        bench::WriteFile(routes / Guid(0, 0) / "Scenarios" / Guid(0, s) / "ScenarioProperties.xml",
                         Properties("cScenarioProperties", Guid(0, s), "Service " + std::to_string(s), extra));
      }
      fs::create_directories(pristine);
      for (int t = 0; t < count; ++t) bench::WriteFile(pristine / TileName(t), serz::Encode(bench::TileXml(t, 4 * 1024)));
      bench::WriteFile(work / "complete", "");
    }
    auto restoreTiles = [&] {
      fs::remove_all(mixMap);
      fs::create_directories(mixMap);
      for (int t = 0; t < count; ++t) fs::copy_file(pristine / TileName(t), mixMap / TileName(t));
    };
    std::printf("\n%zu items\n", n);
    bench::PrintLoad("before: ");

    // Anchors.
    std::vector<fs::path> properties;
    for (int r = 0; r < count; ++r) properties.push_back(routes / Guid(r, 0) / "RouteProperties.xml");
    const double tLayOut = Seconds([&] { bench::ParseTwins(properties); });
    const std::string find = "find '" + routes.string() + "' -name ScenarioProperties.xml -exec cat {} + > /dev/null";
    const double tFind = Seconds([&] { std::system(find.c_str()); });
    restoreTiles();
    double tCodec = 0;
    {
      std::vector<fs::path> tiles;
      for (int t = 0; t < count; ++t) tiles.push_back(mixMap / TileName(t));
      const bench::Twins twins(tiles, work / "anchor-twins");
      tCodec = Seconds([&] { twins.Rewrite(); });
    }

    FreezeMeter freeze;
    std::vector<std::pair<Figure, double>> figures;
    // The load, whole, then stopped.
    freeze.Reset();
    frmDelRoute* w = nullptr;
    const double tLoad = Seconds([&] { w = frmDelRoute::Instance(); });
    const long long loadStall = freeze.WorstMs();
    CloseRouteWindow();
    const double loadStop = StopAnswer([] { frmDelRoute::Instance(); }, AbortTheOpenGuard, tLoad);
    CloseRouteWindow();
    w = frmDelRoute::Instance();
    figures.push_back({{"open the route window (format check of each route)", tLoad, loadStall, loadStop}, tLayOut});
    if (w->Logic().RouteRowCount() != count) {
      std::printf("  only %d routes listed\n", w->Logic().RouteRowCount());
      ++failures;
    }
    w->show();
    SelectRoute(w, Guid(0, 0));
    freeze.Reset();
    const double tList = Seconds([&] { w->Logic().Command1_Click(); });
    const long long listStall = freeze.WorstMs();
    const long listed = w->Controls().List3->Rows();
    freeze.Reset();
    const double tPrint = Seconds([&] { w->Logic().Command12_Click(); });
    const long long printStall = freeze.WorstMs();
    freeze.Reset();
    const double tTypes = Seconds([&] { w->Logic().Command26_Click(); });
    const long long typesStall = freeze.WorstMs();
    if (listed != count) {
      std::printf("  only %ld scenarios listed\n", listed);
      ++failures;
    }
    // Stops: Exit closes the window once the command has ended; it is opened again.
    auto exitStop = [&](const std::function<void(frmDelRoute*)>& command, double whole) {
      CloseRouteWindow();
      frmDelRoute* again = frmDelRoute::Instance();
      again->show();
      SelectRoute(again, Guid(0, 0));
      return StopAnswer([&] { command(again); }, [again] { again->Controls().CancelButton->click(); }, whole);
    };
    const double listStop = exitStop([](frmDelRoute* x) { x->Logic().Command1_Click(); }, tList);
    const double printStop = exitStop([](frmDelRoute* x) { x->Logic().Command12_Click(); }, tPrint);
    figures.push_back({{"List Scenarios in Selected Route (one route)", tList, listStall, listStop}, tFind});
    figures.push_back({{"Print list of all Routes and Scenarios", tPrint, printStall, printStop}, tFind});
    figures.push_back({{"List Routes with Scenario types", tTypes, typesStall, -1}, tFind});
    CloseRouteWindow();

    // The terrain clearer, whole and stopped.
    auto clear = [&](bool stopped, double whole) {
      restoreTiles();
      frmMix* m = ui::LoadWindow<frmMix>(frmMix::Request{paths::ToInternal(mixMap)});
      m->Command1_Click();
      ui::Script script;
      script.Answer(ui::vbOK);
      double stop = -1, seconds = 0;
      freeze.Reset();
      if (stopped) stop = StopAnswer([m] { m->Command2_Click(); }, AbortTheOpenGuard, whole);
      else seconds = Seconds([m] { m->Command2_Click(); });
      const long long stall = freeze.WorstMs();
      m->close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return std::make_tuple(seconds, stall, stop);
    };
    const auto [tClear, clearStall, unusedStop] = clear(false, 0);
    long backups = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(mixMap))
      if (e.path().extension() == ".bak") ++backups;
    const auto [unusedSeconds, unusedStall, clearStop] = clear(true, tClear);
    (void)unusedStop;
    (void)unusedSeconds;
    (void)unusedStall;
    figures.push_back({{"Remove terrain textures", tClear, clearStall, clearStop}, tCodec});
    if (backups != count) {
      std::printf("  only %ld tiles replaced\n", backups);
      ++failures;
    }

    std::printf("anchors: pugixml parse of the route properties %.3f s; find -exec cat %.3f s; pugixml rewrite "
                "of the tiles as XML, old one kept %.3f s\n",
                tLayOut, tFind, tCodec);
    for (const auto& [figure, anchor] : figures) Print(figure, anchor);
    bench::PrintLoad("after: ");
  }
  return failures == 0 ? 0 : 1;
}
