#pragma once
// "Display Physics": a locomotive's physics values and those of its engine simulation,
// opened by the asset editor's two physics commands on one blueprint. It takes its
// inputs as a request when it is created (the asset editor opens it by its launcher row,
// `launch::Open("frmPhysics", launch::PhysicsRequest{…})`) and
// keeps its own copy of the blueprint's text, so another command never changes what it
// shows or saves; while it is open, a second physics command hands nothing over.
//
// Tab "Engine Data" (VSFG1) lists the blueprint's values, tab "Engine Simulation Data"
// (VSFG2) those of the engine simulation the blueprint names, read by the diesel and
// electric pass or the steam pass (the steam pass at load when the steam command opened
// the window). A number typed into a Data cell is written at once into the text the
// grid was filled from; each tab's "Save Changes" converts its text and puts it in place
// of the simulator's file with a numbered backup. The passes record the curve files
// (Curves()), which "Show Graphs" hands the graphs window with the locomotive's name and
// kind (frmGraphs::Request).
#include <QWidget>
#include <string>
#include <vector>

#include "physics/PhysicsText.h"
#include "platform/codec/SerzTypes.h"
#include "shell/WindowRequests.h"

class FlexGrid;
class QLabel;
class QPushButton;
class TabPages;

class frmPhysics : public QWidget {
  Q_OBJECT

 public:
  // What the opener hands over.
  using Request = launch::PhysicsRequest;
  explicit frmPhysics(const Request& request);

  TabPages* SSTab1 = nullptr;
  FlexGrid* VSFG1 = nullptr;  // the blueprint's values (tab 0)
  FlexGrid* VSFG2 = nullptr;  // the engine simulation's values (tab 1)
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;   // the blueprint's path
  QPushButton* Command1 = nullptr;  // Exit
  QPushButton* Command2 = nullptr;  // Add Simulation File to Grid (diesel and electric pass)
  QPushButton* Command3 = nullptr;  // Show Graphs
  QPushButton* Command4 = nullptr;  // Save Changes (blueprint)
  QPushButton* Command5 = nullptr;  // Save Changes (engine simulation)
  QPushButton* Command6 = nullptr;  // Steam Simulation

  void Form_Load();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  // The saves; true when the simulator's file was replaced.
  bool Command4_Click();
  bool Command5_Click();
  void Command6_Click();
  void VSFG1_CellChanged(long row, long col);
  void VSFG2_CellChanged(long row, long col);

  // What the window was handed when it was created, and the texts it holds now.
  const Request& Handed() const { return request_; }
  const std::string& BlueprintPath() const { return request_.blueprintPath; }
  bool Steam() const { return request_.steam; }
  const std::string& BlueprintXml() const { return blueprintXml_; }
  const std::string& EngineSimXml() const { return engineSimXml_; }
  const std::string& EngineSimPath() const { return engineSimPath_; }
  bool BlueprintChanged() const { return blueprintChanged_; }
  bool EngineSimChanged() const { return engineSimChanged_; }
  // The curve files this window's passes found, by name ("TractiveEffortVsSpeedPath" …):
  // a later pass sets the curves it finds and leaves the others.
  const physics::CurvePaths& Curves() const { return curves_; }

 private:
  // One grid and the text it was filled from.
  struct Sheet {
    FlexGrid* grid = nullptr;
    std::string* text = nullptr;
    bool* changed = nullptr;
    std::vector<physics::Row> rows;  // the grid's rows below its heading, in order
  };
  static void Format(FlexGrid& grid);
  static void AddRows(Sheet& sheet, const std::vector<physics::Row>& rows);
  void ReportFill(const physics::Fill& fill, const std::string& what);
  void RunPass(bool steam, const char* name);
  // Hands the open graphs window (if any) the curves found so far.
  void HandCurvesToOpenGraphs() const;
  void WriteBack(Sheet& sheet);
  bool Save(const std::string& text, const serz::Kept& kept, const std::string& workStem, const std::string& target);

  const Request request_;
  std::string blueprintXml_;
  std::string engineSimPath_;  // from the blueprint's EngineSimulationContainer
  std::string engineSimStem_;  // its file name up to and including the "."
  std::string engineSimXml_;
  serz::Kept engineSimKept_;   // what its conversion kept of the engine simulation, for its save
  bool blueprintChanged_ = false;
  bool engineSimChanged_ = false;
  Sheet blueprintSheet_, engineSimSheet_;
  physics::CurvePaths curves_;
};
