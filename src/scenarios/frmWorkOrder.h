#pragma once
// "Work Order": the player's service of one scenario as a text the user reads, formats
// (font, size and colour of the selected text), prints and saves as plain text. The
// report is built once, as the window opens, from the scenario browser's request.
#include <QWidget>
#include <string>

#include "scenarios/ScenarioRequest.h"

class QComboBox;
class QPushButton;
class QTextEdit;

class frmWorkOrder : public QWidget {
  Q_OBJECT

 public:
  using Request = ScenarioRequest;
  explicit frmWorkOrder(Request request);
  ~frmWorkOrder() override;

  // Shows the window for the scenario `request` names, loading it when it is not open;
  // an open window is only brought forward with the report it shows.
  static frmWorkOrder* Open(Request request);
  const Request& Handed() const { return request_; }

  void Form_Load();
  void Command1_Click();  // Print
  void Command3_Click();  // Save
  void Command2_Click();  // Exit
  // A choice from a box's list, by its list position.
  void cmbFontColor_Click(int index);
  void cmbFontName_Click(int index);
  void cmbFontSize_Click(int index);
  // The boxes follow the format of the text box's selection.
  void RTB1_SelChange();

  // The report as plain text, lines ended by CR LF.
  std::string ReportText() const;

  QTextEdit* RTB1 = nullptr;
  QComboBox* cmbFontColor = nullptr;
  QComboBox* cmbFontName = nullptr;
  QComboBox* cmbFontSize = nullptr;
  QPushButton* Command1 = nullptr;  // Print
  QPushButton* Command3 = nullptr;  // Save
  QPushButton* Command2 = nullptr;  // Exit

 private:
  void BuildControls();
  const Request request_;
  bool loaded_ = false;
};
