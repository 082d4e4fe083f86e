// The rows of "Marker Files" (the marker converter in each mode), "Edit Providers",
// "Direct Route Setup" and "Set Markers from WorldEditor", and the routes
// folder's commands on the result grid: the checks of the listed stock and the edits of
// a route's tiles (frmListRSChecks.cpp).
#include "resultgrid/frmListRS.h"
#include "routes/frmListRSChecks.h"
#include <QApplication>

#include "routes/frmMKRE.h"
#include "routes/frmMarkers.h"
#include "routes/frmProvider.h"
#include "routes/frmRoute.h"
#include "shell/Launchers.h"

namespace {

const frmListRS::Commands kCheckCommands{&RouteListChecks::Attach};

// "Marker Files": the window in the mode of each entry.
template <int Mode>
void ShowMarkers(bool modal) {
  launch::Show<frmMarkers>(modal, frmMarkers::Request{.markerMode = Mode});
}

const launch::Rows kRows{{
    {.entry = "mnuMultiMarker", .window = "frmMarkers", .show = &ShowMarkers<1>,
     .isOpen = &launch::IsOpen<frmMarkers>, .modal = true, .recordsName = true},
    {.entry = "mnuMkrDCSV", .window = "frmMarkers", .show = &ShowMarkers<3>,
     .isOpen = &launch::IsOpen<frmMarkers>, .modal = true, .recordsName = true},
    {.entry = "mnuCSV2DCSV", .window = "frmMarkers", .show = &ShowMarkers<4>,
     .isOpen = &launch::IsOpen<frmMarkers>, .modal = true, .recordsName = true},
    {
        .entry = "mnuAddProv",
        .window = "frmProvider",
        .show = &launch::Show<frmProvider>,
        .isOpen = &launch::IsOpen<frmProvider>,
        .recordsName = true,
        .before = [](frmEditor&) { QApplication::setOverrideCursor(Qt::WaitCursor); },
        .after = [](frmEditor&) { QApplication::restoreOverrideCursor(); },
    },
    {.entry = "mnuDRS", .window = "frmRoute", .show = &launch::Show<frmRoute>, .isOpen = &launch::IsOpen<frmRoute>,
     .recordsName = true},
    {.entry = "mnuMkRW", .window = "frmMKRE", .show = &launch::Show<frmMKRE>, .isOpen = &launch::IsOpen<frmMKRE>,
     .recordsName = true},
}};

}  // namespace
