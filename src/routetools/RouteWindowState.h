#pragma once
// The route window's own values: what its load builds and its commands share while the
// window is open (the route list's working text, the scenario listing's route, the scan
// lists and what the current scan and the texture finder have found). The window's logic
// (RouteWindow) holds them and they end with it; the load dimensions the scan lists
// anew, and the commands set the rest as they run. Commands and the scans they run reach
// them through the window (RouteWindow::State, ScanState, CheckState), as does the route
// packager, which reads the listed route.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/SharedState.h"
#include "platform/VbArray.h"

struct frmDelRouteState {
  std::string WorkText;             // the properties text being read; other commands' XML buffer
  std::string strRoutexml;          // the properties file being read (quoted by messages)
  std::string WorkStem;             // working-copy stem in a work folder (up to and including its ".")
  std::string ListedRoutePath;      // the route whose scenarios the grid lists
  std::string ListedRouteName;      // its trimmed display name
  std::string ScenariosFolderPath;  // that route's Scenarios folder
  VbArray<VbValue> AssetPaths;      // 0..500 at load
  VbArray<VbValue> UsedTextures;    // 0..500 at load
  VbArray<std::string> UsedSounds;  // 1..500 at load
  int LoadStage = 0;                // the stage the load reached (its failure message names it)
  // The routes the load listed, in the order it met them: display name and folder name.
  std::vector<std::pair<std::string, std::string>> ListedRoutes;
};

// The route window's tile scans (RouteScans): what the current scan has found.
struct RouteScanState {
  int32_t AssetCount = 0;
  VbArray<std::string> AssetTiles, AssetX, AssetZ, AssetXOffset, AssetZOffset;
  bool TileHasMissing = false;
  int32_t UsedSoundCount = 0;
  std::string CurrentTile;  // the tile file being read (the window's file list selection)
};

// The route check (RouteCheck): what its texture finder carries from one file to the next.
struct RouteCheckState {
  int32_t UsedTextureCount = 0;  // the last filled entry of UsedTextures (first at 1)
  std::string SeasonCode;        // the texture finder's carried seasonal code
};
