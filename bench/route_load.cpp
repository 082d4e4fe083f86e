// Times the route window's load alone over many routes (1,250 and 5,000 unless the
// command line names others): each opening is made three times and the fastest kept,
// beside its anchor timed the same way in the same run: the same properties files read
// from the disk and parsed by pugixml (bench/PlainAnchors.h). Prints the time
// per route at each size and its growth over the first size (a load linear in the route
// count keeps it near 1), the processor time of every thread per route, and the longest
// stretch the window's events could not run.
// Generated trees are made once below the system's temporary folder and reused.
//   bench_route_load [size …]
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "RouteTrees.h"
#include "foundation/SharedState.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;

void CloseRouteWindow() {
  if (frmDelRoute::IsLoaded()) frmDelRoute::Instance()->close();
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const std::vector<std::size_t> sizes = bench::WindowBenchSizes(argc, argv, {1250, 5000});
  int failures = 0;
  double firstPerRoute = 0;
  bench::PrintLoad("before: ");
  std::printf("%8s %10s %12s %10s %7s %12s %12s %7s\n", "routes", "load s", "us/route", "anchor s", "ratio",
              "vs first", "cpu us/route", "stall");
  for (const std::size_t n : sizes) {
    const int count = static_cast<int>(n);
    const fs::path work = fs::temp_directory_path() / ("veldane-bench-route-load-" + std::to_string(n));
    const fs::path routes = work / "RailWorks" / "Content" / "Routes";
    fs::create_directories(work / "program");
    paths::SetProgramFolder(paths::ToInternal(work / "program"));
    SimulatorPath = paths::ToInternal(work / "RailWorks");
    if (!fs::exists(work / "complete")) {
      bench::WriteRoutes(routes, count);
      bench::WriteFile(work / "complete", "");
    }
    std::vector<fs::path> properties;
    for (int r = 0; r < count; ++r) properties.push_back(routes / bench::Guid(r, 0) / "RouteProperties.xml");
    // The anchor: the same properties files read and parsed by pugixml (bench/PlainAnchors.h).
    long parsed = 0;
    const double anchor = bench::Best(kRuns, [&] { parsed = bench::ParseTwins(properties); });
    if (parsed != count) std::printf("  the anchor parsed only %ld files\n", parsed);
    FreezeMeter freeze;
    long long stall = 0;
    double cpu = 1e9;
    int listed = 0;
    double load = 1e9;
    for (int run = 0; run < kRuns; ++run) {
      freeze.Reset();
      const double cpuBefore = bench::ProcessCpuSeconds();
      frmDelRoute* w = nullptr;
      load = std::min(load, bench::Seconds([&] { w = frmDelRoute::Instance(); }));
      cpu = std::min(cpu, bench::ProcessCpuSeconds() - cpuBefore);
      stall = std::max(stall, freeze.WorstMs());
      listed = w->Logic().RouteRowCount();
      CloseRouteWindow();
    }
    const double perRoute = load / count * 1e6;
    if (firstPerRoute == 0) firstPerRoute = perRoute;
    std::printf("%8d %10.3f %12.1f %10.3f %7.2f %12.2f %12.1f %4lld ms\n", count, load, perRoute, anchor,
                load / anchor, perRoute / firstPerRoute, cpu / count * 1e6, stall);
    if (listed != count) {
      std::printf("  only %d routes listed\n", listed);
      ++failures;
    }
  }
  bench::PrintLoad("after: ");
  return failures == 0 ? 0 : 1;
}
