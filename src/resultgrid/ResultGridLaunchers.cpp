// The main menu's rows of the result grid: a saved list opened from the Reports menu. The
// grid's load opens the saved list when its request asks for it.
#include "resultgrid/frmListRS.h"
#include "shell/Launchers.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "mnuCSV",
        .window = "frmListRS",
        .show = [](bool modal) { launch::Show<frmListRS>(modal, frmListRS::Request{.openCsvReport = true}); },
        .isOpen = &launch::IsOpen<frmListRS>,
        .recordsName = true,
    },
    {
        .entry = "mnuExcel",
        .window = "frmListRS",
        .show = [](bool modal) { launch::Show<frmListRS>(modal, frmListRS::Request{.openExcelReport = true}); },
        .isOpen = &launch::IsOpen<frmListRS>,
        .recordsName = true,
    },
}};

}  // namespace
