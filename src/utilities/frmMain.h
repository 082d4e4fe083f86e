#pragma once
// "Identify Object" (the window's own name is frmMain, though it is not the main window):
// the user enters a blueprint name as the simulator's files name it ("Class66.xml") and
// a folder of the asset tree; every blueprint file of that name below it (Class66.bin,
// letter case aside) is converted and listed with its provider, product, path inside
// the product, display name in the user's language and category. Each scan adds its
// rows below the earlier ones until Clear. The scan button reads "Stop" while a scan
// runs and stops it; Exit stops a running scan, then closes.
#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class FlexGrid;
class cScanPath;

class frmMain : public QWidget {
  Q_OBJECT

 public:
  frmMain();
  ~frmMain() override;

  void cmdBrowse_Click();
  void cmdScan_Click();
  void txtAsset_KeyDown(int keyCode);
  void Command1_Click();  // Exit
  void Command2_Click();  // Clear
  bool Scanning() const { return scan_ != nullptr; }

  // The display name of a blueprint text in `language`: the text of the first element
  // of that name, decoded for display; "No Name" when it is empty, "" when there is none.
  static std::string GetName(const std::string& xml, const std::string& language);
  // The category of a blueprint text, a leading "e" dropped (eWagon gives Wagon); "" when
  // it has none.
  static std::string GetCategory(const std::string& xml);
  // Provider, product and the path inside the product of a file below a whole folder
  // named Assets; all empty when the path holds no such folder.
  struct AssetPlace {
    std::string provider, product, rest;
  };
  static AssetPlace PlaceOf(const std::string& path);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* txtPath = nullptr;
  QLineEdit* txtAsset = nullptr;
  QComboBox* cboMask = nullptr;
  QPushButton* cmdBrowse = nullptr;
  QPushButton* cmdScan = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  FlexGrid* lstFiles = nullptr;

 private:
  void Form_Load();
  void SP_FileMatch(const std::string& name, const std::string& folder);
  void Scan(const std::string& folder);

  cScanPath* scan_ = nullptr;   // the running scan, or none
  std::string blueprintName_;  // the file name searched for, formed as a scan starts
  bool closeAfterScan_ = false; // Exit was pressed during a scan
};
