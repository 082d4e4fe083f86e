#pragma once
// The route window's window-level values: what its load builds and its commands share
// (the route list's working text, the scenario listing's route, the scan lists). They
// belong to the window object, which lives for the whole run; the load dimensions the
// scan lists anew, and the commands set the rest as they run. The packager reads
// ListedRoutePath.
#include <string>

#include "foundation/SharedState.h"
#include "platform/VbArray.h"

struct frmDelRouteState {
  std::string WorkText;             // the properties text being read; other commands' XML buffer
  std::string strRoutexml;          // the properties file being read (quoted by messages)
  std::string WorkStem;             // TempFiles working-copy stem (up to and including its ".")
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
