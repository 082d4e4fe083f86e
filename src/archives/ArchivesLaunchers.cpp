// The main menu's row of the archive manager.
#include "archives/frmNewAP.h"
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

}  // namespace
