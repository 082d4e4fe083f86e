// The rows of "Marker Files" (the marker converter in each mode), and the routes
// folder's commands on the result grid: the checks of the listed stock and the edits of
// a route's tiles (frmListRSChecks.cpp).
#include "resultgrid/frmListRS.h"
#include "routes/frmListRSChecks.h"
#include "routes/frmMarkers.h"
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
}};

}  // namespace
