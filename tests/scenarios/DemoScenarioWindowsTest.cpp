// The scenario windows on the generated demo folder, opened as a new user opens them:
// Scenarios > Edit Scenarios, the demo route, "Demo service 1", then Edit Selected
// Scenario or Display Details. The editor shows and saves the demo's start time and
// date; a properties file that lacks an element the save writes is left whole and the
// element is named once; the route's track index, empty for a network without named
// markers, is read without an error on every opening.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "scenarios/EditorWindows.h"
#include "scenarios/ScenarioGrids.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/frmScenario.h"
#include "scenarios/frmShowRoutes.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "shell/frmEditor.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRoute = "Demo Valley Line 1";
constexpr const char* kScenario = "Demo service 1";
constexpr const char* kSaved = "Your Scenario.bin and ScenarioProperties.xml files have been updated.";

// Each test gets a freshly generated demo folder and a started editor. Browser() is the common way
// in: ScenarioFolder() and Edit() both go through it, so either may be called first, and each call
// selects the demo scenario again.
class DemoScenarioWindows : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    // Generated before StartEditor(), so the demo's files are already in place when the editor
    // starts.
    demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
    StartEditor();
  }
  void TearDown() override {
    // Clears the editor's ScenarioChanged before closing it, so a test that ends with unsaved
    // edits, as the missing element test does, is not held up by a question here.
    editortest::CloseEditorWindows();
    if (frmScenario* w = ui::OpenWindow<frmScenario>()) CloseForGood(w);
    if (frmShowRoutes* w = ui::OpenWindow<frmShowRoutes>()) CloseForGood(w);
    Settle();
  }

  // Scenarios > Edit Scenarios with the demo route listed and the demo scenario selected.
  frmShowRoutes& Browser() {
    // A browser that is still open is reused. The menu entry and the route press are needed only
    // on a first opening, while the scenario is pressed on every call.
    frmShowRoutes* w = ui::OpenWindow<frmShowRoutes>();
    if (!w) {
      QAction* entry = frmEditor::Get().Entry("mnuCorvistan");
      EXPECT_TRUE(entry && entry->isEnabled());
      entry->trigger();
      w = ui::OpenWindow<frmShowRoutes>();
      // The function returns a reference, so it cannot use ASSERT_NE; the exception ends the test
      // as a failure instead.
      if (!w) throw std::runtime_error("no scenario browser");
      const long route = scenariogridtest::RowNamed(w->List1, kRoute);
      EXPECT_GT(route, 0);
      scenariogridtest::Press(w->List1, route);
    }
    const long scenario = scenariogridtest::RowNamed(w->List3, kScenario);
    EXPECT_GT(scenario, 0);
    scenariogridtest::Press(w->List3, scenario);
    return *w;
  }
  fs::path ScenarioFolder() {
    frmShowRoutes& w = Browser();
    const long row = scenariogridtest::RowNamed(w.List3, kScenario);
    // Gives an empty path when the scenario is not listed, so row 0 or below is never read as a
    // scenario.
    return row > 0 ? fs::path(paths::ToNative(w.ScenarioFolderOf(w.List3->TextMatrix(row, 1)))) : fs::path();
  }
  // Returns null when no editor opened, so callers must check the result before using it.
  frmCorvistan* Edit() {
    frmShowRoutes& w = Browser();
    w.Command10->click();
    Settle();
    return ui::OpenWindow<frmCorvistan>();
  }
};

}  // namespace

TEST_F(DemoScenarioWindows, TheEditorShowsAndSavesTheDemoScenariosStartTimeAndDate) {
  frmCorvistan* w = Edit();
  ASSERT_NE(w, nullptr);
  // The file holds seconds since midnight and the box shows hours and minutes: 28800 / 3600 = 8,
  // hence "0800".
  EXPECT_EQ(w->Text1Value(3), "0800") << "28800 seconds";
  EXPECT_EQ(w->Text1Value(4), "45");
  EXPECT_EQ(w->Text1Value(5), "14");
  EXPECT_EQ(w->Text1Value(6), "6");
  EXPECT_EQ(w->Text1Value(7), "2024");
  EXPECT_EQ(w->Text1Value(8), "SEASON_SUMMER");
  EXPECT_EQ(w->Text1Value(9), "Kuju");
  EXPECT_TRUE(w->Option2[0]->isChecked());
  const fs::path properties = ScenarioFolder() / "ScenarioProperties.xml";
  {
    // The answer is queued before the save runs, and Remaining() at 0 proves that the success
    // message really appeared.
    ui::Script script;
    script.Answer(ui::vbOK, kSaved);
    w->Command1_Click();
    Settle();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  const std::string saved = TempFolders::ReadFile(properties);
  // The save turns "0800" back into seconds with four decimals. The search starts at ">" so that
  // the attributes of the opening tag do not matter.
  EXPECT_NE(saved.find(">28800.0000</StartTime>"), std::string::npos) << saved;
  EXPECT_NE(saved.find(">14</StartDD>"), std::string::npos);
  EXPECT_NE(saved.find(">2024</StartYYYY>"), std::string::npos);
}

TEST_F(DemoScenarioWindows, AStartTimeTheEditorCannotReadIsShownEmptyAndAMissingElementStopsTheSaveNamingIt) {
  // The properties as the demo once wrote them: the start time before the class, no
  // date, season or weather.
  const fs::path folder = ScenarioFolder();
  std::string text = TempFolders::ReadFile(folder / "ScenarioProperties.xml");
  // Erases from the start of `from` through the end of the first `to` after it, so one call can
  // remove a whole run of neighbouring elements.
  auto cut = [&](const std::string& from, const std::string& to) {
    const size_t a = text.find(from), b = text.find(to, a);
    ASSERT_NE(a, std::string::npos) << from;
    ASSERT_NE(b, std::string::npos) << to;
    text.erase(a, b + to.size() - a);
  };
  const size_t classAt = text.find("<ScenarioClass");
  // 16 is the length of "</ScenarioClass>", so the copy includes the closing tag. It must be taken
  // before the cut below removes the element.
  const std::string classLine = text.substr(classAt, text.find("</ScenarioClass>") + 16 - classAt);
  cut("<ScenarioClass", "</ScenarioClass>");
  cut("<StartDD", "</WeatherBlueprint>");
  // Puts the class back further down, in front of RBlueprintSetPreLoad, which leaves the start
  // time ahead of it.
  text.insert(text.find("<RBlueprintSetPreLoad"), classLine);
  TempFolders::WriteFile(folder / "ScenarioProperties.xml", text);
  // Both files are kept as they stand before the editor opens, to be compared whole after the
  // refused save.
  const std::string bin = TempFolders::ReadFile(folder / "Scenario.bin");

  frmCorvistan* w = Edit();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Text1Value(3), "") << "not read: shown empty, not as midnight";
  EXPECT_EQ(w->Text1Value(5), "");
  {
    ui::Script script;
    // The empty time box stops this first save, so the missing element is not reached yet.
    script.Answer(ui::vbOK, "The time must be in 24hour format, e.g. 0530");
    w->Command1_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // A valid time and a full date take the next save past the time check, to the point where
  // StartDD is missing.
  w->SetText1Value(3, "0900");
  w->SetText1Value(5, "1");
  w->SetText1Value(6, "2");
  w->SetText1Value(7, "2025");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "has no <StartDD> element where the editor writes the box \"Day Month Year\"");
    w->Command1_Click();
    Settle();
    // Exactly one message means that the missing element was not reported again for the other date
    // boxes and that the success text did not follow.
    ASSERT_EQ(script.Shown().size(), 1u) << "told once, and no success";
    EXPECT_NE(script.Shown()[0].text.find(paths::DisplayText(paths::ToInternal(folder / "ScenarioProperties.xml"))),
              std::string::npos)
        << script.Shown()[0].text;
    // A colon followed by a backslash would be a Windows drive path.
    EXPECT_EQ(script.Shown()[0].text.find(":\\"), std::string::npos) << "the file is named natively";
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "ScenarioProperties.xml"), text) << "nothing written";
  // A successful save updates both files, so a refused one must leave Scenario.bin alone too, not
  // just the properties.
  EXPECT_EQ(TempFolders::ReadFile(folder / "Scenario.bin"), bin);
  EXPECT_FALSE(fs::exists(folder / "ScenarioProperties.bak"));
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), w) << "the editor stays open with its edits";
  EXPECT_EQ(w->Text1Value(3), "0900");
}

TEST_F(DemoScenarioWindows, DisplayDetailsReadsTheRoutesEmptyTrackIndexWithoutAnErrorOnEveryOpening) {
  const fs::path index = Program() / "Index" / (std::string(kRoute) + ".txt");
  // The first pass has to build the index; the second finds the empty file already there and must
  // accept it as a finished index.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    frmShowRoutes& browser = Browser();
    {
      ui::Script script;
      script.Answer(ui::vbNo, "Do you wish to include the positions of Loose Consists in this report?");
      // Only the first opening announces the indexing. On the second pass no answer is queued for
      // it, as the existing file is to be used.
      if (opening == 0) script.Answer(ui::vbOK, "About to index this route's tracks.bin file.");
      browser.Command7->click();
      Settle();
      EXPECT_EQ(script.Remaining(), 0u);
    }
    ASSERT_TRUE(fs::exists(index));
    // The file exists but holds 0 bytes, which is the case that the second opening has to read
    // without an error.
    EXPECT_EQ(fs::file_size(index), 0u) << "the demo network names no marker";
    frmScenario* details = ui::OpenWindow<frmScenario>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Text1Value(0), kScenario);
    EXPECT_EQ(details->Text1Value(3), "0800");
    // Closed on each pass so that the next click opens a new details window and reads the index
    // again.
    CloseForGood(details);
    Settle();
  }
}
