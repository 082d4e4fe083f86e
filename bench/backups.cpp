// Times the simulator-folder backups and the read-only clearing on a generated tree of
// 20,000 files below Assets, Content and Source, each beside its shell anchor:
//   - Backup Train Simulator 2019 (a full copy into RW_Backup<n>) beside `cp -r`;
//   - Incremental Backup after 1% of the files changed beside `cp -ru`;
//   - Make all RW files Read/Write on a tree of read-only files beside `chmod -R u+w`.
// A backup's copies reach the disk before it is done (the program flushes the files its
// batch made at the batch's end): its time runs until those flushes are done, and each
// copying anchor ends with `sync -f` of its copy, so neither leaves its flushes to the
// other's time. The copying anchors keep each file's time and permissions, as the
// backup's copies do (the incremental backup compares size and time with them). Rounds alternate the program and its anchor; medians are compared.
// The tree is made once in the work folder and reused; each run's copies are removed.
//   bench_backups [work folder] [rounds]
#include <QApplication>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/FileOpsSync.h"
#include "platform/Paths.h"
#include "utilities/HousekeepingCommands.h"
#include "utilities/SimulatorBackups.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 20000;
constexpr int kChanged = kFiles / 100;

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The i-th file of the tree: spread over the three trees, 50 files a folder.
fs::path FileOf(const fs::path& sim, int i) {
  static const char* trees[] = {"Assets", "Content", "Source"};
  char name[64];
  std::snprintf(name, sizeof name, "Folder%04d/File%05d.bin", i / 50, i);
  return sim / trees[i % 3] / "Veld" / name;
}

void SetWritable(const fs::path& sim, bool writable) {
  for (const auto& e : fs::recursive_directory_iterator(sim))
    if (e.is_regular_file())
      fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      writable ? fs::perm_options::add : fs::perm_options::remove);
}

// Runs a command, answering its one closing message; false when that message was not
// the expected one (the command reported a failure).
bool Answered(void (*command)(), const std::string& expect) {
  ui::Script script;
  script.Answer(ui::vbOK);
  command();
  const bool ok = !script.Shown().empty() && script.Shown()[0].text.find(expect) != std::string::npos;
  if (!ok) std::printf("  (unexpected: %s)\n", script.Shown().empty() ? "no message" : script.Shown()[0].text.c_str());
  return ok;
}

// A command timed until the flushes its batch left are done.
double CommandMs(void (*command)(), const std::string& expect) {
  return 1000 * bench::Seconds([&] {
    Answered(command, expect);
    fileops::FinishSyncs();
  });
}

double ShellMs(const std::string& command) {
  return 1000 * bench::Seconds([&] {
    if (std::system(command.c_str()) != 0) std::printf("  (failed: %s)\n", command.c_str());
  });
}

void PrintRow(const char* label, const std::vector<double>& program, const char* anchorLabel,
              const std::vector<double>& anchor) {
  const double p = bench::Median(program), a = bench::Median(anchor);
  std::printf("%-48s %9.1f ms   %-36s %9.1f ms   %5.2fx\n", label, p, anchorLabel, a, p / a);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-backups";
  const fs::path sim = work / "RailWorks";
  const fs::path program = work / "program";
  const fs::path backup = work / "Backups";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  if (!fs::exists(work / "complete")) {
    std::printf("generating %d files in %s ...\n", kFiles, sim.c_str());
    fs::remove_all(sim);
    Write(sim / "RailWorks.exe", std::string(4096, 'x'));
    for (int i = 0; i < kFiles; ++i) Write(FileOf(sim, i), std::string(2048 + i % 1024, static_cast<char>('a' + i % 26)));
    Write(work / "complete", "");
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  SetWritable(sim, true);
  SimulatorPath = paths::ToInternal(sim);
  fs::remove_all(backup);
  fs::remove_all(work / "cp");
  fs::create_directories(backup / "Incremental Backup");
  BackupFolder = paths::ToInternal(backup);
  bench::PrintLoad("uptime: ");
  const std::string trees = bench::Quote((sim / "Assets").string()) + " " + bench::Quote((sim / "Content").string()) +
                            " " + bench::Quote((sim / "Source").string()) + " ";
  const std::string cpFolder = bench::Quote((work / "cp").string());

  std::vector<double> full, cp;
  for (int r = 0; r < rounds; ++r) {
    fs::remove_all(backup / "RW_Backup1");
    fs::remove_all(work / "cp");
    ::sync();
    full.push_back(CommandMs(&backups::mnuBackup_Click, "have been copied to"));
    cp.push_back(ShellMs("mkdir -p " + cpFolder + " && cp -r --preserve=mode,timestamps " + trees + cpFolder +
                         " && sync -f " + cpFolder));
  }
  PrintRow("Backup Train Simulator 2019 (full, RW_Backup1)", full, "cp -r (time, mode kept), sync -f", cp);

  // The incremental copy's first full run, then in each round 1% of the files changed.
  CommandMs(&backups::mnuInc_Click, "have been copied to");
  std::vector<double> inc, cpu;
  for (int r = 0; r < rounds; ++r) {
    for (int i = 0; i < kChanged; ++i)
      Write(FileOf(sim, i * 100 + 7), "changed " + std::to_string(r) + " " + std::to_string(i));
    ::sync();
    inc.push_back(CommandMs(&backups::mnuInc_Click, "Changed files"));
    cpu.push_back(ShellMs("cp -ru --preserve=mode,timestamps " + trees + cpFolder + " && sync -f " + cpFolder));
  }
  PrintRow("Incremental Backup after 1% of the files changed", inc, "cp -ru (time, mode kept), sync -f", cpu);

  std::vector<double> rw, chmod;
  for (int r = 0; r < rounds; ++r) {
    SetWritable(sim, false);
    rw.push_back(CommandMs(&housekeeping::mnuReadWrite_Click, "All files are now Read/Write"));
    SetWritable(sim, false);
    chmod.push_back(ShellMs("chmod -R u+w " + bench::Quote(sim.string())));
  }
  PrintRow("Make all RW files Read/Write", rw, "chmod -R u+w", chmod);
  bench::PrintLoad("uptime: ");
  fs::remove_all(backup);
  fs::remove_all(work / "cp");
  return 0;
}
