#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "support/FaultyConverter.h"
#include "support/ShownText.h"
#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "resultgrid/ResultGridShared.h"
#include "routes/RoutesDemo.h"
#include "routes/RoutesShared.h"
#include "routes/StockChecks.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/FlexGrid.h"
#include "routes/TileEdits.h"
#include "routes/TileFixtures.h"
#include "routes/dlgMissShape.h"
#include "routes/frmListRSChecks.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/StockScan.h"
#include "support/FaultyConverter.h"
#include "support/WindowInput.h"
#include "support/ScriptNames.h"

namespace fs = std::filesystem;
using tilefix::Ref;

namespace {

// Runs `act` on window W once it is open and shown (a modal window blocks the caller).
template <class W>
void WhenOpen(std::function<void(W*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    W* w = ui::OpenWindow<W>();
    if (!w || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

// Answers the substitution dialog: the substitute's three boxes, the kind, then OK.
void AnswerDialog(const std::string& provider, const std::string& product, const std::string& path, int kind = 0,
                  bool ok = true) {
  WhenOpen<dlgMissShape>([=](dlgMissShape* d) {
    d->Text6[0]->setText(QString::fromLatin1(provider.c_str()));
    d->Text6[1]->setText(QString::fromLatin1(product.c_str()));
    d->Text6[2]->setText(QString::fromLatin1(path.c_str()));
    d->Option1[static_cast<size_t>(kind)]->click();
    (ok ? d->OKButton : d->Command3)->click();
  });
}

const Ref kTree{"Kuju", "RS", "Scenery\\Tree.xml"};
const Ref kBush{"Kuju", "RS", "Scenery\\Bush.xml"};

class ListChecks : public RouteWindowTest {
 protected:
  ListChecks() {
    LoadTestLanguage({{115, "Select Route (115)"}, {9, "Exit"}, {201, "Remove dupes from list"},
                      {123, "Substitute existing scenery item"}, {228, "Substitute missing scenery item"},
                      {564, "Report"}});
    frmListRS::Carried().duplicatesRemoved = true;
    route_ = Folder('a');
    WriteNamedRoute(route_, {{"English", "Tile Line"}});
    WriteScenario(route_, "scen1", ScenarioText("dev-s1", "First", "eStandardScenarioClass"));
  }
  ~ListChecks() override {
    if (frmListRS::IsLoaded()) CloseForGood(frmListRS::Instance());
    if (ui::OpenWindow<dlgMissShape>()) CloseForGood(ui::OpenWindow<dlgMissShape>());
  }
  fs::path RouteDir() const { return Routes() / route_; }
  fs::path Tile(const std::string& sub, const std::string& name) const { return RouteDir() / sub / name; }
  void WriteTile(const fs::path& file, const std::vector<Ref>& refs, const std::string& cls = "cDynamicEntity") {
    tilefix::WriteBinary(file, tilefix::Tile(refs, cls));
  }
  std::vector<tileedit::Reference> Read(const fs::path& tile) {
    const std::string xml = folders_.Internal("read.xml");
    EXPECT_TRUE(converter::ToXml(paths::ToInternal(tile), xml));
    return tileedit::References(TempFolders::ReadFile(folders_.Root() / "read.xml"));
  }
  // The route window with the route selected and its scenarios listed.
  void SelectRoute() {
    frmDelRoute* w = Open();
    Click(w, 0);
  }
  frmListRS& List(int16_t mode, const std::vector<std::string>& rows) {
    frmListRS& w = *frmListRS::InMode(mode);
    for (const std::string& r : rows) w.List1->AddItem(r);
    return w;
  }
  std::string Cell(const std::string& provider, const std::string& product, const std::string& path,
                   const std::string& label = "") {
    return SimulatorPath + "\\Assets\\" + provider + "\\" + product + "\\" + path + ".bin" + label;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // Two scenery tiles of the route naming the tree, and their bytes as written.
  struct TwoTiles {
    fs::path first, second;
    std::string firstBefore, secondBefore;
  };
  TwoTiles TwoTreeTiles() {
    TwoTiles t{Tile("Scenery", "+000001+000000.bin"), Tile("Scenery", "+000002+000000.bin"), "", ""};
    WriteTile(t.first, {kTree});
    WriteTile(t.second, {kTree});
    t.firstBefore = TempFolders::ReadFile(t.first);
    t.secondBefore = TempFolders::ReadFile(t.second);
    return t;
  }

  std::string route_;
};

}  // namespace

// ---- missing stock --------------------------------------------------------------------------

TEST_F(ListChecks, MissingStockKeepsOnlyMissingRowsInCyan) {
  TempFolders::WriteFile(folders_.SimulatorNative() / "Assets" / "P" / "Q" / "here.bin", "x");
  struct Case {
    int16_t mode;
    std::vector<std::string> rows;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {4, {"P\\Q\\here.xml", "P\\Q\\gone.xml", ""}, {"P\\Q\\gone.xml", ""}},
      {6, {"P\\Q\\here.bin", "P\\Q\\gone.bin"}, {"P\\Q\\gone.bin"}},
      {10, {"P\\Q\\here.bin"}, {}},
      {9, {SimulatorPath + "\\Assets\\P\\Q\\here.bin", SimulatorPath + "\\Assets\\P\\Q\\here.xml"},
       {SimulatorPath + "\\Assets\\P\\Q\\here.xml"}},
      {2, {"P\\Q\\here.bin"}, {"P\\Q\\here.bin"}},  // not a mode of this check: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    frmListRS& w = *frmListRS::InMode(c.mode);
    w.List1->SetRows(1);
    for (const std::string& r : c.rows) w.List1->AddItem(r);
    w.Label1->hide();
    {
      ui::Script script;
      if (c.mode == 2) script.Answer(ui::vbOK, "This list is not one of them: nothing was checked.");
      RouteListChecks::Of(w)->Command3_Click();
    }
    ASSERT_EQ(w.List1->Rows() - 1, static_cast<long>(c.left.size()));
    for (size_t i = 0; i < c.left.size(); ++i) {
      EXPECT_EQ(w.List1->TextMatrix(static_cast<long>(i) + 1, 0), c.left[i]);
      if (c.mode != 2) {
        EXPECT_EQ(w.List1->CellBackColor(static_cast<long>(i) + 1, 0), 0x00FFFFC0u);
      }
    }
    EXPECT_EQ(!w.Label1->isHidden(), !c.left.empty() && c.mode != 2);
    if (c.mode == 9) {
      EXPECT_EQ(w.Label4->text().toStdString(), "1");
    }
    EXPECT_EQ(w.List1->SelectedRows(), 0);  // visiting rows selects none
    CloseForGood(&w);
  }
}

// ---- selected stock file check -------------------------------------------------------------

TEST_F(ListChecks, StockCheckReportsPerSelectedRowAndRefusesAnEmptySelection) {
  frmListRS& w = List(4, {"P\\Q\\Wagon.bin", "P\\Q\\Broken.bin", "P\\Q\\Fine.bin"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected any Assets to check");
    RouteListChecks::Of(w)->Command10_Click();
  }
  const std::string wagon = tilefix::Document(
      "cBlueprintLoader", "\t<Blueprint>\r\n" + tilefix::Text(2, "GeometryID", "P\\Q\\WagonShape") +
                              tilefix::Reference(2, "FrontCoupling", {"P", "Q", "Coupling.xml"}) + "\t</Blueprint>\r\n");
  tilefix::WriteBinary(folders_.SimulatorNative() / "Assets" / "P" / "Q" / "Wagon.bin", wagon);
  tilefix::WriteBinary(folders_.SimulatorNative() / "Assets" / "P" / "Q" / "Fine.bin",
                       tilefix::Document("cBlueprintLoader", tilefix::Text(1, "Name", "no shape")));
  TempFolders::WriteFile(folders_.SimulatorNative() / "Assets" / "P" / "Q" / "Broken.bin", "garbage");
  for (long r = 1; r <= 3; ++r) w.List1->SetIsSelected(r, true);
  std::string report;
  WhenOpen<frmReport>([&](frmReport* r) {
    report = InternalPathsIn(r->Text());
    r->close();
  });
  RouteListChecks::Of(w)->Command10_Click();
  EXPECT_TRUE(Has(report, "Checking: " + SimulatorPath + "\\Assets\\P\\Q\\Wagon.bin\r\nMissing Files:-\r\n"));
  EXPECT_TRUE(Has(report, SimulatorPath + "\\Assets\\P\\Q\\WagonShape.GeoPcDx\r\n"));
  EXPECT_TRUE(Has(report, SimulatorPath + "\\Assets\\P\\Q\\Coupling.bin\r\n"));
  EXPECT_TRUE(Has(report, "Broken.bin\r\nMissing Files:-\r\n\r\nNot checked"));
  EXPECT_FALSE(Has(report, "Fine.bin"));
  EXPECT_EQ(w.el->Percent(), 100);
  EXPECT_TRUE(w.el->isHidden());
  EXPECT_TRUE(w.Command1->isEnabled());
  EXPECT_EQ(w.List1->Rows(), 4);  // rows stay

  // Complete stock: the one line.
  for (long r = 1; r <= 3; ++r) w.List1->SetIsSelected(r, r == 3);
  WhenOpen<frmReport>([&](frmReport* r) {
    report = InternalPathsIn(r->Text());
    r->close();
  });
  RouteListChecks::Of(w)->Command10_Click();
  EXPECT_EQ(report, "No errors found");
}

// The check runs as a job; with a converter program each conversion is run by the
// window's thread when the job asks, and the report is the built-in codec's. A
// blueprint the program cannot read is "Not checked", and the next rows follow.
TEST_F(ListChecks, AConverterProgramGivesTheSameStockCheck) {
  frmListRS& w = List(4, {"P\\Q\\Wagon.bin", "P\\Q\\Other.bin"});
  const std::string wagon = tilefix::Document(
      "cBlueprintLoader", "\t<Blueprint>\r\n" + tilefix::Text(2, "GeometryID", "P\\Q\\WagonShape") +
                              tilefix::Reference(2, "FrontCoupling", {"P", "Q", "Coupling.xml"}) + "\t</Blueprint>\r\n");
  for (const char* name : {"Wagon.bin", "Other.bin"})
    tilefix::WriteBinary(folders_.SimulatorNative() / "Assets" / "P" / "Q" / name, wagon);
  auto check = [&] {
    for (long r = 1; r <= 2; ++r) w.List1->SetIsSelected(r, true);
    std::string report;
    WhenOpen<frmReport>([&](frmReport* r) {
      report = InternalPathsIn(r->Text());
      r->close();
    });
    RouteListChecks::Of(w)->Command10_Click();
    return report;
  };
  const std::string builtIn = check();
  ASSERT_TRUE(Has(builtIn, "Wagon.bin\r\nMissing Files:-\r\n")) << builtIn;
  ASSERT_TRUE(Has(builtIn, "Other.bin\r\nMissing Files:-\r\n")) << builtIn;
  {
    FaultyConverter program(folders_.ProgramNative(), FaultyConverter::Fault::Garbage, 0);
    EXPECT_EQ(check(), builtIn);
    EXPECT_EQ(program.Calls(), 2);
  }
  {
    FaultyConverter program(folders_.ProgramNative(), FaultyConverter::Fault::Garbage, 1);
    const std::string report = check();
    EXPECT_TRUE(Has(report, "Wagon.bin\r\nMissing Files:-\r\n\r\nNot checked")) << report;
    EXPECT_TRUE(Has(report, "Other.bin\r\nMissing Files:-\r\n\r\n" + SimulatorPath)) << report;
  }
}

// ---- substitution --------------------------------------------------------------------------

TEST_F(ListChecks, SubstitutionRewritesTheItemInRouteAndScenarioTiles) {
  const fs::path two = Tile("Scenery", "+000001+000000.bin");
  const fs::path none = Tile("Scenery", "+000002+000000.bin");
  const fs::path scenario = RouteDir() / "Scenarios" / "scen1" / "Scenery" / "+000001+000000.bin";
  WriteTile(two, {kTree, kBush, kTree});
  WriteTile(none, {kBush});
  WriteTile(scenario, {kTree});
  const auto untouchedTime = fs::last_write_time(none);
  SelectRoute();
  frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree", " (Scenery Item)"), "second row"});
  w.List1->SetIsSelected(1, true);
  // A work file of the same name in TempFiles is never read nor removed.
  TempFolders::WriteFile(folders_.ProgramNative() / "TempFiles" / "+000001+000000.xml", "stale");
  AnswerDialog("New", "NP", "Scenery\\Oak.bin");
  ui::Script script;
  script.Answer(ui::vbOK, "The requested changes have been made.");
  RouteListChecks::Of(w)->Command6_Click();
  auto refs = Read(two);
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0].provider + "|" + refs[0].product + "|" + refs[0].blueprintId, "New|NP|Scenery\\Oak.xml");
  EXPECT_EQ(refs[1].blueprintId, "Scenery\\Bush.xml");
  EXPECT_EQ(refs[2].blueprintId, "Scenery\\Oak.xml");
  EXPECT_TRUE(fs::exists(two.string() + ".bak"));
  EXPECT_EQ(Read(scenario)[0].blueprintId, "Scenery\\Oak.xml");
  EXPECT_EQ(fs::last_write_time(none), untouchedTime);
  EXPECT_FALSE(fs::exists(none.string() + ".bak"));
  EXPECT_EQ(TempFolders::ReadFile(folders_.ProgramNative() / "TempFiles" / "+000001+000000.xml"), "stale");
  EXPECT_FALSE(w.List1->IsSelected(1));
}

TEST_F(ListChecks, SubstitutionRefusalsChangeNothing) {
  const fs::path tile = Tile("Scenery", "+000001+000000.bin");
  WriteTile(tile, {kTree});
  const std::string before = TempFolders::ReadFile(tile);
  frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree")});
  auto run = [&](const std::function<void(ui::Script&)>& answers) {
    ui::Script script;
    answers(script);
    RouteListChecks::Of(w)->Command6_Click();
  };
  // Duplicates not yet removed.
  frmListRS::Carried().duplicatesRemoved = false;
  run([](ui::Script& s) { s.Answer(ui::vbOK, "You must click the 'Remove Duplicates' button"); });
  frmListRS::Carried().duplicatesRemoved = true;
  // No row selected.
  run([](ui::Script& s) { s.Answer(ui::vbOK, "You do not appear to have selected an item to substitute?"); });
  // Cancel, and a close by the frame.
  w.List1->SetIsSelected(1, true);
  AnswerDialog("New", "NP", "Oak.xml", 0, false);
  run([](ui::Script&) {});
  w.List1->SetIsSelected(1, true);
  WhenOpen<dlgMissShape>([](dlgMissShape* d) { d->close(); });
  run([](ui::Script&) {});
  // Track item.
  w.List1->SetIsSelected(1, true);
  AnswerDialog("New", "NP", "Oak.xml", 3);
  run([](ui::Script& s) { s.Answer(ui::vbOK, "can not be substituted by this program"); });
  // An empty substitute product asks; No ends.
  w.List1->SetIsSelected(1, true);
  AnswerDialog("New", "", "Oak.xml");
  run([](ui::Script& s) { s.Answer(ui::vbNo, "removed from your route?"); });
  // No route selected in the route window.
  w.List1->SetIsSelected(1, true);
  AnswerDialog("New", "NP", "Oak.xml");
  run([](ui::Script& s) { s.Answer(ui::vbOK, "select the route"); });
  EXPECT_EQ(TempFolders::ReadFile(tile), before);
  EXPECT_FALSE(fs::exists(tile.string() + ".bak"));
  EXPECT_FALSE(w.CheckCommandRunning());
}

// A substituted tile the converter cannot write back stops the command at the first
// tile with the failure message: the tile stays under its own name, without backup, and
// no further tile is handled (one message only). (Any substitute is written as valid
// XML, so the converter program fails the first tile's conversion back: its second call.)
TEST_F(ListChecks, AFailedConversionBackStopsAndLeavesTheTile) {
  const auto [first, second, firstBefore, secondBefore] = TwoTreeTiles();
  SelectRoute();
  frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree")});
  w.List1->SetIsSelected(1, true);
  AnswerDialog("New", "NP", "Oak.xml");
  FaultyConverter faulty(folders_.ProgramNative(), FaultyConverter::Fault::Garbage, 2);
  ui::Script script;
  script.Answer(ui::vbOK, "Substitution failed - no changes have been made to the original file.");
  RouteListChecks::Of(w)->Command6_Click();
  EXPECT_EQ(TempFolders::ReadFile(first), firstBefore);
  EXPECT_EQ(TempFolders::ReadFile(second), secondBefore);
  EXPECT_FALSE(fs::exists(first.string() + ".bak"));
  EXPECT_FALSE(w.CheckCommandRunning());
  EXPECT_TRUE(w.Command2->isEnabled());
}

// The tiles are edited by a job on a worker; the panel's Cancel ends the run before its
// next tile. A Cancel pressed while the dialog was up ends it before the first: no tile
// is looked at, the run says it was stopped (not that the changes were made), and the
// window's buttons come back.
TEST_F(ListChecks, ACancelBeforeTheFirstTileStopsTheSubstitutionWithNoTileChanged) {
  const auto [first, second, firstBefore, secondBefore] = TwoTreeTiles();
  SelectRoute();
  frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree")});
  w.List1->SetIsSelected(1, true);
  WhenOpen<dlgMissShape>([&w](dlgMissShape* d) {
    w.el->CancelButton->click();
    d->Text6[0]->setText("New");
    d->Text6[1]->setText("NP");
    d->Text6[2]->setText("Scenery\\Oak.bin");
    d->OKButton->click();
  });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Stopped: the tiles handled so far keep their changes; the others were not looked at.");
    RouteListChecks::Of(w)->Command6_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().size(), 1u);
  }
  EXPECT_EQ(TempFolders::ReadFile(first), firstBefore);
  EXPECT_EQ(TempFolders::ReadFile(second), secondBefore);
  EXPECT_FALSE(fs::exists(first.string() + ".bak"));
  EXPECT_FALSE(w.CheckCommandRunning());
  EXPECT_TRUE(w.Command2->isEnabled());
  EXPECT_TRUE(w.el->CancelButton->isHidden());
}

// ---- removal -------------------------------------------------------------------------------

TEST_F(ListChecks, RemovalCutsSceneryEntitiesAndEmptiesLoftReferences) {
  const fs::path scenery = Tile("Scenery", "+000001+000000.bin");
  const fs::path other = Tile("Scenery", "+000002+000000.bin");
  const fs::path loft = RouteDir() / "Networks" / "Loft Tiles" / "+000001+000000.bin";
  const fs::path scenarioTile = RouteDir() / "Scenarios" / "scen1" / "Scenery" / "+000001+000000.bin";
  WriteTile(scenery, {kTree, kBush, kTree});
  WriteTile(other, {kBush});
  WriteTile(scenarioTile, {kTree});
  WriteTile(loft, {kTree, {"Kuju", "RS", "Loft\\Wall.xml"}}, "Network-cLoftRibbon");
  const std::string scenarioBefore = TempFolders::ReadFile(scenarioTile);
  const auto otherTime = fs::last_write_time(other);
  SelectRoute();
  frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree"), "not an item", Cell("Kuju", "RS", "Loft\\Wall")});
  for (long r = 1; r <= 3; ++r) w.List1->SetIsSelected(r, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "The requested changes have been made.");
    RouteListChecks::Of(w)->Command8_Click();
  }
  auto refs = Read(scenery);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].blueprintId, "Scenery\\Bush.xml");
  EXPECT_EQ(fs::last_write_time(other), otherTime);
  EXPECT_EQ(TempFolders::ReadFile(scenarioTile), scenarioBefore);  // scenarios are not touched
  EXPECT_TRUE(w.HandBack()->tilesEdited);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "The requested changes have been made.");
    RouteListChecks::Of(w)->Command23_Click();
  }
  refs = Read(loft);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].provider + refs[0].product + refs[0].blueprintId, "");
  EXPECT_EQ(refs[1].provider + refs[1].product + refs[1].blueprintId, "");
  EXPECT_TRUE(fs::exists(loft.string() + ".bak"));
}

TEST_F(ListChecks, RemovalWithoutRouteTouchesNoTileAndFiftyBackupsAskFirst) {
  const fs::path tile = Tile("Scenery", "+000001+000000.bin");
  WriteTile(tile, {kTree});
  frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree")});
  w.List1->SetIsSelected(1, true);
  const std::string before = TempFolders::ReadFile(tile);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "select the route");
    RouteListChecks::Of(w)->Command8_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(tile), before);
  TempFolders::WriteFile(tile.string() + ".bak", "b");
  for (int n = 1; n <= 50; ++n) TempFolders::WriteFile(tile.string() + ".bak" + std::to_string(n), "b");
  SelectRoute();
  // With every backup name taken the user is asked: No keeps the tile, and the run ends
  // naming it instead of saying the changes were made.
  {
    ui::Script script;
    script.Answer(ui::vbNo, "There is no free backup name").Answer(ui::vbOK, "Substitution failed");
    RouteListChecks::Of(w)->Command8_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_TRUE(Has(script.Shown().back().text, paths::DisplayText(paths::ToInternal(tile))));
    EXPECT_TRUE(Has(script.Shown().back().text, "no free backup name"));
  }
  EXPECT_EQ(TempFolders::ReadFile(tile), before);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "There is no free backup name").Answer(ui::vbOK, "The requested changes have been made.");
    RouteListChecks::Of(w)->Command8_Click();
  }
  EXPECT_TRUE(Read(tile).empty());
  EXPECT_EQ(TempFolders::ReadFile(tile.string() + ".bak50"), "b");
}

// The second of three tiles cannot be read by the converter (garbage, a crash, a hang or
// half a file): that is a failure named with the converter's details, never "no match";
// the tile still holds the item and no message says the changes were made.
TEST_F(ListChecks, ATileTheConverterCannotReadIsAFailureNamedAtTheEnd) {
  for (const FaultyConverter::Fault fault : FaultyConverter::kAll) {
    SCOPED_TRACE(FaultyConverter::Name(fault));
    std::vector<fs::path> tiles;
    for (const char* name : {"+000001+000000.bin", "+000002+000000.bin", "+000003+000000.bin"}) {
      tiles.push_back(Tile("Scenery", name));
      for (const char* ending : {"", ".bak"}) fs::remove(tiles.back().string() + ending);
      WriteTile(tiles.back(), {kTree});
    }
    const std::string secondBefore = TempFolders::ReadFile(tiles[1]);
    SelectRoute();
    frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree")});
    w.List1->SetIsSelected(1, true);
    AnswerDialog("New", "NP", "Scenery\\Oak.bin");
    {
      // Tile 1 takes calls 1 to 3 (to XML, back, read-back); tile 2's to-XML is call 4.
      FaultyConverter faulty(folders_.ProgramNative(), fault, 4);
      ui::Script script;
      script.Answer(ui::vbOK, "Substitution failed");
      RouteListChecks::Of(w)->Command6_Click();
      EXPECT_EQ(script.Remaining(), 0u);
      ASSERT_EQ(script.Shown().size(), 1u);
      const std::string& message = script.Shown()[0].text;
      EXPECT_TRUE(Has(message, paths::DisplayText(paths::ToInternal(tiles[1])))) << message;
      EXPECT_TRUE(Has(message, "could not be converted to XML")) << message;
      EXPECT_TRUE(Has(message, "not looked at")) << message;
      EXPECT_FALSE(Has(message, "requested changes have been made"));
    }
    EXPECT_EQ(Read(tiles[0])[0].blueprintId, "Scenery\\Oak.xml");
    EXPECT_EQ(TempFolders::ReadFile(tiles[1]), secondBefore);
    EXPECT_EQ(Read(tiles[1])[0].blueprintId, "Scenery\\Tree.xml");
    EXPECT_FALSE(fs::exists(tiles[1].string() + ".bak"));
    EXPECT_FALSE(w.CheckCommandRunning());
    CloseForGood(&w);
    CloseForGood(frmDelRoute::Instance());
  }
}

// ---- preload list --------------------------------------------------------------------------

TEST_F(ListChecks, PreloadListIsRebuiltWithBackup) {
  TempFolders::WriteFile(folders_.ProgramNative() / "Templates" / "ProvHeader.txt",
                         "<e d:id=\"xxxxxxxx\"><Provider>aaaaaa</Provider><Product>bbbbbb</Product></e>\r\n");
  const fs::path props = RouteDir() / "RouteProperties.xml";
  const std::string original = tilefix::Document(
      "cRouteProperties", tilefix::Reference(1, "WeatherBlueprint", {"Kuju", "Weather", "w.xml"}) +
                              "\t<RBlueprintSetPreLoad>\r\n\t\t<old/>\r\n\t</RBlueprintSetPreLoad>\r\n");
  TempFolders::WriteFile(props, original);
  frmListRS& w = List(1, {"Kuju\\RailSimulator", "Smith & Sons\\Line"});
  {  // no route open in the list
    ui::Script script;
    script.Answer(ui::vbOK, "No route is open");
    RouteListChecks::Of(w)->Command11_Click();
  }
  RoutePath = SimulatorPath + "\\Content\\Routes\\" + route_;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your RouteProperties.xml file has been modified as requested.");
    RouteListChecks::Of(w)->Command11_Click();
  }
  const std::string text = TempFolders::ReadFile(props);
  EXPECT_EQ(TempFolders::ReadFile(props.string() + ".bak"), original);
  EXPECT_FALSE(Has(text, "<old/>"));
  EXPECT_TRUE(Has(text, "<Provider>Smith &amp; Sons</Provider><Product>Line</Product>"));
  EXPECT_TRUE(Has(text, "<Provider>Kuju</Provider><Product>Weather</Product>"));
  const size_t id = text.find("d:id=\"");
  ASSERT_NE(id, std::string::npos);
  EXPECT_EQ(text.substr(id + 6, 10).size(), 10u);
  EXPECT_EQ(text[id + 6], ' ');
  EXPECT_EQ(text[id + 15], '"');
  EXPECT_TRUE(frmListRS::Carried().duplicatesRemoved);
  // A file without the block, and a route outside the simulator: nothing written.
  TempFolders::WriteFile(props, tilefix::Document("cRouteProperties", ""));
  {
    ui::Script script;
    // The file is named as a person reads it on this system.
    script.Answer(ui::vbOK, "Cannot find the preload list");
    RouteListChecks::Of(w)->Command11_Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].text.find("</RBlueprintSetPreLoad>) in\r\n" + paths::DisplayText(paths::ToInternal(props)) +
                                              "\r\nNothing has been changed."),
              std::string::npos);
  }
  EXPECT_FALSE(fs::exists(props.string() + ".bak1"));
  RoutePath = SimulatorPath + "\\Content\\Routes\\..\\..";
  {
    ui::Script script;
    script.Answer(ui::vbOK, "The route folder " + paths::DisplayText(RoutePath) + " is not a route of the simulator");
    RouteListChecks::Of(w)->Command11_Click();
  }
}

// ---- the dialog ----------------------------------------------------------------------------

TEST_F(ListChecks, DialogShowsTheListedItemAndHandsBackTheSubstitute) {
  dlgMissShape* d = ui::LoadWindow<dlgMissShape>(dlgMissShape::Request{"Kuju", "RS", "Loft\\Wall.xml", 2});
  const std::shared_ptr<const dlgMissShape::Result> result = d->HandBack();
  EXPECT_EQ(d->Text3->text().toStdString(), "Loft\\Wall.xml");
  EXPECT_TRUE(d->Option1[1]->isChecked());
  // A file below Assets fills the three boxes; one elsewhere leaves them.
  {
    ui::Script script;
    script.File(SimulatorPath + "\\Assets\\New\\NP\\Walls\\Brick.bin");
    d->Command1_Click();
  }
  EXPECT_EQ(d->Text6[0]->text().toStdString(), "New");
  EXPECT_EQ(d->Text6[1]->text().toStdString(), "NP");
  EXPECT_EQ(d->Text6[2]->text().toStdString(), "Walls\\Brick.xml");
  EXPECT_EQ(d->Text4->text().toStdString(), paths::DisplayText(SimulatorPath + "\\Assets\\New\\NP\\Walls\\Brick.bin"));
  {
    ui::Script script;
    script.File("Z:\\elsewhere\\x.bin").Answer(ui::vbOK, "is not below a provider and product folder");
    d->Command1_Click();
  }
  EXPECT_EQ(d->Text6[0]->text().toStdString(), "New");
  d->Text6[0]->setText("Typed");
  d->Text6[2]->setText("Walls\\Brick.BIN");
  d->OKButton->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(result->accepted);
  EXPECT_EQ(result->substituteProvider, "Typed");
  EXPECT_EQ(result->substituteBlueprintId, "Walls\\Brick.BIN");  // capitals are passed on unchanged
  EXPECT_EQ(result->itemBlueprintId, "Loft\\Wall.xml");
  EXPECT_EQ(result->tileFolder, "\\Networks\\Loft Tiles");
  EXPECT_FALSE(result->trackItem);
}

// Runs `during` once, at the first event pass while a check of `w` runs with its
// progress panel shown.
static void DuringTheCheck(frmListRS& w, std::function<void()> during) {
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [&w, during = std::move(during), timer] {
    if (!w.CheckCommandRunning() || w.el->isHidden()) return;
    during();
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
}

// Cancel on the progress panel stops after the row being checked; the window's buttons
// are disabled while the check runs and enabled again after it.
TEST_F(ListChecks, CancelStopsTheStockCheckAfterTheCurrentRow) {
  frmListRS& w = List(4, {"P\\Q\\A.bin", "P\\Q\\B.bin", "P\\Q\\C.bin"});
  for (long r = 1; r <= 3; ++r) w.List1->SetIsSelected(r, true);
  bool disabledWhileRunning = false;
  DuringTheCheck(w, [&] {
    disabledWhileRunning = !w.Command2->isEnabled() && !w.Command6->isEnabled() && w.el->CancelButton->isEnabled();
    w.el->CancelButton->click();
  });
  std::string report;
  WhenOpen<frmReport>([&](frmReport* r) {
    report = InternalPathsIn(r->Text());
    r->close();
  });
  RouteListChecks::Of(w)->Command10_Click();
  EXPECT_TRUE(disabledWhileRunning);
  EXPECT_EQ(report.rfind("Stopped after 1 of 3 selected rows.", 0), 0u) << report;
  EXPECT_TRUE(w.Command2->isEnabled());
  EXPECT_TRUE(w.el->CancelButton->isHidden());
}

// The progress panel takes the rows' progress when the window is next painted, not row by
// row (its bar repaints itself at each new value): forty rows checked while the window was
// busy are taken in a few hand-overs and move the bar a few times, not forty; it ends at
// the last row.
TEST_F(ListChecks, TheStockCheckMovesItsBarAsTheWindowPaintsNotPerRow) {
  constexpr int kRows = 40;
  const fs::path folder = folders_.SimulatorNative() / "Assets" / "P" / "Q";
  tilefix::WriteBinary(folder / "B0.bin", tilefix::Document("cBlueprintLoader", tilefix::Text(1, "Name", "no shape")));
  std::vector<std::string> cells;
  for (int i = 0; i < kRows; ++i) {
    if (i > 0) fs::copy_file(folder / "B0.bin", folder / ("B" + std::to_string(i) + ".bin"));
    cells.push_back("P\\Q\\B" + std::to_string(i) + ".bin");
  }
  frmListRS& w = List(4, cells);
  for (long r = 1; r <= kRows; ++r) w.List1->SetIsSelected(r, true);
  // The window's first events run waits until the job has read every row's blueprint.
  std::mutex lock;
  std::condition_variable readOne;
  int read = 0;
  const struct Unwatch {
    ~Unwatch() { converter::SetCodecWatchForTests({}); }
  } unwatch;
  converter::SetCodecWatchForTests([&] {
    const std::lock_guard<std::mutex> hold(lock);
    ++read;
    readOne.notify_all();
  });
  DuringTheCheck(w, [&] {
    std::unique_lock<std::mutex> hold(lock);
    readOne.wait_for(hold, std::chrono::minutes(1), [&] { return read == kRows; });
  });
  int moves = 0;
  QObject::connect(w.el->findChild<QProgressBar*>(), &QProgressBar::valueChanged, [&] { ++moves; });
  WhenOpen<frmReport>([](frmReport* r) { r->close(); });
  RouteListChecks::Of(w)->Command10_Click();
  EXPECT_EQ(read, kRows);
  EXPECT_EQ(w.el->Percent(), 100);
  EXPECT_EQ(w.el->Caption(), "Processed 100 %");
  EXPECT_LT(moves, 10);
}

// While a check runs the user's input waits: a click in the grid and a key in the find
// box reach nothing, while a click on the panel's Cancel still stops the check. Once it
// has ended, input flows again.
TEST_F(ListChecks, InputDuringACheckReachesOnlyCancel) {
  frmListRS& w = List(4, {"P\\Q\\A.bin", "P\\Q\\B.bin", "P\\Q\\C.bin"});
  for (long r = 1; r <= 3; ++r) w.List1->SetIsSelected(r, true);
  bool gridPressed = false;
  QObject::connect(w.List1, &FlexGrid::MouseDown, [&] { gridPressed = true; });
  DuringTheCheck(w, [&] {
    ::Click(w.List1->View()->viewport());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(w.Text1, &key);
    ::Click(w.el->CancelButton);
  });
  std::string report;
  WhenOpen<frmReport>([&](frmReport* r) {
    report = InternalPathsIn(r->Text());
    r->close();
  });
  RouteListChecks::Of(w)->Command10_Click();
  EXPECT_FALSE(gridPressed);
  EXPECT_EQ(w.Text1->text(), "");
  EXPECT_EQ(w.List1->SelectedRows(), 3) << "the selection stays as it was";
  EXPECT_EQ(report.rfind("Stopped after 1 of 3 selected rows.", 0), 0u) << report;
  EXPECT_FALSE(ui::BusyScope::Active());
  ::Click(w.List1->View()->viewport());
  EXPECT_TRUE(gridPressed) << "input flows again once the check is over";
}

// The demo folder's cases: the engine lacking one file of every kind, the complete
// wagon, and the route whose tiles name the lost shed.
TEST_F(ListChecks, DemoCasesShowEachCheck) {
  EXPECT_EQ(demo::WriteTileEditCases(folders_.SimulatorNative()), 1u);
  const std::string prefix = SimulatorPath + "\\Assets\\";
  const std::string work = folders_.Internal("work");
  fs::create_directories(folders_.Root() / "work");
  // Through work files (a converter program's way) or in memory: the same finds, and no
  // work file left behind.
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "through work files");
    const stockcheck::ToXmlFile toXml = [](const std::string& in, const std::string& xml) {
      return converter::ToXml(in, xml).ok;
    };
    const auto engine = stockcheck::CheckBlueprint(
        prefix, "Veldane\\TileDemo\\RailVehicles\\Checked\\Missing Parts Engine.bin", work, 1, toXml, inMemory);
    EXPECT_TRUE(engine.converted);
    EXPECT_EQ(engine.missing.size(), 18u);
    ASSERT_EQ(engine.textures.size(), 1u);
    EXPECT_TRUE(Has(engine.textures[0], "RailVehicles\\Shared\\lost.TgPcDx Called by "));
    EXPECT_TRUE(stockcheck::CheckBlueprint(prefix, "Veldane\\TileDemo\\RailVehicles\\Checked\\Complete Wagon.bin",
                                           work, 2, toXml, inMemory)
                    .missing.empty());
    EXPECT_TRUE(fs::is_empty(folders_.Root() / "work"));
  }
  int sheds = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Routes()))
    if (entry.path().extension() == ".bin")
      for (const auto& ref : Read(entry.path())) sheds += ref.blueprintId == "Scenery\\Lost Shed.xml";
  EXPECT_EQ(sheds, 4);  // twice in one tile, once in another, once in the scenario's tile

  // A newcomer's way: the saved list of missing items, the demo route selected, the
  // shed replaced by the signal box everywhere.
  SelectRoute();  // "Tile Edit Demo Line" sorts first
  ASSERT_TRUE(frmDelRoute::Instance()->Logic().SelectedRoute());
  EXPECT_EQ(frmDelRoute::Instance()->Logic().SelectedRoute()->name, "Tile Edit Demo Line");
  frmListRS& w = List(0, {});
  w.List1->LoadGrid(SimulatorPath + "\\Reports\\Tile Edit Demo - missing items.csv", FlexGrid::FileCommaText);
  ASSERT_EQ(w.List1->Rows(), 4);
  w.List1->SetIsSelected(1, true);
  AnswerDialog("Veldane", "TileDemo", "Scenery\\Signal Box.xml");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "The requested changes have been made.");
    RouteListChecks::Of(w)->Command6_Click();
  }
  sheds = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Routes()))
    if (entry.path().extension() == ".bin")
      for (const auto& ref : Read(entry.path())) sheds += ref.blueprintId == "Scenery\\Lost Shed.xml";
  EXPECT_EQ(sheds, 0);
  // The stock list: the engine's missing files are reported, the wagon is complete.
  w.List1->LoadGrid(SimulatorPath + "\\Reports\\Tile Edit Demo - stock to check.csv", FlexGrid::FileCommaText);
  w.List1->SetIsSelected(1, true);
  w.List1->SetIsSelected(2, true);
  std::string report;
  WhenOpen<frmReport>([&](frmReport* r) {
    report = InternalPathsIn(r->Text());
    r->close();
  });
  RouteListChecks::Of(w)->Command10_Click();
  EXPECT_TRUE(Has(report, "Missing Parts Engine.bin\r\nMissing Files:-"));
  EXPECT_TRUE(Has(report, "Gone\\Coal.bin"));
  EXPECT_FALSE(Has(report, "Complete Wagon.bin"));
}

// The kind chosen in the dialog picks the route's tile folder; the scenarios' scenery
// tiles are searched for every kind. With several rows selected all are deselected and
// the last gives the item; an unknown label keeps the kind of the last known one.
TEST_F(ListChecks, TheChosenKindPicksTheTileFolder) {
  const fs::path scenarioTile = RouteDir() / "Scenarios" / "scen1" / "Scenery" / "+000001+000000.bin";
  const fs::path kinds[] = {RouteDir() / "Scenery" / "+000001+000000.bin",
                            RouteDir() / "Networks" / "Loft Tiles" / "+000001+000000.bin",
                            RouteDir() / "Networks" / "Road Tiles" / "+000001+000000.bin"};
  SelectRoute();
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    for (const fs::path& tile : kinds) WriteTile(tile, {kTree});
    WriteTile(scenarioTile, {kTree});
    frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Bush", " (Loft Item)"), Cell("Kuju", "RS", "Scenery\\Tree", " (Other)")});
    w.List1->SetIsSelected(1, true);
    w.List1->SetIsSelected(2, true);
    int preselected = -1;
    std::string listed;
    WhenOpen<dlgMissShape>([&, kind](dlgMissShape* d) {
      listed = d->Text3->text().toStdString();
      for (int i = 0; i < 4; ++i)
        if (d->Option1[static_cast<size_t>(i)]->isChecked()) preselected = i;
      d->Text6[0]->setText("New");
      d->Text6[1]->setText("NP");
      d->Text6[2]->setText("Oak.xml");
      d->Option1[static_cast<size_t>(kind)]->click();
      d->OKButton->click();
    });
    ui::Script script;
    script.Answer(ui::vbOK, "The requested changes have been made.");
    RouteListChecks::Of(w)->Command6_Click();
    EXPECT_EQ(preselected, 1);  // the loft label of row 1; row 2's label is unknown
    EXPECT_EQ(w.List1->SelectedRows(), 0);
    EXPECT_EQ(listed, "Scenery\\Tree.xml");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Read(kinds[k])[0].blueprintId, k == kind ? "Oak.xml" : "Scenery\\Tree.xml");
    EXPECT_EQ(Read(scenarioTile)[0].blueprintId, "Oak.xml");
    CloseForGood(&w);
  }
}

// No substitute and Yes to the question: the item's references are emptied.
TEST_F(ListChecks, AnEmptySubstituteEmptiesTheReferences) {
  const fs::path tile = RouteDir() / "Scenery" / "+000001+000000.bin";
  WriteTile(tile, {kTree, kBush});
  SelectRoute();
  frmListRS& w = List(1, {Cell("Kuju", "RS", "Scenery\\Tree")});
  w.List1->SetIsSelected(1, true);
  AnswerDialog("", "", "");
  ui::Script script;
  script.Answer(ui::vbYes, "removed from your route?").Answer(ui::vbOK, "The requested changes have been made.");
  RouteListChecks::Of(w)->Command6_Click();
  const auto refs = Read(tile);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].provider + refs[0].product + refs[0].blueprintId, "");
  EXPECT_EQ(refs[1].blueprintId, "Scenery\\Bush.xml");
}

// The stock lists made of scenario references named in any script (UTF-8, a character
// reference, an entity) are checked against the files' own names: only the truly
// missing row is cyan. The listed scenarios' list keeps each provider as the scenario
// writes it, so its present rows are found under their decoded names and stay
// uncoloured; the all-routes list names them decoded, so they go.
TEST_F(ListChecks, MissingStockFindsStockNamedInAnyScript) {
  const std::string lodz = scriptnames::kLodz, wagon = scriptnames::kWagon;
  const std::string gone = scriptnames::kGone;
  const struct Case {
    stockscan::VehicleEntry entry;  // as the scenario holds it
    std::string file;               // the blueprint's own name below Assets (UTF-8)
    bool onDisk;
  } cases[] = {{{"RailVehicles\\" + lodz + " \xC3\xB3.xml", 1, "\xC5\x81" "ask", wagon},
                "\xC5\x81" "ask/" + wagon + "/RailVehicles/" + lodz + " \xC3\xB3.bin", true},
               {{"RailVehicles\\&#x8CA8;&#36554;.xml", 1, "Coal &amp; \xC5\x81" "ask", "Prod"},
                "Coal & \xC5\x81" "ask/Prod/RailVehicles/" + wagon + ".bin", true},
               {{"RailVehicles\\" + gone + ".xml", 1, "\xC5\x81" "ask", wagon},
                "\xC5\x81" "ask/" + wagon + "/RailVehicles/" + gone + ".bin", false}};
  for (const Case& c : cases)
    if (c.onDisk) TempFolders::WriteFile(folders_.SimulatorNative() / "Assets" / fs::path(c.file), "x");
  for (const int16_t mode : {6, 10}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    frmListRS& w = *frmListRS::InMode(mode);
    w.List1->SetRows(1);
    std::vector<std::pair<std::string, bool>> left;  // the first cell, cyan
    for (const Case& c : cases) {
      const std::string row = mode == 6 ? stockscan::ScenarioStockRow(c.entry, "S", "f")
                                        : stockscan::AllRoutesStockEntry(c.entry, SimulatorPath,
                                                                         [](const std::string& p) { return FileExists(p); });
      w.List1->AddItem(row);
      if (!c.onDisk || mode == 6) left.emplace_back(row.substr(0, row.find('\t')), !c.onDisk);
    }
    RouteListChecks::Of(w)->Command3_Click();
    ASSERT_EQ(w.List1->Rows() - 1, static_cast<long>(left.size()));
    for (size_t i = 0; i < left.size(); ++i) {
      const long r = static_cast<long>(i) + 1;
      EXPECT_EQ(w.List1->TextMatrix(r, 0), left[i].first);
      EXPECT_EQ(w.List1->CellBackColor(r, 0) == 0x00FFFFC0u, left[i].second) << left[i].first;
    }
    CloseForGood(&w);
  }
}
