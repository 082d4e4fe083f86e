/*
 * Drives the two windows that frmEditor's menu entries open on the demo's "Repair Yard" route, and
 * checks both the messages they show and the bytes left in the scenario folders. The fixture
 * writes the demo scenarios, starts the editor and loads the message texts. A test then opens a
 * window through OpenFrom, marks scenario rows with Select and clicks a command through Run, which
 * queues the message answers before the click. Results are read back from disk with Bytes and
 * ListOf, or from the window's own panes and rows. Steps inside one test build on each other,
 * because each command works on files the steps before it may have rewritten.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteToolsShared.h"
#include "scenarios/ScenarioGrids.h"
#include "scenarios/ScenarioRepair.h"
#include "scenarios/ScenarioRepairDemo.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/frmConsistDupe.h"
#include "scenarios/frmShowRoutes.h"
#include "shell/EditorFixture.h"
#include "shell/frmEditor.h"
#include "support/FaultyConverter.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

using scenariogridtest::Press;
using scenariogridtest::RowNamed;

// SetUp loads this same constant as language text 560 and the tests expect it back from the
// window, so the two sides cannot drift apart.
const char* kDone = "Empty consists removed.";
// Expected only where each selected scenario could be changed; a run that meets a scenario of
// another class ends with no closing text.
const char* kAllStandard = "All selected scenarios are now 'Standard'";

// The demo's empty-consist scenario as its list shows it: seven consists, four empty.
const std::string kEmptiesList =
    "\r\nConsist[0]: Coal &amp; coke to the yard\r\nClass 66\r\nCoal wagon\r\n"
    "\r\nConsist[1]: Cancelled working\r\n"
    "\r\nConsist[2]: Loose Consist\r\n"
    "\r\nConsist[3]: Yard pilot\r\nClass 66\r\n"
    "\r\nConsist[4]: Loose Consist\r\n"
    "\r\nConsist[5]: Loose Consist\r\nCoal wagon\r\n"
    "\r\nConsist[6]: Last, withdrawn\r\n";
// The same with the empty ones cut out.
const std::string kCutList =
    "\r\nConsist[0]: Coal &amp; coke to the yard\r\nClass 66\r\nCoal wagon\r\n"
    "\r\nConsist[1]: Yard pilot\r\nClass 66\r\n"
    "\r\nConsist[2]: Loose Consist\r\nCoal wagon\r\n";
// Each heading here has at least one vehicle under it, so removing empties would change nothing.
// The list serves twice: as what the scenario without empties shows, and as what the oldest-state
// backup Scenario.bak50 must still hold.
const std::string kNoEmptiesList =
    "\r\nConsist[0]: Morning trip\r\nClass 66\r\n"
    "\r\nConsist[1]: Ballast\r\nClass 66\r\nCoal wagon\r\n"
    "\r\nConsist[2]: Loose Consist\r\nClass 66\r\n";

// Binary mode keeps line ends untranslated, which the byte-for-byte comparisons depend on. A file
// that cannot be opened reads as an empty string, just like an empty file, so tests that care
// about presence ask fs::exists as well.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The consist list of a binary scenario file.
std::string ListOf(const fs::path& bin) {
  // A file that does not decode yields a marker text that equals none of the expected lists, so
  // the comparison fails with a readable reason instead of an empty string.
  std::string xml;
  if (!converter::DecodeInMemory(Bytes(bin), xml)) return "(no scenario)";
  return repair::ConsistList(xml, "English");
}

// The browser and the comparison window on the demo's "Repair Yard".
class ScenarioRepairs : public EditorTest {
 protected:
  // The scenarios are on disk before the editor starts, so the windows find them when a route is
  // pressed. The language texts come last; 559 and 560 are the ones the tests wait for in
  // messages.
  void SetUp() override {
    StandardProgram();
    demo::WriteScenarioRepairCases(Sim());
    StartEditor();
    LoadTestLanguage({{274, "Select Route"}, {559, "Select a scenario."}, {560, kDone}});
  }
  // Runs after a test that stopped at an ASSERT too, so it asks for each window instead of
  // assuming which one the test had opened.
  void TearDown() override {
    if (frmShowRoutes* w = ui::OpenWindow<frmShowRoutes>()) CloseForGood(w);
    if (frmConsistDupe* w = ui::OpenWindow<frmConsistDupe>()) CloseForGood(w);
    Settle();
  }

  // Triggers a menu entry, picks up the window it opened and presses the route's row, after which
  // the tests find the scenarios in List3. It throws when there is no window because it has to
  // return a reference, and a gtest ASSERT can only be used in a function returning void.
  template <class W>
  W& OpenFrom(const char* entry) {
    QAction* action = frmEditor::Get().Entry(entry);
    EXPECT_TRUE(action && action->isEnabled()) << entry;
    if (action) action->trigger();
    W* w = ui::OpenWindow<W>();
    if (!w) throw std::runtime_error(std::string("no window from ") + entry);
    w->resize(1200, 900);
    QApplication::processEvents();
    // Row 0 does not count as a hit: Select starts at row 1 and Folder also asks for a row above
    // 0.
    const long route = RowNamed(w->List1, "Repair Yard");
    EXPECT_GT(route, 0);
    Press(w->List1, route);
    return *w;
  }
  // Selects exactly the scenario rows named.
  static void Select(FlexGrid* list, const std::vector<std::string>& names) {
    // Earlier marks are cleared first, so an empty name list means "nothing selected". A name that
    // is not found ends only this helper, not the calling test, though the failure is still
    // recorded.
    for (long r = 1; r < list->Rows(); ++r) list->SetIsSelected(r, false);
    for (const std::string& name : names) {
      const long row = RowNamed(list, name);
      ASSERT_GT(row, 0) << name;
      list->SetIsSelected(row, true);
    }
  }
  // Column 1 of the scenario's row is the folder name under the route's Scenarios folder. The list
  // must therefore be showing the route when this is called; a name without a row gives an empty
  // path.
  fs::path Folder(FlexGrid* list, const std::string& name) const {
    const long row = RowNamed(list, name);
    return row > 0 ? Sim() / "Content/Routes" / demo::kRepairRoute / "Scenarios" / list->TextMatrix(row, 1)
                   : fs::path();
  }
  // Presses `button`, answering each message in `answers` in turn.
  static void Run(QPushButton* button, const std::vector<std::pair<int, std::string>>& answers) {
    // The script has to exist before the click, since the messages come up while the click is
    // still being handled. Remaining() must then be 0, so an expected message that did not appear
    // is a failure as well. An empty `answers` stands for a run that asks and reports nothing.
    ui::Script script;
    for (const auto& [answer, text] : answers) script.Answer(answer, text);
    Click(button);
    EXPECT_EQ(script.Remaining(), 0u) << button->text().toStdString();
  }
};

// Two runs on the same scenario. The first cuts four of seven consists and must back up the exact
// old bytes as Scenario.bak; the second finds nothing to cut, so its backup Scenario.bak1 holds
// the already shortened list.
TEST_F(ScenarioRepairs, RemoveEmptyConsistsCutsThemWithABackupEachRun) {
  frmShowRoutes& w = OpenFrom<frmShowRoutes>("mnuCorvistan");
  EXPECT_FALSE(w.Command11->isEnabled()) << "until a press in the scenario list";
  Press(w.List3, RowNamed(w.List3, demo::kRepairEmpties));
  ASSERT_TRUE(w.Command11->isEnabled());
  const fs::path folder = Folder(w.List3, demo::kRepairEmpties);
  // Taken before the command runs, because afterwards the old bytes exist only in the backup that
  // is to be checked against them.
  const std::string before = Bytes(folder / "Scenario.bin");
  ASSERT_EQ(ListOf(folder / "Scenario.bin"), kEmptiesList);

  Select(w.List3, {demo::kRepairEmpties});
  Run(w.Command11, {{ui::vbOK, kDone}});
  // The remaining consists are numbered afresh: "Yard pilot" moves from 3 to 1 and the loose
  // consist with the coal wagon from 5 to 2.
  EXPECT_EQ(ListOf(folder / "Scenario.bin"), kCutList);
  EXPECT_EQ(Bytes(folder / "Scenario.bak"), before);
  EXPECT_EQ(paths::ToNative(w.LastScenarioFolder()), folder);

  // Nothing left to cut: written all the same, with the next backup name.
  Run(w.Command11, {{ui::vbOK, kDone}});
  EXPECT_EQ(ListOf(folder / "Scenario.bin"), kCutList);
  EXPECT_EQ(ListOf(folder / "Scenario.bak1"), kCutList);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4)
      << "the properties, Scenario.bin and two backups: nothing staged is left";
}

// Goes through the ways the command can stop, comparing the file's bytes after the declined and
// the failed runs. The order counts: No is answered before Yes because Yes rewrites the file, and
// Scenario.bin is deleted last because the converter steps need it.
TEST_F(ScenarioRepairs, RemoveEmptyConsistsRefusalsLeaveScenarioBinAsItWas) {
  frmShowRoutes& w = OpenFrom<frmShowRoutes>("mnuCorvistan");
  const fs::path taken = Folder(w.List3, demo::kRepairNoBackupName);
  const std::string before = Bytes(taken / "Scenario.bin");
  // Select only sets row marks. The command stays disabled until a row in the scenario list has
  // been pressed, so the press is needed even though the first run has nothing selected.
  Press(w.List3, RowNamed(w.List3, demo::kRepairNoBackupName));

  // Nothing selected: the lookup's message.
  Select(w.List3, {});
  Run(w.Command11, {{ui::vbOK, "Select a scenario."}});

  // Every backup name taken: No keeps the scenario, Yes replaces it without a backup.
  Select(w.List3, {demo::kRepairNoBackupName});
  Run(w.Command11, {{ui::vbNo, "There is no free backup name"}, {ui::vbOK, "Scenario.bin was left as it was"}});
  EXPECT_EQ(Bytes(taken / "Scenario.bin"), before);
  Run(w.Command11, {{ui::vbYes, "There is no free backup name"}, {ui::vbOK, kDone}});
  EXPECT_EQ(ListOf(taken / "Scenario.bin"), kCutList);
  // With .bak, .bak1 and so on up to .bak50 in use, .bak50 is the last name. It must still hold
  // its own older list, which shows that Yes did not overwrite a backup to make room.
  EXPECT_EQ(ListOf(taken / "Scenario.bak50"), kNoEmptiesList) << "the backups stay as they were";

  // A converter that fails on the way in or on the way back changes nothing.
  const fs::path full = Folder(w.List3, demo::kRepairNoEmpties);
  const std::string fullBefore = Bytes(full / "Scenario.bin");
  Select(w.List3, {demo::kRepairNoEmpties});
  // Call 1 is the conversion from binary to XML and call 2 the one back to binary. In both passes
  // the folder must still have its two entries, so neither a backup nor a half-made file may
  // remain.
  for (const auto& [call, message] : {std::pair{1, "This scenario could not be converted"},
                                      std::pair{2, "could not be converted back, so Scenario.bin was left"}}) {
    SCOPED_TRACE(call);
    FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, call);
    Run(w.Command11, {{ui::vbOK, message}});
    EXPECT_EQ(Bytes(full / "Scenario.bin"), fullBefore);
    EXPECT_FALSE(fs::exists(full / "Scenario.bak"));
    EXPECT_EQ(std::distance(fs::directory_iterator(full), fs::directory_iterator()), 2) << "nothing left beside it";
  }
  // No Scenario.bin at all.
  fs::remove(full / "Scenario.bin");
  Run(w.Command11, {{ui::vbOK, "There is no Scenario.bin file found"}});
  EXPECT_FALSE(fs::exists(full / "Scenario.bin"));
}

// Command14 changes career scenarios and Command16 timetable ones. State carries over from step to
// step: the career scenario made standard in the second step is the standard scenario that ends
// the run in the third.
TEST_F(ScenarioRepairs, MakeStandardChangesItsClassUntilAnotherClassEndsTheRun) {
  frmShowRoutes& w = OpenFrom<frmShowRoutes>("mnuCorvistan");
  ASSERT_TRUE(w.Command14->isEnabled());
  ASSERT_TRUE(w.Command16->isEnabled());
  // Reads the file again at each call. `career` and `timetable` below are copies of the text
  // before the first command and serve as the reference for "unchanged" and for the backup.
  auto properties = [&](const char* name) { return Bytes(Folder(w.List3, name) / "ScenarioProperties.xml"); };
  auto classOf = [&](const char* name) {
    const std::string text = properties(name);
    // The surrounding > and < make the class name match only as the whole text of an element. A
    // class outside these three, such as free roam, gives "?".
    for (const char* c : {"eCareerScenarioClass", "eTimetableScenarioClass", "eStandardScenarioClass"})
      if (text.find(std::string(">") + c + "<") != std::string::npos) return std::string(c);
    return std::string("?");
  };
  const std::string career = properties(demo::kRepairCareer);
  const std::string timetable = properties(demo::kRepairTimetable);

  // A standard scenario reported first ends the run at once: nothing changes, no message.
  Select(w.List3, {demo::kRepairEmpties, demo::kRepairTimetable});
  Run(w.Command16, {});
  EXPECT_EQ(properties(demo::kRepairTimetable), timetable);

  // A career scenario, then a free-roam one: the first changes (with its backup), then
  // the run ends without a message.
  Select(w.List3, {demo::kRepairCareer, demo::kRepairFreeRoam});
  Run(w.Command14, {});
  EXPECT_EQ(classOf(demo::kRepairCareer), "eStandardScenarioClass");
  EXPECT_EQ(Bytes(Folder(w.List3, demo::kRepairCareer) / "ScenarioProperties.xml.bak"), career);
  std::string expected = career;
  // 20 is the length of "eCareerScenarioClass". The new name has 22 characters, so the file must
  // grow by exactly two bytes and differ nowhere else.
  expected.replace(expected.find("eCareerScenarioClass"), 20, "eStandardScenarioClass");
  EXPECT_EQ(properties(demo::kRepairCareer), expected) << "exactly the text, no line end added";

  // All fifty-one backup names taken: No leaves it and says so, though the run then ends
  // at the scenario made standard before; Yes rewrites it without a backup.
  Select(w.List3, {demo::kRepairCareerBackups, demo::kRepairCareer});
  Run(w.Command14, {{ui::vbNo, "There is no free backup name"}, {ui::vbOK, "These scenarios were left as they were"}});
  EXPECT_EQ(classOf(demo::kRepairCareerBackups), "eCareerScenarioClass");
  Select(w.List3, {demo::kRepairCareerBackups});
  Run(w.Command14, {{ui::vbYes, "There is no free backup name"}, {ui::vbOK, kAllStandard}});
  EXPECT_EQ(classOf(demo::kRepairCareerBackups), "eStandardScenarioClass");
  EXPECT_EQ(Bytes(Folder(w.List3, demo::kRepairCareerBackups) / "ScenarioProperties.xml.bak50"), "an earlier state");

  // The timetable command on the timetable scenario; the career command leaves it.
  Select(w.List3, {demo::kRepairTimetable});
  Run(w.Command14, {});
  EXPECT_EQ(classOf(demo::kRepairTimetable), "eTimetableScenarioClass");
  Run(w.Command16, {{ui::vbOK, kAllStandard}});
  EXPECT_EQ(classOf(demo::kRepairTimetable), "eStandardScenarioClass");
  Select(w.List3, {});
  Run(w.Command16, {{ui::vbOK, "Select a scenario."}});
}

// Command5 adds the selected scenario's list to pane 1 and Command2 to pane 2, while Command4 and
// Command8 empty those panes. Each step checks the other pane where a mix-up would show.
TEST_F(ScenarioRepairs, CompareConsistsListsTwoScenariosIntoTheirOwnPanes) {
  // Another window's work file in TempFiles stays.
  const fs::path otherWork = Program() / "TempFiles" / "Editor" / "open.xml";
  TempFolders::WriteFile(otherWork, "kept");
  frmConsistDupe& w = OpenFrom<frmConsistDupe>("mnuEC");
  EXPECT_TRUE(fs::exists(otherWork));
  EXPECT_EQ(w.Label8->text().toStdString(), "7");

  // Nothing selected yet.
  Run(w.Command5, {{ui::vbOK, "Select a scenario."}});
  EXPECT_EQ(w.PaneText(1), "");

  Select(w.List3, {demo::kRepairEmpties});
  Run(w.Command5, {});
  EXPECT_EQ(w.PaneText(1), kEmptiesList);
  // PaneText is compared in full above; this looks at the text box itself, where the seven
  // headings must be visible too.
  EXPECT_EQ(w.RTB1->toPlainText().count("Consist["), 7);
  Run(w.Command5, {});
  EXPECT_EQ(w.PaneText(1), kEmptiesList + kEmptiesList) << "added again, numbered from 0";
  Select(w.List3, {demo::kRepairNoEmpties});
  Run(w.Command2, {});
  EXPECT_EQ(w.PaneText(2), kNoEmptiesList);
  EXPECT_EQ(w.PaneText(1), kEmptiesList + kEmptiesList) << "list #1 untouched";

  // A scenario that does not convert adds nothing and says nothing.
  fs::path broken = Folder(w.List3, demo::kRepairNoEmpties) / "Scenario.bin";
  TempFolders::WriteFile(broken, "no scenario");
  Run(w.Command2, {});
  EXPECT_EQ(w.PaneText(2), kNoEmptiesList);

  Run(w.Command4, {});
  EXPECT_EQ(w.PaneText(1), "");
  EXPECT_EQ(w.PaneText(2), kNoEmptiesList);
  Run(w.Command8, {});
  EXPECT_EQ(w.PaneText(2), "");
  EXPECT_TRUE(w.RTB2->toPlainText().isEmpty());

  // The removal of empty consists from this window's own selection.
  Select(w.List3, {demo::kRepairEmpties});
  ASSERT_TRUE(w.Command3->isEnabled());
  // The selection survives the removal, so Command5 can follow without another Select. Pane 1 was
  // emptied before, so it must now equal the shortened list exactly, which shows that the list is
  // read again from the rewritten file.
  Run(w.Command3, {{ui::vbOK, kDone}});
  EXPECT_EQ(ListOf(Folder(w.List3, demo::kRepairEmpties) / "Scenario.bin"), kCutList);
  Run(w.Command5, {});
  EXPECT_EQ(w.PaneText(1), kCutList);
}

TEST_F(ScenarioRepairs, CompareConsistsHoldsItsLayoutAtTheSmallestAndALargeSize) {
  frmConsistDupe& w = OpenFrom<frmConsistDupe>("mnuEC");
  // The large size comes second on purpose: the window keeps it after the loop, and the two pane
  // checks below measure it at 1900x1000.
  for (const QSize size : {w.minimumSizeHint(), QSize(1900, 1000)}) {
    w.resize(size);
    Settle();
    EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(&w)), "") << size.width() << "x" << size.height();
  }
  EXPECT_GT(w.RTB1->height(), 150) << "the panes grow with the window";
  EXPECT_GT(w.RTB2->width(), 400);
}

TEST_F(ScenarioRepairs, MakeStandardShowsEachChangedScenarioAsStandardInTheList) {
  frmShowRoutes& w = OpenFrom<frmShowRoutes>("mnuCorvistan");
  // Red sits in the lowest byte, as in a Windows COLORREF, so 0x0000FF is red and not blue.
  constexpr uint32_t kRed = 0x0000FF, kBlack = 0x000000, kMagenta = 0xFF00FF;
  // Looks the row up by name at each call, so the check does not depend on a scenario keeping its
  // row number after a command.
  auto colour = [&](const char* name) { return w.List3->CellForeColor(RowNamed(w.List3, name), 0); };
  ASSERT_EQ(colour(demo::kRepairCareer), kRed);
  ASSERT_EQ(colour(demo::kRepairTimetable), kMagenta);
  struct Case {
    const char* scenario;
    QPushButton* command;
    uint32_t before;
  };
  for (const Case& c : {Case{demo::kRepairCareer, w.Command14, kRed}, Case{demo::kRepairTimetable, w.Command16, kMagenta}}) {
    SCOPED_TRACE(c.scenario);
    // Asked again inside the loop so that, in the second pass, it also proves the career command
    // left the timetable row's colour alone.
    EXPECT_EQ(colour(c.scenario), c.before);
    Select(w.List3, {c.scenario});
    Run(c.command, {{ui::vbOK, kAllStandard}});
    EXPECT_EQ(colour(c.scenario), kBlack) << "the row shows the class its file now holds";
  }
  // A run ended by a class the command does not change leaves its row as it is.
  Select(w.List3, {demo::kRepairFreeRoam});
  const uint32_t freeRoam = colour(demo::kRepairFreeRoam);
  Run(w.Command14, {});
  EXPECT_EQ(colour(demo::kRepairFreeRoam), freeRoam);
  EXPECT_EQ(colour(demo::kRepairCareerBackups), kRed);
}

// A scenario whose ScenarioProperties.xml is marked read-only (mode 444) in a folder the
// user may write to: Make Standard leaves it byte for byte, with no backup and no
// question, changes the other scenario selected and names it with why at the end.
TEST_F(ScenarioRepairs, MakeStandardLeavesAScenarioMarkedReadOnlyAndNamesIt) {
  frmShowRoutes& w = OpenFrom<frmShowRoutes>("mnuCorvistan");
  const fs::path locked = Folder(w.List3, demo::kRepairCareer) / "ScenarioProperties.xml";
  const fs::path other = Folder(w.List3, demo::kRepairCareerBackups) / "ScenarioProperties.xml";
  const std::string before = Bytes(locked);
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(locked, readOnly);
  // The second scenario has no free backup name, so the one question expected in this run belongs
  // to it and not to the read-only file.
  Select(w.List3, {demo::kRepairCareerBackups, demo::kRepairCareer});
  {
    ui::Script script;
    script.Answer(ui::vbYes, "There is no free backup name").Answer(ui::vbOK, "These scenarios were left as they were");
    Click(w.Command14);
    EXPECT_EQ(script.Remaining(), 0u);
    // Exactly two messages, the backup question and the closing one, prove that the read-only file
    // raised no question of its own.
    ASSERT_EQ(script.Shown().size(), 2u);
    const std::string& closing = script.Shown()[1].text;
    // The reason is searched for from the position of the path onwards, so it has to follow the
    // name of the file it explains.
    const size_t named = closing.find(paths::DisplayText(paths::ToInternal(locked)));
    ASSERT_NE(named, std::string::npos) << closing;
    EXPECT_NE(closing.find("It is marked read-only.", named), std::string::npos) << closing;
  }
  EXPECT_EQ(Bytes(locked), before);
  EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all, readOnly);
  EXPECT_FALSE(fs::exists(locked.string() + ".bak"));
  EXPECT_NE(Bytes(other).find(">eStandardScenarioClass<"), std::string::npos);
  // Write permission returns only after the mode has been checked above.
  fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
