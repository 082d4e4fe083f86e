// Times the route window on 300 generated routes of 30 scenarios each: opening it (the
// route list with each route's format check through the converter) and its two text
// commands (the list of all routes and scenarios, the table of scenario types), beside
// `find … -name ScenarioProperties.xml -exec cat {} +` over the same tree.
// Generated files are made once in /tmp and reused by later runs.
//   bench_route_window [work folder]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "RouteTrees.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Paths.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;
using bench::Guid;
using bench::Properties;
using bench::Seconds;

namespace {

// 300 routes of 30 scenarios make 9,000 scenario files, a total the printed labels below repeat as
// plain text. A finished tree is reused whatever its size, so after changing either number, update
// those labels and start with a fresh work folder.
constexpr int kRoutes = 300;
constexpr int kScenarios = 30;

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is constructed, since Qt picks its platform plugin there;
  // offscreen lets the windows run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-route-window";
  const fs::path sim = work / "RailWorks";
  const fs::path routes = sim / "Content" / "Routes";
  const fs::path program = work / "program";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  // The marker is written only after the last scenario, so a run broken off half way leaves none
  // and the next run generates the tree again instead of timing a partial one.
  if (!fs::exists(work / "complete")) {
    std::printf("generating %d routes of %d scenarios in %s ...\n", kRoutes, kScenarios, routes.c_str());
    const char* classes[] = {"eStandardScenarioClass", "eCareerScenarioClass", "eFreeRoamScenarioClass",
                             "eTemplateScenarioClass", "eTimetableScenarioClass"};
    for (int r = 0; r < kRoutes; ++r) {
      const fs::path route = routes / Guid(r, 0);
      bench::WriteFile(route / "RouteProperties.xml", Properties("cRouteProperties", Guid(r, 0), "Bench Line " + std::to_string(r), ""));
      // Counts from 1 because Guid(r, 0) is already the route's own id.
      for (int s = 1; s <= kScenarios; ++s) {
        // s % 5 cycles through the classes: s = 1 gives eCareerScenarioClass and s = 5 wraps to
        // eStandardScenarioClass, so the 30 scenarios of a route hold six of each class.
        const std::string extra = "\t<ScenarioClass d:type=\"cDeltaString\">" + std::string(classes[s % 5]) +
                                  "</ScenarioClass>\r\n\t<WorkshopID d:type=\"sUInt64\">0</WorkshopID>\r\n";
        bench::WriteFile(route / "Scenarios" / Guid(r, s) / "ScenarioProperties.xml",
              Properties("cScenarioProperties", Guid(r, s), "Service " + std::to_string(s), extra));
      }
    }
    bench::WriteFile(work / "complete", "");
  }
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");

  frmDelRoute* window = nullptr;
  // The first Instance() call builds the window, so this one call is the whole load. The meter
  // starts only afterwards, which is why opening has a time but no longest stretch.
  const double tLoad = Seconds([&] { window = frmDelRoute::Instance(); });
  FreezeMeter freeze;
  freeze.Reset();
  const double tPrint = Seconds([&] { window->Logic().Command12_Click(); });
  const long long freezePrint = freeze.WorstMs();
  // Taken before the second command runs, so the size belongs to the printed list alone; it is 0
  // when no report window is open.
  const size_t printed = frmReport::IsLoaded() ? frmReport::Instance()->Text().size() : 0;
  // Clears the worst stretch of the first command, which would otherwise hide a shorter one in the
  // second.
  freeze.Reset();
  const double tTypes = Seconds([&] { window->Logic().Command26_Click(); });
  const long long freezeTypes = freeze.WorstMs();
  const std::string find = "find '" + routes.string() + "' -name ScenarioProperties.xml -exec cat {} + > /dev/null";
  int status = 0;
  // A non-zero status only adds "(failed)" to the printed row; the program still returns 0.
  const double tFind = Seconds([&] { status = std::system(find.c_str()); });

  std::printf("%-72s %9s\n", "", "seconds");
  std::printf("%-72s %9.3f  (%d routes listed)\n", "open the route window (route list, format check of each route)", tLoad,
              window->Logic().RouteRowCount());
  std::printf("%-72s %9.3f  (%zu characters)\n", "Print list of all Routes and Scenarios (9000 scenarios)", tPrint, printed);
  std::printf("%-72s %9lld ms\n", "  longest stretch without window events", freezePrint);
  std::printf("%-72s %9.3f\n", "List Routes with Scenario types (9000 scenarios)", tTypes);
  std::printf("%-72s %9lld ms\n", "  longest stretch without window events", freezeTypes);
  std::printf("%-72s %9.3f%s\n", "find ... -name ScenarioProperties.xml -exec cat {} + (same tree)", tFind,
              status == 0 ? "" : "  (failed)");
  window->close();
  if (frmReport::IsLoaded()) frmReport::Instance()->close();
  return 0;
}
