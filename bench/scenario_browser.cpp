// Times the scenario browser on generated routes: opening it on 300 routes (every
// RouteProperties.xml read) and listing a route of 500 scenarios (every
// ScenarioProperties.xml read and every scenario folder measured), with the longest
// stretch without window events during each, beside
// `find … -name ScenarioProperties.xml -exec cat {} +` and `du -sb` of the same folders.
//   bench_scenario_browser [routes] [scenarios]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "resultgrid/frmListRS.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/frmShowRoutes.h"

namespace fs = std::filesystem;
using bench::Seconds;

namespace {

// Builds a minimal route file with CRLF after the XML declaration. The folder name becomes the
// DevString and the name the English text, while French stays empty. Neither string is escaped, so
// callers must pass text without markup characters.
std::string RouteProperties(const std::string& folder, const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRouteProperties><ID><cGUID><DevString>" + folder +
         "</DevString></cGUID></ID><DisplayName><Localisation-cUserLocalisedString><English>" + name +
         "</English><French></French></Localisation-cUserLocalisedString></DisplayName></cRouteProperties>";
}

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform plugin while QApplication is constructed, so the variable has to be
  // set before that; offscreen lets the windows run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int routes = argc > 1 ? std::atoi(argv[1]) : 300;
  const int scenarios = argc > 2 ? std::atoi(argv[2]) : 500;
  // The process id keeps two runs at the same time in separate folders, so the removal at the end
  // deletes this run's files alone.
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-scenario-browser-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  // Prompt messages go to stderr, which keeps them out of the table printed on stdout.
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });

  // 300 routes with a few scenarios each; the first one by name ("Route 000") has 500,
  // of every class, each folder with its properties, a Scenario.bin and a backup.
  const std::string classes[] = {"eStandardScenarioClass", "eCareerScenarioClass", "eFreeRoamScenarioClass",
                                 "eTimetableScenarioClass", "eTemplateScenarioClass"};
  // Filler bytes: written as Scenario.bin and again as Scenario.bak, they give each folder of the
  // first route 80,000 bytes to measure on top of its properties.
  const std::string scenarioBin(40000, 's');
  fs::path bigRoute;
  for (int r = 0; r < routes; ++r) {
    char folder[40];
    // The result has the 36 characters of a GUID, which fit the buffer with the terminator. Route
    // 1 becomes 5eed1eef-0000-4000-8000-000000000001, as 7919 is 1eef in hexadecimal.
    std::snprintf(folder, sizeof folder, "%08x-0000-4000-8000-%012d", 0x5eed0000 + r * 7919, r);
    char name[20];
    // The zero padding matters: the row lookup further down compares with the exact text "Route
    // 000".
    std::snprintf(name, sizeof name, "Route %03d", r);
    const fs::path route = sim / "Content/Routes" / folder;
    bench::WriteFile(route / "RouteProperties.xml", RouteProperties(folder, name));
    // With the default arguments this makes 500 + 299 * 3 = 1,397 scenarios.
    const int count = r == 0 ? scenarios : 3;
    if (r == 0) bigRoute = route;
    for (int s = 0; s < count; ++s) {
      demo::EditorProperties p;
      char id[40];
      // The route number leads the id, so scenarios of different routes do not share one.
      std::snprintf(id, sizeof id, "%08x-1111-4000-8000-%012d", r, s);
      p.devString = id;
      p.displayName = {"Scenario " + std::to_string(s) + " of " + name};
      p.scenarioClass = classes[s % 5];
      // Every seventh scenario carries a workshop id, and the tag's spelling alternates: scenario
      // 0 gets WorkshopID with 1000, scenario 7 gets WorkshopId with 1007.
      if (s % 7 == 0) {
        p.workshopTag = s % 2 ? "WorkshopId" : "WorkshopID";
        p.workshopId = std::to_string(1000 + s);
      }
      const fs::path folderPath = route / "Scenarios" / id;
      bench::WriteFile(folderPath / "ScenarioProperties.xml", demo::EditorScenarioProperties(p));
      if (r == 0) {
        bench::WriteFile(folderPath / "Scenario.bin", scenarioBin);
        bench::WriteFile(folderPath / "Scenario.bak", scenarioBin);
      }
    }
  }
  // The windows are constructed without arguments, so folder and language are set here, before the
  // first one is made.
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");

  // One opening and closing first, so that the figures leave out the first drawing.
  { frmShowRoutes warm; }
  FreezeMeter freeze;
  freeze.Reset();
  frmShowRoutes* window = nullptr;
  // The events are processed inside the timed step, so work that show() leaves in the queue counts
  // as part of the opening.
  const double tOpen = Seconds([&] {
    window = new frmShowRoutes();
    window->show();
    QApplication::processEvents();
  });
  const long long freezeOpen = freeze.WorstMs();
  // Row 0 is the heading, so the search starts at 1. The row is looked up by its text instead of
  // relying on how the window sorts the routes.
  long row = -1;
  for (long r = 1; r < window->List1->Rows(); ++r)
    if (window->List1->TextMatrix(r, 0) == "Route 000") row = r;
  // A fresh reset keeps the opening and the row search out of the listing's longest stretch.
  freeze.Reset();
  const double tList = Seconds([&] {
    window->Command1_Click(row);
    QApplication::processEvents();
  });
  const long long freezeList = freeze.WorstMs();

  const std::string scenariosFolder = bench::Quote((bigRoute / "Scenarios").string());
  const std::string find = "find " + scenariosFolder + " -name ScenarioProperties.xml -exec cat {} + > /dev/null";
  // The star stays outside the quotes so that the shell expands it, giving du one argument and one
  // total per scenario folder.
  const std::string du = "du -sb " + scenariosFolder + "/* > /dev/null";
  // Depth 1 is the route folder and depth 2 its files, so the limit keeps find from walking into
  // the scenario folders.
  const std::string findRoutes = "find " + bench::Quote((sim / "Content/Routes").string()) +
                                 " -maxdepth 2 -name RouteProperties.xml -exec cat {} + > /dev/null";
  int status = 0;
  // The exit statuses are combined with OR, so one failing command is enough to mark the anchors'
  // row, whichever of the three it was.
  const double tFindRoutes = Seconds([&] { status |= std::system(findRoutes.c_str()); });
  const double tFind = Seconds([&] { status |= std::system(find.c_str()); });
  const double tDu = Seconds([&] { status |= std::system(du.c_str()); });

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%ld routes)\n", "open the browser (route list)", tOpen, window->List1->Rows() - 1);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeOpen);
  std::printf("%-64s %9.3f\n", "  anchor: find -name RouteProperties.xml -exec cat {} +", tFindRoutes);
  std::printf("%-64s %9.3f  (%ld scenarios)\n", "list the route of many scenarios", tList, window->List3->Rows() - 1);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeList);
  std::printf("%-64s %9.3f\n", "  anchor: find -name ScenarioProperties.xml -exec cat {} +", tFind);
  std::printf("%-64s %9.3f\n", "  anchor: du -sb of each scenario folder", tDu);
  std::printf("%-64s %9.3f%s\n", "  anchors together", tFind + tDu, status == 0 ? "" : "  (a command failed)");
  // Widgets have to be destroyed while the QApplication still exists, and it goes when main
  // returns.
  delete window;
  if (frmListRS::IsLoaded()) delete frmListRS::Instance();
  std::error_code ec;
  // With the error code, a folder that cannot be removed does not throw after the figures are
  // printed.
  fs::remove_all(root, ec);
  return 0;
}
