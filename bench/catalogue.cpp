// The scenario catalogue on 300 generated routes, each with a MainContent.ap holding its
// RouteProperties.xml and three scenarios, beside the command-line anchors in the same run:
//  - "Build Route Index" (APBatch9 extracting every route's RouteProperties.xml through the
//    batch runner and the archive layer, then the index written and reloaded), beside
//    `7z e -so` of the same entries from a shell loop plus
//    `find … -name RouteProperties.xml -exec cat {} +`;
//  - "Get Scenario details from .ap" over the 300 archives (900 scenarios read into the
//    catalogue), beside `7z e -so` of the scenario property files of each archive.
// The routes are made once in /tmp and reused by later runs.
//   bench_catalogue [work folder]
#include <zip.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "archives/frmAPConsists.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "shell/ShellShared.h"

namespace fs = std::filesystem;

namespace {

// The tree on disk is reused once it is marked complete, so a change to either count shows only
// after the work folder is removed or another one is named.
constexpr int kRoutes = 300;
constexpr int kScenariosEach = 3;

// The text goes in unescaped, so callers must pass it free of markup characters such as < and &.
// French and German are left empty.
std::string Localised(const std::string& element, const std::string& english) {
  return "<" + element + "><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + english +
         "</English><French d:type=\"cDeltaString\"></French><German d:type=\"cDeltaString\"></German>"
         "</Localisation-cUserLocalisedString></" + element + ">";
}

// Only the display name, start time and service name vary: s = 2 of route 7 gives "Scenario 7-2",
// 28800 + 900 * 2 = 30600 and "1A22". The 1500-character description gives each file some bulk.
std::string Scenario(int route, int s) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cScenarioProperties>" +
                  Localised("DisplayName", "Scenario " + std::to_string(route) + "-" + std::to_string(s)) +
                  Localised("Description", std::string(1500, 'd')) +
                  "<ScenarioClass d:type=\"cDeltaString\">eStandardScenarioClass</ScenarioClass>"
                  "<StartTime d:type=\"sInt32\">" + std::to_string(28800 + 900 * s) + "</StartTime>"
                  "<WeatherBlueprint><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID>"
                  "<iBlueprintLibrary-cBlueprintSetID><Provider>Kuju</Provider><Product>RailSimulator</Product>"
                  "</iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>"
                  "<BlueprintID d:type=\"cDeltaString\">Weather\\Clear_Morning.xml</BlueprintID>"
                  "</iBlueprintLibrary-cAbsoluteBlueprintID></WeatherBlueprint>"
                  "<FrontEndDriverList><sDriverFrontEndDetails>" + Localised("LocoName", "Class 66") +
                  "<LocoClass d:type=\"cDeltaString\">eLocoClassDiesel</LocoClass>" +
                  Localised("ServiceName", "1A2" + std::to_string(s)) +
                  "</sDriverFrontEndDetails></FrontEndDriverList></cScenarioProperties>\r\n";
  return x;
}

// Truncates any archive already there, so a route half made by an interrupted run can simply be
// made again.
void MakeRoute(const fs::path& folder, int route) {
  fs::create_directories(folder);
  int error = 0;
  zip_t* zip = zip_open((folder / "MainContent.ap").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // libzip keeps only the pointers it is given and reads them in zip_close, so these strings must
  // live until then. Growing the vector moves the strings, but text this long sits on the heap and
  // keeps its address; a very short string would not.
  std::vector<std::string> keep;
  keep.push_back("<cRouteProperties>" + Localised("DisplayName", "Bench Line " + std::to_string(route) + ", East") +
                 "</cRouteProperties>\r\n");
  zip_file_add(zip, "RouteProperties.xml", zip_source_buffer(zip, keep.back().data(), keep.back().size(), 0), 0);
  for (int s = 0; s < kScenariosEach; ++s) {
    keep.push_back(Scenario(route, s));
    const std::string name = "Scenarios/s" + std::to_string(route) + "-" + std::to_string(s) + "/ScenarioProperties.xml";
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, keep.back().data(), keep.back().size(), 0), 0);
  }
  // Some scenery beside them, as a route archive holds.
  static const std::string tile(4000, 't');
  for (int t = 0; t < 20; ++t) {
    const std::string name = "Scenery/+0000" + std::to_string(t) + "+000000.bin";
    // The last 0 tells libzip not to free the buffer, which belongs to the static string shared by
    // all the tiles.
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, tile.data(), tile.size(), 0), 0);
  }
  // The entries are read and the archive written here, while the buffers above still exist.
  zip_close(zip);
}

// Looks one level down, in each route's folder. A file that isn't there is no error, so this also
// works on a tree just generated.
void RemoveExtracted(const fs::path& routes) {
  for (const auto& e : fs::directory_iterator(routes)) fs::remove(e.path() / "RouteProperties.xml");
}

// A failing command is reported, but its time is returned all the same.
double TimeShell(const char* what, const std::string& command) {
  return bench::TimeMs(what, [&] {
    if (std::system(command.c_str()) != 0) std::printf("  (%s failed)\n", what);
  }, 56);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this when the application object is built, so it has to be set first; a platform
  // chosen by the caller is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-catalogue";
  const fs::path sim = work / "RailWorks";
  const fs::path program = work / "Program";
  const fs::path routes = sim / "Content" / "Routes";
  if (!fs::exists(work / ".complete")) {
    std::printf("generating %d routes of %d scenarios ...\n", kRoutes, kScenariosEach);
    // Folders run from r1000 to r1299, all of one length, so they sort in route order.
    for (int r = 0; r < kRoutes; ++r) MakeRoute(routes / ("r" + std::to_string(1000 + r)), r);
    // Written last, so a run broken off earlier leaves no marker and the next one generates every
    // route again.
    std::ofstream(work / ".complete") << "ok";
  }
  bench::CopyShippedTemplate(program, "APBatch9.txt");
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  bench::PrintLoad("load: ");

  const std::string quotedRoutes = bench::Quote(routes.string());
  // The wildcard stays outside the quoted folder so that the shell expands it. The exit makes one
  // failed archive fail the whole loop, which would otherwise return only the last status.
  const double extractAnchor =
      TimeShell("anchor: 7z e -so RouteProperties.xml, shell loop",
                "for f in " + quotedRoutes + "/*/MainContent.ap; do 7z e -so \"$f\" RouteProperties.xml > /dev/null "
                "|| exit 1; done");

  frmAPConsists* w = nullptr;
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    w = new frmAPConsists;
  }
  // Clears what an earlier run extracted, so the timed build starts without those files.
  RemoveExtracted(routes);
  const double build = bench::TimeMs("Build Route Index (extract, index, reload)", [&] {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK);
    w->mnuRInd_Click();
  }, 56);
  // Must follow the build, since the loose files it reads come from there: the 7z loop writes to
  // standard output and leaves none.
  const double readAnchor = TimeShell("anchor: find -name RouteProperties.xml -exec cat",
                                      "find " + quotedRoutes + " -name RouteProperties.xml -exec cat {} + > /dev/null");
  // With a build of 900 ms and anchors of 400 and 50 ms this prints 2.00 x.
  std::printf("  %d routes indexed, %.2f x the two anchors together\n", static_cast<int>(RouteIndexCount),
              build / (extractAnchor + readAnchor));

  // From here to Command10_Click is preparation, kept out of the timing; only Command11_Click is
  // measured.
  w->Text2->setText(QString::fromStdString(paths::ToInternal(routes)));
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    w->Command5_Click();
  }
  w->Command10_Click();
  // The inner pattern is quoted so that 7z, not the shell, matches it against the names in the
  // archive.
  const double scenarioAnchor = TimeShell(
      "anchor: 7z e -so of the scenario files, shell loop",
      "for f in " + quotedRoutes + "/*/MainContent.ap; do 7z e -so \"$f\" 'Scenarios/*/ScenarioProperties.xml' -r "
      "> /dev/null || exit 1; done");
  const double details = bench::TimeMs("Get Scenario details from .ap (300 archives)", [&] {
    ui::Script script;
    script.Answer(ui::vbOK);
    w->Command11_Click();
  }, 56);
  // Row 0 is the heading, so it is taken off; three scenarios from each of 300 routes would give
  // 900.
  std::printf("  %ld rows, %.2f x the anchor\n", w->VSFG1->Rows() - 1, details / scenarioAnchor);
  // The window has to go before the QApplication, which is destroyed when main returns.
  delete w;
  return 0;
}
