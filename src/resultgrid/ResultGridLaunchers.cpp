// The main menu's rows of the result grid: a saved list opened from the Reports menu. The
// grid's load opens the saved list when its request asks for it; each opening is a window
// of its own request (mode 0), whatever list the grid showed before.
#include "resultgrid/frmListRS.h"
#include "shell/Launchers.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "mnuCSV",
        .window = "frmListRS",
        .show = [](bool modal) { frmListRS::Show(frmListRS::Open({.openCsvReport = true}), modal); },
        .isOpen = &launch::IsOpen<frmListRS>,
        .recordsName = true,
    },
    {
        .entry = "mnuExcel",
        .window = "frmListRS",
        .show = [](bool modal) { frmListRS::Show(frmListRS::Open({.openExcelReport = true}), modal); },
        .isOpen = &launch::IsOpen<frmListRS>,
        .recordsName = true,
    },
}};

}  // namespace
