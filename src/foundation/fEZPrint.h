#pragma once
// "Print Preview": turns one of the program's lists into pages and shows them, from
// where the user prints them. The caller shows the window with a Request (the source,
// and the text, heading and orientation where the source needs them); Preview builds the
// pages from the last request handed to the window.
//
// The grids of the print sources live in their own windows, which register them here
// when they are created (RegisterGrid); a source whose grid is not there prints nothing.
#include <QPageLayout>
#include <QWidget>
#include <string>
#include <utility>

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
  // Print sources that print a grid; 77 prints the request's text.
  enum Source : int {
    kResultGrid = 2, kAssetGrid = 5, kScenarioGrid = 6, kProviderGrid = 8, kRouteGrid = 15,
    kContentGrid = 18,  // the content lister's list
    kText = 77
  };

  // What to print.
  struct Request {
    int source = 0;        // a Source: the grid registered for it, or kText
    int orientation = 0;   // kText: 1 landscape, else portrait (a grid has its own)
    std::string heading{};  // the provider grid's footer
    std::string text{};     // kText
  };

  // The single instance; the first call creates (loads) it.
  static fEZPrint* Instance();
  // The single instance (created when needed) handed `request`, shown modeless.
  static fEZPrint* Show(Request request);
  // Hands the window what its next Preview prints.
  void Take(Request request) { request_ = std::move(request); }
  const Request& Handed() const { return request_; }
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
  Request request_;
};
