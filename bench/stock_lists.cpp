// Times "List ALL rolling stock used by all routes." of the route window on 50 generated
// routes of 20 scenarios each (13 vehicles a scenario), beside an anchor that finds each
// route's scenarios by listing its Scenarios folder, as the list must, and reads the same
// Scenario.bin files as XML parsed by pugixml with each distinct vehicle they name
// stat'ed once (bench/PlainAnchors.h); and the time "&Abort" takes to end the walk.
// Generated files are made once in the work folder and reused by later runs.
//   bench_stock_lists [work folder]
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;
using bench::Seconds;

namespace {

constexpr std::size_t kRoutes = 50;
constexpr std::size_t kScenarios = 20;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-stock-lists";
  const fs::path sim = work / "RailWorks";
  const fs::path program = work / "program";
  if (!fs::exists(work / "complete")) {
    std::printf("generating %zu routes of %zu scenarios in %s ...\n", kRoutes, kScenarios, sim.c_str());
    fs::remove_all(work);
    demo::WriteStockRoutes(sim, kRoutes, kScenarios);
    std::ofstream(work / "complete") << "ok";
  }
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");
  ui::Script::SetFailureHandler([](const std::string& m) { std::cerr << "prompt: " << m << "\n"; });

  // The same Scenario.bin files, for the anchor.
  std::vector<fs::path> scenarioFiles;
  for (const auto& e : fs::recursive_directory_iterator(sim / "Content" / "Routes"))
    if (e.is_regular_file() && e.path().filename() == "Scenario.bin") scenarioFiles.push_back(e.path());
  const std::size_t files = scenarioFiles.size();
  // Each route's Scenarios folder, as the window's route rows name the routes.
  std::vector<fs::path> scenarioFolders;
  for (const auto& e : fs::directory_iterator(sim / "Content" / "Routes")) scenarioFolders.push_back(e.path() / "Scenarios");
  const bench::Twins twins(scenarioFiles, work / "anchor-twins");

  frmDelRoute* window = frmDelRoute::Instance();
  long rows = 0;
  window->Stock().ShowResultWindow = [&rows] { rows = frmListRS::Instance()->List1->Rows(); };
  FreezeMeter freeze;
  freeze.Reset();
  const double tList = Seconds([&] { window->Stock().Command21_Click(); });
  const long long freezeMs = freeze.WorstMs();
  const long entries = static_cast<long>(window->Stock().Entries().size());
  // "&Abort" pressed as the walk reaches the middle route: the time until the command
  // has given the window back.
  std::chrono::steady_clock::time_point pressed;
  window->Stock().StepStarted = [&](long index) {
    if (index != static_cast<long>(kRoutes / 2)) return;
    pressed = std::chrono::steady_clock::now();
    window->Controls().Command[10]->click();
  };
  window->Stock().Command21_Click();
  const double abortMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
  window->Stock().StepStarted = nullptr;

  // The anchor does what the list must: finds each route's scenarios in its Scenarios
  // folder, reads each scenario and asks the file system once about each distinct
  // vehicle it names.
  long parsed = 0;
  long stats = 0;
  long listed = 0;
  const double tParse = Seconds([&] {
    for (const fs::path& folder : scenarioFolders)
      for (const auto& e : fs::directory_iterator(folder)) listed += e.is_directory() ? 1 : 0;
    parsed = twins.ParseAndStatDistinctBlueprints(sim / "Assets", stats);
  });

  std::printf("%-78s %9s\n", "", "seconds");
  std::printf("%-78s %9.3f  (%zu scenarios, %ld entries, %ld distinct rows)\n",
              "List ALL rolling stock used by all routes. (50 routes of 20 scenarios)", tList, files, entries, rows);
  std::printf("%-78s %9lld ms\n", "  longest stretch without window events", freezeMs);
  std::printf("%-78s %9.1f ms\n", "  \"&Abort\" at the middle route until the window is given back", abortMs);
  std::printf("%-78s %9.3f  (%ld listed, %ld of %zu, %ld stats)\n",
              "Scenarios folders listed, the same Scenario.bin files as XML, pugixml parse + stat each distinct "
              "vehicle (anchor)",
              tParse, listed, parsed, files, stats);
  std::printf("%-78s %9.2f\n", "ratio: list / anchor", tParse > 0 ? tList / tParse : 0.0);
  window->Stock().ShowResultWindow = nullptr;
  RouteScans::CloseResultWindow();
  window->close();
  return 0;
}
