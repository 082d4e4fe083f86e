// The routes folder's commands on the result grid: the checks of the listed stock and
// the edits of a route's tiles (frmListRSChecks.cpp).
#include "resultgrid/frmListRS.h"
#include "routes/frmListRSChecks.h"

namespace {

const frmListRS::Commands kCheckCommands{&RouteListChecks::Attach};

}  // namespace
