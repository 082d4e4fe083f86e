// Times the three deletes of selected rows (the asset list's "Delete Selected", the
// content lister's "Delete Selected" and the scenario browser's "Delete Selected
// Scenario(s)") over 1,250 and 5,000 rows, each beside `rm` of the same files (or
// folders) in the same run: the anchor. Gives the longest stretch without window events
// during each delete and, in a second run stopped a tenth of the way, how long the walk
// went on after the Abort (a close of the window) was asked for.
//   bench_delete_walks [rows …]
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "StopAnswer.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/frmShowRoutes.h"
#include "utilities/frmContent.h"

namespace fs = std::filesystem;

namespace {

using Hook = std::function<void(std::size_t, const std::atomic<bool>&)>;

// One delete measured: the anchor, the delete with the longest stall, and a run
// stopped a tenth of the way.
struct Walk {
  const char* name;
  std::function<void(std::size_t)> make;      // writes the rows' files
  std::string rm;                              // the anchor's shell command
  std::function<void(std::size_t)> fill;      // lists and selects the rows
  std::function<void()> run;                  // the delete, its questions answered
  std::function<void(Hook)> hook;             // sets the window's hook
  std::function<std::size_t(std::size_t)> left;  // the rows' files still there
};

void Measure(Walk& walk, std::size_t rows) {
  walk.make(rows);
  const double anchor = bench::Seconds([&] {
    if (std::system(walk.rm.c_str()) != 0) std::printf("  (rm failed)\n");
  });
  walk.make(rows);
  walk.fill(rows);
  FreezeMeter freeze;
  freeze.Reset();
  const double t = bench::Seconds([&] { walk.run(); });
  const long long stall = freeze.WorstMs();
  const std::size_t leftAfter = walk.left(rows);

  // Stopped a tenth of the way: the Abort (a close of the window) asked once the walk
  // holds after that file.
  walk.make(rows);
  walk.fill(rows);
  const std::size_t at = rows / 10;
  double answer = -1;
  {
    bench::StopAnswer stop(at);
    walk.hook(stop.Hook());
    walk.run();
    walk.hook({});
    answer = stop.Ms();
  }
  const std::size_t leftStopped = walk.left(rows);
  std::printf("%-16s %5zu  anchor %7.3f s  delete %7.3f s  ratio %5.2fx  stall %4lld ms  left %zu"
              "  | Abort after file %zu answered in %5.1f ms, %zu of %zu left\n",
              walk.name, rows, anchor, t, anchor > 0 ? t / anchor : 0.0, stall, leftAfter, at, answer, leftStopped,
              rows);
  std::fflush(stdout);
  std::system(walk.rm.c_str());
}

// How many of the n files `file(i)` are there.
std::size_t There(std::size_t n, const std::function<fs::path(std::size_t)>& file) {
  std::size_t there = 0;
  for (std::size_t i = 0; i < n; ++i) there += fs::exists(file(i));
  return there;
}

// Runs `command` with its questions answered OK (`first` for the first).
void Answered(const std::function<void()>& command, int first = ui::vbOK) {
  ui::Script script;
  script.Answer(first);
  for (int i = 0; i < 3; ++i) script.Answer(ui::vbOK);
  command();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<std::size_t> sizes = bench::WindowBenchSizes(argc, argv, {1250, 5000});
  const bench::FreshFolders folders = bench::UseFreshFolders("veldane-bench-delete-walks");
  const fs::path &work = folders.work, &sim = folders.sim, &assets = folders.assets;
  fs::create_directories(assets / "Empty");
  ui::Script::SetFailureHandler([](const std::string&) {});
  bench::PrintLoad("load before: ");

  // ---- the asset list ----
  const fs::path stock = assets / "Bench" / "Walk";
  frmAssets* assetWindow = ui::ShowModeless<frmAssets>();
  Walk assetList{
      "asset list",
      [&](std::size_t n) {
        fs::remove_all(stock);
        for (std::size_t i = 0; i < n; ++i) bench::WriteFile(stock / (std::to_string(i) + ".bin"), "blueprint");
      },
      "rm -r " + bench::Quote(stock.string()),
      [&](std::size_t n) {
        assetWindow->VSFG1->SetRows(1);
        for (std::size_t i = 0; i < n; ++i) {
          assetWindow->VSFG1->AddItem("Bench\tWalk\t" + std::to_string(i) + ".bin\tItem\tYes\tScenery\tItem\t1");
          assetWindow->VSFG1->SetIsSelected(static_cast<long>(i) + 1, true);
        }
        // The list made again afterwards is of an empty folder.
        assetWindow->Text2->setText(paths::Display(paths::ToInternal(assets / "Empty")));
        QApplication::processEvents();
      },
      [&] { Answered([&] { assetWindow->Command6_Click(); }); },
      [&](Hook h) { assetWindow->DeleteFileDone = std::move(h); },
      [&](std::size_t n) { return There(n, [&](std::size_t i) { return stock / (std::to_string(i) + ".bin"); }); }};

  // ---- the content lister ----
  const fs::path route = sim / "Content" / "Routes" / "BenchRoute";
  bench::WriteFile(route / "RouteProperties.xml",
                   "<cRouteProperties><ID><cGUID><DevString>BenchRoute</DevString></cGUID></ID><DisplayName>"
                   "<Localisation-cUserLocalisedString><English>Bench line</English>"
                   "</Localisation-cUserLocalisedString></DisplayName></cRouteProperties>");
  const fs::path content = route / "Walk";
  frmContent* lister = ui::ShowModeless<frmContent>();
  Walk contentLister{
      "content lister",
      [&](std::size_t n) {
        fs::remove_all(content);
        for (std::size_t i = 0; i < n; ++i) bench::WriteFile(content / (std::to_string(i) + ".dat"), "x");
      },
      "rm -r " + bench::Quote(content.string()),
      [&](std::size_t) {
        lister->Text2->setText(paths::ToNativeQ(paths::ToInternal(content)));
        lister->Text1->setEditText("*.dat");
        {
          ui::Script script;
          script.Answer(ui::vbOK);
          lister->Command5_Click();
          lister->Command1_Click();
        }
        lister->Command15_Click();
        QApplication::processEvents();
      },
      [&] { Answered([&] { lister->Command6_Click(); }); },
      [&](Hook h) { lister->DeleteFileDone = std::move(h); },
      [&](std::size_t n) { return There(n, [&](std::size_t i) { return content / (std::to_string(i) + ".dat"); }); }};

  // ---- the scenario browser ----
  const fs::path scenarios = route / "Scenarios";
  auto scenarioFolder = [&](std::size_t i) { return scenarios / ("walk-" + std::to_string(100000 + i)); };
  frmShowRoutes* browser = ui::ShowModeless<frmShowRoutes>();
  Walk scenarioBrowser{
      "scenario browser",
      [&](std::size_t n) {
        fs::remove_all(scenarios);
        for (std::size_t i = 0; i < n; ++i) {
          demo::EditorProperties p;
          p.devString = scenarioFolder(i).filename().string();
          p.displayName = {"Walk " + std::to_string(100000 + i)};
          bench::WriteFile(scenarioFolder(i) / "ScenarioProperties.xml", demo::EditorScenarioProperties(p));
          bench::WriteFile(scenarioFolder(i) / "Scenario.bin", std::string(4096, 's'));
        }
      },
      "rm -r " + bench::Quote(scenarios.string()),
      [&](std::size_t) {
        for (long r = 1; r < browser->List1->Rows(); ++r)
          if (browser->List1->TextMatrix(r, 0) == "Bench line") {
            ui::Script script;
            script.Answer(ui::vbOK);
            browser->Command1_Click(r);
          }
        for (long r = 1; r < browser->List3->Rows(); ++r) browser->List3->SetIsSelected(r, true);
        QApplication::processEvents();
      },
      [&] { Answered([&] { browser->Command8_Click(); }, ui::vbYes); },
      [&](Hook h) { browser->DeleteFolderDone = std::move(h); },
      [&](std::size_t n) { return There(n, scenarioFolder); }};

  for (const std::size_t rows : sizes)
    for (Walk* walk : {&assetList, &contentLister, &scenarioBrowser}) Measure(*walk, rows);
  bench::PrintLoad("load after: ");
  assetWindow->close();
  lister->close();
  browser->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fs::remove_all(work);
  return 0;
}
