#pragma once
// The route window's pack commands and its route deletion:
//
//   "Show Provider / Products used in selected route"   Command14_Click
//   "Display items used from selected P/P"              Command22_Click
//   "Display items NOT used"                            Command23_Click
//   "Delete Selected Route"                             OKButton_Click (not in package mode)
//
// The first lists in the grid List3 the provider and product pairs the route preloads;
// the second scans the route's tiles and its scenarios' scenery for that pair's
// blueprints and shows them with their shapes, textures and sounds in the result window
// (mode 12), whose closing hands the list back; the third lists every file of the pack's
// folder that is not in that list, plain or as quoted "DEL " lines for a batch file.
// Each button becomes usable after the one before it.
//
// "Display items used" is a long scan like the route check: it starts with a clear abort
// flag, holds input except for "&Abort", and ends, however it ends, with the buttons it
// disabled given back and "&Abort" hidden; its walk is the route scans' job
// (routetools/ScanJob.h). "Display items NOT used" walks the pack's folder and compares
// it with the list as a job (work::RunJob), the rows handed to the window in batches
// while the user's input waits; a walk stopped on the way lists nothing.
#include <functional>
#include <string>
#include <vector>

#include "resultgrid/frmListRS.h"
#include "routetools/PackUsage.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindow.h"

class RouteCheck;

class RoutePacks {
 public:
  RoutePacks(RouteWindow& window, RouteCheck& check);

  // Connects the four buttons and enables those usable at the start: the pair list, and
  // the route deletion when the window is not packaging.
  void Attach();

  void Command14_Click();  // provider and product pairs of the selected route
  void Command22_Click();  // items used from the selected pair
  void Command23_Click();  // the pack's items not used
  void OKButton_Click();   // delete the selected route (package mode off)

  // Every file below `folderPath`, breadth first, into ProductFiles / ProductFileCount.
  void ListProductFiles(const std::string& folderPath);

  // ---- the chain's values --------------------------------------------------------------
  std::string SelectedProvider, SelectedProduct;
  std::vector<std::string> DistinctAssetPaths;
  std::vector<std::string> ProductFiles;
  int32_t ProductFileCount = -1;  // index of the last entry
  // The used list as "Display items used" handed it back when its window closed; a
  // later mode-12 list (the NOT used one) never replaces it.
  bool HasUsedList() const { return hasUsed_; }
  // Takes the used list the result window handed back (rows 0 .. lastRow), as "Display
  // items used" does when its window has closed.
  void TakeUsedList(const frmListRS::Result& list);

  // Seams a test gives this window's pack commands (empty: the real step). The modal
  // show of "Display items used" and the modeless show of "Display items NOT used"; a
  // test replaces them to read the result window. By default the window is shown.
  RouteWindowStep ShowUsedWindow;
  RouteWindowStep ShowUnusedWindow;
  // Called as each tile scan starts a tile (item kind and tile name): the moment an
  // "&Abort" press lands.
  RouteTileStep TileStarted;

 private:
  bool Begin();
  void End();

  RouteWindow& window_;
  RouteCheck& check_;
  const RouteWindowControls& c_;
  bool running_ = false;
  ScanButtons buttons_;
  packusage::UsedSet used_;
  bool hasUsed_ = false;
};
