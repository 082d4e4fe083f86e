#pragma once
// The route window's shared values: its lists (RouteWindowValues, RouteToolsValues) and
// its state objects. The window-level values: what its load builds and its commands share
// (the route list's working text, the scenario listing's route, the scan lists). They
// belong to the window object, which lives for the whole run; the load dimensions the
// scan lists anew, and the commands set the rest as they run. The packager reads
// ListedRoutePath.
#include <cstdint>
#include <string>
#include <system_error>

#include "foundation/SharedList.h"
#include "foundation/SharedState.h"
#include "platform/VbArray.h"

// The route window's work folders below TempFiles (workfolder::): its scans, checks,
// stock and pack commands work in the first (the route check and the pack walks empty
// it when they start); Raise or Lower Track and the other track tools in the second, the
// clones in the third, the description page in the fourth.
inline constexpr char kRouteWorkFolder[] = "Routes";
inline constexpr char kTrackWorkFolder[] = "Track";
inline constexpr char kCloneWorkFolder[] = "Clone";
inline constexpr char kDescriptionWorkFolder[] = "Description";

// Steps of the route window's commands that a test replaces; empty runs the real step.
struct RouteWindowHooks {
  // The route check (RouteCheck): the modal show of its result list, the show of its
  // report, and the start of each tile it scans (item kind and tile name).
  shared::Hook<void()> ShowCheckResult;
  shared::Hook<void()> ShowCheckReport;
  shared::Hook<void(const std::string& itemKind, const std::string& tile)> CheckTileStarted;
  // The pack commands (RoutePacks): the modal show of "Display items used", the modeless
  // show of "Display items NOT used", and the start of each tile scan.
  shared::Hook<void()> ShowUsedWindow;
  shared::Hook<void()> ShowUnusedWindow;
  shared::Hook<void(const std::string& itemKind, const std::string& tile)> PackTileStarted;
  // The stock lists (RouteStock): the modal show of their result window, the start of
  // each scenario or row they read, and of each tile of a selected scenario's scenery.
  shared::Hook<void()> ShowStockResult;
  shared::Hook<void(long index)> StockStepStarted;
  shared::Hook<void(const std::string& tile)> StockTileStarted;
  // The packager's stock rows (RouteStock::CheckStock): asked on the walk's threads
  // before a blueprint that is there is read; a failure it gives is met in place of the
  // read (a test makes a blueprint unreadable), an empty one reads the file as usual.
  shared::Hook<std::error_code(const std::string& blueprint)> StockBlueprintReadFailure;

  bool operator==(const RouteWindowHooks&) const = default;
};

struct frmDelRouteState {
  std::string WorkText;             // the properties text being read; other commands' XML buffer
  std::string strRoutexml;          // the properties file being read (quoted by messages)
  std::string WorkStem;             // working-copy stem in a work folder (up to and including its ".")
  std::string ListedRoutePath;      // the route whose scenarios the grid lists
  std::string ScenariosFolderPath;  // that route's Scenarios folder
  VbArray<VbValue> AssetPaths;      // 0..500 at load
  VbArray<VbValue> UsedTextures;    // 0..500 at load
  VbArray<std::string> UsedSounds;  // 1..500 at load
  int LoadStage = 0;                // the stage the load reached (its failure message names it)
  RouteWindowHooks hooks;

  bool operator==(const frmDelRouteState&) const = default;
};
inline void ChangeValue(frmDelRouteState& s) { s.WorkText += "changed"; }

// The route window's tile scans (RouteScans): what the current scan has found.
struct RouteScanState {
  int32_t AssetCount = 0;
  VbArray<std::string> AssetTiles, AssetX, AssetZ, AssetXOffset, AssetZOffset;
  bool TileHasMissing = false;
  int32_t UsedSoundCount = 0;
  std::string CurrentTile;  // the tile file being read (the window's file list selection)

  bool operator==(const RouteScanState&) const = default;
};
inline void ChangeValue(RouteScanState& s) { s.CurrentTile += "changed"; }

// The route check (RouteCheck): what its texture finder carries from one file to the next.
struct RouteCheckState {
  int32_t UsedTextureCount = 0;  // the last filled entry of UsedTextures (first at 1)
  std::string SeasonCode;        // the texture finder's carried seasonal code

  bool operator==(const RouteCheckState&) const = default;
};
inline void ChangeValue(RouteCheckState& s) { s.SeasonCode += "changed"; }

// ---- route window (frmDelRoute) and its small windows --------------------------------
VELDANE_SHARED_LIST(RouteWindowValues)
VELDANE_SHARED(RouteWindowValues, std::string, ListedRouteName);  // trimmed display name of the route the scenario grid lists
VELDANE_SHARED(RouteWindowValues, bool, ScanAborted);             // "&Abort" of the route window's scans
VELDANE_SHARED(RouteWindowValues, std::string, DetailsRouteName);  // the route the speed-limit command works on
VELDANE_SHARED(RouteWindowValues, int32_t, GeoPositionStart);
VELDANE_SHARED_STATE(RouteWindowValues, frmDelRouteState, DelRouteWindow);
VELDANE_SHARED_STATE(RouteWindowValues, RouteScanState, RouteScanWork);
VELDANE_SHARED_STATE(RouteWindowValues, RouteCheckState, RouteCheckWork);
inline frmDelRouteState& DelRouteWindowState() { return DelRouteWindow; }
inline RouteScanState& RouteScanValues() { return RouteScanWork; }
inline RouteCheckState& RouteCheckValues() { return RouteCheckWork; }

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

