#pragma once
// "Build or Edit Consists": the simulator's saved consists (Content\ConsistTemplates.bin)
// in the consist grid VSFG, one row per vehicle (consecutive rows of one name form one
// consist, their names red and blue by turns), above the stock list VSFG1, filled from
// the stock index Reports\Index.csv (or another index, or a wagon pool) and sorted by
// Category, with the picture of the stock clicked. The user starts new consists (Add New
// Consist, Generate Consist) and adds stock to them by double-clicking it, renames,
// inserts, flips and deletes vehicles, and Save writes the whole file back with a
// numbered backup. Exit, or closing the window, asks while the grid holds unsaved
// changes.
//
// The window exists at most once; it is opened from the main menu with Open.
#include <QWidget>
#include <string>

#include "foundation/TypedText.h"
#include "scenarios/SavedConsists.h"

class FlexGrid;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace ui {
class ZoomPicture;
}

class frmConsistBuilder : public QWidget {
  Q_OBJECT

 public:
  frmConsistBuilder();
  ~frmConsistBuilder() override;

  // Shows the window: loads it (reads the saved consists and the stock index) when it is
  // not open, else brings it forward.
  static frmConsistBuilder* Open();

  void Form_Load();
  void Command2_Click();   // add the selected stock
  void Command3_Click();   // Next: the next stock whose name holds the search text
  void Command8_Click();   // Save
  void Command1_Click();   // Exit
  void Text1_Change();
  void Text1_KeyDown(int key);
  void VSFG1_Click();      // the picture of the stock clicked
  void VSFG1_DblClick();   // adds it
  void SuperPicCtl1_DblClick();
  void mnuPop1_Click();    // the Edit Consists menu opened
  void mnuSelIndex_Click();
  void mnuNew_Click();
  void mnuDel_Click();
  void mnuFlip_Click();
  void mnuInsert_Click();
  void mnuMulti_Click();
  void mnuRename_Click();
  void mnuPool_Click();
  void mnuGenCon_Click();
  void mnuClear_Click();

  // The window's state, read by tests.
  bool NewConsistMode() const { return newConsistMode_; }
  const std::string& NewConsistName() const { return newConsistName_; }
  const std::string& PendingStockRow() const { return pendingStockRow_; }
  long SearchRow() const { return searchRow_; }
  const std::string& IndexFilePath() const { return indexFilePath_; }
  bool SavedOnce() const { return savedOnce_; }
  // The grid changed since it was read or last saved.
  bool Modified() const { return modified_; }

  FlexGrid* VSFG = nullptr;   // the consists
  FlexGrid* VSFG1 = nullptr;  // the stock list
  QLineEdit* Text1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command8 = nullptr;
  ui::ZoomPicture* SuperPicCtl1 = nullptr;
  QMenuBar* menuBar = nullptr;
  QMenu *mnuFil = nullptr, *mnuPop1 = nullptr, *mnuBuild = nullptr;
  QAction *mnuSelIndex = nullptr, *mnuNew = nullptr, *mnuDel = nullptr, *mnuFlip = nullptr, *mnuInsert = nullptr,
          *mnuMulti = nullptr, *mnuRename = nullptr, *mnuPool = nullptr, *mnuGenCon = nullptr, *mnuClear = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetCaptions();
  bool ReadConsists();  // false: nothing read, the loading ends
  void FillConsists(const savedconsists::Contents& contents);
  void LoadStockIndex(const std::string& path);
  void StockSettings();  // sorted by Category, several rows selectable
  void AddRow(const savedconsists::Row& row);
  void AddReadRow(savedconsists::Row row);
  savedconsists::Row StoredRow(savedconsists::Row row) const;
  // Asks a consist name and starts a new consist under it; false when none was given.
  bool StartNewConsist();
  void ScrollToEnd();

  std::string templatesPath_;
  std::string fileHead_, fileTail_;
  std::vector<std::string> keptRecords_;
  serz::Kept fileKept_;  // what the conversion of the file read kept of it
  bool fileRead_ = false;  // a head and tail are there to save with
  std::string consistName_, consistId_, consistKey_;
  std::string newConsistName_;
  StoredTexts stored_;  // the file's forms of the texts the grid shows decoded
  bool newConsistMode_ = false;
  std::string pendingStockRow_;
  long searchRow_ = 0;
  std::string indexFilePath_;
  bool savedOnce_ = false;
  bool stockListLoaded_ = false;
  bool modified_ = false;
  bool closeAsked_ = false;  // the question was answered Yes
};
