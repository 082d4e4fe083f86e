// The main menu's rows of the result grid: a saved list opened from the Reports menu.
#include "foundation/SharedState.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "shell/Launchers.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "mnuCSV",
        .window = "frmListRS",
        .show = &launch::Show<frmListRS>,
        .isOpen = &launch::IsOpen<frmListRS>,
        .recordsName = true,
        .before = [](frmEditor&) { OpenCsvReport = true; },
    },
    {
        .entry = "mnuExcel",
        .window = "frmListRS",
        .show = &launch::Show<frmListRS>,
        .isOpen = &launch::IsOpen<frmListRS>,
        .recordsName = true,
        .before = [](frmEditor&) { OpenExcelReport = true; },
    },
}};

}  // namespace
