#pragma once
// "Set up new QD consist": what Build QD Consist asks before it writes a Quick Drive
// consist: the file name, the loco and display names, the engine type, whether the loco
// is drivable and which electric supply it has (offered only for Electric), the era, the
// consist type and the routes it may be driven on (every installed route whose
// RouteProperties.xml names it, listed under its folder name, which is its GUID).
//
// OK hands every value back in its Result and closes; without a chosen route, or with a
// consist name that cannot be a file name, it says so and stays open (the values read so
// far are in the Result, which is not yet accepted). The Result is accepted only when the
// dialog ended with OK. Shown modal, created anew each time:
// `ui::ShowModalFor<frmQDSelect>()`.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "scenarios/QuickDriveText.h"

class FlexGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmQDSelect : public QWidget {
  Q_OBJECT

 public:
  frmQDSelect();

  struct Result {
    bool accepted = false;    // OK ended the dialog
    std::string consistName;  // the blueprint's file name
    // The names as typed (not yet encoded for XML), the flags "eTrue"/"eFalse", the
    // consist type as the blueprint holds it, the chosen routes' GUIDs in row order.
    quickdrive::ConsistValues values;
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  void Form_Load();
  void Combo1_Click();    // an engine type chosen from the list
  void Command1_Click();  // OK
  void Command2_Click();  // Cancel

  QLabel *Label = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label5 = nullptr;
  QLineEdit* Text3 = nullptr;                  // the consist name
  std::array<QLineEdit*, 2> Text1{};           // loco name, display name
  std::array<QLineEdit*, 2> Text2{};           // era start, era end
  QComboBox *Combo1 = nullptr, *Combo2 = nullptr;  // engine type, consist type
  QCheckBox* Check1 = nullptr;                 // drivable
  std::array<QCheckBox*, 3> Check2{};          // pantograph, third-rail shoe, fourth rail
  FlexGrid* List1 = nullptr;                   // the routes: name, folder, index (hidden)
  QPushButton *Command1 = nullptr, *Command2 = nullptr;

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
  void SetCaptions();
  void ListRoutes();
};
