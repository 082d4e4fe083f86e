#pragma once
// "Print Preview": turns one of the program's lists into pages and shows them, from
// where the user prints them. The caller sets PrintSource (and PrintText, PrintHeading,
// PrintOrientation where the source needs them) and shows the window; Preview builds
// the pages from the values of that moment.
//
// The grids of the print sources live in their own windows, which register them here
// when they are created (RegisterGrid); a source whose grid is not there prints nothing.
#include <QPageLayout>
#include <QWidget>

#include "platform/widgets/PrintDocument.h"

class FlexGrid;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QToolButton;

class fEZPrint : public QWidget {
  Q_OBJECT

 public:
  // Print sources that print a grid; 77 prints PrintText.
  enum Source : int {
    kResultGrid = 2, kAssetGrid = 5, kScenarioGrid = 6, kProviderGrid = 8, kRouteGrid = 15,
    kContentGrid = 18,  // the content lister's list
    kText = 77
  };

  // The single instance; the first call creates (loads) it.
  static fEZPrint* Instance();
  static bool IsLoaded();
  // The grid printed for `printSource` from now on (nullptr forgets it).
  static void RegisterGrid(int printSource, FlexGrid* grid);

  void Command1_Click();  // Preview
  void Command5_Click();  // Cancel
  void Command2_Click();  // Exit
  // The page-progress report of the preview: false stops the page run.
  bool VSPrinter_NewPage(int page, int count);

  // The document Preview built (for printing again and for checks).
  const printing::PrintDocument& Document() const { return document_; }

  QPushButton* Command1 = nullptr;  // Preview
  QPushButton* Command5 = nullptr;  // Cancel
  QPushButton* Command2 = nullptr;  // Exit
  QLabel* Label1 = nullptr;         // progress line
  QPrintPreviewWidget* VSPrinter = nullptr;
  QToolButton* PrintButton = nullptr;  // prints the previewed pages

 protected:
  void resizeEvent(QResizeEvent* event) override;

 public:
  // Creates and loads the window; use Instance() so that it exists at most once.
  fEZPrint();

 private:
  void Form_Load();
  void Form_Resize();
  void PaintPages(QPrinter* printer);
  void PrintPages();
  int RunPages(QPrinter& printer);

  printing::PrintDocument document_;
  bool cancelled_ = false;
};
