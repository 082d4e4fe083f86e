// The main menu's rows of the content and file utilities. Linked whole, this file also
// enters the subsystem's shared values in the one reset.
#include "foundation/SharedState.h"
#include "platform/SingleWindow.h"
#include "shell/Launchers.h"
#include "shell/MainEditor.h"
#include "utilities/HousekeepingCommands.h"
#include "utilities/SimulatorBackups.h"
#include "utilities/frmContent.h"
#include "utilities/frmFolder.h"
#include "utilities/frmFolder5.h"
#include "utilities/frmFolder6.h"
#include "utilities/frmMain.h"
#include "utilities/frmSetAS.h"

namespace {

// "Railworks  Backup Path": the folder window in backup-folder mode; a backup folder
// chosen there is written into the preferences with the main window's caption and place.
void mnuRWB_Click() {
  ui::ShowModal<frmFolder>(frmFolder::Request{.mode = frmFolder::kBackupFolderMode});
  if (!BackupFolder.empty()) mainEditor::StoreSettings();
}

const launch::Rows kRows{{
    {
        .entry = "mnuClearTemp",
        .window = "frmFolder6",
        .show = &frmFolder6::Open,
        .isOpen = &launch::IsOpen<frmFolder6>,
        .modal = true,
        .recordsName = true,
    },
    {
        .entry = "mnuCnt",
        .window = "frmContent",
        .show = &launch::Show<frmContent>,
        .isOpen = &launch::IsOpen<frmContent>,
        .recordsName = true,
    },
    {
        .entry = "mnuFindMult",
        .window = "frmFolder5",
        .show = &launch::Show<frmFolder5>,
        .isOpen = &launch::IsOpen<frmFolder5>,
        .modal = true,
    },
    {
        .entry = "mnuIdent",
        .window = "frmMain",
        .show = &launch::Show<frmMain>,
        .isOpen = &launch::IsOpen<frmMain>,
        .recordsName = true,
    },
    {
        .entry = "mnuDeveloper",
        .window = "frmSetAS",
        .show = &launch::Show<frmSetAS>,
        .isOpen = &launch::IsOpen<frmSetAS>,
        .modal = true,
        .recordsName = true,
        .catchesFailures = true,
    },
    {
        // Always the developer folders, whatever mode the backup path left.
        .entry = "mnuDevFolders",
        .window = "frmFolder",
        .show = [](bool modal) { launch::Show<frmFolder>(modal, frmFolder::Request{.mode = 0}); },
        .isOpen = &launch::IsOpen<frmFolder>,
        .modal = true,
        .recordsName = true,
    },
    {.entry = "mnuRWB", .show = [](bool) { mnuRWB_Click(); }, .recordsName = true},
    {.entry = "mnuReadWrite", .show = [](bool) { housekeeping::mnuReadWrite_Click(); }},
    {.entry = "mnuSelRW", .show = [](bool) { housekeeping::mnuSelRW_Click(); }},
    {.entry = "mnuSP", .show = [](bool) { housekeeping::mnuSP_Click(); }},
    {.entry = "mnuKelvash", .show = [](bool) { housekeeping::mnuKelvash_Click(); }},
    {.entry = "mnuBackup", .show = [](bool) { backups::mnuBackup_Click(); }},
    {.entry = "mnuInc", .show = [](bool) { backups::mnuInc_Click(); }},
}};

}  // namespace
