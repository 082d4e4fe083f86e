// The archive manager driven as a user drives it: opened through "Open .ap FileManager",
// listing, the hand-over, the extraction commands and their questions, the searches,
// the right click into the main window, "Open .bin" and "Find .ap files".
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "archives/ArchiveListCommands.h"
#include "archives/ArchivesShared.h"
#include "archives/frmNewAP.h"
#include "foundation/cScanPath.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TextBox.h"
#include "resultgrid/frmListRS.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// The break and the run of spaces belong to the expected wording. The cases hand these texts to
// the script as they stand, so a change to the message in the window has to be repeated here.
constexpr const char* kNoArchiveExtract = "You must Open an Archive before you can\r\n            Extract anything from it!";
constexpr const char* kNoArchiveFind = "You must Open an Archive before you can\r\n            Find anything in it!";

// Each case starts with a running editor and no manager. The manager is opened through the
// editor's menu, its grid is driven by row number, and dialogs are answered by a ui::Script queued
// beforehand.
class ArchiveManager : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    StartEditor();
  }
  void TearDown() override {
    // Asking IsLoaded first keeps Instance() from being called in cases that never opened the
    // result list.
    if (frmListRS::IsLoaded()) frmListRS::Instance()->close();
    CloseForGood(ui::OpenWindow<frmNewAP>());
  }

  // The archive of most cases, below the simulator folder.
  fs::path MakeRouteArchive() {
    const fs::path file = Sim() / "Content/Routes/R1/MainContent.ap";
    const fs::path bins = folders_.Root() / "bins";
    // Each source XML carries its own phrase, so a case can tell from the editor's text which
    // entry was shown.
    MakeBinary(bins / "Loco.bin", SampleXml("Loco entry"));
    MakeBinary(bins / "Shape.bin", SampleXml("Shape entry"));
    MakeBinary(bins / "Body.bin", SampleXml("Texture entry"));
    // The entries get the bytes of the built binaries, not the XML they came from, so viewing one
    // needs a real conversion.
    auto read = [&](const char* name) { return TempFolders::ReadFile(bins / name); };
    // The order matters: the cases address entries by grid row, which is the entry's place here
    // plus one because row 0 is the header. Readme.txt is the sixth entry, so it has number 5 and
    // stands in row 6. Add new entries at the end, and adjust the expected counts of rows and
    // files.
    WriteZip(file, {
                       {.name = "Assets/", .folder = true},
                       {.name = "Assets/Kuju/Textures/Body.TgPcDx", .bytes = read("Body.bin")},
                       {.name = "Assets/Kuju/Loco.bin", .bytes = read("Loco.bin")},
                       {.name = "Assets/Kuju/Shape.GeoPcDx", .bytes = read("Shape.bin")},
                       {.name = "Content\\Routes\\R1\\RouteProperties.xml", .bytes = SampleXml("Route entry")},
                       {.name = "Readme.txt", .bytes = "read me"},
                       {.name = "Broken.bin", .bytes = "not a simulator file"},
                       {.name = "Assets/Kuju/Sounds.proxyxml", .bytes = SampleXml("Proxy entry")},
                   });
    return file;
  }

  // The ASSERT macros leave just this function, so after a failure the caller carries on. The
  // enabled check is needed because a disabled action ignores trigger(), and the case would then
  // fail later for a less obvious reason.
  void Click(const std::string& entry) {
    QAction* a = frmEditor::Get().Entry(entry);
    ASSERT_NE(a, nullptr) << entry;
    ASSERT_TRUE(a->isEnabled()) << entry;
    a->trigger();
  }
  // Opens the manager through the menu on `archive` (empty: the dialog is cancelled).
  frmNewAP* OpenManager(const fs::path& archive) {
    {
      // The answer is queued before the click because the file dialog comes up while the menu
      // action is still being handled.
      ui::Script script;
      script.File(archive.empty() ? "" : Internal(archive));
      Click("mnuAP");
    }
    // EXPECT is used because an ASSERT would put a bare return into a function that has a result.
    // A null therefore reaches the caller, which can stop there with its own ASSERT_NE.
    frmNewAP* w = ui::OpenWindow<frmNewAP>();
    EXPECT_NE(w, nullptr);
    return w;
  }
  // Row 0 holds the headings and is skipped, so a grid that lists nothing gives an empty vector
  // although Rows() is 1.
  static std::vector<std::string> Column(const frmNewAP* w, long col) {
    std::vector<std::string> cells;
    for (long r = 1; r < w->VSFG1->Rows(); ++r) cells.push_back(w->VSFG1->TextMatrix(r, col));
    return cells;
  }
  // Earlier selections are cleared first, so afterwards exactly the given rows are selected. An
  // empty list leaves no row selected.
  static void SelectRows(frmNewAP* w, std::initializer_list<long> rows) {
    for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, false);
    for (long r : rows) w->VSFG1->SetIsSelected(r, true);
  }
  // Directory iteration has no defined order, so the result is sorted to be comparable with a
  // fixed list. Folders are left out, which means an empty one goes unnoticed. A missing root
  // gives an empty list, where the iterator would throw.
  std::vector<std::string> FilesBelow(const fs::path& root) const {
    std::vector<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (!e.is_directory()) files.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string EditorText() const { return frmEditor::Get().EditorText(); }
};

TEST_F(ArchiveManager, OpensThroughTheMenuAndListsEveryEntry) {
  const fs::path file = MakeRouteArchive();
  frmNewAP* w = OpenManager(file);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle(), "Archive - " + paths::Display(Internal(file)));
  EXPECT_EQ(w->ArchiveFolder, Internal(file.parent_path()));
  // One header row and eight entries.
  ASSERT_EQ(w->VSFG1->Rows(), 9);
  // Column 0 holds the entry's number in the archive, counted from 0 and padded with a blank. It
  // is not the grid row: row 1 shows 0.
  EXPECT_EQ(Column(w, 0), (std::vector<std::string>{" 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7"}));
  // The name was stored with a forward slash, but the grid shows backslashes. The name checked
  // next was stored with backslashes and stays as it is.
  EXPECT_EQ(w->VSFG1->TextMatrix(1, 1), "Assets\\");
  EXPECT_EQ(w->VSFG1->TextMatrix(5, 1), "Content\\Routes\\R1\\RouteProperties.xml");
  // Column 2 is the size in bytes: "read me" has seven characters.
  EXPECT_EQ(w->VSFG1->TextMatrix(6, 2), "7");
  // Together with the next check this demands exactly five leading blanks: positions 0 to 4 are
  // blank and position 5 is not.
  EXPECT_EQ(w->VSFG1->TextMatrix(6, 4).substr(0, 5), "     ");
  EXPECT_NE(w->VSFG1->TextMatrix(6, 4)[5], ' ');
  EXPECT_NE(w->VSFG1->TextMatrix(6, 4).find("2021"), std::string::npos);
  EXPECT_EQ(w->PanelText(1), "Processing:");
  // Just the entry stored as a folder counts as one. Assets/Kuju and the others that appear merely
  // as part of a file's name do not, so 1 and 7 add up to the eight entries.
  EXPECT_EQ(w->PanelText(3), "Dirs:  1");
  EXPECT_EQ(w->PanelText(4), "Files:  7");
  EXPECT_TRUE(w->Check1[0]->isChecked());
  EXPECT_TRUE(w->Check1[1]->isChecked());
  EXPECT_TRUE(w->KeepPaths);
  {
    ui::Script script;  // an open window is only brought forward
    Click("mnuAP");
  }
  // Close and Refresh.
  w->mnuClose_Click();
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  w->Command1_Click();
  EXPECT_EQ(w->VSFG1->Rows(), 1) << "a closed archive lists nothing";
}

TEST_F(ArchiveManager, AnArchiveThatCannotBeOpenedIsNamedWithTheReason) {
  const fs::path bad = Sim() / "Assets/P/Q/Bad.ap";
  TempFolders::WriteFile(bad, "not a zip");
  ui::Script script;
  script.File(Internal(bad)).Answer(ui::vbOK, "Bad.ap cannot be opened:");
  Click("mnuAP");
  frmNewAP* w = ui::OpenWindow<frmNewAP>();
  ASSERT_NE(w, nullptr);
  // The window opens all the same and holds just its header row.
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  // Shown()[0] is the file dialog and [1] the message. The wording of the reason is left open, so
  // the length is tested: the text must be longer than the fixed words and the path together.
  EXPECT_GT(script.Shown()[1].text.size(), std::string("cannot be opened:\r\n").size() + bad.string().size());
}

TEST_F(ArchiveManager, TheHandOverIsTakenOnce) {
  const fs::path file = MakeRouteArchive();
  SelectedArchive = Internal(file);
  // The path and this flag are shared state that the manager reads while loading. With the flag
  // set it opens the path without asking, then clears the flag.
  SelectedArchivePending = true;
  {
    ui::Script script;  // no dialog
    Click("mnuAP");
  }
  frmNewAP* w = ui::OpenWindow<frmNewAP>();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(SelectedArchivePending);
  EXPECT_EQ(w->VSFG1->Rows(), 9);
  // The window has to be gone for the next click to load it anew, since an open one would merely
  // be brought forward.
  CloseForGood(w);
  w = OpenManager({});  // the next load asks again; cancelled
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  EXPECT_TRUE(w->Check1[0]->isChecked());
}

TEST_F(ArchiveManager, CommandsBeforeAnyOpenSaySoAndDoNothing) {
  frmNewAP* w = OpenManager({});
  ASSERT_NE(w, nullptr);
  // Cancelling the dialog still leaves a usable window, but with no archive behind it. That is the
  // state the commands below are tried in.
  EXPECT_EQ(w->Zip(), nullptr);
  struct Case {
    void (frmNewAP::*command)();
    const char* text;
  } cases[] = {{&frmNewAP::mnuExt_Click, kNoArchiveExtract},    {&frmNewAP::mnuExtCur_Click, kNoArchiveExtract},
               {&frmNewAP::mnuExtSel_Click, kNoArchiveExtract}, {&frmNewAP::mnuSelAP_Click, kNoArchiveExtract},
               {&frmNewAP::mnuFind_Click, kNoArchiveFind},      {&frmNewAP::mnuFindFiles_Click, kNoArchiveFind}};
  // A fresh script for each command makes the count of one message apply to that command alone.
  for (const Case& c : cases) {
    ui::Script script;
    script.Answer(ui::vbOK, c.text);
    (w->*c.command)();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Error");
  }
  {
    ui::Script script;
    script.Answer(ui::vbOK, kNoArchiveExtract);
    // Button 2 is the right button. Showing an entry means extracting it first, hence the
    // extraction message.
    w->VSFG1_MouseDown(2);
  }
  {
    ui::Script script;  // a left click does nothing, and so do Close and Refresh
    w->VSFG1_MouseDown(1);
    w->mnuClose_Click();
    w->Command1_Click();
  }
  EXPECT_EQ(w->VSFG1->Rows(), 1);
}

TEST_F(ArchiveManager, ExtractAllAsksWhereAndKeepsTheLastDestination) {
  const fs::path file = MakeRouteArchive();
  frmNewAP* w = OpenManager(file);
  const fs::path dest = folders_.Root() / "dest";
  {
    ui::Script script;
    // Two questions come in a fixed order: the folder dialog, then an input box that confirms the
    // path. What the input box returns decides where the files go.
    script.Folder(Internal(dest)).Input(paths::DisplayText(Internal(dest)), "Save to: ");
    w->mnuExt_Click();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].text, "Select destination directory");
    EXPECT_EQ(script.Shown()[1].title, "Confirm Save Path");
    EXPECT_EQ(script.Shown()[1].position.left, 3360);
    EXPECT_EQ(script.Shown()[1].position.top, 1080);
  }
  // All seven file entries arrive, including the one whose stored name uses backslashes, which
  // must become nested folders. Broken.bin is written too, because extraction copies the bytes
  // without converting them.
  EXPECT_EQ(FilesBelow(dest), (std::vector<std::string>{"Assets/Kuju/Loco.bin", "Assets/Kuju/Shape.GeoPcDx",
                                                         "Assets/Kuju/Sounds.proxyxml",
                                                         "Assets/Kuju/Textures/Body.TgPcDx", "Broken.bin",
                                                         "Content/Routes/R1/RouteProperties.xml", "Readme.txt"}));
  EXPECT_EQ(w->PanelText(2), "Extract Completed");
  EXPECT_TRUE(w->PB1->isVisible());
  EXPECT_EQ(w->PB1->value(), 100) << "a whole extraction ends with the bar full";
  EXPECT_EQ(w->ExtractFolder, Internal(dest));

  // Cancelled folder dialog: the last destination; its files are asked about first.
  TempFolders::WriteFile(dest / "Readme.txt", "mine");
  {
    ui::Script script;
    // Files are asked about in archive order. Body.TgPcDx comes first and is refused; the next
    // existing file gets "yes to all", which covers the rest. So one file is kept, as the closing
    // message says.
    script.Folder("").Input(paths::DisplayText(w->ExtractFolder)).Answer(ui::vbNo, "Body.TgPcDx exists already");
    script.Answer(ui::vbYesToAll).Answer(ui::vbOK, "1 existing files were kept");
    w->mnuExt_Click();
    // Shown()[2] is the first question about an existing file, after the folder dialog and the
    // input box. The mask keeps the low three bits, which hold the choice of buttons, so an icon
    // flag does not disturb the comparison.
    EXPECT_EQ(script.Shown()[2].style & 7, ui::vbYesToAllNoCancel);
  }
  // The file had been changed to "mine", so the archive's text proves that it was overwritten.
  EXPECT_EQ(TempFolders::ReadFile(dest / "Readme.txt"), "read me");
  // An emptied input box extracts nothing.
  fs::remove_all(dest);
  {
    ui::Script script;
    // The destination was removed beforehand, so a single file written there would bring the
    // folder back and show up below.
    script.Folder(Internal(dest)).Input("");
    w->mnuExt_Click();
  }
  EXPECT_FALSE(fs::exists(dest));
}

TEST_F(ArchiveManager, ExtractSelectedWorksOnTheRowsShownAfterFindFile) {
  const fs::path file = MakeRouteArchive();
  frmNewAP* w = OpenManager(file);
  {
    ui::Script script;
    // The case differs from the stored "Readme.txt" on purpose: the search must ignore it.
    script.Input("readme.TXT", "Filename: ");
    w->mnuFind_Click();
    EXPECT_EQ(script.Shown()[0].position.top, 2080);
  }
  ASSERT_EQ(w->VSFG1->Rows(), 2);
  // The grid now has one row, yet column 0 keeps the entry's number in the archive. Extracting row
  // 1 must therefore give entry 5, Readme.txt, and not entry 0, the Assets folder.
  EXPECT_EQ(w->VSFG1->TextMatrix(1, 0), " 5");
  EXPECT_EQ(w->PanelText(2), "Readme.txt");
  const fs::path dest = folders_.Root() / "sel";
  {
    ui::Script script;  // nothing selected
    // The destination is asked for before the selection is looked at, so both answers are needed
    // even though nothing gets extracted.
    script.Folder(Internal(dest)).Input(Internal(dest)).Answer(ui::vbOK, "You have not selected any items to unpack");
    w->mnuExtSel_Click();
  }
  SelectRows(w, {1});
  {
    ui::Script script;
    script.Folder(Internal(dest)).Input(Internal(dest), "Save Selected Files to: ");
    w->mnuExtSel_Click();
  }
  EXPECT_EQ(FilesBelow(dest), (std::vector<std::string>{"Readme.txt"}));
  EXPECT_EQ(w->PanelText(2), "Extract Completed");
}

TEST_F(ArchiveManager, SameFolderExtractionsStopAtExistingFilesWithTheirMessage) {
  const fs::path file = MakeRouteArchive();
  frmNewAP* w = OpenManager(file);
  const fs::path folder = file.parent_path();
  {
    ui::Script script;
    // This command asks for no destination: it writes beside the archive. On the first run nothing
    // is in the way, so the script holds no answers.
    w->mnuExtCur_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "Assets/Kuju/Loco.bin"), TempFolders::ReadFile(folders_.Root() / "bins/Loco.bin"));
  EXPECT_EQ(w->PanelText(2), "Extract Completed");
  // A text of its own makes any overwriting by the second run visible.
  TempFolders::WriteFile(folder / "Readme.txt", "mine");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Unable to proceed these folders already exist use 7zip instead.");
    w->mnuExtCur_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "Readme.txt"), "mine");
  // The selected entries: asked like any other folder of the user's.
  SelectRows(w, {6});
  {
    ui::Script script;
    // Unlike the command above, this one asks about the existing file. Refusing counts as kept,
    // and the panel then reads incomplete.
    script.Answer(ui::vbNo, "Readme.txt exists already").Answer(ui::vbOK, "1 existing files were kept");
    w->mnuSelAP_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "Readme.txt"), "mine");
  EXPECT_EQ(w->PanelText(2), "Extract incomplete");
}

TEST_F(ArchiveManager, EntriesThatWouldLeaveTheFolderAreNamedAndTheOthersWritten) {
  const fs::path file = Sim() / "Assets/P/Q/Crafted.ap";
  // Two plain entries surround the two that must not be written. Finding last.txt afterwards shows
  // that the run went on past them.
  WriteZip(file, {{.name = "good.txt", .bytes = "1"},
                  {.name = "../up.txt", .bytes = "up"},
                  {.name = "link", .bytes = "/etc", .link = true},
                  {.name = "last.txt", .bytes = "2"}});
  frmNewAP* w = OpenManager(file);
  const fs::path dest = folders_.Root() / "crafted";
  {
    ui::Script script;
    script.Folder(Internal(dest)).Input(Internal(dest)).Answer(ui::vbOK, "..\\up.txt: not written");
    w->mnuExt_Click();
    // Both refused entries are named in the same message, which is the third thing shown after the
    // folder dialog and the input box.
    EXPECT_NE(script.Shown()[2].text.find("link: not written, it is a link"), std::string::npos);
  }
  EXPECT_EQ(FilesBelow(dest), (std::vector<std::string>{"good.txt", "last.txt"}));
  EXPECT_EQ(w->PanelText(2), "Extract incomplete");
}

TEST_F(ArchiveManager, SearchesListTheirHits) {
  const fs::path file = MakeRouteArchive();
  frmNewAP* w = OpenManager(file);
  {
    ui::Script script;
    script.Input("Nothing.bin").Answer(ui::vbOK, "The file  Nothing.bin\r\nwas not found.");
    w->mnuFind_Click();
  }
  // A search without a hit also clears the list down to its header.
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  {
    ui::Script script;
    // The pattern ignores case and is matched across folders: entry 2 lies in Assets/Kuju and
    // entry 6 at the top. Texture and shape entries hold binary data as well, but their extensions
    // do not match.
    script.Input("*.BIN", "Pattern: ");
    w->mnuFindFiles_Click();
    EXPECT_EQ(script.Shown()[0].position.top, 1080);
  }
  EXPECT_EQ(Column(w, 1), (std::vector<std::string>{"Assets\\Kuju\\Loco.bin", "Broken.bin"}));
  EXPECT_EQ(Column(w, 0), (std::vector<std::string>{" 2", " 6"}));
  {
    ui::Script script;  // no hit: header only, no message
    script.Input("*.dds");
    w->mnuFindFiles_Click();
  }
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  {
    ui::Script script;  // an empty answer changes nothing
    script.Input("");
    w->mnuFind_Click();
  }
  // Refresh goes back to the open archive and lists all entries again, whatever the searches had
  // left in the grid.
  w->Command1_Click();
  EXPECT_EQ(w->VSFG1->Rows(), 9);
}

TEST_F(ArchiveManager, ARightClickShowsEachKindOfEntryInTheMainWindow) {
  const fs::path file = MakeRouteArchive();
  frmNewAP* w = OpenManager(file);
  frmEditor& e = frmEditor::Get();
  // Textures are extracted to a folder of their own, the other kinds to the common one.
  const std::string temp = paths::ProgramFile("TempFiles\\ArchiveEntries"), dds = paths::ProgramFile("TempDDS");
  struct Case {
    long row;
    std::string folder, name, shows;  // shows: text the editor then holds ("" = unchanged)
  } cases[] = {
      {2, dds, "Body.TgPcDx", "Texture entry"},
      {3, temp, "Loco.bin", "Loco entry"},
      {4, temp, "Shape.GeoPcDx", "Shape entry"},
      {5, temp, "RouteProperties.xml", "Route entry"},
      {8, temp, "Sounds.proxyxml", "Proxy entry"},
      {6, temp, "Readme.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept for the last case, Readme.txt, which is extracted but must not replace the text already
    // shown.
    const std::string before = EditorText();
    SelectRows(w, {c.row});
    {
      ui::Script script;
      w->VSFG1_MouseDown(2);
    }
    // The file lies directly in the target folder, without the folders of its entry name, although
    // the window's setting keeps paths for extractions.
    EXPECT_TRUE(fs::exists(paths::ToNative(paths::Join(c.folder, c.name))));
    EXPECT_EQ(w->PanelText(2), "Extract Completed");
    if (c.shows.empty()) {
      EXPECT_EQ(EditorText(), before);
    } else {
      EXPECT_NE(EditorText().find(c.shows), std::string::npos);
      EXPECT_EQ(cp1252::FromQString(e.Text1->text()), paths::DisplayText(paths::Join(c.folder, c.name)));
    }
  }
  // A texture, then a blueprint: each extracted, the last shown.
  fs::remove_all(paths::ToNative(dds));
  // The texture from the loop above was removed with its folder, so the file found afterwards must
  // come from this click.
  SelectRows(w, {2, 3});
  {
    ui::Script script;
    w->VSFG1_MouseDown(2);
  }
  EXPECT_TRUE(fs::exists(paths::ToNative(dds + "\\Body.TgPcDx")));
  EXPECT_NE(EditorText().find("Loco entry"), std::string::npos);
  // A failing conversion leaves the editor as it was, with the reason.
  const std::string shown = EditorText();
  // Row 7 is Broken.bin, whose content is plain text and cannot be converted. Exactly one message
  // is expected, and its wording is left open.
  SelectRows(w, {7});
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    w->VSFG1_MouseDown(2);
    ASSERT_EQ(script.Shown().size(), 1u);
  }
  EXPECT_EQ(EditorText(), shown);
  // No row selected: told.
  SelectRows(w, {});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Select an entry first");
    w->VSFG1_MouseDown(2);
  }
}

TEST_F(ArchiveManager, SavingAfterViewingAnEntryLeavesTheEarlierFileAlone) {
  const fs::path earlier = Sim() / "Assets/Kuju/Earlier.bin";
  MakeBinary(earlier, SampleXml("Earlier file"));
  // The bytes are taken before anything is opened, to be compared after the save.
  const std::string earlierBytes = TempFolders::ReadFile(earlier);
  frmEditor& e = frmEditor::Get();
  {
    ui::Script script;
    script.File(Internal(earlier));
    e.mnuOpenRS_Click();
  }
  // Without the earlier file really being open, the comparison at the end would prove nothing.
  ASSERT_NE(EditorText().find("Earlier file"), std::string::npos);
  frmNewAP* w = OpenManager(MakeRouteArchive());
  SelectRows(w, {3});
  {
    ui::Script script;
    w->VSFG1_MouseDown(2);
  }
  ASSERT_NE(EditorText().find("Loco entry"), std::string::npos);
  // The edit gives the save something recognisable to write, so the copy in the temporary folder
  // can be told from the one extracted.
  ReplaceInBox(e.RichTextBox1, "Loco entry", "Loco edited");
  {
    ui::Script script;
    e.mnuSaveRS_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(earlier), earlierBytes);
  // The save must go to the extracted copy, the document now shown. It is converted back to XML to
  // find the edit.
  EXPECT_NE(XmlOf(paths::ToNative(paths::ProgramFile("TempFiles\\ArchiveEntries\\Loco.bin"))).find("Loco edited"),
            std::string::npos);
}

TEST_F(ArchiveManager, OpenBinOpensASimulatorFileWithOrWithoutItsDialog) {
  const fs::path one = Sim() / "Assets/Kuju/One.bin", two = Sim() / "Assets/Kuju/Two.bin";
  MakeBinary(one, SampleXml("File one"));
  MakeBinary(two, SampleXml("File two"));
  // No archive is needed here: the command opens a single file from disk into the main window.
  frmNewAP* w = OpenManager({});
  {
    ui::Script script;
    // A file that does not exist leads to a question, and Retry brings the file dialog back. Three
    // answers are therefore used up by one click.
    script.File(Internal(Sim() / "missing.bin")).Answer(ui::vbRetry, "The file selected does not exist?");
    script.File(Internal(one));
    w->mnuAPOpen_Click();
    EXPECT_EQ(script.Shown()[0].text, "Open RailSim file");
    EXPECT_EQ(script.Shown()[0].filter, "RS Files(*.bin;*.XSec;*.GeoPcDx;*.proxybin)|*.bin;*.XSec*;*.GeoPcDx;*.proxybin");
  }
  EXPECT_NE(EditorText().find("File one"), std::string::npos);
  EXPECT_TRUE(frmEditor::Get().Entry("mnuSaveRS")->isEnabled());
  // A file handed over beforehand replaces the dialog for the next open.
  frmEditor::Get().Document().HandOver(Internal(two));
  {
    ui::Script script;  // no dialog
    w->mnuAPOpen_Click();
  }
  EXPECT_NE(EditorText().find("File two"), std::string::npos);
  EXPECT_TRUE(frmEditor::Get().Document().HandedFile().empty()) << "taken by the open, as the main window's open takes it";
  {
    ui::Script script;  // cancelled: nothing changes
    script.File("");
    w->mnuAPOpen_Click();
  }
  EXPECT_NE(EditorText().find("File two"), std::string::npos);
}

TEST_F(ArchiveManager, FindApFilesListsEveryArchiveWithItsStateInTheGrid) {
  WriteZip(Sim() / "Assets/P/Q/Q.ap", {{.name = "a.txt", .bytes = "a"}});
  // The folder beside Q.ap makes that archive count as unpacked; the one in Routes/R has no such
  // folder.
  fs::create_directories(Sim() / "Assets/P/Q/RailVehicles");
  WriteZip(Sim() / "Content/Routes/R/MainContent.ap", {{.name = "a.txt", .bytes = "a"}});
  // This archive lies outside Assets and Content and must not be found, so the count stays at 2
  // with three archives on disk.
  WriteZip(Sim() / "Manuals/Guide.ap", {{.name = "a.txt", .bytes = "a"}});
  frmNewAP* w = OpenManager({});
  std::vector<std::string> rows;
  int mode = 0;
  // The starting values differ from the expected ones, so the checks fail if the list is never
  // read.
  int32_t count = -1;
  std::vector<std::string> states;
  bool commands = false;
  // Read the list once the window shows it (the search lets events run before).
  std::function<void()> readList = [&] {
    if (!frmListRS::IsLoaded() || !frmListRS::Instance()->isVisible()) {
      // While the window is not there yet, the function queues itself again. It has to be a
      // std::function held in a variable so that it can refer to itself.
      QTimer::singleShot(5, readList);
      return;
    }
    frmListRS* list = frmListRS::Instance();
    mode = list->Mode();
    count = FoundArchiveCount;
    // Everything is copied into locals here, because the list is closed before the checks run.
    for (int32_t i = 0; i < FoundArchiveCount; ++i) states.push_back(FoundArchiveStates(i));
    // Counting starts at 0 because this list has no header row, unlike the manager's grid.
    for (long r = 0; r < list->List1->Rows(); ++r) rows.push_back(list->List1->TextMatrix(r, 0));
    commands = ArchiveListCommands::Of(*list) != nullptr && list->Command14->isEnabled() &&
               list->Command19->isEnabled();
    list->close();
  };
  // Queued before the command is started, because the list appears and has to be closed while the
  // command is still running.
  QTimer::singleShot(0, readList);
  {
    ui::Script script;
    w->mnuFindAP_Click();
  }
  EXPECT_EQ(mode, 11);
  EXPECT_TRUE(commands) << "the archive commands are there to press";
  EXPECT_EQ(count, 2);
  // States and paths are sorted separately, so the order of the search does not matter. Which
  // state belongs to which archive is not compared.
  std::sort(states.begin(), states.end());
  EXPECT_EQ(states, (std::vector<std::string>{"Not unpacked", "Unpacked"}));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{Internal(Sim() / "Assets/P/Q/Q.ap"),
                                            Internal(Sim() / "Content/Routes/R/MainContent.ap")}));
}

}  // namespace
