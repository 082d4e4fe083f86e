// The pack commands of the route window ("Show Provider / Products used in selected
// route", "Display items used from selected P/P", "Display items NOT used") driven as a
// chain over the demo's "Asset Scan Junction", and the route deletion with its question.
#include <QAbstractItemModel>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTableView>
#include <algorithm>
#include <filesystem>

#include "demo/DemoFolder.h"
#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "resultgrid/frmListRS.h"
#include "routetools/PackUsage.h"
#include "routetools/RouteCheck.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/RouteWindowPacks.h"
#include "routes/frmProvider.h"
#include "platform/SingleWindow.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"
#include "support/ReadOnlyFolder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ResultRows() {
  std::vector<std::string> rows;
  const FlexGrid* g = frmListRS::Instance()->List1;
  for (long r = 1; r < g->Rows(); ++r) rows.push_back(g->TextMatrix(r, 0));
  return rows;
}

std::size_t IndexOf(const std::vector<std::string>& rows, const std::string& row) {
  return static_cast<std::size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
}

class RoutePacksTest : public ScanRouteWindowTest {
 protected:
  void SetUp() override {
    OpenOnScanRoute();
    w_->Packs().ShowUsedWindow = [this] {
      used_.push_back(ResultRows());
      usedMode_ = frmListRS::Instance()->Mode();
      usedBatch_ = frmListRS::Instance()->SavesAsBatch();
      // Shown modal, then closed by the user: the list goes back to the pack command.
      frmListRS* r = frmListRS::Instance();
      r->setWindowModality(Qt::ApplicationModal);
      r->show();
      r->close();
    };
    w_->Packs().ShowUnusedWindow = [this] {
      unused_.push_back(ResultRows());
      unusedBatch_ = frmListRS::Instance()->SavesAsBatch();
    };
    SelectScanRoute();
  }
  void TearDown() override {
    RouteScans::CloseResultWindow();
  }
  QPushButton* Button(int n) const { return w_->Controls().Command[static_cast<size_t>(n)]; }
  // Picks the grid row whose provider is `provider`.
  void Pick(const std::string& provider) {
    FlexGrid* g = w_->Controls().List3;
    for (long r = 0; r < g->Rows(); ++r)
      if (g->TextMatrix(r, 0) == provider) g->SetIsSelected(r, true);
  }
  bool Usable() const {
    const auto& c = w_->Controls();
    return c.Command[4]->isEnabled() && c.Command[2]->isEnabled() && c.Command[11]->isEnabled() &&
           c.Command[9]->isEnabled() && c.OKButton->isEnabled() && c.Command[10]->isHidden() && !ScanAborted;
  }
  // "Display items used" for the Scanmoor pack; its rows.
  std::vector<std::string> UsedOfJunctionKit() {
    Button(14)->click();
    Pick("Scanmoor");
    Button(22)->click();
    return used_.empty() ? std::vector<std::string>{} : used_.back();
  }

  std::vector<std::vector<std::string>> used_, unused_;
  int usedMode_ = 0;
  bool usedBatch_ = true, unusedBatch_ = false;  // whether the list shown saves as a batch file
};

TEST_F(RoutePacksTest, PairsThenUsedItemsThenUnusedFilesAsAChain) {
  // Each button becomes usable after the one before it.
  EXPECT_TRUE(Button(14)->isEnabled());
  EXPECT_FALSE(Button(22)->isEnabled());
  EXPECT_FALSE(Button(23)->isEnabled());

  Button(14)->click();
  EXPECT_EQ(Grid(w_), (std::vector<std::string>{"|", "Aldwick|EmptyPack", "Kuju|RailSimulator",
                                                 "Scanmoor|JunctionKit"}));
  EXPECT_EQ(Text(w_->Controls().Label[3]), "Provider");
  EXPECT_EQ(Text(w_->Controls().Label[4]), "Product");
  EXPECT_TRUE(Button(22)->isEnabled());
  EXPECT_FALSE(Button(23)->isEnabled());

  Pick("Scanmoor");
  Button(22)->click();
  ASSERT_EQ(used_.size(), 1u);
  EXPECT_EQ(usedMode_, 12);
  EXPECT_FALSE(usedBatch_) << "a used list is never saved as a batch file";
  const std::vector<std::string>& rows = used_[0];
  // Blueprints first (placed many times, listed once; the scenario's own tile read from
  // the route's Scenarios folder), then shapes, textures and sounds.
  const std::size_t barn = IndexOf(rows, Asset("Scenery\\Houses\\Barn.bin"));
  const std::size_t lost = IndexOf(rows, Asset("Scenery\\Lost.bin"));
  const std::size_t birds = IndexOf(rows, Asset("Audio\\Scenery\\Birds.bin"));
  const std::size_t shape = IndexOf(rows, Asset("Scenery\\Houses\\Barn.GeoPcDx"));
  const std::size_t texture = IndexOf(rows, Asset("Textures\\Bark_SP.TgPcDx"));
  const std::size_t sound = IndexOf(rows, Asset("Audio\\Scenery\\Birds1.wav"));
  ASSERT_LT(sound, rows.size());
  EXPECT_LT(lost, shape);
  EXPECT_LT(birds, shape);
  EXPECT_LT(barn, shape);
  EXPECT_LT(shape, texture);
  EXPECT_LT(texture, sound);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), Asset("Scenery\\Houses\\Barn.bin")), 1);
  // The audio blueprint went to the audio finder, not to the geometry finder's grid.
  const FlexGrid* grid = w_->Controls().List3;
  for (long r = 0; r < grid->Rows(); ++r) EXPECT_EQ(grid->TextMatrix(r, 0).find("\\Audio\\"), std::string::npos);
  // The terrain belongs to this pack: its textures are listed too.
  EXPECT_LT(IndexOf(rows, Asset("Terrain\\Grass.TgPcDx")), rows.size());
  EXPECT_TRUE(Button(23)->isEnabled());
  EXPECT_TRUE(Usable());

  // A used file whose name on disk differs in letter case still counts as used.
  const fs::path pack = folders_.SimulatorNative() / "Assets" / "Scanmoor" / "JunctionKit";
  fs::rename(pack / "Scenery" / "Houses" / "Barn.GeoPcDx", pack / "Scenery" / "Houses" / "BARN.GEOPCDX");

  const std::vector<std::string> extras = {Asset("Readme.txt"),
                                           Asset("Scenery\\100% Hut.bin"),
                                           Asset("Scenery\\Unused\\Old Hut.bin"),
                                           Asset("Scenery\\Unused\\Old Hut.GeoPcDx"),
                                           Asset("Textures\\Worn & Torn.TgPcDx"),
                                           Asset("Audio\\Scenery\\Spare.wav")};
  {
    ui::Script script;
    script.Answer(ui::vbNo, "add 'DEL ' to each item");
    Button(23)->click();
  }
  ASSERT_EQ(unused_.size(), 1u);
  const std::vector<std::string> plain = unused_[0];
  for (const std::string& extra : extras) EXPECT_LT(IndexOf(plain, extra), plain.size()) << extra;
  for (const std::string& row : plain) {
    EXPECT_NE(cp1252::Upper(row), cp1252::Upper(Asset("Scenery\\Houses\\Barn.GeoPcDx")));
    EXPECT_EQ(std::find(rows.begin(), rows.end(), row), rows.end()) << row << " is used";
  }
  // Breadth first: the pack's own file, then each level in turn.
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.front(), Asset("Readme.txt"));
  auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '\\'); };
  for (std::size_t k = 1; k < plain.size(); ++k) EXPECT_LE(depth(plain[k - 1]), depth(plain[k])) << plain[k];
  EXPECT_EQ(static_cast<std::size_t>(w_->Packs().ProductFileCount) + 1, w_->Packs().ProductFiles.size());

  // Yes: quoted "DEL " lines, the name with "%" among them (the batch file doubles it).
  {
    ui::Script script;
    script.Answer(ui::vbYes, "add 'DEL ' to each item");
    Button(23)->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  ASSERT_EQ(unused_.size(), 2u);
  EXPECT_TRUE(unusedBatch_);
  EXPECT_EQ(unused_[1].size(), plain.size());
  EXPECT_LT(IndexOf(unused_[1], "DEL \"" + Asset("Textures\\Worn & Torn.TgPcDx") + "\""), unused_[1].size());
  EXPECT_LT(IndexOf(unused_[1], "DEL \"" + Asset("Scenery\\100% Hut.bin") + "\""), unused_[1].size());
  for (const std::string& row : unused_[1]) EXPECT_EQ(row.rfind("DEL \"", 0), 0u) << row;
  // The window of that list closes, handing its DEL rows back; No afterwards lists the
  // same plain paths as the first time.
  RouteScans::CloseResultWindow();
  {
    ui::Script script;
    script.Answer(ui::vbNo, "add 'DEL ' to each item");
    Button(23)->click();
  }
  ASSERT_EQ(unused_.size(), 3u);
  EXPECT_EQ(unused_[2], plain);
  EXPECT_FALSE(unusedBatch_);
}

// The route window's list of the pack's blueprints (the geometry finder's work list)
// shows each path as the system writes it, never the program's own Z: form; the
// scans read the list in the program's own form all the same.
TEST_F(RoutePacksTest, TheUsedItemsListShowsPathsAsTheSystemWritesThem) {
  ASSERT_FALSE(UsedOfJunctionKit().empty());
  const FlexGrid* grid = w_->Controls().List3;
  const QAbstractItemModel* model = grid->View()->model();
  ASSERT_GT(model->rowCount(), 0);
  const std::string simulator = cp1252::ToUtf8(paths::DisplayText(SimulatorPath));
  int shownPaths = 0;
  for (int r = 0; r < model->rowCount(); ++r) {
    const std::string shown = model->index(r, 0).data(Qt::DisplayRole).toString().toStdString();
    EXPECT_EQ(shown.find("Z:\\"), std::string::npos) << shown;
    if (shown.rfind(simulator + "/Assets/", 0) == 0) ++shownPaths;
  }
  EXPECT_EQ(shownPaths, model->rowCount());
  EXPECT_EQ(grid->TextMatrix(0, 0).rfind("Z:\\", 0), 0u) << "kept in the program's own form";
}

// After the list of unused files, saved as a batch file, a saved report opened from the
// Reports menu is a window of its own: the report whole (no duplicate removal of the
// batch list's mode), its Save the grid's own, writing the file whole.
TEST_F(RoutePacksTest, AReportOpenedAfterTheBatchListStartsFromTheMenusRequestAlone) {
  Button(14)->click();
  Pick("Scanmoor");
  Button(22)->click();
  {
    ui::Script script;
    script.Answer(ui::vbYes, "add 'DEL ' to each item");
    Button(23)->click();
  }
  ASSERT_TRUE(unusedBatch_);
  frmListRS::Instance()->Command2_Click();  // Exit
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A report of 18 lines: the heading and 17 rows, two of them of one file (placed twice).
  std::string csv = "Path,Tile,X,Z\r\n";
  for (int i = 1; i <= 16; ++i) csv += "Scanmoor\\JunctionKit\\Item" + std::to_string(i) + ".bin,t" + std::to_string(i) + ",1,2\r\n";
  csv += "Scanmoor\\JunctionKit\\Item1.bin,t17,3,4\r\n";
  const std::string report = paths::ProgramFile("Reports\\placed.csv");
  TempFolders::WriteFile(paths::ToNative(report), csv);
  const std::vector<ui::ShownPrompt> shown = OpenCsvReportFromTheMenu(report);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Open Report");
  frmListRS* w = frmListRS::Instance();
  EXPECT_EQ(w->Mode(), 0);
  EXPECT_EQ(w->List1->Rows(), 18) << "the report whole";
  EXPECT_TRUE(w->Label1->isHidden()) << "no legend of cyan rows over a report where nothing is coloured";
  // Save over the user's file: the grid's own save, the file whole again.
  const std::string saved = paths::ProgramFile("Reports\\placed copy.csv");
  TempFolders::WriteFile(paths::ToNative(saved), std::string(4000, 'x'));
  {
    ui::Script script;
    script.File(saved);
    w->Command7_Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Save Grid as File");
  }
  FlexGrid back;
  back.LoadGrid(saved, FlexGrid::FileCommaText);
  EXPECT_EQ(back.Rows(), 18);
  EXPECT_EQ(back.TextMatrix(17, 1), "t17");
}

TEST_F(RoutePacksTest, APackTheRouteDoesNotPlaceGivesTheNoneUsedRow) {
  Button(14)->click();
  Pick("Aldwick");
  Button(22)->click();
  ASSERT_EQ(used_.size(), 1u);
  EXPECT_EQ(used_[0], (std::vector<std::string>{"No shapes used by this provider/product"}));
  EXPECT_TRUE(Usable());
}

TEST_F(RoutePacksTest, RunningItTwiceListsOnlyTheSecondRunsFiles) {
  const std::vector<std::string> first = UsedOfJunctionKit();
  const std::vector<std::string> second = UsedOfJunctionKit();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// With a converter program every conversion of the scan's job (tiles, blueprints, shapes,
// the terrain) runs on the window's thread, asked by the job: the list is the same.
TEST_F(RoutePacksTest, AConverterProgramListsTheSameAsTheBuiltInCodec) {
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", folders_.ProgramNative() / "serz.exe");
  const std::vector<std::string> builtIn = UsedOfJunctionKit();
  ConverterChoice = "Wine";
  const std::vector<std::string> program = UsedOfJunctionKit();
  shared::ResetToStart(ConverterChoice);
  ASSERT_EQ(used_.size(), 2u);
  EXPECT_LT(IndexOf(builtIn, Asset("Audio\\Scenery\\Birds1.wav")), builtIn.size());
  EXPECT_EQ(program, builtIn);
  EXPECT_TRUE(Usable());
}

TEST_F(RoutePacksTest, WithoutAPickedPairTheUserIsToldAndNothingRuns) {
  Button(14)->click();
  const std::vector<std::string> before = Grid(w_);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 356");
    Button(22)->click();
  }
  EXPECT_TRUE(used_.empty());
  EXPECT_EQ(Grid(w_), before);
  EXPECT_FALSE(Button(23)->isEnabled());
}

TEST_F(RoutePacksTest, AbortEndsTheScanWithTheWindowUsableAndNoList) {
  ScanAborted = true;         // a stray press from before never ends this run at once
  std::vector<std::string> kinds;
  w_->Packs().TileStarted = [&](const std::string& kind, const std::string&) {
    kinds.push_back(kind);
    EXPECT_FALSE(ScanAborted);
    if (kind == "(Loft Item)") {
      EXPECT_FALSE(Button(4)->isEnabled());
      EXPECT_FALSE(Button(10)->isHidden());
      Button(10)->click();
    }
  };
  UsedOfJunctionKit();
  EXPECT_TRUE(used_.empty());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Road Item)"), 0);
  EXPECT_TRUE(Usable());
  EXPECT_FALSE(Button(23)->isEnabled());
}

// A close of the route window while the scan's job runs is its Abort: the scan ends
// before its next tile, no list is shown, and the window closes once the command is over.
TEST_F(RoutePacksTest, ACloseOfTheWindowDuringTheScanEndsItAsAnAbort) {
  std::vector<std::string> kinds;
  w_->Packs().TileStarted = [&](const std::string& kind, const std::string&) {
    kinds.push_back(kind);
    if (kind == "(Loft Item)") ui::BusyScope::CloseWhenDone(w_);
  };
  UsedOfJunctionKit();
  EXPECT_TRUE(used_.empty());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Loft Item)"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Road Item)"), 0);
  EXPECT_TRUE(Usable());
  EXPECT_FALSE(Button(23)->isEnabled());
  const QPointer<frmDelRoute> window(w_);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  w_ = nullptr;
}

// The route's properties name its terrain blueprint in the pack, which no tile places:
// it is used, so neither the list of unused items nor its batch lines name it.
TEST_F(RoutePacksTest, TheTerrainTheRoutesPropertiesNameIsUsedNotDeleted) {
  const std::string terrain = Asset("Terrain\\Texturing.bin");
  const std::vector<std::string> used = UsedOfJunctionKit();
  EXPECT_EQ(std::count(used.begin(), used.end(), terrain), 1);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "add 'DEL ' to each item");
    Button(23)->click();
  }
  ASSERT_EQ(unused_.size(), 1u);
  ASSERT_FALSE(unused_[0].empty());
  for (const std::string& row : unused_[0]) EXPECT_EQ(cp1252::Upper(row).find("TEXTURING.BIN"), std::string::npos) << row;
  EXPECT_LT(IndexOf(unused_[0], "DEL \"" + Asset("Readme.txt") + "\""), unused_[0].size());
}

TEST_F(RoutePacksTest, NotUsedWithoutAUsedListTellsTheUser) {
  Button(23)->setEnabled(true);  // as if enabled otherwise
  {
    ui::Script script;
    script.Answer(ui::vbOK, "no list of the items used");
    Button(23)->click();
  }
  EXPECT_TRUE(unused_.empty());
}

// ---- a route without a preload list, and the route deletion ---------------------------------

class RouteDeletionTest : public RouteWindowTest {
 protected:
  void SetUp() override {
    WriteNamedRoute(Folder('a'), {{"English", "Alpha Line"}});
    WriteNamedRoute(Folder('b'), {{"English", "Beta Line"}});
    WriteScenario(Folder('b'), "s1", ScenarioText("dev-s1", "Beta run", "eStandardScenarioClass"));
  }
  int RowOf(frmDelRoute* w, const std::string& name) {
    for (int i = 0; i < w->Logic().RouteRowCount(); ++i)
      if (w->Logic().RouteRow(i).rfind(name, 0) == 0) return i;
    return -1;
  }
};

TEST_F(RouteDeletionTest, ARouteWithoutAPreloadListListsNoPairsAndNoFailure) {
  frmDelRoute* w = Open();
  Click(w, RowOf(w, "Alpha Line"));
  ui::Script script;  // any message (a failure report) would be unexpected
  w->Controls().Command[14]->click();
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"|"}));
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(RouteDeletionTest, TwoRoutesWithOneNameListThePairsOfBoth) {
  auto preload = [](const std::string& provider, const std::string& product) {
    return "\t<RBlueprintSetPreLoad>\r\n\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
           "\t\t\t<Provider d:type=\"cDeltaString\">" + provider + "</Provider>\r\n"
           "\t\t\t<Product d:type=\"cDeltaString\">" + product + "</Product>\r\n"
           "\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t</RBlueprintSetPreLoad>\r\n";
  };
  WriteRoute(Folder('c'), PropertiesXml("cRouteProperties", "dev-c", {{"English", "Twin Line"}}, preload("Zed", "Last")));
  WriteRoute(Folder('d'), PropertiesXml("cRouteProperties", "dev-d", {{"English", "Twin Line"}}, preload("Abe", "First")));
  frmDelRoute* w = Open();
  Click(w, RowOf(w, "Twin Line"));
  w->Controls().Command[14]->click();
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"|", "Abe|First", "Zed|Last"}));
  EXPECT_TRUE(w->Controls().Command[22]->isEnabled());
}

// Show Provider reads the routes the route window's own load listed: another window
// listing routes meanwhile (the provider list editor lists them by their DevString,
// which names no folder) changes nothing of it.
TEST_F(RouteDeletionTest, ShowProviderReadsTheRouteWindowsOwnRouteList) {
  WriteRoute(Folder('c'), PropertiesXml("cRouteProperties", "dev-c", {{"English", "Own Line"}},
                                        "\t<RBlueprintSetPreLoad>\r\n\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
                                        "\t\t\t<Provider d:type=\"cDeltaString\">Abe</Provider>\r\n"
                                        "\t\t\t<Product d:type=\"cDeltaString\">First</Product>\r\n"
                                        "\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t</RBlueprintSetPreLoad>\r\n"));
  frmDelRoute* w = Open();
  CloseForGood(ui::LoadWindow<frmProvider>());
  Click(w, RowOf(w, "Own Line"));
  ui::Script script;  // no failure to read another folder's properties
  w->Controls().Command[14]->click();
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"|", "Abe|First"}));
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(RouteDeletionTest, YesDeletesOnlyTheSelectedRoutesFolderAndRowNoKeepsIt) {
  frmDelRoute* w = Open();
  EXPECT_TRUE(w->Controls().OKButton->isEnabled());
  Click(w, RowOf(w, "Beta Line"));
  ASSERT_EQ(Grid(w).size(), 1u);  // its scenario is listed
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Do you really wish to delete the selected route?");
    w->Controls().OKButton->click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].style, ui::vbYesNo + ui::vbExclamation);
  }
  EXPECT_TRUE(fs::exists(Routes() / Folder('b')));
  EXPECT_EQ(w->Logic().RouteRowCount(), 2);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Do you really wish to delete the selected route?");
    w->Controls().OKButton->click();
  }
  EXPECT_FALSE(fs::exists(Routes() / Folder('b')));
  EXPECT_TRUE(fs::exists(Routes() / Folder('a') / "RouteProperties.xml"));
  EXPECT_EQ(w->Logic().RouteRowCount(), 1);
  EXPECT_EQ(RowOf(w, "Beta Line"), -1);
  EXPECT_EQ(Text(w->Controls().Label[7]), "1");
  EXPECT_TRUE(Grid(w).empty());  // the deleted route's scenarios went with it
}

// A route folder the user may not empty (a read-only folder inside it) is deleted whole
// or not at all: the message says it could not be deleted, never "not completely".
TEST_F(RouteDeletionTest, ARouteFolderThatCannotBeDeletedIsNamedWithWhyAndKept) {
  frmDelRoute* w = Open();
  Click(w, RowOf(w, "Beta Line"));
  fs::create_directories(Routes() / Folder('b') / "Locked");
  ui::Script script;
  {
    ReadOnlyFolder locked(Routes() / Folder('b') / "Locked");
    script.Answer(ui::vbYes, "Do you really wish to delete the selected route?")
        .Answer(ui::vbOK, "The route folder\r\n" + (Routes() / Folder('b')).string() + "\r\ncould not be deleted.\r\n");
    w->Controls().OKButton->click();
  }
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(script.Shown().back().text.find("completely"), std::string::npos);
  EXPECT_TRUE(fs::exists(Routes() / Folder('b') / "RouteProperties.xml"));
  EXPECT_NE(RowOf(w, "Beta Line"), -1);
}

TEST_F(RouteDeletionTest, ARowNamingNoPlainRouteFolderIsRefusedWithoutTheQuestion) {
  frmDelRoute* w = Open();
  const int row = RowOf(w, "Alpha Line");
  Click(w, row);
  for (const std::string& folder : std::vector<std::string>{"", "..", ".", Folder('a') + "\\..\\..", "..\\Assets"}) {
    SCOPED_TRACE(folder);
    w->Controls().List1->item(row)->setData(Qt::UserRole, QByteArray::fromStdString("Alpha Line\t" + folder));
    ui::Script script;
    script.Answer(ui::vbOK, "Nothing has been deleted");
    w->Controls().OKButton->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(fs::exists(Routes() / Folder('a') / "RouteProperties.xml"));
  EXPECT_TRUE(fs::exists(Routes() / Folder('b') / "RouteProperties.xml"));
  EXPECT_EQ(w->Logic().RouteRowCount(), 2);
}

TEST_F(RouteDeletionTest, InPackageModeTheButtonIsThePackagersAndDeletesNothing) {
  frmDelRoute* w = Open({.packageRoute = true});
  EXPECT_TRUE(w->Controls().OKButton->isEnabled()) << "the packager attaches to it";
  EXPECT_TRUE(w->Controls().Command[14]->isEnabled());
  // No route selected: the packager says so; no deletion question is asked.
  ui::Script script;
  script.Answer(ui::vbOK, "Select the route to package");
  w->Controls().OKButton->click();
}

// ---- the widget-free parts ---------------------------------------------------------------------

TEST(PackUsage, PreloadPairsAreThoseAfterTheMarker) {
  const std::string before = "<Provider d:type=\"cDeltaString\">Early</Provider><Product d:type=\"x\">One</Product>";
  const std::string pair = "<Provider d:type=\"cDeltaString\">P%1</Provider>\r\n<Product d:type=\"cDeltaString\">Q%1</Product>";
  auto make = [&](int n) {
    std::string p = pair;
    for (std::size_t at; (at = p.find("%1")) != std::string::npos;) p.replace(at, 2, std::to_string(n));
    return p;
  };
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(packusage::PreloadPairs(before + "<RBlueprintSetPreLoad>" + make(2) + make(1) + "</RBlueprintSetPreLoad>"),
            (Pairs{{"P2", "Q2"}, {"P1", "Q1"}}));
  EXPECT_TRUE(packusage::PreloadPairs(before + make(1)).empty());
  // "<ProviderX" is no provider element.
  EXPECT_TRUE(packusage::PreloadPairs("<RBlueprintSetPreLoad><ProviderX>a</ProviderX>").empty());
}

TEST(PackUsage, NamedBlueprintsAreWholeAbsoluteIdsOfThePack) {
  auto id = [](const std::string& p, const std::string& q, const std::string& bp) {
    return "<iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>"
           "<Provider d:type=\"cDeltaString\">" + p + "</Provider><Product d:type=\"cDeltaString\">" + q +
           "</Product></iBlueprintLibrary-cBlueprintSetID></BlueprintSetID><BlueprintID d:type=\"cDeltaString\">" + bp +
           "</BlueprintID></iBlueprintLibrary-cAbsoluteBlueprintID>";
  };
  const std::string text = "<cRouteProperties><WeatherBlueprint>" + id("P", "Q", "Sky\\Weather.xml") +
                           "</WeatherBlueprint><TerrainBlueprint>" + id("P", "Q", "Terrain\\Texturing.xml") +
                           "</TerrainBlueprint><BlueprintID>" + id("p", "Q", "Lower.xml") + id("P", "Other", "T.xml") +
                           "</BlueprintID><RBlueprintSetPreLoad><Provider>P</Provider><Product>Q</Product>"
                           "</RBlueprintSetPreLoad></cRouteProperties>";
  EXPECT_EQ(packusage::NamedBlueprints(text, "P", "Q"),
            (std::vector<std::string>{"Sky\\Weather.xml", "Terrain\\Texturing.xml"}));
  // A block without its identifier names nothing, nor does one that never closes.
  EXPECT_TRUE(packusage::NamedBlueprints("<iBlueprintLibrary-cAbsoluteBlueprintID><Provider>P</Provider>"
                                         "<Product>Q</Product></iBlueprintLibrary-cAbsoluteBlueprintID>" +
                                             id("P", "Q", "Late.xml").substr(0, 120),
                                         "P", "Q")
                  .empty());
}

TEST(PackUsage, UnusedFilesIgnoreLetterCaseAndQuoteDeleteLines) {
  packusage::UsedSet used;
  used.Add("Z:\\RW\\Assets\\P\\Q\\Shape.GeoPcDx");
  const std::vector<std::string> files = {"Z:\\RW\\assets\\p\\q\\SHAPE.geopcdx", "Z:\\RW\\Assets\\P\\Q\\A & B.bin",
                                          "Z:\\RW\\Assets\\P\\Q\\50%.bin", "Z:\\RW\\Assets\\P\\Q\\Say \"hi\".bin"};
  const packusage::UnusedList plain = packusage::UnusedFiles(files, used, false);
  EXPECT_EQ(plain.rows, (std::vector<std::string>{files[1], files[2], files[3]}));
  EXPECT_TRUE(plain.leftOut.empty());
  const packusage::UnusedList batch = packusage::UnusedFiles(files, used, true);
  EXPECT_EQ(batch.rows, (std::vector<std::string>{"DEL \"Z:\\RW\\Assets\\P\\Q\\A & B.bin\"",
                                                  "DEL \"Z:\\RW\\Assets\\P\\Q\\50%.bin\""}));
  EXPECT_EQ(batch.leftOut, (std::vector<std::string>{files[3]}));
}

TEST(PackUsage, PackAndRouteFolderNamesMustBePlain) {
  EXPECT_TRUE(packusage::PlainPackName("Kuju", "RailSimulator"));
  for (const auto& [provider, product] : std::vector<std::pair<std::string, std::string>>{
           {"", "X"}, {"Kuju", ""}, {"..", "X"}, {"Kuju", "..\\.."}, {"Kuju\\RailSimulator", "X"}, {"A", "B/C"}})
    EXPECT_FALSE(packusage::PlainPackName(provider, product)) << provider << "|" << product;
  EXPECT_TRUE(packusage::RouteFolderDeletable("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa"));
  for (const std::string bad : {"", ".", "..", "a\\b", "a/b", "..\\x"}) EXPECT_FALSE(packusage::RouteFolderDeletable(bad));
}

TEST(PackUsage, ProductFilesWalkBreadthFirst) {
  TempFolders folders;
  const fs::path pack = folders.SimulatorNative() / "Assets" / "P" / "Q";
  TempFolders::WriteFile(pack / "A" / "B" / "deep.bin", "x");
  TempFolders::WriteFile(pack / "A" / "mid.bin", "x");
  TempFolders::WriteFile(pack / "C" / "mid2.bin", "x");
  TempFolders::WriteFile(pack / "top.bin", "x");
  const std::string root = folders.Simulator() + "\\Assets\\P\\Q";
  const std::vector<std::string> files = packusage::ProductFiles(root);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0], root + "\\top.bin");
  EXPECT_EQ(files[3], root + "\\A\\B\\deep.bin");
  EXPECT_TRUE(packusage::ProductFiles(root + "\\Missing").empty());
}

TEST(PackUsage, AStoppedWalkEndsBeforeItsNextFolder) {
  TempFolders folders;
  const fs::path pack = folders.SimulatorNative() / "Assets" / "P" / "Q";
  TempFolders::WriteFile(pack / "A" / "mid.bin", "x");
  TempFolders::WriteFile(pack / "top.bin", "x");
  const std::string root = folders.Simulator() + "\\Assets\\P\\Q";
  for (const bool stopped : {false, true}) {
    const work::StopFlag stop{stopped};
    EXPECT_EQ(packusage::ProductFiles(root, stop).size(), stopped ? 0u : 2u) << stopped;
  }
}

}  // namespace
