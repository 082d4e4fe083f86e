// The main menu's rows of the route window: delete, details and map of a route, and the
// packaging of a route or a scenario (not built yet). The window's mode is its request:
// every row here opens it in the normal mode (the default request); "Package Route"
// will hand it `{.packageRoute = true}` once the packager's commands are built.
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
    },
    {
        .entry = "mnuMap",
        .window = "frmDelRoute",
        .show = &launch::Show<frmDelRoute>,
        .isOpen = &launch::IsOpen<frmDelRoute>,
        .recordsName = true,
    },
    {
        // Its show, once the packager is built:
        //   [](bool modal) { launch::Show<frmDelRoute>(modal, frmDelRoute::Request{.packageRoute = true}); }
        .entry = "mnuPack",
        .window = "frmDelRoute",
        .modal = true,
        .recordsName = true,
    },
    {
        .entry = "mnuPackSce",
        .window = "frmDelRoute",
        .recordsName = true,
        .catchesFailures = true,
        .before = [](frmEditor&) { launch::ResetWorkFolder(kRouteWorkFolder); },
        .after = &launch::ForgetPackageFolder,
    },
}};

}  // namespace
