// Times the finder "Where is it used?" over generated routes: the whole search (saved
// consists, then every scenario of every route read, decoded and searched for a
// blueprint that none uses, so each scenario is searched to its end), beside the same
// scenarios as XML read and parsed by pugixml, one after the other, in the same run (and,
// for reference, that parse with each text searched: bench/PlainAnchors.h); with the longest stretch without window events and the time Exit takes to end
// the search when pressed halfway.
//   bench_finder_search [scenarios ...]     (default 1250 5000; 25 routes)
#include <QApplication>
#include <QListWidget>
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
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "scenarios/FindLoco.h"
#include "scenarios/frmFindLoco.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRoutes = 25;
const char* kItem = "Kuju\\RailSimulator\\RailVehicles\\Unused\\none.bin";

std::string Properties(const std::string& root, const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
         " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "<ID><cGUID><DevString d:type=\"cDeltaString\">x</DevString></cGUID></ID>\r\n"
         "<DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + name +
         "</English></Localisation-cUserLocalisedString></DisplayName>\r\n</" + root + ">\r\n";
}

// `count` scenarios spread over the routes; the scenario files, for the anchor.
std::vector<fs::path> MakeRoutes(const fs::path& sim, int count) {
  fs::remove_all(sim / "Content" / "Routes");
  const std::string scenario = serz::Encode(bench::LargeScenarioXml(20000));
  std::vector<fs::path> files;
  for (int r = 0; r < kRoutes; ++r) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", r);
    const fs::path route = sim / "Content" / "Routes" / id;
    bench::WriteFile(route / "RouteProperties.xml", Properties("cRouteProperties", "Route " + std::to_string(r)));
    for (int s = r; s < count; s += kRoutes) {
      const fs::path folder = route / "Scenarios" / ("s" + std::to_string(s));
      bench::WriteFile(folder / "ScenarioProperties.xml", Properties("cScenarioProperties", "Run " + std::to_string(s)));
      bench::WriteFile(folder / "Scenario.bin", scenario);
      files.push_back(folder / "Scenario.bin");
    }
  }
  return files;
}

void CloseFinder() {
  if (frmFindLoco* f = ui::OpenWindow<frmFindLoco>()) f->close();
  if (frmReport::IsLoaded()) frmReport::Instance()->hide();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<int> counts = bench::Counts(argc, argv, {1250, 5000}, "bench_finder_search [scenarios ...]");
  const fs::path root = bench::RunFolder("veldane-bench-finder");
  const fs::path sim = root / "RailWorks", program = root / "program";
  fs::create_directories(program);
  fs::create_directories(sim / "Content");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage();
  bench::PrintLoad("machine ");
  bool allAsExpected = true;
  for (const int count : counts) {
    const std::vector<fs::path> files = MakeRoutes(sim, count);
    std::printf("%d scenarios of 20 kB (XML) in %d routes (built-in codec)\n", count, kRoutes);
    // The anchor: each scenario as XML read and parsed by pugixml, one after the other,
    // and the same with each text searched for the item (bench/PlainAnchors.h).
    double anchor = 0, searched = 0;
    {
      const bench::Twins twins(files, root / "anchor-twins");
      anchor = bench::Seconds([&] { twins.Parse(); });
      searched = bench::Seconds([&] { twins.ParseAndFind(kItem); });
    }

    double search = 0;
    long long freeze = 0;
    {
      FreezeMeter meter;
      meter.Reset();
      search = bench::Seconds([] { frmFindLoco::ShowFinder(frmFindLoco::Request{kItem}); });
      freeze = meter.WorstMs();
    }
    const frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
    const bool notFound = finder && finder->Report() == std::string(kItem) + " is not used in any scenarios";
    CloseFinder();

    // Exit pressed once the search has begun the middle route.
    std::chrono::steady_clock::time_point pressed{};
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, [&] {
      frmFindLoco* f = ui::OpenWindow<frmFindLoco>();
      if (!f || !f->Searching() || f->List1->currentRow() < kRoutes / 2) return;
      look.stop();
      pressed = std::chrono::steady_clock::now();
      f->CancelButton->click();
    });
    look.start();
    frmFindLoco::ShowFinder(frmFindLoco::Request{kItem});
    const double exitMs = pressed == std::chrono::steady_clock::time_point{}
                              ? -1.0
                              : 1000.0 * bench::SecondsSince(pressed);
    look.stop();
    const frmFindLoco* left = ui::OpenWindow<frmFindLoco>();
    const bool closed = !left || !left->isVisible();
    CloseFinder();

    std::printf("  %-34s %8.3f s  %5.2fx anchor (pugixml parse %.3f s; parse and search %.3f s)  longest "
                "stall %4lld ms\n",
                "Where is it used? (whole search)", search, anchor > 0 ? search / anchor : 0.0, anchor, searched, freeze);
    std::printf("  %-34s %8.1f ms (window %s)\n", "Exit halfway, answered in", exitMs, closed ? "closed" : "still open");
    allAsExpected = allAsExpected && notFound && closed && exitMs >= 0;
  }
  bench::PrintLoad("machine ");
  std::error_code ec;
  fs::remove_all(root, ec);
  return allAsExpected ? 0 : 1;
}
