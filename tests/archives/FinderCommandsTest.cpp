// The main window's archive finders: each from its Files menu entry, the rows and colours
// of the result grid, two finders in a row, a long list, and a stopped walk.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "archives/ArchiveFinder.h"
#include "demo/DemoFolder.h"
#include "archives/FinderCommands.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "resultgrid/frmListRS.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRed = 0x000000FF;

class ArchiveFinders : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    fs::create_directories(Sim() / "Assets");
    StartEditor();
    LoadTestLanguage({});
  }
  void TearDown() override {
    if (frmListRS* w = ui::OpenWindow<frmListRS>()) CloseForGood(w);
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  // An archive of `bytes` bytes below the simulator folder `sim`.
  static void Archive(const fs::path& sim, const char* relative, size_t bytes = 1000) {
    TempFolders::WriteFile(sim / relative, std::string(bytes, 'x'));
  }
  static void Folder(const fs::path& sim, const char* relative) { fs::create_directories(sim / relative); }

  // A small simulator folder: asset and route archives in each state, and archives no
  // finder lists.
  void SmallTree(const fs::path& sim) {
    Archive(sim, "Assets/P/Q/Q.ap");
    Folder(sim, "Assets/P/Q/RailVehicles");
    Archive(sim, "Assets/P/A/A.ap");
    Folder(sim, "Assets/P/A/Audio");
    Archive(sim, "Assets/P/T/T.ap");
    TempFolders::WriteFile(sim / "Assets/P/T/Textures/t.dds", "tiny");
    Archive(sim, "Content/Routes/R1/MainContent.ap");
    Folder(sim, "Content/Routes/R1/MixMap");
    Archive(sim, "Content/Routes/R2/MainContent.ap", 200);
    Archive(sim, "Content/Routes/R2/Extra.ap", 200);
    TempFolders::WriteFile(sim / "Content/Routes/R2/RouteProperties.xml", std::string(1000, 'r'));
    Archive(sim, "Content/Other.ap");
    Archive(sim, "Manuals/Outside.ap");
    Archive(sim, "Assets/P/H/.Hidden.ap");
    Archive(sim, "Assets/P/RO/ReadOnly.ap");
    fs::permissions(sim / "Assets/P/RO/ReadOnly.ap", fs::perms::owner_read);
  }

  // Triggers `entry` and returns the result grid's rows: path below `sim` (letters as
  // written), with "*" when its path cell is red.
  std::set<std::string> Find(const char* entry, const fs::path& sim, int expectedMode) {
    QAction* action = frmEditor::Get().Entry(entry);
    EXPECT_TRUE(action && action->isEnabled()) << entry;
    if (!action) return {};
    {
      ui::Script script;  // a finder asks nothing
      action->trigger();
    }
    Settle();
    frmListRS* w = ui::OpenWindow<frmListRS>();
    EXPECT_TRUE(w && w->isVisible() && !w->isModal()) << "shown modeless";
    EXPECT_EQ(w ? w->Mode() : -1, expectedMode);
    std::set<std::string> rows;
    if (!w) return rows;
    const std::string prefix = Internal(sim) + "\\";
    for (long r = 0; r < w->List1->Rows(); ++r) {
      std::string path = w->List1->TextMatrix(r, 0);
      EXPECT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
      path = path.substr(prefix.size());
      if (w->List1->CellForeColor(r, 0) == kRed) path += " *";
      rows.insert(path);
    }
    EXPECT_EQ(FoundArchiveCount, static_cast<int32_t>(rows.size()));
    return rows;
  }
};

TEST_F(ArchiveFinders, EachFinderListsItsArchivesWithTheirState) {
  SmallTree(Sim());
  const std::set<std::string> all = {"Assets\\P\\Q\\Q.ap",
                                     "Assets\\P\\A\\A.ap",
                                     "Assets\\P\\T\\T.ap *",
                                     "Content\\Routes\\R1\\MainContent.ap",
                                     "Content\\Routes\\R2\\MainContent.ap *",
                                     "Content\\Routes\\R2\\Extra.ap *",
                                     "Content\\Other.ap *"};
  struct Case {
    const char* entry;
    int mode;
    std::set<std::string> rows;
  } cases[] = {
      {"mnuFA", 11, {"Assets\\P\\Q\\Q.ap", "Assets\\P\\A\\A.ap", "Assets\\P\\T\\T.ap *"}},
      {"mnuFindAllAP", 11, all},  // after the Assets finder: both kinds, and no hit twice
      {"mnuSce", 11, {"Content\\Routes\\R2\\Extra.ap *"}},
      {"mnuMC", 11, {"Content\\Routes\\R1\\MainContent.ap", "Content\\Routes\\R2\\MainContent.ap *"}},
      {"mnuNoDet", 14, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::set<std::string> rows = Find(c.entry, Sim(), c.mode);
    if (c.mode == 14) {
      // Paths only, none coloured.
      std::set<std::string> plain;
      for (std::string p : all) plain.insert(p.substr(0, p.find(" *")));
      EXPECT_EQ(rows, plain);
    } else {
      EXPECT_EQ(rows, c.rows);
    }
  }
}

TEST_F(ArchiveFinders, OnTheDemoFolderEachKindOfArchiveShows) {
  demo::Generate(Sim(), 1.0, {});
  demo::WriteCases(Sim());
  std::set<std::string> kit;
  for (const std::string& row : Find("mnuFindAllAP", Sim(), 11))
    if (row.find("FinderKit") != std::string::npos || row.find("Extras.ap") != std::string::npos ||
        row.find("Loose.ap") != std::string::npos || row.find("Outside.ap") != std::string::npos)
      kit.insert(row.substr(row.rfind('\\') + 1));
  // Unpacked beside their archive: plain; only textures beside, and a route archive its
  // route's folder does not outweigh: red; one below Content in a folder of more than its
  // size: plain; hidden, read-only and outside Assets and Content: not listed.
  EXPECT_EQ(kit, (std::set<std::string>{"Wagons.ap", "Sounds.ap", "Skins.ap *", "Extras.ap *", "Loose.ap"}));
  EXPECT_TRUE(fs::is_regular_file(Sim() / "Temp" / "Unpack" / "Deeper" / "part2.tmp"));
}

TEST_F(ArchiveFinders, TheStateIsReadBelowTheSimulatorFolder) {
  // A simulator folder inside a folder named Assets: its route archives are judged by
  // MixMap and coloured by the route rule, and the Assets finder leaves them out.
  const fs::path sim = Sim().parent_path() / "Assets" / "RailWorks";
  SmallTree(sim);
  SimulatorPath = Internal(sim);
  EXPECT_EQ(Find("mnuFA", sim, 11),
            (std::set<std::string>{"Assets\\P\\Q\\Q.ap", "Assets\\P\\A\\A.ap", "Assets\\P\\T\\T.ap *"}));
  const std::set<std::string> mc = Find("mnuMC", sim, 11);
  EXPECT_EQ(mc, (std::set<std::string>{"Content\\Routes\\R1\\MainContent.ap", "Content\\Routes\\R2\\MainContent.ap *"}));
  for (long i = 0; i < FoundArchiveCount; ++i)
    EXPECT_EQ(FoundArchiveStates(i),
              FoundArchives(i).find("R1") != std::string::npos ? "Unpacked" : "Not unpacked");
}

TEST_F(ArchiveFinders, MoreThanFiveHundredArchivesAllAppear) {
  for (int i = 0; i < 520; ++i) {
    const std::string name = "Assets/Many/F" + std::to_string(i) + "/A" + std::to_string(i) + ".ap";
    Archive(Sim(), name.c_str(), 10);
  }
  EXPECT_EQ(Find("mnuNoDet", Sim(), 14).size(), 520u);
}

// The full-detail grid measures its archives in runs of folders on the worker pool: every
// row, of many folders of many archives, shows its own file's date and size and its
// folder's size (all files below it, sub-folders included, a linked folder not).
TEST_F(ArchiveFinders, TheDetailGridShowsEachArchivesDateSizeAndFolderSize) {
  std::map<std::string, std::tuple<std::string, std::string, std::string>> expected;  // path below Sim()
  const auto day = fs::file_time_type::clock::now();
  for (int f = 0; f < 4; ++f) {
    const std::string folder = "Assets/Many/F" + std::to_string(f);
    TempFolders::WriteFile(Sim() / folder / "Deeper" / "part.bin", std::string(1000u * (f + 1), 'd'));
    long long folderBytes = 1000LL * (f + 1);
    for (int a = 0; a < 150; ++a) {
      const std::string relative = folder + "/A" + std::to_string(a) + ".ap";
      const size_t bytes = 10 + static_cast<size_t>(f * 150 + a);
      Archive(Sim(), relative.c_str(), bytes);
      fs::last_write_time(Sim() / relative, day - std::chrono::hours(24 * (a % 40)));
      folderBytes += static_cast<long long>(bytes);
    }
    if (f == 1) {  // a link to a file counts as its target; a link to a folder is not entered
      fs::create_symlink(Sim() / "Assets/Many/F0/Deeper/part.bin", Sim() / folder / "Linked.bin");
      fs::create_directory_symlink(Sim() / "Assets/Many/F0/Deeper", Sim() / folder / "LinkedFolder");
      folderBytes += 1000;
    }
    for (int a = 0; a < 150; ++a) {
      const std::string relative = folder + "/A" + std::to_string(a) + ".ap";
      const QDateTime when = QFileInfo(QString::fromStdString((Sim() / relative).string())).lastModified();
      std::string below = relative;
      std::replace(below.begin(), below.end(), '/', '\\');
      expected[below] = {when.toString("yyyyMMdd").toStdString(), std::to_string(10 + f * 150 + a),
                         std::to_string(folderBytes)};
    }
  }
  ASSERT_EQ(Find("mnuFindAllAP", Sim(), 11).size(), expected.size());
  frmListRS* w = ui::OpenWindow<frmListRS>();
  ASSERT_NE(w, nullptr);
  const std::string prefix = Internal(Sim()) + "\\";
  std::set<std::string> dates;
  for (long r = 0; r < w->List1->Rows(); ++r) {
    const std::string below = w->List1->TextMatrix(r, 0).substr(prefix.size());
    SCOPED_TRACE(below);
    ASSERT_EQ(expected.count(below), 1u);
    const auto& [date, size, folderSize] = expected[below];
    EXPECT_EQ(w->List1->TextMatrix(r, 1), date);
    EXPECT_EQ(w->List1->TextMatrix(r, 2), size);
    EXPECT_EQ(w->List1->TextMatrix(r, 3), folderSize);
    dates.insert(date);
  }
  EXPECT_GE(dates.size(), 40u);
}

// The lists may hold archives before a finder's walk adds its own: the grid shows each
// one's own size and folder size, the ones listed before as well as the ones the walk
// measured as it went.
TEST_F(ArchiveFinders, TheDetailGridMeasuresArchivesListedBeforeTheWalkToo) {
  SmallTree(Sim());
  TempFolders::WriteFile(Sim() / "Assets/P/Q/RailVehicles/w.bin", std::string(3000, 'w'));
  StoreFoundArchive(0, Internal(Sim() / "Assets/P/Q/Q.ap"), "Unpacked");
  FoundArchiveCount = 1;
  const std::set<std::string> rows = Find("mnuSce", Sim(), 11);
  EXPECT_EQ(rows, (std::set<std::string>{"Assets\\P\\Q\\Q.ap", "Content\\Routes\\R2\\Extra.ap *"}));
  frmListRS* w = ui::OpenWindow<frmListRS>();
  ASSERT_NE(w, nullptr);
  std::map<std::string, std::pair<std::string, std::string>> sizes;  // name -> size, folder size
  for (long r = 0; r < w->List1->Rows(); ++r) {
    const std::string path = w->List1->TextMatrix(r, 0);
    sizes[path.substr(path.rfind('\\') + 1)] = {w->List1->TextMatrix(r, 2), w->List1->TextMatrix(r, 3)};
  }
  using Sizes = std::map<std::string, std::pair<std::string, std::string>>;
  EXPECT_EQ(sizes, (Sizes{{"Q.ap", {"1000", "4000"}}, {"Extra.ap", {"200", "1400"}}}));
}

TEST_F(ArchiveFinders, AStoppedWalkSaysSoAndKeepsWhatItFound) {
  SmallTree(Sim());
  archives::FinderOutcome outcome;
  {
    ui::BusyScope busy;
    busy.RequestAbort();
    outcome = archives::FindArchives(Internal(Sim()), "*.ap", {}, "frmEditor");
  }
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.found, FoundArchiveCount);
  EXPECT_LT(FoundArchiveCount, 7);
  const archives::FinderOutcome whole = archives::FindArchives(Internal(Sim()), "*.ap", {}, "frmEditor");
  EXPECT_FALSE(whole.stopped);
  EXPECT_EQ(whole.found, 7);
}

}  // namespace
