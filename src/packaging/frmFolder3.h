#pragma once
// "Package Assets": the user walks the simulator's asset tree, adds asset folders to a
// list and presses Process. The window copies every listed folder with its subfolders
// into the package <program folder>\<package>, mirroring the simulator's tree from
// the simulator folder's name down, by a batch of xcopy lines (do_read.bat in the
// work folder TempFiles\Packaging); puts the asset installer Pellowin.exe (a copy of Quarnel.exe) and its
// data file Pellowin.ggg into the package, and offers the zip window.
//
// Only folders inside the simulator's Assets folder are added. The package holds what the
// list shows: removing an entry drops its copy line, and every opening starts with an
// empty list. The package of one opening is the window's own (frmFolder3State, below);
// the folder last clicked outlives it (AssetPackageFolder, PackagingShared.h): a later
// opening finds it as this one left it.
#include <QWidget>
#include <string>
#include <vector>

#include "platform/widgets/DirListBox.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// One folder added to an asset package: what the list shows and the copy line that
// copies it at Process.
struct PackageEntry {
  std::string relative;  // the folder from the simulator folder's name down
  std::string line;      // its copy line, ending in CR LF
};

// One opening of the asset packager: what it adds to its package.
struct frmFolder3State {
  std::vector<PackageEntry> Entries;  // the list, in the order added (emptied as the window opens)
  std::string Package;                // the package's name, from the first folder added after the window opened
};

class frmFolder3 : public QWidget {
  Q_OBJECT

 public:
  // The menu entry hands the mode it opens in: true starts the folder list at the
  // simulator's Assets folder.
  struct Request {
    bool assetsFolderMode = false;
  };
  frmFolder3() : frmFolder3(Request{}) {}
  explicit frmFolder3(const Request& request);
  const Request& Handed() const { return request_; }

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;
  QLineEdit* Text2 = nullptr;  // the file list's pattern
  QLineEdit* Text1 = nullptr;  // the folder list's path
  QListWidget* List1 = nullptr;
  QLineEdit* Text3 = nullptr;
  QPushButton* Command1 = nullptr;  // Add to Package
  QPushButton* Command4 = nullptr;  // Remove from Package
  QPushButton* Command3 = nullptr;  // Process
  QPushButton* Command2 = nullptr;  // Exit

  void Form_Load();
  void Form_Resize();
  void Drive1_Change();
  void Dir1_Click(const std::string& clickedPath);
  void Text2_Change();
  void Command1_Click();  // Add to Package
  void Command4_Click();  // Remove from Package
  void Command3_Click();  // Process
  void Command2_Click();  // Exit
  const frmFolder3State& State() const { return S; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowFolder();
  void TakeFolder();  // the open folder becomes the source
  Request request_;
  frmFolder3State S;  // the package this opening adds to
};
