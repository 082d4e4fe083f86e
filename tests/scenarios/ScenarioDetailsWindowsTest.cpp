/*
 * Drives the scenario details and work order windows through the real program, starting from the
 * scenario browser. The fixture writes demo scenarios, starts the editor, opens the browser from
 * its menu and picks the details route. Each test then selects a scenario and presses the
 * browser's buttons. Message boxes, file dialogs and print dialogs are answered by a script that
 * must be filled before the click that raises them. Tests read results from the widgets, the
 * scenario text held by the window and the files written.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/ScenarioDetailsDemo.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/frmScenario.h"
#include "scenarios/frmShowRoutes.h"
#include "scenarios/frmWorkOrder.h"
#include "scenarios/ScenarioGrids.h"
#include "shell/EditorFixture.h"
#include "shell/frmEditor.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLooseQuestion = "Do you wish to include the positions of Loose Consists in this report?";
constexpr const char* kIndexQuestion = "About to index this route's tracks.bin file.";

// The browser on the details route, as the user opens it from "Edit Scenarios".
class ScenarioDetailsWindows : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    // The demo route has to be on disk before the editor starts and the browser lists the routes.
    demo::WriteScenarioDetailsCases(Sim());
    StartEditor();
    QAction* entry = frmEditor::Get().Entry("mnuCorvistan");
    ASSERT_TRUE(entry && entry->isEnabled());
    entry->trigger();
    browser_ = ui::OpenWindow<frmShowRoutes>();
    ASSERT_NE(browser_, nullptr);
    const long route = scenariogridtest::RowNamed(browser_->List1, demo::kDetailsRouteName);
    // Row 0 holds the headings, so a found route has a row number above 0. The press on it fills
    // the scenario list that Select searches.
    ASSERT_GT(route, 0);
    scenariogridtest::Press(browser_->List1, route);
  }
  // Closes whatever a test left open, the browser last. Tests find windows by type, so one left
  // over could be taken for the window of the next test.
  void TearDown() override {
    if (frmScenario* w = ui::OpenWindow<frmScenario>()) CloseForGood(w);
    if (frmWorkOrder* w = ui::OpenWindow<frmWorkOrder>()) CloseForGood(w);
    if (fEZPrint::IsLoaded()) CloseForGood(fEZPrint::Instance());
    if (frmShowRoutes* w = ui::OpenWindow<frmShowRoutes>()) CloseForGood(w);
    Settle();
  }
  void Select(const std::string& name) {
    FlexGrid* grid = browser_->List3;
    // Clears the earlier selection first, so that the buttons act on this one scenario even when a
    // test selects several in turn.
    for (long r = 1; r < grid->Rows(); ++r) grid->SetIsSelected(r, false);
    const long row = scenariogridtest::RowNamed(grid, name);
    // A failed ASSERT ends this helper but not the test that called it, so callers still check the
    // window they get back.
    ASSERT_GT(row, 0) << name;
    grid->SetIsSelected(row, true);
  }
  // Display Details of a scenario, answering the loose-consist question (and the index
  // question when `indexAsked`).
  frmScenario* Details(const std::string& name, bool loose, bool indexAsked) {
    Select(name);
    EXPECT_TRUE(browser_->Command7->isEnabled());
    {
      // The script lives in its own block, so its answers cover this one click and not what the
      // test does afterwards.
      ui::Script script;
      script.Answer(loose ? ui::vbYes : ui::vbNo, kLooseQuestion);
      // Pass true for the first details of a route in a test, because the index file does not
      // exist yet, and false once it has been built.
      if (indexAsked) script.Answer(ui::vbOK, kIndexQuestion);
      browser_->Command7->click();
    }
    return ui::OpenWindow<frmScenario>();
  }
  static std::vector<std::string> Column(FlexGrid* grid, long col) {
    std::vector<std::string> out;
    for (long r = 1; r < grid->Rows(); ++r) out.push_back(grid->TextMatrix(r, col));
    return out;
  }
  // Finds the first row where both label and value match, skipping the headings. Gives -1 when
  // there is none, so callers can test for a row above 0 or for a position below another row.
  static long RowOf(FlexGrid* grid, const std::string& label, const std::string& value) {
    for (long r = 1; r < grid->Rows(); ++r)
      if (grid->TextMatrix(r, 0) == label && grid->TextMatrix(r, 1) == value) return r;
    return -1;
  }
  // The index is named after the route's display name and lies in the program's own folder, not in
  // the route's.
  fs::path IndexFile() const { return Program() / "Index" / (std::string(demo::kDetailsRouteName) + ".txt"); }

  frmShowRoutes* browser_ = nullptr;
};

TEST_F(ScenarioDetailsWindows, DetailsShowTheScenarioWithOriginsFromTheIndexBuiltOnce) {
  frmScenario* w = Details("Quarry work", true, true);
  ASSERT_NE(w, nullptr);
  // The whole file is compared, so the single named marker must be its only line. The nameless one
  // is left out, which is why its consist shows a tile below.
  EXPECT_EQ(TempFolders::ReadFile(IndexFile()), "Quarry gate - Quarry portal,RIBBON-QUARRY-1\r\n");
  EXPECT_EQ(cp1252::FromQString(w->windowTitle()), "Scenario Details");
  EXPECT_EQ(w->Text1Value(0), "Quarry work");
  EXPECT_EQ(w->Text1Value(3), "0930");
  EXPECT_EQ(w->Text1Value(7), "14/6/2024");
  EXPECT_TRUE(w->Option2[0]->isChecked());
  FlexGrid* g = w->VSFG1;
  EXPECT_EQ(g->TextMatrix(0, 0), "Item");
  EXPECT_EQ(g->TextMatrix(1, 0), "") << "the empty row the grid starts with";
  const long service = RowOf(g, "Service Name", "Quarry run");
  // Above 1 and not 0, because row 1 is the empty row and the listing is added after it.
  ASSERT_GT(service, 1);
  EXPECT_TRUE(g->CellFontBold(service, 1));
  // Red is the low byte of the colour value, the reverse of the usual web order.
  EXPECT_EQ(g->CellForeColor(service, 0), 0x0000FFu) << "red";
  EXPECT_GT(RowOf(g, "Origin", "Quarry gate - Quarry portal"), service) << "the player's from the index";
  EXPECT_GT(RowOf(g, "Origin", "On Track in tile -000005+000012"), service) << "a nameless marker: the tile";
  EXPECT_GT(RowOf(g, "Arrival Time ", "2500"), service) << "hours past 24";
  EXPECT_GT(RowOf(g, "Location", "Quarry loop"), service);
  const long loose = RowOf(g, "Service Name", "Loose Consist");
  ASSERT_GT(loose, 0);
  EXPECT_FALSE(g->CellFontBold(loose, 0));
  ASSERT_EQ(w->List1->count(), 3);
  EXPECT_EQ(cp1252::FromQString(w->List1->item(2)->text()), "Loose Consist");
  EXPECT_EQ(cp1252::FromQString(w->Label3->text()), "Quarry run");

  // Showing it again while open brings the same window and listing.
  const long rows = g->Rows();
  browser_->Command7->setFocus();
  {
    ui::Script script;
    // The answer is No this time, yet the row count must equal the one taken with loose consists
    // included. The open window is brought forward and not filled again.
    script.Answer(ui::vbNo, kLooseQuestion);
    browser_->Command7->click();
  }
  EXPECT_EQ(ui::OpenWindow<frmScenario>(), w);
  EXPECT_EQ(w->VSFG1->Rows(), rows);

  // Another scenario of the route after closing: no question about the index.
  w->Command1->click();
  Settle();
  // The index file from the first listing is still there, so the script holds no answer for the
  // index question.
  w = Details("Nobody drives", false, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(RowOf(w->VSFG1, "Service Name", "Loose Consist"), -1) << "loose consists left out";
  EXPECT_EQ(cp1252::FromQString(w->Label3->text()), "") << "nobody drives";
  EXPECT_EQ(w->List1->count(), 1);
}

TEST_F(ScenarioDetailsWindows, CancelAtTheIndexQuestionShowsOnlyTheCaptions) {
  Select("Quarry work");
  {
    ui::Script script;
    script.Answer(ui::vbYes, kLooseQuestion).Answer(ui::vbCancel, kIndexQuestion);
    browser_->Command7->click();
  }
  frmScenario* w = ui::OpenWindow<frmScenario>();
  ASSERT_NE(w, nullptr);
  // The headings and the empty row a new grid starts with, so nothing was listed.
  EXPECT_EQ(w->VSFG1->Rows(), 2);
  EXPECT_EQ(w->List1->count(), 0);
  // Cancelling must not leave an index file, or the next details would find one and not ask.
  EXPECT_FALSE(fs::exists(IndexFile()));
}

TEST_F(ScenarioDetailsWindows, AScrollBoxEditIsSavedInEveryFormatAndPrinted) {
  frmScenario* w = Details("Quarry work", false, true);
  ASSERT_NE(w, nullptr);
  FlexGrid* g = w->VSFG1;
  const long row = RowOf(g, "Final Destination", "port");
  ASSERT_GT(row, 0);
  // The first argument is the mouse button: 1 is left and 2 is right. The box opens on the right
  // press and takes the text of the cell.
  w->VSFG1_MouseDown(1, row, 1);
  EXPECT_FALSE(w->txtScroll->isVisible()) << "only a right press";
  w->VSFG1_MouseDown(2, row, 1);
  ASSERT_TRUE(w->txtScroll->isVisible());
  EXPECT_EQ(cp1252::FromQString(w->txtScroll->toPlainText()), "port");
  EXPECT_GE(w->txtScroll->width(), 1);
  // Setting the text of the box changes the cell at once, without a separate step to accept it.
  // The comma and the quotes are there to test the quoting in the saved files below.
  w->txtScroll->setPlainText("port, then \"the yard\"");
  EXPECT_EQ(g->TextMatrix(row, 1), "port, then \"the yard\"");

  // The extension chosen in the file dialog decides the format, in any letter case: .TAB and .txt
  // both give tab-separated text.
  const struct {
    const char* name;
    FlexGrid::FileFormat format;
  } files[] = {{"grid.csv", FlexGrid::FileCommaText}, {"grid.TAB", FlexGrid::FileTabText},
               {"grid.txt", FlexGrid::FileTabText},  {"grid.xls", FlexGrid::FileExcel}};
  for (const auto& f : files) {
    ui::Script script;
    script.File(Internal(Program() / f.name));
    w->Command2->click();
    // Reading the file into a fresh grid with the expected format checks both the choice of format
    // and the content, including the headings in row 0.
    FlexGrid back;
    back.LoadGrid(Internal(Program() / f.name), f.format);
    EXPECT_EQ(back.Rows(), g->Rows()) << f.name;
    EXPECT_EQ(back.TextMatrix(row, 1), "port, then \"the yard\"") << f.name;
    EXPECT_EQ(back.TextMatrix(0, 1), "Properties") << f.name;
  }
  {
    ui::Script script;
    // An extension the window does not know is told in a message and writes no file. The second
    // click gets an empty file name, and the script holds no message for it.
    script.File(Internal(Program() / "grid.xlsx")).Answer(ui::vbOK, "The list was not saved");
    script.File("");
    w->Command2->click();
    w->Command2->click();
  }
  EXPECT_FALSE(fs::exists(Program() / "grid.xlsx"));

  w->Command3->click();
  ASSERT_TRUE(fEZPrint::IsLoaded());
  EXPECT_EQ(fEZPrint::Instance()->Handed().source, fEZPrint::kScenarioGrid);
  fEZPrint* preview = fEZPrint::Instance();
  preview->Command1->click();
  // Printing to a PDF file needs no real printer, and the pages can be counted afterwards.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(paths::ToNativeQ(Internal(Program() / "details.pdf")));
  EXPECT_GE(preview->Document().Print(printer), 1);
  EXPECT_GE(PdfPageCount(Program() / "details.pdf"), 1);
}

TEST_F(ScenarioDetailsWindows, TheTimetableSwitchWarnsOnceAndSetsEveryTarget) {
  frmScenario* w = Details("Quarry timetable", false, true);
  ASSERT_NE(w, nullptr);
  // The script in Details holds no answer for the warning, so choosing the timetable option for
  // such a scenario must not raise it.
  EXPECT_TRUE(w->Option2[1]->isChecked()) << "preselected without a warning";
  w->Command1->click();
  Settle();
  // The timetable scenario shown before must not have used up the warning, which is expected below
  // for this one.
  w = Details("Quarry work", false, false);
  ASSERT_NE(w, nullptr);
  const std::string before = w->ScenarioText();
  // Makes sure there is a zero to change. Without one, the later checks that no zero is left would
  // pass without proving anything.
  ASSERT_NE(before.find(">0</Timetabled>"), std::string::npos);
  constexpr const char* kWarning = "Changing Scenario type from Standard to Timetable may cause strange effects";
  {
    ui::Script script;
    // Cancelling puts the choice back to Standard and leaves the text exactly as it was.
    script.Answer(ui::vbCancel, kWarning);
    w->Option2[1]->click();
  }
  EXPECT_TRUE(w->Option2[0]->isChecked());
  EXPECT_EQ(w->ScenarioText(), before);
  {
    ui::Script script;
    script.Answer(ui::vbOK, kWarning);
    w->Option2[1]->click();
  }
  EXPECT_TRUE(w->Option2[1]->isChecked());
  EXPECT_EQ(w->ScenarioText().find(">0</Timetabled>"), std::string::npos);
  EXPECT_NE(w->ScenarioText().find(">1</Timetabled>"), std::string::npos);
  // Standard writes nothing; every later press sets "1" again, without a warning, also
  // in a details window opened afresh.
  w->Option2[0]->click();
  EXPECT_EQ(w->ScenarioText().find(">0</Timetabled>"), std::string::npos);
  w->Command1->click();
  Settle();
  w = Details("Quarry work", false, false);
  ASSERT_NE(w, nullptr);
  // The change was made in the closed window's text. The new window gets the scenario with its
  // zeros again, so the next press has something to set.
  ASSERT_NE(w->ScenarioText().find(">0</Timetabled>"), std::string::npos) << "handed over afresh";
  {
    ui::Script script;  // no warning
    w->Option2[1]->click();
  }
  EXPECT_EQ(w->ScenarioText().find(">0</Timetabled>"), std::string::npos);
}

// ---- the work order -----------------------------------------------------------------------

class WorkOrderWindow : public ScenarioDetailsWindows {
 protected:
  frmWorkOrder* WorkOrder(const std::string& name, const std::string& message = "") {
    Select(name);
    EXPECT_TRUE(browser_->Command12->isEnabled());
    {
      ui::Script script;
      // With no message given the script stays empty, which states that the work order opens
      // without a box.
      if (!message.empty()) script.Answer(ui::vbOK, message);
      browser_->Command12->click();
    }
    return ui::OpenWindow<frmWorkOrder>();
  }
  // Selects characters [from, to) of the report.
  static void SelectText(frmWorkOrder* w, int from, int to) {
    // textCursor hands out a copy, so the changed cursor has to be set back on the report. The
    // first position places the anchor, and KeepAnchor holds it there while the end moves.
    QTextCursor c = w->RTB1->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    w->RTB1->setTextCursor(c);
  }
};

TEST_F(WorkOrderWindow, ShowsThePlayersServiceWithNetworkNames) {
  frmWorkOrder* w = WorkOrder("Quarry work");
  ASSERT_NE(w, nullptr);
  const std::string text = w->ReportText();
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the report.
  EXPECT_EQ(text.rfind("Route:- Quarry Line\r\n\r\nScenario:- Quarry work\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Start Time: 0930\r\n"), std::string::npos);
  EXPECT_NE(text.find("At Location: Town Station\r\n"), std::string::npos) << "named from the network properties";
  EXPECT_NE(text.find("Operation: Couple to back of train\r\n"), std::string::npos);
  const std::string end = "\r\nFinal Destination: Harbour Port\r\n\r\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_EQ(cp1252::FromQString(w->windowTitle()), "Work Order");
  EXPECT_EQ(w->cmbFontSize->count(), 33);
  EXPECT_EQ(w->cmbFontSize->currentText(), "10");
  EXPECT_EQ(w->cmbFontColor->currentText(), "Black");
  w->Command2->click();
  Settle();
  // In each of these cases the window still opens, with an empty report, after a message that
  // gives the reason.
  for (const auto& [name, message] :
       {std::pair<std::string, std::string>{"Quarry free roam", "Free Roam scenarios have no Work Order."},
        {"Nobody drives", "There are no wagon numbers in this scenario, so no\r\nWork Order can be constructed."},
        {"No targets", "There are no wagon numbers in this scenario, so no\r\nWork Order can be constructed."}}) {
    w = WorkOrder(name, message);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->RTB1->document()->isEmpty()) << name;
    {
      ui::Script script;
      // The file dialog comes first and the message follows it, so the answers are queued in that
      // order.
      script.File(Internal(Program() / "empty.txt"))
          .Answer(ui::vbOK, "The work order is empty: nothing was written to " +
                                paths::DisplayText(Internal(Program() / "empty.txt")) + ".");
      w->Command3->click();
      // Checked inside the block while the script still exists. An unused answer would mean that
      // the message never came.
      EXPECT_EQ(script.Remaining(), 0u) << "an empty work order is told";
    }
    EXPECT_FALSE(fs::exists(Program() / "empty.txt")) << "an empty report saves nothing";
    w->Command2->click();
    Settle();
  }
}

TEST_F(WorkOrderWindow, TheBoxesFollowAndFormatTheSelectionWhichPrintsAndSaves) {
  frmWorkOrder* w = WorkOrder("Quarry work");
  ASSERT_NE(w, nullptr);
  // Size 20 on "Route", then a selection over it and the normal text: a mixed size.
  SelectText(w, 0, 5);
  // The click handlers take the position in the list and not the value, so the place of "20" is
  // looked up first.
  w->cmbFontSize_Click(w->cmbFontSize->findText("20"));
  w->cmbFontColor_Click(2);  // Red
  // Characters 10 to 12 lie in the first line behind the changed word, so the boxes must go back
  // to size 10 and Black.
  SelectText(w, 10, 12);
  EXPECT_EQ(w->cmbFontSize->currentText(), "10");
  EXPECT_EQ(w->cmbFontColor->currentText(), "Black");
  SelectText(w, 1, 4);
  EXPECT_EQ(w->cmbFontSize->currentText(), "20");
  EXPECT_EQ(w->cmbFontColor->currentText(), "Red");
  // Covers both the changed word and the normal text. The boxes keep 20 and Red from the selection
  // before, so that selection has to come first.
  SelectText(w, 0, 12);
  EXPECT_EQ(w->cmbFontSize->currentText(), "20") << "a mixed selection keeps the boxes";
  EXPECT_EQ(w->cmbFontColor->currentText(), "Red");
  // A colour not in the list keeps the colour box.
  SelectText(w, 20, 24);
  // Sets the colour on the report itself, because the colour box has no entry for it.
  w->RTB1->setTextColor(QColor(12, 34, 56));
  // Brings the box to Black first. Otherwise it would still show Red, and the check could not tell
  // a kept value from an old one.
  SelectText(w, 10, 12);
  SelectText(w, 21, 23);
  EXPECT_EQ(w->cmbFontColor->currentText(), "Black");
  // Needs a second font to switch to, so this part is left out on a machine that offers just one.
  if (w->cmbFontName->count() >= 2) {
    const QString other = w->cmbFontName->itemText(1);
    SelectText(w, 30, 34);
    w->cmbFontName_Click(1);
    // Moving to text in the first font and back makes the box follow the selection. Without it the
    // box could simply still show the font picked above.
    SelectText(w, 0, 2);
    SelectText(w, 31, 33);
    EXPECT_EQ(w->cmbFontName->currentText(), other);
    SelectText(w, 0, 2);
    const QString before = w->cmbFontName->currentText();
    // Characters 28 and 29 have the first font and 30 to 33 the other one, which makes the
    // selection mixed.
    SelectText(w, 28, 34);
    EXPECT_EQ(w->cmbFontName->currentText(), before) << "mixed fonts keep the box";
  }

  const fs::path all = Program() / "all.pdf", part = Program() / "part.pdf";
  {
    ui::Script script;
    // The first answer cancels the print dialog and the second prints to the file, one for each
    // click below.
    script.Print(false).Print(true, Internal(all));
    QTextCursor c = w->RTB1->textCursor();
    // Printing takes only the selected text when there is any, so the selection is removed to
    // print the whole report.
    c.clearSelection();
    w->RTB1->setTextCursor(c);
    w->Command1->click();  // cancelled: nothing
    w->Command1->click();
  }
  SelectText(w, 0, 12);
  {
    ui::Script script;
    script.Print(true, Internal(part));
    w->Command1->click();
  }
  ASSERT_TRUE(fs::exists(all));
  ASSERT_TRUE(fs::exists(part));
  // A short report may fit on one page either way, so the page counts can be equal. The file sizes
  // below show the difference.
  EXPECT_GE(PdfPageCount(all), PdfPageCount(part));
  EXPECT_LT(fs::file_size(part), fs::file_size(all)) << "only the selection";

  {
    ui::Script script;
    script.File("").File(Internal(Program() / "order.txt"));
    w->Command3->click();
    w->Command3->click();
  }
  // The file must equal the plain report, although sizes, colours and perhaps a font were changed
  // above.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "order.txt"), w->ReportText()) << "plain text";
}

TEST_F(WorkOrderWindow, BothWindowsLayOutAtTheSmallestAndALargeSize) {
  frmScenario* details = Details("Quarry work", false, true);
  ASSERT_NE(details, nullptr);
  // The details window stays open meanwhile, so both can be measured in one test.
  frmWorkOrder* order = WorkOrder("Quarry work");
  ASSERT_NE(order, nullptr);
  for (QWidget* window : std::initializer_list<QWidget*>{details, order})
    EXPECT_EQ(layoutcheck::AtSmallestAndLargeSize(window), "") << window->objectName().toStdString();
  // The report and the grids take what the window gives.
  EXPECT_GT(order->RTB1->height(), 500);
  EXPECT_GT(order->RTB1->width(), 1500);
}

}  // namespace
