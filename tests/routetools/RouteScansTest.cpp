// The route window's scanners over the demo's "Asset Scan Junction": tiles converted into
// TempFiles, blueprints tested and recorded, positions, track ribbons, provider items,
// shapes and sounds, progress captions and the abort flag.
#include <QApplication>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/ScanJob.h"
#include "routetools/RouteWindowFixture.h"
#include "routes/TileFixtures.h"
#include "support/ScriptNames.h"

namespace fs = std::filesystem;

namespace {

class RouteScansTest : public ScanRouteWindowTest {
 protected:
  void SetUp() override { OpenOnScanRoute(); }
  // A scan of the window whose missing lines go to ReportText.
  RouteScans Scans() {
    RouteScans scans(w_->Logic());
    scans.ReportTo = &ReportText;
    return scans;
  }
  void TearDown() override {
    RouteScans::CloseResultWindow();
  }

  // The route window's own values the scans fill.
  frmDelRouteState& Window() const { return w_->Logic().State(); }
  RouteScanState& Scan() const { return w_->Logic().ScanState(); }
  std::string RouteFolder() const { return SimulatorPath + "\\" + route_.folder; }
  std::string ReportText;  // the missing lines of the scans made by Scans()
  fs::path Temp(const std::string& relative = "") const {
    const fs::path work = folders_.ProgramNative() / "TempFiles" / "Routes";
    return relative.empty() ? work : work / relative;
  }
  std::vector<std::string> Recorded() const {
    std::vector<std::string> out;
    for (long i = 1; i <= Scan().AssetCount; ++i)
      out.push_back(std::get<std::string>(Window().AssetPaths(i)));
    return out;
  }
  static std::vector<std::string> ResultRows() {
    std::vector<std::string> rows;
    if (!frmListRS::IsLoaded()) return rows;
    const FlexGrid* g = frmListRS::Instance()->List1;
    for (long r = 1; r < g->Rows(); ++r) rows.push_back(g->TextMatrix(r, 0) + "\t" + g->TextMatrix(r, 1));
    return rows;
  }
  std::vector<std::string> Sounds() const {
    std::vector<std::string> out;
    for (long i = 1; i <= Scan().UsedSoundCount; ++i) out.push_back(Window().UsedSounds(i));
    return out;
  }
  // SimulatorPath\Many: the route's five scenery tiles four times over under other names,
  // more than a short walk, so that under a guard the scan is a job.
  void MakeManyTiles() {
    const fs::path many = folders_.SimulatorNative() / "Many";
    fs::create_directories(many);
    for (const auto& e : fs::directory_iterator(fs::path(paths::ToNative(RouteFolder() + "\\Scenery")))) {
      const std::string name = e.path().filename().string();
      for (int k = 1; k <= 4; ++k) fs::copy_file(e.path(), many / (name.substr(0, 2) + std::to_string(k) + name.substr(3)));
    }
    ASSERT_GT(static_cast<std::size_t>(std::distance(fs::directory_iterator(many), fs::directory_iterator())),
              scanjob::kShortWalk);
  }
  // The work folder's files, relative to it, sorted.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> kept;
    for (const auto& e : fs::recursive_directory_iterator(Temp()))
      if (e.is_regular_file()) kept.push_back(fs::relative(e.path(), Temp()).generic_string());
    std::sort(kept.begin(), kept.end());
    return kept;
  }
  void FillList3(const std::vector<std::string>& rows) {
    FlexGrid* g = w_->Controls().List3;
    g->SetRows(static_cast<long>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) g->SetTextMatrix(static_cast<long>(i), 0, rows[i]);
  }

};

TEST_F(RouteScansTest, CheckForFilesRecordsEveryPlacementAndListsTheMissing) {
  RouteScans scans = Scans();
  std::vector<std::string> captions;
  scans.TileStarted = [&](long, const std::string&) { captions.push_back(w_->Controls().el->Caption()); };
  scans.CheckForFiles(RouteFolder() + "\\Scenery", "(Scenery Item)");

  EXPECT_EQ(captions, (std::vector<std::string>{"Scenery 0 %", "Scenery 25 %", "Scenery 50 %", "Scenery 75 %",
                                                "Scenery 100 %"}));
  // Blank providers and empty identifiers are passed over; the transfer point's own
  // present blueprint comes before it; the shed is found only by its decoded name.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{
                            Asset("Scenery\\Houses\\Barn.bin"), Asset("Scenery\\Trees\\Oak.bin"),
                            Asset("Scenery\\Houses\\Barn.bin"), Asset("Scenery\\Fence.bin"),
                            Asset("Scenery\\Smith & Sons Shed.bin"), Asset("Scenery\\Trees\\Oak.bin"),
                            Asset("TransferPoints\\Depot.bin"), Asset("Scenery\\Ghost.bin"),
                            Asset("Scenery\\Houses\\Barn.bin"), Asset("Audio\\Scenery\\Birds.bin"),
                            Asset("Scenery\\Trees\\Oak.bin")}));
  EXPECT_EQ(ResultRows(), (std::vector<std::string>{
                              Asset("Scenery\\Crate.bin") + "\t(Scenery Item) on tile +000000+000001.bin",
                              Asset("Scenery\\Ghost.bin") + "\t(Scenery Item) on tile +000001+000000.bin"}));
  // Working XML stays only for tiles with a missing item; the transfer point's always.
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(Temp("Scenery"))) kept.push_back(e.path().filename().string());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"+000000+000001.xml", "+000001+000000.xml"}));
  EXPECT_TRUE(fs::exists(Temp("Depot.xml")));
  EXPECT_EQ(Window().WorkStem, paths::ProgramFolder() + "\\TempFiles\\Routes\\Scenery\\-000001+000000.");
}

TEST_F(RouteScansTest, CheckForFilesKindsFoldersAndAbort) {
  RouteScans scans = Scans();
  // A folder that does not exist: nothing happens.
  scans.CheckForFiles(RouteFolder() + "\\Nowhere", "(Scenery Item)");
  EXPECT_EQ(Scan().AssetCount, 0);
  EXPECT_FALSE(frmListRS::IsLoaded());

  // One tile: the progress is not touched; an unknown kind works in the work folder itself and
  // stands in the rows as passed.
  w_->Controls().el->SetCaption("untouched");
  const std::string scenario = RouteFolder() + "\\Scenarios\\" + route_.scenario + "\\Scenery";
  scans.CheckForFiles(scenario, "(Scenery item)");
  EXPECT_EQ(w_->Controls().el->Caption(), "untouched");
  EXPECT_EQ(ResultRows(), (std::vector<std::string>{Asset("Scenery\\Lost.bin") +
                                                    "\t(Scenery item) on tile +000000+000000.bin"}));
  EXPECT_TRUE(fs::exists(Temp("+000000+000000.xml")));

  // "&Abort" during the third tile: that tile is read, the fourth is never converted.
  Scan() = RouteScanState{};
  std::vector<std::string> started;
  scans.TileStarted = [&](long index, const std::string& tile) {
    started.push_back(tile);
    if (index == 2) ScanAborted = true;
  };
  scans.CheckForFiles(RouteFolder() + "\\Scenery", "(Scenery Item)");
  EXPECT_TRUE(ScanAborted);
  EXPECT_EQ(started.size(), 3u);
  EXPECT_EQ(Scan().AssetCount, 9);  // three tiles' placements
  EXPECT_FALSE(fs::exists(Temp("Scenery/+000001+000001.xml")));
  ScanAborted = false;
}

// Working XML an earlier scan left behind: a tile with nothing missing has its old file
// removed (in whatever letter case it was written), a tile with a missing item has it
// written anew.
TEST_F(RouteScansTest, CheckForFilesReplacesTheWorkFilesAnEarlierScanLeft) {
  TempFolders::WriteFile(Temp("Scenery/-000001+000000.XML"), "stale");  // the oak's tile: nothing missing
  TempFolders::WriteFile(Temp("Scenery/+000001+000000.xml"), "stale");  // the ghost's tile
  RouteScans scans = Scans();
  scans.CheckForFiles(RouteFolder() + "\\Scenery", "(Scenery Item)");
  EXPECT_FALSE(fs::exists(Temp("Scenery/-000001+000000.XML")));
  const std::string rewritten = TempFolders::ReadFile(Temp("Scenery/+000001+000000.xml"));
  EXPECT_NE(rewritten.find("Ghost.xml"), std::string::npos) << rewritten.substr(0, 200);
}

// The guard's Abort asked for before a tile is read (a close of the window while the scan
// runs): the scan ends there as at an "&Abort", without telling of a failed tile.
TEST_F(RouteScansTest, CheckForFilesEndsQuietlyAtTheGuardsAbort) {
  RouteScans scans = Scans();
  int started = 0;
  scans.TileStarted = [&](long, const std::string&) { ++started; };
  {
    ui::Script script;  // no message box is expected
    ui::BusyScope busy;
    busy.RequestAbort();
    scans.CheckForFiles(RouteFolder() + "\\Scenery", "(Scenery Item)");
  }
  EXPECT_TRUE(ScanAborted);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(Scan().AssetCount, 0);
  EXPECT_FALSE(frmListRS::IsLoaded());
  ScanAborted = false;
}

TEST_F(RouteScansTest, CheckForFilesStopsWhenATileGivesNoXml) {
  TempFolders::WriteFile(folders_.SimulatorNative() / "Broken" / "+000000+000000.bin", "not a simulator file");
  TempFolders::WriteFile(folders_.SimulatorNative() / "Broken" / "+000000+000001.bin", "not one either");
  // More tiles than a short walk, so that under a guard the walk is a job.
  for (std::size_t k = 2; k <= scanjob::kShortWalk; ++k)
    TempFolders::WriteFile(folders_.SimulatorNative() / "Broken" / ("+000001+0000" + std::to_string(10 + k) + ".bin"), "no");
  // Alone (in place) and under a command's guard (as a job, the message asked of the
  // window's thread).
  for (const bool guarded : {false, true}) {
    SCOPED_TRACE(guarded ? "as a job" : "in place");
    Scan() = RouteScanState{};
    RouteScans scans = Scans();
    int started = 0;
    scans.TileStarted = [&](long, const std::string&) { ++started; };
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Error line =  2\r\nStrpath = " + paths::DisplayText(SimulatorPath + "\\Broken\\+000000+000000.bin"));
      std::optional<ui::BusyScope> busy;
      if (guarded) busy.emplace();
      scans.CheckForFiles(SimulatorPath + "\\Broken", "(Scenery Item)");
      EXPECT_EQ(script.Remaining(), 0u);
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Scan().AssetCount, 0);
    EXPECT_FALSE(ScanAborted);
  }
}

// The general scan gives the same placements, rows, captions, work stem and kept work
// files whether it runs alone or as a command's job, with the built-in codec or a
// converter program (converting on the window's thread, asked by the job). The route's
// five tiles are walked four times over under other names: more than a short walk.
TEST_F(RouteScansTest, CheckForFilesFindsTheSameAsAJobWithEitherConverter) {
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", folders_.ProgramNative() / "serz.exe");
  MakeManyTiles();
  struct Found {
    std::vector<std::string> recorded, rows, captions, kept;
    std::string stem;
    bool operator==(const Found&) const = default;
  };
  std::vector<Found> runs;
  for (const char* converter : {"Native", "Wine"}) {
    for (const bool guarded : {false, true}) {
      SCOPED_TRACE(std::string(converter) + (guarded ? " as a job" : " in place"));
      ConverterChoice = converter;
      Scan() = RouteScanState{};
      RouteScans::CloseResultWindow();
      fs::remove_all(Temp());
      fs::create_directories(Temp("Scenery"));
      Found found;
      RouteScans scans = Scans();
      scans.TileStarted = [&](long, const std::string&) { found.captions.push_back(w_->Controls().el->Caption()); };
      {
        ui::Script script;  // no message box is expected
        std::optional<ui::BusyScope> busy;
        if (guarded) busy.emplace();
        scans.CheckForFiles(SimulatorPath + "\\Many", "(Scenery Item)");
      }
      found.recorded = Recorded();
      found.rows = ResultRows();
      found.stem = Window().WorkStem;
      found.kept = WorkFiles();
      EXPECT_EQ(found.recorded.size(), 4 * 11u);
      EXPECT_EQ(found.rows.size(), 4 * 2u);
      EXPECT_EQ(found.captions.size(), 4 * 5u);
      if (!runs.empty()) { EXPECT_TRUE(found == runs.front()) << found.kept.size() << " kept files"; }
      runs.push_back(std::move(found));
    }
  }
  shared::ResetToStart(ConverterChoice);
  // The transfer point's XML and the eight tiles with a missing blueprint.
  ASSERT_EQ(runs.front().kept.size(), 9u);
  EXPECT_EQ(runs.front().kept.front(), "Depot.xml");
  EXPECT_EQ(runs.front().kept[1], "Scenery/+010000+000001.xml");
}

TEST_F(RouteScansTest, TransferPointsInAnyLetterCase) {
  // The same tile content with the transfer point's folder written in other cases.
  for (const char* folder : {"TRANSFERPOINTS", "transferpoints"}) {
    Scan() = RouteScanState{};
    const fs::path tiles = folders_.Root() / folder;
    fs::create_directories(tiles);
    std::string xml;
    // Build a one-reference tile from the demo's by converting and editing it.
    ASSERT_TRUE(converter::ToXml(RouteFolder() + "\\Scenery\\+000000+000001.bin", folders_.Internal("t.xml")));
    ReadTextFile(folders_.Internal("t.xml"), xml);
    const std::size_t at = xml.find("TransferPoints\\Depot.xml");
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, 14, folder);
    WriteTextFile(folders_.Internal("t.xml"), xml);
    ASSERT_TRUE(converter::ToBin(folders_.Internal("t.xml"), folders_.Internal(fs::path(folder) / "+000000+000001.bin")));
    RouteScans scans = Scans();
    scans.CheckForFiles(folders_.Internal(folder), "(Scenery Item)");
    const std::vector<std::string> rec = Recorded();
    ASSERT_EQ(rec.size(), 4u) << folder;
    EXPECT_EQ(rec[2], Asset("Scenery\\Trees\\Oak.bin")) << folder;  // from the transfer point, before it
  }
}

TEST_F(RouteScansTest, PlacedItemsWithTheirPositions) {
  RouteScans scans = Scans();
  fs::create_directories(Temp("Scenery"));
  scans.CheckForFiles2(RouteFolder() + "\\Scenery", "(Scenery Item)");
  const RouteScanState& s = Scan();
  ASSERT_EQ(s.AssetCount, 9);  // the missing item is reported, not recorded
  EXPECT_EQ(std::get<std::string>(Window().AssetPaths(1)), Asset("Scenery\\Houses\\Barn.bin"));
  EXPECT_EQ(s.AssetTiles(1), "+000000+000000.bin");
  EXPECT_EQ(s.AssetX(1), "10.5");
  EXPECT_EQ(s.AssetZ(1), "20.25");
  EXPECT_EQ(std::get<std::string>(Window().AssetPaths(4)), Asset("Scenery\\Fence.bin"));
  EXPECT_EQ(s.AssetTiles(4), "+000000+000001.bin");
  EXPECT_EQ(ReportText, Asset("Scenery\\Ghost.bin") + "\t(Scenery Item) on tile +000001+000000.bin\t64\t128\r\n");
  EXPECT_TRUE(fs::exists(Temp("Scenery/+000001+000000.xml")));
  EXPECT_FALSE(fs::exists(Temp("Scenery/+000000+000000.xml")));

  ReportText.clear();
  fs::create_directories(Temp("Networks/Loft Tiles"));
  fs::create_directories(Temp("Networks/Road Tiles"));
  scans.CheckForFiles3(RouteFolder() + "\\Networks\\Loft Tiles", "(Loft Item)");
  scans.CheckForFiles4(RouteFolder() + "\\Networks\\Road Tiles", "(Road Item)");
  ASSERT_EQ(s.AssetCount, 11);
  EXPECT_EQ(std::get<std::string>(Window().AssetPaths(10)), Asset("Loft\\Hedge.bin"));
  EXPECT_EQ(s.AssetX(10), "30");
  EXPECT_EQ(std::get<std::string>(Window().AssetPaths(11)), Asset("Road\\Lane.bin"));
  EXPECT_EQ(ReportText, Asset("Road\\Gone.bin") + "\t(Road Item) on tile +000000+000000.bin\t70\t80\r\n");
}

// The placed items' scan gives the same placements, report and kept work files alone and
// as a command's job.
TEST_F(RouteScansTest, PlacedItemsAreTheSameAsAJob) {
  MakeManyTiles();
  struct Found {
    std::vector<std::string> placements, kept;
    std::string report;
    bool operator==(const Found&) const = default;
  };
  std::vector<Found> runs;
  for (const bool guarded : {false, true}) {
    SCOPED_TRACE(guarded ? "as a job" : "in place");
    Scan() = RouteScanState{};
    ReportText.clear();
    fs::remove_all(Temp());
    fs::create_directories(Temp("Scenery"));
    {
      std::optional<ui::BusyScope> busy;
      if (guarded) busy.emplace();
      Scans().CheckForFiles2(SimulatorPath + "\\Many", "(Scenery Item)");
    }
    Found found;
    const RouteScanState& s = Scan();
    for (long i = 1; i <= s.AssetCount; ++i)
      found.placements.push_back(std::get<std::string>(Window().AssetPaths(i)) + "|" + s.AssetTiles(i) +
                                 "|" + s.AssetX(i) + "|" + s.AssetZ(i));
    found.report = ReportText;
    found.kept = WorkFiles();
    EXPECT_EQ(found.placements.size(), 4 * 9u);
    EXPECT_EQ(found.kept.size(), 4u);  // the ghost's tile, four times
    runs.push_back(std::move(found));
  }
  EXPECT_TRUE(runs[1] == runs[0]);
  EXPECT_EQ(runs[1].report, runs[0].report);
}

TEST_F(RouteScansTest, TrackRibbonsWithSignedTilesAndAMissingItemMidRibbon) {
  RouteScans scans = Scans();
  fs::create_directories(Temp("Networks"));
  scans.CheckForFiles5(RouteFolder() + "\\Networks", "(Track Item)");
  const RouteScanState& s = Scan();
  // The first ribbon ends at its missing item: its sleeper is not recorded.
  ASSERT_EQ(s.AssetCount, 3);
  EXPECT_EQ(std::get<std::string>(Window().AssetPaths(1)), Asset("Track\\Rail.bin"));
  EXPECT_EQ(s.AssetTiles(1), "Tracks.bin");
  EXPECT_EQ(s.AssetX(1), "-000003");
  EXPECT_EQ(s.AssetZ(1), "+000012");
  EXPECT_EQ(s.AssetXOffset(1), "250.5");
  EXPECT_EQ(s.AssetZOffset(1), "17.25");
  EXPECT_EQ(std::get<std::string>(Window().AssetPaths(3)), Asset("Track\\Sleeper.bin"));
  EXPECT_EQ(s.AssetX(3), "+000000");
  EXPECT_EQ(ReportText,
            Asset("Track\\Missing.bin") + "\t(Track Item) on tile Tracks.bin\t-000003\t250.5\t+000012\t17.25\r\n");
  EXPECT_TRUE(fs::exists(Temp("Networks/Tracks.xml")));
}

TEST_F(RouteScansTest, ProviderAndProductItems) {
  RouteScans scans = Scans();
  fs::create_directories(Temp("Scenery"));
  const std::string scenery = RouteFolder() + "\\Scenery";
  struct Case {
    const char *provider, *product;
    int recorded;
    int keptXml;  // tiles passed over by the text test keep their XML
  } cases[] = {{"Scanmoor", "JunctionKit", 11, 0}, {"scanmoor", "JunctionKit", 0, 5}, {"Scanmoor", "Junction", 0, 0}};
  for (const Case& c : cases) {
    Scan() = RouteScanState{};
    fs::remove_all(Temp("Scenery"));
    fs::create_directories(Temp("Scenery"));
    scans.CheckForFiles6(scenery, "(Scenery Item)", c.provider, c.product);
    EXPECT_EQ(Scan().AssetCount, c.recorded) << c.provider << " " << c.product;
    EXPECT_EQ(std::distance(fs::directory_iterator(Temp("Scenery")), fs::directory_iterator()), c.keptXml)
        << c.provider << " " << c.product;
  }
  // Every item of the pair is recorded, missing or not, decoded where needed.
  Scan() = RouteScanState{};
  scans.CheckForFiles6(scenery, "(Scenery Item)", "Scanmoor", "JunctionKit");
  const std::vector<std::string> rec = Recorded();
  EXPECT_NE(std::find(rec.begin(), rec.end(), Asset("Scenery\\Ghost.bin")), rec.end());
  EXPECT_NE(std::find(rec.begin(), rec.end(), Asset("Scenery\\Smith & Sons Shed.bin")), rec.end());
  EXPECT_FALSE(frmListRS::IsLoaded());  // no rows
}

TEST_F(RouteScansTest, GeometryFinderSlotsAndCounts) {
  // A blueprint named like the barn whose conversion fails must not read the barn's XML.
  TempFolders::WriteFile(folders_.SimulatorNative() / "Assets" / "Scanmoor" / "Broken" / "Barn.bin", "garbage");
  FillList3({Asset("Scenery\\Houses\\Barn.bin"), Asset("Scenery\\Fence.bin"), Asset("Track\\Rail.bin"),
             Asset("Track\\Sleeper.bin"), Asset("Scenery\\Ghost.bin"),
             SimulatorPath + "\\Assets\\Scanmoor\\Broken\\Barn.bin", Asset("Scenery\\Trees\\Oak.bin")});
  RouteScans scans = Scans();
  GeometryFileCount = 0;
  scans.FindGeopcdx2();
  const std::vector<std::string> want = {
      Asset("Scenery\\Houses\\Barn.GeoPcDx"), Asset("Scenery\\Houses\\BarnDoor.ban"),
      Asset("Scenery\\Houses\\BarnWeather.ban"), Asset("Scenery\\Houses\\Barn.lua"),
      Asset("Track\\Rail.GeoPcDx"), Asset("Track\\Rail.XSec"), Asset("Track\\Rail.GeoPcDx"),
      Asset("Track\\Rail.GeoPcDx"), Asset("Track\\Rail.bin"),
      Asset("Track\\Sleeper.GeoPcDx"), Asset("Track\\Sleeper.XSec"), Asset("Track\\Sleeper.bin"),
      Asset("Scenery\\Trees\\Oak.GeoPcDx")};
  ASSERT_EQ(GeometryFileCount, static_cast<int32_t>(want.size()) - 1);
  EXPECT_EQ(GeometryFiles.UBound(), GeometryFileCount);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(GeometryFiles(static_cast<long>(i)), want[i]) << i;
  EXPECT_EQ(w_->Controls().el->Caption(), "Finding GeoPcDx/XSec Files 100 %");
  // The blueprints are only read: the finder leaves no work file behind.
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});

  // The same rows into the result window.
  scans.FindGeopcdx();
  std::vector<std::string> rows;
  for (const std::string& r : ResultRows()) rows.push_back(r.substr(0, r.find('\t')));
  EXPECT_EQ(rows, want);

  // Nothing found: -1; one file: 0 with the list kept at 0 .. 500; one row shows 100 %.
  struct Case {
    std::vector<std::string> rows;
    int32_t count;
  } cases[] = {{{Asset("Scenery\\Fence.bin")}, -1}, {{Asset("Scenery\\Trees\\Oak.bin")}, 0}};
  for (const Case& c : cases) {
    FillList3(c.rows);
    GeometryFileCount = 0;
    w_->Controls().el->SetCaption("");
    scans.FindGeopcdx2();
    EXPECT_EQ(GeometryFileCount, c.count);
    EXPECT_EQ(GeometryFiles.UBound(), 500);
    EXPECT_EQ(w_->Controls().el->Caption(), "Finding GeoPcDx/XSec Files 100 %");
  }
  // An abort before the walk: nothing read, the count left at the entries stored.
  FillList3({Asset("Scenery\\Trees\\Oak.bin"), Asset("Scenery\\Houses\\Barn.bin")});
  GeometryFileCount = 0;
  ScanAborted = true;
  scans.FindGeopcdx2();
  EXPECT_EQ(GeometryFileCount, 0);
  ScanAborted = false;
}

TEST_F(RouteScansTest, AudioFinderOrderAndMissingLines) {
  RouteScans scans = Scans();
  const std::string birds = Asset("Audio\\Scenery\\Birds.bin"), church = Asset("Audio\\Scenery\\Church.bin"),
                    track = Asset("Audio\\Track\\TrackSounds.bin");
  scans.GetAudio(birds);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{Asset("Audio\\Scenery\\Birds.proxyxml"), Asset("Audio\\Scenery\\Birds1.wav"),
                                                Asset("Audio\\Scenery\\Stream.proxyxml"),
                                                Asset("Audio\\Scenery\\Stream.wav")}));
  EXPECT_EQ(ReportText, Asset("Audio\\Scenery\\Birds2.wav") + " Called by " + birds + "\r\n");
  EXPECT_FALSE(fs::exists(Temp("Birds.xml")));
  EXPECT_FALSE(fs::exists(Temp("Birds.bin")));

  // A missing first proxy; the second named with an accented letter the converter
  // stores encoded, found and listed decoded.
  ReportText.clear();
  Scan().UsedSoundCount = 0;
  scans.GetAudio(church);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{Asset("Audio\\Scenery\\Caf\xE9.proxyxml"),
                                                Asset("Audio\\Scenery\\Organ.wav")}));
  EXPECT_EQ(ReportText, Asset("Audio\\Scenery\\Bells.proxyxml") + " Called by " + church + "\r\n");

  // Track sounds: only the rumble proxy's files, the missing middle one reported.
  ReportText.clear();
  Scan().UsedSoundCount = 0;
  scans.GetAudio(track);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{Asset("Audio\\Track\\Rumble1.wav"), Asset("Audio\\Track\\Rumble3.wav")}));
  EXPECT_EQ(ReportText, Asset("Audio\\Track\\Rumble2.wav") + " Called by " + track + "\r\n");

  // A blueprint that does not exist is passed over without a message; a second call
  // for one blueprint appends its files again.
  ReportText.clear();
  Scan().UsedSoundCount = 0;
  scans.GetAudio(Asset("Audio\\Nowhere.bin"));
  EXPECT_EQ(Scan().UsedSoundCount, 0);
  EXPECT_TRUE(ReportText.empty());
  scans.GetAudio(track);
  scans.GetAudio(track);
  EXPECT_EQ(Scan().UsedSoundCount, 4);
}

}  // namespace

namespace {

// The result window as the scans hand over to it: closing it before a command unloads it
// at once, so the next touch loads it in the new mode, and a close in mode 8 hands the
// shapes list back as the window's result.
TEST_F(RouteScansTest, ResultWindowClosedBeforeANewLoad) {
  frmListRS::InMode(1)->List1->AddItem("a\t(Scenery Item) on tile t.bin");
  frmListRS::Instance()->show();
  RouteScans::CloseResultWindow();
  EXPECT_FALSE(frmListRS::IsLoaded());
  RouteScans::CloseResultWindow();  // nothing open: nothing happens

  FlexGrid* grid = frmListRS::InMode(8)->List1;
  EXPECT_EQ(grid->Rows(), 1);  // loaded anew: the earlier row is gone
  grid->SetTextMatrix(0, 0, "Z:\\x\\A.GeoPcDx");
  grid->AddItem("Z:\\x\\B.XSec");
  const std::shared_ptr<const frmListRS::Result> back = frmListRS::Instance()->HandBack();
  RouteScans::CloseResultWindow();
  EXPECT_FALSE(frmListRS::IsLoaded());
  ASSERT_TRUE(back->handedBack);
  ASSERT_EQ(back->lastRow, 1);
  EXPECT_EQ(back->rows(0), "Z:\\x\\A.GeoPcDx");
  EXPECT_EQ(back->rows(1), "Z:\\x\\B.XSec");
}

}  // namespace

// Blueprints a tile names in any script (UTF-8, or a character reference, in a provider,
// a product or a path) are found by their own names; only the one truly missing is
// listed, named as a person reads it, and every one is recorded so.
TEST_F(RouteScansTest, BlueprintsNamedInAnyScriptAreFoundAndOnlyTheMissingListed) {
  const std::string lodz = scriptnames::kLodz, wagon = scriptnames::kWagon;
  const struct Case {
    tilefix::Ref ref;  // as the tile's XML holds it
    std::string file;  // the blueprint's own name below Assets (UTF-8)
    bool onDisk;
  } cases[] = {
      {{"Scanmoor", "JunctionKit", "Scenery\\" + lodz + " \xC3\xB3.xml"}, "Scanmoor/JunctionKit/Scenery/" + lodz + " \xC3\xB3.bin", true},
      {{"\xC5\x81" "ask", wagon, "Wagons\\&#x8CA8;&#36554;.xml"}, "\xC5\x81" "ask/" + wagon + "/Wagons/" + wagon + ".bin", true},
      {{"Scanmoor", "JunctionKit", "Scenery\\Coal &amp; " + lodz + ".xml"}, "Scanmoor/JunctionKit/Scenery/Coal & " + lodz + ".bin", true},
      {{"Scanmoor", "JunctionKit", "Scenery\\Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.xml"},
       "Scanmoor/JunctionKit/Scenery/Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.bin", false},
  };
  std::vector<tilefix::Ref> refs;
  std::vector<std::string> recorded, missing;
  for (const Case& c : cases) {
    if (c.onDisk) TempFolders::WriteFile(folders_.SimulatorNative() / "Assets" / fs::path(c.file), "x");
    refs.push_back(c.ref);
    std::string shown = cp1252::FromUtf8(c.file);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    recorded.push_back(SimulatorPath + "\\Assets\\" + shown);
    if (!c.onDisk) missing.push_back(recorded.back() + "\t(Scenery Item) on tile +000000+000000.bin");
  }
  tilefix::WriteBinary(folders_.SimulatorNative() / "AnyScript" / "Scenery" / "+000000+000000.bin", tilefix::Tile(refs));
  RouteScans scans(w_->Logic());
  scans.CheckForFiles(SimulatorPath + "\\AnyScript\\Scenery", "(Scenery Item)");
  EXPECT_EQ(ResultRows(), missing);
  EXPECT_EQ(Recorded(), recorded);
}
