// The main menu's rows of the route window: delete, details and map of a route, and the
// packaging of a route or a scenario (the packagers attach their commands to the window
// from src/packaging). The window's mode is its request: "Package Route" hands it
// `{.packageRoute = true}`, every other row opens it in the normal mode.
#include <QApplication>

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
        .entry = "mnuPack",
        .window = "frmDelRoute",
        .show = [](bool modal) { launch::Show<frmDelRoute>(modal, frmDelRoute::Request{.packageRoute = true}); },
        .isOpen = &launch::IsOpen<frmDelRoute>,
        .modal = true,
        .recordsName = true,
    },
    {
        // The scenario packager's first added scenario names the package.
        .entry = "mnuPackSce",
        .window = "frmDelRoute",
        .show = &launch::Show<frmDelRoute>,
        .isOpen = &launch::IsOpen<frmDelRoute>,
        .recordsName = true,
        .catchesFailures = true,
    },
}};

// The multi-file search's unload ends the Content-routes mode as the route window's does.
[[maybe_unused]] const bool kFolder5Unload = [] {
  launch::UnloadHooks("frmFolder5").push_back([] { ContentRoutesMode = false; });
  return true;
}();

}  // namespace
