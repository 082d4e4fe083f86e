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

#include "assets/frmAssets.h"
#include "foundation/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

template <typename F>
double Seconds(F&& f) {
  const auto a = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

long RunCount(const std::string& command) {
  long n = -1;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%ld", &n) != 1) n = -1;
    ::pclose(p);
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::string size = argc > 1 ? argv[1] : "medium";
  const std::optional<double> scale = demo::ParseSize(size);
  if (!scale) {
    std::fprintf(stderr, "unknown size %s\n", size.c_str());
    return 2;
  }
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path serz = self.parent_path().parent_path() / "program" / "serz.exe";
  if (!fs::exists(serz)) {
    std::fprintf(stderr, "the stand-in converter is not at %s (build the program first)\n", serz.c_str());
    return 1;
  }
  const fs::path root = argc > 2 ? fs::path(argv[2]) : fs::path("/tmp/veldane-bench-assets-" + size);
  fs::path marker = root;
  marker += ".complete";
  if (!fs::exists(marker)) {
    std::printf("generating the %s demo folder under %s ...\n", size.c_str(), root.c_str());
    fs::remove_all(root);
    demo::Generate(root, *scale, serz);
    std::ofstream(marker) << "ok";
  }
  const fs::path assets = root / "Assets";

  // A program folder of its own with the converter.
  const fs::path program = fs::temp_directory_path() / ("veldane-bench-program-" + std::to_string(::getpid()));
  fs::create_directories(program);
  fs::copy_file(serz, program / "serz.exe", fs::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  LanguageText.ReDim(1, 634);
  for (long i = 1; i <= 634; ++i) LanguageText(i) = "text " + std::to_string(i);
  LanguageName = "English";
  SimulatorPath = paths::ToInternal(root);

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
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    tScan = Seconds([&] { w->Command1_Click(); });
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
  std::error_code ec;
  fs::remove_all(program, ec);
  return 0;
}
