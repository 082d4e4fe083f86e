// The main menu's rows of the route window: delete, details and map of a route, and the
// packaging of a route or a scenario (not built yet).
#include <QApplication>

#include "foundation/SharedState.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmDelRoute.h"
#include "shell/Launchers.h"

namespace {

const launch::Rows kRows{{
    {
        .entry = "mnuDelRoute",
        .window = "frmDelRoute",
        .show = &launch::Show<frmDelRoute>,
        .isOpen = &launch::IsOpen<frmDelRoute>,
        .recordsName = true,
        .before = [](frmEditor&) {
            PackageRouteMode = false;
            // The route window puts the pointer back when it has loaded.
            QApplication::setOverrideCursor(Qt::WaitCursor);
        },
    },
    {
        .entry = "mnuRouteInfo",
        .window = "frmDelRoute",
        .show = &launch::Show<frmDelRoute>,
        .isOpen = &launch::IsOpen<frmDelRoute>,
        .recordsName = true,
        .before = [](frmEditor&) { PackageRouteMode = false; },
    },
    {
        .entry = "mnuMap",
        .window = "frmDelRoute",
        .show = &launch::Show<frmDelRoute>,
        .isOpen = &launch::IsOpen<frmDelRoute>,
        .recordsName = true,
        .before = [](frmEditor&) { PackageRouteMode = false; },
    },
    {
        .entry = "mnuPack",
        .window = "frmDelRoute",
        .modal = true,
        .recordsName = true,
        .before = [](frmEditor&) { PackageRouteMode = true; },
    },
    {
        .entry = "mnuPackSce",
        .window = "frmDelRoute",
        .recordsName = true,
        .catchesFailures = true,
        .before = [](frmEditor&) {
            launch::ResetWorkFolder(kRouteWorkFolder);
            PackageRouteMode = false;
        },
        .after = &launch::ForgetPackageFolder,
    },
}};

}  // namespace
