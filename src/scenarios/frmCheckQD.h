#pragma once
// The Quick Drive checker: checks the Quick Drive consists or fragments below a folder for
// vehicles that are not there (a report lists them), lists every Quick Drive consist of
// the asset tree as a spreadsheet, saves either grid, and opens a consist of the check
// grid in the Quick Drive consist editor. Opened modeless from Route Building Tools >
// "Check QD consists and fragments".
//
// The scans walk the tree on a worker (cScanPath) under a busy guard: the window's other
// commands wait, and Abort ends the scan keeping the rows found. The checker's work files
// lie in a work folder of its own, emptied when the window opens.
#include <QWidget>
#include <functional>
#include <string>
#include <unordered_map>

class FlexGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class cScanPath;

namespace ui {
class DirListBox;
class DriveListBox;
}  // namespace ui

class frmCheckQD : public QWidget {
  Q_OBJECT

 public:
  frmCheckQD();
  ~frmCheckQD() override;

  // The work folder's owner name below TempFiles.
  static constexpr const char* kWorkFolder = "QuickDriveCheck";

  // ---- controls --------------------------------------------------------------------
  QPushButton* Command1 = nullptr;  // Check all QD Consists
  QPushButton* Command2 = nullptr;  // Check all QD Fragments
  QPushButton* Command7 = nullptr;  // List All QD Consists
  QPushButton* Command6 = nullptr;  // Edit selected QD consist
  QPushButton* Command4 = nullptr;  // Clear Grid
  QPushButton* Command5 = nullptr;  // Save Grid
  QPushButton* Command8 = nullptr;  // Save Spreadsheet
  QPushButton* Command3 = nullptr;  // Exit
  QPushButton* cmdAbort = nullptr;  // ends a running scan
  QLineEdit* Text1 = nullptr;       // the file pattern
  QLineEdit* Text2 = nullptr;       // the folder the checks scan
  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  FlexGrid* Grid1 = nullptr;        // the check grid
  FlexGrid* Grid2 = nullptr;        // the spreadsheet grid
  QLabel* Label1 = nullptr;         // rows of the consist check
  QLabel* Label2 = nullptr;         // rows of the fragment check
  QLabel* Label3 = nullptr;         // rows of the listing

  // ---- handlers --------------------------------------------------------------------
  void Drive1_Change();
  void Dir1_Change();
  void Command1_Click();  // Check all QD Consists
  void Command2_Click();  // Check all QD Fragments
  void Command7_Click();  // List All QD Consists (each time the whole list, once)
  // Edit selected QD consist: the consist selected in the list of all QD consists when it
  // is shown, else the one selected in the check grid; with none selected it says so.
  void Command6_Click();
  void Command4_Click();  // Clear Grid
  void Command5_Click();  // Save Grid
  void Command8_Click();  // Save Spreadsheet

  // The missing vehicles of the last scan, one block of lines each (empty at its start).
  const std::string& MissingText() const { return missingText_; }
  // True after a consist check or a listing started, false after a fragment check.
  bool ConsistsListed() const { return consistsListed_; }
  // Called after a scan added a row to a grid (the row's number), for a test to act
  // while the scan runs.
  std::function<void(long row)> RowAdded;

 private:
  enum class Scan { Consists, Fragments, Listing };
  void BuildControls();
  void Form_Load();
  void RunScan(Scan scan, std::string folder);
  void CheckFile(Scan scan, const std::string& name, const std::string& folder);
  void ListFile(const std::string& name, const std::string& folder);
  void ShowGrid(bool spreadsheet);
  // Opens the consist editor on the file `grid`'s row names in `pathColumn`.
  void EditRow(FlexGrid* grid, long row, long pathColumn);
  void SaveGridAs(FlexGrid* grid, const char* filter, bool spreadsheet);
  void SetCount(QLabel* label, const FlexGrid* grid);
  void AddRow(FlexGrid* grid, const std::string& row, QLabel* count);

  std::string missingText_;
  bool consistsListed_ = false;
  cScanPath* scanner_ = nullptr;  // while a scan runs
  std::string workXml_;           // the converter's work file, when a converter program runs
  int converterKind_ = 0;         // converter::Kind of the running scan
  // Whether each vehicle file a scan has asked about is there: the consists of a product
  // name the same few vehicles over and over, and a scan changes no file.
  std::unordered_map<std::string, bool> vehicleThere_;
};
