#pragma once
// "Check Selected Route", "Show Location of all Assets" and "&Abort" of the route window,
// with the texture finder they use. The check walks the selected route's tiles and its
// listed scenarios' scenery, shows the missing blueprints, then on the user's word the
// lists of blueprints, shapes, textures and sounds the route uses, each proposed for
// saving as Reports\<route name>_Assets.csv, _GeoShapes.csv, _Textures.csv and
// _Sounds.csv (the lists the route packager reads back). The locations command lists
// every placed blueprint with its tile and position.
//
// Both start with a clear abort flag and a clear tile-edit flag, so an "&Abort" pressed
// or a tile edited in an earlier check never ends a later one. While they run, input to
// the window is held except for "&Abort", which only sets ScanAborted; the scans stop at
// their next tile or entry and the command ends there, giving the buttons back.
//
// The walks are the route scans' jobs (routetools/RouteScans.h, ScanJob.h), the work
// folder started with workfolder::FreshAtOnce. Each list is shown in a result window
// made anew: loaded with the mode of its moment, shown modal and unloaded as it is
// hidden, so the next list finds a fresh one; the shapes list's duplicates are removed
// once its rows are in (its load saw none).
#include <functional>
#include <string>

#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindow.h"


class RouteCheck {
 public:
  explicit RouteCheck(RouteWindow& window);

  void Command4_Click();   // Check Selected Route
  void Command10_Click();  // &Abort
  void Command17_Click();  // Show Location of all Assets

  // ---- the texture finder ------------------------------------------------------------------
  // Walks GeometryFiles 0..GeometryFileCount, then the route's terrain (RoutePath).
  void FindTextures();
  // The same walk for one provider and product: the terrain step runs only when the
  // route's terrain blueprint belongs to that pair.
  void FindTextures3(const std::string& provider, const std::string& product);
  void FindTextures2(const std::string& crossSectionFile);
  void CheckTerrainTextures(const std::string& textureName);
  void AddCalledBy(std::string textureFile, const std::string& owner, const std::string& fallbackOwner);
  // The check's report: the missing lines the texture finder adds (each ended by CR LF),
  // and those of the scans and the audio finder the two commands run. The finder never
  // empties it; the commands empty it, or write its heading, before they add to it.
  std::string& Report() { return report_; }

  // Seams a test gives this window's check (empty: the real step). The modal shows of
  // the result and report windows; a test replaces them to read and answer the windows.
  // By default the windows are shown modal.
  RouteWindowStep ShowResultWindow;
  RouteWindowStep ShowReportWindow;
  // Called as each tile scan starts a tile (item kind and tile name): the moment an
  // "&Abort" press lands.
  RouteTileStep TileStarted;

 private:
  bool Begin();
  void End();
  // The walk of the shape list and the terrain, its file work a job (routetools/ScanJob.h).
  void WalkTextures(const char* name, const std::string* provider, const std::string* product);
  bool AbortTest();

  RouteWindow& window_;
  const RouteWindowControls& c_;
  bool running_ = false;
  ScanButtons buttons_;
  std::string report_;  // see Report()
};
