#pragma once
// The backups of the simulator folder, commands of the main window's Files menu:
// - "Backup Train Simulator 2019" (mnuBackup): the simulator folder's own files and its
//   Assets, Content and Source trees copied into a new numbered folder RW_Backup1 ...
//   RW_Backup50 of the backup folder (BackupFolder, chosen under Options > "Railworks
//   Backup Path").
// - "Incremental Backup" (mnuInc): the files changed since the last run copied into the
//   one folder "Incremental Backup" there. Its first use only makes that folder and
//   shows the notice dlgIncremental.
// Both write do_clone.bat and run it with the batch runner (WorkBatch.h); the closing
// message comes only when the run had no failure, else what it reported is shown.
#include <optional>
#include <string>
#include <vector>

namespace backups {

// The full backup's batch lines for the simulator folder `sim` into `dest` (internal
// paths); the Source line only `withSource`. Nothing when a path cannot go into a batch
// line.
std::optional<std::vector<std::string>> FullBackupLines(const std::string& sim, const std::string& dest,
                                                        bool withSource);
// The incremental backup's lines into `dest`, the same way.
std::optional<std::vector<std::string>> IncrementalLines(const std::string& sim, const std::string& dest,
                                                         bool withSource);
// Why a backup from `sim` into `backupFolder` cannot run (empty when it can): a folder
// no batch line can hold, or a backup folder inside one of the trees it copies.
std::string Refusal(const std::string& sim, const std::string& backupFolder);

void mnuBackup_Click();
void mnuInc_Click();

// The work folder below TempFiles that holds do_clone.bat.
inline constexpr const char* kBackupWorkFolder = "Backup";
// The numbered folders a full backup may take: RW_Backup1 ... RW_Backup50.
inline constexpr int kBackupNumbers = 50;

}  // namespace backups
