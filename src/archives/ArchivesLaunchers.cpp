// The main menu's rows of the archive manager, the archive asset browser and the five
// archive finders, and the archive commands of the result grid's archive lists.
#include <iterator>

#include "archives/ArchiveListCommands.h"
#include "archives/FinderCommands.h"
#include "archives/frmAssetsAP.h"
#include "archives/frmNewAP.h"
#include "resultgrid/frmListRS.h"
#include "shell/Launchers.h"

namespace {

// The show of the finder in row `I` of the finder table.
template <int I>
void RunFinderRow(bool) {
  archives::RunFinder(archives::kFinderRows[I]);
}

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
    {.entry = archives::kFinderRows[0].entry, .window = "frmListRS", .show = &RunFinderRow<0>},
    {.entry = archives::kFinderRows[1].entry, .window = "frmListRS", .show = &RunFinderRow<1>},
    {.entry = archives::kFinderRows[2].entry, .window = "frmListRS", .show = &RunFinderRow<2>},
    {.entry = archives::kFinderRows[3].entry, .window = "frmListRS", .show = &RunFinderRow<3>},
    {.entry = archives::kFinderRows[4].entry, .window = "frmListRS", .show = &RunFinderRow<4>},
}};
static_assert(std::size(archives::kFinderRows) == 5, "one launcher row per finder");

const frmListRS::Commands kArchiveCommands{&ArchiveListCommands::Attach};

}  // namespace
