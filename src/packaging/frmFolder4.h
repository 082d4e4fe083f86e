#pragma once
// "Package Reskins": packages a reskin (an asset folder copied from a base folder and
// changed in part) without the files it shares byte for byte with its base. Process
// copies the reskin folder into the package <program folder>\<package> (mirroring
// the simulator's tree from the simulator folder's name down), takes out every file equal
// to its base file, and appends to <package>\<simulator folder's name>\Assets\InstallMe.bat
// a Copy line that makes it again at install time from the user's own base file; it
// appends the instructions to <package>\ReadMe.txt, puts the asset installer Pellowin.exe
// there and offers the zip window.
//
// Both folders must lie inside the simulator's Assets folder and apart from each other.
// The copy and both walks run on a worker while the window stays painted. The package of
// one opening is the window's own (frmFolder4State); the reskin folder last clicked
// outlives it (ReskinPackageFolder, PackagingShared.h).
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "packaging/ReskinPackage.h"
#include "platform/widgets/DirListBox.h"

class QLabel;
class QLineEdit;
class QPushButton;

// One opening of the reskin packager.
struct frmFolder4State {
  std::string ReskinText;    // the reskin folder Process works on
  std::string Package;       // the package's name, from the first Process after the window opened
  std::string PackagePath;   // <program folder>\<Package>, set by Process
  std::string AssetsRoot;    // <SimulatorPath>\Assets, set as the window opens
  std::vector<BaseFile> BaseFiles;  // the base tree, rebuilt by every Process
  std::string CopyLines;            // the InstallMe.bat lines of one Process
  // Each reskin processed into the package since the window opened, with its copy lines
  // of its last Process: what InstallMe.bat holds.
  std::vector<std::pair<std::string, std::string>> PackagedReskins;
};

class frmFolder4 : public QWidget {
  Q_OBJECT

 public:
  // The menu entry hands the mode it opens in: true starts both folder lists at the
  // simulator's Assets folder.
  struct Request {
    bool assetsFolderMode = false;
  };
  frmFolder4() : frmFolder4(Request{}) {}
  explicit frmFolder4(const Request& request);
  const Request& Handed() const { return request_; }
  // This opening's package, its last Process's base tree among it (for tests).
  const frmFolder4State& State() const { return S; }

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;  // the reskin folder
  QLineEdit* Text1 = nullptr;
  ui::DirListBox* Dir2 = nullptr;  // the base folder
  QLineEdit* Text2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command5 = nullptr;  // Process
  QPushButton* Command2 = nullptr;  // Exit

  void Form_Load();
  void Drive1_Change();
  void Dir1_Click(const std::string& clickedPath);
  void Dir2_Click(const std::string& clickedPath);
  void Command5_Click();  // Process
  void Command2_Click();  // Exit

  // The folders the two boxes show (internal paths): Process packages the first and
  // compares with the second.
  const std::string& ReskinShown() const { return text1Path_; }
  const std::string& BaseShown() const { return text2Path_; }

 private:
  void ShowInText1(const std::string& path);
  void ShowInText2(const std::string& path);
  // Refuses folders Process cannot package, with a message; true when both will do.
  bool FoldersWillDo(const std::string& reskin, const std::string& base);
  Request request_;
  frmFolder4State S;
  std::string text1Path_, text2Path_;
};
