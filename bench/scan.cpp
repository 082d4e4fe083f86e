// Times the folder scanner on a generated tree of 200,000 files beside `find` on the
// same tree. The tree is made once in /tmp and reused by later runs.
//   bench_scan [tree folder]
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "platform/Paths.h"
#include "support/ScanFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTop = 200, kSub = 10, kFiles = 100;  // 200 x 10 x 100 = 200,000 files

void MakeTree(const fs::path& root) {
  fs::path marker = root;
  marker += ".complete";  // beside the tree, so both counts see the same files
  if (fs::exists(marker)) return;
  std::printf("generating %d files under %s ...\n", kTop * kSub * kFiles, root.c_str());
  // Provider<t>\Product<s>; one file in ten is an archive, the rest blueprints, and a
  // few carry a byte.
  WriteManyFiles(
      root, kTop * kSub, kFiles,
      [](int d) { return "Provider" + std::to_string(d / kSub) + "/Product" + std::to_string(d % kSub); },
      [](int f) { return f % 10 == 0 ? "Pack" + std::to_string(f) + ".ap" : "Item" + std::to_string(f) + ".bin"; },
      [](int f) { return std::string(f % 7 == 0 ? "x" : ""); });
  std::ofstream(marker) << "ok";
}

using bench::Seconds;

struct Counts {
  long files = 0, dirs = 0;
};

Counts Scan(const std::string& folder, const std::string& filter, bool callersSettings) {
  cScanPath sp;
  Counts c;
  sp.FileMatch = [&](const std::string&, const std::string&) { ++c.files; };
  sp.DirMatch = [&](const std::string&, const std::string&) { ++c.dirs; };
  if (callersSettings) UseWindowScanSettings(sp);  // read-only and hidden left out
  sp.SetFilter(filter);
  std::string f = folder;
  bool sub = true, sorted = false, wild = true, ext = false;
  sp.StartScan(f, sub, sorted, wild, ext);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the scan lets events run while it walks
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-scan");
  MakeTree(root);
  const std::string internal = paths::ToInternal(root);

  long findCount = 0;
  const double tFind = Seconds([&] {
    const std::string cmd = "find '" + root.string() + "' -type f | wc -l";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      if (std::fscanf(p, "%ld", &findCount) != 1) findCount = -1;
      ::pclose(p);
    }
  });

  Counts all, allRO, aps, apsRO;
  double tAll = 1e9, tAllRO = 1e9, tAp = 1e9, tApRO = 1e9;
  for (int run = 0; run < 3; ++run) {
    tAll = std::min(tAll, Seconds([&] { all = Scan(internal, "*.*", false); }));
    tAllRO = std::min(tAllRO, Seconds([&] { allRO = Scan(internal, "*.*", true); }));
    tAp = std::min(tAp, Seconds([&] { aps = Scan(internal, "*.ap", false); }));
    tApRO = std::min(tApRO, Seconds([&] { apsRO = Scan(internal, "*.ap", true); }));
  }

  std::printf("tree: %s\n", root.c_str());
  std::printf("%-58s %9s %9s\n", "", "seconds", "files");
  std::printf("%-58s %9.3f %9ld\n", "find <tree> -type f | wc -l", tFind, findCount);
  std::printf("%-58s %9.3f %9ld\n", "cScanPath \"*.*\" (defaults, no stat needed)", tAll, all.files);
  std::printf("%-58s %9.3f %9ld\n", "cScanPath \"*.*\", read-only/hidden left out (stats all)", tAllRO,
              allRO.files);
  std::printf("%-58s %9.3f %9ld\n", "cScanPath \"*.ap\" (defaults)", tAp, aps.files);
  std::printf("%-58s %9.3f %9ld\n", "cScanPath \"*.ap\", read-only/hidden left out (stats matches)",
              tApRO, apsRO.files);
  std::printf("(folders reported by the full scan: %ld; cScanPath times are the best of 3 runs)\n", all.dirs);

  // How long the window could go without its events while the slowest scan runs.
  FreezeMeter meter;
  meter.Reset();
  Scan(internal, "*.*", true);
  std::printf("longest stretch without window events during the stat-all scan: %lld ms\n", meter.WorstMs());
  return 0;
}
