// Times the simulator-folder backups and the read-only clearing on a generated tree of
// 20,000 files below Assets, Content and Source, each beside its shell anchor:
//   - Backup Train Simulator 2019 (a full copy into RW_Backup<n>) beside `cp -r`;
//   - Incremental Backup after 1% of the files changed beside `cp -ru`;
//   - Make all RW files Read/Write on a tree of read-only files beside `chmod -R u+w`.
// The tree is made once in the work folder and reused; each run's copies are removed.
//   bench_backups [work folder]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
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
  SetWritable(sim, true);
  SimulatorPath = paths::ToInternal(sim);
  fs::remove_all(backup);
  fs::create_directories(backup / "Incremental Backup");
  BackupFolder = paths::ToInternal(backup);
  const int width = 58;

  std::printf("%-*s %13s\n", width, "", "time");
  const double full = bench::TimeMs("Backup Train Simulator 2019 (full, RW_Backup1)", [] {
    Answered(&backups::mnuBackup_Click, "have been copied to");
  }, width);
  const double cp = bench::TimeShell("cp -r of the same three trees",
                                     "mkdir -p " + bench::Quote((work / "cp").string()) + " && cp -r " +
                                         bench::Quote((sim / "Assets").string()) + " " +
                                         bench::Quote((sim / "Content").string()) + " " +
                                         bench::Quote((sim / "Source").string()) + " " +
                                         bench::Quote((work / "cp").string()),
                                     width);

  // The incremental copy's first full run, then 1% of the files changed.
  Answered(&backups::mnuInc_Click, "have been copied to");
  for (int i = 0; i < kChanged; ++i) Write(FileOf(sim, i * 100 + 7), "changed " + std::to_string(i));
  const double inc = bench::TimeMs("Incremental Backup after 1% of the files changed", [] {
    Answered(&backups::mnuInc_Click, "Changed files");
  }, width);
  const double cpu = bench::TimeShell("cp -ru of the same three trees",
                                      "cp -ru " + bench::Quote((sim / "Assets").string()) + " " +
                                          bench::Quote((sim / "Content").string()) + " " +
                                          bench::Quote((sim / "Source").string()) + " " +
                                          bench::Quote((work / "cp").string()),
                                      width);

  SetWritable(sim, false);
  const double rw = bench::TimeMs("Make all RW files Read/Write", [] {
    Answered(&housekeeping::mnuReadWrite_Click, "All files are now Read/Write");
  }, width);
  SetWritable(sim, false);
  const double chmod = bench::TimeShell("chmod -R u+w of the simulator folder", "chmod -R u+w " + bench::Quote(sim.string()),
                                        width);
  std::printf("ratios: full %.2f x cp -r, incremental %.2f x cp -ru, read/write %.2f x chmod -R\n", full / cp, inc / cpu,
              rw / chmod);
  fs::remove_all(backup);
  fs::remove_all(work / "cp");
  return 0;
}
