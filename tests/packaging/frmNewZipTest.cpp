// The zip window as a packager shows it: the package zipped at the opening question, the
// listing, the options, adding files and folders, the split archive, opening with the
// parts' renaming, the three extractions and the two searches.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <random>

#include "packaging/frmNewZip.h"
#include "platform/archive/Archive.h"
#include "platform/Dialogs.h"
#include "platform/FileListDialog.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// Scripted answers name a part of the message they expect. kMustOpen stops in mid-sentence because
// each command finishes it in its own words on a second line.
constexpr const char* kQuestion = "Click OK to start processing zip file";
constexpr const char* kMustOpen = "You must Open an Archive before you can";

// Every test gets a small package folder under the program folder. Most tests then call Open,
// prepare the answers to coming dialogs in a ui::Script, call the menu handlers directly and
// compare the grid, the panels and the files on disk. A script has to be in place before the
// handler that asks.
class ZipWindow : public EditorTest {
 protected:
  // Three files in five folders, counting Pkg itself. Panel 3 (5), panel 4 (3), the nine grid rows
  // and kPackageNames all rest on this tree, so a file added here changes them together.
  void SetUp() override {
    StandardProgram();
    TempFolders::WriteFile(Program() / "Pkg/RailWorks/Assets/P/Q/a.bin", "a");
    TempFolders::WriteFile(Program() / "Pkg/RailWorks/Assets/P/Q/b.xml", "bb");
    TempFolders::WriteFile(Program() / "Pkg/Pellowin.exe", "installer");
  }
  // This also runs after tests that never opened the window, such as the one for section lengths.
  void TearDown() override { CloseForGood(ui::OpenWindow<frmNewZip>()); }

  // The window as a packager opens it; `ok` answers the opening question.
  frmNewZip& Open(bool ok) {
    // Form_Load is called directly and the window stays hidden, so the question is answered before
    // Open returns. The script ends with this function, and a test needs one of its own for later
    // dialogs.
    frmNewZip* w = ui::LoadWindow<frmNewZip>(frmNewZip::Request{"Pkg"});
    ui::Script script;
    script.Answer(ok ? ui::vbOK : ui::vbCancel, kQuestion);
    w->Form_Load();
    return *w;
  }
  // Row 0 holds the headings, so a grid without entries gives an empty list.
  std::vector<std::string> Column(const frmNewZip& w, long col) const {
    std::vector<std::string> cells;
    for (long r = 1; r < w.VSFG1->Rows(); ++r) cells.push_back(w.VSFG1->TextMatrix(r, col));
    return cells;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // An archive that will not open gives its reason in angle brackets as the one name, so the
  // failed comparison prints why.
  std::vector<std::string> SevenZipNames(const fs::path& zip) {
    auto a = archive::Archive::Create(archive::Backend::SevenZip);
    std::string reason;
    if (!a->Open(Internal(zip), reason)) return {"<" + reason + ">"};
    std::vector<std::string> names;
    for (const archive::Entry& e : a->Entries()) names.push_back(e.name);
    return Sorted(names);
  }
  // Folders are left out and separators become forward slashes, unlike the backslashes in the
  // grid. The iterator throws when the folder does not exist, so an extraction that creates
  // nothing fails the test here.
  std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), folder).generic_string());
    return Sorted(files);
  }
  // Folders are entries of their own and end in a backslash. The list is written in the order
  // Sorted gives, since it is compared with sorted columns.
  const std::vector<std::string> kPackageNames{"Pkg\\",
                                               "Pkg\\Pellowin.exe",
                                               "Pkg\\RailWorks\\",
                                               "Pkg\\RailWorks\\Assets\\",
                                               "Pkg\\RailWorks\\Assets\\P\\",
                                               "Pkg\\RailWorks\\Assets\\P\\Q\\",
                                               "Pkg\\RailWorks\\Assets\\P\\Q\\a.bin",
                                               "Pkg\\RailWorks\\Assets\\P\\Q\\b.xml"};
};

TEST_F(ZipWindow, OkAtTheQuestionZipsThePackageAndListsIt) {
  frmNewZip& w = Open(true);
  ASSERT_TRUE(fs::exists(Program() / "Pkg.zip"));
  EXPECT_EQ(Sorted(Column(w, 1)), kPackageNames);
  const std::vector<std::string> index = Column(w, 0);
  // The index column counts from 0 while the grid's entries start at row 1, so row 7 shows 6.
  for (size_t i = 0; i < index.size(); ++i) EXPECT_EQ(index[i], std::to_string(i));
  EXPECT_EQ(w.VSFG1->TextMatrix(0, 1), "File Name");
  EXPECT_EQ(w.VSFG1->TextMatrix(0, 3), "Uncompressed Size");
  EXPECT_EQ(w.PanelText(3), "5");
  EXPECT_EQ(w.PanelText(4), "3");
  // After a listing, panel 2 is left showing the name of the last entry.
  EXPECT_EQ(w.PanelText(2), w.VSFG1->TextMatrix(w.VSFG1->Rows() - 1, 1));
  EXPECT_EQ(w.VSFG1->TextMatrix(7, 4).substr(0, 5), "     ");
  // A second reader checks the names stored in the file itself, where the grid could only confirm
  // what the window believes. Without 7za this check is passed over.
  if (!process::Find7za().empty()) { EXPECT_EQ(SevenZipNames(Program() / "Pkg.zip"), kPackageNames); }

  // Close Archive empties the grid and keeps the panels; the commands then ask for one.
  w.mnuClose_Click();
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  EXPECT_EQ(w.PanelText(3), "5");
  ui::Script script;
  script.Answer(ui::vbOK, kMustOpen);
  w.mnuFind_Click();
}

// Here showing the window starts the loading, not a direct call to Form_Load. The second show must
// not ask again or zip again: one message is counted, and the grid has eight entries and its
// heading.
TEST_F(ZipWindow, ShownByAPackagerItAsksOnceWithTheWindowOnScreen) {
  frmNewZip* w = ui::LoadWindow<frmNewZip>(frmNewZip::Request{"Pkg"});
  EXPECT_EQ(w->Handed().packageFolder, "Pkg");
  ui::Script script;
  script.Answer(ui::vbOK, kQuestion);
  w->show();
  QCoreApplication::processEvents();
  w->hide();
  w->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(w->VSFG1->Rows(), 9);
}

TEST_F(ZipWindow, CancelAtTheQuestionLeavesNoArchiveAndTheCommandsAskForOne) {
  frmNewZip& w = Open(false);
  EXPECT_FALSE(fs::exists(Program() / "Pkg.zip"));
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  struct Case {
    void (frmNewZip::*command)();
    const char* second;
  };
  for (const Case& c : {Case{&frmNewZip::mnuAdd_Click, "Add anything to it!"},
                        Case{&frmNewZip::mnuAddFold_Click, "Add anything to it!"},
                        Case{&frmNewZip::mnuExt_Click, "Extract anything from it!"},
                        Case{&frmNewZip::mnuExtSel_Click, "Extract anything from it!"},
                        Case{&frmNewZip::mnuExtCur_Click, "Extract anything from it!"},
                        Case{&frmNewZip::mnuFind_Click, "Find anything in it!"},
                        Case{&frmNewZip::mnuFindFiles_Click, "Find anything in it!"}}) {
    // A script for each command makes Shown().at(0) that command's own message.
    ui::Script script;
    script.Answer(ui::vbOK, std::string(kMustOpen) + "\r\n            " + c.second);
    (w.*c.command)();
    EXPECT_EQ(script.Shown().at(0).title, "Error");
  }
}

TEST_F(ZipWindow, OptionsFollowEachOtherAndTheMenus) {
  frmNewZip& w = Open(false);
  EXPECT_FALSE(w.FullPath);
  EXPECT_TRUE(w.SubFolders);
  EXPECT_TRUE(w.RelativePaths);
  // The base is filled by hand so that its clearing can be seen when full paths are switched on.
  w.RelativeBase = "C:\\A";
  // Check1[0] and Check1[2] exclude each other: ticking one unticks the other through its own
  // change handler, and the public fields follow the boxes.
  w.Check1[0]->setCheckState(Qt::Checked);
  EXPECT_TRUE(w.FullPath);
  EXPECT_EQ(w.Check1[2]->checkState(), Qt::Unchecked);
  EXPECT_FALSE(w.RelativePaths);
  EXPECT_EQ(w.RelativeBase, "");
  w.Check1[2]->setCheckState(Qt::Checked);
  EXPECT_FALSE(w.FullPath);
  EXPECT_EQ(w.Check1[0]->checkState(), Qt::Unchecked);
  w.Check1[1]->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(w.SubFolders);
  // Opening this menu turns subfolders back on but shows the box half ticked. Partly checked
  // therefore counts as on, and code reading the box must not test for Checked alone.
  w.mnuProcess_Open();
  EXPECT_EQ(w.Check1[1]->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(w.SubFolders);
  EXPECT_TRUE(w.RelativePaths);
  // Relative paths and subfolders are set apart from their defaults first, so the next call has to
  // restore both.
  w.Check1[2]->setCheckState(Qt::Unchecked);
  w.mnuAddFiles_Open();
  EXPECT_EQ(w.Check1[1]->checkState(), Qt::Checked);
  EXPECT_TRUE(w.RelativePaths);
  EXPECT_EQ(w.Label2->text().toStdString(), "Compression Level  =   6");
  // The caption is rewritten when the slider moves, with single spaces, which is why the two
  // expected texts differ in more than the number.
  w.Slider1->setValue(9);
  EXPECT_EQ(w.CompressionLevel, 9);
  EXPECT_EQ(w.Label2->text().toStdString(), "Compression Level = 9");
  w.Text1->setText("*.bin");
  EXPECT_EQ(w.Wildcard, "*.bin");
}

TEST_F(ZipWindow, SectionLengthsRoundHalvesToEvenAndStayInRange) {
  struct Case {
    const char* answer;
    int64_t bytes;
  };
  for (const Case& c : {Case{"10", 10000000}, Case{"2.5", 2000000}, Case{"3.5", 4000000}, Case{"1", 1000000},
                        Case{"2147", 2147000000}, Case{"2148", 0}, Case{"0.4", 0}, Case{"-3", 0}, Case{"abc", 0}})
    EXPECT_EQ(frmNewZip::SectionBytes(c.answer), c.bytes) << c.answer;
}

TEST_F(ZipWindow, AddedFilesAndFoldersKeepTheirRelativePathsAndTheWildcard) {
  TempFolders::WriteFile(folders_.Root() / "A/B/f.txt", "f");
  TempFolders::WriteFile(folders_.Root() / "A/B/g.bin", "g");
  TempFolders::WriteFile(folders_.Root() / "A/B/C/h.bin", "h");
  frmNewZip& w = Open(false);
  const std::string zip = Internal(folders_.Root() / "out.zip");
  {
    ui::Script script;
    // Choosing a file and a section length creates the archive that the add commands below work
    // on, since Cancel at the opening question left none.
    script.File(zip).Input("1", "section length");
    w.mnuMulti_Click();
  }
  struct Case {
    const char* what;
    std::function<void(ui::Script&)> answers;
    void (frmNewZip::*command)();
    std::vector<std::string> added;
  };
  // The stored name depends on how a file was picked. One file keeps its parent folder (B\f.txt),
  // several keep one level more (A\B\f.txt), and a folder starts with its own name and goes down
  // into C.
  const Case cases[] = {
      {"one file", [&](ui::Script& s) { s.File(ui::PickedFiles({Internal(folders_.Root() / "A/B/f.txt")})); }, &frmNewZip::mnuAdd_Click,
       {"B\\f.txt"}},
      {"files picked together",
       [&](ui::Script& s) { s.File(ui::PickedFiles({Internal(folders_.Root() / "A/B/f.txt"), Internal(folders_.Root() / "A/B/g.bin")})); },
       &frmNewZip::mnuAdd_Click, {"A\\B\\f.txt", "A\\B\\g.bin"}},
      {"a folder with the wildcard",
       [&](ui::Script& s) {
         // The wildcard leaves out f.txt, and the folders get no entries of their own here,
         // whereas a folder added without one is listed as well. The text stays in the box for any
         // case placed after this one.
         w.Text1->setText("*.bin");
         s.Folder(Internal(folders_.Root() / "A/B"));
       },
       &frmNewZip::mnuAddFold_Click, {"B\\C\\h.bin", "B\\g.bin"}},
  };
  // The cases share one archive, so the expected names pile up from one to three to five.
  // Reordering the cases changes what each comparison sees.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Script script;
    c.answers(script);
    (w.*c.command)();
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(Sorted(Column(w, 1)), expected);
  }
}

TEST_F(ZipWindow, AFileThatCannotBeAddedIsNamedAndTheArchiveNeverTakesItself) {
  frmNewZip& w = Open(true);
  ui::Script script;
  // The open archive is picked as a file to add to itself. It has to be refused by name, and the
  // listing must stay as it was.
  script.File(ui::PickedFiles({Internal(Program() / "Pkg.zip")})).Answer(ui::vbOK, "it is the archive itself");
  w.mnuAdd_Click();
  EXPECT_EQ(Sorted(Column(w, 1)), kPackageNames);
}

TEST_F(ZipWindow, ASplitArchiveIsTestedCleanRenamedOnOpeningAndListedAgain) {
  if (process::Find7za().empty()) GTEST_SKIP() << "7za is not installed";
  std::mt19937 random(7);
  for (int i = 0; i < 3; ++i) {
    // Three files of 400000 random bytes make 1200000, which does not fit one section of 1000000
    // even before headers. That guarantees a second part.
    std::string bytes(400000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    TempFolders::WriteFile(folders_.Root() / "Big" / ("n" + std::to_string(i) + ".dat"), bytes);
  }
  frmNewZip& w = Open(false);
  const fs::path zip = folders_.Root() / "set/big.zip";
  fs::create_directories(zip.parent_path());
  {
    ui::Script script;
    script.File(Internal(zip)).Input("1");
    w.mnuMulti_Click();
    // Level 0 stores the bytes as they are, so the size of the set can be foreseen.
    w.Slider1->setValue(0);
    script.Folder(Internal(folders_.Root() / "Big"));
    w.mnuAddFold_Click();
  }
  EXPECT_TRUE(fs::exists(folders_.Root() / "set/big.z01"));
  EXPECT_EQ(process::Run("7za t \"" + zip.string() + "\"", {.captureOutput = true}).exitCode, 0);
  const std::vector<std::string> names{"Big\\", "Big\\n0.dat", "Big\\n1.dat", "Big\\n2.dat"};
  EXPECT_EQ(Sorted(Column(w, 1)), names);
  {
    ui::Script script;
    script.File(Internal(zip));
    w.mnuOpen_Click();
  }
  // Opening renamed big.z01 to big.000 on disk. The comparison is with the whole folder, so a
  // leftover big.z01 or a copy would show.
  EXPECT_EQ(FilesBelow(zip.parent_path()), (std::vector<std::string>{"big.000", "big.zip"}));
  EXPECT_EQ(w.windowTitle().toStdString(), "Archive - " + paths::Display(Internal(zip)).toStdString());
  EXPECT_EQ(Sorted(Column(w, 1)), names);
  // Read through its standard names, the renamed set still extracts.
  ui::Script script;
  // The folder dialog is answered first, then the box in which the chosen path can still be
  // changed. Full paths are off, so the files arrive without their Big folder.
  script.Folder(Internal(folders_.Root() / "out")).Input(Internal(folders_.Root() / "out"));
  w.mnuExt_Click();
  EXPECT_EQ(FilesBelow(folders_.Root() / "out"), (std::vector<std::string>{"n0.dat", "n1.dat", "n2.dat"}));
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "out/n2.dat"), TempFolders::ReadFile(folders_.Root() / "Big/n2.dat"));
}

TEST_F(ZipWindow, ExtractionsTakeEveryEntryWithOrWithoutTheirFolders) {
  frmNewZip& w = Open(true);
  const std::string out = Internal(folders_.Root() / "out");
  struct Case {
    const char* what;
    bool fullPath;
    void (frmNewZip::*command)();
    // The row numbers rely on the listing order: row 2 is Pkg\Pellowin.exe and row 8 is b.xml. A
    // change to the package tree moves them.
    std::vector<long> rows;  // rows selected (Extract Selected)
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"all, with folders", true, &frmNewZip::mnuExt_Click, {},
       {"Pkg/Pellowin.exe", "Pkg/RailWorks/Assets/P/Q/a.bin", "Pkg/RailWorks/Assets/P/Q/b.xml"}},
      {"all, bare names", false, &frmNewZip::mnuExt_Click, {}, {"Pellowin.exe", "a.bin", "b.xml"}},
      {"selected, with folders", true, &frmNewZip::mnuExtSel_Click, {8}, {"Pkg/RailWorks/Assets/P/Q/b.xml"}},
      {"selected, bare names", false, &frmNewZip::mnuExtSel_Click, {2, 8}, {"Pellowin.exe", "b.xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of the previous case would otherwise be counted with this one's. The extraction has to
    // create the folder again.
    fs::remove_all(folders_.Root() / "out");
    // Listing again puts an entry's name back in panel 2, so the "Extract Completed" checked below
    // comes from this case.
    w.ListArchive();
    w.Check1[0]->setCheckState(c.fullPath ? Qt::Checked : Qt::Unchecked);
    for (long row = 1; row < w.VSFG1->Rows(); ++row) w.VSFG1->SetIsSelected(row, false);
    for (long row : c.rows) w.VSFG1->SetIsSelected(row, true);
    ui::Script script;
    script.Folder(out).Input(out, c.command == &frmNewZip::mnuExt_Click ? "Save to: " : "Save Selected Files to: ");
    (w.*c.command)();
    EXPECT_EQ(FilesBelow(folders_.Root() / "out"), c.files);
    EXPECT_EQ(w.PanelText(2), "Extract Completed");
  }
  // The selected rows as picked: two of three files.
  EXPECT_EQ(w.PB1->value(), 66);
  // Extract to Current Folder needs an archive picked through the window's dialog.
  w.PanelText(2);
  // This archive was made at the opening question and not picked in a dialog, so the command ends
  // without extracting.
  w.mnuExtCur_Click();
  EXPECT_EQ(w.PanelText(2), "Extract Completed");  // unchanged: nothing ran
  EXPECT_FALSE(fs::exists(Program() / "a.bin"));
  {
    ui::Script script;
    script.File(Internal(Program() / "Pkg.zip"));
    w.mnuOpen_Click();
  }
  w.Check1[0]->setCheckState(Qt::Checked);
  // Full paths are ticked, yet a.bin lands directly beside Pkg.zip: this command writes bare names
  // whatever the box says.
  w.mnuExtCur_Click();
  EXPECT_EQ(TempFolders::ReadFile(Program() / "a.bin"), "a");
  EXPECT_TRUE(fs::exists(Program() / "Pellowin.exe"));
}

TEST_F(ZipWindow, SearchesShowTheFoundEntriesOrSayNothingWasFound) {
  frmNewZip& w = Open(true);
  struct Case {
    bool fullPath;
    bool pattern;
    const char* answer;
    std::vector<std::string> rows;
  };
  // Case does not matter in either search. For a file name the full path box decides what is
  // compared, so a.bin finds nothing while it is ticked. Patterns match a bare name (?.*) as well
  // as a whole path (pkg\*.exe) with the box clear.
  const Case cases[] = {
      {false, false, "A.BIN", {"Pkg\\RailWorks\\Assets\\P\\Q\\a.bin"}},
      {true, false, "pkg\\railworks\\assets\\p\\q\\b.xml", {"Pkg\\RailWorks\\Assets\\P\\Q\\b.xml"}},
      {true, false, "a.bin", {}},
      {false, true, "?.*", {"Pkg\\RailWorks\\Assets\\P\\Q\\a.bin", "Pkg\\RailWorks\\Assets\\P\\Q\\b.xml"}},
      {false, true, "pkg\\*.exe", {"Pkg\\Pellowin.exe"}},
      {false, true, "*.dds", {}},
  };
  // Each search must go through the whole archive and not the rows the last one left, or b.xml
  // could not be found after a.bin.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    w.Check1[0]->setCheckState(c.fullPath ? Qt::Checked : Qt::Unchecked);
    ui::Script script;
    script.Input(c.answer, c.pattern ? "Pattern: " : "Filename: ");
    // Only the file name search reports a miss. A pattern without matches just empties the grid.
    if (!c.pattern && c.rows.empty()) script.Answer(ui::vbOK, std::string("The file  ") + c.answer + "\r\nwas not found.");
    (c.pattern ? w.mnuFindFiles_Click() : w.mnuFind_Click());
    EXPECT_EQ(Column(w, 1), c.rows);
  }
  // This button brings back the full listing after a search.
  w.Command1_Click();
  EXPECT_EQ(w.VSFG1->Rows(), 9);
}

TEST_F(ZipWindow, ACraftedArchiveWritesNothingOutsideTheDestination) {
  const fs::path crafted = folders_.Root() / "crafted.zip";
  WriteZip(crafted, {{.name = "../x"},
                     {.name = "/x"},
                     {.name = "C:\\x"},
                     {.name = "link", .bytes = "/etc", .link = true},
                     {.name = "ok.txt", .bytes = "fine"}});
  frmNewZip& w = Open(false);
  {
    ui::Script script;
    script.File(Internal(crafted));
    w.mnuOpen_Click();
  }
  // All five entries are listed with the heading above them; what may not be written is turned
  // down at extraction and not on opening.
  EXPECT_EQ(w.VSFG1->Rows(), 6);
  // The destination lies one level below dest, so an entry that climbs out with ../ would turn up
  // in the listing of dest.
  fs::create_directories(folders_.Root() / "dest/inner");
  const std::string out = Internal(folders_.Root() / "dest/inner");
  // Bare names would drop the folder part of each entry, and the paths under test would never be
  // used.
  w.Check1[0]->setCheckState(Qt::Checked);
  ui::Script script;
  script.Folder(out).Input(out).Answer(ui::vbOK, "These entries were not extracted:");
  w.mnuExt_Click();
  EXPECT_EQ(FilesBelow(folders_.Root() / "dest"), (std::vector<std::string>{"inner/ok.txt"}));
  EXPECT_FALSE(fs::exists(folders_.Root() / "x"));
  // The message gives names as the grid does, with backslashes, so ../x is looked for as ..\x.
  const std::string shown = script.Shown().back().text;
  for (const char* name : {"..\\x", "\\x", "C:\\x", "link"}) EXPECT_NE(shown.find(name), std::string::npos) << name;
}

TEST_F(ZipWindow, TheLayoutHoldsAtTheSmallestAndALargeSize) {
  frmNewZip& w = Open(true);
  w.show();
  for (const QSize size : {w.minimumSizeHint(), QSize(1900, 1000)}) {
    w.resize(size);
    // The new size reaches the child widgets only when the pending events have run, and measuring
    // before that would judge the old layout.
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(&w)), "") << size.width() << "x" << size.height();
  }
  EXPECT_GT(w.VSFG1->height(), 300) << "the grid takes the room a large window gives";
}

TEST_F(ZipWindow, EveryHeadingAndEveryDateShowsWhole) {
  frmNewZip& w = Open(true);
  w.show();
  QCoreApplication::processEvents();
  QTableView* view = w.VSFG1->View();
  // The heading may use another font than the cells, so each is measured with its own metrics.
  const QFontMetrics heading = view->horizontalHeader()->fontMetrics();
  for (long c = 0; c < w.VSFG1->Cols(); ++c) {
    const QString text = QString::fromStdString(w.VSFG1->TextMatrix(0, c));
    EXPECT_LT(heading.horizontalAdvance(text), view->columnWidth(static_cast<int>(c))) << text.toStdString();
  }
  // With an empty grid the loop below would pass without checking a single date.
  ASSERT_GT(w.VSFG1->Rows(), 1);
  for (long r = 1; r < w.VSFG1->Rows(); ++r) {
    const QString date = QString::fromStdString(w.VSFG1->TextMatrix(r, 4));
    EXPECT_LT(view->fontMetrics().horizontalAdvance(date), view->columnWidth(4)) << date.toStdString();
  }
}

TEST_F(ZipWindow, AFileThatIsNoArchiveGivesAMessageAndAnEmptyGrid) {
  TempFolders::WriteFile(folders_.Root() / "plain.zip", "no zip at all");
  // The window starts with the package's archive open, so the failed opening has to let go of it:
  // neither its rows nor its open state may remain.
  frmNewZip& w = Open(true);
  ui::Script script;
  script.File(Internal(folders_.Root() / "plain.zip")).Answer(ui::vbOK, "cannot be opened");
  w.mnuOpen_Click();
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  EXPECT_FALSE(w.HasArchive());
}

}  // namespace
