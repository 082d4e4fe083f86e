// The Packaging menu's rows of the asset and reskin packagers, and the route and scenario
// packagers' commands on the route window (which "Package Route" and "Package Scenarios"
// open, rows of src/routetools).
//
// The asset and reskin packagers' rows: Each empties the
// packagers' own work folder first, opens its window modal with the assets mode (the
// folder lists start at the simulator's Assets folder), and forgets the package folder
// once the window has closed.
#include "packaging/PackagingShared.h"
#include "packaging/frmFolder3.h"
#include "packaging/frmFolder4.h"
#include "packaging/RoutePackager.h"
#include "routetools/frmDelRoute.h"
#include "shell/Launchers.h"

namespace {

void StartAssetsFolderTool(frmEditor&) { launch::ResetWorkFolder(kPackagingWorkFolder); }

const launch::Rows kRows{{
    {
        .entry = "mnuPackAss",
        .window = "frmFolder3",
        .show = [](bool modal) { launch::Show<frmFolder3>(modal, frmFolder3::Request{.assetsFolderMode = true}); },
        .isOpen = &launch::IsOpen<frmFolder3>,
        .modal = true,
        .recordsName = true,
        .catchesFailures = true,
        .before = &StartAssetsFolderTool,
    },
    {
        .entry = "mnuReskin",
        .window = "frmFolder4",
        .show = [](bool modal) { launch::Show<frmFolder4>(modal, frmFolder4::Request{.assetsFolderMode = true}); },
        .isOpen = &launch::IsOpen<frmFolder4>,
        .modal = true,
        .recordsName = true,
        .catchesFailures = true,
        .before = &StartAssetsFolderTool,
    },
}};

const frmDelRoute::Commands kRouteWindowCommands{&RoutePackager::AttachTo};

}  // namespace
