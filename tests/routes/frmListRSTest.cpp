/*
 * Checks the result grid window by loading it in one of its modes, filling its grid, calling its
 * command handlers directly and reading back the grid, labels, files and shared state they leave.
 * A test sets the mode first, because the first helper that touches the window creates it with
 * that mode; later calls reuse the open window and change no more than its mode. Dialogs are
 * answered by a script that must be alive when the command or load that opens them runs. Some
 * state, such as the find position and the window size, outlives the window, so tests close and
 * reload it to tell what is kept from what is rebuilt. The text routines are static and are tested
 * without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/ScenarioStockRows.h"
#include "resultgrid/frmListRS.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Converts Qt text to code page 1252 bytes, so that captions compare directly with the plain
// string literals of the tests.
std::string S(const QString& text) { return cp1252::FromQString(text); }

// Reads one column from row `from` down. With 0 the heading row is included, with 1 a grid with a
// heading gives its data rows only; a start beyond the last row gives an empty vector.
std::vector<std::string> Column(const FlexGrid* g, long col, long from = 0) {
  std::vector<std::string> out;
  for (long r = from; r < g->Rows(); ++r) out.push_back(g->TextMatrix(r, col));
  return out;
}

// Gives each test clean shared state and its own temporary folders. No window is loaded by the
// set-up: W(), G() and Rows() create it on first use, so whatever the load depends on has to be
// prepared before the first of them is called.
class ListWindow : public ::testing::Test {
 protected:
  // The reset comes first, so that nothing a previous test left behind is picked up and the values
  // set below it stay in force.
  void SetUp() override {
    ResetSharedState();
    // The numbers are the ids under which the window looks up its captions. Ids that are not
    // listed here still give a text: 570 is expected as "text 570" further down.
    LoadTestLanguage({{8, "Print"}, {9, "Exit"}, {11, "&Find"}, {123, "Substitute existing scenery item"},
                      {201, "Remove dupes from list"}, {228, "Substitute missing scenery item"},
                      {268, "Processing, please wait..."}, {269, "Finished"}, {564, "Report"}});
    SimulatorPath = tmp.Simulator();
  }
  // The order matters: closing a window still writes to shared state (its size and position, for
  // one), so the final reset has to follow the closes.
  void TearDown() override {
    if (frmListRS::IsLoaded()) CloseForGood(frmListRS::Instance());
    if (fEZPrint::IsLoaded()) CloseForGood(fEZPrint::Instance());
    // Qt holds deferred deletions back until control returns to an event loop, so they are sent
    // explicitly; otherwise the closed windows would live on into the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetSharedState();
  }
  // The window in the test's `gridMode`: one loaded takes it for its showing to come, a new
  // one gets it (and `saveAsBatch`) in its request.
  frmListRS& W() { return W(frmListRS::Request{}); }
  // The window, created with `request` (and the test's mode) when it is not loaded.
  frmListRS& W(frmListRS::Request request) {
    // With a window already open the request is dropped and only the mode is passed on; the load
    // steps do not run again. A test that needs its request honoured must close the window first.
    if (frmListRS* open = ui::OpenWindow<frmListRS>()) {
      open->SetMode(gridMode);
      return *open;
    }
    // Overwrites whatever mode and save choice the caller put in the request: the fixture's two
    // fields are what counts.
    request.mode = gridMode;
    request.saveAsBatch = saveAsBatch;
    return *ui::LoadWindow<frmListRS>(request);
  }
  // Loads the window when none is open, so a call after a close works on a new, freshly built
  // grid.
  FlexGrid& G() { return *W().List1; }
  // Appends below the rows already there. A tab in the text starts the next column: "a\t3" puts
  // "a" in column 0 and "3" in column 1.
  void Rows(const std::vector<std::string>& rows) {
    for (const auto& r : rows) G().AddItem(r);
  }
  std::string Sim(const std::string& below) { return tmp.Simulator() + "\\" + below; }

  TempFolders tmp;
  int16_t gridMode = 0;      // the mode the test's window is in
  bool saveAsBatch = false;  // the save choice a new window is handed
};

// ---- the modes ----------------------------------------------------------------------------

struct ModeCase {
  // One row of expectations: the state straight after loading with an empty request, then the
  // state after Form_Activate. The two differ in several modes; mode 2 loads with Command1 and
  // Command6 shown and hides both on activation.
  int16_t mode;
  // visible after load: Command1, Command3, Command6, Command23
  bool c1, c3, c6, c23;
  const char* caption6;
  // Empty in modes 0, 1, 2, 7 and 13, where a load with an empty request writes no number; the
  // other modes show one at once.
  const char* label4;
  // visible after activation: Command1, Command3, Command6, Command13, Label5, Label6
  bool a1, a3, a6, a13, l5, l6;
};

TEST_F(ListWindow, EachModeSetsItsButtonsAtLoadAndActivation) {
  // Modes 11 and 14 are the odd ones: they load with Command1, Command3 and Command6 shown, then
  // activation hides all three and brings up Command13 and Command24, with Label6 in place of
  // Label5.
  const ModeCase cases[] = {
      {0, true, true, true, false, "Substitute existing scenery item", "", true, true, true, false, true, false},
      {1, true, false, true, true, "Substitute missing scenery item", "", true, false, true, false, true, false},
      {2, true, true, true, false, "Substitute existing scenery item", "", false, true, false, false, true, false},
      {3, false, false, true, false, "Substitute existing scenery item", "0", false, false, true, false, true, false},
      {4, true, false, true, true, "Substitute existing scenery item", "0", true, false, true, false, true, false},
      {5, true, true, false, false, "Substitute existing scenery item", "0", false, true, false, false, true, false},
      {6, true, true, false, false, "Substitute existing scenery item", "0", true, true, false, false, true, false},
      {7, false, true, false, false, "Substitute existing scenery item", "", false, true, false, false, true, false},
      {8, true, false, true, false, "Substitute existing scenery item", "0", true, false, true, false, true, false},
      {9, true, true, true, false, "Substitute existing scenery item", "1", true, true, true, false, true, false},
      {10, true, true, false, false, "Substitute existing scenery item", "0", true, true, false, false, true, false},
      {11, true, true, true, false, "Substitute existing scenery item", "0", false, false, false, true, false, true},
      {12, true, false, true, false, "Substitute existing scenery item", "0", true, false, true, false, true, false},
      {13, true, true, true, false, "Substitute existing scenery item", "", true, true, true, false, true, false},
      {14, true, true, true, false, "Substitute existing scenery item", "0", false, false, false, true, false, true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    gridMode = c.mode;
    frmListRS& w = W();
    // Mode 6 appends the route name of the request to its title. The request here has none, so the
    // title ends in the blank before it.
    EXPECT_EQ(w.windowTitle(), c.mode == 6 ? "Rolling stock used in " : "Report");
    // isHidden is read rather than isVisible, because a child of a window that is not on screen
    // counts as not visible whatever its own setting.
    EXPECT_EQ(!w.Command1->isHidden(), c.c1);
    EXPECT_EQ(!w.Command3->isHidden(), c.c3);
    EXPECT_EQ(!w.Command6->isHidden(), c.c6);
    EXPECT_EQ(!w.Command23->isHidden(), c.c23);
    EXPECT_EQ(S(w.Command6->text()), c.caption6);
    EXPECT_EQ(S(w.Label4->text()), c.label4);
    EXPECT_TRUE(w.Command12->isHidden());
    w.Form_Activate();
    EXPECT_EQ(!w.Command1->isHidden(), c.a1);
    EXPECT_EQ(!w.Command3->isHidden(), c.a3);
    EXPECT_EQ(!w.Command6->isHidden(), c.a6);
    EXPECT_EQ(!w.Command13->isHidden(), c.a13);
    // Command24 has no field of its own in the table: it is expected to follow Command13.
    EXPECT_EQ(!w.Command24->isHidden(), c.a13);
    EXPECT_EQ(!w.Label5->isHidden(), c.l5);
    EXPECT_EQ(!w.Label6->isHidden(), c.l6);
    if (c.mode == 9) {
      EXPECT_EQ(S(w.Command3->text()), "Check for Missing Assets");
    }
    // Every command of the window can be pressed.
    for (QPushButton* b : {w.Command1, w.Command2, w.Command3, w.Command4, w.Command5, w.Command6, w.Command7,
                           w.Command8, w.Command9, w.Command10, w.Command11, w.Command12, w.Command13, w.Command14,
                           w.Command15, w.Command16, w.Command17, w.Command18, w.Command19, w.Command20,
                           w.Command21, w.Command22, w.Command23, w.Command24})
      EXPECT_TRUE(b->isEnabled());
    // Setting the mode is followed by another activation, which applies it. Command12 then
    // appears, except in modes 11 and 14, where it stays hidden.
    w.SetInvalidScenarioMode(true);
    w.Form_Activate();
    EXPECT_EQ(w.Command12->isHidden(), c.mode == 11 || c.mode == 14) << "Command12 follows the invalid-scenario mode";
    gridMode = 0;
    // The window has to go before the next pass. If it stayed open, W() would merely switch its
    // mode and the state after loading would not be tested.
    CloseForGood(&w);
    ASSERT_FALSE(frmListRS::IsLoaded());
  }
}

TEST_F(ListWindow, LoadSetsTheGridAndCaptionsAndActivationSortsTheCurrentColumn) {
  frmListRS& w = W();
  EXPECT_EQ(G().Cols(), 5);
  // A fresh mode 0 grid consists of its heading row alone, which is why the later checks read from
  // row 1.
  EXPECT_EQ(Column(&G(), 0), std::vector<std::string>({"Path"}));
  EXPECT_EQ(G().ColWidth(0), 12000);
  EXPECT_EQ(G().ColWidth(2), 1995);
  EXPECT_EQ(S(w.Command1->text()), "Remove dupes from list");
  EXPECT_EQ(S(w.Command2->text()), "Exit");
  EXPECT_EQ(S(w.Command13->text()), "text 570");
  EXPECT_EQ(S(w.Command21->text()), "text 578");
  EXPECT_EQ(S(w.Command24->text()), "Extract rolling stock .bin files from selected .ap");
  EXPECT_TRUE(w.el->isHidden());
  EXPECT_TRUE(w.txtScroll->isHidden());
  // The size used while no stored size exists; after an unload the stored one takes its place.
  EXPECT_EQ(w.width(), ui::TwipsToPixels(19000));
  EXPECT_EQ(w.height(), ui::TwipsToPixels(11000));
  Rows({"b", "a", "C", "B"});
  w.Form_Activate();
  // The sort goes by character code, so the capitals B and C come before a and b. The duplicate
  // removal, by contrast, treats b and B as one name.
  EXPECT_EQ(Column(&G(), 0, 1), std::vector<std::string>({"B", "C", "a", "b"})) << "case distinct";
}

TEST_F(ListWindow, UnloadHandsBackTheListsAndStoresClampedGeometry) {
  gridMode = 8;
  // The result is shared with the window and outlives it: it is fetched before the close, filled
  // during the unload and read after the window is gone.
  std::shared_ptr<const frmListRS::Result> back = W().HandBack();
  EXPECT_FALSE(back->handedBack) << "nothing is handed back before the window unloads";
  G().SetTextMatrix(0, 0, "Geometry heading");
  // Three rows become two on unload: b.GeoPcDx and B.GeoPcDx differ only in case, the upper one is
  // kept, and the list comes back sorted. Index 0 holds the heading, so lastRow is 2 for two
  // names.
  Rows({"b.GeoPcDx", "a.GeoPcDx", "B.GeoPcDx"});
  // At 15 twips to the pixel the width exceeds what a 16-bit field can hold, while the height, 400
  // * 15 = 6000, fits and is stored as it is.
  W().resize(2500, 400);  // 37500 twips wide
  CloseForGood(&W());
  EXPECT_TRUE(back->handedBack);
  EXPECT_EQ(back->lastRow, 2);
  ASSERT_EQ(back->rows.UBound(), 2);
  EXPECT_EQ(back->rows(0), "Geometry heading");
  EXPECT_EQ(back->rows(1), "a.GeoPcDx");
  EXPECT_EQ(back->rows(2), "b.GeoPcDx");
  EXPECT_EQ(ListWindowWidth, 32767) << "beyond the 16-bit range: clamped";
  EXPECT_EQ(ListWindowHeight, 6000);
  // 4000 twips is not a whole number of pixels, so the expected value takes the same way to pixels
  // and back instead of being written as 4000.
  EXPECT_EQ(ListWindowLeft, ui::PixelsToTwips(ui::TwipsToPixels(4000)));

  gridMode = 12;
  back = W().HandBack();
  Rows({"DEL x", "DEL y"});
  CloseForGood(&W());
  EXPECT_EQ(back->lastRow, 2);
  EXPECT_EQ(back->rows(2), "DEL y");
  // W() creates a new window here, since the last one was closed; its width comes from the clamped
  // value stored by the first close.
  EXPECT_EQ(W().width(), ui::TwipsToPixels(32767)) << "the stored size is used again";
  // Other modes hand nothing back.
  gridMode = 4;
  // The window loaded for the width check is still open, so this only switches it to mode 4. The
  // unload therefore goes by the mode at closing time, not by the one the window was created with.
  back = W().HandBack();
  CloseForGood(&W());
  EXPECT_FALSE(back->handedBack);

  for (int16_t mode : {11, 14}) {
    // Empties the entry before the load, so that the window starts with nothing to list.
    StoreFoundArchive(0, "", "Unpacked");
    FoundArchiveCount = 0;
    gridMode = mode;
    W();
    // Stored after the load, so only the unload can be what clears the entry again.
    StoreFoundArchive(0, Sim("a.ap"), "Unpacked");
    CloseForGood(&W());
    EXPECT_EQ(FoundArchives(0), "") << mode;
    EXPECT_EQ(FoundArchiveStates(0), "") << mode;
    EXPECT_EQ(FoundArchiveCount, 0);
  }
}

// Exit unloads the window in every mode (mode 6 included, which once only hid it and so
// kept its list and mode for the next opening).
TEST_F(ListWindow, ExitUnloadsTheWindowInEveryMode) {
  for (int16_t mode : {6, 1}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    gridMode = mode;
    W();  // loaded first: the load lets events run
    Rows({"listed"});
    // ShowModal does not return until the window closes, so Exit is queued beforehand and runs
    // inside the modal loop.
    QTimer::singleShot(0, [&] { W().Command2_Click(); });
    frmListRS::ShowModal();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmListRS::IsLoaded());
  }
}

// ---- duplicates --------------------------------------------------------------------------------

TEST_F(ListWindow, DuplicateRemovalKeepsTheTopRowOfEachRunAndTwoColumns) {
  // The flag belongs to the state carried between windows and starts out false; the removal sets
  // it and closing the window does not take it back.
  EXPECT_FALSE(frmListRS::Carried().duplicatesRemoved);
  frmListRS& w = W();
  // Sorted without regard to case this gives the empty name, a 3, a 6, b 1, B 2, c 5. The empty
  // name is dropped and each run keeps its top row, which leaves a 3, b 1 and c 5. Rows with equal
  // names keep their former order, so the one listed first wins.
  Rows({"b\t1\tx\ty\tz", "B\t2", "a\t3", "\t4", "c\t5", "a\t6"});
  w.Command1_Click();
  EXPECT_EQ(Column(&G(), 0, 1), std::vector<std::string>({"a", "b", "c"}));
  EXPECT_EQ(Column(&G(), 1, 1), std::vector<std::string>({"3", "1", "5"}));
  EXPECT_EQ(G().TextMatrix(2, 2), "") << "columns after the second are dropped";
  EXPECT_EQ(S(w.Label2->text()), " 3");
  EXPECT_EQ(S(w.Label4->text()), "3");
  EXPECT_FALSE(w.Label1->isHidden());
  EXPECT_TRUE(frmListRS::Carried().duplicatesRemoved);
  CloseForGood(&w);
  EXPECT_TRUE(frmListRS::Carried().duplicatesRemoved) << "kept for the run";

  // Equal texts that the sort (on another column) leaves apart both stay.
  W();
  Rows({"x\t1", "y\t2", "x\t3"});
  // Makes column 1 the current one, so the sort leaves the order x, y, x. Only neighbouring rows
  // are compared, and the two x rows never meet.
  G().Select(1, 1);
  W().Command1_Click();
  EXPECT_EQ(Column(&G(), 0, 1), std::vector<std::string>({"x", "y", "x"}));
  // An empty list stays empty.
  G().SetRows(1);
  // With the heading as the only row there is nothing to compare; the heading must survive and the
  // count must read 0.
  W().Command1_Click();
  EXPECT_EQ(G().Rows(), 1);
  EXPECT_EQ(S(W().Label4->text()), "0");
}

// A short list is folded at once: no event runs meanwhile (a timer due at once waits
// until the removal has ended), and the list is as the removal leaves it.
TEST_F(ListWindow, DuplicateRemovalOfAShortListLetsNoEventRunMeanwhile) {
  W();  // loaded first: the load lets events run
  Rows({"b\t1", "a\t2", "B\t3"});
  bool timerRan = false;
  // A zero timer fires as soon as events are processed, so it shows whether the removal lets any
  // through.
  QTimer::singleShot(0, [&] { timerRan = true; });
  W().Command1_Click();
  EXPECT_FALSE(timerRan);
  EXPECT_EQ(Column(&G(), 0, 1), std::vector<std::string>({"a", "b"}));
  // Proves that the timer really was pending; without this the false above could mean a timer that
  // would never have fired.
  QCoreApplication::processEvents();
  EXPECT_TRUE(timerRan);
}

// A long list is worked through in a few ranges at once: runs of equal names that cross
// from one range to the next still keep only their top row.
TEST_F(ListWindow, DuplicateRemovalOfALongListKeepsTheTopRowOfEachRun) {
  // The fixed seed makes each run of a given build see the same rows, so a failure can be
  // repeated.
  std::mt19937 rng(5);
  std::vector<std::string> rows;
  // Holds the expected result. The map orders by lower-case name, character by character, so
  // item10 comes before item2, as in the sorted grid.
  std::map<std::string, std::pair<std::string, std::string>> first;  // by the name without case
  // 7 copies of 5715 names make 40005 rows, enough for the removal to split the work into ranges.
  for (int copy = 0; copy < 7; ++copy)
    for (int i = 0; i < 5715; ++i) {
      // Letters change case at random and digits stay, so the seven copies of a name may look like
      // "iTem12" and "ITEM12" and still have to fold into one row.
      std::string name = "Item" + std::to_string(i);
      for (char& ch : name)
        if (std::isalpha(static_cast<unsigned char>(ch)) && rng() % 2) ch = static_cast<char>(ch ^ 0x20);
      rows.push_back(name + "\t" + std::to_string(copy));
    }
  std::shuffle(rows.begin(), rows.end(), rng);
  // A row with an empty name in the middle of the list; the removal has to drop it, so it must not
  // show up in the expected names.
  rows.insert(rows.begin() + 100, "\tno name");
  for (const std::string& row : rows) {
    const size_t tab = row.find('\t');
    // emplace leaves an existing key alone, so the first row in list order is remembered, which is
    // the row a stable sort puts at the top of its run. The test on the tab skips the row without
    // a name.
    if (tab > 0) first.emplace(cp1252::Lower(row.substr(0, tab)), std::make_pair(row.substr(0, tab), row.substr(tab + 1)));
  }
  Rows(rows);
  W().Command1_Click();
  std::vector<std::string> names, seconds;
  for (const auto& [lower, kept] : first) {
    names.push_back(kept.first);
    seconds.push_back(kept.second);
  }
  EXPECT_EQ(Column(&G(), 0, 1), names);
  EXPECT_EQ(Column(&G(), 1, 1), seconds);
}

TEST_F(ListWindow, ModesThatRunTheDuplicateRemovalOnAnOpenedReport) {
  // The first line is the heading. Of the three rows, "a,2" and "A,3" are the same name without
  // case, so two rows remain and the label reads 2.
  TempFolders::WriteFile(tmp.ProgramNative() / "Reports" / "old.csv", "Path,Tile\r\nb,1\r\na,2\r\nA,3\r\n");
  gridMode = 4;
  {
    ui::Script script;
    script.File(paths::ProgramFile("Reports\\old.csv"));
    // The dialog opens while the window loads, so the script has to exist before this call, and no
    // window may be open yet or the request would be ignored.
    W({.openCsvReport = true});
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Open Report");
  }
  EXPECT_EQ(Column(&G(), 0), std::vector<std::string>({"Path", "a", "b"}));
  EXPECT_EQ(S(W().Label4->text()), "2");
}

// The missing-assets list is paths one a line with no heading: every path is a row.
TEST_F(ListWindow, AnOpenedListWithoutAHeadingKeepsItsFirstPath) {
  TempFolders::WriteFile(tmp.ProgramNative() / "Reports" / "MissingAssets.csv",
                         "Z:\\Sim\\Assets\\A\\B\\One.bin\r\nZ:\\Sim\\Assets\\A\\B\\Two.bin\r\n"
                         "Z:\\Sim\\Assets\\A\\C\\Three.bin\r\nZ:\\Sim\\Assets\\A\\C\\Four.bin\r\n");
  gridMode = 0;
  {
    ui::Script script;
    script.File(paths::ProgramFile("Reports\\MissingAssets.csv"));
    W({.openCsvReport = true});
  }
  // "Path" is the window's own heading, not a line of the file. Three stays ahead of Four, so in
  // this mode the list is neither sorted nor reduced by opening it.
  EXPECT_EQ(Column(&G(), 0), std::vector<std::string>({"Path", "Z:\\Sim\\Assets\\A\\B\\One.bin",
                                                       "Z:\\Sim\\Assets\\A\\B\\Two.bin",
                                                       "Z:\\Sim\\Assets\\A\\C\\Three.bin",
                                                       "Z:\\Sim\\Assets\\A\\C\\Four.bin"}));
}

// ---- text routines -----------------------------------------------------------------------------

TEST(ListTextRoutines, GetDetailIsCaseSensitiveAndMovesThePosition) {
  const std::string t =
      "<a><NameX d:type=\"s\">first</NameX><Name d:type=\"cDeltaString\">abc</Name><name>low</name><Empty></Empty></a>";
  // Positions count from 1. `start` is where the search begins, and `pos` is where it must end: at
  // the closing tag, or at 0 when the tag is not found, in which case the value stays as it was.
  struct Case {
    int32_t start;
    const char* tag;
    const char* value;
    int32_t pos;
  } cases[] = {
      {1, "NameX", "first", static_cast<int32_t>(t.find("</NameX") + 1)},
      {1, "Name", "first", static_cast<int32_t>(t.find("</NameX") + 1)},  // a longer name that begins with the tag
      {25, "Name", "abc", static_cast<int32_t>(t.find("</Name>") + 1)},
      {1, "name", "low", static_cast<int32_t>(t.find("</name>") + 1)},
      {1, "Empty", "", static_cast<int32_t>(t.find("</Empty>") + 1)},
      {1, "Missing", "old", 0},
      {1, "NAME", "old", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The position is read and written by the call, so each case starts from a fresh copy.
    // Starting at 25 lies inside the text "first", past the opening of NameX, and so finds the
    // real Name; starting at 1 stops at NameX, because only the beginning of the tag is compared.
    int32_t pos = c.start;
    std::string value = "old";
    frmListRS::GetDetail(t, pos, c.tag, value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(pos, c.pos);
  }
  EXPECT_EQ(CurrentProcedureName, "GetDetail");
  // Position 0 is no valid start and throws. This matters to callers that search on, since 0 is
  // also what a search for an absent tag leaves behind.
  int32_t zero = 0;
  std::string v;
  EXPECT_THROW(frmListRS::GetDetail(t, zero, "Name", v), RuntimeError);
  int32_t one = 1;
  // An opening tag without its closing one throws, whereas a tag that does not occur at all just
  // gives position 0.
  EXPECT_THROW(frmListRS::GetDetail("<Name>never closed", one, "Name", v), RuntimeError);
}

TEST(ListTextRoutines, PutDetailTrimsAndFailsSilently) {
  std::string t = "<r><Name d:type=\"s\">old</Name><Empty></Empty></r>";
  // Taken before the text changes. The new value has 12 characters in place of 3, so the closing
  // tag moves 9 places on, while the returned position still names the old place.
  const int32_t closing = static_cast<int32_t>(t.find("</Name>") + 1);
  int32_t pos = 1;
  frmListRS::PutDetail(t, pos, "Name", "  longer value  ");
  EXPECT_EQ(t, "<r><Name d:type=\"s\">longer value</Name><Empty></Empty></r>");
  EXPECT_EQ(pos, closing) << "the closing text's place in the text as it was";
  EXPECT_NE(t.find("</Name>") + 1, static_cast<size_t>(closing));
  // Back to the start, because the position returned by the last call belongs to the text before
  // its change.
  pos = 1;
  frmListRS::PutDetail(t, pos, "Empty", "x");
  EXPECT_EQ(t, "<r><Name d:type=\"s\">longer value</Name><Empty>x</Empty></r>");
  EXPECT_EQ(CurrentProcedureName, "PutDetail");
  // Start 1 looks for a tag that is not there; 0 and -3 are invalid starts for one that is. All
  // three leave the text alone and return 0 without throwing, unlike GetDetail, which throws on 0.
  for (int32_t start : {1, 0, -3}) {
    const std::string before = t;
    pos = start;
    frmListRS::PutDetail(t, pos, start == 1 ? "Missing" : "Name", "y");
    EXPECT_EQ(t, before);
    EXPECT_EQ(pos, 0);
  }
}

TEST(ListTextRoutines, GetProviderReadsTheReferenceBeforeThePosition) {
  const std::string t =
      "<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n<Product d:type=\"cDeltaString\">One</Product>\r\n"
      "<BlueprintID d:type=\"cDeltaString\">a.xml</BlueprintID>\r\n"
      "<Provider d:type=\"cDeltaString\">Caf&amp;e</Provider>\r\n<Product d:type=\"cDeltaString\">Two</Product>\r\n"
      "<BlueprintID d:type=\"cDeltaString\">b.xml</BlueprintID>\r\n";
  std::string provider, product;
  // The search runs backwards from the blueprint, so the last reference must give the second
  // provider and the first reference the first one. The added 1 turns the zero-based find result
  // into a position counted from 1.
  int32_t pos = static_cast<int32_t>(t.rfind("<BlueprintID") + 1);
  frmListRS::GetProvider(pos, provider, product, t);
  EXPECT_EQ(provider, "Caf&e");
  EXPECT_EQ(product, "Two");
  // The position comes back unchanged, so a caller can go on from the same blueprint.
  EXPECT_EQ(pos, static_cast<int32_t>(t.rfind("<BlueprintID") + 1));
  pos = static_cast<int32_t>(t.find("<BlueprintID") + 1);
  frmListRS::GetProvider(pos, provider, product, t);
  EXPECT_EQ(provider, "Kuju");
  EXPECT_EQ(product, "One");
  pos = 5;  // no "<Provider" wholly before it
  provider = "kept";
  // The throw comes before the provider is written, so the caller's old value survives.
  EXPECT_THROW(frmListRS::GetProvider(pos, provider, product, t), RuntimeError);
  EXPECT_EQ(provider, "kept");
}

TEST(ListTextRoutines, GetTimeAndShowFolderSize) {
  TempFolders tmp;
  TempFolders::WriteFile(tmp.Root() / "f" / "a.ap", std::string(1000, 'a'));
  // In a subfolder on purpose: the folder size is 1000 + 234 = 1234 only if the count goes down
  // the tree.
  TempFolders::WriteFile(tmp.Root() / "f" / "sub" / "b.bin", std::string(234, 'b'));
  fs::create_directories(tmp.Root() / "empty");
  // Dated back, so that the result can come only from the file's own time and not from today's
  // date.
  fs::last_write_time(tmp.Root() / "f" / "a.ap", fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
  frmListRS::GetTime(tmp.Internal("f/a.ap"));
  EXPECT_EQ(frmListRS::Carried().fileDate, QDate::currentDate().addDays(-40).toString("yyyyMMdd").toStdString());
  EXPECT_THROW(frmListRS::GetTime(tmp.Internal("f/none.ap")), RuntimeError);
  // A size no folder can have, so a call that writes nothing would be noticed.
  double size = -1;
  frmListRS::ShowFolderSize(tmp.Internal("f"), size);
  EXPECT_EQ(size, 1234);
  frmListRS::ShowFolderSize(tmp.Internal("missing"), size);
  EXPECT_EQ(size, 1234) << "a missing folder leaves the size";
  frmListRS::ShowFolderSize(tmp.Internal("empty"), size);
  // An empty folder writes 0, which sets it apart from a folder that does not exist and leaves the
  // old size in place.
  EXPECT_EQ(size, 0);
}

// ---- the lists the window builds ---------------------------------------------------------------

std::string Reference(const std::string& provider, const std::string& product, const std::string& id) {
  // Provider and product stand before the blueprint name, the order the readers rely on when they
  // look backwards from it. The values go in as they are, so a test that wants an ampersand has to
  // write it as an entity.
  return "\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t<BlueprintSetID>\r\n"
         "\t\t\t\t\t<Provider d:type=\"cDeltaString\">" + provider + "</Provider>\r\n"
         "\t\t\t\t\t<Product d:type=\"cDeltaString\">" + product + "</Product>\r\n"
         "\t\t\t\t</BlueprintSetID>\r\n"
         "\t\t\t\t<BlueprintID d:type=\"cDeltaString\">" + id + "</BlueprintID>\r\n"
         "\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n";
}

// Builds one numbered vehicle, number first and name after it, followed by a stretch of filler
// that separates it from the next one.
std::string Vehicle(const std::string& number, const std::string& name) {
  return "\t\t<UniqueNumber d:type=\"cDeltaString\">" + number + "</UniqueNumber>\r\n"
         "\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t\t<Filler>..........................................................</Filler>\r\n";
}

TEST(ListWindowRows, ScenarioStockRowsReadEachReferenceWithTheProviderBeforeIt) {
  // A blueprint name with no provider or product of its own. Alone it gives two empty names, hence
  // the two leading backslashes in the row; after a full reference it takes over that one's names.
  const std::string noProvider = "\t\t\t<BlueprintID d:type=\"cDeltaString\">Lone.xml</BlueprintID>\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"no reference", "<cConsist></cConsist>", {}},
      {"in the text's order, .xml read as .bin, entities decoded",
       Reference("B", "P&amp;Q", "Wagon.xml") + Reference("A", "R", "Loco.bin"), {"B\\P&Q\\Wagon.bin", "A\\R\\Loco.bin"}},
      {"an empty blueprint name is passed over", Reference("A", "R", "") + Reference("A", "R", "X.xml"),
       {"A\\R\\X.bin"}},
      {"no provider anywhere before: empty names", noProvider, {"\\\\Lone.bin"}},
      {"a reference without a provider of its own takes the one before",
       Reference("A", "R", "X.xml") + noProvider, {"A\\R\\X.bin", "A\\R\\Lone.bin"}},
      {"an unclosed last reference ends the list",
       Reference("A", "R", "X.xml") + "<BlueprintID d:type=\"cDeltaString\">Cut", {"A\\R\\X.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScenarioStockRows(c.text), c.rows);
  }
  // The flag is set before the call, so even a complete reference must give no row.
  const work::StopFlag stopped{true};
  EXPECT_TRUE(ScenarioStockRows(Reference("A", "R", "X.xml"), &stopped).empty()) << "a stop ends it";
}

TEST_F(ListWindow, Mode6ListsTheScenarioStockOnce) {
  frmListRS::Request request;
  // Four references become two rows: the empty name is passed over, the repeated wagon is listed
  // once, and the rest is sorted, DTG before Kuju. Loco.XML keeps its ending, because only a
  // lower-case .xml is turned into .bin.
  request.scenarioStockText = "<cConsist>\r\n" + Reference("Kuju", "RailSimulator", "RailVehicles\\Wagon.xml") +
                              Reference("DTG", "A&amp;B", "Loco.XML") + Reference("Kuju", "RailSimulator", "") +
                              Reference("Kuju", "RailSimulator", "RailVehicles\\Wagon.xml") + "</cConsist>\r\n";
  request.reportRouteName = "Westway";
  gridMode = 6;
  frmListRS& w = W(request);
  EXPECT_EQ(Column(&G(), 0), std::vector<std::string>({"Rolling Stock Used in Westway", "DTG\\A&B\\Loco.XML",
                                                       "Kuju\\RailSimulator\\RailVehicles\\Wagon.bin"}));
  EXPECT_EQ(S(w.Label4->text()), "2");
  EXPECT_EQ(S(w.windowTitle()), "Rolling stock used in Westway");
  // The window lets go of the text once the list is built, so a large scenario is not held for as
  // long as the window is open.
  EXPECT_TRUE(w.Handed().scenarioStockText.empty());
  CloseForGood(&w);
  gridMode = 6;  // an empty text leaves the heading only
  EXPECT_EQ(W().List1->Rows(), 1);
  EXPECT_EQ(S(W().Label4->text()), "0");
}

// A scenario of tens of megabytes handed over by move reaches the window as it is: no
// copy of it is made on the window's thread as the window is created.
TEST_F(ListWindow, AScenarioTextHandedOverByMoveIsNotCopied) {
  frmListRS::Request request;
  // Long enough to live in a buffer of its own. A short string may be stored inside the string
  // object, and its address would then change even when it is moved.
  request.scenarioStockText = "<cConsist>" + std::string(4096, ' ') + "</cConsist>";
  const char* const buffer = request.scenarioStockText.data();
  gridMode = 0;  // a mode whose load leaves the text where it was handed
  // Calls Load directly, because W() passes its request on as a named object and so would not test
  // the move.
  frmListRS* w = frmListRS::Load(std::move(request));
  EXPECT_EQ(w->Handed().scenarioStockText.data(), buffer);
  // The two tags add 10 and 11 characters to the 4096 blanks.
  EXPECT_EQ(w->Handed().scenarioStockText.size(), 4096u + 21u);
}

TEST_F(ListWindow, Mode7MarksEveryPairOfEqualWagonNumbers) {
  frmListRS::Request request;
  // The ten-digit number is left out of the list. The others are ordered by value, so 5 comes
  // before 12, which a comparison as text would reverse.
  request.scenarioStockText = "<x>\r\n" + Vehicle("30", "Coal A") + Vehicle("12", "Van A") +
                              Vehicle("1234567890", "Long") + Vehicle("5", "Tank") + Vehicle("30", "Coal B") +
                              Vehicle("12", "Van B") + "</x>\r\n";
  gridMode = 7;
  frmListRS& w = W(request);
  EXPECT_EQ(Column(&G(), 0), std::vector<std::string>({"Rolling Stock Used in this Scenario:-", "5", "12", "12", "30", "30"}));
  EXPECT_EQ(Column(&G(), 1, 1), std::vector<std::string>({"Tank", "Van A", "Van B", "Coal A", "Coal B"}));
  const uint32_t red = 0x000000FF;
  // Number 5 occurs once and stays uncoloured; 12 and 30 occur twice, and both rows of each pair
  // are marked, not just the second.
  EXPECT_NE(G().CellForeColor(1, 0), red);
  for (long r = 2; r <= 5; ++r) EXPECT_EQ(G().CellForeColor(r, 0), red) << r << " (the last two rows included)";
  EXPECT_EQ(S(w.Label4->text()), "5");
  EXPECT_TRUE(w.Handed().scenarioStockText.empty());
}

TEST_F(ListWindow, Modes10And14ListTheSharedListsWithoutHeading) {
  gridMode = 10;
  // The rows appear in the order handed over, b before a, and the first one takes row 0, since
  // this mode has no heading row.
  W({.stockList = {"b\tx", "a"}});
  EXPECT_EQ(Column(&G(), 0), std::vector<std::string>({"b", "a"}));
  EXPECT_EQ(G().TextMatrix(0, 1), "x");
  EXPECT_EQ(G().FixedRows(), 0);
  EXPECT_EQ(S(W().Label4->text()), "2");
  CloseForGood(&W());

  StoreFoundArchive(0, "Z:\\b.ap", "");
  StoreFoundArchive(1, "", "");
  StoreFoundArchive(2, "Z:\\a.ap", "");
  // The count is the index of the last entry, not the number of entries: 2 covers entries 0 to 2.
  // The empty one between them is skipped, so two rows are listed, in sorted order.
  FoundArchiveCount = 2;
  gridMode = 14;
  EXPECT_EQ(Column(&G(), 0), std::vector<std::string>({"Z:\\a.ap", "Z:\\b.ap"}));
  EXPECT_EQ(S(W().Label4->text()), "2");
}

TEST_F(ListWindow, Mode11ListsArchivesWithDatesSizesAndUnpackedState) {
  const fs::path sim = tmp.SimulatorNative();
  // Folder contents decide the colour later: One holds only its 1000-byte archive, Two holds 1000
  // + 1500 = 2500 bytes, and Three holds 1000 bytes outside Assets.
  TempFolders::WriteFile(sim / "Assets" / "Kuju" / "One" / "One.ap", std::string(1000, 'a'));
  TempFolders::WriteFile(sim / "Assets" / "Kuju" / "Two" / "Two.ap", std::string(1000, 'a'));
  TempFolders::WriteFile(sim / "Assets" / "Kuju" / "Two" / "x.bin", std::string(1500, 'a'));
  TempFolders::WriteFile(sim / "Content" / "Three" / "Three.ap", std::string(1000, 'a'));
  StoreFoundArchive(0, Sim("Content\\Three\\Three.ap"), "Not unpacked");
  StoreFoundArchive(1, Sim("Assets\\Kuju\\Two\\Two.ap"), "Not unpacked");
  StoreFoundArchive(2, "", "Not unpacked");
  // The trailing blank is deliberate: with it the state is no longer exactly "Not unpacked", while
  // path and sizes equal those of the next entry.
  StoreFoundArchive(3, Sim("Assets\\Kuju\\One\\One.ap"), "Not unpacked ");
  StoreFoundArchive(4, Sim("Assets\\Kuju\\One\\One.ap"), "Not unpacked");
  // Again the last index: five entries with one empty give four rows.
  FoundArchiveCount = 4;
  gridMode = 11;
  W();
  ASSERT_EQ(G().Rows(), 4);
  const std::string today = QDate::currentDate().toString("yyyyMMdd").toStdString();
  EXPECT_EQ(G().TextMatrix(0, 0), Sim("Assets\\Kuju\\One\\One.ap"));
  EXPECT_EQ(G().TextMatrix(0, 1), today);
  // Column 2 is the size of the archive and column 3 that of its whole folder. They are equal here
  // because the folder holds nothing else.
  EXPECT_EQ(G().TextMatrix(0, 2), "1000");
  EXPECT_EQ(G().TextMatrix(0, 3), "1000");
  EXPECT_EQ(G().TextMatrix(2, 0), Sim("Assets\\Kuju\\Two\\Two.ap"));
  EXPECT_EQ(G().TextMatrix(2, 3), "2500");
  EXPECT_EQ(G().TextMatrix(3, 0), Sim("Content\\Three\\Three.ap"));
  const uint32_t red = 0x000000FF;
  // One.ap twice: only the entry whose state is exactly "Not unpacked" is red.
  EXPECT_NE(G().CellForeColor(0, 0) == red, G().CellForeColor(1, 0) == red);
  // Its state says "Not unpacked", but 2500 is more than twice the 1000 bytes of the archive, so
  // the folder counts as unpacked.
  EXPECT_NE(G().CellForeColor(2, 0), red) << "its folder holds more than the archive again";
  EXPECT_EQ(G().CellForeColor(3, 0), red) << "outside Assets: needs 100000 bytes more";
  EXPECT_EQ(S(W().Label4->text()), "4");
  W().Form_Activate();
  W().mnuSD_Click();  // newest first by the date column: all the same day, order kept
  EXPECT_EQ(G().TextMatrix(0, 1), today);
}

// ---- save, batch, providers, print --------------------------------------------------------------

TEST_F(ListWindow, SaveWritesTheFormatOfTheEndingAndLoadsBack) {
  gridMode = 1;
  Rows({"C:\\a, b.bin\t1", "C:\\c.bin\t2"});
  // The ending of the chosen name picks the format. It is compared with regard to case, so
  // "other.TXT" matches nothing and no file is written.
  struct Case {
    const char* name;
    FlexGrid::FileFormat format;  // 0: nothing written
    const char* savedAs = nullptr;  // the name the dialog gives back, when it adds an extension
  } cases[] = {{"list.csv", FlexGrid::FileCommaText}, {"list.txt", FlexGrid::FileTabText},
               {"list.tab", FlexGrid::FileTabText},   {"list.xls", FlexGrid::FileExcel},
               {"other.TXT", FlexGrid::FileFormat(0)},
               {"other", FlexGrid::FileCommaText, "other.csv"}};  // a bare name takes the filter's ending
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string typed = paths::ProgramFile(std::string("Reports\\") + c.name);
    const std::string file = c.savedAs ? paths::ProgramFile(std::string("Reports\\") + c.savedAs) : typed;
    {
      ui::Script script;
      script.File(typed);
      W().Command7_Click();
      ASSERT_EQ(script.Shown().size(), 1u);
      EXPECT_EQ(script.Shown()[0].text, "Save Grid as File");
    }
    EXPECT_EQ(CurrentProcedureName, "Command7_Click");
    // Compared with the name after the dialog added its ending, so "other" is remembered as
    // "other.csv".
    EXPECT_EQ(W().DialogFileName(), file) << "the dialog keeps the last name";
    const fs::path native = paths::ToNative(file);
    if (c.format == 0) {
      EXPECT_FALSE(fs::exists(native));
      continue;
    }
    ASSERT_TRUE(fs::exists(native));
    if (c.format == FlexGrid::FileCommaText) {
      // The grid has five columns and the fifth heading is empty, hence the comma at the end of
      // the heading line. Only the field that contains a comma is quoted.
      EXPECT_EQ(TempFolders::ReadFile(native), "Path,Tile,X,Z,\r\n\"C:\\a, b.bin\",1,,,\r\nC:\\c.bin,2,,,\r\n");
    }
    if (c.format == FlexGrid::FileTabText) {
      // In the tab format a comma has no special meaning, so the same path is written without
      // quotes.
      EXPECT_EQ(TempFolders::ReadFile(native), "Path\tTile\tX\tZ\t\r\nC:\\a, b.bin\t1\t\t\t\r\nC:\\c.bin\t2\t\t\t\r\n");
    }
    // Loaded into a grid of its own, so the comparison, headings included, sees only what the file
    // holds.
    FlexGrid back;
    back.LoadGrid(file, c.format);
    EXPECT_EQ(Column(&back, 0), Column(&G(), 0));
    EXPECT_EQ(Column(&back, 1), Column(&G(), 1));
  }
  {
    ui::Script script;
    script.File("");  // cancelled: nothing written, nothing told
    W().Command7_Click();
  }
}

TEST_F(ListWindow, Modes4And8ProposeTheRouteFileName) {
  for (int16_t mode : {4, 8, 1}) {
    gridMode = mode;
    ui::Script script;
    script.File("");
    // Has to come before Command7, which opens the dialog with it. Modes 4 and 8 take the name and
    // keep it even though the dialog is cancelled; mode 1 ignores it.
    W().ProposeReportFile("Westway_GeoShapes.csv");
    W().Command7_Click();
    EXPECT_EQ(W().DialogFileName(), mode == 1 ? "" : "Westway_GeoShapes.csv") << mode;
    CloseForGood(&W());
  }
  gridMode = 4;
  const std::string file = paths::ProgramFile("Reports\\Westway_GeoShapes.csv");
  ui::Script script;
  script.File(file);
  W().Command7_Click();
  EXPECT_TRUE(fs::exists(paths::ToNative(file)));
}

TEST_F(ListWindow, TheBatchFileTakesOnlyQuotedDeletesBelowTheSimulatorAndReplacesTheChosenFile) {
  gridMode = 12;
  saveAsBatch = true;
  W();
  const std::string a = Sim("Assets\\Kuju\\One\\a.bin");
  const std::string b = Sim("Assets\\Kuju\\One\\b c.bin");
  // Three of the ten rows are kept: a, which gains quotes, b, whose outer blanks are dropped, and
  // the one with percent signs. The seven left out climb out with "..", lie outside the simulator,
  // hold a quote or a wildcard, are another command, start with a lower-case "del", or name the
  // simulator folder itself.
  Rows({"DEL " + a, "  DEL \"" + b + "\"  ", "DEL " + Sim("Assets\\..\\..\\boot.ini"), "DEL C:\\Windows\\x.dll",
        "DEL " + Sim("Assets\\a%PATH%.bin"), "DEL " + Sim("Assets\\a\" & echo x.bin"), "DEL " + Sim("Assets\\*.*"),
        "echo hello", "del " + a, "DEL " + Sim("")});
  const std::string file = paths::ProgramFile("Reports\\unused.bat");
  // A "%" is carried, doubled as the command interpreter reads it.
  const std::string lines = "DEL \"" + a + "\"\r\nDEL \"" + b + "\"\r\nDEL \"" + Sim("Assets\\a%%PATH%%.bin") + "\"\r\n";
  // The second round writes to the same file; appending instead of replacing would give every line
  // twice.
  for (int round = 1; round <= 2; ++round) {
    ui::Script script;
    script.File(file).Answer(ui::vbOK, "7 rows were left out");
    W().Command7_Click();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].text, "Save Grid as Batch File");
    EXPECT_EQ(TempFolders::ReadFile(paths::ToNative(file)), lines) << "round " << round << ": the file is the list whole";
  }
  // Mode 12 without saveAsBatch saves a grid file like any other mode.
  CloseForGood(&W());
  // A window takes the save choice from its request when it is created, so changing the field has
  // an effect only because the window before it was closed.
  saveAsBatch = false;
  ui::Script script;
  script.File("");
  W().Command7_Click();
  EXPECT_EQ(script.Shown()[0].text, "Save Grid as File");
}

TEST_F(ListWindow, ProvidersAndProductsListEachFolderPairOnce) {
  frmListRS& w = W();
  // Paths below Assets give the two folders after it, and others give their first two. a.bin and
  // b.bin share Kuju\One, which is listed once, while kuju\One is kept as a different pair because
  // case counts here.
  Rows({"Z:\\RW\\Assets\\Kuju\\One\\a.bin", "Z:\\RW\\Assets\\Kuju\\One\\b.bin", "Z:\\RW\\Assets\\kuju\\One\\c.bin",
        "DTG\\Two\\x\\y.bin", "Z:\\RW\\Assets\\Kuju\\Two\\d.bin", "NoFolders.bin"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Command5_Click");  // the path without two folders is reported
    w.Command5_Click();
  }
  EXPECT_EQ(Column(&G(), 0, 1), std::vector<std::string>({"DTG\\Two", "kuju\\One", "Kuju\\One", "Kuju\\Two"}));
  EXPECT_EQ(S(w.Label4->text()), "4");
  EXPECT_FALSE(w.Command11->isHidden());
  EXPECT_EQ(S(w.Label2->text()), "Processing, please wait...");
}

TEST_F(ListWindow, PrintShowsThePreviewOfTheGridAndPrintsToPdf) {
  LoadTestLanguage({{9, "Exit"}, {102, "Preview"}, {103, "Cancel"}, {104, "Print Preview"}});
  // Enough rows to overflow one page, so that the page count below also covers the page break.
  for (int i = 0; i < 120; ++i) Rows({"row " + std::to_string(i) + "\tx"});
  W().Command1_Click();  // printing after the duplicate removal prints the reduced list
  const fs::path pdf = tmp.Root() / "list.pdf";
  bool shown = false;
  int source = 0;
  // Command4 blocks while the preview is open, so the steps are queued first and run inside its
  // modal loop.
  QTimer::singleShot(0, [&] {
    fEZPrint* p = fEZPrint::Instance();
    shown = p->isVisible() && p->isModal();
    // Noted now, because the preview is closed by the time Command4 returns and the checks are
    // made.
    source = p->Handed().source;
    p->Command1_Click();
    ui::Script script;
    script.Print(true, paths::ToInternal(pdf));
    p->PrintButton->click();
    // Closes the preview; without it Command4 would never return.
    p->Command2_Click();
  });
  W().Command4_Click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(source, 2);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_GE(PdfPageCount(pdf), 2);
}

// ---- find, sort, read-out, clipboard ------------------------------------------------------------

TEST_F(ListWindow, FindMatchesTheFirstLetterEitherWayAndWrapsAfterAMiss) {
  frmListRS& w = W();
  Rows({"alpha", "Route 1", "ROUTE 2", "a route", "beta"});
  w.Text1->setText("route");
  // The row each search will start from next. The first finds Route 1 in row 2 and leaves 3, the
  // second finds "a route" in row 4 and leaves 5, the third finds nothing from there and falls
  // back to 0, and then the round begins again.
  std::vector<int32_t> starts;
  for (int i = 0; i < 5; ++i) {
    w.Command9_Click();
    starts.push_back(frmListRS::Carried().findStartRow);
  }
  EXPECT_EQ(starts, std::vector<int32_t>({3, 5, 0, 3, 5}));  // ROUTE is not found
  // The start row carries over into the next list.
  CloseForGood(&w);
  W();
  Rows({"x route", "y route", "z route", "w route", "v route", "u route"});
  W().Text1->setText("");  // ()|()|() matches every row
  W().Command9_Click();
  // The search began at row 5, left over from the closed window, and matched there at once. A
  // search from the top would have left a smaller number.
  EXPECT_EQ(frmListRS::Carried().findStartRow, 6);
  // Enter in the find box finds too; an invalid pattern is a miss.
  W().Text1->setText("(");
  // Sent straight to the box, so the key handling is tested without needing the keyboard focus.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(W().Text1, &enter);
  EXPECT_EQ(frmListRS::Carried().findStartRow, 0);
}

TEST_F(ListWindow, FindScrollsTheFoundRowToTheTop) {
  frmListRS& w = W();
  for (int i = 0; i < 400; ++i) Rows({"item " + std::to_string(i)});
  // Shown before the search, so that the grid has its real height when it scrolls.
  w.show();
  w.Text1->setText("item 300");
  w.Command9_Click();
  QCoreApplication::processEvents();
  // Row 0 is the heading and item 0 is row 1, so item 300 is row 301 and the next search starts at
  // 302. The rows after it leave room for it to reach the top.
  EXPECT_EQ(G().TopRow(), 301);
  EXPECT_EQ(frmListRS::Carried().findStartRow, 302);
}

TEST_F(ListWindow, SortMenuSortsByFileAndByDate) {
  W();
  // The dates are written year first, so sorting them as text also sorts them by time. By file,
  // the capital C comes before a and b.
  Rows({"b\t20240101", "a\t20250101", "C\t20230101"});
  W().mnuSF_Click();
  EXPECT_EQ(Column(&G(), 0, 1), std::vector<std::string>({"C", "a", "b"}));
  W().mnuSD_Click();
  EXPECT_EQ(Column(&G(), 0, 1), std::vector<std::string>({"a", "b", "C"}));
}

TEST_F(ListWindow, RightClickShowsTheCellAndCopiesFirstColumnText) {
  frmListRS& w = W();
  Rows({"  C:\\long\\path.bin  \tTile 1"});
  w.show();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Data has been sent to clipboard.");
    // The arguments are the mouse button, the row and the column, with 2 as the right button and 1
    // as the left.
    w.CellReadOut(2, 1, 0);
  }
  // The copy is trimmed, while the read-out below shows the cell with its outer blanks.
  EXPECT_EQ(S(QApplication::clipboard()->text()), "C:\\long\\path.bin");
  EXPECT_FALSE(w.txtScroll->isHidden());
  EXPECT_EQ(S(w.txtScroll->text()), "  C:\\long\\path.bin  ");
  const int arrow = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The read-out is wider than the cell by the width of its scroll arrows, so these do not cover
  // the text.
  EXPECT_EQ(w.txtScroll->width(), ui::TwipsToPixels(G().CellWidth()) + arrow);
  EXPECT_EQ(w.txtScroll->x(), ui::TwipsToPixels(G().CellLeft()));
  // Column 1: a read-out but no copy.
  QApplication::clipboard()->setText("before");
  w.CellReadOut(2, 1, 1);
  EXPECT_EQ(S(w.txtScroll->text()), "Tile 1");
  EXPECT_EQ(S(QApplication::clipboard()->text()), "before");
  // The heading: no read-out; the current cell (column 1) is not copied. Left clicks do nothing.
  w.txtScroll_LostFocus();
  w.CellReadOut(2, 0, 0);
  w.CellReadOut(1, 1, 0);
  EXPECT_TRUE(w.txtScroll->isHidden());
  EXPECT_EQ(S(QApplication::clipboard()->text()), "before");
}

}  // namespace

namespace {

TEST_F(ListWindow, TheDefaultLayoutKeepsControlsInsideApartAndUncut) {
  for (int16_t mode : {0, 1, 9, 11}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    gridMode = mode;
    frmListRS& w = W();
    // Activation decides which buttons a mode shows, so the layout is measured only after it.
    w.Form_Activate();
    std::vector<QWidget*> shown;
    for (QObject* o : w.children()) {
      auto* c = qobject_cast<QWidget*>(o);
      // Hidden controls may share a place with shown ones, and child windows such as menus have
      // positions of their own, so both are left out.
      if (c && !c->isHidden() && !c->isWindow()) shown.push_back(c);
    }
    // Makes sure that the loops below have something to check and do not pass on an empty list.
    ASSERT_GT(shown.size(), 10u);
    // Starts at 0, 0 because the position of a child is measured from the corner of its parent.
    const QRect inside(0, 0, w.width(), w.height());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(inside.contains(shown[i]->geometry())) << shown[i]->metaObject()->className();
      if (auto* b = qobject_cast<QPushButton*>(shown[i])) {
        // A button narrower than its size hint would cut its caption.
        EXPECT_GE(b->width(), b->sizeHint().width()) << S(b->text());
      }
      // Starting after i compares each pair once and no control with itself.
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
            << shown[i]->metaObject()->className() << " / " << shown[j]->metaObject()->className();
    }
    gridMode = 0;
    CloseForGood(&w);
  }
}

}  // namespace
