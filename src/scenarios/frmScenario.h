#pragma once
// "Scenario Details": one scenario for reading. Its properties, whether it is a standard
// or a timetable scenario, and a two-column grid of every consist with its service,
// class, destination, origin (from the route's track index), times and driver
// instructions. A right press on a cell opens its text in a scrollable box whose edits
// go into the cell; the grid is saved as comma or tab text or an Excel file, or printed
// through the print preview. "Timetable Scenario" sets every instruction target of the
// handed-over scenario text to timetabled, in memory only.
//
// Everything is worked out once, as the window opens, from the scenario browser's
// request (the scenario's texts, whether loose consists are listed, and the route).
#include <QWidget>
#include <map>
#include <string>

#include "scenarios/ScenarioRequest.h"

class FlexGrid;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmScenario : public QWidget {
  Q_OBJECT

 public:
  using Request = ScenarioRequest;
  explicit frmScenario(Request request);
  ~frmScenario() override;

  // Shows the window for the scenario `request` names, loading it when it is not open;
  // an open window is only brought forward, with what it shows.
  static frmScenario* Open(Request request);

  // What the window was handed, and the scenario text it holds: the timetable switch
  // changes that text, and the scenario editor's when it has the same scenario open.
  const Request& Handed() const { return request_; }
  const std::string& ScenarioText() const { return request_.scenarioXml; }

  void Form_Load();
  void Command1_Click();  // Exit
  void Command2_Click();  // Save to Excel
  void Command3_Click();  // Print
  // A press on "Timetable Scenario" (index 1); "Standard Scenario" does nothing.
  void Option2_MouseDown(int index);
  // A right press on a cell (row, col) opens the scroll box over it.
  void VSFG1_MouseDown(int button, long row, long col);

  // The text of box Text1(index) (0 to 4, 7, 8 and 11).
  std::string Text1Value(int index) const;

  std::map<int, QLabel*> Label1;
  std::map<int, QWidget*> Text1;
  QRadioButton* Option2[2] = {nullptr, nullptr};
  QListWidget* List1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  FlexGrid* VSFG1 = nullptr;
  QPlainTextEdit* txtScroll = nullptr;
  QPushButton* Command2 = nullptr;  // Save to Excel
  QPushButton* Command3 = nullptr;  // Print
  QPushButton* Command1 = nullptr;  // Exit

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void SetCaptions();
  void PositionControl();
  void SetText1(int index, const std::string& text);

  Request request_;
  bool loaded_ = false;
};
