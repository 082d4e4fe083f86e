// The main menu's row of the archive manager, and the archive commands of the result
// grid's archive lists.
#include "archives/ArchiveListCommands.h"
#include "archives/frmNewAP.h"
#include "resultgrid/frmListRS.h"
#include "shell/Launchers.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "mnuAP",
        .window = "frmNewAP",
        .show = &launch::Show<frmNewAP>,
        .isOpen = &launch::IsOpen<frmNewAP>,
    },
}};

const frmListRS::Commands kArchiveCommands{&ArchiveListCommands::Attach};

}  // namespace
