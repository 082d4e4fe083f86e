// The scenario catalogue driven as a user drives it: opened through "AP Content Editor",
// its two searches in both orders, the counts and clears, Save and Load Grid, the
// readers of archives and loose files, and Build Route Index with the main window's
// route list after it.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "archives/frmAPConsists.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "shell/RouteIndexFile.h"
#include "shell/RouteListTab.h"
#include "shell/ShellShared.h"
#include "support/WindowHelpers.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// The expected texts passed to a ui::Script are fragments of the messages, not whole ones: the
// archive reading test below even ends its text at an open bracket.
constexpr const char* kStart = "Before using you must have created a route index from";
constexpr const char* kAdded = "All selected Scenario details have been added to the main grid.";

// An argument left out still writes its element, only empty. A route can therefore have an empty
// English name beside a filled French one, which is how R2 is built.
std::string Names(const std::string& english, const std::string& french = "") {
  return "<DisplayName><Localisation-cUserLocalisedString><English>" + english + "</English><French>" + french +
         "</French></Localisation-cUserLocalisedString></DisplayName>";
}
std::string RouteXml(const std::string& english, const std::string& french = "") {
  return "<cRouteProperties>" + Names(english, french) + "</cRouteProperties>";
}
// The extra text goes in unescaped after the names, so callers pass finished elements.
std::string ScenarioXml(const std::string& name, const std::string& extra = "") {
  return "<cScenarioProperties>" + Names(name) + extra + "</cScenarioProperties>";
}

// Fixture for the catalogue window: SetUp lays out four route folders, each a different case, and
// the helpers open the window, press buttons under a scripted answer and read the grids. VSFG3 is
// the list of found files and has no header row; VSFG1 is the main grid, whose row 0 is the
// header. Expected row counts in the tests follow from the files written here, so adding a route
// or scenario to SetUp changes many of them.
class Catalogue : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    fs::create_directories(Program() / "Templates");
    // Without an overwrite option, copy_file fails if the target exists, so the program folder
    // must not already hold this template.
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates/APBatch9.txt", Program() / "Templates/APBatch9.txt");
    StartEditor();
    // R1: a loose route whose archive also holds its scenarios; one of them lies loose too.
    const fs::path r1 = Sim() / "Content/Routes/R1";
    // The comma and colon are deliberate: the route index is comma separated, and the build test
    // checks what becomes of both characters.
    TempFolders::WriteFile(r1 / "RouteProperties.xml", RouteXml("Coast, Line: East"));
    // 30600 seconds are 8 hours (28800) and 30 minutes (1800), shown in the grid as 0830. The
    // packed S1 has another name and no start time, so a row reveals which copy was read.
    TempFolders::WriteFile(r1 / "Scenarios/S1/ScenarioProperties.xml",
                           ScenarioXml("Loose copy", "<StartTime>30600</StartTime>"));
    // Each entry carries one case: a route name that must not replace the loose one, a second S1,
    // a scenario with a class and only a German locomotive name, and a path stored with
    // backslashes in another letter case.
    WriteZip(r1 / "MainContent.ap",
             {{.name = "RouteProperties.xml", .bytes = RouteXml("Packed name")},
              {.name = "Scenarios/S1/ScenarioProperties.xml", .bytes = ScenarioXml("Packed copy")},
              {.name = "Scenarios/S2/ScenarioProperties.xml",
               .bytes = ScenarioXml("Second", "<ScenarioClass>eTimetableScenarioClass</ScenarioClass>"
                                              "<LocoName><German>Baureihe 218</German></LocoName>")},
              {.name = "Scenarios\\S3\\scenarioproperties.XML", .bytes = ScenarioXml("Stored with backslashes")}});
    // R2: packed only, named in French alone.
    WriteZip(Sim() / "Content/Routes/R2/MainContent.ap",
             {{.name = "RouteProperties.xml", .bytes = RouteXml("", "Ligne du Nord")},
              {.name = "Scenarios/S4/ScenarioProperties.xml", .bytes = ScenarioXml("Nord")}});
    // The archive search goes by file name and lists this file like the others; only reading it
    // shows that it cannot be opened.
    TempFolders::WriteFile(Sim() / "Content/Routes/R3/Broken.ap", "not an archive");
    fs::create_directories(Sim() / "Content/Routes/R4");  // no property file at all
    TempFolders::WriteFile(Program() / "TempFiles/Other window.txt", "kept");
  }
  void TearDown() override { CloseForGood(ui::OpenWindow<frmAPConsists>()); }

  // The script covers just the trigger, because the opening message appears while the entry is
  // handled. ASSERT macros cannot be used in a function that returns a value, so a missing entry
  // is reported by EXPECT and returned as null; each test asserts the window before using it.
  frmAPConsists* Open() {
    QAction* entry = frmEditor::Get().Entry("mnuAPCont");
    EXPECT_NE(entry, nullptr);
    if (!entry) return nullptr;
    EXPECT_TRUE(entry->isEnabled());
    {
      ui::Script script;
      script.Answer(ui::vbOK, kStart);
      entry->trigger();
    }
    return ui::OpenWindow<frmAPConsists>();
  }
  // For a button that shows one message. The script must exist before the click, since the message
  // is answered during it, and it ends with this call so that it cannot meet a later script.
  static void Click(QPushButton* button, const std::string& expect) {
    ui::Script script;
    script.Answer(ui::vbOK, expect);
    button->click();
  }
  // Pass 1 as the first row for VSFG1 to skip its header and 0 for VSFG3. A first row past the end
  // gives an empty list.
  static std::vector<std::string> Column(const FlexGrid* grid, long col, long from) {
    std::vector<std::string> cells;
    for (long r = from; r < grid->Rows(); ++r) cells.push_back(grid->TextMatrix(r, col));
    return cells;
  }
  // Cuts the simulator folder off column 1 by length alone, without comparing it. A cell shorter
  // than that folder makes substr throw, so use this only on lists of full paths.
  std::vector<std::string> Tails(const FlexGrid* grid) const {
    std::vector<std::string> cells;
    const std::string sim = Internal(Sim());
    for (long r = 0; r < grid->Rows(); ++r) cells.push_back(grid->TextMatrix(r, 1).substr(sim.size()));
    return cells;
  }
  // Drops trailing backslashes, so a start folder compares equal whether or not it ends in one.
  static std::string StartOf(const frmAPConsists* w) {
    std::string folder = w->StartFolder();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
  }
  static std::string Count(const frmAPConsists* w) { return w->Label5->text().toStdString(); }
  std::string Index() const { return TempFolders::ReadFile(Program() / "Reports/RouteIndex.csv"); }
  // Answers the opening question and then the closing message, so it fits only a build that runs
  // to its end. The cancelled and stopped builds need their own scripts.
  void BuildIndex(frmAPConsists* w) {
    ui::Script script;
    script.Answer(ui::vbOK, "This option will extract RouteProperties.xml files from all .ap");
    script.Answer(ui::vbOK, "RouteIndex.csv written to 'Reports' folder");
    w->mnuRInd->trigger();
  }
};

TEST_F(Catalogue, OpensThroughItsMenuEntryAtTheContentFolder) {
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle(), "Build List of Routes & Scenarios  in .AP files");
  EXPECT_EQ(StartOf(w), Internal(Sim() / "Content"));
  EXPECT_EQ(w->Text1->currentText(), "*.bin");
  EXPECT_EQ(w->VSFG3->Rows(), 0);
  ASSERT_EQ(w->VSFG1->Rows(), 1);
  EXPECT_EQ(Column(w->VSFG1, 0, 0), std::vector<std::string>{"Route ID"});
  EXPECT_EQ(w->VSFG1->TextMatrix(0, 9), "Start");
  // The window keeps its work files in a folder of its own; TempFiles keeps what others left.
  EXPECT_TRUE(fs::is_directory(Program() / "TempFiles/APConsists"));
  EXPECT_TRUE(fs::exists(Program() / "TempFiles/Other window.txt"));
  w->Text1->setEditText("");
  EXPECT_EQ(w->Text1->currentText(), "*.*");
}

// With no simulator folder set, the drive list shows the drive "C:" as Windows names it;
// with one, its drive as this system shows it.
TEST_F(Catalogue, WithoutASimulatorFolderTheDriveListShowsC) {
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Drive1->currentText().toStdString(), "/");
  // The window is closed for good before the path is cleared, so the second half checks one opened
  // without a simulator folder rather than the first one shown again.
  CloseForGood(w);
  SimulatorPath.clear();
  w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Drive1->currentText().toStdString(), "C:");
  EXPECT_EQ(QString::fromStdString(w->Drive1->Drive()).toUpper().toStdString(), "C:");
}

TEST_F(Catalogue, PropertiesThenArchivesWorksAndTheOtherOrderIsRefused) {
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command1, "All selected .xml files have been added to the grid.");
  EXPECT_EQ(Column(w->VSFG3, 0, 0), std::vector<std::string>{"0"});
  // Only the loose S1 is found: this search does not look into archives, so S2, S3 and S4 do not
  // appear.
  EXPECT_EQ(Tails(w->VSFG3), std::vector<std::string>{"\\Content\\Routes\\R1\\Scenarios\\S1\\ScenarioProperties.xml"});
  EXPECT_EQ(Count(w), "1");  // k matches count k
  EXPECT_EQ(w->Text1->currentText(), "*.xml");
  EXPECT_EQ(w->SearchedPattern(), "ScenarioProperties.xml");
  // A second search adds below, numbered from 0 again.
  Click(w->Command1, "All selected .xml files have been added to the grid.");
  // Column 0 numbers the files within one search, while the label counts all rows. Two searches
  // with one match each therefore give 0 and 0 in the column but 2 in the label.
  EXPECT_EQ(Column(w->VSFG3, 0, 0), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(Count(w), "2");

  Click(w->Command5, "All selected .ap items have been added to the grid.");
  // Sorted because the order in which folders are walked is not fixed. The three paths also show
  // that this search replaces the list: the two property files found before are gone.
  std::vector<std::string> found = Tails(w->VSFG3);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"\\Content\\Routes\\R1\\MainContent.ap",
                                             "\\Content\\Routes\\R2\\MainContent.ap",
                                             "\\Content\\Routes\\R3\\Broken.ap"}));
  EXPECT_EQ(Column(w->VSFG3, 0, 0), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Count(w), "3");
  EXPECT_EQ(w->Text1->currentText(), "*.xml");  // the pattern shown before the search
  EXPECT_TRUE(w->ArchiveSearchDone);

  // The refusal leaves the three archives in the list.
  Click(w->Command1, "You have already run 'Find .ap files'");
  EXPECT_EQ(w->VSFG3->Rows(), 3);

  // Nothing found: the count says 0.
  w->Text2->setText(QString::fromStdString(paths::DisplayText(Internal(Sim() / "Content/Routes/R4"))));
  Click(w->Command5, "All selected .ap items have been added to the grid.");
  EXPECT_EQ(w->VSFG3->Rows(), 0);
  EXPECT_EQ(Count(w), "0");
  // A start folder that is not there is named; the list stays.
  w->Text2->setText("");
  Click(w->Command5, "does not exist");
}

// Here no properties search came before the archive search, and the refusal has a different text
// from the one in the test above. It lasts as long as the window: after closing for good and
// reopening, the search runs.
TEST_F(Catalogue, ArchivesFirstRefusesThePropertiesSearchUntilReopened) {
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command5, "All selected .ap items have been added to the grid.");
  Click(w->Command1, "This will not work, you must use the");
  EXPECT_EQ(w->VSFG3->Rows(), 3);
  CloseForGood(w);
  w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command1, "All selected .xml files have been added to the grid.");
  EXPECT_EQ(w->VSFG3->Rows(), 1);
}

TEST_F(Catalogue, ReadsArchivesWithLooseCopiesFirstAndNamesWhatFailed) {
  // The ID is stored as r1 while the folder is R1. The rows below still get the name, so the
  // lookup must ignore letter case.
  routeindex::Store({{"r1", "Coast Line"}, {"R2", "Ligne du Nord"}});
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command11, "You do not appear to have selected any .ap files?");
  Click(w->Command5, "All selected .ap items have been added to the grid.");
  // The expected rows and the removals by row number further down rely on R1, R2, R3 standing in
  // this order, which the search itself does not promise.
  w->VSFG3->SetCol(1);  // in path order
  w->VSFG3->SetColSel(1);
  w->VSFG3->Sort(FlexGrid::SortStringAscending);
  w->Command10->click();
  EXPECT_EQ(w->VSFG3->SelectedRows(), 3);
  {
    ui::Script script;
    // The broken archive does not stop the reading; it is named after the usual closing text. The
    // expected text stops at the bracket so that the wording of the reason is not fixed here.
    script.Answer(ui::vbOK, std::string(kAdded) + "\r\n\r\nThese were not wholly read:\r\n" +
                                paths::DisplayText(Internal(Sim() / "Content/Routes/R3/Broken.ap")) +
                                ": the archive cannot be opened (");
    w->Command11->click();
  }
  // The header, three scenarios from R1 and one from R2; the broken archive adds no row.
  ASSERT_EQ(w->VSFG1->Rows(), 5);
  // The star in column 3 marks rows read by way of an archive. S1 carries it although its values
  // come from the loose copy, whereas the loose file reader leaves the column empty.
  const std::vector<std::vector<std::string>> rows = {
      {"R1", "Coast Line", "S1", "*", "Loose copy", "", "", "", "", "0830"},
      {"R1", "Coast Line", "S2", "*", "Second", "Timetable", "Baureihe 218", "", "", ""},
      {"R1", "Coast Line", "S3", "*", "Stored with backslashes", "", "", "", "", ""},
      {"R2", "Ligne du Nord", "S4", "*", "Nord", "", "", "", "", ""},
  };
  for (long r = 1; r < 5; ++r)
    for (long c = 0; c < 10; ++c) EXPECT_EQ(w->VSFG1->TextMatrix(r, c), rows[r - 1][c]) << r << "," << c;
  EXPECT_EQ(Count(w), "4");
  EXPECT_EQ(w->Text1->currentText(), "*.xml");
  // Nothing extracted is left, nothing of another window's is lost.
  EXPECT_TRUE(fs::is_empty(Program() / "TempFiles/APConsists"));
  EXPECT_TRUE(fs::exists(Program() / "TempFiles/Other window.txt"));
  // Reading must not unpack scenarios into the user's route folder.
  EXPECT_FALSE(fs::exists(Sim() / "Content/Routes/R1/Scenarios/S2"));

  // The same selection read again adds the same rows again; a list of one archive is read.
  w->VSFG3->RemoveItem(2);
  // Row 2 went first because removing row 1 would have moved it up. R1 is left, and reading it
  // adds three rows to the five, giving eight, with the new S1 at row 5.
  w->VSFG3->RemoveItem(1);
  w->Command10->click();
  Click(w->Command11, kAdded);
  ASSERT_EQ(w->VSFG1->Rows(), 8);
  EXPECT_EQ(w->VSFG1->TextMatrix(5, 4), "Loose copy");
}

// The names read from archives are decoded as everywhere else: character entities,
// numeric references and UTF-8 pairs show as the letters they stand for.
TEST_F(Catalogue, ScenarioNamesFromArchivesShowTheirAccentedLettersDecoded) {
  // Mixes decimal and hexadecimal references, a named entity and a raw UTF-8 pair. The expected
  // cells are single Windows-1252 bytes: reference 233 becomes E9, the pair C3 A8 becomes E8, and
  // 8364, the euro sign, becomes 80.
  WriteZip(Sim() / "Content/Routes/R5/MainContent.ap",
           {{.name = "Scenarios/S5/ScenarioProperties.xml",
             .bytes = ScenarioXml("Caf&#233; &amp; Gen\xc3\xa8ve", "<LocoName><English>Mus&#xE9;e Express</English></LocoName>")},
            {.name = "Scenarios/S6/ScenarioProperties.xml", .bytes = ScenarioXml("&#xC9;t&#xe9; &#8364;")}});
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command5, "All selected .ap items have been added to the grid.");
  w->VSFG3->SetCol(1);
  w->VSFG3->SetColSel(1);
  w->VSFG3->Sort(FlexGrid::SortStringAscending);
  w->Command10->click();
  Click(w->Command11, kAdded);
  std::vector<std::vector<std::string>> shown;
  // The archives from SetUp are listed and read too, so only R5's rows are kept.
  for (long r = 1; r < w->VSFG1->Rows(); ++r)
    if (w->VSFG1->TextMatrix(r, 0) == "R5") shown.push_back({w->VSFG1->TextMatrix(r, 4), w->VSFG1->TextMatrix(r, 6)});
  // The literal is split after E9 because a hexadecimal escape takes every hex digit that follows,
  // and the next letter is an e.
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"Caf\xe9 & Gen\xe8ve", "Mus\xe9" "e Express"},
                                                          {"\xc9t\xe9 \x80", ""}}));
}

TEST_F(Catalogue, StopEndsTheReadingOfArchivesAndSaysSo) {
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command5, "All selected .ap items have been added to the grid.");
  w->Command10->click();
  // Stop, pressed as soon as the reading lets events run.
  QTimer::singleShot(0, w, [w] { w->cmdStop->click(); });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Stopped: the grid holds the scenarios of the archives read before the stop.");
    w->Command11->click();
  }
  // A full reading gives five rows with the header. How many archives are read before the stop is
  // left open, so only fewer than five is required.
  EXPECT_LT(w->VSFG1->Rows(), 5);
  EXPECT_FALSE(w->cmdStop->isVisible());
}

TEST_F(Catalogue, ReadsLooseFilesAndSkipsEmptyPaths) {
  routeindex::Store({{"R1", "Coast Line"}});
  // An empty property file is found by the search but cannot be read. R9 is also absent from the
  // stored index, so its row holds just the two IDs taken from the path.
  TempFolders::WriteFile(Sim() / "Content/Routes/R9/Scenarios/S9/ScenarioProperties.xml", "");
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command8, "You do not appear to have selected any .xml files?");
  Click(w->Command1, "All selected .xml files have been added to the grid.");
  // Column 0 is filled and the path in column 1 is empty. Command10 selects this row with the
  // others, yet the main grid ends with the header and two rows.
  w->VSFG3->AddItem("9\t");  // an empty path is passed over
  w->Command10->click();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "These files could not be read; their rows are empty:");
    w->Command8->click();
  }
  ASSERT_EQ(w->VSFG1->Rows(), 3);
  std::vector<std::string> ids = Column(w->VSFG1, 0, 1);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"R1", "R9"}));
  for (long r = 1; r < 3; ++r) {
    // The search order is not fixed, so each row is recognised by its route ID instead of its
    // position.
    const bool first = w->VSFG1->TextMatrix(r, 0) == "R1";
    EXPECT_EQ(w->VSFG1->TextMatrix(r, 1), first ? "Coast Line" : "");
    EXPECT_EQ(w->VSFG1->TextMatrix(r, 2), first ? "S1" : "S9");
    EXPECT_EQ(w->VSFG1->TextMatrix(r, 3), "");
    EXPECT_EQ(w->VSFG1->TextMatrix(r, 4), first ? "Loose copy" : "");
  }
}

TEST_F(Catalogue, ClearsSaveAndLoad) {
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  Click(w->Command1, "All selected .xml files have been added to the grid.");
  w->Command10->click();
  Click(w->Command8, kAdded);
  ASSERT_EQ(w->VSFG1->Rows(), 2);
  // A comma inside a cell shows whether the CSV form quotes it; without quotes, loading would
  // split the name over two columns.
  w->VSFG1->SetTextMatrix(1, 4, "Name, with comma");

  // The extension picks the format, and the capital letters of the first name check that case does
  // not matter. The xls name must leave no file behind.
  struct SaveCase {
    const char* file;
    const char* text;  // what the file holds; null: nothing written
  } saves[] = {{"Grid.CSV", "Route ID,Route Name"}, {"Grid.txt", "Route ID\tRoute Name"}, {"Grid.xls", nullptr}};
  for (const SaveCase& c : saves) {
    const fs::path file = Program() / "Reports" / c.file;
    {
      ui::Script script;
      script.File(Internal(file));
      w->Command3->click();
    }
    if (!c.text) {
      EXPECT_FALSE(fs::exists(file)) << c.file;
      continue;
    }
    const std::string saved = TempFolders::ReadFile(file);
    // rfind with position 0 can match only at the very start, so this tests that the file begins
    // with the header row.
    EXPECT_EQ(saved.rfind(c.text, 0), 0u) << c.file << ": " << saved;
    EXPECT_NE(saved.find(std::string(c.file) == "Grid.CSV" ? "\"Name, with comma\"" : "\tName, with comma\t"),
              std::string::npos)
        << c.file << ": " << saved;
  }

  w->Command2->click();  // Clear Grid
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  EXPECT_EQ(Count(w), "0");
  for (const char* name : {"Grid.CSV", "Grid.txt"}) {
    // The grid is emptied before each load, so the second pass cannot succeed on the row the first
    // one left.
    w->Command2->click();
    ui::Script script;
    script.File(Internal(Program() / "Reports" / name));
    w->Command9->click();
    ASSERT_EQ(w->VSFG1->Rows(), 2) << name;
    EXPECT_EQ(w->VSFG1->TextMatrix(1, 4), "Name, with comma") << name;
    // The leading zero must survive both formats; a start time treated as a number would come back
    // as 830.
    EXPECT_EQ(w->VSFG1->TextMatrix(1, 9), "0830") << name;
    EXPECT_EQ(Count(w), "1") << name;
  }
  {
    ui::Script script;
    // The dialog returns a path with no file behind it. The failed load has to leave the loaded
    // row in place, which the checks after this block confirm.
    script.File(Internal(Program() / "Reports/Missing.csv"));
    script.Answer(ui::vbOK, "The grid could not be loaded from");
    w->Command9->click();
  }
  EXPECT_EQ(w->VSFG1->Rows(), 2);
  EXPECT_EQ(w->VSFG1->TextMatrix(1, 4), "Name, with comma");

  // Clear file list and Clear All leave no empty row behind.
  w->Command6->click();
  EXPECT_EQ(w->VSFG3->Rows(), 0);
  Click(w->Command1, "All selected .xml files have been added to the grid.");
  w->Command7->click();
  EXPECT_EQ(w->VSFG3->Rows(), 0);
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  // Clear All resets the match count as well as both grids.
  EXPECT_EQ(w->PropertiesMatchCount, 0);
  EXPECT_EQ(Count(w), "0");
  w->Command10->click();
  EXPECT_EQ(w->VSFG3->SelectedRows(), 0);
}

TEST_F(Catalogue, BuildRouteIndexWritesTheIndexAndTheMainWindowListsIt) {
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  {
    ui::Script script;
    // Cancel must end the command before anything is written, whether batch file, index or the
    // list in memory.
    script.Answer(ui::vbCancel, "This option will extract RouteProperties.xml files from all .ap");
    w->mnuRInd->trigger();
  }
  EXPECT_FALSE(fs::exists(Program() / "APBatch9.bat"));
  EXPECT_FALSE(fs::exists(Program() / "Reports/RouteIndex.csv"));
  EXPECT_EQ(RouteIndexCount, 0);

  BuildIndex(w);
  // One line per named route, then an empty line. In R1's name the comma becomes a hyphen and the
  // colon is dropped, so the comma after the ID stays the only separator. The name comes from the
  // loose file, not from the archive's own copy. R3 and R4 have no readable property file and give
  // no line.
  const std::string expected = "R1,Coast- Line East\r\nR2,Ligne du Nord\r\n\r\n";
  EXPECT_EQ(Index(), expected);
  EXPECT_TRUE(fs::exists(Program() / "APBatch9.bat"));
  // The packed route's property file was extracted; the loose one of R1 stays the user's.
  EXPECT_TRUE(fs::exists(Sim() / "Content/Routes/R2/RouteProperties.xml"));
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Content/Routes/R1/RouteProperties.xml"), RouteXml("Coast, Line: East"));
  ASSERT_EQ(RouteIndexCount, 2);
  // The index arrays count from 1, so entry 2 is the second line of the file.
  EXPECT_EQ(RouteIndexFolders(2), "R2");
  EXPECT_EQ(RouteIndexNames(1), "Coast- Line East");
  // The build moves the start folder from Content, where the window opened, down to
  // Content/Routes.
  EXPECT_EQ(StartOf(w), Internal(Sim() / "Content/Routes"));

  BuildIndex(w);  // a second run gives the same file, not a longer one
  EXPECT_EQ(Index(), expected);
  EXPECT_EQ(RouteIndexCount, 2);

  // The main window's route list shows what the file lists.
  frmEditor& e = frmEditor::Get();
  e.SSTab1->SetTab(2);
  // A header and two routes. This list shows the name in column 0 and the folder in column 1, the
  // reverse of the order in the file.
  ASSERT_EQ(e.VSFG1->Rows(), 3);
  EXPECT_EQ(e.VSFG1->TextMatrix(1, 0), "Coast- Line East");
  EXPECT_EQ(e.VSFG1->TextMatrix(2, 1), "R2");
  EXPECT_TRUE(e.RouteList()->EmptyNote()->isHidden());
}

// The routes' property files are read off the window's thread, with Stop let through:
// Stop while they are read ends the build without writing the index, and says so.
TEST_F(Catalogue, StopWhileTheRoutesAreReadWritesNoIndex) {
  // Enough routes to keep the reading busy while a timer of one millisecond looks for the right
  // moment to press Stop.
  for (int i = 0; i < 300; ++i)
    TempFolders::WriteFile(Sim() / "Content/Routes" / ("Many" + std::to_string(i)) / "RouteProperties.xml",
                           RouteXml("Route " + std::to_string(i)));
  // An index from before; finding it unchanged at the end proves that the stopped build did not
  // write.
  TempFolders::WriteFile(Program() / "Reports/RouteIndex.csv", "Old,Old name\r\n\r\n");
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  bool pressed = false;
  QTimer look;
  look.setInterval(1);
  QObject::connect(&look, &QTimer::timeout, [&] {
    // The batch has run: the folder list shows the routes while they are read.
    if (!w->cmdStop->isVisible() || w->Dir1->Path() != Internal(Sim() / "Content/Routes")) return;
    // The timer stops before the click so that Stop is pressed only once, even if events run
    // during the click.
    look.stop();
    pressed = true;
    w->cmdStop->click();
  });
  look.start();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This option will extract RouteProperties.xml files from all .ap");
    script.Answer(ui::vbOK, "Stopped: the route index has not been written.");
    w->mnuRInd->trigger();
    // Both answers must have been used: a build that ran to its end would leave the one about the
    // stop.
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(pressed) << "Stop was offered while the routes were read";
  EXPECT_EQ(Index(), "Old,Old name\r\n\r\n");
  EXPECT_FALSE(w->cmdStop->isVisible());
}

TEST_F(Catalogue, BuildRouteIndexWithoutRoutePropertiesWritesOneEmptyLine) {
  fs::remove_all(Sim() / "Content/Routes");
  fs::create_directories(Sim() / "Content/Routes/Empty");
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  // Puts an entry in the index first, so the empty result below shows that the build replaced it
  // and did not merely start from nothing.
  routeindex::Store({{"Old", "Old name"}});
  BuildIndex(w);
  // With no routes, only the empty line that closes every index remains.
  EXPECT_EQ(Index(), "\r\n");
  EXPECT_EQ(RouteIndexCount, 0);
  // The array must be without dimensions, not merely count zero entries.
  EXPECT_FALSE(RouteIndexFolders.Dimensioned());
}

TEST_F(Catalogue, OnTheDemoFolderThePackedRouteIsNamedAndItsScenariosRead) {
  fs::remove_all(Sim() / "Content/Routes");
  demo::Generate(Sim(), 1.0, {});
  demo::WriteCases(Sim());
  frmAPConsists* w = Open();
  ASSERT_NE(w, nullptr);
  BuildIndex(w);
  const std::string packed = "d0c0ffee-0000-4000-8000-00000000a001";
  // Split after E9 for the same reason as above: the following e would be read as part of the
  // escape.
  EXPECT_NE(Index().find(packed + ",Ligne empaquet\xe9" "e  Demo\r\n"), std::string::npos) << Index();
  EXPECT_NE(Index().find(",Demo Valley Line 1\r\n"), std::string::npos) << Index();

  // Narrows the search to the packed route's own folder, so exactly one archive is listed and the
  // row order below does not depend on other routes.
  w->Text2->setText(QString::fromStdString(paths::DisplayText(Internal(Sim() / "Content/Routes" / packed))));
  Click(w->Command5, "All selected .ap items have been added to the grid.");
  ASSERT_EQ(w->VSFG3->Rows(), 1);
  w->Command10->click();
  Click(w->Command11, kAdded);
  // The header and the archive's two scenarios. The route name in their rows comes from the index
  // just built, so BuildIndex has to run first.
  ASSERT_EQ(w->VSFG1->Rows(), 3);
  const std::vector<std::vector<std::string>> rows = {
      {packed, "Ligne empaquet\xe9" "e  Demo", "d0c0ffee-0000-4000-8000-00000000a002", "*", "Packed run", "Timetable",
       "Baureihe 218", "eLocoClassDiesel", "Light_Rain", "0730"},
      {packed, "Ligne empaquet\xe9" "e  Demo", "d0c0ffee-0000-4000-8000-00000000a003", "*", "Navette du soir",
       "Standard", "2C40 evening shuttle", "", "", "1830"},
  };
  for (long r = 1; r < 3; ++r)
    for (long c = 0; c < 10; ++c) EXPECT_EQ(w->VSFG1->TextMatrix(r, c), rows[r - 1][c]) << r << "," << c;
}

}  // namespace
