// Times "Process Missing Assets File" for 200 listed assets of a generated demo tree
// beside `find` locating the same files, and "Package Missing Assets" beside `cp` of the
// same files, with the longest stretch without window events while Package runs and how
// soon its Stop, pressed a third of the way through, ends it. The demo tree is made once
// in /tmp and reused by later runs.
//   bench_missing_assets [size (default large)] [tree folder]
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;
using bench::Quote;
using bench::RunCount;
using bench::Seconds;

namespace {

constexpr size_t kAssets = 200;

// Engines, wagons and scenery of the tree, in a stable order: the assets listed.
std::vector<fs::path> ListedAssets(const fs::path& assets) {
  std::vector<fs::path> found;
  for (const auto& e : fs::recursive_directory_iterator(assets)) {
    if (!e.is_regular_file() || e.path().extension() != ".bin") continue;
    const std::string p = e.path().string();
    if (p.find("/Engine/") != std::string::npos || p.find("/Wagon/") != std::string::npos ||
        p.find("/Scenery/Buildings/") != std::string::npos)
      found.push_back(e.path());
  }
  std::sort(found.begin(), found.end());
  if (found.size() > kAssets) found.resize(kAssets);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  bench::DemoTree tree;
  if (const int failed = bench::PrepareDemoTree(argc, argv, "large", tree)) return failed;
  const std::string& size = tree.size;
  const fs::path& root = tree.root;
  const fs::path assets = root / "Assets";

  const fs::path program = fs::temp_directory_path() / ("veldane-bench-missing-" + std::to_string(::getpid()));
  fs::create_directories(program / "Reports");
  fs::create_directories(program / "TempFiles");
  bench::UseProgramFolder(program, tree);

  const std::vector<fs::path> listed = ListedAssets(assets);
  {
    std::ofstream csv(program / "Reports" / "MissingAssets.csv", std::ios::binary);
    for (const fs::path& p : listed) csv << paths::ToInternal(p) << "\r\n";
  }
  {
    std::ofstream names(program / "listed.txt");
    for (const fs::path& p : listed) names << p.parent_path().string() << "\t" << p.filename().string() << "\n";
  }

  // Anchor of Process: find locating each listed file below its folder.
  long located = 0;
  const double tFind = Seconds([&] {
    const std::string loop = "n=0; while IFS=$'\\t' read -r d f; do find \"$d\" -type f -name \"$f\" >/dev/null; "
                             "n=$((n+1)); done < " + Quote((program / "listed.txt").string()) + "; echo $n";
    located = RunCount("bash -c " + Quote(loop));
  });

  frmAssets* w = ui::ShowModeless<frmAssets>();
  const double tProcess = Seconds([&] { w->Command19_Click(); });
  const long rows = w->VSFG1->Rows() - 1;
  const std::string list = frmReport::IsLoaded() ? frmReport::Instance()->Text() : std::string();
  std::ofstream(program / "Reports" / "MissingFiles.txt", std::ios::binary) << list;

  // The files the list names that exist: what Package and cp copy.
  std::vector<std::string> files;
  {
    std::istringstream in(list.substr(0, list.find("\r\n+++\r\n")));
    const std::string own = SimulatorPath + "\\Assets\\";
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line = paths::FromDisplayText(line);  // the report window shows its paths natively
      if (line.rfind(own, 0) != 0 || line.find(" Called by ") != std::string::npos) continue;
      const fs::path native = paths::ToNative(line);
      if (fs::is_regular_file(native)) files.push_back(native.string() + "\t" + line.substr(own.size()));
    }
    std::ofstream out(program / "files.txt");
    for (const std::string& f : files) {
      std::string rel = f.substr(f.find('\t') + 1);
      std::replace(rel.begin(), rel.end(), '\\', '/');
      const fs::path destination = program / "cp" / rel;
      out << f.substr(0, f.find('\t')) << "\t" << destination.parent_path().string() << "\t" << destination.string()
          << "\n";
    }
  }
  long long packageFreeze = 0;
  const double tPackage = Seconds([&] {
    FreezeMeter meter;
    meter.Reset();
    w->Command21_Click();
    packageFreeze = meter.WorstMs();
  });
  long packaged = RunCount("find " + Quote((program / "NewPackage").string()) + " -type f | wc -l");
  // Stop pressed a third of the way through a second run (it copies the same files again).
  double stopMs = -1;
  {
    std::chrono::steady_clock::time_point pressed{};
    QTimer::singleShot(static_cast<int>(tPackage * 1000 / 3), [&] {
      pressed = std::chrono::steady_clock::now();
      w->cmdStop->click();
    });
    w->Command21_Click();
    if (pressed != std::chrono::steady_clock::time_point{})
      stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
  }

  const double tCopy = Seconds([&] {
    const std::string loop = "while IFS=$'\\t' read -r s dd d; do mkdir -p \"$dd\" && cp -f \"$s\" \"$d\"; done < " +
                             Quote((program / "files.txt").string());
    if (std::system(("bash -c " + Quote(loop)).c_str()) != 0) std::fprintf(stderr, "cp loop failed\n");
  });
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  std::printf("tree: %s (%s); %zu assets listed, %ld rows, %zu files in the list that exist\n", assets.c_str(),
              size.c_str(), listed.size(), rows, files.size());
  std::printf("find locating the %zu listed files (one find each):  %8.3f s  (%ld located)\n", listed.size(), tFind,
              located);
  std::printf("Process Missing Assets File (scan, convert, list):  %8.3f s\n", tProcess);
  std::printf("cp of the same %zu files (mkdir -p + cp each):       %8.3f s\n", files.size(), tCopy);
  std::printf("Package Missing Assets (with seasonal variants):    %8.3f s  (%ld files in the package)\n", tPackage,
              packaged);
  std::printf("  longest stretch without window events:            %8lld ms\n", packageFreeze);
  std::printf("  Stop pressed a third of the way: ended after      %8.1f ms\n", stopMs);
  std::error_code ec;
  fs::remove_all(program, ec);
  return 0;
}
