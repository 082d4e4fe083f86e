/*
 * Tests the print preview window from the request it is handed to the pages of a PDF. A test
 * registers a grid under a source number or hands over a text, passes the request with Take, and
 * calls Command1_Click to build the document; pages are then read from Layout or counted in a
 * printed file. That order matters, because the click works from the request and the registration
 * made before it. The window and the grid registrations are reached through static calls and so
 * outlast a test body, which is why the fixture clears both.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/PrintDocument.h"
#include "platform/Ui.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace {

class PrintPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSharedState();
    LoadTestLanguage({{9, "Exit"}, {102, "Preview"}, {103, "Cancel"}, {104, "Print Preview"}});
  }
  // Runs after the test's local grids are gone. The window is closed first, then the source
  // numbers the tests register are set back to null, so that no later test finds a grid left under
  // one of them.
  void TearDown() override {
    CloseForGood(fEZPrint::IsLoaded() ? fEZPrint::Instance() : nullptr);
    for (int source : {2, 5, 6, 8, 15}) fEZPrint::RegisterGrid(source, nullptr);
  }

  // A grid of one heading row and `rows` data rows, 8 columns.
  std::unique_ptr<FlexGrid> LongGrid(long rows) {
    auto g = std::make_unique<FlexGrid>();
    g->SetCols(8);
    for (long c = 0; c < 8; ++c) g->SetTextMatrix(0, c, "Heading " + std::to_string(c));
    for (long r = 1; r <= rows; ++r) {
      std::string line = "Row " + std::to_string(r);
      // AddItem splits the line at tabs: "Row 1" goes in column 0 and the seven tabbed parts in
      // columns 1 to 7. The byte E9 is an accented e in Windows-1252, so the text is not plain
      // ASCII.
      for (int c = 1; c < 8; ++c) line += "\tcell " + std::to_string(c) + " Caf\xE9";
      g->AddItem(line);
    }
    // The coloured and bold cells lie in rows 3 and 4, which a shorter grid, such as the one of 3
    // rows below, does not have.
    if (rows >= 4) {
      g->SetCellForeColor(3, 0, 255);
      g->SetCellFontBold(4, 1, true);
    }
    return g;
  }

  // The pages the window's document makes on a PDF printer writing `file`.
  std::vector<printing::PrintDocument::Page> LayoutFor(QPrinter& printer, const std::string& file) {
    // PDF output needs no real printer. The printer belongs to the caller, so a test can pass the
    // same one to Print afterwards and compare the page counts of one and the same set-up.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((tmp.Root() / file).string()));
    return fEZPrint::Instance()->Document().Layout(printer);
  }

  TempFolders tmp;
};

}  // namespace

TEST(PrintFooter, ThreePartsWithThePageNumber) {
  // The bars split the text into left, centre and right, so two in a row leave the centre empty.
  // The number replaces %d in whichever part holds it, as "a %d" shows below.
  const printing::Footer f = printing::FooterFor("Providers||Page %d", 12);
  EXPECT_EQ(f.left, "Providers");
  EXPECT_EQ(f.centre, "");
  EXPECT_EQ(f.right, "Page 12");
  const printing::Footer g = printing::FooterFor("a %d|b|c", 2);
  EXPECT_EQ(g.left, "a 2");
  EXPECT_EQ(g.centre, "b");
  EXPECT_EQ(g.right, "c");
}

TEST_F(PrintPreview, LoadSetsCaptionsAndPreviewWorksOncePerLoad) {
  fEZPrint* w = fEZPrint::Instance();
  EXPECT_EQ(w->windowTitle(), "Print Preview");
  EXPECT_EQ(w->Command1->text(), "Preview");
  EXPECT_EQ(w->Command5->text(), "Cancel");
  EXPECT_EQ(w->Command2->text(), "Exit");
  w->show();
  EXPECT_TRUE(w->Command1->isVisible());
  w->Command1_Click();
  EXPECT_FALSE(w->Command1->isVisible());
  EXPECT_TRUE(w->Document().IsEmpty());  // source 0 has no routine
  // The closed window must not be used through w again; Instance() is asked anew, and the fresh
  // window has its Preview button back.
  CloseForGood(w);
  fEZPrint::Instance()->show();
  EXPECT_TRUE(fEZPrint::Instance()->Command1->isVisible());
}

TEST_F(PrintPreview, GridSourcesChooseTheirOwnOrientationAndHeading) {
  auto grid = LongGrid(5);
  struct Case {
    int source;
    int16_t printOrientation;
    QPageLayout::Orientation expected;
    std::string footerLeft;
  };
  // The orientation handed over is deliberately the opposite of the one expected: a text handed 1
  // prints in landscape, yet sources 8 and 15 stay portrait with 1, and 2, 5 and 6 stay landscape
  // with 0. All five get the heading, but it reaches the footer just for 8 and 15.
  for (const Case& c : {Case{2, 0, QPageLayout::Landscape, ""}, Case{5, 0, QPageLayout::Landscape, ""},
                        Case{6, 0, QPageLayout::Landscape, ""},
                        Case{8, 1, QPageLayout::Portrait, "Provider list"},
                        Case{15, 1, QPageLayout::Portrait, "Provider list"}}) {
    fEZPrint::RegisterGrid(c.source, grid.get());
    fEZPrint::Instance()->Take({.source = c.source, .orientation = c.printOrientation, .heading = "Provider list"});
    fEZPrint::Instance()->Command1_Click();
    EXPECT_EQ(fEZPrint::Instance()->Document().Orientation(), c.expected) << c.source;
    QPrinter printer(QPrinter::HighResolution);
    const auto pages = LayoutFor(printer, "unused.pdf");
    ASSERT_EQ(pages.size(), 1u) << c.source;
    EXPECT_EQ(pages[0].footer.left, c.footerLeft);
    EXPECT_EQ(pages[0].footer.right, "Page 1");
    CloseForGood(fEZPrint::Instance());
  }
}

TEST_F(PrintPreview, ALongGridFillsNumberedPagesAndTheirPdf) {
  auto grid = LongGrid(1200);
  fEZPrint::RegisterGrid(5, grid.get());
  fEZPrint* w = fEZPrint::Instance();
  w->Take({.source = 5, .orientation = 1});
  w->Command1_Click();
  // Label and page count are read before LayoutFor lays the document out on a second printer, so
  // they describe the preview's own run.
  const QString progress = w->Label1->text();
  const int previewPages = w->VSPrinter->pageCount();

  QPrinter printer(QPrinter::HighResolution);
  const auto pages = LayoutFor(printer, "grid.pdf");
  ASSERT_GT(pages.size(), 5u);
  // Row 0 is the heading, so data starts at 1. endRow is one past a page's last row and must equal
  // the next page's firstRow; after 1200 rows the chain ends at 1201.
  long next = 1;  // every data row on exactly one page, in order
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].firstRow, next);
    EXPECT_GT(pages[i].endRow, pages[i].firstRow);
    next = pages[i].endRow;
    EXPECT_EQ(pages[i].footer.left, "");
    EXPECT_EQ(pages[i].footer.centre, "");
    EXPECT_EQ(pages[i].footer.right, "Page " + std::to_string(i + 1));
  }
  EXPECT_EQ(next, 1201);
  // The preview built its own pages (on its own printer), reporting each.
  EXPECT_GT(previewPages, 5);
  EXPECT_EQ(progress.toStdString(),
            "Saving Page " + std::to_string(previewPages) + " Of " + std::to_string(previewPages));

  EXPECT_EQ(w->Document().Print(printer), static_cast<int>(pages.size()));
  EXPECT_EQ(PdfPageCount(tmp.Root() / "grid.pdf"), static_cast<int>(pages.size()));
}

TEST_F(PrintPreview, ALongTextPrintsInTheOrientationItIsHanded) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "Scenario number " + std::to_string(i) + " in route Caf\xE9\r\n";
  // No grid is registered under 77, so the pages come from the text. Its textPage counts from 0
  // while the footer counts from 1: the first page has textPage 0 and "Page 1".
  fEZPrint::Instance()->Take({.source = 77, .orientation = 1, .text = text});
  fEZPrint::Instance()->Command1_Click();
  EXPECT_EQ(fEZPrint::Instance()->Document().Orientation(), QPageLayout::Landscape);
  QPrinter printer(QPrinter::HighResolution);
  const auto pages = LayoutFor(printer, "text.pdf");
  ASSERT_GT(pages.size(), 3u);  // 300 lines at 12 points
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].textPage, static_cast<int>(i));
    EXPECT_EQ(pages[i].footer.left, "");
    EXPECT_EQ(pages[i].footer.right, "Page " + std::to_string(i + 1));
  }
  EXPECT_EQ(fEZPrint::Instance()->Document().Print(printer), static_cast<int>(pages.size()));
  EXPECT_EQ(PdfPageCount(tmp.Root() / "text.pdf"), static_cast<int>(pages.size()));

  CloseForGood(fEZPrint::Instance());
  fEZPrint::Instance()->Take({.source = 77, .orientation = 0, .text = text});
  fEZPrint::Instance()->Command1_Click();
  EXPECT_EQ(fEZPrint::Instance()->Document().Orientation(), QPageLayout::Portrait);
}

TEST_F(PrintPreview, CancelStopsThePageRunAndHidesTheCancelButton) {
  auto grid = LongGrid(600);
  fEZPrint::RegisterGrid(6, grid.get());
  fEZPrint* w = fEZPrint::Instance();
  w->Take({.source = 6});
  // Qt reports a button as visible only while its window is shown, so the checks of Command5 need
  // this.
  w->show();
  w->Command1_Click();
  EXPECT_TRUE(w->Command5->isVisible());
  w->Command5_Click();
  QPrinter printer(QPrinter::HighResolution);
  // Called for the PDF set-up it gives the printer; the pages it returns are not needed here.
  LayoutFor(printer, "cancelled.pdf");
  // Cancel was pressed before printing starts, so the callback refuses the very first page and
  // Print returns 0. The label still reads "Saving Page 1 Of", which shows that the callback was
  // reached.
  EXPECT_EQ(w->Document().Print(printer, [w](int p, int n) { return w->VSPrinter_NewPage(p, n); }), 0);
  EXPECT_FALSE(w->Command5->isVisible());
  EXPECT_TRUE(w->Label1->text().startsWith("Saving Page 1 Of "));
}

TEST_F(PrintPreview, AGridThatIsGoneOrNotRegisteredPrintsNothing) {
  {
    // The inner block destroys the grid while its registration stays, so the preview has to notice
    // by itself that source 2 no longer has a grid.
    auto grid = LongGrid(3);
    fEZPrint::RegisterGrid(2, grid.get());
  }
  fEZPrint::Instance()->Take({.source = 2});
  fEZPrint::Instance()->Command1_Click();
  EXPECT_TRUE(fEZPrint::Instance()->Document().IsEmpty());
  QPrinter printer(QPrinter::HighResolution);
  EXPECT_TRUE(LayoutFor(printer, "none.pdf").empty());
}

TEST_F(PrintPreview, ThePrintButtonPrintsThePreviewedPages) {
  auto grid = LongGrid(400);
  fEZPrint::RegisterGrid(15, grid.get());
  fEZPrint* w = fEZPrint::Instance();
  w->Take({.source = 15, .heading = "Routes"});
  w->Command1_Click();
  QPrinter printer(QPrinter::HighResolution);
  const auto pages = LayoutFor(printer, "layout.pdf");
  ASSERT_GT(pages.size(), 1u);
  EXPECT_EQ(pages.back().footer.left, "Routes");
  {
    ui::Script script;
    // The answers are used in order: the first click meets a cancelled print dialog and must leave
    // no file, the second an accepted one.
    script.Print(false, tmp.Internal("cancelled.pdf")).Print(true, tmp.Internal("printed.pdf"));
    w->PrintButton->click();
    w->PrintButton->click();
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.Root() / "cancelled.pdf"));
  EXPECT_EQ(PdfPageCount(tmp.Root() / "printed.pdf"), static_cast<int>(pages.size()));
}

// The page shows a cell as the grid does: a grid that shows its paths natively prints them
// so, one that does not prints its cells as they are.
TEST_F(PrintPreview, AGridPrintsItsCellsAsItShowsThem) {
  for (const bool native : {true, false}) {
    FlexGrid grid;
    grid.SetCols(2);
    grid.SetRows(1);
    grid.SetFixedRows(1);
    grid.SetTextMatrix(0, 0, "File");
    // Column 0 holds a path, which native display turns from Z:\no\such\Oak.bin into
    // /no/such/Oak.bin although no such file exists. Column 1 ends like a file name but is no
    // path, so it must come out unchanged either way.
    grid.AddItem("Z:\\no\\such\\Oak.bin\t(Scenery Item) on tile +000000+000000.bin");
    grid.SetShowsPathsNatively(native);
    fEZPrint::RegisterGrid(2, &grid);
    fEZPrint* w = fEZPrint::Instance();
    w->Take({.source = 2});
    w->Command1_Click();
    const printing::PrintDocument& doc = w->Document();
    EXPECT_EQ(doc.GridCellText(0, 0, 0), "File");
    EXPECT_EQ(doc.GridCellText(0, 1, 0), native ? "/no/such/Oak.bin" : "Z:\\no\\such\\Oak.bin");
    EXPECT_EQ(doc.GridCellText(0, 1, 1), "(Scenery Item) on tile +000000+000000.bin");
    // The grid lives for one pass of the loop, so the window that prints it is closed and the
    // source cleared before it goes.
    CloseForGood(w);
    fEZPrint::RegisterGrid(2, nullptr);
  }
}
