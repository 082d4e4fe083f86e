#pragma once
// The route window's logic: the route list built at load, the button sets of its two
// modes, the scenario grid of the selected route and the two print lists. It works on
// controls handed in (RouteWindowControls), so tests drive it without the window; the
// window frmDelRoute lays the controls out and forwards its events here.
//
// Commands run one at a time: while one runs (it lets events run between its steps) no
// other command of the window starts, and Exit asks the running one to stop and closes
// the window once it has ended. A command that waits or lets events run does so under a
// busy guard (HoldInput): wait cursor, the user's input held back except for Exit and
// the message boxes and dialogs the command shows.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/BusyScope.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowState.h"

class FlexGrid;
class ListProgressPanel;
class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QObject;
class QPushButton;
class QWidget;

struct RouteWindowControls {
  QWidget* window = nullptr;  // caption and mouse pointer
  QListWidget* List1 = nullptr;  // the route list: rows "<name><TAB><folder>"
  FlexGrid* List3 = nullptr;     // the scenario grid
  QListWidget* List4 = nullptr;  // hidden
  QListWidget* List5 = nullptr;  // hidden
  std::array<QLabel*, 16> Label{};  // Label1 .. Label15 (index 0 unused)
  QGroupBox* Frame1 = nullptr;      // the colour legend
  std::array<QPushButton*, 27> Command{};  // Command1 .. Command26 (index 0 unused)
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  ListProgressPanel* el = nullptr;
  QMenuBar* MenuBar = nullptr;
  QMenu* mnuMix = nullptr;
  QAction* mnuTex = nullptr;
  QAction* mnuCRF = nullptr;

  // Every control with its design caption and state, children of `window`.
  static RouteWindowControls Create(QWidget* window);
};

// Tells the user language text `number` (`fallback` where the language file lacks it).
void TellInLanguage(long number, const char* fallback);
// Tells the user to select a scenario first (in the user's language).
void TellNothingSelected();

// The six buttons a long scan of the route window turns off while it runs. Begin keeps
// the state of each and shows "&Abort"; End puts each back as it was and hides "&Abort".
struct ScanButtons {
  bool wasEnabled[6] = {};  // Command2, 3, 4, 9, 11 and OKButton, in that order
  void Begin(const RouteWindowControls& c);
  void End(const RouteWindowControls& c) const;
};

// The tab stop of the route list, in characters of its fixed-pitch font (300 dialog
// units of a quarter character each).
inline constexpr int kRouteListTabColumn = 75;

// What the route window's opener hands it (the menu row that shows it).
struct RouteWindowRequest {
  // "Package Route": only the route-packaging buttons show and OK packages the selected
  // route; every other opening shows the normal commands (PackageRouteMode).
  bool packageRoute = false;
};

class RouteWindow {
 public:
  explicit RouteWindow(const RouteWindowControls& controls, const RouteWindowRequest& request = {});

  // ---- the window ---------------------------------------------------------------------
  // Builds the route list under a busy guard: the route folders are listed first, then
  // each route's properties are format-checked and read as a job (scanjob::Run). With the
  // built-in codec each file is read once ahead on the pool and checked in memory
  // (converter::LayOutInMemory: the text laid out as the converter would write it must
  // come to 1000 bytes or more), no copy and no work file; a converter program checks a copy of
  // each route in its turn on the window's thread, in the work folder (kRouteWorkFolder).
  // The window takes each route in folder order: its format message, the stage and the
  // failures with the file they name (62 passed over, 9 and 52 end the load), the
  // captions and the row. A close meanwhile ends the load at the route it waits for.
  void Form_Load();
  void Form_Unload();
  void List1_Click();
  // Exit: true when the window may close now; while a command runs it is asked to stop
  // and the window closes when it has ended (CloseWhenIdle).
  bool CancelButton_Click();

  // ---- scenario listings ----------------------------------------------------------------
  void Command1_Click();   // the selected route's scenarios into the grid
  void Command12_Click();  // list of all routes and scenarios
  void Command26_Click();  // routes with scenario types

  // ---- route details, deleting and cloning (RouteWindowClone.cpp) ----------------------
  void Command11_Click();  // the selected route's details window
  // Deletes the selected scenarios' folders off the window's thread (work::Run), each
  // whole or not at all and only inside Content; one closing message names those left.
  void Command2_Click();
  // The clones: the new name (and for a route, where the copy goes) is asked first; then
  // a job (work::RunJobOrLetGo) makes the copy's folder, runs the copy batch file with no
  // event runs and the job's stop as its cancel, gives the copy (and each scenario of a
  // route's copy) fresh identities and writes them, asking the Career and Workshop
  // questions on the window's thread through the job's Ask. A copy that could not be
  // completed is removed again; the source is never touched. Exit, the one button the
  // guard lets through, requests the guard's Abort: the command ends at once and the
  // window closes, while the job, let go of, removes the copy it stopped on the way and
  // tells its closing message once it has ended.
  void Command8_Click();   // clone the selected scenario
  void Command9_Click();   // clone the selected route
  // ---- track, template, properties, terrain and description commands -------------------
  // The two track commands put Networks\Tracks.bin through the converter into the work
  // folder (kTrackWorkFolder) and back under the command's busy guard, the conversions
  // and the read of the XML off the window's thread (converter::ToXmlWhileBusy,
  // ToBinWhileBusy, with what the first conversion kept; the raise's edit there too, the
  // speed limit's after its question), and put the new file in place
  // with its backup (converter::ReplaceWithBackupOrAsk); a failing step leaves the
  // route's file as it was and says why.
  void Command7_Click();   // raise or lower all track of the selected route
  // One speed limit for all track of the selected route; returns the route's Tracks.bin
  // it worked on (empty when no route was selected or the window was busy).
  std::string Command20_Click();
  void Command18_Click();  // converter check of the selected scenarios' properties
  void Command25_Click();  // the route template's browse filtering
  void mnuTex_Click();     // the selected route's MixMap folder to the terrain clearer
  void Command24_Click();  // the description page of the selected route
  // Connects and enables the controls of these commands (the window calls it once).
  void AttachTrackTools();

  // ---- route list ----------------------------------------------------------------------
  int RouteRowCount() const;
  std::string RouteRow(int index) const;  // the row's own text, name TAB folder
  // The route the user selected, found by the folder in its row; nothing when no row is
  // selected or the row names no folder.
  struct Route {
    std::string name;    // the row's name, blanks at its ends trimmed
    std::string folder;  // the folder name under Content\Routes
    std::string path;    // the full route folder
  };
  std::optional<Route> SelectedRoute() const;

  // ---- commands run one at a time ---------------------------------------------------------
  bool Busy() const { return busy_; }
  bool StopRequested() const { return stopRequested_; }
  // Called by the window when a close it asked for may go ahead.
  std::function<void()> CloseWhenIdle;
  // A test's seam: called as the walk of every route (the two print lists) starts a
  // route's step, the moment a close of the window lands.
  RouteIndexStep RouteStarted;

  const RouteWindowControls& Controls() const { return c_; }
  // True when the window serves "Package Route" (its opener's request).
  bool PackageRoute() const { return request_.packageRoute; }

  // The window's own values (routetools/RouteWindowState.h): what its load builds and its
  // commands share, what the current scan and the texture finder have found.
  frmDelRouteState& State() { return state_; }
  RouteScanState& ScanState() { return scan_; }
  RouteCheckState& CheckState() { return check_; }

 private:
  // Runs `body` as the window's one running command; false when another one (of this
  // window or any other under a busy guard) runs.
  bool RunCommand(const std::function<void()>& body);
  // The busy guard of a command: only Exit (which asks the command to stop) takes input;
  // a close of the window asks the command to stop as Exit does.
  ui::BusyScope HoldInput();
  ui::BusyScope::Options HoldOptions();
  // While the returned value lives, Exit also asks `busy`'s Abort, so a walk running as
  // a job stops at its next file even before the window takes its next step.
  std::unique_ptr<QObject> ExitStopsTheWalk(ui::BusyScope& busy) const;
  void AddRouteRow(const std::string& row);
  void ApplyCaptions();
  void ApplyButtonSet();
  void ClearListing();
  // The selected route's scenarios into the grid. The scenario folders are listed first;
  // their properties files are read as a job, ahead on the pool (a read's failure handed
  // back with its text and raised in the scenario's turn), and the window takes each
  // scenario in folder order: its row in its class colour, the listing's steps and
  // messages and the Retry/Cancel question after a reported failure. Exit requests the
  // guard's Abort as well as the command's stop, so the walk ends at its next file.
  void ListScenarios();
  // The walk of the two text commands over every route row; `perScenario` gets each
  // scenario text with a DevString, `perRoute` the row after its scenarios. The route rows
  // are read first; the scenario folders are listed and their properties read ahead on
  // the pool in a job, taken in the rows' order on the window's thread (a missing
  // Scenarios folder told there). The grid's listed route stays as it was. False when
  // the walk was stopped.
  bool WalkAllRoutes(const std::function<void(const std::string& text)>& perScenario,
                     const std::function<void(const std::string& row)>& perRoute);
  void ShowReport(const std::string& text);

  RouteWindowControls c_;
  const RouteWindowRequest request_;
  bool busy_ = false;
  bool stopRequested_ = false;
  bool closeRequested_ = false;
  int listedRow_ = -1;  // the List1 row the grid was last filled from
  frmDelRouteState state_;
  RouteScanState scan_;
  RouteCheckState check_;
};
