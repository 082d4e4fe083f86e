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

// Steps of the route window's commands that a test replaces on one window (members of
// its RouteCheck, RoutePacks and RouteStock); empty runs the real step.
using RouteWindowStep = shared::Hook<void()>;
using RouteTileStep = shared::Hook<void(const std::string& itemKind, const std::string& tile)>;
using RouteIndexStep = shared::Hook<void(long index)>;
using RouteNameStep = shared::Hook<void(const std::string& tile)>;
using RouteReadStep = shared::Hook<std::error_code(const std::string& blueprint)>;

// ---- route window (frmDelRoute) and its small windows --------------------------------
VELDANE_SHARED_LIST(RouteWindowValues)
VELDANE_SHARED(RouteWindowValues, bool, ScanAborted);             // "&Abort" of the route window's scans

// ---- the route tools' hand-over and modes ---------------------------------------------------
VELDANE_SHARED_LIST(RouteToolsValues)
VELDANE_SHARED(RouteToolsValues, bool, LightPackNeeded);
VELDANE_SHARED(RouteToolsValues, std::string, RoutePath);
// The geometry finder's list (entry 0 is the result grid's heading once the grid has
// handed the list back edited), which the texture finder walks.
VELDANE_SHARED(RouteToolsValues, VbArray<std::string>, GeometryFiles);  // 0..500, grown
VELDANE_SHARED(RouteToolsValues, int32_t, GeometryFileCount);

