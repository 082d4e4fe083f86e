// The main window's archive finder and the Temp clearer on large inputs, each beside its
// command-line anchor in the same run:
//  - "Find all .AP files - full detail" (the walk, the keep-and-state rule, and the
//    result grid's rows with size, date and folder size) over a tree of 200,000 files,
//    20,000 of them archives, beside `find -iname '*.ap' -printf '%s %T@ %h'` and `du -sb`
//    of each folder holding one (what its rows show of each archive), and the walk alone
//    beside `find -iname '*.ap'`;
//  - "Delete All" of the Temp window over a Temp folder of 50,000 files beside `rm -rf`
//    of an identical folder.
// The tree is made once in /tmp and reused by later runs (shared with bench_archives);
// the Temp folders are made on each run. The full detail's processor time (every thread)
// is shown beside find's. It never passes or fails on time.
//   bench_finders [work folder]
#include <QApplication>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "LargeArchives.h"
#include "archives/ArchiveFinder.h"
#include "archives/FinderCommands.h"
#include "foundation/SharedState.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "resultgrid/frmListRS.h"
#include "support/ScanFixtures.h"
#include "utilities/frmFolder6.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 52;

void MakeTemp(const fs::path& temp) {
  fs::remove_all(temp);
  // 50 folders of 1,000 files, some of them a few levels down.
  WriteManyFiles(
      temp, 50, 1000, [](int d) { return "Job" + std::to_string(d) + (d % 5 == 0 ? "/Deeper/Still" : ""); },
      [](int f) { return "Part" + std::to_string(f) + ".tmp"; }, [](int f) { return std::string(f % 7 * 100, 't'); });
}

// The processor seconds of the program's ended child processes so far.
double ChildrenCpuSeconds() {
  struct rusage u {};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : bench::ArchiveBenchFolder();
  fs::create_directories(work);
  paths::SetProgramFolder(paths::ToInternal(work));
  bench::PlaceholderLanguage();
  bench::PrintLoad("(uptime: ");
  std::printf(")\n");

  const fs::path tree = work / "tree";
  bench::MakeTree(tree);
  SimulatorPath = paths::ToInternal(tree);
  const double find = bench::TimeShell("anchor: find -iname '*.ap'",
                                       "find " + bench::Quote(tree.string()) + " -iname '*.ap' > /dev/null", kWidth);
  // The full detail's anchor: find printing what its rows show of each archive, its size,
  // time and folder, and the size of each folder.
  const double findCpu0 = ChildrenCpuSeconds();
  // Each row also shows its folder's size, the bytes of every file below it, as du sums
  // them once for each folder holding an archive.
  const double findDetail = bench::TimeShell("anchor: find -printf '%s %T@ %h', du -sb each folder",
                                             "find " + bench::Quote(tree.string()) +
                                                 " -iname '*.ap' -printf '%s %T@ %h\\n' > /dev/null && find " +
                                                 bench::Quote(tree.string()) +
                                                 " -iname '*.ap' -printf '%h\\0' | sort -zu | xargs -0r du -sb"
                                                 " > /dev/null",
                                             kWidth);
  const double findCpu = ChildrenCpuSeconds() - findCpu0;
  const double fullCpu0 = bench::ProcessCpuSeconds(), windowCpu0 = bench::ThreadCpuSeconds();
  const double full = bench::TimeMs("Find all .AP files - full detail (walk and grid)", [] {
    archives::RunFinder(archives::kFinderRows[0]);
  }, kWidth);
  const double fullCpu = bench::ProcessCpuSeconds() - fullCpu0, windowCpu = bench::ThreadCpuSeconds() - windowCpu0;
  long rows = 0;
  if (frmListRS* w = ui::OpenWindow<frmListRS>()) {
    rows = w->List1->Rows() - w->List1->FixedRows();
    w->close();
    delete w;
  }
  std::printf("  %ld rows, %.2f x find -printf\n", rows, full / findDetail);
  // Processor time, whatever share of a loaded machine each got: every thread of the
  // command (its window's thread alone beside) against find's.
  std::printf("  processor time: %.1f ms (window thread %.1f ms), find -printf %.1f ms, %.2f x find -printf\n", fullCpu * 1e3,
              windowCpu * 1e3, findCpu * 1e3, findCpu > 0 ? fullCpu / findCpu : 0.0);

  // The result grid emptied the lists at its close: the walk alone starts afresh.
  long found = 0;
  const double walk = bench::TimeMs("the walk alone (keep and state, no grid)", [&] {
    found = archives::FindArchives(SimulatorPath, "*.ap", {}, "frmEditor").found;
  }, kWidth);
  std::printf("  %ld archives, %.2f x find\n", found, walk / find);

  const fs::path sim = work / "sim";
  const fs::path temp = sim / "Temp", anchorTemp = work / "anchor-temp";
  std::printf("generating two Temp folders of 50,000 files ...\n");
  MakeTemp(temp);
  MakeTemp(anchorTemp);
  SimulatorPath = paths::ToInternal(sim);
  const double rm = bench::TimeShell("anchor: rm -rf", "rm -rf " + bench::Quote(anchorTemp.string()), kWidth);
  const double all = bench::TimeMs("Clear Railworks\\Temp: Delete All", [] {
    frmFolder6 w;
    w.Command2_Click();
  }, kWidth);
  long left = 0;
  for (auto it = fs::recursive_directory_iterator(temp); it != fs::recursive_directory_iterator(); ++it) ++left;
  std::printf("  %ld entries left in Temp, %.2f x rm -rf\n", left, all / rm);
  fs::remove_all(sim);
  return 0;
}
