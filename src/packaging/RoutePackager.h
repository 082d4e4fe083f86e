#pragma once
// The route window's packaging commands, attached to its controls from here:
//   OKButton  (package mode) "Package Selected Route": the selected route's folder
//             (without Scenarios.bin), its template's TemplateRoutes and RouteMarkers
//             folders and the installer Quarnel.exe into <program folder>\<route name>,
//             then the offer to add its assets;
//   Command16 "Package this routes Assets": every file of the route check's four saved
//             reports and a non-Kuju terrain's Environment folder into the same package,
//             then the zip window;
//   mnuCRF    "Make Asset Folder": the same files into <SimulatorPath>\Assets_<name>;
//   Command5  "Add to Package": the selected scenario's copy line, its stock examined
//             (a job, "&Abort" let through: a stopped scenario is not added);
//   Command6  "Process Package": the recorded scenario lines (and the light models when a
//             vehicle needs them) run into <program folder>\<package>, the installer
//             as Pellowin.exe, then the zip window.
// Copies run on a worker under the window's busy guard, "&Abort" let through and seen
// between files; what was copied stays. Names made from route and scenario names go
// through routescan::SafeReportName.
#include <string>

class frmDelRoute;
class RouteStock;
class RouteWindow;
struct RouteWindowControls;

// What "Add to Package" recorded and "Process Package" has not run yet: the copy lines,
// and the package they copy into (named by the first scenario added to this window).
struct ScenarioPackagerState {
  std::string PackageBatchText;
  std::string Package;
};

class RoutePackager {
 public:
  RoutePackager(RouteWindow& window, RouteStock& stock);

  // Connects and enables the five controls (the window's attach step).
  void Attach();
  static void AttachTo(frmDelRoute& window);
  // The packager attached to `window` (null when none is), and what its scenario package
  // holds so far: for tests.
  static const RoutePackager* Of(const frmDelRoute& window);
  const ScenarioPackagerState& Recorded() const { return recorded_; }

  void OKButton_Click();  // package mode
  void Command16_Click();
  void mnuCRF_Click();
  void Command5_Click();
  void Command6_Click();

 private:
  RouteWindow& window_;
  RouteStock& stock_;
  const RouteWindowControls& c_;
  // Each route window packages scenarios into a package of its own: nothing recorded for
  // an earlier window's package runs here.
  ScenarioPackagerState recorded_;
};
