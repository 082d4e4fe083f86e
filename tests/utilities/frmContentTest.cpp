// The content lister opened from Assets/Content > "Content Editor": its scans, the
// names beside the path cells, the grid's mouse, and the list commands (find, show all,
// select, list files, print, delete).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <set>

#include "foundation/cScanPath.h"
#include "foundation/fEZPrint.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "support/HoldFirstFile.h"
#include "support/LayoutCheck.h"
#include "support/WindowInput.h"
#include "utilities/ContentFixture.h"

namespace fs = std::filesystem;

namespace {

// Works the content lister as a user does: opens it from its menu entry, fills the folder and mask
// boxes, clicks the command buttons, then reads back the grid, the count labels and the files on
// disk. Add scans into the grid, Select marks rows by file name, and RowOf, DataRows and FileNames
// read what is there; S turns Qt text into the code page 1252 bytes the grid is compared in.
// Messages are answered by a ui::Script, which has to exist before the click that raises them.
std::string S(const QString& text) { return cp1252::FromQString(text); }

// The lister route's files the scan of "*.*" lists, by their File Name cell.
const std::set<std::string> kListed = {
    "RouteProperties.xml", "ScenarioProperties.xml", "Scenario.bin", "Far\\Tree.bin", "Tracks.bin",
    "Tracks.XSec",         "Signal.GeoPcDx",         "Sign.TgPcDx",  "Signal.lua",    "Readme.html",
    "Notes.txt",           "Route.png",              "Empty.txt",    "One.txt"};

// Tests name the grid's columns by index: 0 Route, 1 Route Name, 2 Sub-Folder, 3 Name, 4
// Sub-Folder2, 5 File Name, 6 Index. Grid row 0 is the header, so data rows run from 1 to Rows() -
// 1.
class ContentLister : public ContentTest {
 protected:
  // The window, from its menu entry.
  frmContent& Open() {
    QAction* entry = frmEditor::Get().Entry("mnuCnt");
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns a reference.
    EXPECT_TRUE(entry && entry->isEnabled());
    entry->trigger();
    frmContent* w = ui::OpenWindow<frmContent>();
    EXPECT_TRUE(w && w->isVisible() && !w->isModal());
    return *w;
  }
  // "Add to List" on `folder` (the routes folder when empty) with `mask`.
  static void Add(frmContent& w, const std::string& mask, const std::string& message = "have been added",
                  const fs::path& folder = {}) {
    if (!folder.empty()) w.Text2->setText(paths::ToNativeQ(paths::ToInternal(folder)));
    w.Text1->setEditText(QString::fromStdString(mask));
    // Lives to the end of the function and so covers the click. Answers are queued in the order
    // the messages come: the stray file's during the scan, then the closing one.
    ui::Script script;
    // The file lying directly in the routes folder, when the mask takes it.
    if (mask == "*.*" || mask == "*.txt") script.Answer(ui::vbOK, "Stray.txt is invalid and contains errors");
    script.Answer(ui::vbOK, message);
    w.Command1->click();
  }
  static long DataRows(const frmContent& w) { return w.VSFG1->Rows() - 1; }
  // The data row whose File Name cell is `name` (the first one), or -1.
  static long RowOf(const frmContent& w, const std::string& name) {
    for (long r = 1; r < w.VSFG1->Rows(); ++r)
      if (w.VSFG1->TextMatrix(r, 5) == name) return r;
    return -1;
  }
  // A set drops order and repeats, so tests that care about either use DataRows, Label5 or the
  // Index column instead.
  static std::set<std::string> FileNames(const frmContent& w) {
    std::set<std::string> names;
    for (long r = 1; r < w.VSFG1->Rows(); ++r) names.insert(w.VSFG1->TextMatrix(r, 5));
    return names;
  }
  static void Select(frmContent& w, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const long r = RowOf(w, n);
      // A failed ASSERT leaves this helper but not the test that called it.
      ASSERT_GE(r, 1) << n;
      // Adds to the selection, so rows selected earlier stay selected.
      w.VSFG1->SetIsSelected(r, true);
    }
  }
  static long FindWith(frmContent& w, const std::string& text, int column) {
    w.Text6->setText(QString::fromStdString(text));
    w.Combo1->setCurrentIndex(column);
    w.Command14->click();
    return w.VSFG1->Row();
  }
};

}  // namespace

TEST_F(ContentLister, AddToListListsTheRoutesFilesWithTheirRouteAndScenarioNames) {
  frmContent& w = Open();
  std::string shown = paths::FromDisplayText(S(w.Text2->text()));
  // The box may show the folder with or without a closing backslash; either form passes.
  if (!shown.empty() && shown.back() == '\\') shown.pop_back();
  EXPECT_EQ(shown, Internal(Routes()));
  EXPECT_EQ(S(w.Text1->currentText()), "*.*");
  Add(w, "*.*");
  EXPECT_EQ(FileNames(w), kListed);  // no .MD5, nothing in PreLoad, not the stray file
  EXPECT_EQ(S(w.Label5->text()), std::to_string(kListed.size()));
  // A scenario's file fills all six path cells: the route folder and its name, "Scenarios", the
  // scenario's name and its folder, then the file.
  const long scenario = RowOf(w, "Scenario.bin");
  const std::vector<std::string> expected = {demo::kListerRoute, demo::kListerRouteName, "Scenarios",
                                             demo::kListerScenarioName, demo::kListerScenario, "Scenario.bin"};
  for (long c = 0; c < 6; ++c) EXPECT_EQ(w.VSFG1->TextMatrix(scenario, c), expected[static_cast<size_t>(c)]) << c;
  // A file deeper than two folders keeps the rest of its path in the File Name cell:
  // Scenery/Hills/Far/Tree.bin splits into "Scenery", "Hills" and "Far\Tree.bin".
  const long deep = RowOf(w, "Far\\Tree.bin");
  EXPECT_EQ(w.VSFG1->TextMatrix(deep, 2) + "|" + w.VSFG1->TextMatrix(deep, 4), "Scenery|Hills");
  // A file directly in the route folder has no sub-folders, so columns 2 to 4 are joined here to
  // check at once that all three are empty.
  const long top = RowOf(w, "RouteProperties.xml");
  EXPECT_EQ(w.VSFG1->TextMatrix(top, 2) + w.VSFG1->TextMatrix(top, 3) + w.VSFG1->TextMatrix(top, 4), "");
  EXPECT_EQ(w.VSFG1->TextMatrix(top, 1), demo::kListerRouteName);
  // The row's data holds the full path, which the cells show only in pieces.
  EXPECT_EQ(w.VSFG1->RowData(deep), Internal(RouteFile("Scenery/Hills/Far/Tree.bin")));
  EXPECT_EQ(w.PropertiesFilesRead(), 2);  // one route, one scenario: each read once
  EXPECT_EQ(w.ScanMask(), "*.*");

  // A second run appends the files again, numbered from 1.
  Add(w, "*.bin");
  // "*.bin" takes three files, so 14 rows become 17. Row 15 is the first of the new run and has
  // index 1, and row 17 has index 3.
  EXPECT_EQ(DataRows(w), static_cast<long>(kListed.size()) + 3);
  EXPECT_EQ(w.VSFG1->TextMatrix(w.VSFG1->Rows() - 1, 6), "3");
  EXPECT_EQ(w.VSFG1->TextMatrix(static_cast<long>(kListed.size()) + 1, 6), "1");

  // An emptied mask is "*.*" at once; a ticked column is hidden.
  w.Text1->setEditText("");
  EXPECT_EQ(S(w.Text1->currentText()), "*.*");
  // Clicked twice, so the column is shown again at the end.
  w.Check2[1]->click();
  EXPECT_TRUE(w.VSFG1->ColHidden(1));
  w.Check2[1]->click();
  EXPECT_FALSE(w.VSFG1->ColHidden(1));
}

TEST_F(ContentLister, FindZeroLengthFilesListsFilesOfAtMostOneByteWithoutAMessage) {
  frmContent& w = Open();
  Add(w, "*.bin");
  {
    ui::Script script;  // no message at all
    w.Command10->click();
  }
  // The three .bin rows of the first scan stay, and the two small files follow in rows 4 and 5.
  // Those two are compared as a set below because their order does not matter here.
  EXPECT_EQ(FileNames(w), (std::set<std::string>{"Scenario.bin", "Far\\Tree.bin", "Tracks.bin", "Empty.txt", "One.txt"}));
  // Numbered on from the scan before it.
  EXPECT_EQ((std::set<std::string>{w.VSFG1->TextMatrix(4, 6), w.VSFG1->TextMatrix(5, 6)}),
            (std::set<std::string>{"4", "5"}));
}

TEST_F(ContentLister, ARowKeepsThePathItWasFoundAtForOpeningAndHandingOver) {
  // A copy of the route outside the simulator folder lists and opens the copy's files.
  const fs::path copy = folders_.Root() / "Copy" / "Content" / "Routes";
  fs::create_directories(copy);
  fs::copy(RouteFile(""), copy / demo::kListerRoute, fs::copy_options::recursive);
  // The words differ from the original's, so the text in the editor tells which of the two
  // Notes.txt files was opened.
  TempFolders::WriteFile(copy / demo::kListerRoute / "Help" / "Notes.txt", "The copy's notes.\r\n");
  frmContent& w = Open();
  {
    // Add is not used here because it expects a message about the fixture's Stray.txt, and only
    // the route itself was copied.
    ui::Script script;
    script.Answer(ui::vbOK, "added");
    w.Text2->setText(paths::ToNativeQ(Internal(copy)));
    w.Text1->setEditText("*.txt");
    w.Command1->click();
  }
  const long notes = RowOf(w, "Notes.txt");
  ASSERT_GE(notes, 1);
  const std::string copied = Internal(copy / demo::kListerRoute / "Help" / "Notes.txt");
  w.VSFG1->SetRow(notes);
  // The handler is called directly and works on the current row, so SetRow has to come first.
  w.VSFG1_DblClick();
  frmEdCont* editor = ui::OpenWindow<frmEdCont>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->RTB1->Bytes(), "The copy's notes.\r\n");
  CloseForGood(editor);
  // Opening the file has not changed the row: it still names the copy, not the file of the same
  // name in the simulator folder.
  EXPECT_EQ(w.RowPath(notes), copied);
}

// Though the tree is walked and the rows made on several threads, the rows come in the
// order of a single walk, numbered from 1, each with its own path; and each file lying
// loose in a routes folder is told in its turn, the scan going on after it.
TEST_F(ContentLister, RowsAndLooseFilesComeInTheSingleWalksOrder) {
  const fs::path top = folders_.Root() / "Copies";
  // Two routes folders at different depths below one start folder, so the route part of a path
  // cannot be found by counting folders from the start.
  const fs::path first = top / "A" / "Content" / "Routes", second = top / "B" / "Deeper" / "Content" / "Routes";
  TempFolders::WriteFile(first / "Loose1.txt", "x");
  TempFolders::WriteFile(second / "Loose2.txt", "x");
  // Three routes of 40 files below each of the two routes folders make 3 x 40 x 2 = 240 files to
  // list.
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 40; ++f) {
      const std::string file = "f" + std::to_string(f) + ".bin";
      // Even numbers go to Networks and odd ones to Scenery, so a route's rows come from more than
      // one folder.
      TempFolders::WriteFile(first / ("RA" + std::to_string(r)) / (f % 2 ? "Scenery" : "Networks") / file, "x");
      TempFolders::WriteFile(second / ("RB" + std::to_string(r)) / file, "x");
    }
  TempFolders::WriteFile(second / "RB0" / "PreLoad" / "Skipped.bin", "x");
  // The order of a single walk of the same tree with the lister's filters.
  std::vector<std::string> files, loose;
  {
    cScanPath single;
    single.SetHidden(false);
    single.SetReadOnly(false);
    single.SetSystem(false);
    // Builds the expected lists: the loose files by name, the rest by full path, leaving out the
    // PreLoad file that the lister must not show.
    single.FileMatch = [&](const std::string& n, const std::string& p) {
      if (n.starts_with("Loose")) loose.push_back(n);
      else if (n != "Skipped.bin") files.push_back(p + n);
    };
    std::string start = Internal(top);
    // With sorting off the walk reports files in the order it meets them, and that is the order
    // the grid has to repeat.
    bool sub = true, sorted = false, wildcards = true, extended = false;
    single.StartScan(start, sub, sorted, wildcards, extended);
  }
  // Settled before the window opens, because the messages below are scripted in this order.
  ASSERT_EQ(loose, (std::vector<std::string>{"Loose1.txt", "Loose2.txt"}));
  ASSERT_EQ(files.size(), 240u);

  frmContent& w = Open();
  {
    ui::Script script;
    // The script asks for both loose files before the closing message, so a scan that stopped at
    // Loose1.txt would not get through it.
    script.Answer(ui::vbOK, "Loose1.txt is invalid and contains errors");
    script.Answer(ui::vbOK, "Loose2.txt is invalid and contains errors");
    script.Answer(ui::vbOK, "have been added");
    w.Text2->setText(paths::ToNativeQ(Internal(top)));
    w.Text1->setEditText("*.*");
    w.Command1->click();
  }
  ASSERT_EQ(DataRows(w), 240);
  for (long r = 1; r <= DataRows(w); ++r) {
    // Grid row r belongs to files[r - 1], since row 0 is the header and the vector starts at 0.
    EXPECT_EQ(w.VSFG1->RowData(r), files[static_cast<std::size_t>(r - 1)]) << r;
    EXPECT_EQ(w.VSFG1->TextMatrix(r, 6), std::to_string(r));
  }
  EXPECT_EQ(S(w.Label5->text()), "240");
}

TEST_F(ContentLister, AMousePressShowsOrHandsOverTheRowsFileAndEmptiesNoWorkFolder) {
  // Put in place before the presses, so that a press which emptied the work folders would be
  // noticed at the end.
  TempFolders::WriteFile(Program() / "TempFiles" / "Other" / "work.xml", "another window's work file");
  frmContent& w = Open();
  Add(w, "*.lua");
  ASSERT_EQ(DataRows(w), 1);
  const std::string lua = Internal(RouteFile("Scripts/Signal.lua"));
  // Lets the view lay out its cells; visualRect below needs their final positions.
  QCoreApplication::processEvents();
  QTableView* view = w.VSFG1->View();
  auto press = [&](long col, Qt::MouseButton button) {
    // The view's model has no header row, so its row 0 is the grid's row 1, the one .lua file.
    const QPoint at = view->visualRect(view->model()->index(0, static_cast<int>(col))).center();
    // A press event names its button among those held down, while the release passes NoButton
    // because nothing is held any more.
    QMouseEvent down(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), button, Qt::NoButton,
                   Qt::NoModifier);
    // Sent to the viewport, the child widget in which an item view gets its mouse events.
    QApplication::sendEvent(view->viewport(), &down);
    QApplication::sendEvent(view->viewport(), &up);
  };
  press(1, Qt::LeftButton);  // the Route Name column: the folder box stays
  EXPECT_NE(paths::FromDisplayText(S(w.Text2->text())), lua);
  // A left press on the File Name cell puts the row's whole path in the folder box.
  press(5, Qt::LeftButton);
  EXPECT_EQ(paths::FromDisplayText(S(w.Text2->text())), lua);
  // The lister has to be the active window first, or the next two checks would say nothing about
  // what a right press changes.
  w.activateWindow();
  Settle();
  ASSERT_EQ(QApplication::activeWindow(), &w);
  press(5, Qt::RightButton);  // outside the Route column: the lister stays in front
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &w);
  press(0, Qt::RightButton);  // the Route column: the main window comes forward
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &frmEditor::Get());
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "Other" / "work.xml"));
}

TEST_F(ContentLister, FindMatchesTheFirstLetterInEitherCaseInTheChosenColumn) {
  frmContent& w = Open();
  Add(w, "*.*");
  const long readme = RowOf(w, "Readme.html");
  struct Case {
    const char* text;
    int column;
    long row;  // -1: none
  };
  // Only the first letter is tried in both cases: "readme" finds Readme.html, but "README" misses
  // because "EADME" must match as typed. The scenario's name stands in the rows of both its files,
  // so the search stops at whichever comes first. After one scan the Index cell equals the row
  // number, so "^7$" leads to row 7.
  const Case cases[] = {
      {"readme", 5, readme},                        // first letter in the other case
      {"README", 5, -1},                            // the other letters as typed
      {"Re.dme\\.h", 5, readme},                    // expression characters act
      {"Morning", -1, -1},                          // "In Column" untouched: Route
      {"morning", 3, std::min(RowOf(w, "ScenarioProperties.xml"), RowOf(w, "Scenario.bin"))},
      {"^7$", 6, 7},                                // the Index column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the selection left by the case before, so that Label11 counts this case's match
    // alone.
    w.Command16->click();
    w.Text6->setText("");
    w.Text6->setText(c.text);  // a new find text starts at row 1
    w.Combo1->setCurrentIndex(c.column);
    // Kept to show that a miss leaves the current row where it was.
    const long before = w.VSFG1->Row();
    w.Command14->click();
    if (c.row >= 0) {
      EXPECT_EQ(w.VSFG1->Row(), c.row);
      EXPECT_TRUE(w.VSFG1->IsSelected(c.row));
      EXPECT_EQ(S(w.Label11->text()), "1");
    } else {
      EXPECT_EQ(w.VSFG1->Row(), before);
      EXPECT_EQ(w.VSFG1->SelectedRows(), 0);
    }
  }
  // F3 on Find finds the next match; after a miss the search starts at the top again.
  w.Text6->setText("\\.bin$");
  w.Combo1->setCurrentIndex(5);
  w.Command14->click();
  const long first = w.VSFG1->Row();
  // F3 goes straight to the button as a key event, so the test does not depend on which control
  // has the focus.
  QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Command14, &f3);
  const long second = w.VSFG1->Row();
  EXPECT_GT(second, first);
  // Three rows end in .bin. The click took the first and F3 the second; these three presses take
  // the third, miss, and start again at the first.
  QCoreApplication::sendEvent(w.Command14, &f3);
  QCoreApplication::sendEvent(w.Command14, &f3);  // past the last match: a miss
  QCoreApplication::sendEvent(w.Command14, &f3);
  EXPECT_EQ(w.VSFG1->Row(), first);

  // An expression the search cannot use says so.
  ui::Script script;
  // The open parenthesis in "(unclosed" has no partner, so the text is not a valid expression.
  script.Answer(ui::vbOK, "not a valid search expression");
  w.Text6->setText("(unclosed");
  w.Command14->click();
}

TEST_F(ContentLister, ShowAllKeepsTheMatchesAndTheRowsSelectedBefore) {
  frmContent& w = Open();
  Add(w, "*.*");
  // Notes.txt does not match the expression below and stays in the list only because it is
  // selected before the click.
  Select(w, {"Notes.txt"});
  w.Text6->setText("\\.bin$");
  w.Combo1->setCurrentIndex(5);
  // Takes out the rows that neither match nor were selected: of 14 rows the three .bin files and
  // Notes.txt remain, hence the count of 4.
  w.Command8->click();
  EXPECT_EQ(FileNames(w), (std::set<std::string>{"Scenario.bin", "Far\\Tree.bin", "Tracks.bin", "Notes.txt"}));
  EXPECT_EQ(S(w.Label5->text()), "4");
  // No match keeps only the rows selected before.
  w.Command16->click();
  // The one row selected when a search without a match runs, so it alone is kept.
  Select(w, {"Tracks.bin"});
  w.Text6->setText("nothing like this");
  w.Command8->click();
  EXPECT_EQ(FileNames(w), (std::set<std::string>{"Tracks.bin"}));
  // The header alone: nothing happens.
  w.Command5->click();
  w.Command8->click();
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  EXPECT_EQ(w.VSFG1->TextMatrix(0, 5), "File Name");
}

TEST_F(ContentLister, SelectAllAndUnselectAllCountTheSelection) {
  frmContent& w = Open();
  Add(w, "*.xml");
  w.Command15->click();
  // The scan took two .xml files, the route's and the scenario's properties.
  EXPECT_EQ(S(w.Label11->text()), "2");
  w.Command16->click();
  EXPECT_EQ(S(w.Label11->text()), "0");
}

TEST_F(ContentLister, ListsSavedClearedAndLoadedComeBackTheSameInEveryForm) {
  frmContent& w = Open();
  Add(w, "*.*");
  // One string for the whole grid, so a cell changed by any of the four forms shows up in a single
  // comparison.
  const std::string before = w.VSFG1->ToDelimitedText('\t');
  // The file's ending picks the form it is written in; "list.TAB" shows that the case of that
  // ending does not matter.
  for (const char* name : {"list.csv", "list.txt", "list.TAB", "list.xls"}) {
    SCOPED_TRACE(name);
    const std::string file = Internal(Program() / "Reports" / name);
    {
      ui::Script script;
      script.File(file);
      w.Command3->click();
      // The save dialog opens in the Reports folder on every pass, which is where the files of
      // this test go.
      EXPECT_EQ(script.Shown().at(0).start, Internal(Program() / "Reports"));
    }
    // The list is emptied before loading; otherwise the rows still there could pass for loaded
    // ones.
    w.Command5->click();
    EXPECT_EQ(S(w.Label5->text()), "0");
    {
      ui::Script script;
      script.File(file);
      w.Command11->click();
    }
    EXPECT_EQ(w.VSFG1->ToDelimitedText('\t'), before);
    EXPECT_EQ(S(w.Label5->text()), std::to_string(kListed.size()));
    // Emptied once more, so the rows that Restore brings back cannot be those of the load above.
    w.Command5->click();
    w.Command18->click();  // Restore loads the remembered file again
    EXPECT_EQ(w.VSFG1->ToDelimitedText('\t'), before);
  }
  {
    SCOPED_TRACE("another ending writes nothing");
    ui::Script script;
    script.File(Internal(Program() / "Reports" / "list.doc")).Answer(ui::vbOK, "was not saved");
    w.Command3->click();
    EXPECT_FALSE(fs::exists(Program() / "Reports" / "list.doc"));
  }
  {
    SCOPED_TRACE("a cancelled dialog does nothing, even after an earlier choice");
    w.Command5->click();
    ui::Script script;
    // An empty name stands for a cancelled dialog. The file remembered from the saves before must
    // not be loaded in its place, so the header stays alone.
    script.File("");
    w.Command11->click();
    EXPECT_EQ(w.VSFG1->Rows(), 1);
  }
  {
    SCOPED_TRACE("an unreadable list file is named and the list stays");
    Add(w, "*.xml");
    const std::string kept = w.VSFG1->ToDelimitedText('\t');
    // Plain text under a workbook's ending: the ending is accepted and the reading fails.
    TempFolders::WriteFile(Program() / "Reports" / "broken.xls", "no workbook");
    ui::Script script;
    script.File(Internal(Program() / "Reports" / "broken.xls")).Answer(ui::vbOK, "broken.xls");
    w.Command11->click();
    // The rows from before the failed load are still there, so the old list is not cleared until
    // the new one can be read.
    EXPECT_EQ(w.VSFG1->ToDelimitedText('\t'), kept);
  }
}

TEST_F(ContentLister, PrintListPrintsTheGridOrSaysThereIsNothing) {
  frmContent& w = Open();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have added any items to the list below?\r\n"
                            "Click the 'Add to List' button to enable your stock selection.");
    w.Command2->click();
  }
  // The message comes in place of the preview: with an empty list no preview window is made.
  EXPECT_FALSE(fEZPrint::IsLoaded());
  Add(w, "*.*");
  w.Command2->click();
  ASSERT_TRUE(fEZPrint::IsLoaded());
  EXPECT_EQ(fEZPrint::Instance()->Handed().source, fEZPrint::kContentGrid);
  fEZPrint* preview = fEZPrint::Instance();
  preview->Command1->click();
  EXPECT_EQ(preview->Document().Orientation(), QPageLayout::Landscape);
  QPrinter printer(QPrinter::HighResolution);
  // Printing to a PDF file needs no real printer, and the file's pages can be counted afterwards.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(paths::ToNativeQ(Internal(Program() / "content.pdf")));
  EXPECT_GE(preview->Document().Print(printer), 1);
  EXPECT_GE(PdfPageCount(Program() / "content.pdf"), 1);
  // The preview is a window of its own, so this test closes it itself.
  CloseForGood(preview);
}

TEST_F(ContentLister, DeleteSelectedDeletesTheSelectedFilesThenRebuildsTheList) {
  frmContent& w = Open();
  Add(w, "*.txt");
  Select(w, {"Notes.txt", "One.txt"});
  {
    SCOPED_TRACE("Cancel");
    ui::Script script;
    script.Answer(ui::vbCancel, "This will DELETE all selected files");
    w.Command6->click();
    EXPECT_TRUE(fs::exists(RouteFile("Help/Notes.txt")));
    // Cancel leaves the selection as well as the files, and the next block relies on these same
    // two rows still being selected.
    EXPECT_EQ(w.VSFG1->SelectedRows(), 2);
  }
  {
    SCOPED_TRACE("after a scan: the list is made again");
    ui::Script script;
    script.Answer(ui::vbOK, "This will DELETE all selected files");
    // The list is rebuilt by running the "*.txt" scan again, so the stray file is told once more
    // before the closing message.
    script.Answer(ui::vbOK, "Stray.txt").Answer(ui::vbOK, "Selected items have been removed from the grid.");
    w.Command6->click();
    EXPECT_FALSE(fs::exists(RouteFile("Help/Notes.txt")));
    EXPECT_FALSE(fs::exists(RouteFile("One.txt")));
    EXPECT_TRUE(fs::exists(RouteFile("Empty.txt")));
    // Of the three .txt files only the unselected one is left for the rebuilt list.
    EXPECT_EQ(FileNames(w), (std::set<std::string>{"Empty.txt"}));
  }
  {
    SCOPED_TRACE("after a zero-length scan: an empty list, no message");
    w.Command5->click();
    ui::Script script;
    // One.txt is gone since the block before, so Empty.txt is the one small file left to find.
    w.Command10->click();
    w.Command15->click();
    script.Answer(ui::vbOK, "This will DELETE all selected files");
    w.Command6->click();
    EXPECT_FALSE(fs::exists(RouteFile("Empty.txt")));
    // A list made by the zero-length scan is not scanned again after the delete; the header alone
    // is left.
    EXPECT_EQ(w.VSFG1->Rows(), 1);
  }
  // The next "Add to List" tells of an addition.
  Add(w, "*.xml", "Selected items have been added to the grid.");
}

TEST_F(ContentLister, DeleteSelectedTakesALoadedRowOnlyWhenItNamesAFileBelowTheRoutesFolder) {
  frmContent& w = Open();
  const std::string route = demo::kListerRoute;
  TempFolders::WriteFile(Program() / "Reports" / "loaded.csv",
                         "Route,Route Name,Sub-Folder,Name,Sub-Folder2,File Name,Index\r\n" + route +
                             ",Line,Help,,,Notes.txt,1\r\n..,Line,,,,RouteProperties.xml,2\r\n" + route +
                             ",Line,..,,,x.txt,3\r\n" + route + ",,,,,One.txt,4\r\n");
  TempFolders::WriteFile(RouteFile("x.txt"), "kept");
  {
    ui::Script script;
    script.File(Internal(Program() / "Reports" / "loaded.csv"));
    w.Command11->click();
  }
  ASSERT_EQ(DataRows(w), 4);
  // The CSV carries cells but no full path, so this one is put together from the Route, Sub-Folder
  // and File Name cells below the routes folder.
  EXPECT_EQ(w.RowPath(1), Internal(RouteFile("Help/Notes.txt")));
  // Row 2 has ".." as its route, which would lead out of the routes folder, so it gets an empty
  // path.
  EXPECT_EQ(w.RowPath(2), "");
  // Selects all four rows, so the delete itself has to tell which of them it may take.
  w.Command15->click();
  ui::Script script;
  script.Answer(ui::vbOK, "This will DELETE all selected files");
  script.Answer(ui::vbOK, "2 selected row(s) name no file");
  // This delete ends with a scan too, hence the message about the stray file.
  script.Answer(ui::vbOK, "Stray.txt").Answer(ui::vbOK, "removed");
  w.Command6->click();
  EXPECT_FALSE(fs::exists(RouteFile("Help/Notes.txt")));
  EXPECT_TRUE(fs::exists(RouteFile("x.txt")));
  EXPECT_TRUE(fs::exists(RouteFile("RouteProperties.xml")));
  EXPECT_TRUE(fs::exists(RouteFile("One.txt")));  // its Route Name cell is empty
}

// A delete of many rows works its files off the window's thread; an Abort (a close of
// the window) ends it between files: the file reached is gone, the others stay and are
// listed again.
TEST_F(ContentLister, ALongDeleteRunsOffTheWindowsThreadAndAnAbortEndsItBetweenFiles) {
  constexpr int kFiles = 24;  // more than a walk worked in place
  // Numbering from 100 to 123 keeps the names at three digits, so order by name and order by
  // number agree.
  for (int i = 0; i < kFiles; ++i) TempFolders::WriteFile(RouteFile("Walk/" + std::to_string(100 + i) + ".dat"), "x");
  frmContent& w = Open();
  Add(w, "*.dat");
  ASSERT_EQ(DataRows(w), kFiles);
  w.Command15->click();
  // Read before the click, because the rebuilt list replaces the rows and their selection.
  const fs::path first = paths::ToNative(w.RowPath(w.VSFG1->SelectedRow(0)));
  HoldFirstFile hold;
  // The window calls this hook from the thread that deletes the files, which lets the test catch
  // the walk at its first file and see which thread works there.
  w.DeleteFileDone = hold.Hook();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This will DELETE all selected files").Answer(ui::vbOK, "removed");
    w.Command6->click();
    // The aborted delete still rebuilds the list and shows its closing message. "*.dat" does not
    // take Stray.txt, so no other message comes between.
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // The hook belongs to hold, which ends with this test, so the window must not keep it any
  // longer.
  w.DeleteFileDone = nullptr;
  EXPECT_TRUE(hold.Aborted());
  // A default-constructed id stands for no thread, so this shows that the hook ran at all before
  // the next line compares threads.
  EXPECT_NE(hold.Worker(), std::thread::id());
  EXPECT_NE(hold.Worker(), std::this_thread::get_id()) << "the files are deleted off the window's thread";
  EXPECT_FALSE(fs::exists(first));
  long left = 0;
  for (const auto& entry : fs::directory_iterator(RouteFile("Walk"))) left += entry.is_regular_file() ? 1 : 0;
  // 24 files less the one deleted before the abort took hold leaves 23, on disk here and in the
  // rebuilt list below.
  EXPECT_EQ(left, kFiles - 1) << "the walk ended after the file it held";
  EXPECT_EQ(DataRows(w), kFiles - 1);
}

TEST_F(ContentLister, TheWindowFitsAtItsSmallestAndALargeSize) {
  frmContent& w = Open();
  for (const QSize size : {w.minimumSizeHint(), QSize(1600, 1000)}) {
    w.resize(size);
    // Lets the layout settle at the new size before it is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutcheck::Problems(&w), std::vector<std::string>{}) << size.width() << "x" << size.height();
  }
}
