#pragma once
// The route window's rolling-stock commands and scanners:
//   Command15  "List Stock used by all scenarios"         every vehicle of every listed
//              scenario with the scenario's name and folder (result window, modeless)
//   Command19  "List Stock used with wagon numbers"       the first selected scenario's
//              vehicles with their numbers (modeless)
//   Command3   "List  items used by selected Scenario"    for each selected scenario its
//              stock, then the assets its scenery uses (two modal windows); the scenery's
//              walk is the route scans' job, and a close of the window meanwhile ends
//              the command without showing a half-made list
//   Command21  "List ALL rolling stock used by all routes." every distinct vehicle of
//              every scenario of every route (modal)
//   CheckStock the packager's rows in the hidden List5, with each vehicle's lamp data,
//              and the light-pack flag
//   GetStock   one scenario's vehicles appended to Entries()
//
// The two walks (Command15 and Command21) and CheckStock run their file work as a job on
// a worker: with the built-in codec the scenarios (CheckStock's blueprints) are decoded
// in memory, several at once on the pool, and their rows taken by the window in walk
// order; a scenario whose vehicles the job's quiet reader
// (stockscan::ReadVehicleEntriesQuietly) cannot all read is handed back whole and read by
// the window with its reports, and a route without scenarios is told as the walk waits.
// CheckStock still leaves the scenario's and each blueprint's working copies in
// the route window's work folder. The single conversions (and every conversion through
// a converter program) copy the file into the route window's work folder and convert it
// there through the shared converter, off the window's thread with the built-in codec.
// A conversion that fails gives an empty text, so a scenario never shows another one's
// vehicles. Each command closes an open result window first, so its own list is loaded
// and shown. The walks show their progress in the window's panel and stop at "&Abort"
// or a close of the window (between any two items the job handed over), giving the
// buttons back.
#include <functional>
#include <string>
#include <vector>

#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindow.h"

class RouteStock {
 public:
  explicit RouteStock(RouteWindow& window);

  // Connects and enables the four buttons (the window calls it once).
  void Attach();

  void Command15_Click();
  void Command19_Click();
  void Command3_Click();
  void Command21_Click();

  // The vehicles of the scenario in `ScenarioFolder` (no trailing "\") as rows of List5.
  // Runs as a job under its own busy guard, "&Abort" let through: false when it was
  // stopped, List5 and LightPackNeeded then as they were before the call. The job
  // converts the scenario through its working copy, reads its vehicle entries and each
  // blueprint's lamps with the quiet readers (stockscan::ReadLampsQuietly), each
  // blueprint once and, with the built-in codec, ahead on the pool (its working copy
  // left by converter::WriteXml, only the last of each name); the rows come in the
  // scenario's order. A reference whose provider the job cannot cut is read on the
  // window's thread by routetext::GetProvider, and a blueprint whose lamps it cannot read
  // goes back with its row and is read there by stockscan::HasItLights, so every report
  // comes as it would from a read in turn. A converter program converts each working
  // copy on the window's thread.
  bool CheckStock(const std::string& ScenarioFolder);
  // The vehicles of one scenario appended to Entries().
  void GetStock(const std::string& ScenarioBinPath);
  // The stock entries the all-routes list gathers (Command21 empties them first, and
  // GetStock appends), one per vehicle in walk order.
  std::vector<std::string>& Entries() { return entries_; }

  // Seams a test gives this window's stock lists (empty: the real step). The modal show
  // of the result window; a test replaces it to read and close the window. By default
  // the window is shown modal.
  RouteWindowStep ShowResultWindow;
  // Called as each walk step starts (the scenario row of Command15, the route row of
  // Command21, the vehicle row of CheckStock): the moment an "&Abort" press lands.
  RouteIndexStep StepStarted;
  // Called as the scan of a selected scenario's scenery (Command3) starts each tile: the
  // moment a close of the window lands.
  RouteNameStep TileStarted;
  // Asked on the walk's threads before CheckStock reads a blueprint that is there: a
  // failure it gives is met in place of the read (a test makes a blueprint unreadable),
  // an empty one reads the file as usual.
  RouteReadStep BlueprintReadFailure;

 private:
  bool Begin(bool scan);
  // A walk's end: "&Abort" hidden and the buttons it turned off given back; the command
  // itself may still be showing its list (End, which calls it, ends the command).
  void EndScan();
  void End();
  void Progress(long index, long count, const std::string& label);
  std::string ScenariosFolder() const;

  RouteWindow& window_;
  const RouteWindowControls& c_;
  bool running_ = false;
  bool scan_ = false;
  ScanButtons buttons_;
  std::vector<std::string> entries_;
};
