// The main menu's rows of the archive manager and the archive asset browser, and the
// archive commands of the result grid's archive lists.
#include "archives/ArchiveListCommands.h"
#include "archives/frmAssetsAP.h"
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
    {
        .entry = "mnuAPEdit",
        .window = "frmAssetsAP",
        .show = &launch::Show<frmAssetsAP>,
        .isOpen = &launch::IsOpen<frmAssetsAP>,
    },
}};

const frmListRS::Commands kArchiveCommands{&ArchiveListCommands::Attach};

}  // namespace
