// Times the asset editor's "Add to List" over a generated simulator folder, beside
// `find` listing the same .bin files and the stand-in converter run on each of them
// from a shell loop (the floor the scan's conversions stand on).
//   bench_asset_scan [size] [tree folder]
// size as the demo generator takes it (default "medium"); the tree is made once and
// reused by later runs of the same size.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;
using bench::Quote;
using bench::RunCount;
using bench::Seconds;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  bench::DemoTree tree;
  if (const int failed = bench::PrepareDemoTree(argc, argv, "medium", tree)) return failed;
  const std::string& size = tree.size;
  const fs::path& serz = tree.serz;
  const fs::path& root = tree.root;
  const fs::path assets = root / "Assets";

  // A program folder of its own with the converter.
  const fs::path program = fs::temp_directory_path() / ("veldane-bench-program-" + std::to_string(::getpid()));
  fs::create_directories(program);
  bench::UseProgramFolder(program, tree);

  const std::string findCommand = "find " + Quote(assets.string()) + " -type f -name '*.bin'";
  long found = 0;
  const double tFind = Seconds([&] { found = RunCount(findCommand + " | wc -l"); });

  const fs::path out = program / "loop.xml";
  long converted = 0;
  const double tLoop = Seconds([&] {
    converted = RunCount(findCommand + " | { n=0; while IFS= read -r f; do " + Quote(serz.string()) +
                         " \"$f\" xml:" + Quote(out.string()) + " && n=$((n+1)); done; echo $n; }");
  });

  frmAssets* w = ui::ShowModeless<frmAssets>();
  long rows = 0;
  double tScan = 0;
  long long worstFreeze = 0;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    FreezeMeter meter;
    meter.Reset();
    tScan = Seconds([&] { w->Command1_Click(); });
    worstFreeze = meter.WorstMs();
    rows = w->VSFG1->Rows() - 1;
  }
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  std::printf("tree: %s (%s), %ld .bin files\n", assets.c_str(), size.c_str(), found);
  std::printf("find listing the .bin files:                 %8.3f s\n", tFind);
  std::printf("stand-in converter on each, shell loop:      %8.3f s  (%ld converted, %.2f ms each)\n", tLoop,
              converted, converted > 0 ? 1000.0 * tLoop / static_cast<double>(converted) : 0.0);
  std::printf("Add to List (walk, copy, convert, classify): %8.3f s  (%ld rows, %.2f ms per .bin file)\n", tScan,
              rows, found > 0 ? 1000.0 * tScan / static_cast<double>(found) : 0.0);
  std::printf("longest stretch without window events:       %8lld ms\n", worstFreeze);
  std::error_code ec;
  fs::remove_all(program, ec);
  return 0;
}
