#pragma once
// "Select Temp Folder": empties the simulator's own Temp folder. It lists what Temp holds
// (the folder list stays inside Temp) and deletes the files the user selects in the
// folder shown, or Temp whole, which it then makes again; it closes after either.
// Neither delete asks first; what could not be deleted stays, the rest goes, and the
// closing message names each file that stayed with the system's reason. Opened modal from Scenarios > "Clear Railworks\Temp"
// through `frmFolder6::Open`, which says so and opens nothing when there is no Temp
// folder to clear.
#include <QWidget>
#include <string>

#include "platform/widgets/DirListBox.h"

class QLineEdit;
class QPushButton;

class frmFolder6 : public QWidget {
  Q_OBJECT

 public:
  frmFolder6();

  // The menu entry's show: the window, or a message when the simulator folder is not set
  // or holds no Temp folder.
  static void Open(bool modal);
  // The folder the window clears: the simulator folder's Temp.
  static std::string TempFolder();

  void Drive1_Change();
  void Dir1_Change();
  void Command1_Click();  // Delete Selected
  void Command2_Click();  // Delete All
  void Command3_Click();  // Exit

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;

 private:
  void Form_Load();
  std::string temp_;  // fixed when the window loads
};
