/*
 * Opens the scenario editor on scenarios made in memory or converted from demo files, works its
 * controls with clicks, key, focus and mouse events or direct handler calls, and checks what the
 * window shows against what the shared state holds. The fixture prepares a small simulator tree in
 * temporary folders before the window opens. CorvistanState(), the available-stock tables,
 * StockPinned and SimulatorPath are global, so a test sets what it needs before opening or
 * searching. Answers to message boxes are queued before the action that brings them up. Later
 * tests also cover stock searches, preview pictures and the layout at several window sizes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QWindow>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "scenarios/ScenariosDemo.h"
#include "foundation/SharedState.h"
#include "foundation/UltraBox.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/ZoomPicture.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/dlgTips.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/EditorWindows.h"
#include "foundation/Language.h"
#include "support/BuildDirs.h"
#include "support/LaptopScreen.h"
#include "support/LayoutCheck.h"
#include "support/PictureChecks.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

using demo::EditorConsist;
using demo::EditorVehicle;

std::string S8(const QString& text) { return cp1252::FromQString(text); }

// The path is the one the scenario names, with .xml. The vehicle counts as present when the same
// path with .bin lies below Assets/Veld/Stock, so Wagons\Coal.xml is looked for as
// Wagons/Coal.bin.
EditorVehicle Vehicle(const std::string& path, const std::string& name, const std::string& number) {
  return demo::EditorStock("Veld", "Stock", path, name, number);
}

// Builds the smallest simulator the editor can open without complaint: one product with a weather
// folder and three blueprints. Lost wagon gets no file on purpose, so one vehicle of the driven
// consist is missing.
class ScenarioEditor : public ::testing::Test {
 protected:
  // As a member it exists before the constructor's body uses it and is destroyed only after the
  // destructor's body has closed the windows, so no editor window outlives its folders.
  TempFolders folders_;

  ScenarioEditor() {
    editortest::StartClean();
    SimulatorPath = folders_.Simulator();
    LanguageName = "English";
    // Only two texts are given their real wording. Other numbers come out as "text" and the
    // number, such as "text 185" on Command10, which shows that a caption was looked up by its
    // number.
    LoadTestLanguage({{155, "Scenario Editor"}, {157, "Consists"}});
    fs::create_directories(folders_.SimulatorNative() / "Assets/Veld/Stock/Weather");
    // The content is no real blueprint: when a consist is listed, only the presence of the file
    // decides between black and red.
    for (const char* file : {"Wagons/Coal.bin", "Wagons/Ore & Stone.bin", "Diesel/Class66.bin"})
      TempFolders::WriteFile(folders_.SimulatorNative() / "Assets/Veld/Stock" / file, "blueprint");
  }
  ~ScenarioEditor() override { editortest::CloseEditorWindows(); }

  static demo::EditorProperties Properties() {
    demo::EditorProperties p;
    p.weatherProvider = "Veld";
    p.weatherProduct = "Stock";
    return p;
  }

  // The scenario of the demo's kind: driven, AI, loose and empty consists.
  static std::vector<EditorConsist> Consists() {
    EditorConsist driven;
    driven.names = {"Coal & Ore"};
    driven.player = true;
    driven.startTime = 34200;
    EditorVehicle engine = Vehicle("Diesel\\Class66.xml", "Class 66", "66001");
    engine.engine = true;
    driven.vehicles = {engine, Vehicle("Wagons\\Ore & Stone.xml", "Ore & Stone", "O1"),
                       Vehicle("Wagons\\Lost.xml", "Lost wagon", "L1")};
    EditorConsist ai;
    ai.names = {"AI freight"};
    // One above the 250 of the consist "At the edge". The opening test expects this row in red and
    // that one in black, so 250 itself still counts as within the limit.
    ai.destinationLength = 251;
    ai.serviceClass = "6";
    ai.dir = "0";
    EditorVehicle flipped = Vehicle("Wagons\\Coal.xml", "Coal", "C1");
    flipped.flipped = true;
    flipped.emptyLoad = true;
    ai.vehicles = {flipped};
    EditorConsist edge;
    edge.names = {"At the edge"};
    edge.destinationLength = 250;
    EditorConsist loose;
    // It carries no name of its own, so the list has to show it as "Loose Consist".
    loose.loose = true;
    loose.vehicles = {Vehicle("Wagons\\Coal.xml", "Coal", "C2")};
    EditorConsist empty;
    empty.names = {"Empty"};
    // The index -1 stands for no driven engine, and the label for it then stays empty.
    empty.driverEngineIndex = "-1";
    return {driven, ai, edge, loose, empty};
  }

  // The hand-over as the scenario list makes it, then the opening.
  frmCorvistan* Open(const std::vector<EditorConsist>& consists = Consists(),
                     const demo::EditorProperties& properties = Properties()) {
    // The texts go in directly, so no scenario file has to exist. With stockListBuilt false the
    // editor reads the scenario; with true it leaves it unread, as the test with pinned stock
    // shows.
    frmCorvistan* w = frmCorvistan::Open({.propertiesText = demo::EditorScenarioProperties(properties),
                                          .scenarioXml = demo::EditorScenarioXml(consists),
                                          .stockListBuilt = false});
    Settle();
    return w;
  }

  // A click on a consist row: that row alone selected, then the click.
  static void Select(frmCorvistan* w, long row) {
    for (long r = 0; r < w->List1->Rows(); ++r) w->List1->SetIsSelected(r, r == row);
    w->List1_Click();
  }

  // Items count from 1. ItemText reads the selected item, so each is selected in turn and the last
  // one stays selected afterwards. The colour value 255 is pure red, as red sits in the lowest
  // byte.
  static std::vector<std::string> Items(frmCorvistan* w) {
    std::vector<std::string> items;
    for (int i = 1; i <= w->VSG2->ListCount(); ++i) {
      w->VSG2->SetSelected(i, true);
      items.push_back(w->VSG2->ItemText() + (w->VSG2->Item(i).FCOLOR == 255 ? " (red)" : ""));
    }
    return items;
  }
};

// Covers what an opening fills in before a consist is chosen: rows and their colours, the property
// boxes, the fields for the scenario's class, and which commands are enabled.
TEST_F(ScenarioEditor, OpeningListsTheConsistsInRedOrBlackWithTheDrivenOneAndTheDetails) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(S8(w->windowTitle()), "Scenario Editor");
  EXPECT_EQ(S8(w->Label8->text()), "Consists");
  EXPECT_EQ(S8(w->Command10->text()), "text 185") << "captions by language number";
  ASSERT_EQ(w->List1->Rows(), 5);
  const std::vector<std::pair<std::string, uint32_t>> rows = {
      {"Coal & Ore", 0}, {"AI freight", 255}, {"At the edge", 0}, {"Loose Consist", 0}, {"Empty", 0}};
  for (long r = 0; r < 5; ++r) {
    EXPECT_EQ(w->List1->TextMatrix(r, 0), rows[static_cast<size_t>(r)].first);
    EXPECT_EQ(w->List1->CellForeColor(r, 0), rows[static_cast<size_t>(r)].second) << r;
  }
  EXPECT_EQ(S8(w->Text2->text()), "Coal & Ore");
  EXPECT_EQ(CorvistanState().ConsistCount, 5);
  EXPECT_EQ(w->Text1Value(0), "Editor demo");
  // The properties store the start as seconds since midnight: 28800 / 3600 = 8, shown as "0800".
  // ScenarioStartTime further down keeps the seconds as text.
  EXPECT_EQ(w->Text1Value(3), "0800");
  EXPECT_EQ(w->Text1Value(11), "Weather\\Summer.xml");
  EXPECT_TRUE(w->Option2[0]->isChecked());
  EXPECT_FALSE(w->Text3[1]->isHidden()) << "a standard scenario shows its author";
  EXPECT_TRUE(w->Text3[2]->isHidden());
  EXPECT_EQ(S8(w->Text3[1]->text()), "Veldane");
  EXPECT_EQ(CorvistanState().WeatherSubFolder, "\\Weather");
  EXPECT_EQ(CorvistanState().ScenarioStartTime, "28800");
  EXPECT_EQ(w->VSG2->ListCount(), 0) << "no consist chosen yet";
  EXPECT_TRUE(w->Command1->isEnabled()) << "the opening enables the save";
  EXPECT_TRUE(w->Command10->isEnabled()) << "the swaps are built";
  EXPECT_TRUE(w->Command13->isEnabled() && w->Command16->isEnabled()) << "the start speeds are built";
  EXPECT_TRUE(w->cmdConsist->isEnabled()) << "the named consist is built";
  EXPECT_TRUE(w->Command28->isEnabled() && w->Command29->isEnabled()) << "the loose-consist files are built";
}

// The weather folder is sought as Weather and then as Environment\Weather below the product. The
// first opening finds neither and names the second in its message; the reopening finds the second
// once it has been created.
TEST_F(ScenarioEditor, OpeningShowsTheFreeRoamStartLocationAndTellsOfAMissingWeatherFolder) {
  demo::EditorProperties p = Properties();
  p.scenarioClass = "eFreeRoamScenarioClass";
  p.startLocation = "Yard & sheds";
  p.weatherProduct = "Nowhere";
  ui::Script script;
  script.Answer(ui::vbOK, "The Weather folder for this scenario is missing");
  frmCorvistan* w = Open(Consists(), p);
  ASSERT_EQ(script.Shown().size(), 1u);
  // The program keeps paths with backslashes while the message shows them in the platform's form,
  // so the expected path has to go through DisplayText first.
  EXPECT_NE(script.Shown()[0].text.find(paths::DisplayText(folders_.Simulator() +
                                                            "\\Assets\\Veld\\Nowhere\\Environment\\Weather")),
            std::string::npos)
      << "the last folder tried, in native form";
  EXPECT_EQ(w->Text1Value(11), "");
  EXPECT_TRUE(w->Option2[1]->isChecked());
  EXPECT_EQ(S8(w->Text3[2]->text()), "Yard & sheds");
  EXPECT_FALSE(w->Text3[1]->isHidden());
  EXPECT_EQ(w->List1->Rows(), 5) << "the consists are read all the same";

  // The window must be gone before the next Open, so that the changed properties are read by a
  // fresh opening.
  CloseForGood(w);
  fs::create_directories(folders_.SimulatorNative() / "Assets/Veld/Nowhere/Environment/Weather");
  p.scenarioClass = "eCareerScenarioClass";
  w = Open(Consists(), p);
  EXPECT_EQ(CorvistanState().WeatherSubFolder, "\\Environment\\Weather");
  EXPECT_TRUE(w->Text3[1]->isHidden()) << "a career scenario shows no author";
}

// The refusal comes after the name has been filled in but before the start time, the class options
// and the consists, so the name is present while the rest stays empty.
TEST_F(ScenarioEditor, AQuickDriveScenarioIsRefusedAndShowsOnlyItsNames) {
  demo::EditorProperties p = Properties();
  p.scenarioClass = "eTemplateScenarioClass";
  ui::Script script;
  script.Answer(ui::vbOK, "This is a Quick Drive scenario\r\nIt can't be edited by the user.");
  frmCorvistan* w = Open(Consists(), p);
  EXPECT_EQ(script.Remaining(), 0u);
  // The style combines several flags in one number; masking with vbCritical picks out the icon
  // before comparing.
  EXPECT_EQ(script.Shown().at(0).style & ui::vbCritical, ui::vbCritical);
  EXPECT_EQ(w->List1->Rows(), 0);
  EXPECT_EQ(w->Text1Value(0), "Editor demo");
  EXPECT_EQ(w->Text1Value(3), "");
  for (QRadioButton* option : w->Option2) EXPECT_FALSE(option->isChecked());
}

// Pinned stock survives the closing of the window: the names stay in the global table and their
// number in the carried state. The second opening, with the pin released, has to start with an
// empty list in black.
TEST_F(ScenarioEditor, WithTheStockListBuiltNoScenarioIsReadAndPinnedStockComesBackInRed) {
  StockPinned = true;
  AvailableStockNames.ReDim(0, 500);
  // Four names are written but the count below says three. The list must follow the count, so
  // "Stock 3" must not appear.
  for (long i = 0; i < 4; ++i) AvailableStockNames(i) = "Stock " + std::to_string(i);
  frmCorvistan::Carried().AvailableStockCount = 3;  // as an earlier opening left it
  frmCorvistan* w = frmCorvistan::Open({.propertiesText = demo::EditorScenarioProperties(Properties()),
                                        .scenarioXml = demo::EditorScenarioXml(Consists()),
                                        .stockListBuilt = true});
  EXPECT_EQ(w->List1->Rows(), 0);
  EXPECT_EQ(w->Text1Value(0), "");
  ASSERT_EQ(w->List3->count(), 3);
  EXPECT_EQ(S8(w->List3->item(2)->text()), "Stock 2");
  EXPECT_EQ(w->List3->palette().color(QPalette::Text), QColor(255, 0, 0));
  CloseForGood(w);
  StockPinned = false;
  w = Open();
  EXPECT_EQ(w->List3->count(), 0);
  EXPECT_EQ(w->List3->palette().color(QPalette::Text), QColor(0, 0, 0));
}

// A language table that ends at 200 makes the reading of a higher number fail. The failure has to
// show as one message and must not stop the opening. Number 185 lies within the table, and
// Command10 keeps its design caption all the same.
TEST_F(ScenarioEditor, ALanguageFileWithoutTheEditorsTextsLeavesTheDesignCaptions) {
  LanguageText.ReDim(1, 200);
  ui::Script script;
  script.Answer(ui::vbOK, "Subscript out of range");
  frmCorvistan* w = Open();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(S8(w->windowTitle()), "Scenario Editor");
  EXPECT_EQ(S8(w->Command10->text()), "Swap Selected Item");
  EXPECT_EQ(w->List1->Rows(), 5) << "the opening goes on";
}

// Follows one consist list through its states: vehicles with a missing one, the same consist
// chosen again, an empty consist, and no selection. The report of missing files grows beside it
// until it has been shown and closed.
TEST_F(ScenarioEditor, ChoosingAConsistListsItsVehiclesWithTheMissingOnesInRedAndReported) {
  frmCorvistan* w = Open();
  Select(w, 0);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Class 66", "Ore & Stone", "Lost wagon (red)"}));
  EXPECT_EQ(w->Label9->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(S8(w->Label7->text()), "Driven Loco Index 0");
  // The scenario names the vehicle's file with .xml, but the report gives the .bin that was looked
  // for, in the platform's path form.
  const std::string line = paths::DisplayText(folders_.Simulator() + "\\Assets\\Veld\\Stock\\Wagons\\Lost.bin");
  EXPECT_EQ(w->MissingReport(), "Missing items:-\r\n\r\n" + line + "\r\n");
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_FALSE(frmReport::Instance()->isVisible()) << "loaded, not shown";
  EXPECT_EQ(CorvistanState().tables.Vehicle(0, 1).name, "Ore &amp; Stone") << "the table keeps the stored name";

  Select(w, 0);
  // Choosing the consist again adds its missing file a second time below the one heading; the
  // report collects and does not remove duplicates.
  EXPECT_EQ(w->MissingReport(), "Missing items:-\r\n\r\n" + line + "\r\n" + line + "\r\n");
  Select(w, 4);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Empty Consist"}));
  EXPECT_EQ(S8(w->Label7->text()), "") << "driver index -1";
  EXPECT_EQ(w->Label9->palette().color(QPalette::WindowText), QColor(0, 0, 0));

  // The menu command returns only once the report is closed, so the closing is put on a timer
  // first. At 0 ms it fires as soon as the report's own event loop runs.
  QTimer::singleShot(0, [] { frmReport::Instance()->close(); });
  w->mnuMFR_Click();
  EXPECT_EQ(w->MissingReport(), "");
  EXPECT_FALSE(frmReport::IsLoaded());
  w->mnuMFR_Click();  // an empty report shows nothing
  EXPECT_FALSE(frmReport::IsLoaded());

  w->List1->SetIsSelected(4, false);
  w->List1_Click();
  EXPECT_EQ(w->VSG2->ListCount(), 0) << "no consist selected: nothing listed";
}

// Uses real events rather than Select, to catch a row being listed twice when both the press and
// the change of selection are handled.
TEST_F(ScenarioEditor, APressOnAConsistRowListsItOnceAndTheArrowKeysListToo) {
  frmCorvistan* w = Open();
  QTableView* view = w->List1->View();
  // Despite the variable's name this is the grid's first row, the driven consist with three
  // vehicles; the Down key then moves to the AI consist with its single wagon.
  const QRect second = view->visualRect(view->model()->index(0, 0));
  ClickAt(view->viewport(), second.center());
  Settle();
  EXPECT_EQ(Items(w).size(), 3u);
  // The heading line and the blank line give two line ends and the missing wagon a third. Listing
  // the row twice would add its path again and make four.
  EXPECT_EQ(std::count(w->MissingReport().begin(), w->MissingReport().end(), '\n'), 3) << "heading, blank line, one path";
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(view, &down);
  Settle();
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Coal"}));
}

// Opens the tip for one vehicle, then reuses the same window for another consist's vehicle, and
// last presses the "Empty Consist" line, which is no vehicle and must leave the earlier contents
// in place.
TEST_F(ScenarioEditor, PressingAVehicleFillsItsTipWindow) {
  frmCorvistan* w = Open();
  Select(w, 1);
  w->VSG2->SetSelected(1, true);
  w->VSG2_MouseDown(1);
  dlgTips* tips = ui::OpenWindow<dlgTips>();
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(tips->isVisible());
  const std::vector<std::pair<std::string, std::string>> fields = {
      {S8(tips->Label1->text()), "Veld\\Stock\\Wagons\\Coal.xml"},
      {S8(tips->Label2->text()), "Loadable = False"},
      {S8(tips->Label3->text()), "Loaded = True"},
      {S8(tips->Label4->text()), "Orientation = Reversed"},
      {S8(tips->Label5->text()), "Consist Dir. = 0"},
      {S8(tips->Text1->text()), "0800"},
      {S8(tips->Label7->text()), "Yard"},
      {S8(tips->Label9->text()), "Coal"},
      {S8(tips->Text2->text()), "C1"},
      {S8(tips->Combo1->currentText()), "Stopping Freight"},
  };
  for (const auto& [shown, expected] : fields) EXPECT_EQ(shown, expected);
  // Positions were laid out in twips, 15 to a pixel. 100 / 15 is an integer division and gives 6,
  // so the tip starts 6 pixels to the left of the editor's edge.
  EXPECT_EQ(tips->x(), w->x() - 100 / 15);
  // The editor's own tool window: the window manager keeps it in front of the editor,
  // also when it opens from a click in the editor.
  ASSERT_NE(tips->windowHandle(), nullptr);
  EXPECT_EQ(tips->windowHandle()->transientParent(), w->windowHandle());

  Select(w, 0);
  w->VSG2->SetSelected(2, true);
  w->VSG2_MouseDown(2);
  EXPECT_EQ(S8(tips->Label9->text()), "Ore & Stone") << "the decoded name matches the list";
  EXPECT_EQ(S8(tips->Label4->text()), "Orientation = Forward");

  Select(w, 4);
  w->VSG2->SetSelected(1, true);
  w->VSG2_MouseDown(1);  // "Empty Consist" opens no tip
  EXPECT_EQ(S8(tips->Label9->text()), "Ore & Stone");
}

// Goes through the three ways of closing: refused with No, confirmed with Yes, and without a
// question after a save. The confirmed closing has to clear the scenario and its change flags but
// keep the window's position for the next opening.
TEST_F(ScenarioEditor, ClosingAsksBeforeUnsavedChangesAreLostAndTheNextOpeningStartsClear) {
  frmCorvistan* w = Open();
  Select(w, 1);
  w->VSG2->SetSelected(1, true);
  w->VSG2_MouseDown(1);
  CorvistanState().ScenarioChanged = true;
  CorvistanState().ConsistDeleted = true;
  CorvistanState().SwappedProductCount = 2;
  {
    // The script lives in its own block so that its answer is finished with before the next script
    // is set up for the second closing.
    ui::Script script;
    script.Answer(ui::vbNo, "You have made changes to this Scenario, but have not saved them.\r\nDo you really wish to exit?");
    w->close();
    Settle();
  }
  ASSERT_EQ(ui::OpenWindow<frmCorvistan>(), w) << "No keeps the window";
  EXPECT_FALSE(CorvistanState().scenario.xml.empty());
  w->move(450, 300);
  {
    ui::Script script;
    // Only the last line of the message is given here, while the first closing gave the whole
    // text: a part of the message is enough to match it.
    script.Answer(ui::vbYes, "Do you really wish to exit?");
    w->close();
    Settle();
  }
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
  EXPECT_EQ(ui::OpenWindow<dlgTips>(), nullptr) << "the tip window closes with the editor";
  EXPECT_TRUE(CorvistanState().scenario.xml.empty());
  EXPECT_TRUE(CorvistanState().scenario.properties.empty());
  EXPECT_EQ(CorvistanState().ConsistCount, 0);
  // The position is stored in twips, so 450 pixels become 450 * 15 = 6750; the next opening turns
  // it back into 450.
  EXPECT_EQ(ScenarioEditorLeft, 450 * 15);

  w = Open();
  EXPECT_EQ(w->x(), 450) << "the place is kept";
  EXPECT_FALSE(CorvistanState().ScenarioChanged);
  EXPECT_FALSE(CorvistanState().ConsistDeleted);
  EXPECT_EQ(CorvistanState().SwappedProductCount, 0);
  // With both flags set, saved has to outweigh changed. No script is queued, as no question is
  // expected.
  CorvistanState().ScenarioSaved = true;
  CorvistanState().ScenarioChanged = true;
  w->close();  // saved: nothing asked
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
}

// The one test here that takes a scenario from disk: it finds the demo's folder, converts
// Scenario.bin to XML and hands both texts to the editor, so the whole path from the binary file
// to the list is covered.
TEST_F(ScenarioEditor, TheDemoScenarioOpensThroughTheConverter) {
  demo::WriteScenarioEditorCases(folders_.SimulatorNative());
  fs::path scenario;
  // The folder is recognised by the title inside its properties file, so the test does not depend
  // on what the demo calls the folder.
  for (const auto& entry : fs::recursive_directory_iterator(folders_.SimulatorNative() / "Content"))
    if (entry.path().filename() == "ScenarioProperties.xml" &&
        TempFolders::ReadFile(entry.path()).find("Editor tour") != std::string::npos)
      scenario = entry.path().parent_path();
  ASSERT_FALSE(scenario.empty());
  fs::create_directories(folders_.ProgramNative() / "TempFiles");
  const std::string work = folders_.Program() + "\\TempFiles\\Scenario.xml";
  ASSERT_TRUE(converter::ToXml(paths::ToInternal(scenario / "Scenario.bin"), work));
  ScenarioRequest request{.folder = paths::ToInternal(scenario)};
  ReadTextFile(work, request.scenarioXml);
  ReadTextFile(paths::ToInternal(scenario / "ScenarioProperties.xml"), request.propertiesText);
  request.stockListBuilt = false;
  frmCorvistan* w = frmCorvistan::Open(request);
  ASSERT_EQ(w->List1->Rows(), 4);
  EXPECT_EQ(w->List1->TextMatrix(0, 0), "Coal & Ore to the port");
  EXPECT_EQ(w->List1->CellForeColor(1, 0), 255u);
  // \xfc is the u with umlaut in Windows-1252. The second literal is split because a hex escape
  // takes in as many hex digits as follow, and the d and e of "den" would count as such; the t
  // after the first one does not.
  EXPECT_EQ(w->List1->TextMatrix(1, 0), "G\xfcterzug nach S\xfc" "den");
  EXPECT_EQ(w->List1->TextMatrix(2, 0), "Loose Consist");
  EXPECT_EQ(w->Text1Value(0), "Editor tour & friends");
  Select(w, 0);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Class 66", "Coal wagon", "Ore & Stone hopper", "Lost wagon (red)"}));
  Select(w, 3);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Empty Consist"}));
}


// Builds two real blueprints and one broken file, then searches without a type, for diesels, and
// for freight while pinned. The last search must add its row behind the first one's instead of
// replacing it.
TEST_F(ScenarioEditor, FindAvailableRollingStockListsTheChosenTypeAndAppendsWhilePinned) {
  const fs::path rv = folders_.SimulatorNative() / "Assets/Veld/Stock/RailVehicles";
  // Writes a minimal blueprint as XML and converts it to .bin, since the search reads converted
  // files. The XML file is reused for each call.
  auto blueprint = [&](const fs::path& file, const std::string& kind, const std::string& name, const std::string& extra) {
    const fs::path source = folders_.Root() / "blueprint.xml";
    TempFolders::WriteFile(source,
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader "
                           "xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"><Blueprint><" +
                               kind + ">" + extra + "<DisplayName><English d:type=\"cDeltaString\">" + name +
                               "</English></DisplayName></" + kind + "></Blueprint></cBlueprintLoader>");
    fs::create_directories(file.parent_path());
    const converter::Result made = converter::ToBin(paths::ToInternal(source), paths::ToInternal(file));
    // An ASSERT inside the lambda leaves only the lambda; the test itself goes on and would then
    // fail at the searches.
    ASSERT_TRUE(made) << made.Details();
  };
  blueprint(rv / "Diesel/Class 20.bin", "cEngineBlueprint", "Class 20",
            "<EngineType d:type=\"cDeltaString\">Diesel</EngineType><cEngineComponentBlueprint/>");
  blueprint(rv / "Freight/HTA.bin", "cWagonBlueprint", "HTA", "");
  TempFolders::WriteFile(rv / "Diesel/Broken.bin", "no blueprint");  // passed over without a message
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Command6->isEnabled());
  w->Dir2->SetPath(paths::ToInternal(rv));
  // Set beforehand to show that a search turns the index pick off, even one that lists nothing
  // because no type is chosen.
  UseIndexPick = true;
  w->Command6->click();  // no type chosen in this run: nothing listed
  EXPECT_EQ(w->List3->count(), 0);
  EXPECT_FALSE(UseIndexPick);
  w->Option1[0]->setChecked(true);  // Diesel
  w->Command6->click();
  ASSERT_EQ(w->List3->count(), 1);
  EXPECT_EQ(S8(w->List3->item(0)->text()), "Class 20");
  EXPECT_EQ(CorvistanState().AvailableStockCount, 1);
  // The ID is the file's path inside its product, with .bin replaced by .xml, while
  // AvailableStockFiles keeps the full path of the .bin.
  EXPECT_EQ(AvailableStockBlueprintIDs(0), "RailVehicles\\Diesel\\Class 20.xml");
  EXPECT_EQ(paths::ToNative(AvailableStockFiles(0)), rv / "Diesel/Class 20.bin");
  EXPECT_FALSE(w->WideStockSearch());
  EXPECT_EQ(CorvistanState().StockProvider, "Veld");
  EXPECT_EQ(CorvistanState().StockProduct, "Stock");
  StockPinned = true;  // a search then appends
  w->Option1[4]->setChecked(true);  // Freight
  w->Command6->click();
  ASSERT_EQ(w->List3->count(), 2);
  EXPECT_EQ(S8(w->List3->item(1)->text()), "HTA");
  EXPECT_EQ(AvailableStockNames(1), "HTA");
}

}  // namespace

namespace {

// The state is followed as a value: 0 unticked, 1 ticked, 2 greyed. Closing the window must not
// lose it, so the reopened boxes have to be set from the kept values, caption included.
TEST_F(ScenarioEditor, TheOptionBoxesSetTheirValuesAndShowThemAgainAtTheNextOpening) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  w->Check2->click();
  EXPECT_EQ(CorvistanState().KeepNumbers, 1);
  EXPECT_EQ(S8(w->Check2->text()), "Don't Change Nos. when swapping stock");
  w->Check2->click();
  EXPECT_EQ(CorvistanState().KeepNumbers, 0);
  EXPECT_EQ(S8(w->Check2->text()), "Change Nos. when swapping stock");
  // Setting the state from code is no click, so the handler is called by hand. In Qt this state
  // also makes the box a three-state one, which is why both boxes are set back to two states
  // before they are clicked again further down.
  w->Check2->setCheckState(Qt::PartiallyChecked);  // greyed: the value, not the caption
  w->Check2_Click();
  EXPECT_EQ(CorvistanState().KeepNumbers, 2);
  EXPECT_EQ(S8(w->Check2->text()), "Change Nos. when swapping stock");

  w->chkMsg->click();
  EXPECT_TRUE(CorvistanState().SuppressSaveMessages);
  w->chkMsg->setCheckState(Qt::PartiallyChecked);
  w->chkMsg_Click();
  EXPECT_TRUE(CorvistanState().SuppressSaveMessages) << "greyed changes nothing";
  w->chkMsg->setCheckState(Qt::Checked);
  // The box is still three-state here. Qt then steps from unchecked to partial to checked and
  // round again, so a click on a checked box unticks it.
  w->chkMsg->click();
  EXPECT_FALSE(CorvistanState().SuppressSaveMessages);

  // Ticked both, closed and opened again: the boxes show what still applies. (Only code
  // greys a box; a user's clicks tick and untick.)
  w->Check2->setTristate(false);
  w->chkMsg->setTristate(false);
  w->chkMsg->setCheckState(Qt::Unchecked);
  w->Check2->setCheckState(Qt::Unchecked);
  w->Check2->click();
  w->chkMsg->click();
  CloseForGood(w);
  w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Check2->checkState(), Qt::Checked);
  EXPECT_EQ(S8(w->Check2->text()), "Don't Change Nos. when swapping stock");
  EXPECT_TRUE(w->chkMsg->isChecked());
  EXPECT_EQ(CorvistanState().KeepNumbers, 1);
  EXPECT_TRUE(CorvistanState().SuppressSaveMessages);
}

TEST_F(ScenarioEditor, ChoosingASeasonOrLeavingTheListPutsItsTextInTheSeasonBox) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Text1Value(8), "SEASON_SUMMER");
  // Sends the focus event straight to the list, so the test controls the reason for leaving and
  // does not depend on the window really having the focus.
  auto leave = [&](Qt::FocusReason reason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(w->Combo1, &out);
  };
  // Left before anything was chosen: its empty text goes into the box.
  w->Combo1->setVisible(true);
  leave(Qt::MouseFocusReason);
  EXPECT_EQ(w->Text1Value(8), "");
  EXPECT_FALSE(w->Combo1->isVisible());
  // The list's own drop-down taking the focus is not leaving it.
  w->Combo1->setVisible(true);
  // Choosing from code alone must not fill the season box; it is still empty after the popup takes
  // the focus. It also gives the Up key below its start, from entry 3 to entry 2, SEASON_AUTUMN.
  w->Combo1->setCurrentIndex(3);
  leave(Qt::PopupFocusReason);
  EXPECT_TRUE(w->Combo1->isVisible());
  EXPECT_EQ(w->Text1Value(8), "");
  // Choosing an entry with the keys.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(w->Combo1, &up);
  EXPECT_EQ(w->Text1Value(8), "SEASON_AUTUMN");
  EXPECT_FALSE(w->Combo1->isVisible());
}

// Changing Dir2's path has to carry File2 along without a further call. A change of drive goes
// through the same chain, starting from the drive's root.
TEST_F(ScenarioEditor, TheFileListFollowsTheSearchFolderAndADriveOpensItsRoot) {
  const fs::path diesel = folders_.SimulatorNative() / "Assets/Veld/Stock/Diesel";
  TempFolders::WriteFile(diesel / "b.BIN", "x");
  TempFolders::WriteFile(diesel / "A.txt", "x");
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Dir2->Path(), SimulatorPath + "\\Assets");
  EXPECT_EQ(w->File2->Path(), w->Dir2->Path());
  w->Dir2->SetPath(paths::ToInternal(diesel));
  // Two files from this test and Class66.bin from the fixture. The order ignores capitals: by
  // plain byte values Class66.bin would come before b.BIN.
  ASSERT_EQ(w->File2->ListCount(), 3);
  EXPECT_EQ(w->File2->List(0), "A.txt");
  EXPECT_EQ(w->File2->List(1), "b.BIN");
  EXPECT_EQ(w->File2->List(2), "Class66.bin");
  w->Drive2_Change();
  EXPECT_EQ(w->Dir2->Path(), w->Drive2->Drive() + "\\");
  EXPECT_EQ(w->File2->Path(), w->Dir2->Path());
}

}  // namespace

namespace {

// The pictures of the preview cases, told apart by size and colour.
using picture_checks::Look;
using picture_checks::Shows;
using picture_checks::WritePicture;
const Look kThumbnail{8, 6, QColor(255, 0, 0)};
const Look kCarried{10, 5, QColor(0, 0, 255)};
const Look kNoPicture{12, 9, QColor(0, 200, 0)};

// A mouse press on row `row` of the list, as the user makes it.
void PressRow(QListWidget* list, int row) {
  // The events go to the viewport, because that is the widget that receives the mouse in a Qt item
  // view; the position is therefore in viewport coordinates, with the global one worked out beside
  // it.
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &press);
  QApplication::sendEvent(list->viewport(), &release);
}

TEST_F(ScenarioEditor, APressOnAvailableStockChoosesItAndShowsItsPicture) {
  const fs::path program = folders_.ProgramNative();
  const fs::path assets = folders_.SimulatorNative() / "Assets";
  WritePicture(program / "NoPicture.jpg", kNoPicture, "JPG");
  // A file name on Windows cannot hold a double quote or a colon, so the thumbnail's name has two
  // apostrophes for each quote and, in the next file, a semicolon for the colon.
  WritePicture(program / "Thumbnails/Class 47 ''Duff''.jpg", kThumbnail, "JPG");
  WritePicture(program / "Thumbnails/Loco; A.jpg", kThumbnail, "JPG");
  TempFolders::WriteFile(program / "Thumbnails/Bad thumb.jpg", "not a picture");
  // Class47 gets this picture besides its thumbnail, so its row shows which of the two wins;
  // Class86 has only this one.
  for (const char* carrier : {"Kuju/RailSimulator/RailVehicles/Class47", "Kuju/RailSimulator/RailVehicles/Class86"})
    WritePicture(assets / carrier / "LocoInformation/image.png", kCarried, "PNG");
  struct Row {
    const char* name;
    const char* file;  // below Assets
  };
  // The last two names differ only in capitals and lie in different folders. A lookup by name that
  // ignores capitals would stop at the first, so pressing the last row must lead to Second and not
  // First.
  const Row rows[] = {
      {"Class 47 \"Duff\"", "Kuju/RailSimulator/RailVehicles/Class47/Class47.bin"},
      {"Loco: A", "Veld/Stock/RailVehicles/A/A.bin"},
      {"Class 86", "Kuju/RailSimulator/RailVehicles/Class86/Class86.bin"},
      {"Coach", "Kuju/RailSimulator/RailVehicles/Coach/Coach.bin"},
      {"Bad thumb", "Veld/Stock/RailVehicles/B/B.bin"},
      {"Twin", "Veld/Twins/First/Twin.bin"},
      {"twin", "Veld/Twins/Second/Twin.bin"},
  };
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  w->resize(1400, 900);
  // The list as a search leaves it, and a row of no entry.
  AvailableStockNames.ReDim(0, 500);
  AvailableStockFiles.ReDim(0, 500);
  long n = 0;
  for (const Row& r : rows) {
    AvailableStockNames(n) = r.name;
    AvailableStockFiles(n) = paths::ToInternal(assets / r.file);
    w->List3->addItem(cp1252::ToQString(r.name));
    ++n;
  }
  // Seven entries are counted, numbers 0 to 6. The "Stray" row added next is list row 7 and has no
  // entry behind it.
  CorvistanState().AvailableStockCount = n;
  w->List3->addItem("Stray");
  Settle();

  struct Case {
    int row;
    const Look* look;
    const char* provider;
    const char* product;
  };
  const Case cases[] = {
      {0, &kThumbnail, "Kuju", "RailSimulator"},  // quotes in the name; the thumbnail before image.png
      {1, &kThumbnail, "Veld", "Stock"},          // a colon in the name
      {2, &kCarried, "Kuju", "RailSimulator"},    // image.png beside the blueprint
      {3, &kNoPicture, "Kuju", "RailSimulator"},  // no picture at all
      {4, &kNoPicture, "Veld", "Stock"},          // a thumbnail that is no picture
      {6, &kNoPicture, "Veld", "Twins"},          // the row's own entry, not the first of its name
  };
  // Provider and product are the first two folders below Assets: Veld/Twins/Second/Twin.bin gives
  // Veld and Twins.
  for (const Case& c : cases) {
    PressRow(w->List3, c.row);
    const Row& r = rows[c.row];
    EXPECT_TRUE(Shows(*w->SuperPicCtl1, *c.look)) << r.name;
    EXPECT_EQ(CorvistanState().ChosenStockFile, paths::ToInternal(assets / r.file)) << r.name;
    EXPECT_EQ(S8(w->Label5->text()), paths::DisplayText(CorvistanState().ChosenStockFile)) << r.name;
    EXPECT_EQ(CorvistanState().StockProvider, c.provider) << r.name;
    EXPECT_EQ(CorvistanState().StockProduct, c.product) << r.name;
  }
  // A row of no entry shows what its name finds and leaves the chosen stock alone.
  PressRow(w->List3, 7);
  EXPECT_TRUE(Shows(*w->SuperPicCtl1, kNoPicture));
  // Still the file from row 6, the last press that had an entry.
  EXPECT_EQ(CorvistanState().ChosenStockFile, paths::ToInternal(assets / rows[6].file));
  EXPECT_EQ(CorvistanState().StockProduct, "Twins");

  // A double click shows the shared bitmap again, whichever preview wrote it last.
  WritePicture(program / "Temp.bmp", kCarried, "BMP");
  emit w->SuperPicCtl1->DblClick();
  EXPECT_TRUE(Shows(*w->SuperPicCtl1, kCarried));
  // Without even the no-picture image nothing is shown and no old bitmap stays.
  fs::remove(program / "NoPicture.jpg");
  PressRow(w->List3, 3);
  EXPECT_TRUE(w->SuperPicCtl1->Image().isNull());
  EXPECT_FALSE(fs::exists(program / "Temp.bmp"));
}

}  // namespace

namespace {

// The demo's stock tree searched from every level, with the simulator below Steam's
// library folder: the rows in the walk's order with their IDs and files.
TEST_F(ScenarioEditor, SearchesOfTheDemoStockTreeListTheirRowsInTheWalksOrder) {
  const fs::path simulator = folders_.Root() / "steamapps/common/RailWorks";
  demo::WriteStockSearchCases(simulator);
  SimulatorPath = paths::ToInternal(simulator);
  // The simulator path has just been moved away from the fixture's tree, so the weather folder
  // named by Properties() has to be made again here, or the opening would bring up its message.
  fs::create_directories(simulator / "Assets/Veld/Stock/Weather");
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  struct Row {
    std::string name, file;  // the file below Assets\Veldane
  };
  struct Search {
    std::string folder;  // below Assets\Veldane
    int type;            // 0 Diesel, 1 Electric, 2 Steam, 3 Passenger, 4 Freight, 5 Tender, 6 DMU, 7 EMU
    bool wide;
    std::string product;  // the product the search leaves
    std::vector<Row> rows;
  };
  const std::string rv = "StockDemo\\RailVehicles\\";
  // The expected rows are shared by several searches. In the Class20 folder the reskin comes
  // first, which agrees with the file names: in "Class20 Blue.bin" a space stands where
  // "Class20.bin" has the dot, and a space sorts lower.
  const Row class20Blue{"Class 20 in blue", rv + "Diesel\\Class20\\Class20 Blue.bin"},
      class20{"Class 20", rv + "Diesel\\Class20\\Class20.bin"},
      motor101{"Class 101 motor", rv + "DMU\\Class101\\Class101 Motor.bin"},
      trailer101{"Class 101 trailer", rv + "DMU\\Class101\\Class101 Trailer.bin"},
      class86{"Class 86", rv + "Electric\\Class86\\Class86.bin"},
      motor450{"Class 450 motor", rv + "EMU\\Class450\\Class450 Motor.bin"},
      trailer450{"Class 450 trailer", rv + "EMU\\Class450\\Class450 Trailer.bin"},
      jinty{"Jinty", rv + "Steam\\Jinty\\Jinty.bin"}, tender{"Jinty tender", rv + "Steam\\Jinty\\Jinty Tender.bin"},
      hta{"HTA hopper", rv + "Freight\\HTA\\HTA.bin"}, mk2{"Mk2 coach", rv + "Passenger\\Mk2\\Mk2 Coach.bin"},
      class90{"Class 90", "DieselPack\\RailVehicles\\Electric\\Class90\\Class90.bin"};
  // The searches run one after another in the same window with nothing pinned, so each must
  // replace the rows of the one before. A diesel search shows the effect of the starting folder:
  // from RailVehicles it lists six engines, from the product above it only the three whose type is
  // diesel.
  const Search searches[] = {
      // The engine and its reskin; nothing of the part folders.
      {rv + "Diesel", 0, false, "StockDemo", {class20Blue, class20}},
      // Below RailVehicles the folder names decide: every engine is a Diesel here.
      {"StockDemo\\RailVehicles", 0, false, "StockDemo", {class20Blue, class20, motor101, class86, motor450, jinty}},
      // Above RailVehicles the engine type decides (the reskin's from its base).
      {"StockDemo", 0, true, "StockDemo", {class20Blue, class20, motor101}},
      // From the provider folder: both products, level by level.
      {"", 1, true, "StockDemo", {class90, class86, motor450}},
      // An electric engine in a product named with "Diesel": an EMU search passes it by its path.
      {"DieselPack\\RailVehicles", 7, false, "DieselPack", {}},
      {"DieselPack\\RailVehicles", 1, false, "DieselPack", {class90}},
      {rv + "Steam", 2, false, "StockDemo", {jinty}},
      {rv + "Steam", 5, false, "StockDemo", {tender}},
      // Not the wagon's reskin, its backup or the file the converter refuses.
      {rv + "Freight", 4, false, "StockDemo", {hta}},
      {"StockDemo\\RailVehicles", 3, false, "StockDemo", {trailer101, trailer450, mk2}},
      {rv + "DMU", 6, false, "StockDemo", {motor101, trailer101}},
      {rv + "EMU", 7, false, "StockDemo", {motor450, trailer450}},
  };
  const std::string veldane = SimulatorPath + "\\Assets\\Veldane";
  for (const Search& s : searches) {
    w->Dir2->SetPath(s.folder.empty() ? veldane : veldane + "\\" + s.folder);
    w->Option1[static_cast<size_t>(s.type)]->setChecked(true);
    w->Command6->click();
    const std::string what = S8(w->Option1[static_cast<size_t>(s.type)]->text()) + " in " + s.folder;
    // True for the two searches that start above a RailVehicles folder, at the provider or at the
    // product, and false for those that start in or below one.
    EXPECT_EQ(w->WideStockSearch(), s.wide) << what;
    EXPECT_EQ(CorvistanState().StockProvider, "Veldane") << what;
    EXPECT_EQ(CorvistanState().StockProduct, s.product) << what;
    std::string listed;
    for (int i = 0; i < w->List3->count(); ++i) listed += S8(w->List3->item(i)->text()) + "; ";
    // A wrong count ends the test here, before the loop reads list rows that do not exist; the
    // names collected in listed then show what was found.
    ASSERT_EQ(w->List3->count(), static_cast<int>(s.rows.size())) << what << ": " << listed;
    ASSERT_EQ(CorvistanState().AvailableStockCount, static_cast<long>(s.rows.size())) << what;
    for (size_t i = 0; i < s.rows.size(); ++i) {
      const Row& r = s.rows[i];
      const long k = static_cast<long>(i);
      EXPECT_EQ(S8(w->List3->item(static_cast<int>(i))->text()), r.name) << what;
      EXPECT_EQ(AvailableStockNames(k), r.name) << what;
      EXPECT_EQ(AvailableStockFiles(k), veldane + "\\" + r.file) << what;
      // The ID is the file's path inside its product, as a scenario names it.
      const std::string inProduct = r.file.substr(r.file.find('\\') + 1);
      // Traced for one row: StockDemo\RailVehicles\Diesel\Class20\Class20.bin loses the product up
      // to the first backslash, then its last three letters, and ends as
      // RailVehicles\Diesel\Class20\Class20.xml.
      EXPECT_EQ(AvailableStockBlueprintIDs(k), inProduct.substr(0, inProduct.size() - 3) + "xml") << what;
    }
  }
  EXPECT_EQ(w->Dir2->Path(), veldane + "\\" + rv + "EMU") << "the search folder stays shown";
}

}  // namespace

namespace {

// The long path is put in before the sizes are taken, so the smallest size already accounts for it
// and a chosen file with a long path cannot push other controls out of place.
TEST_F(ScenarioEditor, TheLayoutHoldsAtTheSmallestAndALargeSize) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  w->Label5->setText("/a/long/path/of/the/chosen/stock/Assets/Provider/Product/RailVehicles/Diesel/Engine/Engine.bin");
  for (const QSize size : {w->minimumSizeHint(), QSize(1900, 1000)}) {
    w->resize(size);
    Settle();
    // Comparing the joined text with an empty one, rather than testing for emptiness, makes a
    // failure print the problems themselves.
    EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(w)), "") << size.width() << "x" << size.height();
  }
  EXPECT_GT(w->List3->height(), 60) << "the stock list keeps room to choose from";
}

// On a 1366x768 screen the editor fits with every control readable: the class options
// apart, every caption whole, with the captions of the language file the program ships.
TEST_F(ScenarioEditor, TheLayoutHoldsOnALaptopScreen) {
  // The fixture's short test captions would say little about the space needed, so the real
  // language files are copied into the temporary program folder and loaded before the window
  // opens.
  fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Language", folders_.ProgramNative() / "Language",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string language = "Lang_English.txt";
  LoadLanguage(language);
  // Makes sure the real captions are in use; with the fixture's numbered texts the layout check
  // could pass without having measured the long ones.
  ASSERT_EQ(LangText(626), "Change start speed of selected AI Consist");
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(w)), "");
  laptop::Fit(w);
  Settle();
  // Checked once at the opening size and again after fitting to the laptop screen, so a problem
  // caused by the shrinking can be told from one that was there before.
  EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(w)), "") << w->width() << "x" << w->height();
  EXPECT_LE(w->height(), laptop::Room().height());
  EXPECT_LE(w->width(), laptop::Room().width());
}

}  // namespace
