// The main menu's rows of the scenario browser, the consist comparison, the stock index
// picker, the consist builder, the Quick Drive builder and checker, and the browser's
// command on the result grid: the deletion of the scenario folders without properties
// that it lists there.
#include <QPushButton>

#include "resultgrid/frmListRS.h"
#include "scenarios/frmCheckQD.h"
#include "scenarios/frmConsistBuilder.h"
#include "scenarios/frmConsistDupe.h"
#include "scenarios/frmFindLoco.h"
#include "scenarios/frmIndex.h"
#include "scenarios/frmQD.h"
#include "scenarios/frmShowRoutes.h"
#include "shell/Launchers.h"
#include "shell/WindowRequests.h"

namespace {

const launch::Rows kRows{{
    {
        // No menu entry: the asset editor's "Where is it used" opens it for each item.
        .entry = "frmFindLoco",
        .window = "frmFindLoco",
        .isOpen = &launch::IsOpen<frmFindLoco>,
        .open = [](const launch::Request& request) {
          frmFindLoco::ShowFinder(std::get<launch::FindLocoRequest>(request));
        },
    },
    {
        .entry = "mnuCorvistan",
        .window = "frmShowRoutes",
        .show = &launch::Show<frmShowRoutes>,
        .isOpen = &launch::IsOpen<frmShowRoutes>,
        .recordsName = true,
    },
    {
        .entry = "mnuEC",
        .window = "frmConsistDupe",
        .show = &launch::Show<frmConsistDupe>,
        .isOpen = &launch::IsOpen<frmConsistDupe>,
    },
    {
        .entry = "mnuRollingStock",
        .window = "frmIndex",
        .show = &launch::Show<frmIndex>,
        .isOpen = &launch::IsOpen<frmIndex>,
        .recordsName = true,
    },
    {
        .entry = "mnuBuildCon",
        .window = "frmConsistBuilder",
        .show = [](bool) { frmConsistBuilder::Open(); },
        .isOpen = &launch::IsOpen<frmConsistBuilder>,
        .recordsName = true,
    },
    {
        .entry = "mnuCheckQD",
        .window = "frmCheckQD",
        .show = &launch::Show<frmCheckQD>,
        .isOpen = &launch::IsOpen<frmCheckQD>,
    },
    {
        .entry = "mnuBuildQD",
        .window = "frmQD",
        .show = [](bool) { frmQD::Open(); },
        .isOpen = &launch::IsOpen<frmQD>,
        .recordsName = true,
        .precondition = &launch::PreloadFolderSet,
    },
}};

const frmListRS::Commands kInvalidFolderCommands{[](frmListRS& window) {
  window.Command12->setEnabled(true);
  QObject::connect(window.Command12, &QPushButton::clicked, &window,
                   [&window] { DeleteInvalidScenarioFolders(window); });
}};

}  // namespace
