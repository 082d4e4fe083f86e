// The consist builder opened from its menu entry on the demo's saved consists, stock
// index and thumbnail: loading, adding, the search, renaming, saving, closing, the grid
// commands, the random consists and the wagon pools.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/DialogOwner.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/ZoomPicture.h"
#include "scenarios/ConsistGrid.h"
#include "scenarios/RandomConsist.h"
#include "scenarios/SavedConsists.h"
#include "scenarios/SavedConsistsDemo.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/dlgConGen.h"
#include "scenarios/frmConsistBuilder.h"
#include "scenarios/SavedConsistsFixture.h"
#include "support/LayoutCheck.h"
#include "support/NameCases.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

// This is a part of the prompt, not the whole of it: the message goes on to name the missing file,
// as the first test checks in shown_[0].
const std::string kMissing = "The following rolling-stock listed in the consist is missing";

// Fixture for the tests that open the builder window. SetUp lays out the folders and program files
// and starts the editor; a test then calls Open, and TearDown closes whatever window is still
// there, so that the next test begins without one.
class ConsistBuilder : public SavedConsistsFolders {
 protected:
  void SetUp() override {
    // The order counts: the base prepares first, then the builder's program files are written, and
    // the editor starts last, when those files are already in place.
    SavedConsistsFolders::SetUp();
    demo::WriteConsistBuilderProgramFiles(Program());
    StartEditor();
  }
  void TearDown() override {
    if (frmConsistBuilder* w = ui::OpenWindow<frmConsistBuilder>()) {
      ui::Script script;
      // An answer is queued just for a window with changes, because closing asks about unsaved
      // changes and an unchanged window closes without a question. Yes lets it close; No would
      // leave it open.
      if (w->Modified()) script.Answer(ui::vbYes);
      CloseForGood(w);
    }
    Settle();
  }

  // Opens the window from its menu entry; the two missing wagons are told.
  frmConsistBuilder& Open() {
    QAction* entry = frmEditor::Get().Entry("mnuBuildCon");
    EXPECT_TRUE(entry && entry->isEnabled());
    {
      // The script lives in this inner block so that it is gone before the test queues its own
      // answers. What it recorded is therefore copied to the members before the block ends.
      ui::Script script;
      // One answer for each missing wagon of the demo; Remaining() being 0 afterwards shows that
      // both messages came.
      script.Answer(ui::vbOK, kMissing).Answer(ui::vbOK, kMissing);
      if (entry) entry->trigger();
      EXPECT_EQ(script.Remaining(), 0u);
      shown_ = script.Shown();
      owners_ = ui::ScriptedPromptOwners();
    }
    frmConsistBuilder* w = ui::OpenWindow<frmConsistBuilder>();
    // The function returns a reference, so it cannot go on with a null pointer. The exception
    // fails the test at this point, where an EXPECT would let it run on.
    if (!w) throw std::runtime_error("the consist builder did not open");
    QApplication::processEvents();
    return *w;
  }

  // Reads from FixedRows() on, which leaves the heading out: element 0 of the result is grid row
  // 1, so an index into the vector is one less than the row number.
  static std::vector<std::string> Column(const FlexGrid* grid, long col) {
    std::vector<std::string> v;
    for (long r = grid->FixedRows(); r < grid->Rows(); ++r) v.push_back(grid->TextMatrix(r, col));
    return v;
  }
  // Looks for the exact text in column 3, the stock's name, and returns the first row that has it.
  // Row numbers depend on the sorting, so the tests ask for a name rather than fix a number.
  static long StockRow(const FlexGrid* grid, const std::string& name) {
    for (long r = 1; r < grid->Rows(); ++r)
      if (grid->TextMatrix(r, 3) == name) return r;
    // Row 0 is the heading, so -1 is what stands for not found.
    return -1;
  }
  static void SelectRows(FlexGrid* grid, std::initializer_list<long> rows) {
    // Goes from the last selected entry to the first, since SelectedRow(i) counts within the
    // current selection, which shrinks with each call. Of three entries, 2, 1 and 0 are cleared in
    // turn; counting upwards would skip one.
    for (long i = grid->SelectedRows() - 1; i >= 0; --i) grid->SetIsSelected(grid->SelectedRow(i), false);
    for (long r : rows) grid->SetIsSelected(r, true);
    // The row given last also becomes the current row. An empty list just clears the selection,
    // since std::prev on its end would step before the start.
    if (rows.size()) grid->SetRow(*std::prev(rows.end()));
  }
  // Starts a new consist named `name` through Add New Consist.
  static void NewConsist(frmConsistBuilder& w, const std::string& name) {
    ui::Script script;
    // The name is asked first and the advice to pick stock follows. Afterwards the window is in
    // new-consist mode, in which a double-click on stock appends it.
    script.Input(name, "Name of new consist").Answer(ui::vbOK, "Select rolling stock for new consist");
    w.mnuNew_Click();
  }
  void Save(frmConsistBuilder& w) {
    ui::Script script;
    // A save that works shows this one message; tests of refused saves call Command8_Click with a
    // script of their own.
    script.Answer(ui::vbOK, "is now ready for use");
    w.Command8_Click();
  }

  // Filled anew by each call of Open, so a test that opens the window twice finds the prompts of
  // the second opening here.
  std::vector<ui::ShownPrompt> shown_;
  // QPointer turns null when its widget is destroyed, so an owner that has gone shows up as null
  // rather than as a stale address.
  std::vector<QPointer<QWidget>> owners_;  // the window each of them belonged to
};

TEST_F(ConsistBuilder, ListsTheSavedConsistsAndTheSortedStockIndex) {
  frmConsistBuilder& w = Open();
  EXPECT_EQ(w.windowTitle().toStdString(), "Saved Consists");
  const std::string gone = paths::DisplayText(Internal(Sim() / "Assets/Veldane/ConsistDemo/RailVehicles/Freight/Gone"));
  // Checked with ASSERT because the lines below index shown_[0].
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_NE(shown_[0].text.find(gone + paths::DisplayText("\\Gone1.bin").substr(0)), std::string::npos) << shown_[0].text;
  EXPECT_EQ(shown_[0].title, "Missing rolling-stock");
  // Nine rows from five records. COAL TRAIN keeps its letter case and stands apart from Coal
  // train, and the ampersand stored encoded in the file appears decoded.
  EXPECT_EQ(Column(w.VSFG, 0), (std::vector<std::string>{"Coal train", "Coal train", "Coal train", "COAL TRAIN",
                                                         "Kohlezug", "Kohlezug", "Ore & coal", "Missing stock",
                                                         "Missing stock"}));
  // Names red and blue by turns, record by record.
  const uint32_t red = 0x0000FF, blue = 0xFF0000;
  // Red stands in the low byte here. The five records take rows 1 to 3, 4, 5 to 6, 7 and 8 to 9,
  // so the colours run red, blue, red, blue, red.
  const std::vector<uint32_t> colours = {red, red, red, blue, red, red, blue, red, red};
  for (long r = 1; r < w.VSFG->Rows(); ++r) EXPECT_EQ(w.VSFG->CellForeColor(r, 0), colours[r - 1]) << r;
  // Column 6 is the flip flag; the demo has one reversed vehicle, in grid row 3.
  EXPECT_EQ(Column(w.VSFG, 6), (std::vector<std::string>{"0", "0", "1", "0", "0", "0", "0", "0", "0"}));
  // Hidden columns still count in the column numbers, which is why the path is column 5 and the
  // flip flag column 6.
  for (long hidden : {1, 2, 7}) EXPECT_TRUE(w.VSFG->ColHidden(hidden));
  EXPECT_EQ(w.IndexFilePath(), paths::ProgramFile("Reports\\Index.csv"));
  // Sorted by category: one Brake, two Coach, five Freight wagon and two Locomotive rows, ten
  // altogether.
  EXPECT_EQ(Column(w.VSFG1, 5), (std::vector<std::string>{"Brake", "Coach", "Coach", "Freight wagon", "Freight wagon",
                                                          "Freight wagon", "Freight wagon", "Freight wagon",
                                                          "Locomotive", "Locomotive"}));
  // Brake takes row 1 and Coach rows 2 and 3, so row 4 is the first of the freight wagons.
  EXPECT_EQ(w.VSFG1->TextMatrix(4, 3), "HTA hopper");  // equal categories keep the file's order
}

// The messages its load shows belong to the builder, not to the main window the entry
// was chosen in: they stand in front of the builder and hand the focus back to it, so
// after OK the builder is in front rather than hidden behind the main window.
TEST_F(ConsistBuilder, TheMessagesOfItsLoadBelongToItSoItStaysInFront) {
  frmEditor& main = frmEditor::Get();
  // The main window is made the active one before the entry is used. Otherwise the test could not
  // tell a message that belongs to the builder from one that had no other window to belong to.
  main.show();
  main.activateWindow();
  Settle();
  frmConsistBuilder& w = Open();
  // Without this check the loop below would pass on an empty list.
  ASSERT_EQ(owners_.size(), 2u);
  for (const QPointer<QWidget>& owner : owners_) EXPECT_EQ(owner.data(), &w);
  EXPECT_EQ(ui::DialogOwner(), &w) << "until another window becomes active";
  // Once the user works in another window, that one owns the messages again.
  main.activateWindow();
  // Activation and focus take effect through events, so Settle has to run before the owner is
  // asked for again.
  main.RichTextBox1->setFocus();
  Settle();
  EXPECT_EQ(ui::DialogOwner(), &main);
}

TEST_F(ConsistBuilder, WithoutASavedConsistFileItOffersToStartOne) {
  // Removed before the entry is chosen, since the window looks for the file while it opens.
  fs::remove(Sim() / "Content" / "ConsistTemplates.bin");
  QAction* entry = frmEditor::Get().Entry("mnuBuildCon");
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You currently don't have any saved consists.");
    entry->trigger();
  }
  frmConsistBuilder* w = ui::OpenWindow<frmConsistBuilder>();
  ASSERT_TRUE(w);
  // No still opens the window, with nothing but the heading row in either grid.
  EXPECT_EQ(w->VSFG->Rows(), 1);
  EXPECT_EQ(w->VSFG1->Rows(), 1) << "the stock list is not loaded either";
  {
    ui::Script script;
    script.Answer(ui::vbOK, "nothing to save");
    w->Command8_Click();
  }
  // Closed so that choosing the entry again makes a new window and puts the question a second
  // time.
  CloseForGood(w);

  {
    ui::Script script;
    // Yes leads straight into Add New Consist: the question, the name and the advice come in this
    // order within one trigger() call.
    script.Answer(ui::vbYes, "Do you wish to create some?")
        .Input("Fresh start", "Name of new consist")
        .Answer(ui::vbOK, "Select rolling stock for new consist");
    entry->trigger();
  }
  // The pointer is fetched again because the former window has been closed.
  w = ui::OpenWindow<frmConsistBuilder>();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->NewConsistMode());
  SelectRows(w->VSFG1, {StockRow(w->VSFG1, "BR Class 20")});
  emit w->VSFG1->DblClick();
  Save(*w);
  // Read back from the file on disk, not from the grid, so the writing is checked too.
  const savedconsists::Contents c = Saved();
  ASSERT_EQ(c.rows.size(), 1u);
  EXPECT_EQ(c.rows[0].name, "Fresh start");
  EXPECT_EQ(c.rows[0].path, "RailVehicles\\Diesel\\Class20\\Class20.xml");
  // A backup is a copy of the file being replaced, and here there was none.
  EXPECT_FALSE(fs::exists(Sim() / "Content" / "ConsistTemplates.bin.bak"));
}

TEST_F(ConsistBuilder, AddTakesTheLastSelectedStockAndAppendsOnlyToANewConsist) {
  frmConsistBuilder& w = Open();
  // Counts the heading too, so it is also the number the next appended row will get: with nine
  // demo rows it is 10.
  const long rows = w.VSFG->Rows();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected any rolling stock");
    w.Command2_Click();
  }
  // Box van is given first and SetRow goes to TEA tank, yet Box van is the one taken below: the
  // position in the grid decides, not the order of selecting or the current row.
  SelectRows(w.VSFG1, {StockRow(w.VSFG1, "Box van"), StockRow(w.VSFG1, "Mk2 coach"), StockRow(w.VSFG1, "TEA tank")});
  w.Command2_Click();
  EXPECT_EQ(w.VSFG->Rows(), rows) << "no new consist under way";
  // The selected row last in row order is the stock taken.
  EXPECT_EQ(w.PendingStockRow().rfind("Veldane\tConsistDemo\tRailVehicles\\Freight\\Box\\Box Van.xml\t0\t", 0), 0u);

  // A typed name with "&" and "<" enters the grid as typed and the file encoded once.
  NewConsist(w, "Tanks & <vans>");
  EXPECT_EQ(w.NewConsistName(), "Tanks & <vans>");
  SelectRows(w.VSFG1, {StockRow(w.VSFG1, "Mk3 coach")});
  // In a new consist a click only shows the picture; the double-click adds.
  emit w.VSFG1->Click();
  EXPECT_EQ(w.VSFG->Rows(), rows);
  emit w.VSFG1->DblClick();
  SelectRows(w.VSFG1, {StockRow(w.VSFG1, "HTA hopper")});
  emit w.VSFG1->Click();  // its thumbnail: a brown hopper
  const QColor shown = w.SuperPicCtl1->Image().pixelColor(32, 20);
  EXPECT_GT(shown.red(), shown.blue() + 40) << shown.name().toStdString();
  emit w.VSFG1->DblClick();
  ASSERT_EQ(w.VSFG->Rows(), rows + 2);
  // The first appended row has the old row count as its index, and the second the number after it.
  EXPECT_EQ(w.VSFG->TextMatrix(rows, 0), "Tanks & <vans>");
  EXPECT_EQ(w.VSFG->TextMatrix(rows + 1, 5), "RailVehicles\\Freight\\HTA\\HTA.xml");
  EXPECT_EQ(w.VSFG->TextMatrix(rows + 1, 6), "0");
  EXPECT_TRUE(w.Modified());
  Save(w);
  EXPECT_TRUE(w.SavedOnce());
  const savedconsists::Contents c = Saved();
  // Nine demo rows and the two added.
  ASSERT_EQ(c.rows.size(), 11u);
  EXPECT_EQ(c.rows[3].name, "Coal train") << "COAL TRAIN, next to it, joined it";
  EXPECT_EQ(c.rows[9].name, "Tanks &amp; &lt;vans&gt;");
  EXPECT_EQ(c.rows[10].path, "RailVehicles\\Freight\\HTA\\HTA.xml");
  // A shared identifier means that the two vehicles were written into one record, not one each.
  EXPECT_EQ(c.rows[9].id, c.rows[10].id);
  EXPECT_EQ(c.kept.size(), 2u) << "the consists the grid cannot list are still there";
  // Saved: Exit closes without asking.
  {
    // No answer is queued, because after the save there is nothing left to ask about.
    ui::Script script;
    w.Command1_Click();
  }
  // Settle lets the closing finish before the window is looked up.
  Settle();
  EXPECT_FALSE(ui::OpenWindow<frmConsistBuilder>());
}

TEST_F(ConsistBuilder, SearchAndNextFindStockByName) {
  frmConsistBuilder& w = Open();
  // A part of the name in another letter case is enough: class 37 finds BR Class 37/4.
  w.Text1->setText("class 37");
  // 13 is the key code of Enter, which starts the search from the box.
  w.Text1_KeyDown(13);
  EXPECT_EQ(w.SearchRow(), StockRow(w.VSFG1, "BR Class 37/4"));
  EXPECT_EQ(w.VSFG1->Row(), w.SearchRow());
  const long match = w.SearchRow();
  w.Command3_Click();  // nothing further: the match again, no message
  EXPECT_EQ(w.SearchRow(), match);
  w.Text1->setText("hopper");
  // A new text sets the search back to row 0, so Next then starts from the top of the list rather
  // than behind the old match.
  EXPECT_EQ(w.SearchRow(), 0);
  w.Command3_Click();
  EXPECT_EQ(w.SearchRow(), StockRow(w.VSFG1, "HTA hopper"));
  w.Command3_Click();
  // Next goes on below the last match: HTA hopper first, then MGR hopper further down.
  EXPECT_EQ(w.SearchRow(), StockRow(w.VSFG1, "MGR hopper"));
  w.Text1->setText("");
  w.Command3_Click();
  EXPECT_EQ(w.SearchRow(), 1);
  w.Command3_Click();
  EXPECT_EQ(w.SearchRow(), 2);
  w.Text1->setText("no such stock");
  ui::Script script;
  // Two answers, one for Enter and one for Next, since both tell the user when nothing matches.
  script.Answer(ui::vbOK, "Search did not find that item.").Answer(ui::vbOK, "Search did not find that item.");
  w.Text1_KeyDown(13);
  w.Command3_Click();
}

TEST_F(ConsistBuilder, RenameSplitsAConsistAndSaveKeepsBackups) {
  frmConsistBuilder& w = Open();
  {
    // With no row selected the command stops at this message and does not ask for a name.
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected a Consist to rename?");
    w.mnuRename_Click();
  }
  // Rows 2 and 3 are two of the three Coal train wagons. Renaming them leaves row 1 behind under
  // the old name, which splits the record.
  SelectRows(w.VSFG, {2, 3});
  {
    ui::Script script;
    script.Input("", "Enter new name for selected Consist");  // Cancel
    w.mnuRename_Click();
  }
  EXPECT_EQ(w.VSFG->TextMatrix(2, 0), "Coal train");
  {
    ui::Script script;
    script.Input("Hoppers & co", "Enter new name for selected Consist");
    w.mnuRename_Click();
  }
  // Index 1 is grid row 2, the first renamed one, as Column leaves out the heading.
  EXPECT_EQ(Column(w.VSFG, 0)[1], "Hoppers & co");
  // Read before the save, because the backup has to match these bytes.
  const std::string before = TempFolders::ReadFile(Sim() / "Content" / "ConsistTemplates.bin");
  Save(w);
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Content" / "ConsistTemplates.bin.bak"), before);
  const savedconsists::Contents c = Saved();
  ASSERT_EQ(c.rows.size(), 9u);
  EXPECT_EQ(c.rows[0].name, "Coal train");
  EXPECT_EQ(c.rows[1].name, "Hoppers &amp; co");
  EXPECT_EQ(c.rows[1].id, c.rows[0].id) << "both records keep the consist's identifier and key";
  EXPECT_EQ(c.rows[1].key, c.rows[0].key);
  // In the Add test the save joined COAL TRAIN to its neighbour, as the names differ just in
  // letter case; here Hoppers & co stands between them.
  EXPECT_EQ(c.rows[3].name, "COAL TRAIN") << "no longer next to Coal train: a record of its own";
  // The first backup is kept: with .bak there, the next save takes .bak1.
  Save(w);
  EXPECT_TRUE(fs::exists(Sim() / "Content" / "ConsistTemplates.bin.bak1"));
}

// A name as the saved file holds it: well-formed, encoded once, decoded for the check.
std::string Decoded(std::string stored) {
  // A raw angle bracket in a stored name would be read as the start or end of a tag.
  EXPECT_EQ(stored.find_first_of("<>"), std::string::npos) << stored;
  // Encoding a name that is already encoded turns the ampersand of its entities into a further
  // entity, which these four texts detect. Decoding once would then not give back the typed name.
  for (const char* twice : {"&amp;amp;", "&amp;lt;", "&amp;gt;", "&amp;apos;"})
    EXPECT_EQ(stored.find(twice), std::string::npos) << stored;
  // Decodes its argument in place, so the by-value parameter serves as the working copy and the
  // caller's text stays as it was.
  DecodeXmlText(stored);
  return stored;
}

// A name typed for a new consist or a rename is shown as typed, written encoded once,
// and shown as typed again when the window is opened anew; a consist not touched keeps
// its name in the file byte for byte ("Ore &amp; coal").
TEST_F(ConsistBuilder, NamesOfAnyCharactersAreSavedOnceEncodedAndShownAsTyped) {
  // The rounds share one saved file, which gets a further consist each time. The checks therefore
  // look at the first row, renamed in this round, and the last, added in it.
  for (const std::string& name : namecases::Names()) {
    SCOPED_TRACE(name);
    frmConsistBuilder& w = Open();
    SelectRows(w.VSFG, {1});
    {
      ui::Script script;
      // The suffix keeps the renamed consist apart from the new one, which gets the bare name.
      script.Input(name + " 2", "Enter new name for selected Consist");
      w.mnuRename_Click();
    }
    NewConsist(w, name);
    SelectRows(w.VSFG1, {StockRow(w.VSFG1, "Mk3 coach")});
    emit w.VSFG1->DblClick();
    EXPECT_EQ(Column(w.VSFG, 0).back(), name);
    Save(w);
    CloseForGood(&w);
    Settle();
    const savedconsists::Contents c = Saved();
    // front() and back() need at least one row.
    ASSERT_FALSE(c.rows.empty());
    EXPECT_EQ(Decoded(c.rows.front().name), name + " 2");
    EXPECT_EQ(Decoded(c.rows.back().name), name);
    // Opening again reads the names from the file, so this covers the whole way: typed, encoded,
    // stored, decoded and shown.
    const std::vector<std::string> shown = Column(Open().VSFG, 0);
    EXPECT_EQ(shown.front(), name + " 2");
    EXPECT_EQ(shown.back(), name);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Ore & coal"), shown.end());
    // Looks into the XML text itself, because the grid would show the same name even if the stored
    // form had changed.
    EXPECT_NE(XmlOf(Sim() / "Content" / "ConsistTemplates.bin").find(">Ore &amp; coal<"), std::string::npos);
    // The next round's Open has to make a fresh window, so this one is closed first.
    CloseForGood(ui::OpenWindow<frmConsistBuilder>());
    Settle();
  }
}

TEST_F(ConsistBuilder, ExitAndTheTitleBarAskWhileChangesAreUnsaved) {
  frmConsistBuilder& w = Open();
  {
    ui::Script script;  // nothing changed: no question
    w.Command1_Click();
  }
  Settle();
  ASSERT_FALSE(ui::OpenWindow<frmConsistBuilder>());
  frmConsistBuilder& again = Open();
  // A flip changes the list without a prompt of its own, so the scripts below hold just the exit
  // question.
  SelectRows(again.VSFG, {1});
  again.mnuFlip_Click();
  // Both ways out have to ask: Exit in the first round, the title bar's close in the second.
  for (const bool titleBar : {false, true}) {
    ui::Script script;
    script.Answer(ui::vbNo, "You have not saved your changes.");
    if (titleBar) again.close();
    else again.Command1_Click();
    Settle();
    // ASSERT rather than EXPECT, because again refers to this window and must not be used once it
    // has gone.
    ASSERT_TRUE(ui::OpenWindow<frmConsistBuilder>()) << titleBar;
  }
  ui::Script script;
  // The two refusals left the changes unsaved, so the question comes a third time; Yes is the
  // answer that closes the window.
  script.Answer(ui::vbYes, "Do you really wish to exit?");
  again.close();
  Settle();
  EXPECT_FALSE(ui::OpenWindow<frmConsistBuilder>());
}

TEST_F(ConsistBuilder, TheLayoutHoldsAtTheSmallestAndALargeSize) {
  frmConsistBuilder& w = Open();
  // 0 means not measured yet: the first round, at the minimum size, sets it and the second leaves
  // it alone.
  int small = 0;
  for (const QSize size : {w.minimumSizeHint(), QSize(1900, 1000)}) {
    w.resize(size);
    Settle();
    EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(&w)), "") << size.width() << "x" << size.height();
    if (!small) small = w.VSFG1->height();
  }
  EXPECT_GT(w.VSFG1->height(), small) << "the stock list grows with the window";
  EXPECT_GT(w.VSFG->height(), 100);
}

// ---- the grid commands ------------------------------------------------------------------

class ConsistGridCommands : public ::testing::Test {
 protected:
  // A grid without a window around it: eight columns laid out like the saved-consist grid, a
  // heading row and the data rows C1 to C8.
  ConsistGridCommands() {
    ResetSharedState();
    grid_.SetCols(8);
    grid_.SetRows(1);
    grid_.SetFixedRows(1);
    // List-box selection allows several rows that need not be neighbours, such as 2, 5 and 7 in
    // the delete test.
    grid_.SetGridSelectionMode(FlexGrid::SelectionListBox);
    // Column 6 gets 0, 1, x, 1, 0, 1, 0, 1 for rows 1 to 8. The x in row 3 is neither of the two
    // flip states, which the flip test needs.
    for (int r = 1; r <= 8; ++r)
      grid_.AddItem("C" + std::to_string(r) + "\tK\tT\tP\tQ\tpath" + std::to_string(r) + ".xml\t" +
                    (r == 3 ? "x" : r % 2 ? "0" : "1") + "\tW");
  }
  // The state is shared by the whole program, so it is reset before and after each test and
  // nothing carries over.
  ~ConsistGridCommands() override { ResetSharedState(); }
  void Select(std::initializer_list<long> rows) {
    // Backwards, because the selection indexed by SelectedRow(i) shrinks while it is being
    // cleared.
    for (long i = grid_.SelectedRows() - 1; i >= 0; --i) grid_.SetIsSelected(grid_.SelectedRow(i), false);
    for (long r : rows) grid_.SetIsSelected(r, true);
  }
  std::vector<std::string> Col(long col) const {
    std::vector<std::string> v;
    for (long r = 1; r < grid_.Rows(); ++r) v.push_back(grid_.TextMatrix(r, col));
    return v;
  }

  FlexGrid grid_;
  const consistgrid::Kind& kind_ = consistgrid::kSavedConsists;
};

TEST_F(ConsistGridCommands, DeleteFlipAndClearWorkOnTheSelectedRows) {
  {
    ui::Script script;
    // Without a selection both commands give their message and return false, which tells the
    // caller that nothing changed.
    script.Answer(ui::vbOK, "selected an item to delete?").Answer(ui::vbOK, "selected any rolling stock");
    EXPECT_FALSE(consistgrid::Delete(kind_, grid_));
    EXPECT_FALSE(consistgrid::Flip(kind_, grid_));
  }
  Select({1, 2, 3});
  EXPECT_TRUE(consistgrid::Flip(kind_, grid_));
  // Rows 1 to 3 change as follows: 0 to 1, 1 to 0, and x stays x as it is neither. Rows 4 to 8
  // were not selected.
  EXPECT_EQ(Col(6), (std::vector<std::string>{"1", "0", "x", "1", "0", "1", "0", "1"}));
  Select({2, 5, 7});
  EXPECT_TRUE(consistgrid::Delete(kind_, grid_));
  // The three numbers mean the rows as they stood before the command. Had the removal of row 2
  // shifted the others, C6 would have gone in place of C5.
  EXPECT_EQ(Col(0), (std::vector<std::string>{"C1", "C3", "C4", "C6", "C8"}));
  consistgrid::Clear(grid_);
  EXPECT_EQ(grid_.Rows(), 1);
  EXPECT_EQ(grid_.TextMatrix(0, 0), "") << "only the data rows go; the heading row stays";
}

TEST_F(ConsistGridCommands, InsertPlacesThePendingStockBelowEachSelectedRow) {
  {
    ui::Script script;
    // Insert needs a selected row and pending stock. Here the row is missing, in the next block
    // the stock, and both return false.
    script.Answer(ui::vbOK, "selected somewhere to place rolling stock");
    EXPECT_FALSE(consistgrid::Insert(kind_, grid_, "P2\tQ2\tnew.xml\t0\t123"));
  }
  Select({2, 5});
  {
    ui::Script script;  // nothing added since the window opened
    script.Answer(ui::vbOK, "selected any rolling stock");
    EXPECT_FALSE(consistgrid::Insert(kind_, grid_, ""));
  }
  // The pending text fills columns 3 to 7, while the name comes from the selected row above, so
  // the new vehicle joins the consist it is placed in.
  EXPECT_TRUE(consistgrid::Insert(kind_, grid_, "P2\tQ2\tnew.xml\t0\t123"));
  // The first copy lands in row 3 and moves C5 from row 5 to row 6, so the second lands in row 7.
  EXPECT_EQ(Col(0), (std::vector<std::string>{"C1", "C2", "C2", "C3", "C4", "C5", "C5", "C6", "C7", "C8"}));
  EXPECT_EQ(grid_.TextMatrix(3, 5), "new.xml");
  EXPECT_EQ(grid_.TextMatrix(3, 7), "123");
  // The current row ends on the upper of the two new rows.
  EXPECT_EQ(grid_.Row(), 3);

  struct Case {
    std::string answer;
    long added;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A word and a negative count
  // insert nothing.
  for (const Case& c : {Case{"3", 3}, Case{"2.5", 2}, Case{"3.5", 4}, Case{"two", 0}, Case{"", 0}, Case{"-1", 0}}) {
    SCOPED_TRACE(c.answer);
    Select({1});
    // Taken afresh each round, as earlier rounds have added rows to the same grid.
    const long rows = grid_.Rows();
    ui::Script script;
    script.Input(c.answer, "How many instances do you wish to install?");
    consistgrid::InsertMultiple(kind_, grid_, "P\tQ\tmulti.xml\t0\t9");
    EXPECT_EQ(grid_.Rows(), rows + c.added);
    // Row 1 is selected, so the copies start at row 2.
    for (long k = 0; k < c.added; ++k) EXPECT_EQ(grid_.TextMatrix(2 + k, 5), "multi.xml");
  }
  Select({1});
  const long rows = grid_.Rows();
  ui::Script script;
  // 40000 is above 32767, the top of a 16-bit count, so the command says Overflow and inserts
  // nothing rather than a wrapped number.
  script.Input("40000", "How many").Answer(ui::vbOK, "Overflow");
  consistgrid::InsertMultiple(kind_, grid_, "P\tQ\tmulti.xml\t0\t9");
  EXPECT_EQ(grid_.Rows(), rows);
}

TEST(ConsistGridNumbers, WholeNumbersRoundHalvesToEven) {
  // The number is read from the start of the text: blanks before it are skipped, 7 wagons gives 7
  // and abc gives 0. For 32768 and -32769, one beyond either end of the 16-bit range, there is no
  // value.
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"2.5", 2}, {"3.5", 4}, {"7 wagons", 7}, {"  12", 12}, {"abc", 0}, {"", 0}, {"-3", -3},
      {"32767", 32767}, {"32768", std::nullopt}, {"-32769", std::nullopt}};
  for (const auto& [text, number] : cases) EXPECT_EQ(consistgrid::WholeNumber(text), number) << text;
}

TEST_F(ConsistBuilder, SelectIndexFileKeepsTheListWhenCancelledOrUnreadable) {
  frmConsistBuilder& w = Open();
  const long rows = w.VSFG1->Rows();
  {
    ui::Script script;
    script.File("");
    w.mnuSelIndex_Click();
  }
  EXPECT_EQ(w.VSFG1->Rows(), rows);
  {
    ui::Script script;
    // This file does not exist. Both the list and the remembered path must survive a failed read.
    script.File(Internal(Program() / "Reports" / "gone.csv")).Answer(ui::vbOK, "could not be read");
    w.mnuSelIndex_Click();
  }
  EXPECT_EQ(w.VSFG1->Rows(), rows);
  EXPECT_EQ(w.IndexFilePath(), paths::ProgramFile("Reports\\Index.csv"));
  // Zed, of category Z, stands first in the file; the list shows Why first, because an index is
  // sorted by category on loading.
  TempFolders::WriteFile(Program() / "Reports" / "small.csv",
                         "Provider,Product,Path,Name,In Scene,Category\r\nA,B,z.bin,Zed,Yes,Z\r\nA,B,y.bin,Why,Yes,A\r\n");
  {
    ui::Script script;
    script.File(Internal(Program() / "Reports" / "small.csv"));
    w.mnuSelIndex_Click();
  }
  EXPECT_EQ(Column(w.VSFG1, 3), (std::vector<std::string>{"Why", "Zed"}));
  EXPECT_EQ(w.IndexFilePath(), Internal(Program() / "Reports" / "small.csv"));
  // The Edit Consists menu reloads the stock index once.
  w.mnuPop1_Click();
  // The heading and the ten rows of the demo index: they replace the two rows of small.csv rather
  // than join them.
  EXPECT_EQ(w.VSFG1->Rows(), 11);
  w.mnuClear_Click();
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  w.mnuPop1_Click();
  EXPECT_EQ(w.VSFG1->Rows(), 1) << "once per window";
}

// ---- random consists and wagon pools --------------------------------------------------------

TEST(RandomConsistPicks, RowsFollowTheRandomness) {
  // Stands in for the random source: hands out the listed fractions in turn and starts over at the
  // end, so a single value can serve five wagons. mutable lets the lambda move its own position
  // on.
  auto fractions = [](std::vector<double> list) {
    return [list, i = size_t(0)]() mutable { return list[i++ % list.size()]; };
  };
  // rows counts the heading, so 11 means stock rows 1 to 10 and 1 means no stock.
  struct Case {
    const char* what;
    long rows;
    int wagons, randomness;
    std::vector<double> random;
    std::vector<long> picked;
  };
  // A fraction is scaled to the range: of ten rows, 0.35 gives row 4, 0.5 gives 6 and 0.9999 gives
  // 10. The first half is rows 1 to 5, where 0.5 gives 3; the second starts at 5 again, so that
  // row can come from both. Randomness 11 or -1 picks nothing.
  const Case cases[] = {
      {"0: one row for all", 11, 5, 0, {0.35}, {4, 4, 4, 4, 4}},
      {"4: three from the first half, two from the second", 11, 5, 4, {0, 0.5, 0.9999, 0, 0.9999}, {1, 3, 5, 5, 10}},
      {"1: one wagon from the first half", 11, 1, 1, {0.9999}, {5}},
      {"10: the whole list", 11, 3, 10, {0, 0.5, 0.9999}, {1, 6, 10}},
      {"11: none", 11, 3, 11, {0.5}, {}},
      {"-1: none", 11, 3, -1, {0.5}, {}},
      {"no wagons", 11, 0, 10, {0.5}, {}},
      {"no stock", 1, 3, 10, {0.5}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(randomconsist::PickRows(c.rows, c.wagons, c.randomness, fractions(c.random)), c.picked) << c.what;
}

TEST_F(ConsistBuilder, GenerateConsistAddsTheWagonsTheDialogAsksFor) {
  frmConsistBuilder& w = Open();
  // The dialog answered in the given way while it is shown.
  auto answer = [](std::function<void(dlgConGen&)> act) { return WhenShown<dlgConGen>(std::move(act)); };
  auto generate = [&](const std::string& name, std::function<void(dlgConGen&)> act) {
    const long rows = w.VSFG->Rows();
    ui::Script script;
    script.Input(name, "Name of new consist");
    // Set up before the click, as mnuGenCon_Click does not come back until the dialog has been
    // dealt with, and kept in a local until then.
    auto answered = answer(act);
    w.mnuGenCon_Click();
    return w.VSFG->Rows() - rows;
  };
  auto typed = [](const char* wagons, const char* randomness) {
    // Captures plain pointers, which suits the string literals passed here. Text from a temporary
    // string would be gone by the time the dialog calls this.
    return [wagons, randomness](dlgConGen& d) {
      d.Text1->setText(wagons);
      d.Text2->setText(randomness);
      d.OKButton->click();
    };
  };
  EXPECT_EQ(generate("Block", typed("5", "0")), 5);
  const long last = w.VSFG->Rows() - 1;
  // The five new rows are the last ones, from last - 4 to last.
  for (long r = last - 4; r <= last; ++r) {
    EXPECT_EQ(w.VSFG->TextMatrix(r, 0), "Block");
    EXPECT_EQ(w.VSFG->TextMatrix(r, 5), w.VSFG->TextMatrix(last, 5)) << "randomness 0: one stock";
  }
  // Counts are rounded as for Insert: 2.5 gives 2 here, and 3.5 with a word behind it gives 4 in
  // the next line.
  EXPECT_EQ(generate("Mixed", typed("2.5", "10")), 2);
  EXPECT_EQ(generate("Rounded", typed("3.5 wagons", "4")), 4);
  EXPECT_EQ(generate("Letters", typed("many", "10")), 0);
  EXPECT_EQ(generate("Too random", typed("3", "11")), 0);
  EXPECT_TRUE(w.NewConsistMode()) << "the consist is started even so";
  EXPECT_EQ(generate("Cancelled", [](dlgConGen& d) { d.unl->click(); }), 0);
  EXPECT_EQ(generate("Closed", [](dlgConGen& d) { d.close(); }), 0) << "the frame's close is Cancel";
  {
    // A count beyond the 16-bit range is refused; the dialog stays open until Cancel.
    const long rows = w.VSFG->Rows();
    ui::Script script;
    // The name is asked before the dialog opens and the refusal comes while it is open, so they
    // are queued in that order.
    script.Input("Huge", "Name of new consist").Answer(ui::vbOK, "from -32768 to 32767");
    auto answered = answer([](dlgConGen& d) {
      d.Text1->setText("70000");
      d.OKButton->click();
      EXPECT_TRUE(d.isVisible());
      // Without Cancel the dialog would stay open and mnuGenCon_Click would not return.
      d.unl->click();
    });
    w.mnuGenCon_Click();
    EXPECT_EQ(w.VSFG->Rows(), rows);
  }
  // No name: nothing starts.
  const long rows = w.VSFG->Rows();
  ui::Script script;
  script.Input("", "Name of new consist");
  w.mnuGenCon_Click();
  EXPECT_EQ(w.VSFG->Rows(), rows);
}

TEST_F(ConsistBuilder, WagonPoolsAreReadByTheirEnding) {
  frmConsistBuilder& w = Open();
  // Bee comes before Ay here although its category sorts after, so a sorted list would be noticed.
  const std::string pool = "Provider,Product,Path,Name,In Scene,Category\r\nV,P,b.bin,Bee,Yes,Z\r\nV,P,a.bin,Ay,Yes,A\r\n";
  TempFolders::WriteFile(Program() / "Reports" / "pool.csv", pool);
  std::string tabbed = pool;
  // The same rows with tabs for commas. The ending TXT in capitals also checks that its letter
  // case does not count.
  std::replace(tabbed.begin(), tabbed.end(), ',', '\t');
  TempFolders::WriteFile(Program() / "Reports" / "pool.TXT", tabbed);
  // The same content under another ending, to show that the ending decides and not the text.
  TempFolders::WriteFile(Program() / "Reports" / "pool.dat", pool);
  {
    // The grid's own writer makes the workbook, so the test needs no ready-made file.
    FlexGrid sheet;
    sheet.FromDelimitedText(pool, ',');
    sheet.SaveGrid(Internal(Program() / "Reports" / "pool.xls"), FlexGrid::FileExcel);
  }
  struct Case {
    const char* file;
    std::vector<std::string> names;  // in the file's order: a pool is not sorted
  };
  for (const Case& c : {Case{"pool.csv", {"Bee", "Ay"}}, Case{"pool.TXT", {"Bee", "Ay"}},
                        Case{"pool.xls", {"Bee", "Ay"}}, Case{"pool.dat", {}}, Case{"", {}}}) {
    SCOPED_TRACE(c.file);
    ui::Script script;
    script.File(*c.file ? Internal(Program() / "Reports" / c.file) : "");
    w.mnuPool_Click();
    // After pool.dat the list holds no stock: the pool loaded before it is not kept.
    EXPECT_EQ(Column(w.VSFG1, 3), c.names);
  }
  // A generated consist draws on the pool.
  TempFolders::WriteFile(Program() / "Reports" / "one.csv", "Provider,Product,Path,Name,In Scene,Category\r\nV,P,one.bin,One,Yes,A\r\n");
  {
    ui::Script script;
    script.File(Internal(Program() / "Reports" / "one.csv"));
    w.mnuPool_Click();
  }
  // A named object, since it has to last until the click below opens the dialog.
  WhenShown<dlgConGen> answer([](dlgConGen& d) {
    d.Text1->setText("3");
    d.Text2->setText("4");
    d.OKButton->click();
  });
  ui::Script script;
  script.Input("Pool train", "Name of new consist");
  w.mnuGenCon_Click();
  // The pool lists one.bin while the consist refers to one.xml, so the ending changes on the way
  // into the grid.
  EXPECT_EQ(Column(w.VSFG, 5).back(), "one.xml");
  // Heading, nine demo rows and three wagons. The pool has a single stock row, so that row serves
  // for both halves of randomness 4.
  EXPECT_EQ(w.VSFG->Rows(), 13);
}

}  // namespace

// The saved-consist file marked read-only (mode 444) in a folder the user may write to:
// Save asks, naming it, as editors do; No leaves it byte for byte with no backup and says
// it was not written, Yes replaces it with its backup and it stays marked read-only.
TEST_F(ConsistBuilder, SavingOverAConsistFileMarkedReadOnlyAsksNamingItFirst) {
  const fs::path file = Sim() / "Content" / "ConsistTemplates.bin";
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  frmConsistBuilder& w = Open();
  SelectRows(w.VSFG, {2, 3});
  {
    ui::Script script;
    script.Input("Hoppers", "Enter new name for selected Consist");
    w.mnuRename_Click();
  }
  // Read after the rename, which has changed the grid but not yet the file.
  const std::string before = TempFolders::ReadFile(file);
  fs::permissions(file, readOnly);
  {
    ui::Script script;
    script.Answer(ui::vbNo, paths::DisplayText(Internal(file)) + "\r\nis marked read-only. Replace it all the same?")
        .Answer(ui::vbOK, "was not written");
    w.Command8_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_EQ(script.Shown().size(), 2u);
    // The second button, No, is the default, so pressing Enter without reading does not replace
    // the file.
    EXPECT_EQ(script.Shown()[0].style & ui::vbDefaultButton2, ui::vbDefaultButton2);
    EXPECT_NE(script.Shown()[1].text.find("It is marked read-only and was not replaced."), std::string::npos)
        << script.Shown()[1].text;
  }
  EXPECT_EQ(TempFolders::ReadFile(file), before);
  // The trailing dot in the searched name matches backups such as .bak and .bak1 but not the file
  // itself.
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename().string().rfind("ConsistTemplates.bin.", 0), std::string::npos)
        << entry.path().filename();
  {
    // The refused save must leave the changes in the window, so that choosing Save again can still
    // write them.
    ui::Script script;
    script.Answer(ui::vbYes, "is marked read-only").Answer(ui::vbOK, "is now ready for use");
    w.Command8_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_NE(TempFolders::ReadFile(file), before);
  EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak"), before);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, readOnly);
  // Gives write access back, so that nothing after the test meets a read-only file.
  fs::permissions(file, fs::perms::owner_all);
}
