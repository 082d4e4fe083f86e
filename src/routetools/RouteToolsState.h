#pragma once
// The route window's window-level values: what its load builds and its commands share
// (the route list's working text, the scenario listing's route, the scan lists). They
// belong to the window object, which lives for the whole run; the load dimensions the
// scan lists anew, and the commands set the rest as they run. The packager reads
// ListedRoutePath.
#include <string>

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
};

inline frmDelRouteState& DelRouteWindowState() {
  static frmDelRouteState state;
  return state;
}
