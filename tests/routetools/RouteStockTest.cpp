// The route window's rolling-stock commands driven on the demo's stock cases: the
// packager's rows (CheckStock) and light-pack flag, GetStock, the three scenario stock
// lists and the list of all routes' stock, with their aborts, their Quick Drive and
// nothing-selected cases, and an open result window closed first.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "demo/DemoFolder.h"
#include "foundation/Converter.h"
#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/codec/SerzCodec.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/ScanJob.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/StockScan.h"
#include "shell/frmEditor.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

const std::string kMk1 = "Veldane\\StockDemo\\RailVehicles\\Coaches\\Mk1_XP-Pass";
const std::string kVan = "Veldane\\StockDemo\\RailVehicles\\Vans\\BrakeVan_Rear";
const std::string kHta = "Veldane\\StockDemo\\RailVehicles\\Wagons\\HTA";
const std::string kDead = "Veldane\\StockDemo\\RailVehicles\\Wagons\\HTA_DEAD";
const std::string kParcels = "Veldane\\StockDemo\\RailVehicles\\Vans\\Parcels_Parcel";
const std::string kTank = "Smith &amp; Co\\Heritage\\RailVehicles\\Tanks\\Tank";

class RouteStockTest : public RouteWindowTest {
 protected:
  void SetUp() override {
    demo::WriteStockCases(folders_.SimulatorNative());
    fs::create_directories(folders_.ProgramNative() / "TempFiles" / "Routes");
    w_ = Open();
    w_->Stock().ShowResultWindow = [this] {
      frmListRS* r = frmListRS::Instance();
      shown_.push_back(ReadResult(r, r->Mode() == 10 ? 0 : 1));
      handedStock_ = r->Handed().stockList.size();
      r->setWindowModality(Qt::ApplicationModal);
      r->show();
      r->close();
    };
  }
  void TearDown() override {
    RouteScans::CloseResultWindow();
  }
  // Lists the scenarios of the route named `name`; the route's folder.
  std::string ListRoute(const std::string& name) {
    for (int i = 0; i < w_->Logic().RouteRowCount(); ++i)
      if (w_->Logic().RouteRow(i).rfind(name + "\t", 0) == 0) {
        Click(w_, i);
        std::string row = w_->Logic().RouteRow(i);
        return SimulatorPath + "\\content\\Routes\\" + row.substr(row.find('\t') + 1);
      }
    ADD_FAILURE() << "no route " << name;
    return {};
  }
  long ScenarioRow(const std::string& name) const {
    const FlexGrid* g = w_->Controls().List3;
    for (long r = 0; r < g->Rows(); ++r)
      if (g->TextMatrix(r, 0) == name) return r;
    ADD_FAILURE() << "no scenario " << name;
    return -1;
  }
  std::string ScenarioFolder(const std::string& name) const {
    return w_->Controls().List3->TextMatrix(ScenarioRow(name), 1);
  }
  void SelectScenarios(const std::vector<std::string>& names) {
    FlexGrid* g = w_->Controls().List3;
    for (long r = 0; r < g->Rows(); ++r) g->SetIsSelected(r, false);
    for (const std::string& n : names) g->SetIsSelected(ScenarioRow(n), true);
  }
  bool Usable() const {
    const auto& c = w_->Controls();
    return c.Command[4]->isEnabled() && c.Command[3]->isEnabled() && c.Command[11]->isEnabled() &&
           c.Command[10]->isHidden() && !ScanAborted && !ui::BusyScope::Active();
  }
  // Writes the named scenario's Scenario.bin with a train of `train` (identifiers with
  // provider and product, without ".xml", all below Veldane\StockDemo); its folder.
  std::string WriteTrain(const std::string& route, const std::string& scenario, const std::vector<std::string>& train) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
        "d:version=\"1.0\" d:id=\"1\">\r\n";
    for (const std::string& id : train) {
      const std::size_t product = id.find('\\', id.find('\\') + 1);
      xml += "<Provider d:type=\"cDeltaString\">Veldane</Provider>\r\n<Product d:type=\"cDeltaString\">StockDemo</Product>\r\n"
             "<BlueprintID d:type=\"cDeltaString\">" + id.substr(product + 1) + ".xml</BlueprintID>\r\n";
    }
    xml += "</cRecordSet>\r\n";
    const std::string folder = route + "\\Scenarios\\" + ScenarioFolder(scenario);
    TempFolders::WriteFile(fs::path(paths::ToNative(folder)) / "Scenario.bin", serz::Encode(xml));
    return folder;
  }
  // The row the window's own reading gives a vehicle of such a train (`id` as there) whose
  // blueprint, unless its suffix excludes it, reads as `text()`.
  static std::string WindowRow(const std::string& id, const std::function<std::string()>& text) {
    const std::string below = id.substr(0, id.find('\\', id.find('\\') + 1));
    const stockscan::IdentifierParts parts = stockscan::SplitIdentifier(id.substr(below.size() + 1) + ".xml");
    stockscan::LampOutputs lamps;
    if (!stockscan::IsExcludedSuffix(parts.suffix)) stockscan::HasItLights(text(), parts.suffix, lamps);
    return stockscan::StockRow("Veldane", "StockDemo", id.substr(below.size() + 1) + ".xml", lamps);
  }
  static std::vector<std::string> List5(frmDelRoute* w) {
    std::vector<std::string> rows;
    for (int i = 0; i < w->Controls().List5->count(); ++i) rows.push_back(w->Controls().List5->item(i)->text().toStdString());
    return rows;
  }

  frmDelRoute* w_ = nullptr;
  std::vector<Shown> shown_;
  size_t handedStock_ = 0;  // the stock list the last result window was handed (mode 10)
};

// ---- the scanners -------------------------------------------------------------------------------

TEST_F(RouteStockTest, CheckStockAddsOneLampRowPerVehicleAndRaisesTheLightPack) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  LightPackNeeded = false;
  const frmEditor& editor = frmEditor::Get();
  {
    ui::Script script;
    // The tank's provider is stored with an entity, so its blueprint is not found as
    // written: reported, and its row has no lamp data.
    script.Answer(ui::vbOK, "#53 File not found");
    w_->Stock().CheckStock(route + "\\Scenarios\\" + ScenarioFolder("Mixed goods"));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // The main window's path box names the scenario's file as a person reads it here.
  EXPECT_EQ(cp1252::FromQString(editor.Text1->text()),
            paths::DisplayText(route + "\\Scenarios\\" + ScenarioFolder("Mixed goods") + "\\Scenario.bin"));
  const std::string none = ",0,0,,,,,,,,,";
  EXPECT_EQ(List5(w_), (std::vector<std::string>{
                           "Smith &amp; Co\\Heritage\\RailVehicles\\Tanks\\Tank.xml" + none,
                           kMk1 + ".xml,4,5,0.75,1.5,10.25,-0.75,1.5,10.25,Veldane,StockDemo,RailVehicles\\Lamps\\Head.xml",
                           kVan + ".xml,0,0,0.25,1.75,-4.5,0,0,0,Veldane,StockDemo,RailVehicles\\Lamps\\Tail.xml",
                           kParcels + ".xml" + none,
                           kHta + ".xml" + none,  // plain: its lamps are not read
                           kHta + ".xml" + none,
                           kHta + ".xml" + none,
                           kDead + ".xml" + none,  // excluded: not even converted
                       }));
  EXPECT_TRUE(LightPackNeeded);
  EXPECT_FALSE(fs::exists(folders_.ProgramNative() / "TempFiles" / "Routes" / "HTA_DEAD.xml"));
  EXPECT_TRUE(fs::exists(folders_.ProgramNative() / "TempFiles" / "Routes" / "BrakeVan_Rear.xml"));

  // A Quick Drive scenario has no Scenario.bin: reported, no rows added, and the rows of
  // the earlier click stay.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "53");
    w_->Stock().CheckStock(route + "\\Scenarios\\" + ScenarioFolder("Morning quick drive"));
  }
  EXPECT_EQ(List5(w_).size(), 8u);
}

// The rows the job hands over are those the window's own reading gives: a vehicle with
// lamps (twice: its blueprint read once), a lamp code without lamps, a plain and an
// excluded wagon, and a brake van whose tail lamp names no blueprint, which the quiet
// read gives up on: the window reads that one again and reports its failing step once.
TEST_F(RouteStockTest, CheckStockRowsMatchTheWindowsReadingAndTheFallbackReportsOnce) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  const fs::path assets = folders_.SimulatorNative() / "Assets";
  const fs::path vans = assets / "Veldane/StockDemo/RailVehicles/Vans";
  std::string lost = serz::Decode(TempFolders::ReadFile(vans / "BrakeVan_Rear.bin"));
  for (const std::string tag : {"<Provider", "</Provider"}) {
    const std::string to = tag[1] == '/' ? "</Supplier" : "<Supplier";
    for (std::size_t at; (at = lost.find(tag)) != std::string::npos;) lost.replace(at, tag.size(), to);
  }
  TempFolders::WriteFile(vans / "Lost_Rear.bin", serz::Encode(lost));
  const std::string kLost = "Veldane\\StockDemo\\RailVehicles\\Vans\\Lost_Rear";
  const std::vector<std::string> train = {kMk1, kParcels, kLost, kHta, kMk1, kDead};
  const std::string folder = WriteTrain(route, "Parcels evening", train);

  // The window's reading of each vehicle, one after the other.
  const auto blueprint = [&](std::string id) {
    std::replace(id.begin(), id.end(), '\\', '/');
    return assets / (id + ".bin");
  };
  std::vector<std::string> expected;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "HasItLights");
    for (const std::string& id : train)
      expected.push_back(WindowRow(id, [&] { return serz::Decode(TempFolders::ReadFile(blueprint(id))); }));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_NE(std::find(expected.begin(), expected.end(), kLost + ".xml,0,0,0.25,1.75,-4.5,0,0,0,,,"), expected.end());

  LightPackNeeded = false;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "HasItLights");
    EXPECT_TRUE(w_->Stock().CheckStock(folder));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(List5(w_), expected);
  EXPECT_TRUE(LightPackNeeded);
  // The working copies stay as a walk converting one vehicle after the other leaves them.
  const fs::path work = folders_.ProgramNative() / "TempFiles" / "Routes";
  for (const char* name : {"Scenario.xml", "Mk1_XP-Pass.xml", "Parcels_Parcel.xml", "Lost_Rear.xml", "HTA.xml"})
    EXPECT_TRUE(fs::exists(work / name)) << name;
  EXPECT_EQ(w_->Logic().State().WorkStem, paths::ToInternal(work / "Mk1_XP-Pass."));
  // Each is the blueprint and what the converter makes of it.
  ASSERT_TRUE(converter::ToXml(paths::ToInternal(vans / "Lost_Rear.bin"), paths::ToInternal(work / "Check.xml")));
  EXPECT_EQ(TempFolders::ReadFile(work / "Lost_Rear.xml"), TempFolders::ReadFile(work / "Check.xml"));
  EXPECT_EQ(TempFolders::ReadFile(work / "Lost_Rear.bin"), TempFolders::ReadFile(vans / "Lost_Rear.bin"));

  // Again over its own working copies: no folder is listed again.
  const long long listed = paths::ListingsRead();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "HasItLights");
    EXPECT_TRUE(w_->Stock().CheckStock(folder));
  }
  EXPECT_EQ(paths::ListingsRead(), listed);
  EXPECT_EQ(List5(w_).size(), 2 * expected.size());
}

// With a converter program each vehicle's working copy is converted on the window's
// thread in its turn: the rows, the reports and the working copies are the built-in
// codec's.
TEST_F(RouteStockTest, CheckStockThroughAConverterProgramGivesTheSameRowsAndReports) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  const std::string folder = route + "\\Scenarios\\" + ScenarioFolder("Mixed goods");
  const fs::path work = folders_.ProgramNative() / "TempFiles" / "Routes";
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", folders_.ProgramNative() / "serz.exe");
  std::vector<std::vector<std::string>> rows;
  for (const char* converter : {"Native", "Wine"}) {
    SCOPED_TRACE(converter);
    ConverterChoice = converter;
    fs::remove_all(work);
    w_->Controls().List5->clear();
    LightPackNeeded = false;
    ui::Script script;
    script.Answer(ui::vbOK, "#53 File not found");  // the tank, stored with an entity
    EXPECT_TRUE(w_->Stock().CheckStock(folder));
    EXPECT_EQ(script.Remaining(), 0u);
    rows.push_back(List5(w_));
    EXPECT_TRUE(LightPackNeeded);
    for (const char* name : {"Scenario.xml", "Mk1_XP-Pass.xml", "BrakeVan_Rear.xml", "HTA.xml"})
      EXPECT_TRUE(fs::exists(work / name)) << name;
    EXPECT_FALSE(fs::exists(work / "HTA_DEAD.xml"));
    EXPECT_EQ(w_->Logic().State().WorkStem, paths::ToInternal(work / "Tank."));  // the last one tried
  }
  shared::ResetToStart(ConverterChoice);
  ASSERT_EQ(rows[0].size(), 8u);
  EXPECT_EQ(rows[1], rows[0]);
}

// A reference whose product cannot be cut is read by the window's reader in its turn:
// the failure of the vehicle before it is told first, then each failing cut, then its
// own missing blueprint; its row has an empty product.
TEST_F(RouteStockTest, CheckStockReportsAVehicleWithoutProductInTheScenariosOrder) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
      "d:version=\"1.0\" d:id=\"1\">\r\n<Provider d:type=\"cDeltaString\">Smith &amp; Co</Provider>\r\n"
      "<Product d:type=\"cDeltaString\">Heritage</Product>\r\n"
      "<BlueprintID d:type=\"cDeltaString\">RailVehicles\\Tanks\\Tank.xml</BlueprintID>\r\n"
      "<Provider d:type=\"cDeltaString\">Veldane</Provider>\r\n"
      "<BlueprintID d:type=\"cDeltaString\">RailVehicles\\Lost.xml</BlueprintID>\r\n</cRecordSet>\r\n";
  const std::string folder = route + "\\Scenarios\\" + ScenarioFolder("Parcels evening");
  TempFolders::WriteFile(fs::path(paths::ToNative(folder)) / "Scenario.bin", serz::Encode(xml));
  ui::Script script;
  script.Answer(ui::vbOK, "Tank.bin");
  for (int i = 0; i < 3; ++i) script.Answer(ui::vbOK, "GetProvider");  // the product's three cuts
  script.Answer(ui::vbOK, "Veldane/RailVehicles/Lost.bin");
  EXPECT_TRUE(w_->Stock().CheckStock(folder));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(List5(w_), (std::vector<std::string>{"Smith &amp; Co\\Heritage\\RailVehicles\\Tanks\\Tank.xml,0,0,,,,,,,,,",
                                                 "Veldane\\\\RailVehicles\\Lost.xml,0,0,,,,,,,,,"}));
}

// A blueprint that is there but cannot be read fails as its working copy does: 75 naming
// the copy, once for each vehicle naming it, in the scenario's order, whether it is read
// whole for its lamps or only opened, and whether or not a later blueprint of the same
// working name is the one copied. Each vehicle keeps its row as the window's reading of an
// empty text gives it; the blueprints that can be read give theirs and their copies.
TEST_F(RouteStockTest, CheckStockReportsEachVehicleWhoseBlueprintCannotBeRead) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  const fs::path stock = folders_.SimulatorNative() / "Assets" / "Veldane/StockDemo/RailVehicles";
  // Blueprints sharing a working name with the demo's, earlier in the train.
  fs::copy_file(stock / "Wagons/HTA.bin", stock / "Vans/HTA.bin");
  fs::copy_file(stock / "Coaches/Mk1_XP-Pass.bin", stock / "Vans/Mk1_XP-Pass.bin");
  const std::string kVanHta = "Veldane\\StockDemo\\RailVehicles\\Vans\\HTA";
  const std::string kVanMk1 = "Veldane\\StockDemo\\RailVehicles\\Vans\\Mk1_XP-Pass";
  // Cannot be read: a plain wagon (twice) and a lamp-code coach, each before the copied
  // one of its name, and the brake van, the one copied of its name.
  const std::vector<std::string> unreadable = {kHta, kVanMk1, kVan};
  const std::vector<std::string> train = {kHta, kVanMk1, kHta, kMk1, kVanHta, kVan, kParcels, kDead};
  const std::string folder = WriteTrain(route, "Parcels evening", train);
  const auto cannotRead = [&](const std::string& id) {
    return std::find(unreadable.begin(), unreadable.end(), id) != unreadable.end();
  };
  std::vector<std::string> expected;
  {
    ui::Script script;
    for (const std::string& id : train)
      expected.push_back(WindowRow(id, [&] {
        std::string path = id.substr(id.find("RailVehicles"));
        std::replace(path.begin(), path.end(), '\\', '/');
        return cannotRead(id) ? std::string() : serz::Decode(TempFolders::ReadFile(stock.parent_path() / (path + ".bin")));
      }));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  std::sort(expected.begin(), expected.end());

  w_->Stock().BlueprintReadFailure = [&](const std::string& blueprint) {
    for (const std::string& id : unreadable)
      if (blueprint.ends_with(id + ".bin")) return std::make_error_code(std::errc::permission_denied);
    return std::error_code();
  };
  const fs::path work = folders_.ProgramNative() / "TempFiles" / "Routes";
  const std::vector<std::string> copies = {"HTA.bin", "Mk1_XP-Pass.bin", "HTA.bin", "BrakeVan_Rear.bin"};
  LightPackNeeded = false;
  ui::Script script;
  for (const std::string& copy : copies) script.Answer(ui::vbOK, copy);
  EXPECT_TRUE(w_->Stock().CheckStock(folder));
  EXPECT_EQ(script.Remaining(), 0u);
  std::vector<std::string> reports;
  for (const ui::ShownPrompt& p : script.Shown()) reports.push_back(p.text);
  std::vector<std::string> told;
  for (const std::string& copy : copies)
    told.push_back("Error: #75 Path/File access error: " + (work / copy).string() +
                   " (Permission denied)\r\n\r\nModule: frmDelRoute\r\nProcedure: CheckStock\r\n");
  EXPECT_EQ(reports, told);
  const std::string log = TempFolders::ReadFile(folders_.ProgramNative() / "Errors.txt");
  std::size_t logged = 0;
  for (std::size_t at = 0; (at = log.find("Error:\r\n75\r\n", at)) != std::string::npos; ++at) ++logged;
  EXPECT_EQ(logged, 4u);

  EXPECT_EQ(List5(w_), expected);
  EXPECT_TRUE(LightPackNeeded);
  // The copies of each name are those of the last blueprint that could be read.
  EXPECT_EQ(TempFolders::ReadFile(work / "HTA.bin"), TempFolders::ReadFile(stock / "Vans/HTA.bin"));
  EXPECT_EQ(TempFolders::ReadFile(work / "Mk1_XP-Pass.bin"), TempFolders::ReadFile(stock / "Coaches/Mk1_XP-Pass.bin"));
  EXPECT_TRUE(fs::exists(work / "Parcels_Parcel.xml"));
  EXPECT_FALSE(fs::exists(work / "BrakeVan_Rear.bin"));
  EXPECT_FALSE(fs::exists(work / "BrakeVan_Rear.xml"));
}

// "&Abort" during the packager's rows: CheckStock says it was stopped and leaves the
// rows of earlier calls, the light-pack flag and the window's buttons as they were.
TEST_F(RouteStockTest, CheckStockStoppedByAbortLeavesTheRowsAndTheLightPackAsTheyWere) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  const auto& c = w_->Controls();
  {
    ui::Script script;
    EXPECT_TRUE(w_->Stock().CheckStock(route + "\\Scenarios\\" + ScenarioFolder("Parcels evening")));
  }
  const std::vector<std::string> before = List5(w_);
  ASSERT_EQ(before.size(), 2u);
  LightPackNeeded = false;
  std::vector<long> rows;
  bool raised = false;
  w_->Stock().StepStarted = [&](long index) {
    rows.push_back(index);
    if (index != 2) return;
    raised = LightPackNeeded;
    EXPECT_TRUE(c.Command[10]->isVisible());
    EXPECT_FALSE(c.Command[4]->isEnabled());
    c.Command[10]->click();
  };
  {
    ui::Script script;  // the tank's missing blueprint, the last vehicle, is never reached
    EXPECT_FALSE(w_->Stock().CheckStock(route + "\\Scenarios\\" + ScenarioFolder("Mixed goods")));
  }
  EXPECT_EQ(rows, (std::vector<long>{0, 1, 2}));
  EXPECT_TRUE(raised) << "the coach before the stop raised it";
  EXPECT_FALSE(LightPackNeeded);
  EXPECT_EQ(List5(w_), before);
  EXPECT_TRUE(Usable());
}

TEST_F(RouteStockTest, GetStockAppendsOneEntryPerVehicleWithTheDecodedProvider) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  w_->Stock().Entries().clear();
  {
    ui::Script script;  // no question at all, a Quick Drive scenario included
    w_->Stock().GetStock(route + "\\Scenarios\\" + ScenarioFolder("Mixed goods") + "\\Scenario.bin");
    w_->Stock().GetStock(route + "\\Scenarios\\" + ScenarioFolder("Morning quick drive") + "\\Scenario.bin");
  }
  ASSERT_EQ(w_->Stock().Entries().size(), 8u);
  const std::vector<std::string>& entries = w_->Stock().Entries();
  EXPECT_EQ(entries, (std::vector<std::string>{kMk1 + ".bin", kVan + ".bin", kHta + ".bin", kHta + ".bin",
                                               kHta + ".bin", kDead + ".bin", kParcels + ".bin",
                                               "Smith & Co\\Heritage\\RailVehicles\\Tanks\\Tank.bin"}));
}

// ---- the scenario stock lists ----------------------------------------------------------------------

TEST_F(RouteStockTest, StockOfAllListedScenariosIsOneRowPerVehicleEntry) {
  ListRoute("Rolling Stock Sidings");
  const std::string mixed = ScenarioFolder("Mixed goods"), parcels = ScenarioFolder("Parcels evening");
  const auto& c = w_->Controls();
  {
    ui::Script script;  // the Quick Drive scenario is passed over silently
    c.Command[15]->click();
  }
  ASSERT_TRUE(frmListRS::IsLoaded());
  frmListRS* r = frmListRS::Instance();
  EXPECT_TRUE(r->isVisible());
  EXPECT_FALSE(r->isModal());
  const Shown s = ReadResult(r);
  EXPECT_EQ(s.caption, "Rolling Stock Used in Rolling Stock Sidings");
  EXPECT_EQ(r->List1->TextMatrix(0, 0), "Rolling Stock Used in Rolling Stock Sidings");
  EXPECT_EQ(r->List1->TextMatrix(0, 1), "Scenario");
  EXPECT_EQ(r->List1->TextMatrix(0, 2), "Folder");
  const std::string m = "\tMixed goods\t" + mixed, p = "\tParcels evening\t" + parcels;
  EXPECT_EQ(s.rows, (std::vector<std::string>{kMk1 + ".bin" + m, kVan + ".bin" + m, kHta + ".bin" + m,
                                              kHta + ".bin" + m, kHta + ".bin" + m, kDead + ".bin" + m,
                                              kParcels + ".bin" + m, kTank + ".bin" + m, kParcels + ".bin" + p,
                                              kHta + ".bin" + p}));
  EXPECT_EQ(Text(c.Label[5]), "10");
  EXPECT_TRUE(c.Label[5]->isVisible());
  for (int hidden : {2, 8, 18}) EXPECT_TRUE(c.Command[static_cast<size_t>(hidden)]->isHidden()) << hidden;
  EXPECT_TRUE(r->Command3->isVisible());
  EXPECT_TRUE(r->Command6->isHidden());
  EXPECT_TRUE(Usable());
}

// The stock list of all scenarios counts its rows beside them; its Exit unloads it, so
// a report opened from the Reports menu afterwards asks for its file and shows it alone.
TEST_F(RouteStockTest, TheStockListOfAllScenariosCountsItsRowsAndExitLeavesNothingForTheNextReport) {
  ListRoute("Rolling Stock Sidings");
  {
    ui::Script script;
    w_->Controls().Command[15]->click();
  }
  frmListRS* r = frmListRS::Instance();
  ASSERT_EQ(r->List1->Rows() - 1, 10);
  EXPECT_EQ(r->Label4->text().toStdString(), "10");
  r->Command2_Click();  // Exit
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frmListRS::IsLoaded());

  const std::string report = paths::ProgramFile("Reports\\two.csv");
  TempFolders::WriteFile(paths::ToNative(report), "Path,Tile\r\nA\\one.bin,1\r\nA\\two.bin,2\r\n");
  EXPECT_EQ(OpenCsvReportFromTheMenu(report).size(), 1u) << "the report's file dialog";
  r = frmListRS::Instance();
  EXPECT_EQ(r->Mode(), 0);
  ASSERT_EQ(r->List1->Rows(), 3);
  EXPECT_EQ(r->List1->TextMatrix(2, 0), "A\\two.bin");
  CloseForGood(r);
}

TEST_F(RouteStockTest, WagonNumbersOfTheFirstSelectedScenarioAfterAnOpenList) {
  ListRoute("Rolling Stock Sidings");
  const auto& c = w_->Controls();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 559");
    c.Command[19]->click();
  }
  // The stock list of all scenarios stays open, modeless; the wagon list replaces it.
  c.Command[15]->click();
  ASSERT_TRUE(frmListRS::Instance()->isVisible());
  SelectScenarios({"Mixed goods", "Parcels evening"});
  c.Command[19]->click();
  frmListRS* r = frmListRS::Instance();
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(r->Mode(), 7);
  EXPECT_EQ(r->List1->TextMatrix(0, 0), "Rolling Stock Used in this Scenario:-");
  const Shown s = ReadResult(r);
  EXPECT_EQ(s.rows.size(), 8u);
  EXPECT_NE(std::find(s.rows.begin(), s.rows.end(), "B100\tBrakeVan_Rear"), s.rows.end());
  long red = 0;
  for (long row = 1; row < r->List1->Rows(); ++row)
    if (r->List1->CellForeColor(row, 0) == 0x000000FF) {
      EXPECT_EQ(r->List1->TextMatrix(row, 0), "H1001");
      ++red;
    }
  EXPECT_EQ(red, 2);
  // Only the lower row was listed, and it is no longer selected.
  EXPECT_FALSE(c.List3->IsSelected(ScenarioRow("Mixed goods")));
  EXPECT_TRUE(c.List3->IsSelected(ScenarioRow("Parcels evening")));

  SelectScenarios({"Morning quick drive"});
  ui::Script script;
  script.Answer(ui::vbOK, "There is no scenario.bin file in this folder.\r\noperation aborted.");
  c.Command[19]->click();
  EXPECT_EQ(script.Shown().back().style, ui::vbCritical);
}

TEST_F(RouteStockTest, ItemsOfSelectedScenariosShowStockThenAssetsAndStopAtQuickDrive) {
  ListRoute("Rolling Stock Sidings");
  const auto& c = w_->Controls();
  // An open modeless list first: the modal windows still show their own lists.
  c.Command[15]->click();
  SelectScenarios({"Mixed goods", "Morning quick drive", "Parcels evening"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This appears to be a Quick Drive scenario, as such there\r\nis no rolling stock listed");
    c.Command[3]->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // The Quick Drive scenario ends the command: "Parcels evening" is not listed.
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].caption, "Rolling-stock used in Mixed goods");
  EXPECT_EQ(shown_[0].mode, 6);
  EXPECT_EQ(shown_[0].rows, (std::vector<std::string>{"Smith & Co\\Heritage\\RailVehicles\\Tanks\\Tank.bin", kMk1 + ".bin",
                                                      kVan + ".bin", kParcels + ".bin",
                                                      kHta + ".bin", kDead + ".bin"}));
  EXPECT_EQ(shown_[1].caption, "Assets used in Mixed goods");
  EXPECT_EQ(shown_[1].mode, 9);
  const std::string assets = SimulatorPath + "\\Assets\\Veldane\\StockDemo\\Scenery\\";
  EXPECT_EQ(shown_[1].rows, (std::vector<std::string>{assets + "Gone.bin\t(Scenery Item) on tile +000000+000000.bin",
                                                      assets + "Hut.bin", assets + "Gone.bin"}));
  EXPECT_EQ(w_->Logic().ScanState().AssetCount, 0);

  // A scenario without scenery.
  shown_.clear();
  SelectScenarios({"Parcels evening"});
  c.Command[3]->click();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].rows, (std::vector<std::string>{kParcels + ".bin", kHta + ".bin"}));
  EXPECT_EQ(shown_[1].rows, (std::vector<std::string>{"There was no Scenery file with this scenario"}));
  EXPECT_FALSE(frmListRS::IsLoaded());
}

// A close of the route window before or during the walk of a scenario's scenery ends the
// command: the stock list shown first stays the only one, no half-made asset list is
// shown, the scenarios after it are not listed, and the window closes once it is over.
TEST_F(RouteStockTest, ACloseOfTheWindowEndsItemsOfSelectedScenariosWithoutAHalfMadeList) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  // More tiles to walk than a short walk (so the walk is a job): the one tile again
  // under more names.
  const fs::path scenery = fs::path(paths::ToNative(route)) / "Scenarios" / ScenarioFolder("Mixed goods") / "Scenery";
  for (std::size_t k = 1; k <= scanjob::kShortWalk; ++k)
    fs::copy_file(scenery / "+000000+000000.bin", scenery / ("+000001+0000" + std::to_string(10 + k) + ".bin"));
  struct Case {
    const char* when;
    bool duringTheWalk;
  };
  for (const Case& c : {Case{"as the stock list shows", false}, Case{"at the walk's first tile", true}}) {
    SCOPED_TRACE(c.when);
    shown_.clear();
    std::vector<std::string> tiles;
    w_->Stock().TileStarted = [&](const std::string& tile) {
      tiles.push_back(tile);
      if (c.duringTheWalk) ui::BusyScope::CloseWhenDone(w_);
    };
    const auto show = w_->Stock().ShowResultWindow;
    w_->Stock().ShowResultWindow = [&, show] {
      show();
      if (!c.duringTheWalk) ui::BusyScope::CloseWhenDone(w_);
    };
    SelectScenarios({"Mixed goods", "Parcels evening"});
    w_->Controls().Command[3]->click();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].caption, "Rolling-stock used in Mixed goods");
    EXPECT_EQ(tiles.size(), 1u);  // the walk ends at its first tile, before reading the next
    EXPECT_EQ(w_->Logic().ScanState().AssetCount, 0);
    EXPECT_FALSE(frmListRS::IsLoaded());
    EXPECT_TRUE(Usable());
    const QPointer<frmDelRoute> window(w_);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // Opened again for the next case.
    w_ = Open();
    w_->Stock().ShowResultWindow = show;
    ListRoute("Rolling Stock Sidings");
  }
}

// ---- the stock of all routes ------------------------------------------------------------------------

TEST_F(RouteStockTest, AllRoutesListIsDistinctAcrossRoutesAndLetterCase) {
  const std::string branch = ListRoute("Stock Branch");
  // A scenario whose Scenario.bin the converter refuses, walked after a good one: it adds
  // nothing, never the earlier scenario's vehicles again.
  TempFolders::WriteFile(fs::path(paths::ToNative(branch)) / "Scenarios" / "zzzz-broken" / "Scenario.bin",
                         "SERZ\x00\x00\x01\x00 not a scenario");
  ListRoute("Rolling Stock Sidings");
  const auto& c = w_->Controls();
  // The list shows once the walk is over: its "&Abort" gone, the buttons it held back.
  std::vector<bool> abortWithList, checkWithList;
  const auto show = w_->Stock().ShowResultWindow;
  w_->Stock().ShowResultWindow = [&, show] {
    abortWithList.push_back(!c.Command[10]->isHidden());
    checkWithList.push_back(c.Command[4]->isEnabled());
    show();
  };
  std::vector<Shown> runs;
  for (int run = 0; run < 2; ++run) {
    shown_.clear();
    ui::Script script;
    script.Answer(ui::vbOK, "There are no scenarios in:-\r\n");
    c.Command[21]->click();
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_EQ(shown_.size(), 1u);
    runs.push_back(shown_[0]);
    EXPECT_EQ(w_->Stock().Entries().size(), 8u + 2 + 2);
  }
  EXPECT_EQ(runs[0].mode, 10);
  EXPECT_EQ(runs[0].rows, runs[1].rows);
  ASSERT_EQ(runs[0].rows.size(), 6u);
  std::vector<std::string> upper;
  for (std::string row : runs[0].rows) {
    for (char& ch : row) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    upper.push_back(row);
  }
  auto U = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  };
  EXPECT_EQ(upper, (std::vector<std::string>{U("Smith & Co\\Heritage\\RailVehicles\\Tanks\\Tank.bin"), U(kMk1 + ".bin"),
                                             U(kVan + ".bin"), U(kParcels + ".bin"), U(kHta + ".bin"),
                                             U(kDead + ".bin")}));
  EXPECT_EQ(c.List3->Rows(), 0);
  EXPECT_EQ(handedStock_, 6u);
  EXPECT_EQ(abortWithList, (std::vector<bool>{false, false}));
  EXPECT_EQ(checkWithList, (std::vector<bool>{true, true}));
  EXPECT_TRUE(Usable());
}

// The routes folder is named in another letter case than the disk's ("content"): a more
// scenario's file is opened as the disk spells it with no question asked before, not a
// look-up of every folder of its path, and the list stays the same.
TEST_F(RouteStockTest, AllRoutesListAsksNothingBeforeReadingEachMoreScenario) {
  const fs::path scenarios = fs::path(paths::ToNative(ListRoute("Stock Branch"))) / "Scenarios";
  const auto list = [&] {
    shown_.clear();
    ui::Script script;
    script.Answer(ui::vbOK, "There are no scenarios in:-\r\n");
    const long long before = paths::QuestionsAsked();
    w_->Controls().Command[21]->click();
    EXPECT_EQ(script.Remaining(), 0u);
    return paths::QuestionsAsked() - before;
  };
  // The rows without regard to case: which spelling of a vehicle named in two stays
  // depends on how many name it each way.
  const auto rows = [&] {
    std::vector<std::string> upper;
    for (const std::string& row : shown_.at(0).rows) upper.push_back(cp1252::Upper(row));
    return upper;
  };
  const long long asked = list();
  const std::vector<std::string> before = rows();
  const fs::path one = fs::directory_iterator(scenarios)->path();
  constexpr int kMore = 30;
  for (int i = 0; i < kMore; ++i) fs::copy(one, scenarios / ("more-" + std::to_string(i)));
  const long long askedWithMore = list();
  EXPECT_EQ(rows(), before);
  // No question before a scenario's file is opened as written (a walk of its folders
  // asked about six, a look first one), give or take workers asking about one name at
  // once and the folder that changed.
  EXPECT_LE(askedWithMore - asked, kMore / 3);
}

// A scenario whose vehicle has no provider before it is read by the window, which
// reports each failing cut, and still lists the vehicle with an empty provider and
// product; in both walks the other scenarios' rows keep their order.
TEST_F(RouteStockTest, AVehicleWithoutProviderIsReportedAndStillListedInBothWalks) {
  const std::string route = ListRoute("Rolling Stock Sidings");
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
      "d:version=\"1.0\" d:id=\"1\">\r\n<BlueprintID d:type=\"cDeltaString\">RailVehicles\\Lost.xml</BlueprintID>\r\n"
      "</cRecordSet>\r\n";
  // The evening scenario's train becomes that one vehicle.
  TempFolders::WriteFile(fs::path(paths::ToNative(route)) / "Scenarios" / ScenarioFolder("Parcels evening") /
                             "Scenario.bin",
                         serz::Encode(xml));
  const auto& c = w_->Controls();
  // The six cuts of the provider and product, each reported.
  constexpr int kCuts = 6;
  {
    ui::Script script;
    for (int i = 0; i < kCuts; ++i) script.Answer(ui::vbOK, "GetProvider");
    c.Command[15]->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  const Shown s = ReadResult(frmListRS::Instance());
  ASSERT_EQ(s.rows.size(), 9u);
  EXPECT_EQ(s.rows.back(), "\\\\RailVehicles\\Lost.bin\tParcels evening\t" + ScenarioFolder("Parcels evening"));
  EXPECT_EQ(s.rows.front(), kMk1 + ".bin\tMixed goods\t" + ScenarioFolder("Mixed goods"));
  EXPECT_EQ(Text(c.Label[5]), "9");

  ui::Script script;
  script.Answer(ui::vbOK, "There are no scenarios in:-\r\n");
  for (int i = 0; i < kCuts; ++i) script.Answer(ui::vbOK, "GetProvider");
  c.Command[21]->click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(w_->Stock().Entries().size(), 8u + 1 + 2);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].rows.size(), 7u);
}

TEST_F(RouteStockTest, AbortStopsBothWalksAndGivesTheWindowBack) {
  ListRoute("Rolling Stock Sidings");
  const auto& c = w_->Controls();
  std::vector<long> steps;
  w_->Stock().StepStarted = [&](long index) {
    steps.push_back(index);
    if (index == 1) {
      EXPECT_FALSE(c.Command[4]->isEnabled());
      EXPECT_TRUE(c.Command[10]->isVisible());
      EXPECT_TRUE(c.el->isVisible());
      c.Command[10]->click();
    }
  };
  c.Command[15]->click();
  EXPECT_EQ(steps, (std::vector<long>{0, 1}));
  EXPECT_FALSE(frmListRS::IsLoaded());
  EXPECT_TRUE(Usable());

  steps.clear();
  {
    ui::Script script;  // the route without scenarios comes first; then the walk stops
    script.Answer(ui::vbOK, "There are no scenarios in:-");
    c.Command[21]->click();
  }
  EXPECT_EQ(steps, (std::vector<long>{0, 1}));
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(Usable());
}

// The same stop made by the user's own clicks: during the walk of all routes another
// command's button and the route list are held back, "&Abort" gets through.
TEST_F(RouteStockTest, DuringTheWalkOfAllRoutesOnlyAbortTakesTheUsersClicks) {
  const auto& c = w_->Controls();
  ASSERT_GE(c.List1->count(), 2);
  Click(w_, 0);
  int stockClicks = 0;
  QObject::connect(c.Command[15], &QPushButton::clicked, [&] { ++stockClicks; });
  std::vector<long> steps;
  w_->Stock().StepStarted = [&](long index) {
    steps.push_back(index);
    if (index != 1) return;
    ::Click(c.Command[15]);        // held: no second command
    ClickRow(c.List1, 1);          // held: no other route selected
    ::Click(c.Command[10]);        // "&Abort" goes through
  };
  {
    ui::Script script;  // the route without scenarios comes first; then the walk stops
    script.Answer(ui::vbOK, "There are no scenarios in:-");
    c.Command[21]->click();
  }
  EXPECT_EQ(steps, (std::vector<long>{0, 1}));
  EXPECT_EQ(stockClicks, 0);
  EXPECT_EQ(c.List1->currentRow(), 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(Usable());
  // Input reaches the window again once the walk is over.
  ClickRow(c.List1, 1);
  EXPECT_EQ(c.List1->currentRow(), 1);
}

}  // namespace

namespace {

// A scenario name holding a tab: the window titles carry the part before it, the rows of
// the stock list of all scenarios the whole cell.
TEST_F(RouteStockTest, ScenarioNameWithATab) {
  ListRoute("Rolling Stock Sidings");
  const auto& c = w_->Controls();
  const long row = ScenarioRow("Mixed goods");
  c.List3->SetTextMatrix(row, 0, "Mixed\tgoods");
  c.List3->SetIsSelected(row, true);
  c.Command[3]->click();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].caption, "Rolling-stock used in Mixed");
  EXPECT_EQ(shown_[1].caption, "Assets used in Mixed");
  c.Command[15]->click();
  const Shown s = ReadResult(frmListRS::Instance());
  ASSERT_FALSE(s.rows.empty());
  EXPECT_EQ(s.rows[0], kMk1 + ".bin\tMixed\tgoods\t" + c.List3->TextMatrix(row, 1));
}

}  // namespace
