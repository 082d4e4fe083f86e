// Times the route window's scanners on a generated route of 5,000 scenery tiles (about
// 30,000 placed items): CheckForFiles over the route's Scenery folder, then FindGeopcdx2
// over its distinct blueprints (as the commands hand them over) and over one row per
// placement (every blueprint converted again, as the finder has no cache). Beside them,
// in the same run: the same tiles as XML read and parsed by pugixml
// (bench/PlainAnchors.h), `rg -c "<BlueprintID"` over that XML, and the blueprints each
// finder reads as XML parsed the same way.
// Generated files are made once and reused by later runs.
//   bench_route_scans [work folder]
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "platform/BusyScope.h"
#include "demo/DemoFolder.h"
#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteToolsShared.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTiles = 5000;

using bench::Seconds;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

long RunCount(const std::string& cmd) {
  long total = 0;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
      const std::string s(line);
      const auto colon = s.rfind(':');
      total += std::atol(s.c_str() + (colon == std::string::npos ? 0 : colon + 1));
    }
    ::pclose(p);
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path root = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-route-scans"));
  const fs::path sim = root / "RailWorks", program = root / "program";
  const demo::ScanRoute route = bench::CachedScanRoute(root, kTiles);
  std::string nativeFolder = route.folder;
  std::replace(nativeFolder.begin(), nativeFolder.end(), '\\', '/');
  const fs::path scenery = sim / nativeFolder / "Scenery";
  const std::string sceneryInternal = paths::ToInternal(scenery);

  QWidget window;
  RouteWindowControls c;
  c.window = &window;
  c.List3 = new FlexGrid(&window);
  c.el = new ListProgressPanel(&window);
  frmDelRouteState state;  // the route window's own values, here the benchmark's
  RouteScanState found;
  RouteScans scans(c, state, found);

  // The anchor: the same tiles as XML parsed by pugixml, then rg over that XML.
  std::vector<fs::path> tiles;
  for (const auto& e : fs::directory_iterator(scenery))
    if (e.is_regular_file() && e.path().extension() == ".bin") tiles.push_back(e.path());
  std::sort(tiles.begin(), tiles.end());
  const fs::path tileTwins = root / "anchor-tiles";
  const bench::Twins twins(tiles, tileTwins);
  long tilesParsed = 0;
  const double tTiles = Seconds([&] { tilesParsed = twins.Parse(); });
  long rgCount = 0;
  const double tRg = Seconds([&] { rgCount = RunCount("rg -c '<BlueprintID' " + Quote(tileTwins)); });

  // CheckForFiles, as the route check runs it (rows of missing blueprints in mode 1).
  frmListRS::InMode(1);
  state.AssetPaths.ReDim(0, 500);
  found = RouteScanState{};
  // Under the busy guard the commands open around their scans.
  FreezeMeter freeze;
  freeze.Reset();
  double tCheck = 0;
  {
    ui::BusyScope busy;
    tCheck = Seconds([&] { scans.CheckForFiles(sceneryInternal, "(Scenery Item)"); });
  }
  const long long freezeCheck = freeze.WorstMs();
  const long recorded = found.AssetCount;
  const long missingRows = frmListRS::IsLoaded() ? frmListRS::Instance()->List1->Rows() - 1 : 0;

  // FindGeopcdx2 over the distinct blueprints, and over every placement.
  std::set<std::string> distinct;
  for (long i = 1; i <= recorded; ++i) distinct.insert(std::get<std::string>(state.AssetPaths(i)));
  c.List3->SetRows(static_cast<long>(distinct.size()));
  long r = 0;
  for (const std::string& p : distinct) c.List3->SetTextMatrix(r++, 0, p);
  // The blueprints the finder reads (those that exist), as XML parsed by pugixml: once
  // each, and once a placement.
  auto existing = [](const auto& internalPaths) {
    std::vector<fs::path> files;
    for (const std::string& p : internalPaths)
      if (fs::is_regular_file(paths::ToNative(p))) files.push_back(paths::ToNative(p));
    return files;
  };
  std::vector<std::string> placements;
  for (long i = 1; i <= recorded; ++i) placements.push_back(std::get<std::string>(state.AssetPaths(i)));
  double tParseDistinct = 0, tParseAll = 0;
  long parsedDistinct = 0, parsedAll = 0;
  {
    const bench::Twins distinctTwins(existing(distinct), root / "anchor-blueprints");
    tParseDistinct = Seconds([&] { parsedDistinct = distinctTwins.Parse(); });
  }
  {
    const bench::Twins allTwins(existing(placements), root / "anchor-placements");
    tParseAll = Seconds([&] { parsedAll = allTwins.Parse(); });
  }

  GeometryFileCount = 0;
  freeze.Reset();
  double tGeoDistinct = 0;
  {
    ui::BusyScope busy;
    tGeoDistinct = Seconds([&] { scans.FindGeopcdx2(); });
  }
  const long long freezeGeo = freeze.WorstMs();
  const long geoDistinct = GeometryFileCount + 1;

  c.List3->SetRows(recorded);
  for (long i = 1; i <= recorded; ++i) c.List3->SetTextMatrix(i - 1, 0, placements[static_cast<std::size_t>(i - 1)]);
  GeometryFileCount = 0;
  const double tGeoAll = Seconds([&] { scans.FindGeopcdx2(); });
  const long geoAll = GeometryFileCount + 1;
  RouteScans::CloseResultWindow();

  std::printf("route: %s (%zu scenery tiles)\n", scenery.c_str(), kTiles);
  std::printf("%-62s %9s %9s\n", "", "seconds", "count");
  std::printf("%-62s %9.3f %9ld\n", "the same tiles as XML, pugixml parse (anchor)", tTiles, tilesParsed);
  std::printf("%-62s %9.3f %9ld\n", "rg -c \"<BlueprintID\" over their XML", tRg, rgCount);
  std::printf("%-62s %9.3f %9ld\n", "CheckForFiles (placements recorded)", tCheck, recorded);
  std::printf("%-62s %9s %9ld\n", "  missing-blueprint rows", "", missingRows);
  std::printf("%-62s %9lld ms\n", "  longest stretch without window events", freezeCheck);
  std::printf("%-62s %9.2f\n", "  ratio: CheckForFiles / tile parse", tTiles > 0 ? tCheck / tTiles : 0.0);
  std::printf("%-62s %9.3f %9ld\n", "the distinct blueprints as XML, pugixml parse (anchor)", tParseDistinct,
              parsedDistinct);
  std::printf("%-62s %9.3f %9ld\n",
              ("FindGeopcdx2 over the " + std::to_string(distinct.size()) + " distinct blueprints (files)").c_str(),
              tGeoDistinct, geoDistinct);
  std::printf("%-62s %9lld ms\n", "  longest stretch without window events", freezeGeo);
  std::printf("%-62s %9.2f\n", "  ratio: FindGeopcdx2 / parse", tParseDistinct > 0 ? tGeoDistinct / tParseDistinct : 0.0);
  std::printf("%-62s %9.3f %9ld\n", "one blueprint a placement as XML, pugixml parse (anchor)", tParseAll, parsedAll);
  std::printf("%-62s %9.3f %9ld\n", "FindGeopcdx2 over one row per placement (files)", tGeoAll, geoAll);
  std::printf("%-62s %9.2f\n", "  ratio: FindGeopcdx2 / parse", tParseAll > 0 ? tGeoAll / tParseAll : 0.0);
  return 0;
}
