// The main menu's rows of the content and file utilities. Linked whole, this file also
// enters the subsystem's shared values in the one reset.
#include "shell/Launchers.h"
#include "utilities/UtilitiesShared.h"
#include "utilities/frmContent.h"
#include "utilities/frmFolder5.h"
#include "utilities/frmFolder6.h"
#include "utilities/frmMain.h"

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
}};

}  // namespace
