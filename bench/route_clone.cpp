// Times Clone Route on one generated route of 20,000 files (its tiles and 100 scenarios),
// answered Yes to the routes-folder question, beside `cp -r` of the same route folder.
// Also how soon Exit, pressed a third of the way through another clone, answers (the
// command ended and the window closed; goal: within 100 ms) and, apart from that, how
// soon the clone, on its own after the window has let it go, has removed its incomplete
// copy, with the longest stretch without window events meanwhile. The route is made once
// in /tmp and reused; each run's copies are removed again.
//   bench_route_clone [work folder]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/Worker.h"
#include "routetools/RouteClone.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 20000;
constexpr int kScenarios = 100;
constexpr int kFilesPerScenario = 10;  // ScenarioProperties.xml and 9 more
const char* kRouteFolder = "0badc0de-0000-4000-8000-000000000001";

using bench::Seconds;

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Properties(const std::string& root, const std::string& id, const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
         " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n\t<ID><cGUID><UUID>"
         "<e d:type=\"sUInt64\">1</e><e d:type=\"sUInt64\">2</e></UUID><DevString d:type=\"cDeltaString\">" + id +
         "</DevString></cGUID></ID>\r\n\t<DisplayName><Localisation-cUserLocalisedString>"
         "<English d:type=\"cDeltaString\">" + name + "</English><French d:type=\"cDeltaString\"></French>"
         "<Italian d:type=\"cDeltaString\"></Italian><German d:type=\"cDeltaString\"></German>"
         "<Spanish d:type=\"cDeltaString\"></Spanish><Key d:type=\"cDeltaString\">" + id +
         "</Key></Localisation-cUserLocalisedString></DisplayName>\r\n\t<Description><Localisation-cUserLocalisedString>"
         "<English d:type=\"cDeltaString\">" + std::string(1000, '.') +
         "</English></Localisation-cUserLocalisedString></Description>\r\n</" + root + ">\r\n";
}

std::size_t CountFiles(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-route-clone";
  const fs::path sim = work / "RailWorks";
  const fs::path routes = sim / "Content" / "Routes";
  const fs::path route = routes / kRouteFolder;
  const fs::path program = work / "program";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  if (!fs::exists(work / "complete")) {
    std::printf("generating a route of %d files in %s ...\n", kFiles, route.c_str());
    fs::remove_all(routes);
    Write(route / "RouteProperties.xml", Properties("cRouteProperties", kRouteFolder, "Bench Clone Line"));
    int written = 1;
    char name[64];
    for (int s = 0; s < kScenarios; ++s) {
      std::snprintf(name, sizeof name, "5ce0a410-0000-4000-8000-%012d", s);
      const fs::path scenario = route / "Scenarios" / name;
      Write(scenario / "ScenarioProperties.xml", Properties("cScenarioProperties", name, "Service " + std::to_string(s)));
      for (int f = 1; f < kFilesPerScenario; ++f) Write(scenario / ("Scenario" + std::to_string(f) + ".bin"), std::string(2048, 's'));
      written += kFilesPerScenario;
    }
    const char* kinds[] = {"Scenery", "Track", "Terrain", "Networks\\Loft Tiles"};
    for (int i = 0; written < kFiles; ++i, ++written) {
      std::snprintf(name, sizeof name, "+%06d-%06d.bin", i % 97, i / 97);
      fs::path folder = route;
      for (const char* part : {"Tiles", kinds[i % 4]}) folder /= part;
      Write(folder / name, std::string(4096, static_cast<char>('a' + i % 26)));
    }
    Write(work / "complete", "");
  }
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");
  const std::size_t files = CountFiles(route);

  frmDelRoute* window = frmDelRoute::Instance();
  window->show();
  window->Controls().List1->setCurrentRow(0);
  QApplication::processEvents();
  double tClone = 0;
  long long freezeMs = 0;
  {
    ui::Script script;
    script.Input("Bench Clone Copy").Answer(ui::vbYes).Answer(ui::vbOK);
    FreezeMeter freeze;
    freeze.Reset();
    tClone = Seconds([&] { window->Logic().Command9_Click(); });
    freezeMs = freeze.WorstMs();
  }
  std::size_t cloned = 0;
  for (const auto& e : fs::directory_iterator(routes))
    if (e.path().filename() != kRouteFolder) {
      cloned = CountFiles(e.path());
      fs::remove_all(e.path());
    }
  // Exit pressed a third of the way through a second clone: how soon the command ends
  // and the window closes, how soon the clone has removed its incomplete copy after
  // that, and what it leaves.
  double stopMs = -1, closedMs = -1, removedMs = -1;
  long long freezeAfterStopMs = 0;
  std::size_t leftAfterStop = 0;
  {
    ui::Script script;
    script.Input("Bench Clone Copy").Answer(ui::vbYes).Answer(ui::vbOK);
    std::chrono::steady_clock::time_point pressed{};
    auto since = [&pressed] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
    };
    QTimer exitLater;
    exitLater.setSingleShot(true);
    QObject::connect(&exitLater, &QTimer::timeout, [&] {
      pressed = std::chrono::steady_clock::now();
      window->Controls().CancelButton->click();
    });
    exitLater.start(static_cast<int>(tClone * 1000 / 3));
    FreezeMeter freeze;
    freeze.Reset();
    window->Logic().Command9_Click();
    if (pressed != std::chrono::steady_clock::time_point{}) {
      stopMs = since();
      // The window closes in the next turn of events once the command has ended.
      while (ui::OpenWindow<frmDelRoute>() && ui::OpenWindow<frmDelRoute>()->isVisible() && since() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
      closedMs = since();
      work::FinishJobsLeft();
      removedMs = since();
    }
    freezeAfterStopMs = freeze.WorstMs();
  }
  for (const auto& e : fs::directory_iterator(routes))
    if (e.path().filename() != kRouteFolder) {
      leftAfterStop += CountFiles(e.path());
      fs::remove_all(e.path());
    }
  const fs::path cpTarget = work / "cp-copy";
  fs::remove_all(cpTarget);
  const std::string cp = "cp -r '" + route.string() + "' '" + cpTarget.string() + "'";
  int status = 0;
  const double tCp = Seconds([&] { status = std::system(cp.c_str()); });
  fs::remove_all(cpTarget);
  // What a stopped clone spends after the stop: the removal of its incomplete copy, here
  // of a whole copy made by cp -r inside Content.
  const fs::path probe = routes / "removal-probe";
  std::system(("cp -r '" + route.string() + "' '" + probe.string() + "'").c_str());
  const double tRemove = Seconds([&] { routeclone::DeleteContentFolder(paths::ToInternal(probe)); });
  fs::remove_all(probe);

  bench::PrintLoad("machine ");
  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%zu of %zu files)\n", "Clone Route (copy batch, new identities, 100 scenarios)", tClone,
              cloned, files);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeMs);
  std::printf("%-64s %9.3f%s\n", "cp -r of the same route folder", tCp, status == 0 ? "" : "  (failed)");
  std::printf("%-64s %9.1f ms\n", "Exit pressed a third of the way: command ended after", stopMs);
  std::printf("%-64s %9.1f ms\n", "  the window closed after", closedMs);
  std::printf("%-64s %9.1f ms  (%zu files of the copy left)\n", "  the incomplete copy removed (off the window's thread) after",
              removedMs, leftAfterStop);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeAfterStopMs);
  std::printf("%-64s %9.3f\n", "  removing a whole copy inside Content (what a stop removes)", tRemove);
  if (frmDelRoute* open = ui::OpenWindow<frmDelRoute>()) open->close();
  return 0;
}
