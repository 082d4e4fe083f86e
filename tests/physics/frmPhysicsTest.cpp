// "Display Physics" opened as the user opens it: the asset editor's physics commands on
// the demo stock, write-backs typed into the grids, both saves and the passes' question.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <string>

#include "assets/AssetWindowFixture.h"
#include "foundation/SharedState.h"
#include "physics/PhysicsDemo.h"
#include "physics/PhysicsText.h"
#include "physics/frmPhysics.h"
#include "demo/DemoFolder.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "support/BuildDirs.h"
#include "support/ReadOnlyFolder.h"
#include "support/WindowHelpers.h"

namespace {

const std::string kProduct = "Veldane\\PhysicsDemo\\";

class PhysicsWindow : public AssetWindowTest {
 protected:
  void SetUp() override {
    AssetWindowTest::SetUp();
    demo::WritePhysicsStock(Sim());
  }
  void TearDown() override {
    if (frmPhysics* p = ui::OpenWindow<frmPhysics>()) CloseForGood(p);
    AssetWindowTest::TearDown();
  }

  // Lists `blueprint` (below the demo product) in the asset editor and runs a physics
  // command on it, answering the messages `expected` in order.
  frmPhysics& OpenPhysics(const char* blueprint, bool steam, std::initializer_list<const char*> expected = {}) {
    const std::string path(blueprint);
    frmAssets& w = Open();
    w.VSFG1->SetRows(1);  // this blueprint alone
    w.VSFG1->AddItem("Veldane\tPhysicsDemo\t" + path + "\tStock\tYes\tx\tcEngineBlueprint\t1");
    SelectAll(w);
    {
      ui::Script script;
      for (const char* text : expected) script.Answer(ui::vbOK, text);
      if (steam) w.mnuPhysSteam_Click();
      else w.mnuPhysics_Click();
      EXPECT_EQ(script.Remaining(), 0u);
    }
    frmPhysics* p = ui::OpenWindow<frmPhysics>();
    if (!p) throw std::runtime_error("the physics window did not open");
    return *p;
  }

  // Types `text` into the Data cell of grid row `row`, as the user's entry ends.
  static void Type(FlexGrid& grid, long row, const std::string& text) {
    Settle();  // the view shows the rows added so far
    QAbstractItemModel* model = grid.View()->model();
    model->setData(model->index(static_cast<int>(row - 1), 1), QString::fromStdString(text));
  }
  static long RowOf(const FlexGrid& grid, const std::string& item, int occurrence = 0) {
    for (long r = 1; r < grid.Rows(); ++r)
      if (grid.TextMatrix(r, 0) == item && occurrence-- == 0) return r;
    return -1;
  }
  // True when every row whose element was found still points at it in `xml`.
  static bool PositionsHold(const FlexGrid& grid, const std::string& xml) {
    for (long r = 1; r < grid.Rows(); ++r) {
      const long at = std::stol(grid.TextMatrix(r, 3));
      const std::string& item = grid.TextMatrix(r, 0);
      if (at < 0 || item.empty()) continue;
      if (xml.compare(static_cast<size_t>(at), item.size() + 1, "<" + item) != 0 &&
          xml.compare(static_cast<size_t>(at), 9, "<Provider") != 0)
        return false;
    }
    return true;
  }
  std::string Bin(const char* blueprint) { return kProduct + blueprint; }
};

}  // namespace

TEST_F(PhysicsWindow, TheDieselOpensWithBothGridsAndItsCurves) {
  frmPhysics& p = OpenPhysics(demo::PhysicsStock::diesel, false);
  EXPECT_EQ(p.windowTitle().toStdString(), "text 218");
  std::string sim;
  const physics::Fill fill = physics::BlueprintFill(demo::PhysicsDieselXml(), sim);
  ASSERT_EQ(p.VSFG1->Rows(), static_cast<long>(fill.rows.size()) + 1);
  EXPECT_EQ(p.VSFG1->TextMatrix(0, 1), "Data");
  EXPECT_TRUE(p.VSFG1->ColHidden(3));
  EXPECT_EQ(p.VSFG1->TextMatrix(1, 2), "cEngineBlueprint");
  EXPECT_EQ(p.VSFG1->TextMatrix(RowOf(*p.VSFG1, "Mass"), 1), "126");
  EXPECT_TRUE(PositionsHold(*p.VSFG1, p.BlueprintXml()));
  physics::CurvePaths curves;
  EXPECT_EQ(p.VSFG2->Rows(), static_cast<long>(physics::DieselPass(demo::PhysicsDieselSimXml(), "", curves).rows.size()) + 1);
  EXPECT_EQ(p.Curves().at("TractiveEffortVsSpeedPath"),
            Internal(Sim()) + "\\Assets\\" + kProduct + "RailVehicles\\Diesel\\PD66\\Simulation\\TractiveEffortVsSpeed.dcsv");
  EXPECT_FALSE(p.Curves().at("DynamicBrakeEffortVsSpeedPath").empty());
  EXPECT_EQ(p.Curves().count("TractiveEffortVsCutoffPath"), 0u);
  EXPECT_TRUE(p.Command3->isEnabled());  // a pass found the engine simulation

  // A second run of the pass appends a second set of rows.
  const long rows = p.VSFG2->Rows();
  p.Command2_Click();
  EXPECT_EQ(p.VSFG2->Rows(), 2 * rows - 1);
}

// Every locomotive of the demo folder holds what a simulator's engine blueprint holds:
// the window lists it to its end, finds its engine simulation and that simulation's
// curves, and a newcomer's first pick (Kuju's Class66) opens with no message and its
// graphs to show.
TEST_F(PhysicsWindow, EveryDemoLocomotiveOpensWithItsSimulationAndCurves) {
  namespace fs = std::filesystem;
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  int engines = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Sim() / "Assets")) {
    if (entry.path().extension() != ".bin") continue;
    const std::string xml = serz::Decode(TempFolders::ReadFile(entry.path()));
    if (xml.find("<cEngineBlueprint") == std::string::npos) continue;
    // The physics window's own odd case: no engine simulation, on purpose.
    if (entry.path().filename() == "odd.bin") continue;
    ++engines;
    SCOPED_TRACE(entry.path().string());
    std::string sim;
    const physics::Fill fill = physics::BlueprintFill(xml, sim);
    EXPECT_EQ(fill.lostAt, "");
    EXPECT_TRUE(fill.missingReferences.empty());
    ASSERT_FALSE(sim.empty()) << "no engine simulation named";
    const fs::path simBin = paths::ToNative(Internal(Sim() / "Assets") + "\\" + sim.substr(0, sim.size() - 3) + "bin");
    ASSERT_TRUE(fs::exists(simBin)) << simBin;
    physics::CurvePaths curves;
    const bool steam = xml.find(">Steam<") != std::string::npos;
    const std::string simXml = serz::Decode(TempFolders::ReadFile(simBin));
    const physics::Fill pass = steam ? physics::SteamPass(simXml, Internal(Sim()), curves)
                                     : physics::DieselPass(simXml, Internal(Sim()), curves);
    EXPECT_EQ(pass.lostAt, "");
    // Curves to show (an empty CsvFile names none), each a file that is there.
    size_t named = 0;
    for (const auto& [name, path] : curves) {
      if (path.empty()) continue;
      ++named;
      EXPECT_TRUE(fs::exists(paths::ToNative(path))) << name << " " << path;
    }
    EXPECT_GE(named, 3u);
  }
  EXPECT_GE(engines, 15);

  frmAssets& w = Open();
  w.VSFG1->SetRows(1);
  w.VSFG1->AddItem("Kuju\tRailSimulator\tRailVehicles\\Diesel\\Class66\\Default\\Engine\\class66.bin\tClass66\tYes\tx\t"
                   "cEngineBlueprint\t1");
  SelectAll(w);
  {
    ui::Script script;  // nothing to say
    w.mnuPhysics_Click();
  }
  frmPhysics* p = ui::OpenWindow<frmPhysics>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Command3->isEnabled()) << "Show Graphs";
  EXPECT_GT(p->VSFG2->Rows(), 10);
  EXPECT_FALSE(p->Curves().at("TractiveEffortVsSpeedPath").empty());
}

TEST_F(PhysicsWindow, TheSteamCommandRunsTheSteamPassAndOtherStockSaysWhatIsMissing) {
  frmPhysics& steam = OpenPhysics(demo::PhysicsStock::steam, true);
  EXPECT_NE(RowOf(*steam.VSFG2, "PressureForOpen", 1), -1);
  EXPECT_EQ(steam.VSFG2->TextMatrix(RowOf(*steam.VSFG2, "MaxForce", 1), 2), "HandBrake");
  EXPECT_FALSE(steam.Curves().at("BurnRateVsSteamUsageRatePath").empty());
  CloseForGood(&steam);

  // The electric's empty tractive-effort curve is recorded empty; the steam set found by
  // the window before is not its.
  frmPhysics& electric = OpenPhysics(demo::PhysicsStock::electric, false);
  EXPECT_EQ(electric.Curves().at("TractiveEffortVsSpeedPath"), "");
  EXPECT_EQ(electric.Curves().count("BurnRateVsSteamUsageRatePath"), 0u);
  CloseForGood(&electric);

  // A wagon: no values and no engine simulation, each said once.
  frmPhysics& wagon = OpenPhysics(demo::PhysicsStock::wagon, false,
                                  {"has no element <cEngineBlueprint>", "no Engine Simulation file"});
  EXPECT_EQ(wagon.VSFG1->Rows(), 1);
  EXPECT_EQ(wagon.VSFG2->Rows(), 1);
  EXPECT_FALSE(wagon.Command3->isEnabled());
}

TEST_F(PhysicsWindow, NumbersTypedIntoDataCellsAreWrittenIntoTheirElements) {
  frmPhysics& p = OpenPhysics(demo::PhysicsStock::diesel, false);
  FlexGrid& g = *p.VSFG1;
  const std::string before = p.BlueprintXml();
  // A word changes the cell only.
  Type(g, RowOf(g, "Mass"), "heavy");
  EXPECT_EQ(p.BlueprintXml(), before);
  EXPECT_FALSE(p.BlueprintChanged());
  // A number with blanks around it, a longer one, then a shorter one: every later row
  // still points at its element.
  for (const char* value : {" 12.5 ", "1234.125", "7"}) {
    Type(g, RowOf(g, "Mass"), value);
    EXPECT_NE(p.BlueprintXml().find(">" + vb::Trim(value) + "</Mass>"), std::string::npos) << value;
    EXPECT_TRUE(PositionsHold(g, p.BlueprintXml())) << value;
  }
  EXPECT_TRUE(p.BlueprintChanged());
  Type(g, RowOf(g, "BogeyPivotX", 1), "-7.25");
  EXPECT_NE(p.BlueprintXml().find(">-7.25</BogeyPivotX>"), std::string::npos);
  // A reference row is not written back.
  const std::string written = p.BlueprintXml();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "has no value of its own");
    Type(g, RowOf(g, "FrontCouplingBlueprintID"), "5");
  }
  EXPECT_EQ(p.BlueprintXml(), written);

  // The save: converted, in place with a backup, read back with the new values.
  ASSERT_TRUE(p.Command4_Click());
  EXPECT_FALSE(p.BlueprintChanged());
  const std::string saved = Xml(Bin(demo::PhysicsStock::diesel));
  EXPECT_NE(saved.find(">7</Mass>"), std::string::npos);
  EXPECT_NE(saved.find(">-7.25</BogeyPivotX>"), std::string::npos);
  ASSERT_TRUE(p.Command4_Click());
  EXPECT_EQ(Backups(Bin(demo::PhysicsStock::diesel)), 2u);
  EXPECT_TRUE(std::filesystem::exists(At(Bin(demo::PhysicsStock::diesel)).string() + ".bak1"));
}

TEST_F(PhysicsWindow, AnEmptyElementIsNotWrittenBack) {
  frmPhysics& p = OpenPhysics(demo::PhysicsStock::odd, false, {"no Engine Simulation file"});
  const std::string before = p.BlueprintXml();
  ui::Script script;
  script.Answer(ui::vbOK, "has no value of its own");
  Type(*p.VSFG1, RowOf(*p.VSFG1, "Mass"), "80");
  EXPECT_EQ(p.BlueprintXml(), before);
  EXPECT_FALSE(p.BlueprintChanged());
}

TEST_F(PhysicsWindow, ThePassAsksWhileEitherTextHoldsUnsavedValues) {
  frmPhysics& p = OpenPhysics(demo::PhysicsStock::diesel, false);
  const long rows = p.VSFG2->Rows();
  Type(*p.VSFG2, RowOf(*p.VSFG2, "MaxRpm"), "1000");
  Type(*p.VSFG1, RowOf(*p.VSFG1, "Mass"), "99");
  // A blueprint save clears only the blueprint's state: the pass still asks.
  ASSERT_TRUE(p.Command4_Click());
  {
    ui::Script script;
    script.Answer(ui::vbYes, "You have changed some Data");
    p.Command2_Click();
  }
  EXPECT_EQ(p.VSFG2->Rows(), rows);
  EXPECT_NE(p.EngineSimXml().find(">1000</MaxRpm>"), std::string::npos);
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You have changed some Data");
    p.Command2_Click();
  }
  EXPECT_EQ(p.VSFG2->Rows(), 2 * rows - 1);
  EXPECT_EQ(p.EngineSimXml().find(">1000</MaxRpm>"), std::string::npos);
  EXPECT_FALSE(p.EngineSimChanged());
}

TEST_F(PhysicsWindow, TheEngineSimulationSaveReplacesItsFileAndClosesTheWindow) {
  frmPhysics& p = OpenPhysics(demo::PhysicsStock::diesel, false);
  Type(*p.VSFG2, RowOf(*p.VSFG2, "MaxRpm"), "1000");
  ASSERT_TRUE(p.Command5_Click());
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmPhysics>(), nullptr);
  EXPECT_NE(Xml(Bin(demo::PhysicsStock::dieselSim)).find(">1000</MaxRpm>"), std::string::npos);
  EXPECT_EQ(Backups(Bin(demo::PhysicsStock::dieselSim)), 1u);
}

TEST_F(PhysicsWindow, ALargeEngineSimulationConvertsWhileTheWindowsEventsRun) {
  // Some megabytes of simulation: converted both ways on a worker while the window's
  // events run; the pass lists the same rows and the save writes the typed value.
  std::string sim = demo::PhysicsDieselSimXml();
  std::string padding = "\t\t\t<Padding>\r\n";
  for (int i = 0; i < 400000; ++i)
    padding += "\t\t\t\t<e d:type=\"cDeltaString\">part" + std::to_string(i % 1000) + "</e>\r\n";
  sim.insert(sim.rfind("</"), padding + "\t\t\t</Padding>\r\n");
  Stock(Bin(demo::PhysicsStock::dieselSim), sim);
  frmPhysics& p = OpenPhysics(demo::PhysicsStock::diesel, false);
  const long rows = p.VSFG2->Rows();
  physics::CurvePaths curves;
  EXPECT_EQ(rows, static_cast<long>(physics::DieselPass(demo::PhysicsDieselSimXml(), "", curves).rows.size()) + 1);
  bool passWaited = false, saveWaited = false;
  QMetaObject::invokeMethod(&p, [&] { passWaited = ui::BusyScope::Active(); }, Qt::QueuedConnection);
  p.Command2_Click();
  EXPECT_TRUE(passWaited);
  EXPECT_EQ(p.VSFG2->Rows(), 2 * rows - 1);
  Type(*p.VSFG2, RowOf(*p.VSFG2, "MaxRpm"), "1000");
  QMetaObject::invokeMethod(&p, [&] { saveWaited = ui::BusyScope::Active(); }, Qt::QueuedConnection);
  ASSERT_TRUE(p.Command5_Click());
  EXPECT_TRUE(saveWaited);
  Settle();
  const std::string saved = Xml(Bin(demo::PhysicsStock::dieselSim));
  EXPECT_NE(saved.find(">1000</MaxRpm>"), std::string::npos);
  EXPECT_NE(saved.find(">part999</e>"), std::string::npos);
}

TEST_F(PhysicsWindow, ASaveThatCannotBePutInPlaceLeavesTheFileAndItsState) {
  frmPhysics& p = OpenPhysics(demo::PhysicsStock::diesel, false);
  Type(*p.VSFG1, RowOf(*p.VSFG1, "Mass"), "99");
  const std::string original = Bytes(Bin(demo::PhysicsStock::diesel));
  // The work files can still be written; only the blueprint's folder is locked.
  for (const char* folder : {"TempFiles", "TempFiles/Assets"})
    std::filesystem::permissions(Program() / folder, std::filesystem::perms::all);
  {
    ReadOnlyFolder locked(At(Bin(demo::PhysicsStock::diesel)).parent_path());
    ui::Script script;
    script.Answer(ui::vbOK, "could not be written; it was left as it was");
    EXPECT_FALSE(p.Command4_Click());
  }
  EXPECT_EQ(Bytes(Bin(demo::PhysicsStock::diesel)), original);
  EXPECT_EQ(Backups(Bin(demo::PhysicsStock::diesel)), 0u);
  EXPECT_TRUE(p.BlueprintChanged());
}
