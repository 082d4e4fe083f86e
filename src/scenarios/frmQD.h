#pragma once
// "Build Quick Drive Consists and Fragments": the user composes a train in the consist
// grid VSFG (Provider, Product, Path, Flipped; one row per vehicle or fragment, front to
// back) from the stock list VSFG1 (the stock index Reports\Index.csv, sorted by Category)
// and from the fragment list VSFG2 (the fragment blueprints of the PreLoad folder), with
// the grid commands the consist builders share, and builds it as a Quick Drive consist
// (after the set-up dialog frmQDSelect) or as a fragment, written into the PreLoad folder
// (scenarios/QuickDriveBuild.h). The grid keeps its rows across builds.
//
// The window exists at most once; the main menu opens it only while a PreLoad folder is
// set. Exit closes it at once.
#include <QWidget>
#include <string>
#include <vector>

#include "scenarios/QuickDriveText.h"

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

class frmQD : public QWidget {
  Q_OBJECT

 public:
  frmQD();
  ~frmQD() override;

  // Shows the window: loads it when it is not open, else brings it forward.
  static frmQD* Open();

  void Form_Load();
  void Command2_Click();  // adds the selected stock
  void VSFG2_DblClick();  // adds the selected fragments
  void Command3_Click();  // Next
  void Command1_Click();  // Exit
  void Text1_Change();
  void Text1_KeyDown(int key);
  void VSFG1_Click();     // the picture of the stock clicked
  void VSFG1_DblClick();  // adds it
  void SuperPicCtl1_DblClick();
  void mnuSelInd_Click();
  void mnuNew_Click();
  void mnuQDF_Click();
  void mnuDel_Click();
  void mnuFlip_Click();
  void mnuInsert_Click();
  void mnuMulti_Click();
  void mnuBQD_Click();   // Build QD Consist
  void mnuBQDF_Click();  // Build QD Fragment
  void mnuClear_Click();

  // The consist grid's data rows as blueprint entries.
  std::vector<quickdrive::Entry> Entries() const;

  // The window's state, read by tests.
  const std::string& PendingStockRow() const { return pendingStockRow_; }
  long SearchRow() const { return searchRow_; }
  const std::string& IndexFilePath() const { return indexFilePath_; }
  const std::string& PreloadProvider() const { return preloadProvider_; }
  const std::string& PreloadProduct() const { return preloadProduct_; }

  FlexGrid* VSFG = nullptr;   // the consist
  FlexGrid* VSFG1 = nullptr;  // the stock list
  FlexGrid* VSFG2 = nullptr;  // the fragments
  QLineEdit* Text1 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;
  ui::ZoomPicture* SuperPicCtl1 = nullptr;
  QMenuBar* menuBar = nullptr;
  QMenu *mnuFiles = nullptr, *mnuPop1 = nullptr, *mnuBuild = nullptr;
  QAction *mnuSelInd = nullptr, *mnuExit = nullptr, *mnuNew = nullptr, *mnuQDF = nullptr, *mnuDel = nullptr,
          *mnuFlip = nullptr, *mnuInsert = nullptr, *mnuMulti = nullptr, *mnuBQD = nullptr, *mnuBQDF = nullptr,
          *mnuClear = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetCaptions();
  void FillFragments();
  // Appends the selected rows of `source` to the consist grid (paths ending "bin" made
  // "xml"); told when none is selected.
  void AddSelected(FlexGrid& source);
  void ScrollToEnd();

  std::string pendingStockRow_;
  long searchRow_ = 0;
  std::string indexFilePath_;
  std::string preloadProvider_, preloadProduct_;
};
