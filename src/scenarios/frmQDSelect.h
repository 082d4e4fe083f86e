#pragma once
// "Set up new QD consist": what Build QD Consist asks before it writes a Quick Drive
// consist: the file name, the loco and display names, the engine type, whether the loco
// is drivable and which electric supply it has (offered only for Electric), the era, the
// consist type and the routes it may be driven on (every installed route whose
// RouteProperties.xml names it, listed under its folder name, which is its GUID).
//
// OK hands every value back in the shared Quick Drive values (scenarios/ConsistsShared.h)
// and closes; without a chosen route, or with a consist name that cannot be a file name,
// it says so and stays open. QDSetupCancelled is True unless the dialog ended with OK.
// Shown modal, created anew each time: `ui::ShowModal<frmQDSelect>()`.
#include <QWidget>
#include <array>
#include <string>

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
  void SetCaptions();
  void ListRoutes();
};
