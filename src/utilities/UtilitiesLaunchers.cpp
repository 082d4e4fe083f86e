// The main menu's rows of the content and file utilities.
#include "shell/Launchers.h"
#include "utilities/frmFolder6.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "mnuClearTemp",
        .window = "frmFolder6",
        .show = &frmFolder6::Open,
        .isOpen = &launch::IsOpen<frmFolder6>,
        .modal = true,
        .recordsName = true,
    },
}};

}  // namespace
