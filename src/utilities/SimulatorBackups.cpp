#include "utilities/SimulatorBackups.h"

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/SingleWindow.h"
#include "utilities/WorkBatch.h"
#include "utilities/dlgIncremental.h"

namespace backups {

namespace {

const char* const kBatchFile = "do_clone.bat";
const char* const kTrees[] = {"Assets", "Content", "Source"};

// The copy lines of both backups: the root files, then each tree, with the switches
// given (each beginning with its blank).
std::optional<std::vector<std::string>> Lines(const std::string& sim, const std::string& dest, bool withSource,
                                              const char* rootCommand, const char* rootSwitches,
                                              const char* treeSwitches) {
  std::vector<std::string> lines;
  auto quoted = [](const std::string& path) { return batch::QuotedPath(path); };
  const auto from = quoted(sim + "\\*.*"), to = quoted(dest + "\\");
  if (!from || !to) return std::nullopt;
  lines.push_back(std::string(rootCommand) + *from + " " + *to + rootSwitches);
  for (const char* tree : kTrees) {
    if (std::string(tree) == "Source" && !withSource) continue;
    const auto treeFrom = quoted(sim + "\\" + tree + "\\*.*"), treeTo = quoted(dest + "\\" + tree + "\\*.*");
    if (!treeFrom || !treeTo) return std::nullopt;
    lines.push_back("call xcopy " + *treeFrom + " " + *treeTo + treeSwitches);
  }
  return lines;
}

void TellNoBackupFolder() {
  ui::MsgBox("You do not appear to have set up a path for your backups.\r\nGo to the Options menu and do this first.",
             ui::vbExclamation, ui::kProgramTitle);
}

// The backup folder checked, one trailing "\" dropped from the preference itself (it is
// saved so); false, with the user told, when no backup can run.
bool ReadyToBackUp() {
  if (BackupFolder.empty()) {
    TellNoBackupFolder();
    return false;
  }
  if (BackupFolder.size() > 3 && BackupFolder.back() == '\\') BackupFolder.pop_back();
  if (const std::string why = Refusal(SimulatorPath, BackupFolder); !why.empty()) {
    ui::MsgBox(why + "\r\nNothing was copied.", ui::vbExclamation, ui::kProgramTitle);
    return false;
  }
  return true;
}

// A copy line fails on any ERRORLEVEL but 0; an xcopy line that found nothing to copy
// (level 1: an empty tree, or no file changed since the last run) has not failed.
bool LineFailed(const workbatch::Run::Line& line) {
  const bool xcopy = cp1252::Lower(line.text).starts_with("call xcopy ");
  return line.errorLevel > (xcopy ? 1 : 0);
}

// Runs the lines into `dest` and ends with `done` (and the destination) when the run had
// no failure, else with what the runner reported.
void RunBackup(const std::vector<std::string>& lines, const std::string& dest, const std::string& done) {
  const workbatch::Run run = workbatch::WriteAndRun(kBackupWorkFolder, kBatchFile, lines, {BackupFolder}, "the backup");
  if (!run.written) return;  // the user was told why
  if (run.Clean(LineFailed)) {
    ui::MsgBox(done + "\r\n" + paths::DisplayText(dest), ui::vbInformation, ui::kProgramTitle);
    return;
  }
  ui::MsgBox("The backup into\r\n" + paths::DisplayText(dest) + "\r\ndid not complete:\r\n" + run.Report(),
             ui::vbExclamation, ui::kProgramTitle);
}

}  // namespace

std::optional<std::vector<std::string>> FullBackupLines(const std::string& sim, const std::string& dest,
                                                        bool withSource) {
  auto lines = Lines(sim, dest, withSource, "copy ", "", " /s /y");
  if (lines) lines->insert(lines->begin(), "chcp 1252");
  return lines;
}

std::optional<std::vector<std::string>> IncrementalLines(const std::string& sim, const std::string& dest,
                                                         bool withSource) {
  return Lines(sim, dest, withSource, "call xcopy ", " /i/y/m", " /e/i/y/m");
}

std::string Refusal(const std::string& sim, const std::string& backupFolder) {
  if (sim.empty() || !paths::InternalPath(sim).IsFolder())
    return "The simulator folder\r\n" + paths::DisplayText(sim) + "\r\nis not there.";
  for (const std::string* folder : {&sim, &backupFolder})
    if (!paths::BatchPathText(*folder))
      return "The folder\r\n" + paths::DisplayText(*folder) + "\r\ncannot be named in a batch file.";
  // A backup inside a tree it copies would copy itself.
  const std::string backup = cp1252::Lower(backupFolder) + "\\";
  for (const char* tree : kTrees) {
    const std::string copied = cp1252::Lower(sim + "\\" + tree) + "\\";
    if (backup.starts_with(copied))
      return "The backup folder\r\n" + paths::DisplayText(backupFolder) + "\r\nlies inside the simulator's " + tree +
             " folder, which the backup copies.";
  }
  return {};
}

void mnuBackup_Click() {
  const ProcedureScope procedure("mnuBackup_Click");
  if (!ReadyToBackUp()) return;
  const paths::InternalPath backupFolder(BackupFolder);
  if (!backupFolder.IsFolder()) backupFolder.CreateFolder();
  // The first free number; numbers of deleted backups are taken again.
  std::string dest;
  for (int n = 1; n <= kBackupNumbers && dest.empty(); ++n) {
    const paths::InternalPath numbered = backupFolder / ("RW_Backup" + std::to_string(n));
    if (numbered.IsFolder()) continue;
    if (!numbered.CreateFolder() && !numbered.IsFolder()) {
      ui::MsgBox("The backup folder\r\n" + numbered.Display() + "\r\ncould not be made. Nothing was copied.",
                 ui::vbExclamation, ui::kProgramTitle);
      return;
    }
    dest = numbered.Text();
  }
  if (dest.empty()) {
    ui::MsgBox("All " + std::to_string(kBackupNumbers) + " backup folders RW_Backup1 to RW_Backup" +
                   std::to_string(kBackupNumbers) + " are taken in\r\n" + backupFolder.Display() +
                   "\r\nMove or delete some of them first. Nothing was copied.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const auto lines = FullBackupLines(SimulatorPath, dest, (paths::InternalPath(SimulatorPath) / "Source").IsFolder());
  if (!lines) return;  // the folders were checked above
  RunBackup(*lines, dest, "TrainSimulator 2019 Assets,Contents,Source and Root folders have been copied to");
}

void mnuInc_Click() {
  const ProcedureScope procedure("mnuInc_Click");
  if (!ReadyToBackUp()) return;
  const paths::InternalPath incremental = paths::InternalPath(BackupFolder) / "Incremental Backup";
  if (!incremental.IsFolder()) {
    // The first run makes the folder and shows the notice; it copies nothing.
    MakeFolderPath(incremental.Text());
    if (!incremental.IsFolder()) {
      ui::MsgBox("The backup folder\r\n" + incremental.Display() + "\r\ncould not be made. Nothing was copied.",
                 ui::vbExclamation, ui::kProgramTitle);
      return;
    }
    ui::ShowModal<dlgIncremental>();
    return;
  }
  const auto lines =
      IncrementalLines(SimulatorPath, incremental.Text(), (paths::InternalPath(SimulatorPath) / "Source").IsFolder());
  if (!lines) return;
  RunBackup(*lines, incremental.Text(),
            "Changed files in TrainSimulator 2019 Assets,Contents,Source and Root folders have been copied to");
}

}  // namespace backups
