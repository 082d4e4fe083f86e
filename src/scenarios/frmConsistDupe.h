#pragma once
// "Compare Consists": the consists of two scenarios side by side. The window lists the
// installed routes as the scenario browser does; a press on a route lists its scenarios.
// "List Consists in Selected #1" / "#2" convert the selected scenario and add the list
// of its consists (service name, then each vehicle's name) to pane #1 or #2; the panes
// keep what they hold until a clear button empties them. It also offers the browser's
// removal of empty consists for its selected scenario.
//
// Its routes, route folder and listed folder names are its own: a listing here changes
// none of what the browser and the scenario editor read later.
#include <QWidget>
#include <string>
#include <vector>

#include "scenarios/ScenarioBrowser.h"

class FlexGrid;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmConsistDupe : public QWidget {
  Q_OBJECT

 public:
  frmConsistDupe();  // loads the window: the captions and the route list
  ~frmConsistDupe() override;

  void Form_Load();
  // The scenario listing of route row `row` of List1 (a data row); the listing of the
  // route listed last when `row` is -1.
  void Command1_Click(long row = -1);
  void List1_MouseDown(int button);  // the row under the mouse (List1->MouseRow())
  void Command5_Click();  // List Consists in Selected #1
  void Command2_Click();  // List Consists in Selected #2
  void Command4_Click();  // Clear List #1
  void Command6_Click();  // Clear List #2
  void Command8_Click();  // Clear Both
  void Command3_Click();  // Delete Empty Consists from Selected Scenario
  void Command9_Click();  // Exit

  // The folder name of the first selected scenario row; empty when none is selected or
  // the row names no listed scenario.
  std::string SelectedScenarioName() const;
  // The text of pane `which` (1 or 2), lines ending in CR LF.
  const std::string& PaneText(int which) const { return paneText_[which == 1 ? 0 : 1]; }
  // The scenario folder the window worked on last (listed or repaired); empty before any.
  const std::string& LastScenarioFolder() const { return scenarioFolder_; }

  FlexGrid* List1 = nullptr;  // routes: "Route Name", "Folder Name", "Index" (hidden)
  FlexGrid* List3 = nullptr;  // scenarios: "Scenario Name", "Folder Name", "Index" (hidden), "Size"
  QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
  QLabel *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
         *Label11 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QPlainTextEdit *RTB1 = nullptr, *RTB2 = nullptr;  // list #1, list #2 (read only)
  QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
              *Command5 = nullptr, *Command6 = nullptr, *Command8 = nullptr, *Command9 = nullptr;

 private:
  void BuildControls();
  // Lists the consists of the selected scenario into pane `which` (1 or 2) through its
  // own work file.
  void ListSelected(int which, const char* procedure);
  // Adds the consist list of a scenario's XML text to pane `which`.
  void ListConsists(int which, const std::string& text);
  void Clear(int which);
  std::string ScenarioFolderOf(const std::string& name) const;

  std::vector<browser::RouteRow> routes_;   // the routes the "Index" column of List1 points at
  std::vector<std::string> listedFolders_;  // the folder names the "Index" column of List3 points at
  std::string scenariosFolder_;             // the listed route's Scenarios folder
  std::string scenarioFolder_;              // the scenario folder worked on last
  long listedRoute_ = -1;
  std::string paneText_[2];  // what RTB1 and RTB2 show
};
