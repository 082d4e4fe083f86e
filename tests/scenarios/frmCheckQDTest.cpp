// The Quick Drive checker opened from its menu entry on the demo's Quick Drive blueprints:
// its opening, both checks with their rows and report, the listing, Clear and the saves.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/frmReport.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/QuickDriveCheck.h"
#include "scenarios/QuickDriveCheckDemo.h"
#include "scenarios/frmCheckQD.h"
#include "scenarios/QuickDriveCheckFixture.h"
#include "shell/EditorFixture.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

TEST_F(QuickDriveChecker, OpensOnTheAssetsFolderAndEmptiesOnlyItsOwnWorkFolder) {
  // Both files are written before the window opens, since opening it is what clears the work
  // folder.
  TempFolders::WriteFile(Program() / "TempFiles" / "Editor" / "open.xml", "another window's");
  TempFolders::WriteFile(Program() / "TempFiles" / frmCheckQD::kWorkFolder / "old.xml", "stale");
  frmCheckQD& w = Open();
  EXPECT_EQ(w.windowTitle(), "Checking QD Consists and Fragments");
  EXPECT_EQ(w.Text1->text(), "*.bin");
  EXPECT_EQ(w.Text2->text(), paths::Display(Internal(Sim() / "Assets")));
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "Editor" / "open.xml"));
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / frmCheckQD::kWorkFolder / "old.xml"));
  // The window has not been shown yet, so isVisible would be false for every child; isVisibleTo
  // tells whether the grid would appear together with its window.
  EXPECT_TRUE(w.Grid1->isVisibleTo(&w));
  EXPECT_FALSE(w.Grid2->isVisibleTo(&w));
  // Command8 saves the spreadsheet grid, which is still without rows.
  EXPECT_FALSE(w.Command8->isEnabled());
  EXPECT_EQ(w.Grid1->TextMatrix(0, 1), "Path");
  EXPECT_EQ(w.Grid2->Cols(), 12);
  w.show();
  // The layout is checked at a small and a large size, and Settle lets each resize take effect
  // before the positions are examined.
  for (QSize size : {QSize(760, 560), QSize(1400, 900)}) {
    w.resize(size);
    Settle();
    EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(&w)), "") << size.width();
  }
}

TEST_F(QuickDriveChecker, TheConsistCheckListsConsistsAndReportsEveryMissingVehicleOnce) {
  frmCheckQD& w = Open();
  w.Text2->setText(Provider());
  // The second argument picks the check: true for consists, false for fragments.
  Check(w, true);
  EXPECT_TRUE(w.ConsistsListed());
  // Consists in PreLoad folders: the one with a name in capitals is listed unconverted,
  // the one below Simulation is not listed, nor the fragment, nor the one outside PreLoad.
  EXPECT_EQ(Rows(w.Grid1), (std::vector<std::string>{
                               "Class 37|" + Below("Other\\PreLoad\\Coal Run.bin") + "|Other run",
                               "Class 37|" + Below("QDStock\\PreLoad\\Coal Run.bin") + "|Coal run",
                               "Class 37|" + Below("QDStock\\PreLoad\\No Routes.bin") + "|No routes",
                               "Class 37|" + Below("QDStock\\PreLoad\\fragment pack\\Lower.bin") + "|Lower fragment folder",
                               "Class 90|" + Below("QDStock\\PreLoad\\Six Routes.bin") + "|Six routes",
                               "|" + Below("QDStock\\PreLoad\\Capitals.BIN") + "|",
                           }));
  // The count includes the row of the unconverted file, which has a path but no name.
  EXPECT_EQ(w.Label1->text(), "6");
  // The report: the missing vehicle named twice, twice; the one below Simulation, which was
  // tested; the hopper, present once its folder name is decoded, not at all.
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_TRUE(frmReport::Instance()->isVisible());
  const std::string report = frmReport::Instance()->Text();
  // Each entry ties a missing vehicle to the blueprint that names it, so the same vehicle missing
  // from another consist would be a different entry.
  const std::string gone = qdcheck::MissingLines(Full("QDStock\\RailVehicles\\Gone\\gone.bin"),
                                                 Full("QDStock\\PreLoad\\Coal Run.bin"));
  const std::string hidden = qdcheck::MissingLines(Full("QDStock\\RailVehicles\\Hidden\\hidden.bin"),
                                                   Full("QDStock\\PreLoad\\Simulation\\Hidden.bin"));
  // Searching backwards from position 0 can only match at the start, so this tests that the report
  // begins with the heading.
  EXPECT_EQ(report.rfind("The following items were missing/not found (could be in .ap files)) \r\n\r\n", 0), 0u);
  EXPECT_EQ(Count(report, gone), 2u) << report;
  EXPECT_EQ(Count(report, hidden), 1u) << report;
  // The counts above leave the order of the entries open. The equal length then proves that the
  // report holds nothing beyond the heading and these three entries, so the hopper cannot be in
  // it.
  EXPECT_EQ(report.size(), qdcheck::MissingReport(gone + gone + hidden).size()) << report;
  // The window keeps the bare entries, and the report is those entries with the heading added.
  EXPECT_EQ(report, w.MissingText().empty() ? "" : qdcheck::MissingReport(w.MissingText()));
}

// The report of a check comes to the front as it is shown, and stays in front when the
// user goes back to the checker and closes it: never under the main window.
TEST_F(QuickDriveChecker, TheReportComesToTheFrontAndStaysThereWhenTheCheckerCloses) {
  frmCheckQD& w = Open();
  w.show();
  // The checker is made the active window first, so the report has to take the front from it.
  // Activation arrives through events, hence the Settle after each change.
  w.activateWindow();
  Settle();
  w.Text2->setText(Provider());
  Check(w, true);
  Settle();
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_EQ(QApplication::activeWindow(), frmReport::Instance());
  // The user goes back to the checker, so that closing it raises the question which window becomes
  // active next.
  w.activateWindow();
  Settle();
  w.Command3->click();  // Exit
  Settle();
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_EQ(QApplication::activeWindow(), frmReport::Instance());
}

TEST_F(QuickDriveChecker, TheFragmentCheckAddsItsRowsBelowTheConsistsAndCountsThemAll) {
  frmCheckQD& w = Open();
  w.Text2->setText(Provider());
  Check(w, true);
  // The report of the consist check is closed, so the fragment check starts with none on the
  // screen.
  CloseForGood(frmReport::Instance());
  Check(w, false);
  EXPECT_FALSE(w.ConsistsListed());
  const std::vector<std::string> rows = Rows(w.Grid1);
  // The six rows of the consist check stay and two are added: the fragment, and Capitals.BIN once
  // more, because both checks list the unconverted file.
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "|Assets\\" + Below("QDStock\\PreLoad\\Express Fragment.bin") + "|"), 1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "|" + Below("QDStock\\PreLoad\\Capitals.BIN") + "|"), 2);
  // Label2 counts all rows of the grid after the fragment check, while Label1 keeps the six of the
  // consist check.
  EXPECT_EQ(w.Label2->text(), "8");
  EXPECT_EQ(w.Label1->text(), "6");
  // The list of missing vehicles starts anew with each check: the entries of the consist check are
  // gone although its rows are still in the grid.
  EXPECT_EQ(w.MissingText(), qdcheck::MissingLines(Full("QDStock\\RailVehicles\\Lost\\lost.bin"),
                                                   Full("QDStock\\PreLoad\\Express Fragment.bin")));
  // Clear empties the check grid and both of its counts.
  w.Command4_Click();
  // The heading row remains, so an empty grid has one row and not none.
  EXPECT_EQ(w.Grid1->Rows(), 1);
  EXPECT_EQ(w.Grid1->TextMatrix(0, 0), "Name of Loco");
  EXPECT_EQ(w.Label1->text(), "0");
  EXPECT_EQ(w.Label2->text(), "0");
}

TEST_F(QuickDriveChecker, ACheckThatFindsNothingMissingShowsNoReport) {
  frmCheckQD& w = Open();
  w.Text2->setText(paths::Display(Internal(Sim() / "Assets" / demo::kQdProvider / "Other")));
  {
    ui::Script script;  // no message at all
    w.Command1_Click();
  }
  // The count of 1 shows that the check really went through a consist, so the absent report is not
  // just the result of an empty scan.
  EXPECT_EQ(w.Label1->text(), "1");
  EXPECT_FALSE(frmReport::IsLoaded());
}

// Closing the window while it checks stops the check, and the missing vehicles found
// by then are not reported after the window has gone.
TEST_F(QuickDriveChecker, AWindowClosedWhileItChecksShowsNoReportAfterwards) {
  frmCheckQD& w = Open();
  w.Text2->setText(Provider());
  // A QPointer becomes null when its window is deleted, so the loop below can ask for the window
  // without touching freed memory.
  QPointer<frmCheckQD> window(&w);
  bool missingFound = false;
  // This runs in the middle of the scan, each time a row is added. It waits for the first missing
  // vehicle, so that there is something to report, and the flag keeps the close from being
  // requested again.
  w.RowAdded = [&](long) {
    if (missingFound || w.MissingText().empty()) return;
    missingFound = true;
    // The check is still running on this window, so the close is only requested here and carried
    // out when the check has ended.
    ui::BusyScope::CloseWhenDone(&w);
  };
  {
    ui::Script script;
    script.Answer(ui::vbOK, kStray);
    // The report is not shown; the user is told how far the check got.
    script.Answer(ui::vbOK, "The window was closed during the check, which stopped it: ");
    w.Command1_Click();
    // No answer may be left over, which proves that both messages did appear.
    EXPECT_EQ(script.Remaining(), 0u);
  }
  ASSERT_TRUE(missingFound);
  // Deferred deletions are sent explicitly, because processEvents alone does not carry them out
  // outside a running event loop. The limit of 20 rounds ends the test even if the window never
  // goes.
  for (int i = 0; i < 20 && window; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(window.isNull()) << "the window closes once its check has ended";
  // Instance is asked only when a report is loaded.
  EXPECT_FALSE(frmReport::IsLoaded() && frmReport::Instance()->isVisible());
}

TEST_F(QuickDriveChecker, AbortEndsTheScanKeepingItsRowsAndOtherCommandsWaitMeanwhile) {
  frmCheckQD& w = Open();
  w.Text2->setText(Provider());
  bool abortEnabled = false;
  w.RowAdded = [&](long row) {
    // Row 0 is the heading, so row 2 is the second consist found.
    if (row != 2) return;
    // The state of the button is noted during the scan, because Abort is disabled again once the
    // scan is over.
    abortEnabled = w.cmdAbort->isEnabled();
    Click(w.Command4);  // Clear Grid is held back
    Click(w.Command2);  // so is a second check
    Click(w.cmdAbort);
  };
  {
    ui::Script script;
    script.Answer(ui::vbOK, kStray);  // the provider folder's own file comes first
    w.Command1_Click();
  }
  EXPECT_TRUE(abortEnabled);
  EXPECT_FALSE(w.cmdAbort->isEnabled());
  // Three rows are the heading and two consists. Had Clear Grid not been held back, the rows found
  // so far would be gone.
  EXPECT_EQ(w.Grid1->Rows(), 3) << "the rows found stay, no more come";
  EXPECT_EQ(w.Label1->text(), "2");
  // A fragment check run after the abort would have turned this to false.
  EXPECT_TRUE(w.ConsistsListed()) << "no fragment check ran";
}

TEST_F(QuickDriveChecker, TheListingScansAllAssetsIntoTheSpreadsheetAndListsEachRunAlone) {
  frmCheckQD& w = Open();
  w.Text2->setText(Provider());
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Continue ?");
    w.Command7_Click();
  }
  EXPECT_EQ(w.Grid2->Rows(), 1);
  EXPECT_EQ(w.Text2->text(), Provider()) << "No leaves everything as it was";
  List(w);
  // The listing replaces the folder typed in with the whole Assets folder, and that path stays in
  // the box.
  EXPECT_EQ(w.Text2->text(), paths::Display(Internal(Sim() / "Assets")));
  EXPECT_TRUE(w.Grid2->isVisibleTo(&w));
  EXPECT_FALSE(w.Grid1->isVisibleTo(&w));
  EXPECT_TRUE(w.Command8->isEnabled());
  EXPECT_FALSE(frmReport::IsLoaded()) << "the listing reports no missing vehicle";
  const std::string tail = "\t1960\t2050\teTrue\teConsistTypeFreightCoal\tDiesel\t";
  const std::string a = demo::kQdRouteA, b = demo::kQdRouteB;
  // Rows gives the cells joined by bars, while the expected rows are written with tabs and
  // converted here.
  auto row = [](std::string text) {
    std::replace(text.begin(), text.end(), '\t', '|');
    return text;
  };
  // Unlike the consist check, the listing includes the consist below Simulation and gives
  // Capitals.BIN its values. The rows are ordered by path with capitals before small letters,
  // which puts "fragment pack" last. The last four of the 12 columns hold routes, filled from the
  // left: Coal Run has one, Six Routes fills all four.
  const std::vector<std::string> expected{
      row(Below("Other\\PreLoad\\Coal Run.bin") + "\tOther run\tOther run" + tail + "\t\t\t"),
      row(Below("QDStock\\PreLoad\\Capitals.BIN") + "\tCapitals\tCapitals" + tail + "\t\t\t"),
      row(Below("QDStock\\PreLoad\\Coal Run.bin") + "\tCoal run\tCoal run" + tail + a + "\t\t\t"),
      row(Below("QDStock\\PreLoad\\No Routes.bin") + "\tNo routes\tNo routes" + tail + "\t\t\t"),
      row(Below("QDStock\\PreLoad\\Simulation\\Hidden.bin") + "\tHidden\tHidden" + tail + "\t\t\t"),
      row(Below("QDStock\\PreLoad\\Six Routes.bin") + "\tSix routes\tSix routes\t1960\t2050\teFalse\t"
          "eConsistTypePassengerExpress\tElectric\t" + a + "\t" + b + "\tc3c3c3c3-0000-4000-8000-000000000003\t"
          "d4d4d4d4-0000-4000-8000-000000000004"),
      row(Below("QDStock\\PreLoad\\fragment pack\\Lower.bin") + "\tLower fragment folder\tLower fragment folder" +
          tail + "\t\t\t"),
  };
  EXPECT_EQ(Rows(w.Grid2), expected);
  EXPECT_EQ(w.Label3->text(), "7");
  List(w);
  EXPECT_EQ(Rows(w.Grid2), expected) << "a second listing lists each consist once";
  EXPECT_EQ(w.Label3->text(), "7");
  // The listing leaves the check grid alone, which still has only its heading.
  EXPECT_EQ(w.Grid1->Rows(), 1);
}

TEST_F(QuickDriveChecker, EachGridIsSavedInTheFormItsNameEndsInAndReadsBackTheSame) {
  frmCheckQD& w = Open();
  w.Text2->setText(Provider());
  Check(w, true);
  List(w);
  struct Case {
    const char* name;
    bool spreadsheet;
    // nullopt marks a name that is refused with a message. Endings are compared with their letter
    // case, so check.TXT is refused although check.txt is accepted, and the spreadsheet does not
    // take .txt at all.
    std::optional<FlexGrid::FileFormat> format;
  };
  const Case cases[] = {
      {"check.csv", false, FlexGrid::FileCommaText}, {"check.xls", false, FlexGrid::FileExcel},
      {"check.txt", false, FlexGrid::FileTabText},   {"check.tab", false, FlexGrid::FileTabText},
      {"check.TXT", false, std::nullopt},            {"sheet.xls", true, FlexGrid::FileExcel},
      {"sheet.csv", true, FlexGrid::FileCommaText},  {"sheet.txt", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Internal(Program() / "Reports" / c.name);
    ui::Script script;
    script.File(file);
    if (!c.format) script.Answer(ui::vbOK, "Nothing was saved");
    if (c.spreadsheet) w.Command8_Click();
    else w.Command5_Click();
    ASSERT_EQ(script.Shown()[0].text, "Save Grid as File");
    EXPECT_EQ(script.Shown()[0].filter, c.spreadsheet ? qdcheck::kSpreadsheetFilter : qdcheck::kCheckGridFilter);
    EXPECT_EQ(script.Shown()[0].start, Internal(Program() / "Reports"));
    // The file must exist exactly when a format is expected, so a refused name may not leave an
    // empty file behind.
    ASSERT_EQ(fs::exists(Program() / "Reports" / c.name), c.format.has_value());
    if (!c.format) continue;
    const FlexGrid* saved = c.spreadsheet ? w.Grid2 : w.Grid1;
    // The file is loaded into a fresh grid with the same number of columns. Both grids are then
    // compared as tab-separated text, so the cell texts count and not the way each format writes
    // them.
    FlexGrid back;
    back.SetCols(saved->Cols());
    back.LoadGrid(file, *c.format);
    EXPECT_EQ(back.ToDelimitedText('\t'), saved->ToDelimitedText('\t'));
  }
  ui::Script script;
  script.File("");  // cancelled: nothing is saved, nothing said
  w.Command5_Click();
}

}  // namespace
