// "Check Selected Route", "&Abort" and "Show Location of all Assets" driven in the route
// window over the demo's "Asset Scan Junction", with scripted answers and the result and
// report windows read as they are shown.
#include <QApplication>
#include <QCursor>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteCheck.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowFixture.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

class RouteCheckTest : public ScanRouteWindowTest {
 protected:
  void SetUp() override {
    OpenOnScanRoute();
    WatchResultWindows();
    SelectScanRoute();
  }
  // The result and report windows of the check on the open route window: read, then
  // closed by the user.
  void WatchResultWindows() {
    w_->Check().ShowResultWindow = [this] {
      frmListRS* r = frmListRS::Instance();
      const Shown s = ReadResult(r);
      results_.push_back(s);
      proposed_.push_back(r->ProposedReportFile());
      if (OnResult) OnResult(s);
      // Shown modal as the check shows it, then closed by the user.
      r->setWindowModality(Qt::ApplicationModal);
      r->show();
      r->close();
    };
    w_->Check().ShowReportWindow = [this] { reports_.push_back(frmReport::Instance()->Text()); };
  }
  void TearDown() override {
    RouteScans::CloseResultWindow();
  }
  const Shown* Find(const std::string& captionStart) const {
    for (const Shown& s : results_)
      if (s.caption.rfind(captionStart, 0) == 0) return &s;
    return nullptr;
  }
  // Runs the check: the missing-assets message taken, the list of shapes answered
  // `shapes`, the texture check declined. Gives the answers left unasked.
  size_t CheckWithoutTextures(int shapes) {
    ui::Script script;
    script.Answer(ui::vbOK, "Could not be found")
        .Answer(shapes, "list of Shapes")
        .Answer(ui::vbNo, "check for missing Texture");
    w_->Controls().Command[4]->click();
    return script.Remaining();
  }
  bool Usable() const {
    const auto& c = w_->Controls();
    return c.Command[4]->isEnabled() && c.Command[2]->isEnabled() && c.Command[11]->isEnabled() &&
           c.Command[10]->isHidden() && !ScanAborted;
  }

  std::vector<Shown> results_;
  std::vector<std::string> proposed_;  // the report file each shown list proposes
  std::vector<std::string> reports_;
  std::function<void(const Shown&)> OnResult;
};

TEST_F(RouteCheckTest, WholeCheckShowsEveryListInTurnAndSavesThemForThePackager) {
  const fs::path reports = folders_.ProgramNative() / "Reports";
  fs::create_directories(reports);
  const std::string savedAssets = folders_.Program() + "\\Reports\\Asset Scan Junction_Assets.csv";
  ui::Script script;
  // The shapes list: a row the user removes is never searched for textures.
  OnResult = [&](const Shown& s) {
    if (s.mode == 8) {  // the user removes the rail's cross section
      FlexGrid* g = frmListRS::Instance()->List1;
      for (long r = g->Rows() - 1; r >= 1; --r)
        if (g->TextMatrix(r, 0).find("Rail.XSec") != std::string::npos) g->RemoveItem(r);
    }
    if (s.caption.find("Asset(s) were used") != std::string::npos) frmListRS::Instance()->Command7_Click();
  };
  // The demo route's template is missing: told, and the check goes on.
  script.Answer(ui::vbOK, "Could not be found")
      .Answer(ui::vbYes, "list of Shapes")
      .File(savedAssets)
      .Answer(ui::vbYes, "check for missing Texture")
      .Answer(ui::vbYes, "list of Textures")
      .Answer(ui::vbYes, "list of Audio");
  FlexGrid* scenarioGrid = w_->Controls().List3;
  const auto scenarioRows = [scenarioGrid] {
    std::vector<std::string> rows;
    for (long r = 0; r < scenarioGrid->Rows(); ++r)
      rows.push_back(scenarioGrid->TextMatrix(r, 0) + "|" + scenarioGrid->TextMatrix(r, 1) +
                     (scenarioGrid->IsSelected(r) ? "|selected" : ""));
    return rows;
  };
  const std::vector<std::string> scenariosBefore = scenarioRows();
  ASSERT_FALSE(scenariosBefore.empty());
  w_->Controls().Command[4]->click();
  EXPECT_EQ(script.Remaining(), 0u);
  // The check's work list never stays in the scenario grid: the scenarios come back as
  // they were, selected as they were.
  EXPECT_EQ(scenarioRows(), scenariosBefore);

  // Missing blueprints, from the tiles and the scenario's own tile.
  const Shown* missing = Find("Following Asset(s) were missing");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->mode, 1);
  // The last row comes from the listed scenario's own tile.
  EXPECT_EQ(missing->rows, (std::vector<std::string>{
                               Asset("Scenery\\Crate.bin") + "\t(Scenery Item) on tile +000000+000001.bin",
                               Asset("Scenery\\Ghost.bin") + "\t(Scenery Item) on tile +000001+000000.bin",
                               Asset("Road\\Gone.bin") + "\t(Road Item) on tile +000000+000000.bin",
                               Asset("Track\\Missing.bin") + "\t(Track Item) on tile Tracks.bin",
                               Asset("Scenery\\Lost.bin") + "\t(Scenery Item) on tile +000000+000000.bin"}));
  EXPECT_EQ(missing->count, "5");  // "Items in list" counts every list's rows
  // The assets: one numbered row per distinct blueprint, in order.
  const Shown* assets = Find("Following Asset(s) were used");
  ASSERT_NE(assets, nullptr);
  EXPECT_EQ(assets->mode, 4);
  ASSERT_GE(assets->rows.size(), 3u);
  for (std::size_t k = 0; k < assets->rows.size(); ++k) {
    EXPECT_NE(assets->rows[k].find("\t\t " + std::to_string(k + 1)), std::string::npos) << assets->rows[k];
    if (k) {
      EXPECT_NE(assets->rows[k].substr(0, assets->rows[k].find('\t')),
                assets->rows[k - 1].substr(0, assets->rows[k - 1].find('\t')));
    }
  }
  EXPECT_EQ(std::count_if(assets->rows.begin(), assets->rows.end(),
                          [&](const std::string& r) { return r.rfind(Asset("Scenery\\Houses\\Barn.bin"), 0) == 0; }),
            1);
  // The save proposed the route's list name, and the packager's reading of the saved
  // list (first field, the part after "\Assets\") gives the blueprints.
  ASSERT_GE(script.Shown().size(), 2u);
  bool proposed = false;
  for (const ui::ShownPrompt& p : script.Shown())
    proposed = proposed || p.start.find("Asset Scan Junction_Assets.csv") != std::string::npos;
  EXPECT_TRUE(proposed);
  // The list names each file as the grid shows it, as the system writes paths: never in
  // the program's own Z: form.
  std::ifstream saved(reports / "Asset Scan Junction_Assets.csv");
  ASSERT_TRUE(saved.good());
  std::vector<std::string> readBack;
  for (std::string line; std::getline(saved, line);) {
    EXPECT_EQ(line.find("Z:\\"), std::string::npos) << line;
    const std::string first = paths::FromDisplayText(line.substr(0, line.find(',')));
    const std::size_t at = first.find("\\Assets\\");
    if (at != std::string::npos) readBack.push_back(first.substr(at + 8));
  }
  EXPECT_NE(std::find(readBack.begin(), readBack.end(), "Scanmoor\\JunctionKit\\Scenery\\Houses\\Barn.bin"),
            readBack.end());
  EXPECT_EQ(readBack.size(), assets->rows.size());

  // The shapes list came in mode 8 with the list name proposed; the report window told
  // the missing textures and sounds; the sound list holds the audio finder's files.
  const Shown* shapes = Find("Following geometric item(s)");
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(shapes->mode, 8);
  EXPECT_FALSE(shapes->rows.empty());
  // One row per file, however many slots name it.
  std::vector<std::string> distinctShapes = shapes->rows;
  std::sort(distinctShapes.begin(), distinctShapes.end());
  EXPECT_EQ(std::unique(distinctShapes.begin(), distinctShapes.end()), distinctShapes.end());
  EXPECT_EQ(shapes->count, std::to_string(shapes->rows.size()));
  EXPECT_EQ(assets->count, std::to_string(assets->rows.size()));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(std::find(shapes->rows.begin(), shapes->rows.end(), Asset("Track\\Rail.XSec")), shapes->rows.end());
  EXPECT_EQ(reports_[0].rfind("Texture Check:-\r\n\r\n", 0), 0u);
  // The report names its files as this system writes paths.
  // The oak's normal map companion, the terrain's missing letter and missing name; the
  // removed cross section's missing ballast is not searched.
  EXPECT_NE(reports_[0].find(paths::DisplayText(Asset("Scenery\\Trees\\Leaf_nmc.TgPcDx")) + " Called by Oak.GeoPcDx\r\n"), std::string::npos)
      << reports_[0];
  EXPECT_NE(reports_[0].find(paths::DisplayText(Asset("Terrain\\Rock_D.TgPcDx")) + " Called by Texturing.bin\r\n"), std::string::npos);
  EXPECT_NE(reports_[0].find(paths::DisplayText(Asset("Terrain\\Sand.TgPcDx")) + " Called by Texturing.bin\r\n"), std::string::npos);
  EXPECT_EQ(reports_[0].find("Ballast"), std::string::npos);
  const Shown* textures = Find("Following Textures files");
  ASSERT_NE(textures, nullptr);
  EXPECT_NE(std::find(textures->rows.begin(), textures->rows.end(), Asset("Textures\\Bark_SP.TgPcDx")),
            textures->rows.end());
  EXPECT_NE(reports_[0].find(paths::DisplayText(Asset("Audio\\Scenery\\Birds2.wav")) + " Called by "), std::string::npos);
  const Shown* sounds = Find("Following Audio files");
  ASSERT_NE(sounds, nullptr);
  EXPECT_NE(std::find(sounds->rows.begin(), sounds->rows.end(), Asset("Audio\\Scenery\\Birds1.wav")),
            sounds->rows.end());
  ASSERT_FALSE(proposed_.empty());
  EXPECT_TRUE(proposed_.back().ends_with("_Sounds.csv")) << proposed_.back();
  EXPECT_TRUE(Usable());
}

// With a converter program every conversion of the check's jobs runs on the window's
// thread, asked by the job: the lists and the report are the same as with the built-in
// codec.
TEST_F(RouteCheckTest, AConverterProgramGivesTheSameListsAndReport) {
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", folders_.ProgramNative() / "serz.exe");
  struct Run {
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> reports;
  };
  std::vector<Run> runs;
  for (const char* converter : {"Native", "Wine"}) {
    SCOPED_TRACE(converter);
    ConverterChoice = converter;
    results_.clear();
    reports_.clear();
    ui::Script script;
    script.Answer(ui::vbOK, "Could not be found")
        .Answer(ui::vbYes, "list of Shapes")
        .Answer(ui::vbYes, "check for missing Texture")
        .Answer(ui::vbYes, "list of Textures")
        .Answer(ui::vbYes, "list of Audio");
    w_->Controls().Command[4]->click();
    EXPECT_EQ(script.Remaining(), 0u);
    Run run;
    for (const Shown& shown : results_) run.lists.push_back(shown.rows);
    run.reports = reports_;
    EXPECT_EQ(run.lists.size(), 5u);
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_NE(run.reports[0].find(" Called by Texturing.bin"), std::string::npos);
    runs.push_back(std::move(run));
    EXPECT_TRUE(Usable());
  }
  shared::ResetToStart(ConverterChoice);
  EXPECT_EQ(runs[1].lists, runs[0].lists);
  EXPECT_EQ(runs[1].reports, runs[0].reports);
}

TEST_F(RouteCheckTest, AbortDuringTheRoadScanEndsTheCheckAndGivesTheWindowBack) {
  std::vector<std::string> kinds;
  w_->Check().TileStarted = [&](const std::string& kind, const std::string&) {
    kinds.push_back(kind);
    if (kind == "(Road Item)") {
      EXPECT_FALSE(w_->Controls().Command[4]->isEnabled());
      EXPECT_FALSE(w_->Controls().Command[10]->isHidden());
      w_->Controls().Command[10]->click();
    }
  };
  {
    ui::Script script;  // no question after the template's: the check ends at the road scan
    script.Answer(ui::vbOK, "Could not be found");
    w_->Controls().Command[4]->click();
  }
  EXPECT_TRUE(results_.empty());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Track Item)"), 0);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Road Item)"), 1);
  EXPECT_TRUE(Usable());
}

// "Show Location of all Assets" walks its tiles in jobs too: "&Abort" at the loft scan
// ends it there, with no report and no list.
TEST_F(RouteCheckTest, AbortDuringTheLoftScanEndsTheLocationsAndGivesTheWindowBack) {
  std::vector<std::string> kinds;
  w_->Check().TileStarted = [&](const std::string& kind, const std::string&) {
    kinds.push_back(kind);
    if (kind == "(Loft Item)") w_->Controls().Command[10]->click();
  };
  {
    ui::Script script;  // no question after the template's
    script.Answer(ui::vbOK, "Could not be found.");
    w_->Controls().Command[17]->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(results_.empty());
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Loft Item)"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Road Item)"), 0);
  EXPECT_TRUE(Usable());
}

// The user's own clicks while the check walks the tiles: another command's button and the
// route list are held back, "&Abort" gets through and ends the check; afterwards clicks
// reach the window again.
TEST_F(RouteCheckTest, DuringTheScanOnlyAbortTakesTheUsersClicks) {
  WriteNamedRoute(Folder('b'), {{"English", "Bare Route"}});  // a second row to click
  CloseForGood(frmDelRoute::Instance());
  w_ = Open();
  WatchResultWindows();
  SelectScanRoute();
  const auto& c = w_->Controls();
  int locationClicks = 0;
  QObject::connect(c.Command[17], &QPushButton::clicked, [&] { ++locationClicks; });
  const int listedRow = c.List1->currentRow();
  ASSERT_GE(listedRow, 0);
  ASSERT_GE(c.List1->count(), 2);
  const int otherRow = listedRow == 0 ? 1 : 0;
  std::vector<std::string> kinds;
  bool waitCursor = false;
  w_->Check().TileStarted = [&](const std::string& kind, const std::string&) {
    kinds.push_back(kind);
    if (kind != "(Road Item)") return;
    waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    ::Click(c.Command[17]);          // held: no second command starts
    ClickRow(c.List1, otherRow);     // held: the listed route stays
    ::Click(c.Command[10]);          // "&Abort" goes through
  };
  {
    ui::Script script;  // no question after the template's: the check ends at the road scan
    script.Answer(ui::vbOK, "Could not be found");
    c.Command[4]->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(locationClicks, 0);
  EXPECT_EQ(c.List1->currentRow(), listedRow);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Road Item)"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "(Track Item)"), 0);
  EXPECT_TRUE(results_.empty());
  EXPECT_TRUE(Usable());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Once the check is over the same click runs its command (ended here at its first question).
  w_->Check().TileStarted = nullptr;
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "Could not be found");
    ::Click(c.Command[17]);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(locationClicks, 1);
  EXPECT_TRUE(Usable());
}

TEST_F(RouteCheckTest, AStrayAbortAndAnEarlierTileEditNeverEndALaterCheck) {
  ScanAborted = true;  // pressed while nothing ran
  frmListRS::Instance()->NoteTilesEdited();  // in the grid of an earlier check
  EXPECT_EQ(CheckWithoutTextures(ui::vbYes), 0u);
  ASSERT_NE(Find("Following Asset(s) were used"), nullptr);
  const std::size_t firstCount = Find("Following Asset(s) were used")->rows.size();
  results_.clear();
  // A second check starts with empty lists: the same rows, not twice as many.
  CheckWithoutTextures(ui::vbYes);
  ASSERT_NE(Find("Following Asset(s) were used"), nullptr);
  EXPECT_EQ(Find("Following Asset(s) were used")->rows.size(), firstCount);
  EXPECT_TRUE(Usable());
}

TEST_F(RouteCheckTest, AnEmptyRouteHasNothingMissingAndNoSoundQuestion) {
  WriteNamedRoute(Folder('b'), {{"English", "Bare Route"}});
  CloseForGood(frmDelRoute::Instance());
  w_ = Open();
  WatchResultWindows();
  for (int i = 0; i < w_->Logic().RouteRowCount(); ++i)
    if (w_->Logic().RouteRow(i).rfind("Bare Route", 0) == 0) Click(w_, i);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No Assets were missing from this route.")
        .Answer(ui::vbNo, "list of Shapes")
        .Answer(ui::vbYes, "check for missing Texture")
        .Answer(ui::vbNo, "list of Textures");  // and no sound question after it
    w_->Controls().Command[4]->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(Find("Following Asset(s) were missing"), nullptr);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], "No missing textures detected");
  EXPECT_TRUE(Usable());
}

// The check shows its status panel and "&Abort" in room the window kept for them: a
// window at its smallest neither grows nor moves when they show, and stays so after.
TEST_F(RouteCheckTest, TheWindowKeepsItsSizeAndPlaceThroughTheCheck) {
  w_->show();
  w_->resize(w_->minimumSizeHint());
  Settle();
  const QRect before = w_->geometry();
  std::vector<QRect> during;
  OnResult = [&](const Shown&) { during.push_back(w_->geometry()); };
  EXPECT_EQ(CheckWithoutTextures(ui::vbNo), 0u);
  Settle();
  ASSERT_FALSE(during.empty());
  for (const QRect& at : during) EXPECT_EQ(at, before) << "while the check runs";
  EXPECT_EQ(w_->geometry(), before) << "after the check";
  EXPECT_TRUE(Usable());
}

TEST_F(RouteCheckTest, LocationsListEveryPlacementWithItsTileAndTheMissingReport) {
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Could not be found.");
    w_->Controls().Command[17]->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // The missing placements, the scenario's own tile included, in the report window.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].rfind("Following Asset(s) were missing from this route:-\r\n\r\n" + paths::DisplayText(Asset("Scenery\\Ghost.bin")) +
                                  "\t(Scenery Item) on tile +000001+000000.bin\t64\t128\r\n",
                              0),
            0u)
      << reports_[0];
  EXPECT_NE(reports_[0].find(paths::DisplayText(Asset("Scenery\\Lost.bin"))), std::string::npos);
  const Shown* list = Find("Following item(s) were used by this route:-");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->mode, 3);
  ASSERT_FALSE(list->rows.empty());
  EXPECT_EQ(list->rows[0], Asset("Scenery\\Houses\\Barn.bin") + "\t+000000+000000.bin\t10.5\t\t20.25");
  // Each placement is a row of its own: the barn stands in several places.
  EXPECT_GE(std::count_if(list->rows.begin(), list->rows.end(),
                          [&](const std::string& r) { return r.rfind(Asset("Scenery\\Houses\\Barn.bin") + "\t", 0) == 0; }),
            2);
  // Track items: Tracks.bin with signed tile numbers and their offsets.
  const auto track = std::find_if(list->rows.begin(), list->rows.end(),
                                  [](const std::string& r) { return r.find("\tTracks.bin\t") != std::string::npos; });
  ASSERT_NE(track, list->rows.end());
  EXPECT_NE(track->find("\t+0000"), std::string::npos) << *track;
  EXPECT_EQ(w_->Controls().List3->Rows(), 0);
  EXPECT_TRUE(Usable());
}

TEST_F(RouteCheckTest, CancelAtTheTemplateMessageScansNothing) {
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "Could not be found.");
    w_->Controls().Command[17]->click();
  }
  EXPECT_TRUE(results_.empty());
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(w_->Logic().ScanState().AssetCount, 0);
  EXPECT_TRUE(Usable());
}

}  // namespace
