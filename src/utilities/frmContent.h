#pragma once
// The content lister: the content files of routes in a grid, one row a file, with the
// route's and the scenario's display names beside the path parts. The user picks a
// folder (a route folder or the routes folder itself) and a mask and presses "Add to
// List", or "Find Zero Length Files" for the files of at most one byte; both scans walk
// the tree on a few workers, which make the rows too, and append the rows in the walk's
// order. The list can be searched, narrowed to the matches, selected, saved and loaded
// (comma text, tab text, Excel), printed, and the files of the selected rows deleted; a
// double-click opens a row's file in the content editor. Opened modeless from
// Assets/Content > "Content Editor".
//
// A row found by a scan keeps the full path of its file (the grid's row data): opening,
// handing over and deleting use it. A row loaded from a list file names its file below
// the simulator's routes folder, and only when its cells are plain names.
#include <QMainWindow>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "utilities/ContentListing.h"

class FlexGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ui {
class DirListBox;
class DriveListBox;
}  // namespace ui

class frmContent : public QMainWindow {
  Q_OBJECT

 public:
  frmContent();
  ~frmContent() override;

  // The grid's column names, in grid order (also the "In Column" choices).
  static const std::array<const char*, 7> kColumns;

  // ---- controls --------------------------------------------------------------------
  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  QLineEdit* Text2 = nullptr;       // the folder to scan
  QComboBox* Text1 = nullptr;       // the file mask
  QPushButton* Command1 = nullptr;  // Add to List
  QPushButton* Command10 = nullptr; // Find Zero Length Files
  FlexGrid* VSFG1 = nullptr;
  QLabel* Label5 = nullptr;         // number of data rows
  QLabel* Label11 = nullptr;        // number of selected rows
  QLabel* Label8_0 = nullptr;       // "Total Items:"
  QLabel* Label8_1 = nullptr;       // "Selected Items:"
  QLabel* Label1 = nullptr;
  QLabel* Label7 = nullptr;         // "Filter"
  QGroupBox* Frame1 = nullptr;      // Hide Columns
  std::array<QCheckBox*, 7> Check2{};
  QLineEdit* Text6 = nullptr;       // the find text
  QComboBox* Combo1 = nullptr;      // In Column
  QPushButton* Command14 = nullptr; // Find
  QPushButton* Command8 = nullptr;  // Show All
  QPushButton* Command15 = nullptr; // Select All
  QPushButton* Command16 = nullptr; // Unselect All
  QPushButton* Command11 = nullptr; // Load List
  QPushButton* Command3 = nullptr;  // Save List
  QPushButton* Command18 = nullptr; // Restore
  QPushButton* Command5 = nullptr;  // Clear List
  QPushButton* Command2 = nullptr;  // Print List
  QPushButton* Command6 = nullptr;  // Delete Selected
  QPushButton* Command4 = nullptr;  // Exit
  QMenu* mnuFiles = nullptr;
  QAction* mnuExit = nullptr;

  // ---- handlers --------------------------------------------------------------------
  void Drive1_Change();
  void Dir1_Change();
  void Text1_Change();
  void Command1_Click();   // Add to List
  void Command10_Click();  // Find Zero Length Files
  void Check2_Click(int index);
  void VSFG1_DblClick();
  void VSFG1_MouseDown(int button);
  void Command14_Click();  // Find (F3 on the button runs it again)
  void Command8_Click();   // Show All
  void Command15_Click();  // Select All
  void Command16_Click();  // Unselect All
  void Command11_Click();  // Load List
  void Command3_Click();   // Save List
  void Command18_Click();  // Restore
  void Command5_Click();   // Clear List
  void Command2_Click();   // Print List
  // Delete Selected: the selected rows' paths are read first (a row with no path cells
  // ends the command there); the files are then deleted one after another off the
  // window's thread (walkjob::Run), a loaded row's link test (paths::ResolvesInside the
  // routes folder) made there too, and each row's outcome taken in row order.
  void Command6_Click();

  // The file a data row stands for: the path its scan found, else (a loaded row) the
  // path its cells name below the routes folder; empty when it names none.
  std::string RowPath(long row) const;
  // The simulator's routes folder (internal, ending in "\"), fixed at load.
  const std::string& RoutesBaseFolder() const { return routesBaseFolder_; }
  // The search expression Find and Show All use for a find text.
  static std::string SearchPattern(const std::string& findText);
  // How many properties files the last scan read (each route's and scenario's once).
  long PropertiesFilesRead() const { return propertiesRead_; }
  // The file pattern of the last scan ("*.*" for Find Zero Length Files).
  const std::string& ScanMask() const { return scanMask_; }
  // Called off the window's thread after each selected row's file of "Delete Selected"
  // (its place among the rows taken, the walk's stop flag): lets a test hold the walk.
  std::function<void(std::size_t row, const std::atomic<bool>& stop)> DeleteFileDone;

 private:
  void Form_Load();
  void BuildControls();
  // Runs a scan of Text2's folder: `mask` as the filter, `maximumSize` 0 for any size.
  // True when the scan was stopped (a close of the window) before it had walked the tree.
  bool Scan(const std::string& mask, int32_t maximumSize);
  // Makes, numbers and adds a found file's row (kRow) from the part its folder gives on
  // the walk's threads and its name (its cells moved into the grid), or tells why it has
  // none (kInvalid).
  void AddFoundFile(contentlist::Found::Kind kind, const contentlist::FolderRow* folder, const std::string& name,
                    const std::string& path);
  // Find's search from the search row; the row found (or -1). False when the find text
  // is no valid expression (said to the user).
  bool FindNext(long& found);
  void UpdateTotal();
  void UpdateSelected();
  void LoadListFile(const std::string& file);

  std::string routesBaseFolder_;
  long rowCounter_ = 0;
  // A row's texts as they are made, before they move into the grid.
  std::array<std::string, 7> rowCells_;
  std::string rowPath_;
  bool removalPending_ = false;
  bool fromZeroLengthScan_ = false;  // the list came from "Find Zero Length Files"
  std::string scanMask_;             // see ScanMask()
  long searchColumn_ = 0;
  long searchNextRow_ = 0;
  std::string lastListFile_;
  long propertiesRead_ = 0;
};
