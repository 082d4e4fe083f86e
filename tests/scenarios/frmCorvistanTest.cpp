#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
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
#include "platform/DirListBox.h"
#include "platform/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/dlgTips.h"
#include "scenarios/frmCorvistan.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

using demo::EditorConsist;
using demo::EditorVehicle;

std::string S8(const QString& text) { return cp1252::FromQString(text); }

EditorVehicle Vehicle(const std::string& path, const std::string& name, const std::string& number) {
  return demo::EditorStock("Veld", "Stock", path, name, number);
}

class ScenarioEditor : public ::testing::Test {
 protected:
  TempFolders folders_;

  ScenarioEditor() {
    ResetSharedState();
    CorvistanState() = {};
    QApplication::setQuitOnLastWindowClosed(false);
    SimulatorPath = folders_.Simulator();
    LanguageName = "English";
    LoadTestLanguage({{155, "Scenario Editor"}, {157, "Consists"}});
    fs::create_directories(folders_.SimulatorNative() / "Assets/Veld/Stock/Weather");
    for (const char* file : {"Wagons/Coal.bin", "Wagons/Ore & Stone.bin", "Diesel/Class66.bin"})
      TempFolders::WriteFile(folders_.SimulatorNative() / "Assets/Veld/Stock" / file, "blueprint");
  }
  ~ScenarioEditor() override {
    CloseForGood(ui::OpenWindow<dlgTips>());
    if (frmCorvistan* w = ui::OpenWindow<frmCorvistan>()) {
      CorvistanState().ScenarioChanged = false;
      CloseForGood(w);
    }
    CloseForGood(ui::OpenWindow<frmReport>());
    CorvistanState() = {};
    ResetSharedState();
  }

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
    loose.loose = true;
    loose.vehicles = {Vehicle("Wagons\\Coal.xml", "Coal", "C2")};
    EditorConsist empty;
    empty.names = {"Empty"};
    empty.driverEngineIndex = "-1";
    return {driven, ai, edge, loose, empty};
  }

  // The hand-over as the scenario list makes it, then the opening.
  frmCorvistan* Open(const std::vector<EditorConsist>& consists = Consists(),
                     const demo::EditorProperties& properties = Properties()) {
    ScenarioXml = demo::EditorScenarioXml(consists);
    ScenarioPropertiesText = demo::EditorScenarioProperties(properties);
    StockListBuilt = false;
    frmCorvistan* w = frmCorvistan::Open();
    Settle();
    return w;
  }

  // A click on a consist row: that row alone selected, then the click.
  static void Select(frmCorvistan* w, long row) {
    for (long r = 0; r < w->List1->Rows(); ++r) w->List1->SetIsSelected(r, r == row);
    w->List1_Click();
  }

  static std::vector<std::string> Items(frmCorvistan* w) {
    std::vector<std::string> items;
    for (int i = 1; i <= w->VSG2->ListCount(); ++i) {
      w->VSG2->SetSelected(i, true);
      items.push_back(w->VSG2->ItemText() + (w->VSG2->Item(i).FCOLOR == 255 ? " (red)" : ""));
    }
    return items;
  }
};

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
  EXPECT_EQ(w->Text1Value(3), "0800");
  EXPECT_EQ(w->Text1Value(11), "Weather\\Summer.xml");
  EXPECT_TRUE(w->Option2[0]->isChecked());
  EXPECT_FALSE(w->Text3[1]->isHidden()) << "a standard scenario shows its author";
  EXPECT_TRUE(w->Text3[2]->isHidden());
  EXPECT_EQ(S8(w->Text3[1]->text()), "Veldane");
  EXPECT_EQ(CorvistanState().WeatherSubFolder, "\\Weather");
  EXPECT_EQ(CorvistanState().ScenarioStartTime, "28800");
  EXPECT_EQ(w->VSG2->ListCount(), 0) << "no consist chosen yet";
  EXPECT_FALSE(w->Command1->isEnabled()) << "saving comes with the save command";
  EXPECT_FALSE(w->Command10->isEnabled());
}

TEST_F(ScenarioEditor, OpeningShowsTheFreeRoamStartLocationAndTellsOfAMissingWeatherFolder) {
  demo::EditorProperties p = Properties();
  p.scenarioClass = "eFreeRoamScenarioClass";
  p.startLocation = "Yard & sheds";
  p.weatherProduct = "Nowhere";
  ui::Script script;
  script.Answer(ui::vbOK, "The Weather folder for this scenario is missing");
  frmCorvistan* w = Open(Consists(), p);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_NE(script.Shown()[0].text.find(paths::DisplayText(folders_.Simulator() +
                                                            "\\Assets\\Veld\\Nowhere\\Environment\\Weather")),
            std::string::npos)
      << "the last folder tried, in native form";
  EXPECT_EQ(w->Text1Value(11), "");
  EXPECT_TRUE(w->Option2[1]->isChecked());
  EXPECT_EQ(S8(w->Text3[2]->text()), "Yard & sheds");
  EXPECT_FALSE(w->Text3[1]->isHidden());
  EXPECT_EQ(w->List1->Rows(), 5) << "the consists are read all the same";

  CloseForGood(w);
  fs::create_directories(folders_.SimulatorNative() / "Assets/Veld/Nowhere/Environment/Weather");
  p.scenarioClass = "eCareerScenarioClass";
  w = Open(Consists(), p);
  EXPECT_EQ(CorvistanState().WeatherSubFolder, "\\Environment\\Weather");
  EXPECT_TRUE(w->Text3[1]->isHidden()) << "a career scenario shows no author";
}

TEST_F(ScenarioEditor, AQuickDriveScenarioIsRefusedAndShowsOnlyItsNames) {
  demo::EditorProperties p = Properties();
  p.scenarioClass = "eTemplateScenarioClass";
  ui::Script script;
  script.Answer(ui::vbOK, "This is a Quick Drive scenario\r\nIt can't be edited by the user.");
  frmCorvistan* w = Open(Consists(), p);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(script.Shown().at(0).style & ui::vbCritical, ui::vbCritical);
  EXPECT_EQ(w->List1->Rows(), 0);
  EXPECT_EQ(w->Text1Value(0), "Editor demo");
  EXPECT_EQ(w->Text1Value(3), "");
  for (QRadioButton* option : w->Option2) EXPECT_FALSE(option->isChecked());
}

TEST_F(ScenarioEditor, WithTheStockListBuiltNoScenarioIsReadAndPinnedStockComesBackInRed) {
  StockPinned = true;
  AvailableStockNames.ReDim(0, 500);
  for (long i = 0; i < 4; ++i) AvailableStockNames(i) = "Stock " + std::to_string(i);
  CorvistanState().AvailableStockCount = 3;
  ScenarioXml = demo::EditorScenarioXml(Consists());
  ScenarioPropertiesText = demo::EditorScenarioProperties(Properties());
  StockListBuilt = true;
  frmCorvistan* w = frmCorvistan::Open();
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

TEST_F(ScenarioEditor, ChoosingAConsistListsItsVehiclesWithTheMissingOnesInRedAndReported) {
  frmCorvistan* w = Open();
  Select(w, 0);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Class 66", "Ore & Stone", "Lost wagon (red)"}));
  EXPECT_EQ(w->Label9->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(S8(w->Label7->text()), "Driven Loco Index 0");
  const std::string line = paths::DisplayText(folders_.Simulator() + "\\Assets\\Veld\\Stock\\Wagons\\Lost.bin");
  EXPECT_EQ(ReportText, "Missing items:-\r\n\r\n" + line + "\r\n");
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_FALSE(frmReport::Instance()->isVisible()) << "loaded, not shown";
  EXPECT_EQ(CorvistanState().tables.Vehicle(0, 1).name, "Ore &amp; Stone") << "the table keeps the stored name";

  Select(w, 0);
  EXPECT_EQ(ReportText, "Missing items:-\r\n\r\n" + line + "\r\n" + line + "\r\n");
  Select(w, 4);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Empty Consist"}));
  EXPECT_EQ(S8(w->Label7->text()), "") << "driver index -1";
  EXPECT_EQ(w->Label9->palette().color(QPalette::WindowText), QColor(0, 0, 0));

  QTimer::singleShot(0, [] { frmReport::Instance()->close(); });
  w->mnuMFR_Click();
  EXPECT_EQ(ReportText, "");
  EXPECT_FALSE(frmReport::IsLoaded());
  w->mnuMFR_Click();  // an empty report shows nothing
  EXPECT_FALSE(frmReport::IsLoaded());

  w->List1->SetIsSelected(4, false);
  w->List1_Click();
  EXPECT_EQ(w->VSG2->ListCount(), 0) << "no consist selected: nothing listed";
}

TEST_F(ScenarioEditor, APressOnAConsistRowListsItOnceAndTheArrowKeysListToo) {
  frmCorvistan* w = Open();
  QTableView* view = w->List1->View();
  const QRect second = view->visualRect(view->model()->index(0, 0));
  ClickAt(view->viewport(), second.center());
  Settle();
  EXPECT_EQ(Items(w).size(), 3u);
  EXPECT_EQ(std::count(ReportText.begin(), ReportText.end(), '\n'), 3) << "heading, blank line, one path";
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(view, &down);
  Settle();
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Coal"}));
}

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
  EXPECT_EQ(tips->x(), w->x() - 100 / 15);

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

TEST_F(ScenarioEditor, ClosingAsksBeforeUnsavedChangesAreLostAndTheNextOpeningStartsClear) {
  frmCorvistan* w = Open();
  Select(w, 1);
  w->VSG2->SetSelected(1, true);
  w->VSG2_MouseDown(1);
  CorvistanState().ScenarioChanged = true;
  CorvistanState().ConsistDeleted = true;
  CorvistanState().SwappedProductCount = 2;
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You have made changes to this Scenario, but have not saved them.\r\nDo you really wish to exit?");
    w->close();
    Settle();
  }
  ASSERT_EQ(ui::OpenWindow<frmCorvistan>(), w) << "No keeps the window";
  EXPECT_FALSE(ScenarioXml.empty());
  w->move(450, 300);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Do you really wish to exit?");
    w->close();
    Settle();
  }
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
  EXPECT_EQ(ui::OpenWindow<dlgTips>(), nullptr) << "the tip window closes with the editor";
  EXPECT_TRUE(ScenarioXml.empty());
  EXPECT_TRUE(ScenarioPropertiesText.empty());
  EXPECT_EQ(CorvistanState().ConsistCount, 0);
  EXPECT_EQ(ScenarioEditorLeft, 450 * 15);

  w = Open();
  EXPECT_EQ(w->x(), 450) << "the place is kept";
  EXPECT_FALSE(CorvistanState().ScenarioChanged);
  EXPECT_FALSE(CorvistanState().ConsistDeleted);
  EXPECT_EQ(CorvistanState().SwappedProductCount, 0);
  CorvistanState().ScenarioSaved = true;
  CorvistanState().ScenarioChanged = true;
  w->close();  // saved: nothing asked
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmCorvistan>(), nullptr);
}

TEST_F(ScenarioEditor, TheDemoScenarioOpensThroughTheConverter) {
  demo::WriteScenarioEditorCases(folders_.SimulatorNative());
  fs::path scenario;
  for (const auto& entry : fs::recursive_directory_iterator(folders_.SimulatorNative() / "Content"))
    if (entry.path().filename() == "ScenarioProperties.xml" &&
        TempFolders::ReadFile(entry.path()).find("Editor tour") != std::string::npos)
      scenario = entry.path().parent_path();
  ASSERT_FALSE(scenario.empty());
  fs::create_directories(folders_.ProgramNative() / "TempFiles");
  const std::string work = folders_.Program() + "\\TempFiles\\Scenario.xml";
  ASSERT_TRUE(converter::ToXml(paths::ToInternal(scenario / "Scenario.bin"), work));
  ReadTextFile(work, ScenarioXml);
  ReadTextFile(paths::ToInternal(scenario / "ScenarioProperties.xml"), ScenarioPropertiesText);
  StockListBuilt = false;
  frmCorvistan* w = frmCorvistan::Open();
  ASSERT_EQ(w->List1->Rows(), 4);
  EXPECT_EQ(w->List1->TextMatrix(0, 0), "Coal & Ore to the port");
  EXPECT_EQ(w->List1->CellForeColor(1, 0), 255u);
  EXPECT_EQ(w->List1->TextMatrix(1, 0), "G\xfcterzug nach S\xfc" "den");
  EXPECT_EQ(w->List1->TextMatrix(2, 0), "Loose Consist");
  EXPECT_EQ(w->Text1Value(0), "Editor tour & friends");
  Select(w, 0);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Class 66", "Coal wagon", "Ore & Stone hopper", "Lost wagon (red)"}));
  Select(w, 3);
  EXPECT_EQ(Items(w), (std::vector<std::string>{"Empty Consist"}));
}


TEST_F(ScenarioEditor, FindAvailableRollingStockListsTheChosenTypeAndAppendsWhilePinned) {
  const fs::path rv = folders_.SimulatorNative() / "Assets/Veld/Stock/RailVehicles";
  auto blueprint = [&](const fs::path& file, const std::string& kind, const std::string& name, const std::string& extra) {
    const fs::path source = folders_.Root() / "blueprint.xml";
    TempFolders::WriteFile(source,
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader "
                           "xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"><Blueprint><" +
                               kind + ">" + extra + "<DisplayName><English d:type=\"cDeltaString\">" + name +
                               "</English></DisplayName></" + kind + "></Blueprint></cBlueprintLoader>");
    fs::create_directories(file.parent_path());
    const converter::Result made = converter::ToBin(paths::ToInternal(source), paths::ToInternal(file));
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
  UseIndexPick = true;
  w->Command6->click();  // no type chosen in this run: nothing listed
  EXPECT_EQ(w->List3->count(), 0);
  EXPECT_FALSE(UseIndexPick);
  w->Option1[0]->setChecked(true);  // Diesel
  w->Command6->click();
  ASSERT_EQ(w->List3->count(), 1);
  EXPECT_EQ(S8(w->List3->item(0)->text()), "Class 20");
  EXPECT_EQ(CorvistanState().AvailableStockCount, 1);
  EXPECT_EQ(AvailableStockBlueprintIDs(0), "RailVehicles\\Diesel\\Class 20.xml");
  EXPECT_EQ(paths::ToNative(AvailableStockFiles(0)), rv / "Diesel/Class 20.bin");
  EXPECT_FALSE(WideStockSearch);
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
