// The windows that show one scenario (the editor, the details, the work order) opened
// from a request alone: no program-wide value names the scenario, its route or its
// texts, and what each window shows and writes comes from the request it was handed.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/ScenarioDetailsDemo.h"
#include "scenarios/EditorState.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenarioRequest.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/dlgTips.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/frmScenario.h"
#include "scenarios/frmWorkOrder.h"
#include "shell/EditorFixture.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

// Holds the demo route and its "Quarry work" scenario as native paths, and builds the request each
// window is opened with. The tests hand over that request and nothing else, then compare what the
// window shows or writes with it.
class ScenarioRequests : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    demo::WriteScenarioDetailsCases(Sim());
    StartEditor();
    fs::create_directories(Sim() / "Assets/Kuju/RailSimulator/Environment/Weather");
    route_ = Sim() / "Content" / "Routes" / demo::kDetailsRoute;
    // The scenario is found by its content, not by a folder name. The > and < around the name let
    // it match only as the whole text of an element.
    for (const auto& entry : fs::directory_iterator(route_ / "Scenarios"))
      if (TempFolders::ReadFile(entry.path() / "ScenarioProperties.xml").find(">Quarry work<") != std::string::npos)
        scenario_ = entry.path();
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works with an
    // empty scenario path.
    ASSERT_FALSE(scenario_.empty());
  }
  void TearDown() override {
    CloseForGood(ui::OpenWindow<frmScenario>());
    CloseForGood(ui::OpenWindow<frmWorkOrder>());
    CloseEditor();
  }
  // Closes the editor without its question, keeping every other value.
  static void CloseEditor() {
    CloseForGood(ui::OpenWindow<dlgTips>());
    if (frmCorvistan* w = ui::OpenWindow<frmCorvistan>()) {
      // Has to be cleared before the window is closed, since a scenario marked as changed makes
      // the closing ask its question.
      CorvistanState().ScenarioChanged = false;
      CloseForGood(w);
    }
    Settle();
  }

  // "Quarry work" as the browser hands it over: its files read, its binaries converted.
  ScenarioRequest Request() {
    // Reads and converts the files at each call, so a request carries their state at that moment.
    // Paths go over in the internal form, and the two binaries go over as XML text.
    return {.folder = Internal(scenario_),
            .routeName = demo::kDetailsRouteName,
            .routeFolder = Internal(route_),
            .propertiesText = TempFolders::ReadFile(scenario_ / "ScenarioProperties.xml"),
            .scenarioXml = XmlOf(scenario_ / "Scenario.bin"),
            .networkPropertiesText = XmlOf(scenario_ / "ScenarioNetworkProperties.bin"),
            .includeLooseConsists = true};
  }

  fs::path route_, scenario_;
};

// Each row opens one window, checks it and closes it before the next opens. An ASSERT inside a
// `check` lambda leaves only that lambda, so `close` still runs and the following case starts
// without the window.
TEST_F(ScenarioRequests, EachWindowShowsTheScenarioItWasHanded) {
  struct Case {
    const char* window;
    std::function<void(const ScenarioRequest&)> open;  // answers the questions the opening asks
    std::function<void()> check;                       // what the open window shows
    std::function<void()> close;
  };
  const Case cases[] = {
      {"details",
       [](const ScenarioRequest& r) {
         ui::Script script;
         // Opening the details builds the route's track index and announces it. The origin checked
         // below, "Quarry gate - Quarry portal", comes out of that index.
         script.Answer(ui::vbOK, "About to index this route's tracks.bin file.");
         frmScenario::Open(r);
       },
       [] {
         frmScenario* w = ui::OpenWindow<frmScenario>();
         ASSERT_NE(w, nullptr);
         EXPECT_EQ(w->Text1Value(0), "Quarry work");
         EXPECT_EQ(w->Handed().routeName, demo::kDetailsRouteName);
         bool origin = false, loose = false;
         // Row 0 is skipped, and the flags collect hits over the remaining rows, so the order of
         // the consists does not matter.
         for (long r = 1; r < w->VSFG1->Rows(); ++r) {
           origin |= w->VSFG1->TextMatrix(r, 1) == "Quarry gate - Quarry portal";
           loose |= w->VSFG1->TextMatrix(r, 1) == "Loose Consist";
         }
         EXPECT_TRUE(origin) << "the origin from the route's track index, built from the request's route";
         EXPECT_TRUE(loose) << "the request lists the loose consists";
       },
       [] { CloseForGood(ui::OpenWindow<frmScenario>()); }},
      {"work order", [](const ScenarioRequest& r) { frmWorkOrder::Open(r); },
       [] {
         frmWorkOrder* w = ui::OpenWindow<frmWorkOrder>();
         ASSERT_NE(w, nullptr);
         const std::string text = w->ReportText();
         // rfind with position 0 can match only at the very start, so this demands that the report
         // begins with these lines.
         EXPECT_EQ(text.rfind("Route:- Quarry Line\r\n\r\nScenario:- Quarry work\r\n", 0), 0u) << text;
         EXPECT_NE(text.find("At Location: Town Station\r\n"), std::string::npos) << "the request's network names";
       },
       [] { CloseForGood(ui::OpenWindow<frmWorkOrder>()); }},
      {"editor", [](const ScenarioRequest& r) { frmCorvistan::Open(r); },
       [this] {
         frmCorvistan* w = ui::OpenWindow<frmCorvistan>();
         ASSERT_NE(w, nullptr);
         EXPECT_EQ(w->List1->Rows(), 3);
         // Unlike the details' grid, this list is read from row 0, so its three rows are three
         // entries.
         EXPECT_EQ(w->List1->TextMatrix(0, 0), "Quarry run");
         EXPECT_EQ(CorvistanState().scenario.folder, Internal(scenario_));
         EXPECT_EQ(CorvistanState().scenario.routeFolder, Internal(route_));
       },
       [] { CloseEditor(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    c.open(Request());
    Settle();
    c.check();
    c.close();
    Settle();
  }
}

// Saves through the editor's own button and checks both folders: the handed one gets new files
// with backups, its neighbour stays empty. oldBin is read before the save because Scenario.bak has
// to equal it.
TEST_F(ScenarioRequests, TheEditorSavesIntoTheFolderItWasHandedAndNoOther) {
  // Another scenario folder beside it: the save follows the request.
  const fs::path other = scenario_.parent_path() / "other";
  fs::create_directories(other);
  const std::string oldBin = TempFolders::ReadFile(scenario_ / "Scenario.bin");
  frmCorvistan* w = frmCorvistan::Open(Request());
  ASSERT_NE(w, nullptr);
  Settle();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your Scenario.bin and ScenarioProperties.xml files have been updated.");
    w->Command1->click();
    Settle();
  }
  // The save closes the window, so `w` must not be used from here on.
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
  EXPECT_EQ(TempFolders::ReadFile(scenario_ / "Scenario.bak"), oldBin);
  EXPECT_TRUE(fs::exists(scenario_ / "ScenarioProperties.bak"));
  EXPECT_TRUE(fs::is_empty(other)) << "nothing written where the browser's value pointed";
  EXPECT_EQ(CorvistanState().scenario.xml, "") << "the closing empties the document";
}

// The details' timetable switch changes the editor's scenario when the editor has the
// same scenario open (its save writes it), and only then.
TEST_F(ScenarioRequests, TheTimetableSwitchReachesTheEditorOfTheSameScenarioOnly) {
  // Runs the same switch twice. Only the folder in the editor's request differs in the second
  // pass, while the texts are identical, so the folder is what decides whether two windows hold
  // the same scenario.
  for (const bool sameScenario : {true, false}) {
    SCOPED_TRACE(sameScenario ? "same scenario" : "another scenario");
    shared::ResetToStart(TimetableWarningAccepted);  // each case meets the warning
    ScenarioRequest edited = Request();
    if (!sameScenario) edited.folder = Internal(scenario_.parent_path() / "elsewhere");
    ASSERT_NE(frmCorvistan::Open(edited), nullptr);
    Settle();
    ASSERT_NE(CorvistanState().scenario.xml.find(">0</Timetabled>"), std::string::npos);
    frmScenario* details = nullptr;
    {
      ui::Script script;
      // The indexing message is scripted only while the route has no index file. A second pass
      // that finds the index from the first would otherwise leave an unused answer in the script.
      if (!fs::exists(Program() / "Index" / (std::string(demo::kDetailsRouteName) + ".txt")))
        script.Answer(ui::vbOK, "About to index this route's tracks.bin file.");
      details = frmScenario::Open(Request());
    }
    ASSERT_NE(details, nullptr);
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Changing Scenario type from Standard to Timetable may cause strange effects");
      details->Option2[1]->click();
    }
    EXPECT_EQ(details->ScenarioText().find(">0</Timetabled>"), std::string::npos);
    // Compares two truth values: with the same scenario the 0 must be gone from the editor's XML,
    // with another it must still be there. The details' own text, checked above, changes in both
    // passes.
    EXPECT_EQ(CorvistanState().scenario.xml.find(">0</Timetabled>") == std::string::npos, sameScenario);
    CloseForGood(ui::OpenWindow<frmScenario>());
    CloseEditor();
  }
}

}  // namespace
