#pragma once
// "Select your Developer Folder": in developer-folder mode the user picks a parent
// folder (the lists start at the simulator's Source folder), names a new folder and
// Confirm builds the developer folder set in it, then offers the same set in the
// matching folder of the Assets tree. In backup-folder mode (Options > "Railworks
// Backup Path") Confirm makes the folder in the path box the backup folder
// (BackupFolder); closing the window without Confirm keeps the one there was.
// Opened modal with its mode as the request:
//   ui::ShowModal<frmFolder>(frmFolder::Request{.mode = frmFolder::kBackupFolderMode});
#include <QWidget>

#include "platform/widgets/DirListBox.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmFolder : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBackupFolderMode = 4;
  struct Request {
    int mode = 0;  // kBackupFolderMode, or any other value for the developer folders
  };

  frmFolder();  // the developer folders
  explicit frmFolder(const Request& request);

  void Drive1_Change();
  void Dir1_Change();
  void Command1_Click();  // Confirm

  bool BackupMode() const { return mode_ == kBackupFolderMode; }

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  QLineEdit* Text1 = nullptr;  // the chosen folder
  QLabel* Label1 = nullptr;
  QLineEdit* Text2 = nullptr;  // the new folder's name
  QPushButton* Command1 = nullptr;

 private:
  void Form_Load();
  std::string PathBox() const;
  int mode_ = 0;
};
