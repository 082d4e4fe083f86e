// Times the provider list editor's product-folder scan over a generated Assets tree of
// 2,000 products (100 providers of 20) in 200,000 folders, the editor window's whole
// load (routes, scan, grid, sort) on the same tree, and beside them
// `find Assets -mindepth 2 -maxdepth 2 -type d` listing the same product folders.
// The tree is generated once in /tmp and reused.
//   bench_provider_scan [work folder]
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routes/ProviderList.h"
#include "routes/frmProvider.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-providers";
  const fs::path assets = work / "RailWorks" / "Assets";
  const fs::path done = work / "tree.complete";
  constexpr int kProviders = 100, kProductsEach = 20;
  if (!fs::exists(done)) {
    std::printf("generating 2,000 products in 200,000 folders in %s ...\n", work.c_str());
    fs::remove_all(work);
    // Each product folder holds 99 more: 9 folders of 10.
    for (int p = 0; p < kProviders; ++p)
      for (int q = 0; q < kProductsEach; ++q) {
        const fs::path product = assets / ("Provider" + std::to_string(p)) / ("Product" + std::to_string(q));
        for (int a = 0; a < 9; ++a)
          for (int b = 0; b < 10; ++b) fs::create_directories(product / ("Part" + std::to_string(a)) / ("Sub" + std::to_string(b)));
      }
    std::ofstream(done) << "done";
  }
  const fs::path program = work / "program";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(work / "RailWorks");
  bench::PlaceholderLanguage("Text ");
  const long folders = bench::RunCount("find " + bench::Quote(assets.string()) + " -type d | wc -l");

  long found = 0;
  const double tScan = bench::Best(3, [&] {
    found = 0;
    providers::ScanProducts(SimulatorPath + "\\Assets", [&](providers::Product) { ++found; });
  });
  long listed = 0;
  const double tFind = bench::Best(3, [&] {
    listed = bench::RunCount("find " + bench::Quote(assets.string()) + " -mindepth 2 -maxdepth 2 -type d | wc -l");
  });
  long rows = 0;
  const double tWindow = bench::Best(3, [&] {
    frmProvider* w = ui::LoadWindow<frmProvider>();
    rows = w->List3->Rows() - 1;
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });

  std::printf("Assets tree: %ld folders\n", folders);
  std::printf("%-62s %9s\n", "", "seconds");
  std::printf("%-62s %9.3f  (%ld products)\n", "product-folder scan", tScan, found);
  std::printf("%-62s %9.3f  (%ld rows)\n", "Edit Providers window load (routes, scan, grid, sort)", tWindow, rows);
  std::printf("%-62s %9.3f  (%ld folders)\n", "find Assets -mindepth 2 -maxdepth 2 -type d | wc -l", tFind, listed);
  std::printf("ratio scan / find: %.2f, window / find: %.2f\n", tScan / tFind, tWindow / tFind);
  return found == kProviders * kProductsEach && rows == found ? 0 : 1;
}
