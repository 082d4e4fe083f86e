// The archive commands of the result grid's archive lists, driven on generated archives
// in a temporary simulator folder: the unpack, the template batches, the route names,
// the route archive selection and the listing, with the rows they refuse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "archives/ArchiveListCommands.h"
#include "archives/ArchivesShared.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/archive/Archive.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/StagedFile.h"
#include "resultgrid/frmListRS.h"
#include "routetools/WhenOpen.h"
#include "support/BuildDirs.h"
#include "support/ShownText.h"
#include "support/HeldWork.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// Closing text of the commands that work on selected archives (14, 17, 18, 20, 21 and 24). It is
// also shown when no row was selected.
constexpr const char* kUnpacked = "All selected folders have been unpacked and files made read/write.";
// The red part is the low byte, as in Visual Basic colours (0x00BBGGRR), not the high one as in
// HTML.
constexpr uint32_t kRed = 0x000000FF;

// An archive of every kind of content the commands pick from.
std::vector<ZipItem> Content(const std::string& tag) {
  // The tag ends the bytes of each file, so a test can tell from an extracted file which archive
  // it came from. RouteProperties.xml holds plain text here; tests that need a route name build
  // their own XML.
  return {{.name = "RailVehicles/", .folder = true},
          {.name = "RailVehicles/Diesel/Loco/Default/Engine/Loco.bin", .bytes = "loco " + tag},
          {.name = "RailVehicles/Diesel/Loco/Default/Engine/Loco.GeoPcDx", .bytes = "loco shape " + tag},
          {.name = "RailVehicles/Freight/Van/Default/Wagon/Van.bin", .bytes = "van " + tag},
          {.name = "RailVehicles/Freight/Van/Default/Wagon/Van.GeoPcDx", .bytes = "van shape " + tag},
          {.name = "Scenery/Hut.bin", .bytes = "hut " + tag},
          {.name = "Scenarios/S1/Scenario.bin", .bytes = "scenario " + tag},
          {.name = "RouteProperties.xml", .bytes = "route " + tag}};
}

// Runs the real grid window and its commands on real files. A test first writes archives, then
// calls Open, which fills the shared list of found archives and shows the window, then Select, and
// sets up a ui::Script with the answers to the message boxes before it clicks. G, C, RowOf and
// Select reach the window through its single instance, so they may be used only after Open.
class ArchiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the language and the simulator path are set, so that it cannot undo
    // them.
    ResetSharedState();
    LoadTestLanguage({{9, "Exit"}, {564, "Report"}});
    SimulatorPath = tmp.Simulator();
    fs::create_directories(tmp.ProgramNative() / "Templates");
    // The templates are copied so that a test may delete one without touching the source tree. The
    // prefix check is case-sensitive and misses apbatch8.txt, which is therefore named on its own.
    for (const auto& e : fs::directory_iterator(fs::path(VELDANE_SOURCE_DIR) / "data" / "Templates"))
      if (e.path().filename().string().rfind("APBatch", 0) == 0 || e.path().filename() == "apbatch8.txt")
        fs::copy_file(e.path(), tmp.ProgramNative() / "Templates" / e.path().filename());
  }
  void TearDown() override {
    if (frmListRS::IsLoaded()) CloseForGood(frmListRS::Instance());
    if (ui::OpenWindow<frmReport>()) CloseForGood(ui::OpenWindow<frmReport>());
    // Deletions put off with deleteLater wait for an event loop, and none runs between two tests.
    // Sending them here ends the windows before the shared state is reset and the next test opens
    // its own.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetSharedState();
  }

  // Sim gives the native path for std::filesystem; In gives the same place in the backslash form
  // that the grid and the shared state use.
  fs::path Sim(const std::string& below = "") const { return tmp.SimulatorNative() / below; }
  std::string In(const std::string& below) const { return paths::ToInternal(Sim(below)); }
  std::string Archive(const std::string& below, const std::string& tag = "new") {
    WriteZip(Sim(below), Content(tag));
    // The returned path is spelled as it will stand in the grid's first column, so it can go
    // straight to Open, Select and RowOf.
    return In(below);
  }
  // The grid window in an archive mode over `archives` (all "Not unpacked").
  frmListRS& Open(const std::vector<std::string>& archives, int mode = 11) {
    // The list is filled from index 0 and its count set before the window is opened, because the
    // window takes its rows from them.
    for (size_t i = 0; i < archives.size(); ++i) StoreFoundArchive(static_cast<long>(i), archives[i], "Not unpacked");
    FoundArchiveCount = static_cast<int32_t>(archives.size());
    return *frmListRS::InMode(static_cast<int16_t>(mode));
  }
  FlexGrid& G() { return *frmListRS::Instance()->List1; }
  long RowOf(const std::string& path) {
    // Rows are looked up by their text because the grid puts them in an order of its own. A
    // missing path marks the test as failed but does not end it; the caller goes on with -1.
    for (long r = 0; r < G().Rows(); ++r)
      if (G().TextMatrix(r, 0) == path) return r;
    ADD_FAILURE() << "no row " << path;
    return -1;
  }
  void Select(const std::vector<std::string>& paths) {
    // The old selection is cleared first, so exactly the named rows are selected. The order of the
    // names has no effect: the commands walk the rows in the grid's order.
    for (long r = 0; r < G().Rows(); ++r) G().SetIsSelected(r, false);
    for (const std::string& p : paths) G().SetIsSelected(RowOf(p), true);
  }
  ArchiveListCommands& C() { return *ArchiveListCommands::Of(*frmListRS::Instance()); }
  std::string Read(const std::string& below) const { return TempFolders::ReadFile(Sim(below)); }
  bool Has(const std::string& below) const { return fs::exists(Sim(below)); }
  std::string Batch(const std::string& name) const { return TempFolders::ReadFile(tmp.ProgramNative() / name); }

  // GoogleTest makes a new fixture object for each test, so each starts with fresh folders, and
  // they outlive TearDown.
  TempFolders tmp;
};

}  // namespace

// ---- the rules on text ------------------------------------------------------------------------

TEST(ArchiveCommandRules, TemplatesRowsAndNameFolders) {
  // The placeholder is five small a's, replaced from left to right. Of six in a row the first five
  // become the folder and the sixth stays, giving "Z:\Ra"; capitals and a run of four are left as
  // they are.
  EXPECT_EQ(archives::FillTemplate("aaaaa x aaaaaa AAAAA aaaa", "Z:\\R"), "Z:\\R x Z:\\Ra AAAAA aaaa");
  EXPECT_EQ(archives::FillTemplate("", "Z:\\R"), "");

  TempFolders tmp;
  const std::string sim = tmp.Simulator();
  TempFolders::WriteFile(tmp.SimulatorNative() / "Assets/P/Q/Pack.ap", "x");
  TempFolders::WriteFile(tmp.SimulatorNative() / "Assets/P/Q/Pack.zip", "x");
  TempFolders::WriteFile(tmp.Root() / "Elsewhere.ap", "x");
  struct Row {
    std::string path;
    const char* refusal;  // a part of the reason; "" when the row may run
  } rows[] = {
      {sim + "\\Assets\\P\\Q\\Pack.ap", ""},
      {sim + "\\assets\\p\\q\\PACK.AP", ""},  // letter case as Windows reads it
      {sim + "\\Assets\\P\\Q\\Pack.zip", "not an .ap"},
      {tmp.Internal("Elsewhere.ap"), "not below the simulator folder"},
      {sim + "\\..\\Elsewhere.ap", "not below the simulator folder"},
      {sim + "\\Assets\\P\\\"Q\\Pack.ap", "command line"},
      {sim + "\\Assets\\P\\Q\\Gone.ap", "does not exist"},
  };
  // Pack.zip and Elsewhere.ap exist on disk, so they are refused for their kind and their place,
  // not as missing. The path with ".." begins with the simulator folder as text but climbs out of
  // it, and a double quote inside a path would end the quoted argument of a command line.
  for (const Row& r : rows) {
    const std::string why = archives::RowRefusal(r.path, sim);
    if (*r.refusal == '\0') {
      EXPECT_EQ(why, "") << r.path;
    } else {
      EXPECT_NE(why.find(r.refusal), std::string::npos) << r.path << ": " << why;
    }
  }

  // Builds a display name in three languages. The cases show the order of choice: English, then
  // French, then German, each taken only when those before it are empty.
  auto props = [](const std::string& en, const std::string& fr, const std::string& de) {
    return "<DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + en +
           "</English><French d:type=\"cDeltaString\">" + fr + "</French><German d:type=\"cDeltaString\">" + de +
           "</German></Localisation-cUserLocalisedString></DisplayName>";
  };
  const std::string routes = "Z:\\RW\\Content\\Routes";
  struct Name {
    std::string text, expected;
  } names[] = {
      {props("Main Line", "Ligne", "Strecke"), "r1  Main Line"},
      {props("", "Ligne seule", ""), "r1  Ligne seule"},
      {props("", "", "Nur Deutsch"), "r1  Nur Deutsch"},
      {props("", "", ""), "r1  "},
      {"<cRouteProperties/>", "r1  "},
      {props("A: B", "", ""), "r1  A B"},
      {props("Caf\xc3\xa9 &amp; Bar", "", ""), "r1  Caf\xe9 & Bar"},
  };
  // The folder name is the route's own folder, two blanks and the display name. The blanks stay
  // when there is no name; a colon, which Windows allows in no file name, is dropped; and the
  // UTF-8 bytes C3 A9 come back as the single byte E9.
  for (const Name& n : names) EXPECT_EQ(archives::RouteNameFolder(routes, "r1", n.text), n.expected) << n.text;
  // The routes folder has 20 characters, so the name is cut to 240 - 20 = 220: "r1", two blanks
  // and 216 of the 300 x's. With the backslash between them the full path has 20 + 1 + 220 = 241.
  const std::string cut = archives::RouteNameFolder(routes, "r1", props(std::string(300, 'x'), "", ""));
  EXPECT_EQ(cut.size(), 240 - routes.size());
  EXPECT_EQ((routes + "\\" + cut).size(), 241u);
}

// ---- unpack ---------------------------------------------------------------------------------------

TEST_F(ArchiveCommands, UnpackWritesEachSelectedArchiveIntoItsFolderAndNamesWhatItSkipped) {
  // Four of the five rows holding an archive get selected, plus a blank one. B stays unselected, A
  // and C unpack, Bad is refused because of an entry that climbs out, and Outside because of where
  // it lies.
  const std::string a = Archive("Assets/P/Q/A.ap", "A");
  const std::string b = Archive("Assets/P/Q/B.ap", "B");
  const std::string c = Archive("Assets/P/With Blanks/C.ap", "C");
  WriteZip(Sim("Assets/P/Bad/Bad.ap"), {{.name = "../../escape.txt", .bytes = "x"}, {.name = "ok.txt", .bytes = "y"}});
  const std::string bad = In("Assets/P/Bad/Bad.ap");
  // A loose read-only file the archive's version replaces.
  const fs::path loose = Sim("Assets/P/With Blanks/RailVehicles/Diesel/Loco/Default/Engine/Loco.bin");
  TempFolders::WriteFile(loose, "old");
  // Without write permission a plain overwrite could fail, so the unpack has to deal with the
  // read-only file before the new version can take its place.
  fs::permissions(loose, fs::perms::owner_write, fs::perm_options::remove);
  TempFolders::WriteFile(tmp.Root() / "Outside.ap", "x");
  frmListRS& w = Open({a, b, c, bad, tmp.Internal("Outside.ap")});
  EXPECT_TRUE(w.Command14->isEnabled());
  // The cell has to start red, otherwise the later check that it turned black would prove nothing.
  ASSERT_EQ(G().CellForeColor(RowOf(c), 0), kRed);
  G().AddItem("   ");  // a blank row
  // The closing message counts one skipped row although two of these never reach an unpack:
  // Outside.ap is counted and named, while the blank row passes without a word.
  Select({a, c, bad, tmp.Internal("Outside.ap"), "   "});
  ui::Script script;
  script.Answer(ui::vbOK, "This will unpack all selected .ap files into their correct folders using 7zip");
  script.Answer(ui::vbOK, kUnpacked);
  C().Command14_Click();
  // An ASSERT, because the lines below index the second message and must not run when it was never
  // shown.
  ASSERT_EQ(script.Shown().size(), 2u);
  const std::string& ending = script.Shown()[1].text;
  EXPECT_NE(ending.find(paths::DisplayText(bad)), std::string::npos) << "the refused archive is named";
  EXPECT_NE(ending.find("outside its folder"), std::string::npos);
  EXPECT_NE(ending.find("1 selected rows were skipped"), std::string::npos) << ending;
  EXPECT_NE(ending.find(paths::DisplayText(tmp.Internal("Outside.ap"))), std::string::npos);
  // Compared with the whole value, not just tested for non-zero: in Visual Basic's numbers the
  // exclamation is 48 and shares bits with critical (16) and question (32).
  EXPECT_EQ(script.Shown()[1].style & ui::vbExclamation, ui::vbExclamation);

  EXPECT_EQ(Read("Assets/P/Q/RailVehicles/Diesel/Loco/Default/Engine/Loco.bin"), "loco A");
  EXPECT_EQ(Read("Assets/P/Q/Scenarios/S1/Scenario.bin"), "scenario A");
  EXPECT_EQ(Read("Assets/P/With Blanks/RailVehicles/Diesel/Loco/Default/Engine/Loco.bin"), "loco C");
  EXPECT_NE(fs::status(loose).permissions() & fs::perms::owner_write, fs::perms::none) << "made read/write";
  EXPECT_FALSE(Has("Assets/P/Bad/ok.txt")) << "nothing of a refused archive is written";
  EXPECT_FALSE(fs::exists(tmp.Root() / "escape.txt"));
  EXPECT_EQ(G().CellForeColor(RowOf(c), 0), 0u) << "the red cell turns black";
  EXPECT_EQ(SelectedArchive, c) << "the last archive reached, in the grid's order";
  EXPECT_TRUE(SelectedArchivePending);
  EXPECT_TRUE(w.Command12->isHidden());
  EXPECT_TRUE(w.Command14->isEnabled()) << "the buttons come back";
}

TEST_F(ArchiveCommands, CancelAtTheQuestionChangesNothingAndNoRowStillEnds) {
  const std::string a = Archive("Content/Routes/R1/MainContent.ap");
  Open({a}, 14);
  // The commands are called through member pointers so that one loop can run them. Command14 has
  // an empty batch name because it unpacks without writing a batch file.
  struct Command {
    void (ArchiveListCommands::*click)();
    const char* batch;  // the batch file it writes, if any
  } commands[] = {{&ArchiveListCommands::Command13_Click, "APBatch9.bat"},
                  {&ArchiveListCommands::Command14_Click, ""},
                  {&ArchiveListCommands::Command15_Click, "APBatch1.bat"},
                  {&ArchiveListCommands::Command16_Click, "APBatch2.bat"},
                  {&ArchiveListCommands::Command17_Click, "APBatch3.bat"},
                  {&ArchiveListCommands::Command18_Click, "APBatch4.bat"},
                  {&ArchiveListCommands::Command19_Click, "APBatch5.bat"},
                  {&ArchiveListCommands::Command20_Click, "APBatch6.bat"},
                  {&ArchiveListCommands::Command21_Click, "APBatch7.bat"},
                  {&ArchiveListCommands::Command24_Click, "apbatch8.bat"}};
  Select({a});
  for (const Command& c : commands) {
    ui::Script script;
    script.Answer(ui::vbCancel);
    (C().*c.click)();
    // No answer left over means that the question really was asked; a command that returned early
    // would change nothing either.
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(Has("Content/Routes/R1/RouteProperties.xml"));
  EXPECT_FALSE(Has("Content/Routes/R1/Scenarios"));
  EXPECT_EQ(SelectedArchive, "");
  EXPECT_FALSE(SelectedArchivePending);
  for (const Command& c : commands)
    if (*c.batch) {
      // The batch file may be written only after the question was answered with OK, so a cancelled
      // command leaves none in the program folder.
      EXPECT_FALSE(fs::exists(tmp.ProgramNative() / c.batch)) << c.batch;
    }

  // No row selected: nothing runs, the completion message is still shown; the route
  // command writes an empty batch file.
  Select({});
  // One command of each kind: the plain unpack, a template run per archive, and the route
  // properties, which gather their text for all rows and write it once.
  for (auto click : {&ArchiveListCommands::Command14_Click, &ArchiveListCommands::Command17_Click,
                     &ArchiveListCommands::Command21_Click}) {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, kUnpacked);
    (C().*click)();
    EXPECT_EQ(script.Shown().back().style & ui::vbInformation, ui::vbInformation);
  }
  EXPECT_EQ(Batch("APBatch7.bat"), "");
  // This batch is written anew for each archive inside the walk, so with no row selected there is
  // none.
  EXPECT_FALSE(fs::exists(tmp.ProgramNative() / "APBatch3.bat"));
  EXPECT_FALSE(Has("Content/Routes/R1/Scenarios"));
}

TEST_F(ArchiveCommands, StopDuringAnUnpackEndsInsideTheArchiveInHandAndLeavesTheUsersFile) {
  // The first archive's large file would replace a file of the user's; the small one
  // after it and the archives after it are what a stop leaves undone. 100 MB of zeros
  // stays under the size at which a far-expanding archive is asked about.
  WriteZip(Sim("Assets/P/Q0/Pack.ap"),
           {{.name = "Big.bin", .bytes = std::string(100'000'000, '\0')}, {.name = "After.bin", .bytes = "after"}});
  // A file of the same name stands in the way of the archive's large entry; its content shows
  // afterwards whether it was ever replaced.
  TempFolders::WriteFile(Sim("Assets/P/Q0/Big.bin"), "the user's file");
  std::vector<std::string> archives{In("Assets/P/Q0/Pack.ap")};
  for (int i = 1; i < 3; ++i) archives.push_back(Archive("Assets/P/Q" + std::to_string(i) + "/Pack.ap"));
  frmListRS& w = Open(archives);
  Select(archives);
  // The panel's Cancel, pressed once the large file's new copy is being written beside
  // the user's: the stop is heard inside that file when the user's file is never
  // replaced by it.
  bool pressed = false;
  QTimer poll;
  // A timer with interval 0 fires whenever the event loop is idle, so it looks into the folder as
  // often as the running command lets events through.
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (const fs::directory_entry& e : fs::directory_iterator(Sim("Assets/P/Q0")))
      if (const std::string name = e.path().filename().string();
          name.starts_with("Big.bin") && fileops::IsStagedName(name)) {
        // Polling ends before the click, so Cancel is pressed once even if events run during the
        // click.
        poll.stop();
        pressed = true;
        w.el->CancelButton->click();
        return;
      }
  });
  // Started before the command, because Command14_Click returns only after the unpack has ended.
  poll.start();
  ui::Script script;
  script.Answer(ui::vbOK).Answer(ui::vbOK, "Cancelled");
  C().Command14_Click();
  // If the large file was never caught in progress, no stop was tested and the checks below would
  // mean nothing.
  ASSERT_TRUE(pressed) << "the large file was never seen being written";
  const std::string kept = Read("Assets/P/Q0/Big.bin");
  // Written with == inside EXPECT_TRUE, since EXPECT_EQ would print both strings on failure and
  // one could be 100 MB long.
  EXPECT_TRUE(kept == "the user's file") << "the user's file holds " << kept.size() << " other bytes";
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(Sim("Assets/P/Q0"))) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Big.bin", "Pack.ap"})) << "nothing half-written, nothing after the stop";
  EXPECT_FALSE(Has("Assets/P/Q1/Scenarios"));
  // The count is of finished files. Big.bin was broken off and After.bin never begun, so it is 0.
  EXPECT_NE(script.Shown().back().text.find("stopped after 0 files"), std::string::npos) << script.Shown().back().text;
  EXPECT_TRUE(w.el->CancelButton->isHidden());
}

// ---- template batches -----------------------------------------------------------------------------

TEST_F(ArchiveCommands, PerArchiveTemplatesExtractTheirKindIntoTheArchivesFolder) {
  // The files in "written" must appear in both archives' folders; the paths in "left" belong to
  // other kinds of content and must not appear.
  struct Case {
    void (ArchiveListCommands::*click)();
    const char* question;
    const char* batch;
    std::vector<std::string> written, left;
  } cases[] = {
      {&ArchiveListCommands::Command17_Click, "all rolling-stock from selected", "APBatch3.bat",
       {"RailVehicles/Diesel/Loco/Default/Engine/Loco.GeoPcDx", "RailVehicles/Freight/Van/Default/Wagon/Van.bin"},
       {"Scenarios", "Scenery", "RouteProperties.xml"}},
      {&ArchiveListCommands::Command18_Click, "all Scenarios from selected", "APBatch4.bat",
       {"Scenarios/S1/Scenario.bin"}, {"RailVehicles", "Scenery"}},
      {&ArchiveListCommands::Command20_Click, "Locomotive .geopcdx", "APBatch6.bat",
       {"RailVehicles/Diesel/Loco/Default/Engine/Loco.GeoPcDx"},
       {"RailVehicles/Diesel/Loco/Default/Engine/Loco.bin", "RailVehicles/Freight", "Scenery"}},
      {&ArchiveListCommands::Command24_Click, "rolling stock .bin files", "apbatch8.bat",
       {"RailVehicles/Diesel/Loco/Default/Engine/Loco.bin", "RailVehicles/Freight/Van/Default/Wagon/Van.bin"},
       {"RailVehicles/Diesel/Loco/Default/Engine/Loco.GeoPcDx", "Scenery", "Scenarios"}},
  };
  // A "%" in a folder name is written "%%" in the batch file and comes out as it is.
  const std::string one = Archive("Assets/P/100% Pack/One.ap", "one");
  const std::string two = Archive("Assets/P/Other/Two.ap", "two");
  Open({one, two});
  for (const Case& c : cases) {
    // Clears what the case before extracted, so that neither list is judged by files of another
    // command.
    for (const char* folder : {"Assets/P/100% Pack", "Assets/P/Other"})
      for (const char* kind : {"RailVehicles", "Scenarios", "Scenery"}) fs::remove_all(Sim(folder) / kind);
    Select({one, two});
    ui::Script script;
    script.Answer(ui::vbOK, c.question).Answer(ui::vbOK, kUnpacked);
    (C().*c.click)();
    EXPECT_EQ(script.Shown().back().style & ui::vbInformation, ui::vbInformation) << c.batch << script.Shown().back().text;
    for (const std::string& f : c.written) {
      EXPECT_TRUE(Has("Assets/P/100% Pack/" + f)) << c.batch << " " << f;
      EXPECT_TRUE(Has("Assets/P/Other/" + f)) << c.batch << " " << f;
    }
    for (const std::string& f : c.left) EXPECT_FALSE(Has("Assets/P/100% Pack/" + f)) << c.batch << " " << f;
    // The batch file holds the second archive's folder (the last run).
    EXPECT_NE(Batch(c.batch).find(In("Assets/P/Other") + "\\*.ap"), std::string::npos) << c.batch;
    EXPECT_EQ(SelectedArchive, two);
  }
  // Content from the first archive, not the second: the two runs each wrote into their own folder
  // and did not mix.
  EXPECT_EQ(Read("Assets/P/100% Pack/RailVehicles/Freight/Van/Default/Wagon/Van.bin"), "van one");
}

TEST_F(ArchiveCommands, ManySelectedArchivesAreWorkedWhileTheWindowsEventsRun) {
  // Many rows, each its own archive: the walk reads, writes and unpacks in a job on a
  // worker, the window answering its events while an unpacking is held; every archive's
  // rolling stock arrives and the panel ends at the whole.
  constexpr int kArchives = 200;
  std::vector<std::string> archives;
  for (int i = 0; i < kArchives; ++i)
    archives.push_back(Archive("Assets/P/Q" + std::to_string(i) + "/Pack.ap", std::to_string(i)));
  frmListRS& w = Open(archives);
  Select(archives);
  ui::Script script;
  script.Answer(ui::vbOK, "all rolling-stock from selected").Answer(ui::vbOK, kUnpacked);
  // HeldWork hooks into the extraction through the test watch and has to be in place before the
  // click, which does not return until the walk is done.
  HeldWork held(archive::SetExtractWatchForTests);
  C().Command17_Click();
  held.End();
  EXPECT_EQ(script.Remaining(), 0u);
  for (int i = 0; i < kArchives; ++i) {
    const std::string folder = "Assets/P/Q" + std::to_string(i) + "/";
    EXPECT_EQ(Read(folder + "RailVehicles/Freight/Van/Default/Wagon/Van.bin"), "van " + std::to_string(i)) << i;
    EXPECT_FALSE(Has(folder + "Scenery")) << i;
  }
  // The last row is read from the grid rather than from the list given to Open, because the grid
  // need not keep the order Q0, Q1, Q2 and so on.
  EXPECT_EQ(SelectedArchive, G().TextMatrix(G().Rows() - 1, 0)) << "the last reached, in the grid's order";
  EXPECT_EQ(w.el->Percent(), 100);
  EXPECT_TRUE(held.EventsRanWhileHeld()) << held;
}

TEST_F(ArchiveCommands, AllArchiveTemplatesWalkEveryArchiveAndAMissingTemplateRunsNothing) {
  Archive("Assets/P/Q/Q.ap", "q");
  Archive("Assets/P/R/Deep/R.ap", "r");
  Archive("Content/Routes/R1/MainContent.ap", "route");
  // No rows are needed: these commands go through the folders on disk, not through the grid's
  // list.
  Open({}, 14);
  {
    ui::Script script;  // no message at the end
    script.Answer(ui::vbOK, "extract all Rolling-stock files from all .ap");
    C().Command15_Click();
  }
  EXPECT_EQ(Read("Assets/P/Q/RailVehicles/Freight/Van/Default/Wagon/Van.bin"), "van q");
  EXPECT_EQ(Read("Assets/P/R/Deep/RailVehicles/Freight/Van/Default/Wagon/Van.bin"), "van r");
  EXPECT_FALSE(Has("Assets/P/Q/Scenarios"));
  // The rolling-stock command covers only what lies below Assets. The route archive also holds
  // RailVehicles, so its untouched folder shows where the walk ends.
  EXPECT_FALSE(Has("Content/Routes/R1/RailVehicles"));
  EXPECT_NE(Batch("APBatch1.bat").find(tmp.Simulator() + "\\Assets"), std::string::npos);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "extract all Scenario files from all .ap");
    C().Command16_Click();
  }
  EXPECT_EQ(Read("Content/Routes/R1/Scenarios/S1/Scenario.bin"), "scenario route");
  // The scenario command covers Content in turn: Q.ap holds a scenario too and is left alone.
  EXPECT_FALSE(Has("Assets/P/Q/Scenarios"));
  EXPECT_EQ(SelectedArchive, "") << "the all-archive commands hand nothing over";

  fs::remove(tmp.ProgramNative() / "Templates" / "APBatch2.txt");
  fs::remove_all(Sim("Content/Routes/R1/Scenarios"));
  // The earlier run left this batch file behind. It is removed so that finding none afterwards
  // shows that the missing template kept it from being written.
  fs::remove(tmp.ProgramNative() / "APBatch2.bat");
  {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, "APBatch2.txt is missing");
    C().Command16_Click();
  }
  EXPECT_FALSE(Has("Content/Routes/R1/Scenarios"));
  EXPECT_FALSE(fs::exists(tmp.ProgramNative() / "APBatch2.bat"));
}

// ---- route properties ---------------------------------------------------------------------------------

TEST_F(ArchiveCommands, RoutePropertiesOfEveryRouteAndTheirNameFolders) {
  // Like the helper of the rules test, but inside a cRouteProperties root, since these texts are
  // read from files as whole documents.
  auto props = [](const std::string& en, const std::string& fr, const std::string& de) {
    return "<cRouteProperties><DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" +
           en + "</English><French d:type=\"cDeltaString\">" + fr + "</French><German d:type=\"cDeltaString\">" + de +
           "</German></Localisation-cUserLocalisedString></DisplayName></cRouteProperties>";
  };
  // Packed only: its properties come out of the archive.
  WriteZip(Sim("Content/Routes/packed/MainContent.ap"), {{.name = "RouteProperties.xml", .bytes = props("", "Empaquet\xc3\xa9", "")},
                                                         {.name = "Scenarios/S/x.bin", .bytes = "s"}});
  // Loose properties are kept, not replaced by the archive's.
  TempFolders::WriteFile(Sim("Content/Routes/loose/RouteProperties.xml"), props("Loose: Line", "", ""));
  WriteZip(Sim("Content/Routes/loose/MainContent.ap"), {{.name = "RouteProperties.xml", .bytes = props("Archived", "", "")}});
  TempFolders::WriteFile(Sim("Content/Routes/german/RouteProperties.xml"), props("", "", "Nur &amp; Deutsch"));
  TempFolders::WriteFile(Sim("Content/Routes/none/RouteProperties.xml"), props("", "", ""));
  // Numeric character references are decoded as the named entities are.
  TempFolders::WriteFile(Sim("Content/Routes/R4/RouteProperties.xml"), props("Caf&#233;", "", ""));
  TempFolders::WriteFile(Sim("Content/Routes/R5/RouteProperties.xml"), props("", "&#xC9;cole &#x26; Gare", ""));
  TempFolders::WriteFile(Sim("Content/Routes/slash/RouteProperties.xml"), props("A/B", "", ""));
  // A route with neither loose properties nor an archive: it gets no name folder.
  fs::create_directories(Sim("Content/Routes/empty"));
  Open({}, 14);
  ui::Script script;
  script.Answer(ui::vbOK, "extract RouteProperties.xml files from all .ap");
  script.Answer(ui::vbOK, "All RouteProperties.xml files have been extracted and");
  C().Command13_Click();
  EXPECT_EQ(Read("Content/Routes/loose/RouteProperties.xml"), props("Loose: Line", "", ""));
  EXPECT_TRUE(Has("Content/Routes/packed/RouteProperties.xml"));
  EXPECT_FALSE(Has("Content/Routes/packed/Scenarios"));
  std::vector<std::string> folders;
  for (const auto& e : fs::directory_iterator(Sim("Content/Routes"))) folders.push_back(e.path().filename().string());
  std::sort(folders.begin(), folders.end());
  // Eight routes and six name folders. "empty" has no properties and the slash in "A/B" cannot
  // stand in a folder name, while "none" gets its two blanks and nothing more. One literal is
  // split after \x89 because a hex escape takes in every hex digit that follows, and the c of
  // "cole" is one.
  EXPECT_EQ(folders, (std::vector<std::string>{"R4", "R4  Caf\xc3\xa9", "R5", "R5  \xc3\x89" "cole & Gare", "empty", "german", "german  Nur & Deutsch", "loose", "loose  Loose Line",
                                               "none", "none  ", "packed", "packed  Empaquet\xc3\xa9", "slash"}));
  const std::string& ending = script.Shown().back().text;
  EXPECT_NE(ending.find("slash"), std::string::npos) << "a route without a name folder is named";
  // A second run makes nothing twice.
  ui::Script again;
  again.Answer(ui::vbOK).Answer(ui::vbOK);
  C().Command13_Click();
  // The name folders now lie among the routes themselves. An unchanged count shows that the second
  // run neither repeats them nor makes name folders for them.
  size_t count = 0;
  for (const auto& e : fs::directory_iterator(Sim("Content/Routes"))) count += e.is_directory();
  EXPECT_EQ(count, folders.size());
}

TEST_F(ArchiveCommands, RoutePropertiesOfTheSelectedRouteArchivesAndTheirSelection) {
  const std::string r1 = Archive("Content/Routes/R1/MainContent.ap", "one");
  const std::string other = Archive("Content/Routes/R1/Other.ap", "other");
  const std::string r2 = Archive("Content/Routes/R 2/MainContent.ap", "two");
  const std::string lower = Archive("Content/Routes/R3/maincontent.ap", "three");
  const std::string stock = Archive("Assets/P/Q/Q.ap");
  Open({r1, other, r2, lower, stock});
  // The route archives, exactly: letter case counts.
  Select({other, stock});
  C().Command22_Click();
  for (long r = 0; r < G().Rows(); ++r)
    EXPECT_EQ(G().IsSelected(r), G().TextMatrix(r, 0) == r1 || G().TextMatrix(r, 0) == r2) << G().TextMatrix(r, 0);

  Select({r1, other, r2});
  ui::Script script;
  script.Answer(ui::vbOK, "unpack all RouteProperties.xml files from selected").Answer(ui::vbOK, kUnpacked);
  C().Command21_Click();
  // Other.ap was selected too and holds different properties, but the command goes by the folder
  // of a row and opens the MainContent.ap there.
  EXPECT_EQ(Read("Content/Routes/R1/RouteProperties.xml"), "route one") << "from the MainContent.ap beside Other.ap";
  EXPECT_EQ(Read("Content/Routes/R 2/RouteProperties.xml"), "route two");
  EXPECT_FALSE(Has("Content/Routes/R1/Scenarios"));
  // The text for one selected row. 7za's "e" extracts without folders, -y answers its questions
  // with yes and -o names the target; ATTRIB -R then clears the read-only mark, with /s in
  // subfolders as well. The quotes hold a path such as "R 2" together.
  auto group = [](const std::string& d) {
    return "\r\n7za e -y -o\"" + d + "\" \"" + d + "\\MainContent.ap\" \"RouteProperties.xml\"\r\nATTRIB -R \"" + d +
           "\\*.*\" /s\r\n";
  };
  const std::string d1 = In("Content/Routes/R1"), d2 = In("Content/Routes/R 2");
  // The grid's order: "R 2" sorts before "R1".
  EXPECT_EQ(Batch("APBatch7.bat"), group(d2) + group(d1) + group(d1));
}

// ---- listing --------------------------------------------------------------------------------------------

TEST_F(ArchiveCommands, ListingShowsTheFirstSelectedArchiveOrSaysThereIsNone) {
  const std::string a = Archive("Assets/P/A/A.ap");
  const std::string b = Archive("Assets/P/B/B.ap");
  TempFolders::WriteFile(Sim("Assets/P/C/Broken.ap"), "not an archive");
  const std::string broken = In("Assets/P/C/Broken.ap");
  Open({a, b, broken});
  auto list = [&](const std::vector<std::string>& rows) {
    Select(rows);
    std::string shown;
    // The hook is set before the click because the report opens while the command runs. It takes
    // the text and closes the report so that the command can go on.
    WhenOpen<frmReport>([&](frmReport* r) {
      shown = InternalPathsIn(r->Text());
      r->close();
    });
    ui::Script script;
    script.Answer(ui::vbOK, "This will list all files in the selected .ap file.");
    C().Command19_Click();
    return shown;
  };
  // Asked for as b, a, but a stands higher in the grid and so counts as the first.
  const std::string listing = list({b, a});
  EXPECT_NE(listing.find("Listing archive: " + a), std::string::npos) << "the first selected row";
  EXPECT_EQ(listing.find(b), std::string::npos);
  EXPECT_NE(listing.find("RailVehicles\\Freight\\Van\\Default\\Wagon\\Van.bin"), std::string::npos);
  EXPECT_EQ(SelectedArchive, a);
  // The batch runs 7-Zip's "l" (list) and sends its output to a file, which is where the report's
  // text comes from.
  EXPECT_NE(Batch("APBatch5.bat").find("\" l \"" + a + "\" > \""), std::string::npos);
  EXPECT_NE(list({broken}).find("cannot be opened"), std::string::npos) << "7-Zip's error text";

  // No row: no earlier listing, a message instead.
  Select({});
  ui::Script script;
  script.Answer(ui::vbOK).Answer(ui::vbOK, "No archive has been listed");
  C().Command19_Click();
  // The calls above did produce listings, so a List.txt left in place would be an old one shown as
  // new; it has to be gone when no row is selected.
  EXPECT_FALSE(fs::exists(tmp.ProgramNative() / "TempFiles" / ArchiveListCommands::kWorkFolder / "List.txt"));
}

// ---- the demo folder, as a newcomer tries it ------------------------------------------------------------

TEST_F(ArchiveCommands, OnTheDemoFolderUnpackAndRouteNamesLeaveTheExpectedFiles) {
  demo::Generate(Sim(), 1.0, {});
  demo::WriteCases(Sim());
  const std::string stock = In("Assets/Demo/PackedStock/PackedStock.ap");
  const std::string packedRoute = In("Content/Routes/d0c0ffee-0000-4000-8000-00000000a001/MainContent.ap");
  // Checked first, so that a change in the generated demo folder shows up here and not as a failed
  // unpack.
  ASSERT_TRUE(Has("Assets/Demo/PackedStock/PackedStock.ap"));
  Open({stock, packedRoute});
  Select({stock});
  {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, kUnpacked);
    C().Command14_Click();
    EXPECT_EQ(script.Shown().back().style & ui::vbInformation, ui::vbInformation) << script.Shown().back().text;
  }
  EXPECT_TRUE(Has("Assets/Demo/PackedStock/RailVehicles/Diesel/PackedShunter/Default/Engine/PackedShunter.GeoPcDx"));
  EXPECT_TRUE(Has("Assets/Demo/PackedStock/Scenery/PackedHut.bin"));
  {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, "Route Names added");
    // The selection still holds only the stock archive. The packed route is handled all the same,
    // as this command goes through the routes on disk.
    C().Command13_Click();
    EXPECT_EQ(script.Shown().back().style & ui::vbInformation, ui::vbInformation) << script.Shown().back().text;
  }
  EXPECT_TRUE(Has("Content/Routes/d0c0ffee-0000-4000-8000-00000000a001/RouteProperties.xml"));
  size_t named = 0, packedNamed = 0;
  for (const auto& e : fs::directory_iterator(Sim("Content/Routes"))) {
    const std::string name = e.path().filename().string();
    named += name.find("  Demo Valley Line") != std::string::npos;
    // The literal is split before the last "e" of the name, which would otherwise be read as a
    // further digit of \xa9.
    packedNamed += name == "d0c0ffee-0000-4000-8000-00000000a001  Ligne empaquet\xc3\xa9" "e  Demo";
  }
  // Several demo routes may carry the first name, so only a minimum is asked; the packed route's
  // full folder name must occur exactly once.
  EXPECT_GE(named, 1u);
  EXPECT_EQ(packedNamed, 1u);
}
