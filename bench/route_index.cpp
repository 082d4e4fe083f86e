// Times the scenario catalogue's "Build Route Index" over many loose routes (each route
// folder holding its RouteProperties.xml, no archive to extract), beside
// `find … -name RouteProperties.xml -exec cat {} +` over the same folders in the same
// run; with the longest stretch without window events and the time Stop takes to end
// the build when pressed as the routes are read.
//   bench_route_index [routes ...]     (default 1250 5000)
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "archives/frmAPConsists.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "shell/ShellShared.h"

namespace fs = std::filesystem;

namespace {

std::string RouteXml(int n) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRouteProperties>"
         "<DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">Route " +
         std::to_string(n) + ", the long way: round</English><French d:type=\"cDeltaString\"></French>"
         "</Localisation-cUserLocalisedString></DisplayName>" + std::string(3000, ' ') + "</cRouteProperties>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<int> counts = bench::Counts(argc, argv, {1250, 5000}, "bench_route_index [routes ...]");
  const fs::path root = bench::RunFolder("veldane-bench-route-index");
  const fs::path sim = root / "RailWorks", program = root / "program", routes = sim / "Content" / "Routes";
  bench::CopyShippedTemplate(program, "APBatch9.txt");
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  bench::PlaceholderLanguage();
  bench::PrintLoad("machine ");
  frmAPConsists* w = nullptr;
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    w = new frmAPConsists;
  }
  w->show();
  bool allAsExpected = true;
  for (const int count : counts) {
    fs::remove_all(routes);
    for (int n = 0; n < count; ++n) bench::WriteFile(routes / ("R" + std::to_string(n)) / "RouteProperties.xml", RouteXml(n));
    std::printf("%d loose routes\n", count);
    const double anchor = bench::Seconds([&] {
      std::system(("find " + bench::Quote(routes.string()) + " -name RouteProperties.xml -exec cat {} + > /dev/null").c_str());
    });
    double build = 0;
    long long freeze = 0;
    {
      ui::Script script;
      script.Answer(ui::vbOK).Answer(ui::vbOK);
      FreezeMeter meter;
      meter.Reset();
      build = bench::Seconds([&] { w->mnuRInd_Click(); });
      freeze = meter.WorstMs();
    }
    const long indexed = RouteIndexCount;

    // Stop once the folder list shows the routes (the batch has run; they are being read).
    std::chrono::steady_clock::time_point pressed{};
    QTimer look;
    look.setInterval(1);
    const std::string routesFolder = paths::ToInternal(routes);
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (!w->cmdStop->isVisible() || w->Dir1->Path() != routesFolder) return;
      look.stop();
      pressed = std::chrono::steady_clock::now();
      w->cmdStop->click();
    });
    w->Dir1->SetPath(SimulatorPath);
    look.start();
    bool stoppedSaid = false;
    {
      ui::Script script;
      script.Answer(ui::vbOK).Answer(ui::vbOK, "Stopped: the route index has not been written.");
      w->mnuRInd_Click();
      stoppedSaid = script.Remaining() == 0;
    }
    look.stop();
    const double stopMs = pressed == std::chrono::steady_clock::time_point{} ? -1.0 : 1000.0 * bench::SecondsSince(pressed);

    std::printf("  %-30s %8.3f s  %5.2fx anchor (find -exec cat %.3f s)  %5ld routes  longest stall %4lld ms\n",
                "Build Route Index", build, anchor > 0 ? build / anchor : 0.0, anchor, indexed, freeze);
    std::printf("  %-30s %8.1f ms (%s)\n", "Stop as the routes are read", stopMs, stoppedSaid ? "said so" : "not said");
    allAsExpected = allAsExpected && indexed == count && stopMs >= 0 && stoppedSaid;
  }
  bench::PrintLoad("machine ");
  delete w;
  std::error_code ec;
  fs::remove_all(root, ec);
  return allAsExpected ? 0 : 1;
}
