#pragma once
// The route window's scanners: they convert a route's tiles and blueprints into working
// XML in TempFiles beside the program, test every referenced file and fill the window's
// scan lists. The commands that run them (route check, asset locations, provider and
// product usage, a scenario's items) set up the lists and the result window first.
//
//   CheckForFiles      every blueprint of each tile; missing ones become result rows
//   CheckForFiles2..4  placed scenery, loft and road items with their in-tile position
//   CheckForFiles5     the track network's items with tile and offset of their ribbon
//   CheckForFiles6     the items of one provider and product
//   FindGeopcdx(2)     shapes, cross sections, animations and scripts of the blueprints
//                      listed in the window's grid List3
//   GetAudio           the sound proxies and sound files of one audio blueprint
//
// Each conversion goes through the shared converter, whose old output is deleted first,
// so a failed conversion never leaves an earlier file's XML to be read. The scanners
// test ScanAborted once per tile or row and leave it set for the command to clear.
// They run under the command's busy guard (wait cursor, input held but for "&Abort") and
// do their file work as a job on a worker (routetools/ScanJob.h): the lists and the grid
// they read are read first, and what they find is taken by the window in the order
// found; their messages are shown on the window's thread as the walk waits.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/VbArray.h"
#include "routetools/RouteWindow.h"

namespace scanjob {
class Link;
}

// The scan lists the scanners share with the window's commands are the window's own
// (RouteScanState, and AssetPaths, UsedSounds and WorkStem of frmDelRouteState). Counts are the index of the last filled
// entry; where a list starts is up to the command.
// The route's tile folders a scan walks, in this order, with the kind it names their
// items.
inline constexpr std::pair<const char*, const char*> kTileRuns[] = {{"\\Scenery", "(Scenery Item)"},
                                                                    {"\\Networks\\Loft Tiles", "(Loft Item)"},
                                                                    {"\\Networks\\Road Tiles", "(Road Item)"},
                                                                    {"\\Networks", "(Track Item)"}};


class RouteScans {
 public:
  // The scans of the route window: its controls and its own values.
  explicit RouteScans(RouteWindow& window);
  // Scans on controls and values handed in (a window's, or a benchmark's own).
  RouteScans(const RouteWindowControls& controls, frmDelRouteState& window, RouteScanState& scan);

  // The pattern of the tile list (the window's file list); the route commands use *.bin.
  std::string FilePattern = "*.bin";
  // Called for each tile after its name is taken and events have had their turn (the
  // moment the user's "&Abort" can land), with the tile's index.
  std::function<void(long index, const std::string& tile)> TileStarted;
  // Where the missing lines of the placed-item scans (CheckForFiles2 to 5) and of the
  // audio finder go, each ended by CR LF, added to what it holds; nullptr: nowhere.
  std::string* ReportTo = nullptr;

  void CheckForFiles(const std::string& folder, const std::string& itemKind);
  void CheckForFiles2(const std::string& folder, const std::string& itemKind);
  void CheckForFiles3(const std::string& folder, const std::string& itemKind);
  void CheckForFiles4(const std::string& folder, const std::string& itemKind);
  void CheckForFiles5(const std::string& folder, const std::string& itemKind);
  void CheckForFiles6(const std::string& folder, const std::string& itemKind, const std::string& provider,
                      const std::string& product);
  // The blueprints a transfer point names; `tile` is the tile being scanned.
  void getTransfer(const std::string& blueprintPath, const std::string& itemKind, const std::string& tile);

  void FindGeopcdx();   // files found become rows of the result window
  void FindGeopcdx2();  // files found go to GeometryFiles / GeometryFileCount

  void GetAudio(const std::string& blueprintPath);
  // The same for each blueprint in turn, in one walk.
  void GetAudio(const std::vector<std::string>& blueprints);

  // The tile files the scanners walk in `folder`, sorted by name; listed on a worker
  // under the open busy guard, the window's events let run meanwhile.
  std::vector<std::string> TileFiles(const std::string& folder) const;

  // True once "&Abort" was pressed (ScanAborted) or the open guard's Abort asked for (a
  // close of the window while the scan runs), which sets ScanAborted as well: each step
  // of a scan's walk tests it, on the window's thread, as it starts.
  static bool AbortSeen();

  // Closes an open result window now, so that the next touch loads it anew with the
  // mode of that moment (and so it can be shown modal).
  static void CloseResultWindow();

 private:
  struct Finds;
  // The simulator folder and the route window's work folder, read before a job starts.
  struct Place {
    std::string simulator, work;
  };
  static Place Here();
  // Hands a tile's turn to the window (progress, the abort test, its hooks); false when
  // the scan ends before the tile is read.
  bool TileTurn(scanjob::Link& link, long index, long count, const std::string& label, const std::string& tile,
                const std::string& stem);
  // Hands what a tile's look found to the window.
  void Hand(scanjob::Link& link, Finds finds);
  // The blueprints a transfer point names, read in the job.
  static void Transfer(scanjob::Link& link, const Place& place, const std::string& blueprintPath,
                       const std::string& itemKind, const std::string& tile, Finds& finds);
  void ScanPlaced(const std::string& folder, const std::string& itemKind, const std::string& element);
  void FindGeometry(bool toList);
  void Progress(long index, long count, const std::string& label, bool oneRowFull = false);
  void Record(std::string&& path, bool positions);
  void AddResultRow(const std::string& row);
  void AddSound(const std::string& path);

  RouteWindowControls c_;
  frmDelRouteState& window_;
  RouteScanState& scan_;
};
