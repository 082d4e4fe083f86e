// Times the asset editor's "Add to List" over generated simulator folders of two sizes,
// each beside `find` listing the same .bin files in the same run (goal: at most 10 times
// `find`, and linear: the time per file at the larger size within 1.3 times the one at
// the smaller), with the longest stretch without window events (goal: at most 100 ms)
// and how soon Stop, pressed part way, ends the scan (goal: within 100 ms).
//   bench_asset_scan [size ...]
// sizes as the demo generator takes them (default 10 and 40: about 1,250 and 5,000
// .bin files); each tree is made once under /tmp and reused by later runs.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;
using bench::Quote;
using bench::RunCount;
using bench::Seconds;

namespace {

struct Figures {
  long files = 0, rows = 0;
  double find = 0, scan = 0;
  long long freeze = 0;
  double stopMs = -1;
  long rowsAtStop = 0;
};

Figures Measure(const std::string& size, char* self) {
  Figures f;
  char* argv[] = {self, const_cast<char*>(size.c_str()), nullptr};
  bench::DemoTree tree;
  if (bench::PrepareDemoTree(2, argv, size, tree)) return f;
  const fs::path assets = tree.root / "Assets";
  // A program folder of its own with the converter.
  const fs::path program = fs::temp_directory_path() / ("veldane-bench-program-" + std::to_string(::getpid()));
  fs::remove_all(program);
  fs::create_directories(program);
  bench::UseProgramFolder(program, tree);

  const std::string findCommand = "find " + Quote(assets.string()) + " -type f -name '*.bin'";
  RunCount(findCommand + " | wc -l");  // the tree in the file system's cache for both
  f.find = Seconds([&] { f.files = RunCount(findCommand + " | wc -l"); });

  frmAssets* w = ui::ShowModeless<frmAssets>();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    FreezeMeter meter;
    meter.Reset();
    f.scan = Seconds([&] { w->Command1_Click(); });
    f.freeze = meter.WorstMs();
    f.rows = w->VSFG1->Rows() - 1;
  }
  // Stop pressed once a third of the rows are in: how long until the scan has ended.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "The scan was stopped");  // a stopped scan says how far it got
    w->Command5_Click();  // an empty grid again
    std::chrono::steady_clock::time_point pressed{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (pressed == std::chrono::steady_clock::time_point{} && w->VSFG1->Rows() - 1 >= f.rows / 3) {
        pressed = std::chrono::steady_clock::now();
        w->cmdStop->click();
      }
    });
    watch.start(1);
    w->Command1_Click();
    const auto ended = std::chrono::steady_clock::now();
    if (pressed != std::chrono::steady_clock::time_point{}) {
      f.stopMs = std::chrono::duration<double, std::milli>(ended - pressed).count();
      f.rowsAtStop = w->VSFG1->Rows() - 1;
    }
  }
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::error_code ec;
  fs::remove_all(program, ec);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::vector<std::string> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(argv[i]);
  if (sizes.empty()) sizes = {"10", "40"};
  std::vector<Figures> all;
  for (const std::string& size : sizes) {
    const Figures f = Measure(size, argv[0]);
    all.push_back(f);
    const double perFile = f.files > 0 ? 1000.0 * f.scan / static_cast<double>(f.files) : 0.0;
    std::printf("size %s: %ld .bin files\n", size.c_str(), f.files);
    std::printf("  anchor: find listing the .bin files      %8.3f s\n", f.find);
    std::printf("  Add to List (walk, decode, classify)     %8.3f s  (%ld rows, %.3f ms per .bin file, %.1fx find)\n",
                f.scan, f.rows, perFile, f.find > 0 ? f.scan / f.find : 0.0);
    std::printf("  longest stretch without window events    %8lld ms\n", f.freeze);
    std::printf("  Stop pressed part way: scan ended after  %8.1f ms  (%ld rows kept)\n", f.stopMs, f.rowsAtStop);
  }
  if (all.size() >= 2 && all.front().files > 0 && all.back().files > 0) {
    const double a = all.front().scan / static_cast<double>(all.front().files);
    const double b = all.back().scan / static_cast<double>(all.back().files);
    std::printf("time per file, largest size / smallest:    %8.2f\n", b / a);
  }
  return 0;
}
