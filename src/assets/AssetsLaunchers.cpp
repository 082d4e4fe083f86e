// The main menu's row of the asset window.
#include "assets/frmAssets.h"
#include "shell/Launchers.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "mnuAE",
        .window = "frmAssets",
        .show = &launch::Show<frmAssets>,
        .isOpen = &launch::IsOpen<frmAssets>,
        .recordsName = true,
    },
}};

}  // namespace
