#pragma once
// "Select Route": the scenario browser, the way into the scenario editor and the other
// scenario windows. It lists the installed routes by display name; a press on a route
// lists that route's scenarios with their sizes, each name in the colour of its class.
// Its buttons act on the scenarios selected there: hand one over to the window that
// works on it, keep and restore the simulator's save file and start the simulator,
// revert a scenario to its first backup, delete scenarios, show the scenario folders
// without properties, cut the empty consists out of a scenario and make career or
// timetable scenarios standard.
//
// The window keeps its own copy of the routes and the folder names it listed, so its
// commands act on the rows it shows even when another window rebuilds the shared lists
// (ScenarioListText …), which it fills as well.
#include <QWidget>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "scenarios/ScenarioBrowser.h"
#include "scenarios/ScenarioRepair.h"
#include "scenarios/ScenarioRequest.h"

class FlexGrid;
class QGroupBox;
class QLabel;
class QPushButton;
class frmListRS;

namespace ui {
class DirListBox;
class FileListBox;
}  // namespace ui

class frmShowRoutes : public QWidget {
  Q_OBJECT

 public:
  frmShowRoutes();  // loads the window: the captions and the route list
  ~frmShowRoutes() override;

  // The window's work folder below TempFiles (workfolder::): the scenario files a
  // hand-over converts.
  static constexpr const char* kWorkFolder = "ScenarioBrowser";

  // The windows a scenario is handed over to.
  enum class HandOverKind { Edit, Details, WorkOrder };

  void Form_Load();
  // The scenario listing of route row `row` of List1 (a data row); the listing of the
  // route listed last when `row` is -1.
  void Command1_Click(long row = -1);
  void List1_MouseDown(int button);  // the row under the mouse (List1->MouseRow())
  void List3_MouseDown();
  void Command2_Click();   // deselects the route rows
  void Command10_Click();  // Edit Selected Scenario
  void Command7_Click();   // Display Details of Selected Scenario
  void Command12_Click();  // Display Work Order
  void Command15_Click();  // Show Saved Copies of Selected Scenario
  void Command4_Click();   // Save CurrentSave.bin As
  void Command5_Click();   // Overwrite CurrentSave.bin with Selected file
  void Command6_Click();   // Run RailWorks using selected Save file
  void Command3_Click();   // Revert to Default for selected Scenario
  // Delete Selected Scenario(s): the selected rows' folders inside the listed Scenarios
  // folder, deleted one after another off the window's thread (walkjob::Run); a failure
  // is reported in its folder's turn and the walk goes on, the guard's Abort ends it
  // before its next folder, and the listing is made again.
  void Command8_Click();
  void Command11_Click();  // Remove Empty Consists from selected Scenario
  void Command14_Click();  // Make Selected Career Scenarios 'Standard'
  void Command16_Click();  // Make Selected Timetable Scenarios 'Standard'
  void Command13_Click();  // Show Invalid Scenarios
  void Command9_Click();   // Exit

  // The hand-over of the selected scenario to the window that `show` opens: its folder,
  // route and texts read into one request, then `show(request)`. The buttons pass the
  // show function of their window. The scenario the editor has open is handed over as
  // the editor holds it, with its edits (to the editor itself: only brought forward);
  // another one only once the editor has closed (it asks about unsaved changes). Under
  // a busy guard ScenarioProperties.xml is read, Scenario.bin (and for the work order
  // ScenarioNetworkProperties.bin) converted into kWorkFolder on a worker (work::Run)
  // and its XML read with the record the conversion kept; the details ask first whether
  // loose consists are listed. Nothing is handed over unless every file was read.
  void HandOver(HandOverKind kind, const std::function<void(ScenarioRequest)>& show);

  // The selected-scenario lookup: the folder name of the first selected scenario row,
  // empty when no row is selected or the row names no listed scenario.
  std::string SelectedScenarioName() const;
  // The folder names of every selected scenario row, in row order.
  std::vector<std::string> SelectedScenarioNames() const;
  // The scenario folder of a listed folder name.
  std::string ScenarioFolderOf(const std::string& name) const;

  // Called off the window's thread after each folder "Delete Selected Scenario(s)" has
  // deleted (its place among the folders, the walk's stop flag): lets a test hold the walk.
  std::function<void(std::size_t folder, const std::atomic<bool>& stop)> DeleteFolderDone;
  // Called off the window's thread after each row of a route's scenario listing (the rows
  // so far, the listing's stop flag): lets a test hold the listing.
  std::function<void(std::size_t rows, const std::atomic<bool>& stop)> ScenarioListed;

  FlexGrid* List1 = nullptr;  // routes: "Route Name", "Folder Name", "Index" (hidden)
  FlexGrid* List3 = nullptr;  // scenarios: "Scenario Name", "Folder Name", "Index" (hidden), "Size"
  QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label2 = nullptr;
  QLabel *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
         *Label11 = nullptr;
  QGroupBox* Frame1 = nullptr;
  ui::FileListBox* File2 = nullptr;  // saved copies; lists nothing until Show Saved Copies
  QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
              *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr,
              *Command9 = nullptr, *Command10 = nullptr, *Command11 = nullptr, *Command12 = nullptr,
              *Command13 = nullptr, *Command14 = nullptr, *Command15 = nullptr, *Command16 = nullptr;

  // The route listed last (its folder and display name), and its Scenarios folder; empty
  // before a listing.
  const std::string& RouteFolder() const { return routeFolder_; }
  const std::string& RouteName() const { return routeName_; }
  const std::string& ScenariosFolder() const { return scenariosFolder_; }
  // The scenario folder the window worked on last: handed over, shown with its saved
  // copies, repaired or deleted; empty before any.
  const std::string& LastScenarioFolder() const { return scenarioFolder_; }
  // The scenario folders without properties that the latest listing found (full internal
  // paths, inside ScenariosFolder()): the rows Show Invalid Scenarios shows and the only
  // folders its "Delete Selected Folders" deletes; empty before a listing.
  const std::vector<std::string>& InvalidFolders() const { return invalidFolders_; }

 private:
  void BuildControls();
  void SetCaptions();
  void EnableScenarioCommands();
  long FirstSelectedScenarioRow() const;
  std::string NameOfRow(long row) const;
  // The folder the saved-copy commands work on (File2's), or empty after a message.
  std::string SavedCopiesFolder() const;
  void MakeStandard(repair::ClassChange change);
  // Gives each of `rows` the colour of its scenario's class as its properties file now
  // holds it (a row whose file names no known class keeps its colour).
  void ShowClassesOf(const std::vector<long>& rows);

  std::string routeFolder_;      // <SimulatorPath>\content\Routes\<route folder>
  std::string routeName_;        // its display name, handed on with its scenarios
  std::string scenariosFolder_;  // its Scenarios folder, once listed
  std::string scenarioFolder_;   // the scenario folder worked on last (LastScenarioFolder)
  long listedRoute_ = -1;        // the routes_ index listed last
  std::vector<browser::RouteRow> routes_;   // the routes the "Index" column of List1 points at
  std::vector<std::string> listedFolders_;  // the folder names the "Index" column of List3 points at
  std::vector<std::string> invalidFolders_;  // see InvalidFolders()
};

// "Delete Selected Folders" of the result grid while it shows the scenario folders
// without properties: deletes the folders the browser's listing recorded for the selected
// rows (never a path read back from the grid), one after another off the window's thread
// as Command8 does; success is told only when the walk reached every folder. The grid
// shows them modal over the open browser, whose listing it reads.
void DeleteInvalidScenarioFolders(frmListRS& window);
