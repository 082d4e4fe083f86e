/*
 * Works the asset window's list through its buttons and menu entries: finding, marking, saving,
 * loading, printing, writing the stock index and deleting files. A test fills the grid from kList
 * or from a scan of a temporary asset folder, queues answers in a ui::Script before the handler
 * that will ask, and then compares cells, labels and files. State fields tie the commands
 * together: Find and Show All share lngFindRow, and Load List leaves in strLoadedListFile the name
 * that Restore reads. Errors.txt in the program folder separates failures logged as unexpected
 * from those merely told to the user.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintText.h"
#include "foundation/StockIndex.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/HoldFirstFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Turns a label's text back into the single-byte form the grid uses, so that literals such as
// caf\xE9 can be compared byte for byte.
std::string S(const QString& text) { return cp1252::FromQString(text); }

// The small list most tests work on (Provider, Product, Path, Name, In Scene, Category,
// Blueprint, Index).
const std::vector<std::string> kList = {
    "Veld\tStock\tRailVehicles\\Class90\\class90.bin\tClass 90\tYes\tElectric\tcEngineBlueprint\t1",
    "Veld\tStock\tRailVehicles\\HTA\\hta.bin\tHTA hopper, coal\tYes\teFreight\tcWagonBlueprint\t2",
    "Acme\tScenery\tHouses\\house.bin\tHouse \"Rose\"\tNo\teBuildings\tcSceneryBlueprint\t3",
    "Veld\tTrack\tmain.bin\tMain line\tYes\tTrack\tcTrackSectionBlueprint\t4",
    "acme\tTrees\toak.bin\tOak (big) caf\xE9\tNo\teTrees\tcSceneryBlueprint\t5",
};

// Adds list helpers to the window fixture. They use the public widgets and handlers, so a test
// goes the way a user's click would.
class AssetList : public AssetWindowTest {
 protected:
  void TearDown() override {
    // The preview is a single shared window that would outlive the test that opened it, so it is
    // closed before the base class takes down the rest.
    if (fEZPrint::IsLoaded()) CloseForGood(fEZPrint::Instance());
    AssetWindowTest::TearDown();
  }

  fs::path Reports() const { return Program() / "Reports"; }

  frmAssets& OpenWithList(const std::vector<std::string>& rows = kList) { return Open(rows); }

  // Flattens the grid, heading included, to one text per row with bars between the cells, so that
  // two grids or two moments of one grid compare in a single EXPECT_EQ.
  static std::vector<std::string> Cells(const FlexGrid& g) {
    std::vector<std::string> rows;
    for (long r = 0; r < g.Rows(); ++r) {
      std::string row;
      for (long c = 0; c < g.Cols(); ++c) row += (c ? "|" : "") + g.TextMatrix(r, c);
      rows.push_back(row);
    }
    return rows;
  }
  // Names (column 3) of the data rows.
  static std::vector<std::string> Names(const frmAssets& w) {
    std::vector<std::string> names;
    // Starts at 1, because row 0 is the heading.
    for (long r = 1; r < w.VSFG1->Rows(); ++r) names.push_back(w.VSFG1->TextMatrix(r, 3));
    return names;
  }
  static std::vector<long> Marked(const frmAssets& w) {
    std::vector<long> rows;
    for (long i = 0; i < w.VSFG1->SelectedRows(); ++i) rows.push_back(w.VSFG1->SelectedRow(i));
    return rows;
  }

  // Types the find text and picks the column as the user does.
  static void FindIn(frmAssets& w, const std::string& text, int column) {
    // The text goes in before the column is picked. Both steps reset the find state, so a test
    // that needs another start row sets lngFindRow after this call. Column -1 leaves the box
    // without a choice.
    w.Text6->setText(cp1252::ToQString(text));
    w.Combo1->setCurrentIndex(column);
    w.Combo1_Click();
  }

  void Bin(const std::string& relative, const std::string& name) {
    // Keys in the grid use backslashes, but here the file is made through std::filesystem, which
    // needs forward slashes on this platform to see folders.
    std::string r = relative;
    std::replace(r.begin(), r.end(), '\\', '/');
    MakeBinary(Assets() / r, Blueprint("cSceneryBlueprint", Named(name)));
  }
  // Lists the asset folder with "Add to List".
  void AddToList(frmAssets& w) {
    w.Text2->setText(paths::Display(Internal(Assets())));
    ui::Script script;
    // This fragment fits the message of a successful scan and also "No items were added to the
    // grid.", so the caller has to check the rows to know that something was listed.
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
  }
  static long RowNamed(const frmAssets& w, const std::string& name) {
    for (long r = 1; r < w.VSFG1->Rows(); ++r)
      if (w.VSFG1->TextMatrix(r, 3) == name) return r;
    // No data row has number -1, so a name that is not listed cannot be taken for the heading,
    // which is row 0.
    return -1;
  }
};

// ---- find and show all --------------------------------------------------------------------

TEST_F(AssetList, SearchPatternLetsTheFirstLetterMatchInEitherCase) {
  // Three alternatives: the text as typed, with a capital first letter and with a small one. The
  // other letters keep their case, so "cLASS" would not match.
  EXPECT_EQ(frmAssets::SearchPattern("class"), "(class)|(Class)|(class)");
  // The typed bracket is not escaped. The pattern is then unbalanced, and the Find tests below
  // expect it to be reported as invalid.
  EXPECT_EQ(frmAssets::SearchPattern("Oak (big"), "(Oak (big)|(Oak (big)|(oak (big)");
  EXPECT_EQ(frmAssets::SearchPattern(""), "()|()|()");
  // The first letter is changed by the Windows code page, where \xE9 and \xC9 are one letter in
  // two cases; the last \xE9 stays as it is.
  EXPECT_EQ(frmAssets::SearchPattern("\xE9t\xE9"), "(\xE9t\xE9)|(\xC9t\xE9)|(\xE9t\xE9)");
}

TEST_F(AssetList, FindMarksOneMatchAtATimeFromTheSearchRow) {
  // nextRow follows three rules: the row after the match, 0 when the end is reached without one,
  // and the unchanged start row when the pattern is invalid. For "acme" from row 4, row 5 matches
  // and the next search starts at 6.
  struct Case {
    const char* text;
    int column;
    int32_t startRow;
    std::vector<long> marked;
    int32_t nextRow;
    const char* report;  // a failure reported, or ""
  } cases[] = {
      {"class", 3, 1, {1}, 2, ""},            // first letter in the other case
      {"acme", 0, 1, {3}, 4, ""},             // "Acme" through the capital alternative
      {"acme", 0, 4, {5}, 6, ""},
      {"", 0, 3, {3}, 4, ""},                 // ()|()|() matches the row at the search row
      {"zzz", 0, 1, {}, 0, ""},               // nothing found: the next search starts at row 0
      {"Prod", 1, 0, {}, 0, ""},              // the heading is no result
      {"Stock", 1, 0, {1}, 2, ""},            // from row 0, past the heading
      {"RailVehicles\\\\H", 2, 1, {2}, 3, ""},  // pattern characters keep their meaning
      {"Oak (big", 3, 1, {}, 1, "not a valid search pattern"},
      {"Veld", -1, 1, {}, 0, ""},             // no column chosen
  };
  frmAssets& w = OpenWithList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Unmarks first, since Find adds to the rows already marked and the cases share one window.
    w.Command16_Click();
    FindIn(w, c.text, c.column);
    // Set after FindIn, which puts the search row back to 1.
    w.State().lngFindRow = c.startRow;
    ui::Script script;
    if (*c.report) script.Answer(ui::vbOK, c.report);
    w.Command14_Click();
    EXPECT_EQ(Marked(w), c.marked);
    EXPECT_EQ(w.State().lngFindRow, c.nextRow);
    // The pattern is stored before it is tried, so it is there even in the case that reports it as
    // invalid.
    EXPECT_EQ(w.State().varFindPattern, frmAssets::SearchPattern(c.text));
    EXPECT_EQ(script.Remaining(), 0u);
  }
}

TEST_F(AssetList, RepeatedFindsAddRowAfterRowAndF3FindsAgain) {
  frmAssets& w = OpenWithList();
  FindIn(w, "stock", 1);  // typing sets the search row to 1
  EXPECT_EQ(w.State().lngFindRow, 1);
  w.Command14->click();
  EXPECT_EQ(Marked(w), (std::vector<long>{1}));
  QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  // sendEvent delivers the key at once, so the second match is marked by the time it returns.
  QApplication::sendEvent(w.Command14, &f3);
  EXPECT_EQ(Marked(w), (std::vector<long>{1, 2}));
  // Rows 1 and 2 are the two Stock rows, so this third search finds nothing: the marks stay and
  // the search row falls to 0.
  w.Command14_Click();
  EXPECT_EQ(Marked(w), (std::vector<long>{1, 2}));
  EXPECT_EQ(w.State().lngFindRow, 0);
  w.Command14_Click();  // from the top again
  EXPECT_EQ(w.State().lngFindRow, 2);
}

TEST_F(AssetList, ShowAllKeepsTheMatchesAndTheRowsMarkedBefore) {
  // A row stays if it was marked before or if it matches at or below the start row. For "Track"
  // from row 1 with row 5 marked, row 4 stays as the match and row 5 for its mark.
  struct Case {
    const char* text;
    int column;
    int32_t startRow;
    std::vector<long> markedBefore;
    std::vector<std::string> names;
    const char* report;
  } cases[] = {
      {"veld", 0, 1, {}, {"Class 90", "HTA hopper, coal", "Main line"}, ""},
      {"", 0, 3, {}, {"House \"Rose\"", "Main line", "Oak (big) caf\xE9"}, ""},  // rows above the start go
      {"Track", 1, 1, {5}, {"Main line", "Oak (big) caf\xE9"}, ""},
      {"Stock", 1, 2, {}, {"HTA hopper, coal"}, ""},  // starts below the last found row
      {"zzz", 0, 1, {}, {}, ""},
      {"Prov", 0, 0, {2}, {"HTA hopper, coal"}, ""},  // the heading ends nothing
      {"Oak (big", 3, 1, {}, {"Class 90", "HTA hopper, coal", "House \"Rose\"", "Main line", "Oak (big) caf\xE9"},
       "not a valid search pattern"},  // the list stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new window for each case, because Show All removes rows from the grid and the next case
    // needs all five again.
    frmAssets& w = OpenWithList();
    FindIn(w, c.text, c.column);
    for (long r : c.markedBefore) w.VSFG1->SetIsSelected(r, true);
    w.State().lngFindRow = c.startRow;
    // A marker text: Show All must write the item count in Label5 but leave the count of selected
    // items alone.
    w.Label11->setText("untouched");
    {
      ui::Script script;
      if (*c.report) script.Answer(ui::vbOK, c.report);
      w.Command8_Click();
      EXPECT_EQ(script.Remaining(), 0u);
    }
    EXPECT_EQ(Names(w), c.names);
    // After an invalid pattern the command stops before it resets the search row and writes the
    // count, so these two are checked for valid patterns alone.
    if (!*c.report) {
      EXPECT_EQ(w.State().lngFindRow, 0);
      EXPECT_EQ(S(w.Label5->text()), std::to_string(c.names.size()));
    }
    EXPECT_EQ(w.VSFG1->TextMatrix(0, 0), "Provider");
    EXPECT_FALSE(w.VSFG1->IsSelected(0));
    EXPECT_EQ(S(w.Label11->text()), "untouched");
    CloseForGood(&w);
  }
  // A list of the heading alone: nothing at all happens.
  frmAssets& w = Open();
  FindIn(w, "x", 0);
  w.Command8_Click();
  // Still the 1 set by FindIn. Had the command run its course, it would have put the search row to
  // 0.
  EXPECT_EQ(w.State().lngFindRow, 1);
  EXPECT_EQ(w.VSFG1->Rows(), 1);
}

// ---- selection, walk and clear ------------------------------------------------------------

TEST_F(AssetList, SelectAllAndUnselectAllMarkEveryDataRowAndCountThem) {
  frmAssets& w = OpenWithList();
  w.Command15->click();
  EXPECT_EQ(Marked(w), (std::vector<long>{1, 2, 3, 4, 5}));
  EXPECT_EQ(S(w.Label11->text()), "5");
  w.Command16->click();
  EXPECT_TRUE(Marked(w).empty());
  EXPECT_EQ(S(w.Label11->text()), "0");
  w.Command5->click();
  // With the heading as the sole row there is nothing to mark, and the count must say 0 and not 1.
  w.Command15_Click();  // the heading alone
  EXPECT_EQ(S(w.Label11->text()), "0");
}

TEST_F(AssetList, TheWalkYieldsTrimmedKeysOfMarkedRowsBeyondSixteenBits) {
  // 40000 lies above 32767, the largest signed 16-bit number, so a row number kept in a short type
  // would go wrong on the last row.
  std::vector<std::string> rows(40000, "P\tQ\tx.bin");
  // Index 2 here is grid row 3, since the heading takes row 0. The blanks around each part must be
  // gone from the key.
  rows[2] = "  Veld \t Stock \t Scenery\\house.bin \tHouse";
  // A product of blanks alone gives no key: the row is marked and counted, but the callback is not
  // called for it.
  rows[3] = "Veld\t   \tno product.bin";
  rows.back() = "Far\tAway\tlast.bin";
  frmAssets& w = OpenWithList(rows);
  for (long r : {3L, 4L, 40000L}) w.VSFG1->SetIsSelected(r, true);
  ui::Script script;
  // One answer for the one error thrown below. The walk catches it, reports it and goes on with
  // the next row.
  script.Answer(ui::vbOK, "File not found");
  std::vector<std::string> keys;
  w.WalkSelectedRows("Test", [&](const std::string& key) {
    keys.push_back(key);
    if (keys.size() == 1) throw RuntimeError(53);  // reported; the walk goes on
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"Veld\\Stock\\Scenery\\house.bin", "Far\\Away\\last.bin"}));
  const frmAssetsState& s = w.State();
  // All three marked rows are recorded, including row 4, which yields no key. The array counts
  // from 0, so element 2 is the last one.
  ASSERT_EQ(s.intSelRows.Count(), 3);
  EXPECT_EQ(s.intSelRows(2), 40000);
  EXPECT_EQ(w.VSFG1->Row(), 40000);
  // An error thrown by the callback is treated as unexpected and logged, unlike the refusals in
  // the file tests further down.
  EXPECT_TRUE(fs::exists(Program() / "Errors.txt"));
}

// Clear List leaves the heading alone; the selected rows go with the others, and the
// selected-items count says so (a list added after it does not show the old count).
TEST_F(AssetList, ClearListLeavesTheHeadingAlone) {
  frmAssets& w = OpenWithList();
  w.VSFG1->SetIsSelected(2, true);
  w.VSFG1->SetIsSelected(4, true);
  // Writes the count of 2 that clearing must then bring down to 0; without it the label would not
  // show that anything changed.
  w.VSFG1_SelChange();
  ASSERT_EQ(S(w.Label11->text()), "2");
  w.Command5->click();
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  EXPECT_EQ(w.VSFG1->TextMatrix(0, 7), "Index");
  EXPECT_EQ(S(w.Label5->text()), "0");
  EXPECT_EQ(S(w.Label11->text()), "0");
}

// ---- save, load, restore ----------------------------------------------------------------------

TEST_F(AssetList, SaveThenLoadInEachFormatGivesTheSameCells) {
  frmAssets& w = OpenWithList();
  const std::vector<std::string> before = Cells(*w.VSFG1);
  // LIST2.CSV shows that the ending is recognised in capitals too. The handler picks the format
  // from the ending alone.
  for (const char* name : {"list.csv", "LIST2.CSV", "list.txt", "list.tab", "list.xls"}) {
    SCOPED_TRACE(name);
    const std::string file = Internal(Reports() / name);
    {
      ui::Script script;
      script.File(file);
      w.Command3->click();
      const auto& shown = script.Shown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].kind, ui::PromptKind::SaveFile);
      EXPECT_EQ(shown[0].text, "Save Grid as File");
    }
    ASSERT_TRUE(fs::exists(Reports() / name));
    // The grid is emptied between saving and loading, so the cells compared below can have come
    // from the file and from nowhere else.
    w.Command5_Click();
    {
      ui::Script script;
      script.File(file);
      w.Command11->click();
      EXPECT_EQ(script.Shown().at(0).text, "Load Grid from File");
    }
    EXPECT_EQ(Cells(*w.VSFG1), before);
    EXPECT_EQ(w.State().strLoadedListFile, file);
    EXPECT_EQ(S(w.Label5->text()), "5");
  }
  // Comma text: the heading first, a cell with the separator or a quote quoted.
  const std::string csv = TempFolders::ReadFile(Reports() / "list.csv");
  // The first line ends in CR LF, and the text before it must be the eight headings in grid order.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Provider,Product,Path,Name,In Scene,Category,Blueprint,Index");
  EXPECT_NE(csv.find("\"HTA hopper, coal\""), std::string::npos);
}

TEST_F(AssetList, ANameWithoutAListEndingSavesAndLoadsNothingAndSaysSo) {
  frmAssets& w = OpenWithList();
  for (const char* name : {"list.xlsx"}) {
    ui::Script script;
    // Answers are used in the order they are queued: the file dialog first, then the message that
    // refuses the name.
    script.File(Internal(Reports() / name)).Answer(ui::vbOK, "only names ending in csv, txt, tab or xls");
    w.Command3_Click();
    EXPECT_FALSE(fs::exists(Reports() / name)) << name;
  }
  {
    // A bare name takes the ending of the dialog's first filter, as its filter says.
    ui::Script script;
    script.File(Internal(Reports() / "list"));
    w.Command3_Click();
    EXPECT_FALSE(fs::exists(Reports() / "list"));
    EXPECT_TRUE(fs::exists(Reports() / "list.csv"));
  }
  TempFolders::WriteFile(Reports() / "list.dat", "a,b\r\n");
  {
    ui::Script script;
    script.File(Internal(Reports() / "list.dat")).Answer(ui::vbOK, "No list was loaded");
    w.Command11_Click();
  }
  EXPECT_EQ(Names(w).size(), 5u);
  // The name is remembered although nothing was loaded, which is what the Restore below then works
  // on.
  EXPECT_EQ(w.State().strLoadedListFile, Internal(Reports() / "list.dat"));
  // Restore of that name changes nothing but writes the count again.
  w.Label5->setText("stale");
  w.Command18->click();
  EXPECT_EQ(Names(w).size(), 5u);
  EXPECT_EQ(S(w.Label5->text()), "5");
  // A cancelled dialog changes nothing.
  ui::Script script;
  // An empty name stands for a cancelled file dialog, once for Save and once for Load.
  script.File("").File("");
  w.Command3_Click();
  w.Command11_Click();
  EXPECT_EQ(w.State().strLoadedListFile, Internal(Reports() / "list.dat"));
}

// A list file that cannot be read or written is the user's to mend: told with the file
// and the reason in the program's own box, never logged as an unexpected error.
TEST_F(AssetList, AListFileThatCannotBeReadIsReportedAndTheListStays) {
  frmAssets& w = OpenWithList();
  // A folder that bears the name of a list file makes writing fail whatever rights the user has.
  fs::create_directories(Reports() / "folder.csv");
  {
    ui::Script script;
    script.File(Internal(Reports() / "missing.csv")).Answer(ui::vbOK, "The list was not loaded from");
    w.Command11_Click();
    script.File(Internal(Reports() / "folder.csv")).Answer(ui::vbOK, "The list was not saved to");
    w.Command3_Click();
    // Each attempt shows a file dialog and then a message, so the messages are numbers 1 and 3.
    ASSERT_EQ(script.Shown().size(), 4u);
    EXPECT_NE(script.Shown()[1].text.find("missing.csv\r\n\r\nReason: "), std::string::npos);
    EXPECT_EQ(script.Shown()[1].title, ui::kProgramTitle);
    EXPECT_NE(script.Shown()[3].text.find("folder.csv\r\n\r\nReason: "), std::string::npos);
  }
  EXPECT_EQ(Names(w).size(), 5u);
  // A load that fails leaves no name for Restore, whereas a name with an unknown ending is kept,
  // as the test before shows.
  EXPECT_TRUE(w.State().strLoadedListFile.empty());
  // Restore of a list file removed since: reported, the list stays.
  w.State().strLoadedListFile = Internal(Reports() / "gone.csv");
  ui::Script script;
  script.Answer(ui::vbOK, "gone.csv");
  w.Command18_Click();
  EXPECT_EQ(Names(w).size(), 5u);
  // Three failures were reported above and none of them may reach the log.
  EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
}

TEST_F(AssetList, RestoreBringsBackTheLoadedListAfterShowAll) {
  frmAssets& w = OpenWithList();
  w.Label5->setText("before");
  w.Command18_Click();  // before any Load List: nothing
  EXPECT_EQ(S(w.Label5->text()), "before");
  EXPECT_EQ(Names(w).size(), 5u);

  const std::vector<std::string> whole = Cells(*w.VSFG1);
  for (const char* name : {"saved.csv", "saved.tab", "saved.txt", "saved.xls"}) {
    SCOPED_TRACE(name);
    const std::string file = Internal(Reports() / name);
    ui::Script script;
    // The same name answers the Save dialog and then the Load dialog, so Restore has a file that
    // holds the whole list.
    script.File(file).File(file);
    w.Command3_Click();
    w.Command11_Click();
    // Column 5 is the category. The capital alternative of "tree" matches eTrees and none of the
    // other four.
    FindIn(w, "tree", 5);
    // Show All keeps marked rows, so marks left over would add rows to the single expected match.
    w.Command16_Click();
    w.Command8->click();
    EXPECT_EQ(Names(w), (std::vector<std::string>{"Oak (big) caf\xE9"}));
    w.Command18->click();
    EXPECT_EQ(Cells(*w.VSFG1), whole);
    EXPECT_EQ(S(w.Label5->text()), "5");
  }
}

// ---- print ------------------------------------------------------------------------------------

TEST_F(AssetList, PrintListShowsThePreviewOfTheGridOrSaysThereIsNothing) {
  frmAssets& w = Open();
  {
    ui::Script script;
    // Queued before the click: the empty grid leads to this message in place of the preview
    // window.
    script.Answer(ui::vbOK, "You do not appear to have added any items to the list below?\r\n"
                            "Click the 'Add to List' button to enable your stock selection.");
    w.Command2->click();
    EXPECT_EQ(script.Shown().at(0).style, ui::vbExclamation + ui::vbOKOnly);
  }
  EXPECT_FALSE(fEZPrint::IsLoaded());

  for (const std::string& r : kList) w.VSFG1->AddItem(r);
  w.Command2->click();
  // Stops here if no preview was made, because the lines below use the instance without a test for
  // null.
  ASSERT_TRUE(fEZPrint::IsLoaded());
  EXPECT_EQ(fEZPrint::Instance()->Handed().source, 5);
  EXPECT_EQ(fEZPrint::Instance()->Handed().orientation, 1);
  fEZPrint* preview = fEZPrint::Instance();
  EXPECT_TRUE(preview->isVisible());
  preview->Command1->click();  // the user asks for the pages
  EXPECT_EQ(preview->Document().Orientation(), QPageLayout::Landscape);
  QPrinter printer(QPrinter::HighResolution);
  // Written as a PDF file, so the test needs no printer and can count the pages afterwards.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(paths::ToNativeQ(Internal(Program() / "list.pdf")));
  EXPECT_EQ(preview->Document().Print(printer), 1);
  EXPECT_EQ(PdfPageCount(Program() / "list.pdf"), 1);
}

// ---- stock index --------------------------------------------------------------------------------

TEST_F(AssetList, SaveStockIndexWritesTheGridAfterBackingUpTheOldIndex) {
  frmAssets& w = OpenWithList();
  const fs::path index = Reports() / "Index.csv";
  // The plain .bak and numbers 1 to 3 are taken, so .bak4 is the first free name for the old
  // index. Each file holds its own name, which shows below that none of them was overwritten.
  for (const char* name : {"Index.csv", "Index.csv.bak", "Index.csv.bak1", "Index.csv.bak2", "Index.csv.bak3"})
    TempFolders::WriteFile(Reports() / name, std::string("old ") + name);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Then clicked 'Add to List' - Are you ready to save?");
    w.Command13->click();
    EXPECT_EQ(script.Shown().at(0).style, ui::vbExclamation + ui::vbYesNo);
  }
  EXPECT_EQ(CurrentProcedureName, "Command13_Click");
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv.bak4"), "old Index.csv");
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv.bak3"), "old Index.csv.bak3");
  EXPECT_EQ(TempFolders::ReadFile(index), w.VSFG1->ToDelimitedText(','));
  // The index is first written to this work file and then put in place, so nothing may be left
  // here.
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / "Index.csv"));

  // A reader of the index, naming it in small letters, gets the same rows.
  FlexGrid reader;
  // The file on disk is Index.csv. The small letters test that the path is resolved without regard
  // to case, on a file system where case can matter.
  stockindex::Load(reader, paths::ProgramFile("Reports\\index.csv"));
  EXPECT_EQ(Cells(reader), Cells(*w.VSFG1));
  EXPECT_EQ(reader.TextMatrix(5, stockindex::kName), "Oak (big) caf\xE9");
  for (int c = 0; c < stockindex::kColumnCount; ++c)
    EXPECT_EQ(reader.TextMatrix(0, c), stockindex::kHeadings[static_cast<size_t>(c)]);
}

TEST_F(AssetList, SaveStockIndexWithEveryBackupNameTakenAsksBeforeReplacingTheIndex) {
  frmAssets& w = OpenWithList();
  TempFolders::WriteFile(Reports() / "Index.csv", "old");
  TempFolders::WriteFile(Reports() / "Index.csv.bak", "bak");
  // Together with the plain .bak this takes 51 names, the whole range the command tries.
  for (int i = 1; i <= 50; ++i) TempFolders::WriteFile(Reports() / ("Index.csv.bak" + std::to_string(i)), "n");
  {
    ui::Script script;
    // The first answer agrees to the save and the second declines to replace the index without a
    // backup, which must leave the old text in place.
    script.Answer(ui::vbYes).Answer(ui::vbNo, "There is no free backup name");
    w.Command13_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv"), "old");
  ui::Script script;
  script.Answer(ui::vbYes).Answer(ui::vbYes, "There is no free backup name");
  w.Command13_Click();
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv"), w.VSFG1->ToDelimitedText(','));
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv.bak"), "bak");
  // The range must not be extended to find a free name.
  EXPECT_FALSE(fs::exists(Reports() / "Index.csv.bak51"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Reports())) ++files;
  // 51 backups and the index itself: the save replaced one file and added none.
  EXPECT_EQ(files, 52u);
}

TEST_F(AssetList, SaveStockIndexWithNoReportsFolderPossibleReportsEachStepAndLeavesNoWorkFile) {
  frmAssets& w = OpenWithList();
  fs::remove_all(Reports());
  // With a plain file of that name in the way, the folder cannot be created and nothing can be
  // moved into it.
  TempFolders::WriteFile(Reports(), "a file where the folder belongs");
  ui::Script script;
  // The folder cannot be made, and the index cannot be put in place: each step is
  // reported under the command's name, and the command goes on to its clean-up.
  script.Answer(ui::vbYes).Answer(ui::vbOK, "Procedure: Command13_Click").Answer(ui::vbOK, "Procedure: Command13_Click");
  w.Command13_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_EQ(script.Shown().size(), 3u);
  // Starts at 1 to pass over the question, which has another style and no module line.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(script.Shown()[i].style, ui::vbCritical + ui::vbOKOnly);
    EXPECT_NE(script.Shown()[i].text.find("Module: frmAssets\r\n"), std::string::npos) << script.Shown()[i].text;
  }
  EXPECT_EQ(TempFolders::ReadFile(Reports()), "a file where the folder belongs");
  // The clean-up runs even after both steps have failed, so the work file is gone.
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / "Index.csv"));
}

TEST_F(AssetList, SaveStockIndexAfterNoOrOnAnEmptyGrid) {
  frmAssets& w = OpenWithList();
  {
    ui::Script script;
    // Answering No ends the command before any file is touched, first without an index and below
    // with an old one that must get no backup.
    script.Answer(ui::vbNo);
    w.Command13_Click();
  }
  EXPECT_FALSE(fs::exists(Reports() / "Index.csv"));
  TempFolders::WriteFile(Reports() / "Index.csv", "old");
  {
    ui::Script script;
    script.Answer(ui::vbNo);
    w.Command13_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv"), "old");
  EXPECT_FALSE(fs::exists(Reports() / "Index.csv.bak"));

  // An empty grid is no reason to refuse: the index is written with its heading line alone, and
  // the old one is still backed up.
  w.Command5_Click();
  ui::Script script;
  script.Answer(ui::vbYes);
  w.Command13_Click();
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv"),
            "Provider,Product,Path,Name,In Scene,Category,Blueprint,Index\r\n");
  EXPECT_EQ(TempFolders::ReadFile(Reports() / "Index.csv.bak"), "old");
}

// ---- delete selected ------------------------------------------------------------------------------

TEST_F(AssetList, DeleteSelectedAsksFirstAndNeedsAMarkedRow) {
  Bin("Veld\\Stock\\a.bin", "A");
  frmAssets& w = Open();
  AddToList(w);
  // The row is marked, so the cancelled question is the one thing that keeps the file.
  w.Command15_Click();
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "This will DELETE all selected files - You have been warned!!!");
    w.Command6->click();
    // The menu entry asks with its own text, so the button's question would not do here.
    script.Answer(ui::vbCancel, "text 488\r\ntext 475");
    w.Entry("mnuDel")->trigger();
  }
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Stock/a.bin"));
  w.Command16_Click();
  // Without a marked row both commands still ask first and then say that nothing is selected, so
  // two answers are needed.
  for (bool menu : {false, true}) {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, "text 444");
    if (menu) w.mnuDel_Click();
    else w.Command6_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().at(1).style, ui::vbExclamation + ui::vbOKOnly);
  }
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Stock/a.bin"));
  EXPECT_EQ(w.VSFG1->Rows(), 2);
}

TEST_F(AssetList, DeleteSelectedButtonDeletesTheMarkedFilesAndListsTheFolderAgain) {
  Bin("Veld\\Stock\\a.bin", "A");
  Bin("Veld\\Stock\\b.bin", "B");
  Bin("Veld\\Stock\\c.bin", "C");
  frmAssets& w = Open();
  AddToList(w);
  ASSERT_EQ(w.VSFG1->Rows(), 4);
  w.VSFG1->SetIsSelected(RowNamed(w, "A"), true);
  w.VSFG1->SetIsSelected(RowNamed(w, "C"), true);
  // Gone from disk but still listed and marked. The button passes over it in silence, while the
  // menu entry reports such a file, as a later test shows.
  fs::remove(Assets() / "Veld/Stock/c.bin");  // already gone: passed over silently
  // Added by hand with a blank product, so it gives no key and no file. It disappears from the
  // names below because the grid is filled again from the folder.
  w.VSFG1->AddItem("Veld\t  \tb.bin\tblank product");
  w.VSFG1->SetIsSelected(w.VSFG1->Rows() - 1, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You have been warned").Answer(ui::vbOK, "Selected items have been removed from the grid.");
    w.Command6_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Stock/a.bin"));
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Stock/b.bin"));
  EXPECT_EQ(Names(w), (std::vector<std::string>{"B"}));
  // The flag serves the fresh listing during the delete and must be down again, or a later Add to
  // List would speak of removed items.
  EXPECT_FALSE(w.GridItemsRemoved());
  EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
}

// A delete of many rows works its files off the window's thread: an Abort (a close of
// the window) ends it between files, and the menu's failures (a file already gone) are
// each reported in row order while the others are deleted.
TEST_F(AssetList, ALongDeleteRunsOffTheWindowsThreadAndEndsBetweenFiles) {
  // A short walk is worked on the window's own thread. The number must stay above that limit or
  // the worker checks below fail.
  constexpr int kFiles = 20;  // more than a walk worked in place
  // Numbering from 10 gives all names two digits, so their text order is also their number order.
  for (int i = 0; i < kFiles; ++i) Bin("Veld\\Walk\\" + std::to_string(10 + i) + ".bin", "W" + std::to_string(10 + i));
  frmAssets& w = Open();
  AddToList(w);
  ASSERT_EQ(w.VSFG1->Rows(), kFiles + 1);
  {
    SCOPED_TRACE("an Abort");
    w.Command15_Click();
    // Read before the delete, because the grid is listed anew afterwards and the row numbers
    // change.
    const std::string first = w.VSFG1->TextMatrix(w.VSFG1->SelectedRow(0), 2);
    HoldFirstFile hold;
    w.DeleteFileDone = hold.Hook();
    {
      ui::Script script;
      script.Answer(ui::vbOK, "You have been warned").Answer(ui::vbOK, "Selected items have been removed from the grid.");
      w.Command6_Click();
      EXPECT_EQ(script.Remaining(), 0u);
    }
    w.DeleteFileDone = nullptr;
    EXPECT_TRUE(hold.Aborted());
    // A default thread id would mean that the hook was not called at all, and the next check alone
    // would not notice that.
    EXPECT_NE(hold.Worker(), std::thread::id());
    EXPECT_NE(hold.Worker(), std::this_thread::get_id()) << "the files are deleted off the window's thread";
    EXPECT_FALSE(fs::exists(Assets() / "Veld/Walk" / first));
    // One of the 20 files is gone: 19 rows and the heading make 20 again.
    EXPECT_EQ(w.VSFG1->Rows(), kFiles) << "the files after the one held are listed again";
  }
  {
    SCOPED_TRACE("the menu: two files already gone");
    w.Command15_Click();
    std::vector<std::string> keys;
    // Collected before the command for the same reason: the rows are gone when the files have to
    // be checked.
    for (long i = 0; i < w.VSFG1->SelectedRows(); ++i) keys.push_back(w.VSFG1->TextMatrix(w.VSFG1->SelectedRow(i), 2));
    ASSERT_EQ(keys.size(), static_cast<size_t>(kFiles - 1));
    // Two of the 19 vanish behind the window's back, so the script expects the missing-file
    // message twice, between the question and the closing message.
    fs::remove(Assets() / "Veld/Walk" / keys[3]);
    fs::remove(Assets() / "Veld/Walk" / keys[7]);
    ui::Script script;
    script.Answer(ui::vbOK, "text 488")
        .Answer(ui::vbOK, "File not found")
        .Answer(ui::vbOK, "File not found")
        .Answer(ui::vbOK, "Selected items have been added to the grid.");
    w.mnuDel_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    for (const std::string& key : keys) EXPECT_FALSE(fs::exists(Assets() / "Veld/Walk" / key)) << key;
    EXPECT_EQ(w.VSFG1->Rows(), 1);
  }
}

// A file the system refuses to delete (its folder read-only for the user) is an expected
// refusal: the others go, the one message names the file and why, no "Unexpected Error"
// is shown or logged, and no message says the rows were removed. Button and menu alike.
TEST_F(AssetList, ADeleteTheSystemRefusesIsNamedAndNeverEndsInASuccessMessage) {
  for (bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "menu" : "button");
    Bin("Veld\\Stock\\a.bin", "A");
    Bin("Veld\\Locked\\b.bin", "B");
    frmAssets& w = Open();
    AddToList(w);
    ASSERT_EQ(w.VSFG1->Rows(), 3);
    // The user may delete in Stock but may not change the folder made read-only.
    fs::permissions(Assets() / "Veld" / "Stock", fs::perms::all);
    w.Command15_Click();
    ui::Script script;
    {
      // Refused while the files are deleted; the folder is listed again as before.
      auto locked = std::make_unique<ReadOnlyFolder>(Assets() / "Veld" / "Locked");
      // Lifts the lock when the second of the two files has been worked, so the refusal has
      // happened by then and the new listing can read the folder.
      w.DeleteFileDone = [&locked](std::size_t row, const std::atomic<bool>&) {
        if (row == 1) locked.reset();
      };
      script.Answer(ui::vbOK, menu ? "text 488" : "You have been warned")
          .Answer(ui::vbOK, "1 of the 2 selected files were deleted. These could not be deleted and stay as they were:");
      if (menu) w.mnuDel_Click();
      else w.Command6_Click();
      // The hook holds a reference to locked, which ends with this block, so it must not stay set.
      w.DeleteFileDone = nullptr;
    }
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_EQ(script.Shown().size(), 2u);
    const std::string& told = script.Shown()[1].text;
    EXPECT_NE(told.find((Assets() / "Veld" / "Locked" / "b.bin").string()), std::string::npos) << told;
    // The first letter is left out, so the system's text matches with a capital or a small one.
    EXPECT_NE(told.find("ermission denied"), std::string::npos) << told;
    EXPECT_EQ(script.Shown()[1].style, ui::vbExclamation + ui::vbOKOnly);
    EXPECT_FALSE(fs::exists(Assets() / "Veld/Stock/a.bin"));
    EXPECT_TRUE(fs::exists(Assets() / "Veld/Locked/b.bin"));
    // The refused file is listed again because it still exists, and the count of 1 agrees with
    // that.
    EXPECT_EQ(Names(w), (std::vector<std::string>{"B"}));
    EXPECT_EQ(S(w.Label5->text()), "1");
    EXPECT_FALSE(w.GridItemsRemoved());
    EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
    CloseForGood(&w);
    // Clears both folders so that the menu round starts with the same two files and no leftovers.
    fs::remove_all(Assets() / "Veld");
  }
}

// "Add to List" says it added items only when it did.
TEST_F(AssetList, AddToListThatFindsNothingSaysNoItemsWereAdded) {
  // The folder exists but holds no file, so the scan itself succeeds and the message names the
  // folder it looked in.
  fs::create_directories(Assets() / "Empty");
  frmAssets& w = Open();
  w.Text2->setText(paths::Display(Internal(Assets() / "Empty")));
  ui::Script script;
  script.Answer(ui::vbOK, "No items were added to the grid.\r\nNothing in " + (Assets() / "Empty").string());
  w.Command1_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(w.VSFG1->Rows(), 1);
}

TEST_F(AssetList, DeleteSelectedAfterAFullScanLeavesTheListEmpty) {
  // Neither file is a readable blueprint. The full scan lists both all the same, giving two rows
  // and the heading.
  TempFolders::WriteFile(Assets() / "Veld/Stock/empty.bin", "");
  TempFolders::WriteFile(Assets() / "Veld/Stock/one.bin", "x");
  frmAssets& w = Open();
  w.Text2->setText(paths::Display(Internal(Assets())));
  w.Command10_Click();
  ASSERT_EQ(w.VSFG1->Rows(), 3);
  w.Command15_Click();
  {
    ui::Script script;
    // The question is the sole message expected: after a full scan the list is left empty and no
    // closing message follows.
    script.Answer(ui::vbOK, "You have been warned");
    w.Command6_Click();
  }
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Stock/empty.bin"));
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Stock/one.bin"));
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  EXPECT_EQ(S(w.Label5->text()), "0");
  // Reset by the delete, so that later commands do not take the now empty grid for the result of a
  // full scan.
  EXPECT_FALSE(w.State().gridFromFullScan);
  // The next Add to List reports an addition.
  AddToList(w);
}

TEST_F(AssetList, DeleteSelectedMenuReportsAMissingFileAndListsTheFolderAgain) {
  Bin("Veld\\Stock\\a.bin", "A");
  Bin("Veld\\Stock\\b.bin", "B");
  frmAssets& w = Open();
  AddToList(w);
  w.Command15_Click();
  // Listed and marked before it is removed, so the menu entry meets a missing file, reports it and
  // still deletes b.bin.
  fs::remove(Assets() / "Veld/Stock/a.bin");
  w.State().gridFromFullScan = true;  // neither flag is read or changed by the menu entry
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 488")
        .Answer(ui::vbOK, "File not found")
        .Answer(ui::vbOK, "Selected items have been added to the grid.");
    w.mnuDel_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Stock/b.bin"));
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  // Still the true set above; the button's delete would have reset it.
  EXPECT_TRUE(w.State().gridFromFullScan);
  EXPECT_FALSE(w.GridItemsRemoved());
}

TEST_F(AssetList, DeleteSelectedTouchesNothingOutsideTheAssetsFolder) {
  Bin("Veld\\Stock\\a.bin", "A");
  TempFolders::WriteFile(Sim() / "Content/victim.bin", "keep");
  TempFolders::WriteFile(Sim() / "victim.bin", "keep");
  frmAssets& w = Open();
  AddToList(w);
  // Each row breaks a key in its own way: a parent step as provider, parent steps inside the path,
  // an empty provider, a drive letter and an empty part between two backslashes.
  for (const char* row : {"..\tContent\tvictim.bin\tup", "Veld\tStock\t..\\..\\victim.bin\tdeep",
                          "\tAssets\tVeld\\Stock\\a.bin\tleading", "Veld\tC:\tvictim.bin\tdrive",
                          "Veld\tStock\tx\\\\a.bin\tempty part"})
    w.VSFG1->AddItem(row);
  w.Command15_Click();
  ui::Script script;
  // The refused rows share one message, which comes between the question and the closing text.
  script.Answer(ui::vbOK, "You have been warned")
      .Answer(ui::vbOK, "were not deleted: ..\\Content\\victim.bin, Veld\\Stock\\..\\..\\victim.bin")
      .Answer(ui::vbOK, "removed from the grid");
  w.Command6_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Content/victim.bin"), "keep");
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "victim.bin"), "keep");
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Stock/a.bin"));  // its own row still deletes it
  const std::string report = script.Shown().at(1).text;
  // The other two refused keys are covered by the queued text, so all five are named in that one
  // report.
  for (const char* key : {"\\Assets\\Veld\\Stock\\a.bin", "Veld\\C:\\victim.bin", "x\\\\a.bin"})
    EXPECT_NE(report.find(key), std::string::npos) << key;
  // A key that leads out of the folder is logged, unlike a delete that the system refuses.
  EXPECT_TRUE(fs::exists(Program() / "Errors.txt"));
}

// A folder below Assets that is a link to a folder outside the simulator: Delete Selected
// (button and menu) names the row and deletes nothing there; the canary stays.
TEST_F(AssetList, DeleteSelectedNeverFollowsALinkOutOfTheAssetsFolder) {
  // Beside the simulator folder, not below it, so that reaching the file means having left the
  // asset tree.
  const fs::path outside = folders_.Root() / "Outside";
  TempFolders::WriteFile(outside / "Stock" / "canary.bin", "canary");
  // Seen as text the key Linked\Stock\canary.bin has no parent step or drive. It can be refused
  // only by looking at where the folder really leads.
  fs::create_directory_symlink(outside, Assets() / "Linked");
  for (bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "menu" : "button");
    // Made again for each round, since the round before deleted it. Its deletion shows that a
    // refused row does not stop the rest.
    Bin("Veld\\Stock\\a.bin", "A");
    frmAssets& w = Open();
    AddToList(w);
    w.VSFG1->AddItem("Linked\tStock\tcanary.bin\tlinked");
    w.Command15_Click();
    ui::Script script;
    script.Answer(ui::vbOK, menu ? "text 488" : "You have been warned")
        .Answer(ui::vbOK, "were not deleted: Linked\\Stock\\canary.bin")
        .Answer(ui::vbOK, menu ? "added to the grid" : "removed from the grid");
    if (menu) w.mnuDel_Click();
    else w.Command6_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(TempFolders::ReadFile(outside / "Stock" / "canary.bin"), "canary");
    EXPECT_FALSE(fs::exists(Assets() / "Veld/Stock/a.bin"));
    CloseForGood(&w);
  }
}

}  // namespace
