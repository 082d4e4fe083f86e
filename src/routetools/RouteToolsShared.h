#pragma once
// The route window's shared values: its lists (RouteWindowValues, RouteToolsValues) and
// the steps of its commands that a test replaces. What its load builds and its commands
// share while it is open is the window's own (routetools/RouteWindowState.h).
#include <cstdint>
#include <string>
#include <system_error>

#include "foundation/SharedList.h"
#include "foundation/SharedState.h"
#include "platform/VbArray.h"
#include "routetools/RouteWindowState.h"

// The route window's work folders below TempFiles (workfolder::): its scans, checks,
// stock and pack commands work in the first (the route check and the pack walks empty
// it when they start); Raise or Lower Track and the other track tools in the second, the
// clones in the third, the description page in the fourth.
inline constexpr char kRouteWorkFolder[] = "Routes";
inline constexpr char kTrackWorkFolder[] = "Track";
inline constexpr char kCloneWorkFolder[] = "Clone";
inline constexpr char kDescriptionWorkFolder[] = "Description";

// Steps of the route window's commands that a test replaces; empty runs the real step.
// They are shared values, so the one reset empties them.
using RouteWindowStep = shared::Hook<void()>;
using RouteTileStep = shared::Hook<void(const std::string& itemKind, const std::string& tile)>;
using RouteIndexStep = shared::Hook<void(long index)>;
using RouteNameStep = shared::Hook<void(const std::string& tile)>;
using RouteReadStep = shared::Hook<std::error_code(const std::string& blueprint)>;

// ---- route window (frmDelRoute) and its small windows --------------------------------
VELDANE_SHARED_LIST(RouteWindowValues)
VELDANE_SHARED(RouteWindowValues, std::string, ListedRouteName);  // trimmed display name of the route the scenario grid lists
VELDANE_SHARED(RouteWindowValues, bool, ScanAborted);             // "&Abort" of the route window's scans
VELDANE_SHARED(RouteWindowValues, std::string, DetailsRouteName);  // the route the speed-limit command works on
VELDANE_SHARED(RouteWindowValues, int32_t, GeoPositionStart);
// The route check (RouteCheck): the modal show of its result list, the show of its
// report, and the start of each tile it scans (item kind and tile name).
VELDANE_SHARED(RouteWindowValues, RouteWindowStep, CheckResultShow);
VELDANE_SHARED(RouteWindowValues, RouteWindowStep, CheckReportShow);
VELDANE_SHARED(RouteWindowValues, RouteTileStep, CheckTileStart);
// The pack commands (RoutePacks): the modal show of "Display items used", the modeless
// show of "Display items NOT used", and the start of each tile scan.
VELDANE_SHARED(RouteWindowValues, RouteWindowStep, UsedWindowShow);
VELDANE_SHARED(RouteWindowValues, RouteWindowStep, UnusedWindowShow);
VELDANE_SHARED(RouteWindowValues, RouteTileStep, PackTileStart);
// The stock lists (RouteStock): the modal show of their result window, the start of
// each scenario or row they read, and of each tile of a selected scenario's scenery.
VELDANE_SHARED(RouteWindowValues, RouteWindowStep, StockResultShow);
VELDANE_SHARED(RouteWindowValues, RouteIndexStep, StockStepStart);
VELDANE_SHARED(RouteWindowValues, RouteNameStep, StockTileStart);
// The packager's stock rows (RouteStock::CheckStock): asked on the walk's threads
// before a blueprint that is there is read; a failure it gives is met in place of the
// read (a test makes a blueprint unreadable), an empty one reads the file as usual.
VELDANE_SHARED(RouteWindowValues, RouteReadStep, StockReadFailure);

// ---- the route tools' hand-over and modes ---------------------------------------------------
VELDANE_SHARED_LIST(RouteToolsValues)
VELDANE_SHARED(RouteToolsValues, bool, ContentRoutesMode);
VELDANE_SHARED(RouteToolsValues, bool, LightPackNeeded);
VELDANE_SHARED(RouteToolsValues, std::string, ScratchText);
VELDANE_SHARED(RouteToolsValues, VbArray<VbValue>, StockEntries);  // 0..1000, grown
VELDANE_SHARED(RouteToolsValues, int32_t, StockEntryCount);
VELDANE_SHARED(RouteToolsValues, std::string, RoutePath);
VELDANE_SHARED(RouteToolsValues, bool, RouteTilesEdited);
// The geometry finder's list (entry 0 is the result grid's heading once the grid has
// handed the list back edited), which the texture finder walks.
VELDANE_SHARED(RouteToolsValues, VbArray<std::string>, GeometryFiles);  // 0..500, grown
VELDANE_SHARED(RouteToolsValues, int32_t, GeometryFileCount);

