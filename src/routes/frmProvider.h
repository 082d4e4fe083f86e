#pragma once
// "Edit Providers": the provider list editor. It lists the installed routes and every
// product folder under the simulator's Assets, ticks the product folders the chosen
// route's provider list (RBlueprintSetPreLoad in its RouteProperties.xml) names, reports
// the names without a folder, and rewrites the list from the ticked rows, keeping a
// backup of the file. The provider grid prints through the print preview.
#include <QWidget>
#include <string>

#include "routes/RoutesShared.h"

class FlexGrid;
class QProgressBar;
class QPushButton;

// What the window object keeps from one opening to the next in a run: the count of
// product folders found, which the progress figure goes on from.
struct frmProviderKept {
  long ProductFolderCount = 0;

  bool operator==(const frmProviderKept&) const = default;
};
inline void ChangeValue(frmProviderKept& s) { s.ProductFolderCount += 7; }

class frmProvider : public QWidget {
  Q_OBJECT

 public:
  frmProvider();

  // What the window keeps between openings (for tests).
  static frmProviderKept& Kept() { return kept_; }

  FlexGrid* List1 = nullptr;  // routes: name, identifier
  FlexGrid* List3 = nullptr;  // product folders: tick, provider, product
  QPushButton* Command1 = nullptr;  // Show Providers (not shown)
  QPushButton* Command2 = nullptr;  // Update Providers
  QPushButton* Command3 = nullptr;  // Display Providers (not shown)
  QPushButton* Command4 = nullptr;  // Select All
  QPushButton* Command5 = nullptr;  // Clear All
  QPushButton* Command6 = nullptr;  // Hide Unused / Show All
  QPushButton* Command7 = nullptr;  // Print List
  QPushButton* CancelButton = nullptr;
  QProgressBar* el = nullptr;  // the product-folder scan's figure

  void Form_Load();
  void List1_Click();
  void List3_MouseDown(int button);
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  // Hide Unused / Show All: rows without a tick are hidden from the view and from
  // printing (FlexGrid::SetRowHidden); they keep their cells and move with sorts, so the
  // commands that walk every row still see them.
  void Command6_Click();
  void Command7_Click();
  void CancelButton_Click();

  // Tick cells hold "X" (any letter case) for a ticked row.
  static bool Ticked(const std::string& cell);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowProvidersOf(const std::string& routeFile);
  void SortByProvider();
  bool hiding_ = true;      // Command6 hides the unticked rows on its next click
  bool routeShown_ = false;  // a route was chosen since the window opened
  std::string printHeading_;  // the chosen route's name: the printed grid's footer
  std::string routeFile_;    // the RouteProperties.xml of the route shown
  // Kept by the window class across closing and opening; the one reset empties it.
  static inline frmProviderKept kept_{};
  static inline const bool keptInList_ = RouteBuildValues().AddState<frmProviderKept>("frmProvider::kept_", kept_);
};
