/*
 * Drives the scenario browser window and the scenario editor it opens, on a simulator tree written
 * to temporary folders, and checks the result in the grids, in the shared CorvistanState() and in
 * the files on disk. The fixture writes the demo cases, starts the main editor and records program
 * starts instead of making them. A test then opens the browser through the menu entry, lists a
 * route, selects scenario rows and clicks command buttons. A ui::Script holds the expected prompts
 * with their answers in order and has to be in scope while a command runs. Paths kept by the
 * windows use backslashes and are converted before they are compared with native ones.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/frmReport.h"
#include "foundation/SharedState.h"
#include "foundation/UltraBox.h"
#include "platform/Cp1252.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteToolsShared.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/EditorState.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/dlgWeather.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/VehicleEdits.h"
#include "scenarios/frmShowRoutes.h"
#include "scenarios/ScenarioGrids.h"
#include "shell/EditorFixture.h"
#include "shell/frmEditor.h"
#include "support/BuildDirs.h"
#include "support/HoldFirstFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

using routelisting::Rgb;

// Converts Qt text to the Windows-1252 byte string that the std::string literals of these tests
// are compared with.
std::string S8(const QString& text) { return cp1252::FromQString(text); }

// The browser opened from "Edit Scenarios" on the demo's browser route (and the editor's
// route, whose stock the scenarios use), with two routes of the test's own.
class ScenarioBrowserWindow : public EditorTest {
 protected:
  // The demo cases are on disk before the editor starts. Routes a test adds itself can still
  // follow, as long as they are written before Open(), since the browser reads the routes when it
  // is opened.
  void SetUp() override {
    StandardProgram();
    demo::WriteScenarioEditorCases(Sim());
    demo::WriteScenarioBrowserCases(Sim());
    StartEditor();
    // These three texts are matched literally later on: 274 as the browser's window title, 558 as
    // the question before a delete and 559 as the message when a command finds no selected row.
    // Changing one here means changing the expectations too.
    LoadTestLanguage({{274, "Select Route"}, {558, "Delete the selected scenarios?"}, {559, "Select a scenario."}});
    // Each start becomes one string, the program's file name followed by its arguments with a
    // space before each, such as "steam -applaunch 24010". The folder is dropped because it
    // differs from run to run.
    process::SetStartRecorder([this](const std::string& program, const std::vector<std::string>& arguments) {
      started_.push_back(fs::path(program).filename().string());
      for (const std::string& a : arguments) started_.back() += " " + a;
    });
  }
  void TearDown() override {
    // The recorder holds a pointer to this fixture, so it is cleared before the fixture goes away.
    process::SetStartRecorder({});
    if (frmCorvistan* e = ui::OpenWindow<frmCorvistan>()) {
      // A set ScenarioChanged makes the editor ask about unsaved changes when it closes. No script
      // is active here to answer, so the flag is cleared first.
      CorvistanState().ScenarioChanged = false;
      CloseForGood(e);
    }
    if (frmShowRoutes* w = ui::OpenWindow<frmShowRoutes>()) CloseForGood(w);
    if (frmListRS::IsLoaded()) CloseForGood(frmListRS::Instance());
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    Settle();
  }

  // Writes the least a route needs to be listed: a RouteProperties.xml with an identifier, here
  // the folder name, and an English display name. Both go into the XML as they are, so they must
  // not contain markup characters such as an ampersand. With scenariosFolder false the route is
  // listed but has nowhere to look for scenarios.
  void Route(const std::string& folder, const std::string& name, bool scenariosFolder = true) {
    const fs::path route = Sim() / "Content/Routes" / folder;
    TempFolders::WriteFile(route / "RouteProperties.xml",
                           "<cRouteProperties><ID><cGUID><DevString>" + folder +
                               "</DevString></cGUID></ID><DisplayName><Localisation-cUserLocalisedString><English>" +
                               name + "</English></Localisation-cUserLocalisedString></DisplayName></cRouteProperties>");
    if (scenariosFolder) fs::create_directories(route / "Scenarios");
  }

  // Opens the browser as a user does, through the main editor's menu entry, so a disabled entry
  // fails the test as well. The function returns a reference and so has nothing to return when no
  // window appears; the exception ends the test there instead of letting it go on with a null
  // pointer.
  frmShowRoutes& Open() {
    QAction* entry = frmEditor::Get().Entry("mnuCorvistan");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    frmShowRoutes* w = ui::OpenWindow<frmShowRoutes>();
    if (!w) throw std::runtime_error("the scenario browser did not open");
    w->resize(1200, 800);
    QApplication::processEvents();
    return *w;
  }

  static void Press(FlexGrid* grid, long row) { scenariogridtest::Press(grid, row); }
  static long RowNamed(FlexGrid* grid, const std::string& name) { return scenariogridtest::RowNamed(grid, name); }
  // Lists the route shown as `name`.
  static void ListRoute(frmShowRoutes& w, const std::string& name) {
    // Row 0 is the heading, so a listed route has a row of at least 1, and a name that is not
    // found gives -1. The assertion leaves only this helper; the calling test goes on after it.
    const long row = RowNamed(w.List1, name);
    ASSERT_GT(row, 0) << name;
    Press(w.List1, row);
  }
  // Lists the scenario editor's route and selects its tour as a user does; the tour's
  // scenario folder.
  fs::path SelectEditorTour(frmShowRoutes& w) {
    // The press comes before the selection because it is what enables the Edit button; Select()
    // then leaves this one row selected whatever the press did to the selection.
    ListRoute(w, "Scenario Editor Junction");
    Press(w.List3, RowNamed(w.List3, "Editor tour & friends"));
    Select(w, {"Editor tour & friends"});
    const long row = RowNamed(w.List3, "Editor tour & friends");
    // Only the last part of RouteFolder() is used and the rest is rebuilt from Sim(). The window's
    // own path spells the folder "content", while the tree on disk has "Content", which matters on
    // a file system that tells case apart. Column 1 holds the scenario's folder name.
    return Sim() / "Content/Routes" / paths::ToNative(w.RouteFolder()).filename() / "Scenarios" /
           w.List3->TextMatrix(row, 1);
  }
  // Saves in the editor, answering its closing message, and lets it close.
  static void SaveInEditor(frmCorvistan* editor) {
    // The script stays in scope through Settle(), so the closing message finds its answer even
    // when it appears only while events are being processed. Callers fetch the editor again
    // afterwards, since the pointer they passed in belongs to a closed window.
    ui::Script script;
    script.Answer(ui::vbOK, "Your Scenario.bin and ScenarioProperties.xml files have been updated.");
    editor->Command1->click();
    Settle();
  }
  // Selects exactly the scenario rows named.
  static void Select(frmShowRoutes& w, const std::vector<std::string>& names) {
    // The grid keeps several rows selected at once, so the old selection is cleared first. An
    // empty list of names therefore means "nothing selected", which the tests use for the messages
    // about a missing selection.
    for (long r = 1; r < w.List3->Rows(); ++r) w.List3->SetIsSelected(r, false);
    for (const std::string& name : names) {
      const long row = RowNamed(w.List3, name);
      ASSERT_GT(row, 0) << name;
      w.List3->SetIsSelected(row, true);
    }
  }
  static std::vector<std::string> Names(FlexGrid* grid) {
    std::vector<std::string> out;
    for (long r = 1; r < grid->Rows(); ++r) out.push_back(grid->TextMatrix(r, 0));
    return out;
  }
  // The Scenarios folder of the demo's browser route, in native form. FolderOf() builds on it, so
  // that helper is right only while this route is the one listed.
  fs::path Browser() const { return Sim() / "Content/Routes" / demo::kBrowserRoute / "Scenarios"; }
  // The scenario folder of a listed row.
  fs::path FolderOf(frmShowRoutes& w, const std::string& name) const {
    // The folder is looked up through the row now shown, so it has to be fetched before a command
    // deletes the scenario or another route is listed. A name that is not listed gives an empty
    // path.
    const long row = RowNamed(w.List3, name);
    return row > 0 ? Browser() / w.List3->TextMatrix(row, 1) : fs::path();
  }
  // Opens the browser and lists the demo's browser route.
  frmShowRoutes& OpenBrowserRoute() {
    frmShowRoutes& w = Open();
    ListRoute(w, "Voies de garage du navigateur");
    return w;
  }

  // One entry per program start, in order; it stays empty when a command stops before starting
  // anything.
  std::vector<std::string> started_;
};

}  // namespace

// Four routes of the test's own cover the cases: Beta and Alpha are named against their folder
// order, Gamma has no Scenarios folder and Delta has an empty one. The fifth folder has no
// RouteProperties.xml and must not be listed, so with the two demo routes the count is 4 + 2 = 6.
TEST_F(ScenarioBrowserWindow, EditScenariosListsTheRoutesByNameAndAPressListsOneRoute) {
  Route("a-folder-beta", "Beta");
  Route("b-folder-alpha", "Alpha");
  Route("c-no-scenarios", "Gamma", false);
  Route("d-empty", "Delta");
  fs::create_directories(Sim() / "Content/Routes/e-no-properties");
  frmShowRoutes& w = Open();
  EXPECT_EQ(S8(w.windowTitle()), "Select Route");
  EXPECT_TRUE(w.List1->ColHidden(2));
  EXPECT_TRUE(w.List3->ColHidden(2));
  EXPECT_EQ(Names(w.List1), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma", "Scenario Editor Junction",
                                                      "Voies de garage du navigateur"}));
  EXPECT_EQ(S8(w.Label6->text()), "6");
  // Beta was found before Alpha: the hidden index keeps the folder order.
  const long alpha = std::stol(w.List1->TextMatrix(1, 2)), beta = std::stol(w.List1->TextMatrix(2, 2));
  // Sorting by name puts Alpha in row 1 and Beta in row 2, but "a-folder-beta" was found just
  // before "b-folder-alpha". Alpha's index is thus one higher than Beta's, which shows that the
  // column does not simply number the sorted rows.
  EXPECT_EQ(beta + 1, alpha);
  EXPECT_EQ(w.List1->TextMatrix(1, 1), "b-folder-alpha");
  // Edit and Revert stay disabled until a scenario row has been pressed. Tests that click them
  // press a row first, because selecting rows from code is not enough.
  EXPECT_FALSE(w.Command10->isEnabled());
  EXPECT_FALSE(w.Command3->isEnabled());

  ListRoute(w, "Voies de garage du navigateur");
  EXPECT_EQ(w.RouteName(), "Voies de garage du navigateur");
  // The window keeps its paths with backslashes on every platform, so other tests pass them
  // through paths::ToNative() before comparing them with files.
  EXPECT_EQ(w.RouteFolder(), folders_.Simulator() + "\\content\\Routes\\" + demo::kBrowserRoute);
  const std::vector<std::string> listed = Names(w.List3);
  EXPECT_EQ(S8(w.Label8->text()), std::to_string(listed.size()));
  // Sorted by name; the name after CR LF is shown without them; a folder without
  // properties or without an identifier is not listed.
  EXPECT_EQ(listed.front(), "Career: coal to the port");
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Name after a line break"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "No identifier"), listed.end());
  // The delete test relies on this number too: it removes two of these twelve scenarios and
  // expects ten rows.
  EXPECT_EQ(listed.size(), 12u);
  // The colour tells the kind of scenario: red for career, blue for free roam, green for quick
  // drive, magenta for timetabled and cyan for a Workshop download, whose identifier may be
  // spelled "ID" or "Id". An identifier of 0 counts as no download, so that row is black like an
  // ordinary scenario.
  const struct {
    const char* name;
    uint32_t colour;
  } colours[] = {{"Career: coal to the port", Rgb(255, 0, 0)},     {"Sidings shunt", Rgb(0, 0, 0)},
                 {"Free roam of the sidings", Rgb(0, 0, 255)},     {"Quick Drive sidings", Rgb(0, 255, 0)},
                 {"Timetabled trip", Rgb(255, 0, 255)},            {"Workshop download (ID)", Rgb(0, 255, 255)},
                 {"Workshop download (Id)", Rgb(0, 255, 255)},     {"Workshop identifier 0", Rgb(0, 0, 0)}};
  for (const auto& c : colours) {
    const long row = RowNamed(w.List3, c.name);
    ASSERT_GT(row, 0) << c.name;
    EXPECT_EQ(w.List3->CellForeColor(row, 0), c.colour) << c.name;
    EXPECT_EQ(w.List3->CellForeColor(row, 1), w.List3->CellForeColor(1, 1)) << "only the name is coloured";
    EXPECT_NE(w.List3->TextMatrix(row, 3).find(" MB"), std::string::npos) << c.name;
  }
  // The hidden index finds each row's folder in the shared lists.
  for (long r = 1; r < w.List3->Rows(); ++r)
    EXPECT_EQ(ScenarioListText(std::stol(w.List3->TextMatrix(r, 2))), w.List3->TextMatrix(r, 1));

  // A press below the rows lists nothing; a route without a Scenarios folder says so; a
  // route without scenarios leaves the list empty with a message.
  Press(w.List1, -1);
  EXPECT_EQ(Names(w.List3), listed);
  ListRoute(w, "Gamma");
  // Here the message is a row of the grid and not a prompt, so no script is needed. A Scenarios
  // folder that exists but is empty, as for Delta below, gives a message box and an empty grid
  // instead.
  EXPECT_EQ(Names(w.List3), (std::vector<std::string>{"No Scenarios folder found"}));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No Scenarios were found for this route.");
    ListRoute(w, "Delta");
  }
  EXPECT_TRUE(Names(w.List3).empty());
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No Scenarios were found for this route.");
    ListRoute(w, "Alpha");
  }
  // The route pressed becomes the current one even though it had no scenarios to list.
  EXPECT_EQ(w.RouteName(), "Alpha");
}

TEST_F(ScenarioBrowserWindow, EditSelectedScenarioHandsTheScenarioToTheEditor) {
  frmShowRoutes& w = OpenBrowserRoute();
  Press(w.List3, RowNamed(w.List3, "Career: coal to the port"));
  ASSERT_TRUE(w.Command10->isEnabled());
  ASSERT_TRUE(w.Command3->isEnabled());
  EXPECT_TRUE(w.Command7->isEnabled());
  EXPECT_TRUE(w.Command12->isEnabled());
  Select(w, {"Career: coal to the port"});
  // The main editor's work file of the same name stays: the browser converts in its own folder.
  const fs::path editorsWork = Program() / "TempFiles" / "Editor" / "Scenario.xml";
  // A marker text is put where the main editor would keep its own work file. If the browser
  // converted into the same folder, the hand-over would overwrite it and the comparison below
  // would fail.
  TempFolders::WriteFile(editorsWork, "another window's");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This is a Career Scenario and may not work if edited.");
    w.Command10->click();
  }
  frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(TempFolders::ReadFile(editorsWork), "another window's");
  EXPECT_NE(TempFolders::ReadFile(Program() / "TempFiles" / frmShowRoutes::kWorkFolder / "Scenario.xml")
                .find("Morning pick-up"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Scenario.xml")) << "nothing loose in TempFiles";
  EXPECT_EQ(paths::ToNative(w.LastScenarioFolder()), FolderOf(w, "Career: coal to the port"));
  EXPECT_NE(CorvistanState().scenario.xml.find("Morning pick-up"), std::string::npos);
  // The class name is looked for in the properties now and must be gone after the next scenario is
  // opened. That shows that the properties are replaced together with the scenario's XML.
  EXPECT_NE(CorvistanState().scenario.properties.find("eCareerScenarioClass"), std::string::npos);
  EXPECT_EQ(editor->List1->Rows(), 1) << "the editor lists the handed-over consist";

  // Another scenario while the editor holds unsaved changes: its closing question
  // decides, and kept open nothing is handed over.
  CorvistanState().ScenarioChanged = true;
  // Only the selection changes here. LastScenarioFolder() moves when a hand-over really goes
  // ahead, so after the answer No it still names the career scenario.
  Select(w, {"Sidings shunt"});
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You have made changes to this Scenario");
    w.Command10->click();
  }
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), editor);
  EXPECT_EQ(paths::ToNative(w.LastScenarioFolder()), FolderOf(w, "Career: coal to the port"));
  {
    ui::Script script;
    script.Answer(ui::vbYes, "You have made changes to this Scenario");
    w.Command10->click();
  }
  // The window is looked up again instead of being compared with the old pointer: the answer Yes
  // closed the first editor and the browser opened another one.
  ASSERT_NE(ui::OpenWindow<frmCorvistan>(), nullptr);
  EXPECT_EQ(paths::ToNative(w.LastScenarioFolder()), FolderOf(w, "Sidings shunt"));
  EXPECT_EQ(CorvistanState().scenario.properties.find("eCareerScenarioClass"), std::string::npos);

  // A scenario whose Scenario.bin is still packed opens nothing and names the file.
  CorvistanState().ScenarioChanged = false;
  // With ScenarioChanged cleared the open editor closes without a question, so the only prompt to
  // script is the one naming the missing Scenario.bin.
  Select(w, {"Still packed"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, paths::DisplayText(paths::ToInternal(FolderOf(w, "Still packed") / "Scenario.bin")));
    w.Command10->click();
  }
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr) << "the editor closed for the new scenario, which opened none";
  // No row selected: the lookup says so.
  Select(w, {});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Select a scenario.");
    w.Command10->click();
  }
}

TEST_F(ScenarioBrowserWindow, ANewStartTimeAndWeatherSavedInTheEditorAreThereWhenItOpensAgain) {
  frmShowRoutes& w = Open();
  const fs::path folder = SelectEditorTour(w);
  // Taken before the editor saves, to show below that Scenario.bak holds exactly the bytes
  // Scenario.bin had before.
  const std::string oldBin = TempFolders::ReadFile(folder / "Scenario.bin");
  w.Command10->click();
  frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text1Value(3), "0930");
  editor->SetText1Value(3, "1015");
  editor->Check1->setChecked(true);
  {
    // The answer is set up before the click because the click is what opens the dialog; the
    // function then runs on the shown dialog, picks the weather file and accepts it.
    WhenShown<dlgWeather> answer([](dlgWeather& d) {
      d.File1->SetFileName("Storm.bin");
      d.OKButton_Click();
    });
    editor->Command3_Click();
  }
  SaveInEditor(editor);
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
  EXPECT_EQ(TempFolders::ReadFile(folder / "Scenario.bak"), oldBin);
  EXPECT_TRUE(fs::exists(folder / "ScenarioProperties.bak"));

  Select(w, {"Editor tour & friends"});
  w.Command10->click();
  editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text1Value(3), "1015");
  // The scenario refers to the weather by a relative name ending in .xml, although the file picked
  // in the dialog was Storm.bin.
  EXPECT_EQ(editor->Text1Value(11), "Weather\\Storm.xml");
  EXPECT_EQ(editor->List1->Rows(), 4);
  const size_t driven = CorvistanState().scenario.xml.find("<StartTime");
  // Start times are stored in seconds since midnight: 10:15 is 10 * 3600 + 15 * 60 = 36900, and
  // 09:30 was 34200. The search for '>' skips any attributes of the first StartTime element, and
  // the six characters include the '<' of the closing tag so that a longer number cannot match.
  EXPECT_EQ(CorvistanState().scenario.xml.substr(CorvistanState().scenario.xml.find('>', driven) + 1, 6), "36900<")
      << "the driven consist (09:30) moved with the scenario (09:30 to 10:15)";
}

// A scenario begins with a control record its XML cannot show: the scenario the browser
// hands the editor is saved back with it, so with nothing in it changed Scenario.bin
// comes back byte for byte.
TEST_F(ScenarioBrowserWindow, TheEditorsSaveKeepsTheScenariosControlRecord) {
  frmShowRoutes& w = Open();
  const fs::path folder = SelectEditorTour(w);
  // The length 5 must be given because the record contains zero bytes; a string built from the
  // literal alone would end at the first one and be empty. Encoding the decoded text again with
  // these bytes gives a file that differs from the demo's in its kept record.
  const std::string withRecord = serz::Encode(serz::Decode(TempFolders::ReadFile(folder / "Scenario.bin")),
                                              serz::Kept{std::string("\x00\x84\x06\x00\x00", 5)});
  // Written before the Edit click, because the record reaches the editor only through the file
  // read at the hand-over.
  TempFolders::WriteFile(folder / "Scenario.bin", withRecord);
  w.Command10->click();
  frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  SaveInEditor(editor);
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
  EXPECT_EQ(TempFolders::ReadFile(folder / "Scenario.bak"), withRecord);
  EXPECT_EQ(TempFolders::ReadFile(folder / "Scenario.bin"), withRecord);
}

TEST_F(ScenarioBrowserWindow, DetailsAndWorkOrderHandOversSetTheirOwnState) {
  frmShowRoutes& w = OpenBrowserRoute();
  int shown = 0;
  ScenarioRequest handed;  // what the last hand-over gave its window
  // Takes the place of the window a hand-over opens. The counter shows whether a window would have
  // opened, and the copied request shows what it would have been given.
  const auto show = [&](const ScenarioRequest& request) {
    ++shown;
    handed = request;
  };
  Select(w, {"Career: coal to the port"});
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Do you wish to include the positions of Loose Consists in this report?");
    w.HandOver(frmShowRoutes::HandOverKind::Details, show);
  }
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(handed.includeLooseConsists);
  EXPECT_FALSE(handed.stockListBuilt);
  {
    ui::Script script;  // no career warning outside the editor's hand-over
    w.HandOver(frmShowRoutes::HandOverKind::WorkOrder, show);
  }
  EXPECT_EQ(shown, 2);
  EXPECT_NE(handed.networkPropertiesText.find("Port sidings"), std::string::npos);
  Select(w, {"Sidings shunt"});
  w.HandOver(frmShowRoutes::HandOverKind::WorkOrder, show);
  // The previous request held the career scenario's network properties, so an empty text shows
  // that they are not carried over to a scenario that has none.
  EXPECT_EQ(handed.networkPropertiesText, "") << "a scenario without network properties hands over none";
  // Details of a packed scenario: the question, then the message, and no window.
  Select(w, {"Still packed"});
  const std::string before = handed.scenarioXml;
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Loose Consists")
        .Answer(ui::vbOK, "There is no Scenario.bin file found for this scenario\r\nit may still be packed in the .ap file");
    w.HandOver(frmShowRoutes::HandOverKind::Details, show);
  }
  // The three calls so far are the career details and two work orders. The packed scenario adds
  // none, so `handed` still holds the second work order, with no loose consists and its scenario
  // text unchanged.
  EXPECT_EQ(shown, 3);
  EXPECT_FALSE(handed.includeLooseConsists);
  EXPECT_EQ(handed.scenarioXml, before);

  // The editor's own scenario: details take the editor's texts, not a re-read.
  Press(w.List3, 1);  // enables Edit
  Select(w, {"Sidings shunt"});
  w.Command10->click();
  ASSERT_NE(ui::OpenWindow<frmCorvistan>(), nullptr);
  // The marker exists only in memory and not in Scenario.bin, so finding it in the request shows
  // that the text came from the open editor.
  CorvistanState().scenario.xml += "<!-- edited in the editor -->";
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Loose Consists");
    w.HandOver(frmShowRoutes::HandOverKind::Details, show);
  }
  EXPECT_EQ(shown, 4);
  EXPECT_NE(handed.scenarioXml.find("edited in the editor"), std::string::npos);
  EXPECT_NE(ui::OpenWindow<frmCorvistan>(), nullptr);
}

TEST_F(ScenarioBrowserWindow, SavedCopiesAreKeptAndPutBackAndTheSimulatorStarts) {
  frmShowRoutes& w = OpenBrowserRoute();
  const fs::path folder = FolderOf(w, "Sidings shunt");
  // The contents of the two files are kept to follow them through the copies: CurrentSave.bin goes
  // from `save` to `kept`, back to `save` and finally to `kept` again.
  const std::string save = TempFolders::ReadFile(folder / "CurrentSave.bin");
  const std::string kept = TempFolders::ReadFile(folder / "Before the junction.bin");
  // Before any saved copies are shown the file commands touch nothing.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Show the saved copies of a scenario first");
    w.Command5->click();
  }
  Select(w, {"Sidings shunt"});
  w.Command15->click();
  EXPECT_EQ(paths::ToNative(w.LastScenarioFolder()), folder);
  // Three files are listed although a checksum file lies beside "Before the junction.bin"; the
  // list shows the .bin files and leaves the .MD5 files out.
  ASSERT_EQ(w.File2->ListCount(), 3);
  EXPECT_EQ(w.File2->List(0), "Before the junction.bin");
  EXPECT_EQ(w.File2->List(1), "CurrentSave.bin");
  EXPECT_EQ(w.File2->List(2), "Scenario.bin");

  // Save As: ".bin" added and the checksum kept beside; empty and unsafe names do nothing.
  {
    ui::Script script;
    // Three inputs for the three clicks below. The empty name, as after a cancelled input, ends
    // quietly, so only the name that leaves the folder needs an answer to a message. Just one file
    // is added, and the list grows from 3 to 4.
    script.Input("At the junction", "Save CurrentSave.bin as").Input("").Input("..\\..\\Scenario");
    script.Answer(ui::vbOK, "cannot be the name of a saved copy");
    for (int i = 0; i < 3; ++i) w.Command4->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "At the junction.bin"), save);
  EXPECT_TRUE(fs::exists(folder / "At the junction.bin.MD5"));
  EXPECT_EQ(w.File2->ListCount(), 4);
  // This is the file that would appear if the extension were added to an empty name.
  EXPECT_FALSE(fs::exists(folder / ".bin"));
  EXPECT_FALSE(fs::exists(Browser() / "Scenario.bin"));

  // Overwrite with CurrentSave.bin itself, or nothing selected, is refused.
  ASSERT_TRUE(w.File2->SetFileName("CurrentSave.bin"));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Select a saved copy other than CurrentSave.bin first.");
    w.Command5->click();
  }
  ASSERT_TRUE(w.File2->SetFileName("Before the junction.bin"));
  {
    ui::Script script;
    script.Answer(ui::vbNo, "This operation will delete your CurrentSave.bin file for this Scenario and replace it");
    w.Command5->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "CurrentSave.bin"), save);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "with the selected file. Proceed?");
    w.Command5->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "CurrentSave.bin"), kept);
  // The checksum is copied along with the save, since the one beside CurrentSave.bin has to belong
  // to its present contents.
  EXPECT_EQ(TempFolders::ReadFile(folder / "CurrentSave.bin.MD5"),
            TempFolders::ReadFile(folder / "Before the junction.bin.MD5"));
  // A copy without checksum leaves none.
  fs::remove(folder / "At the junction.bin.MD5");
  ASSERT_TRUE(w.File2->SetFileName("At the junction.bin"));
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Proceed?");
    w.Command5->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "CurrentSave.bin"), save);
  // Keeping the checksum of the replaced save would leave one that does not match the new
  // contents, so it is removed when the chosen copy has none.
  EXPECT_FALSE(fs::exists(folder / "CurrentSave.bin.MD5"));

  // Run with a copy selected: asked, the copy becomes the save, then Steam (here the
  // desktop's, found on no search path: a message, nothing started).
  const QByteArray path = qgetenv("PATH");
  fs::create_directories(folders_.Root() / "bin");
  // The search path is cut down to one empty folder of the test's own, so a Steam installed on the
  // machine cannot be found and the result does not depend on where the test runs.
  qputenv("PATH", QByteArray::fromStdString((folders_.Root() / "bin").string()));
  ASSERT_TRUE(w.File2->SetFileName("Before the junction.bin"));
  {
    ui::Script script;
    script.Answer(ui::vbYes, "This operation will delete your CurrentSave.bin file for this Scenario.")
        .Answer(ui::vbOK, "Steam was not found");
    w.Command6->click();
  }
  // The copy is put back before Steam is looked for, so the save has changed even though nothing
  // could be started.
  EXPECT_EQ(TempFolders::ReadFile(folder / "CurrentSave.bin"), kept);
  EXPECT_TRUE(started_.empty());
  TempFolders::WriteFile(folders_.Root() / "bin/steam", "#!/bin/sh\n");
  fs::permissions(folders_.Root() / "bin/steam", fs::perms::owner_all);
  w.File2->SetPath("");  // nothing listed: the simulator starts at once
  {
    ui::Script script;
    w.Command6->click();
  }
  // The environment belongs to the whole process, so the old search path is put back for the tests
  // that follow.
  qputenv("PATH", path);
  EXPECT_EQ(started_, (std::vector<std::string>{"steam -applaunch 24010"}));
}

// A saved-copy command in a scenario folder that may not be written to: an ordinary
// message names the file and the system's reason, nothing is logged as unexpected, and
// the files stay as they were.
TEST_F(ScenarioBrowserWindow, ASavedCopyCommandRefusedByAReadOnlyFolderIsToldAndNotLogged) {
  frmShowRoutes& w = OpenBrowserRoute();
  const fs::path folder = FolderOf(w, "Sidings shunt");
  Select(w, {"Sidings shunt"});
  w.Command15->click();
  ASSERT_EQ(w.File2->ListCount(), 3);
  // Each case names the file that must be mentioned in the message and stay unchanged. Its
  // function queues the prompts and clicks the button. The last Answer has no text because that
  // message is examined in detail in the loop below.
  const struct {
    const char* command;
    fs::path file;  // the file the command was to write
    bool fileReadOnly;  // a file the user may not write (else rewritten in place where the folder refuses)
    std::function<void(ui::Script&)> run;
  } cases[] = {
      {.command = "Save CurrentSave.bin as",
       .file = folder / "At the junction.bin",
       .fileReadOnly = false,
       .run =
           [&](ui::Script& script) {
             script.Input("At the junction", "Save CurrentSave.bin as").Answer(ui::vbOK);
             w.Command4->click();
           }},
      {.command = "Put a saved copy back as CurrentSave.bin",
       .file = folder / "CurrentSave.bin",
       .fileReadOnly = true,
       .run =
           [&](ui::Script& script) {
             ASSERT_TRUE(w.File2->SetFileName("Before the junction.bin"));
             script.Answer(ui::vbYes, "Proceed?").Answer(ui::vbOK);
             w.Command5->click();
           }},
  };
  // Permission bits do not hold back a privileged user, so a test run as root would write into the
  // locked folder after all. The tree is handed over once, before any folder is locked.
  GiveTreeToUnprivilegedUser(folders_.Root());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // "(none)" stands for a file that does not exist, so the same comparison afterwards covers
    // both cases: no copy was created, and the existing save was not altered.
    const std::string before = fs::exists(c.file) ? TempFolders::ReadFile(c.file) : std::string("(none)");
    // Removing the log before each case means that a file found afterwards was written by that
    // case.
    fs::remove(Program() / "Errors.txt");
    if (c.fileReadOnly) fs::permissions(c.file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    {
      // The folder is locked only for this block. The script is declared after it and so is
      // destroyed first, while the folder is still locked.
      ReadOnlyFolder locked(folder);
      ui::Script script;
      c.run(script);
      EXPECT_EQ(script.Remaining(), 0u);
      ASSERT_FALSE(script.Shown().empty());
      // The refusal is the last prompt shown; the ones before it are the input box or the question
      // that belongs to the command.
      const ui::ShownPrompt& told = script.Shown().back();
      EXPECT_EQ(told.title, ui::kProgramTitle) << told.text;
      EXPECT_NE(told.text.find(paths::DisplayText(Internal(c.file))), std::string::npos) << told.text;
      EXPECT_NE(told.text.find("Permission denied"), std::string::npos) << told.text;
      EXPECT_EQ(told.text.find("Error: #"), std::string::npos) << told.text;
    }
    EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
    EXPECT_EQ(fs::exists(c.file) ? TempFolders::ReadFile(c.file) : std::string("(none)"), before);
  }
}

TEST_F(ScenarioBrowserWindow, RevertDeleteAndInvalidScenarios) {
  frmShowRoutes& w = OpenBrowserRoute();
  const fs::path edited = FolderOf(w, "Edited three times");
  // Scenario.bak is the oldest of the three backups, the scenario before its first edit. Revert
  // brings back this one and not the newer .bak1 or .bak2, and then removes all three.
  const std::string first = TempFolders::ReadFile(edited / "Scenario.bak");
  Press(w.List3, 1);  // enables Revert
  ASSERT_TRUE(w.Command3->isEnabled());
  Select(w, {});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Select a scenario.");
    w.Command3->click();
  }
  // Both deselected; the last in the grid's order is reverted.
  Select(w, {"Edited three times", "Career: coal to the port"});
  // The order in which the names were selected does not matter. "Career: coal to the port" is in
  // row 1 and "Edited three times" further down, so the latter is reverted.
  w.Command3->click();
  EXPECT_EQ(TempFolders::ReadFile(edited / "Scenario.bin"), first);
  for (const char* gone : {"Scenario.bak", "Scenario.bak1", "Scenario.bak2"}) EXPECT_FALSE(fs::exists(edited / gone));
  EXPECT_EQ(w.List3->SelectedRows(), 0) << "every selected row is deselected";

  // Delete: No changes nothing; Yes deletes the selected folders and lists again.
  const fs::path timetable = FolderOf(w, "Timetabled trip");
  const fs::path quickDrive = FolderOf(w, "Quick Drive sidings");
  Select(w, {"Timetabled trip", "Quick Drive sidings"});
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Delete the selected scenarios?");
    w.Command8->click();
  }
  EXPECT_TRUE(fs::exists(timetable));
  // Answering No keeps the selection, so the second click asks about the same two scenarios
  // without selecting them again.
  EXPECT_EQ(w.List3->SelectedRows(), 2);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Delete the selected scenarios?");
    w.Command8->click();
  }
  EXPECT_FALSE(fs::exists(timetable));
  EXPECT_FALSE(fs::exists(quickDrive));
  EXPECT_EQ(RowNamed(w.List3, "Timetabled trip"), -1);
  // Rows() includes the heading, so one is taken off: twelve scenarios less the two deleted leave
  // ten.
  EXPECT_EQ(w.List3->Rows() - 1, 10);
  const fs::path last = paths::ToNative(w.LastScenarioFolder());
  EXPECT_TRUE(last == timetable || last == quickDrive) << "names the last folder deleted";

  // The folder without properties: shown with its native path in the result grid, whose
  // "Delete Selected Folders" deletes what the listing recorded.
  ASSERT_EQ(w.InvalidFolders().size(), 1u);
  const fs::path invalid = paths::ToNative(w.InvalidFolders()[0]);
  ASSERT_TRUE(fs::is_directory(invalid));
  bool checked = false;
  // The click on Command13 does not return until the result window is closed. The work on that
  // window is therefore queued beforehand and runs from the event loop while it is open; `checked`
  // shows afterwards that it did run.
  QTimer::singleShot(0, [&] {
    frmListRS* list = frmListRS::Instance();
    checked = true;
    list->Form_Activate();  // as the window does when it becomes active
    EXPECT_FALSE(list->Command12->isHidden());
    // The heading and one row, for the single invalid folder the listing recorded.
    ASSERT_EQ(list->List1->Rows(), 2);
    EXPECT_EQ(list->List1->TextMatrix(1, 0), paths::DisplayText(w.InvalidFolders()[0]));
    list->List1->SetIsSelected(1, true);
    {
      ui::Script script;
      script.Answer(ui::vbOK, "If you do not have a back-up")
          .Answer(ui::vbOK, "All selected folders have been deleted.");
      list->Command12->click();
      ASSERT_EQ(script.Shown().size(), 2u);
      EXPECT_EQ(script.Shown()[0].text,
                "If you do not have a back-up of the folder you are about to alter, I suggest\r\n"
                "you make one before carrying out this procedure!")
          << "the question is the two lines of the back-up advice alone";
      EXPECT_EQ(script.Shown()[0].style, ui::vbOKCancel + ui::vbExclamation);
    }
    EXPECT_TRUE(list->Command12->isHidden()) << "hidden when the deletion ends";
    // Closing the result window is what lets the click on Command13 below return.
    list->close();
  });
  w.Command13->click();
  EXPECT_TRUE(checked);
  EXPECT_FALSE(fs::exists(invalid));
  EXPECT_TRUE(fs::exists(FolderOf(w, "Sidings shunt")));
}

// A delete of many scenarios works its folders off the window's thread; an Abort (a
// close of the window) ends it between folders: the folder reached is gone, the others
// are listed again.
TEST_F(ScenarioBrowserWindow, ALongDeleteRunsOffTheWindowsThreadAndAnAbortEndsItBetweenFolders) {
  constexpr int kWalk = 20;  // more than a walk worked in place
  std::vector<std::string> names;
  for (int i = 0; i < kWalk; ++i) {
    demo::EditorProperties p;
    // Starting at 10 gives each number two digits, so the order by name is also the numeric order,
    // walk-10 to walk-29, and the first folder reached is known to be walk-10.
    p.devString = "walk-" + std::to_string(10 + i);
    p.displayName = {"Walk " + std::to_string(10 + i)};
    names.push_back(p.displayName[0]);
    TempFolders::WriteFile(Browser() / p.devString / "ScenarioProperties.xml", demo::EditorScenarioProperties(p));
  }
  frmShowRoutes& w = OpenBrowserRoute();
  Select(w, names);
  HoldFirstFile hold;
  // The hook is called from the deleting thread once a folder is done. It holds the work at the
  // first folder and has it aborted there, so the test does not depend on how fast the folders are
  // deleted.
  w.DeleteFolderDone = hold.Hook();
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Delete the selected scenarios?");
    w.Command8->click();
  }
  // The hook refers to the local `hold`, so it is taken out of the window before that object goes
  // out of scope.
  w.DeleteFolderDone = nullptr;
  EXPECT_TRUE(hold.Aborted());
  // A default thread id would mean that the hook was not called; the next check then tells the
  // worker from the window's thread.
  EXPECT_NE(hold.Worker(), std::thread::id());
  EXPECT_NE(hold.Worker(), std::this_thread::get_id()) << "the folders are deleted off the window's thread";
  EXPECT_FALSE(fs::exists(Browser() / "walk-10"));
  EXPECT_EQ(paths::ToNative(w.LastScenarioFolder()), Browser() / "walk-10");
  EXPECT_EQ(RowNamed(w.List3, "Walk 10"), -1);
  // Starts at 1 because walk-10 is the one folder deleted; the other nineteen must be on disk and
  // in the new listing.
  for (int i = 1; i < kWalk; ++i) {
    EXPECT_TRUE(fs::exists(Browser() / ("walk-" + std::to_string(10 + i)))) << i;
    EXPECT_GT(RowNamed(w.List3, names[i]), 0) << names[i];
  }
}

TEST_F(ScenarioBrowserWindow, CommandsActOnTheRowsShownAfterAnotherWindowRebuiltTheSharedLists) {
  frmShowRoutes& w = OpenBrowserRoute();
  const fs::path shunt = FolderOf(w, "Sidings shunt");
  // Another window's listing replaces the shared arrays the "Index" column pointed into.
  ScenarioListText.ReDim(0, 1);
  // The entry ".." makes a wrong lookup show itself: joined to the Scenarios folder it names the
  // route folder, and deleting that would take the whole Scenarios folder with it. The last check
  // of this test would then fail.
  ScenarioListText(0) = "..";
  ScenarioListText(1) = "elsewhere";
  Select(w, {"Sidings shunt"});
  w.Command15->click();
  EXPECT_EQ(paths::ToNative(w.LastScenarioFolder()), shunt);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Delete the selected scenarios?");
    w.Command8->click();
  }
  EXPECT_FALSE(fs::exists(shunt));
  EXPECT_TRUE(fs::exists(Browser()));
}

namespace {

// The editor opened on the demo's standard scenario with the demo's freight stock found
// and "HTA hopper" pressed, and the driven consist's coal wagon selected.
frmCorvistan* EditorWithHtaChosen(frmShowRoutes& w, const std::string& simulator) {
  // Expects a browser in which a scenario has been pressed and selected, since otherwise the Edit
  // button is disabled or finds no row. Returns null when no editor opened, which the callers
  // check.
  w.Command10->click();
  frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  if (!editor) return nullptr;
  // The editor takes the folder in the backslash form, which is why callers pass the simulator
  // path through Internal(). Folder and option are set before Command6, whose search fills List3.
  editor->Dir2->SetPath(simulator + "\\Assets\\Veldane\\StockDemo\\RailVehicles\\Freight");
  editor->Option1[4]->setChecked(true);
  editor->Command6->click();
  for (int i = 0; i < editor->List3->count(); ++i) {
    if (S8(editor->List3->item(i)->text()) != "HTA hopper") continue;
    editor->List3->setCurrentRow(i);
    editor->List3->item(i)->setSelected(true);
    // Changing the selection from code sends no mouse press, so the handler that reacts to one is
    // called directly.
    editor->List3_MouseDown();
  }
  // The editor's consist list has no heading row, unlike the browser's grids, so the first consist
  // is row 0.
  editor->List1->SetIsSelected(0, true);
  editor->List1_Click();
  editor->VSG2->SetSelected(2, true);
  return editor;
}

TEST_F(ScenarioBrowserWindow, AWagonFoundInTheDemoSwappedInAndSavedShowsWhenTheScenarioOpensAgain) {
  // The preload list's entry template.
  fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  frmShowRoutes& w = Open();
  ListRoute(w, "Scenario Editor Junction");
  Press(w.List3, RowNamed(w.List3, "Editor tour & friends"));
  Select(w, {"Editor tour & friends"});
  frmCorvistan* editor = EditorWithHtaChosen(w, Internal(Sim()));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->VSG2->ItemText(), "Coal wagon");
  {
    ui::Script script;
    // Both answers are queued at once and used in the order of the clicks: the swap tells that it
    // takes effect on saving, and only the save afterwards writes the files.
    script.Answer(ui::vbOK, "Your Consist's Rolling-Stock information will be updated once you save changes.");
    script.Answer(ui::vbOK, "Your Scenario.bin and ScenarioProperties.xml files have been updated.");
    editor->Command10->click();
    editor->Command1->click();
    Settle();
  }
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
  Select(w, {"Editor tour & friends"});
  w.Command10->click();
  editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  // The reopened editor is a new window, so the consist and the vehicle have to be selected again
  // before the name can be read.
  editor->List1->SetIsSelected(0, true);
  editor->List1_Click();
  editor->VSG2->SetSelected(2, true);
  EXPECT_EQ(editor->VSG2->ItemText(), "HTA hopper");
  EXPECT_NE(CorvistanState().scenario.properties.find(">StockDemo<"), std::string::npos) << "its product is preloaded";
}

TEST_F(ScenarioBrowserWindow, SwapInAllScenariosRewritesTheRoutesScenariosAfterTheCloseQuestion) {
  // The preload list's entry template.
  fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  frmShowRoutes& w = Open();
  ListRoute(w, "Scenario Editor Junction");
  Press(w.List3, RowNamed(w.List3, "Editor tour & friends"));
  Select(w, {"Editor tour & friends"});
  std::vector<fs::path> folders;
  // The folders are collected while the grid still shows them. Besides the selected tour this
  // takes in the route's other scenario, which is not open in the editor but has to be rewritten
  // as well.
  for (long r = 1; r < w.List3->Rows(); ++r)
    folders.push_back(Sim() / "Content/Routes" / paths::ToNative(w.RouteFolder()).filename() / "Scenarios" /
                      w.List3->TextMatrix(r, 1));
  ASSERT_EQ(folders.size(), 2u);
  frmCorvistan* editor = EditorWithHtaChosen(w, Internal(Sim()));
  ASSERT_NE(editor, nullptr);
  CorvistanState().ScenarioChanged = true;  // an edit not saved
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You have made changes to this Scenario");
    editor->Command20->click();
  }
  // Answering No to the question stops the command before the first scenario, so neither folder
  // has a backup yet.
  for (const fs::path& folder : folders) EXPECT_FALSE(fs::exists(folder / "Scenario.bak")) << "nothing walked";
  {
    ui::Script script;
    script.Answer(ui::vbYes, "You have made changes to this Scenario");
    script.Answer(ui::vbOK, "All changed Scenario.bin & ScenarioProperties.xml files have been saved. ");
    editor->Command20->click();
    Settle();
  }
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr) << "the editor closes without saving its own";
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.filename().string());
    EXPECT_TRUE(fs::exists(folder / "Scenario.bak"));
    // This command names the backup of the properties ScenarioProperties.xml.bak, while an
    // ordinary save in the editor leaves ScenarioProperties.bak.
    EXPECT_TRUE(fs::exists(folder / "ScenarioProperties.xml.bak"));
    const std::string xml = XmlOf(folder / "Scenario.bin");
    // The angle brackets restrict the match to an element whose whole text is the wagon's name, so
    // longer names containing it do not count.
    EXPECT_EQ(xml.find(">Coal wagon<"), std::string::npos);
    EXPECT_NE(xml.find(">HTA hopper<"), std::string::npos);
    EXPECT_NE(TempFolders::ReadFile(folder / "ScenarioProperties.xml").find(">StockDemo<"), std::string::npos);
  }
}

}  // namespace

namespace {

TEST_F(ScenarioBrowserWindow, ARenamedConsistAFlippedAndADeletedVehicleAndAStartSpeedAreThereWhenTheScenarioOpensAgain) {
  frmShowRoutes& w = Open();
  ListRoute(w, "Scenario Editor Junction");
  Press(w.List3, RowNamed(w.List3, "Editor tour & friends"));
  Select(w, {"Editor tour & friends"});
  w.Command10->click();
  frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  // The pointer is captured by reference because `editor` is set to a new window further down; a
  // copy would still point to the closed one.
  auto consist = [&editor] {
    editor->List1->SetIsSelected(0, true);
    editor->List1_Click();
  };
  consist();
  {
    ui::Script script;
    const char* const later = "Your Scenario information will be updated once you save changes.";
    // Prompts are queued just before the click that raises them, so the script reads in the order
    // of the actions. The four changes are held in the editor until Command1 writes them.
    script.Input("Coal train").Answer(ui::vbOK, later);
    editor->Command23->click();
    // Item 1 of the vehicle list is the one checked after reopening as vehicles[0], so list items
    // and table entries are one apart here.
    editor->VSG2->SetSelected(1, true);
    script.Answer(ui::vbOK, later);
    editor->Command21->click();
    editor->VSG2->SetSelected(4, true);
    script.Answer(ui::vbOK, later);
    editor->Command9->click();
    // Three prompts in a row: whether to change the speed, the new speed with the present one
    // shown, and the notice that it is applied on saving.
    script.Answer(ui::vbYes, "start speed of the Driven consist").Input("40", "Current speed 29 mph").Answer(ui::vbOK, later);
    editor->Command13->click();
    script.Answer(ui::vbOK, "Your Scenario.bin and ScenarioProperties.xml files have been updated.");
    editor->Command1->click();
    Settle();
  }
  Select(w, {"Editor tour & friends"});
  w.Command10->click();
  editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->List1->TextMatrix(0, 0), "Coal train");
  consist();
  EXPECT_EQ(editor->VSG2->ListCount(), 3) << "the lost wagon is gone";
  ASSERT_FALSE(CorvistanState().tables.consists.empty());
  EXPECT_EQ(CorvistanState().tables.consists[0].vehicles[0].flipped, "1");
  // 40 mph is about 17.88 metres per second, and the scenario holds the whole part, 17.
  EXPECT_EQ(scenarios::ValueOf(CorvistanState().scenario.xml, scenarios::FindDrivenSpeed(CorvistanState().scenario.xml, 0)), "17") << "40 mph";
}

TEST_F(ScenarioBrowserWindow, ALooseConsistSavedFromOneScenarioIsInAnotherWhenThatOpensAgain) {
  frmShowRoutes& w = Open();
  ListRoute(w, "Scenario Editor Junction");
  Press(w.List3, RowNamed(w.List3, "Editor free roam"));
  Select(w, {"Editor free roam"});
  w.Command10->click();
  frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  const std::string saved = Internal(Program() / "SavedFiles" / "Coal wagon.txt");
  // Row 1 of this scenario is the loose consist to be saved; the file it is written to carries it
  // over to the other scenario.
  editor->List1->SetIsSelected(1, true);
  editor->List1_Click();
  {
    ui::Script script;
    script.File(saved).Answer(ui::vbOK, "Your Loose Consist has been saved. .");
    editor->Command28->click();
    // Closes the editor without saving the scenario. No question comes up, because writing a
    // consist to a file of its own does not change the scenario.
    editor->Command2->click();
    Settle();
  }
  ASSERT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
  Press(w.List3, RowNamed(w.List3, "Editor tour & friends"));
  Select(w, {"Editor tour & friends"});
  w.Command10->click();
  editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->List1->Rows(), 4);
  {
    ui::Script script;
    // Inserting asks three things in turn: to go on after a note, which file to read, and to
    // confirm that the consist has been inserted.
    script.Answer(ui::vbYes, "Note: A saved Loose Consist").File(saved).Answer(ui::vbOK, "Your Loose Consist has been inserted");
    editor->Command29->click();
    script.Answer(ui::vbOK, "Your Scenario.bin and ScenarioProperties.xml files have been updated.");
    editor->Command1->click();
    Settle();
  }
  Select(w, {"Editor tour & friends"});
  w.Command10->click();
  editor = ui::OpenWindow<frmCorvistan>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->List1->Rows(), 5);
  EXPECT_EQ(editor->List1->TextMatrix(1, 0), "Loose Consist") << "behind the first consist";
  ASSERT_EQ(CorvistanState().tables.consists.size(), 5u);
  // The vehicle number identifies the wagon from the other scenario, so the new second entry is
  // the saved consist itself and not just one with the same title.
  EXPECT_EQ(CorvistanState().tables.consists[1].vehicles.at(0).number, "C103");
}

}  // namespace
