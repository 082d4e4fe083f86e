// What the content lister makes of a found file: the row's path cells, a skip, or the
// "is invalid" message; the path a loaded row names; the names read once a scan.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"
#include "utilities/ContentListing.h"

using contentlist::ClassifyFile;
using contentlist::FileCells;
using contentlist::Found;

namespace {

const std::string kRoutes = "C:\\RailWorks\\Content\\Routes\\";

struct SplitCase {
  const char* label;
  std::string folder, name;
  Found::Kind kind;
  FileCells cells;
  std::string routes = kRoutes;  // the simulator's routes folder
};

// A routes folder in which route R1 is named "North Line" and its scenario S9 "Early
// Goods"; the folder's internal path, ending in "\\".
std::string RoutesOfR1AndS9(const TempFolders& folders) {
  const std::filesystem::path routes = folders.SimulatorNative() / "Content" / "Routes";
  TempFolders::WriteFile(routes / "R1" / "RouteProperties.xml", "<x><English>North Line</English></x>");
  TempFolders::WriteFile(routes / "R1" / "Scenarios" / "S9" / "ScenarioProperties.xml", "<x><English>Early Goods</English></x>");
  return paths::ToInternal(routes) + "\\";
}

}  // namespace

TEST(ContentListing, SplitsFoundFilesIntoCellsOrSkipsThem) {
  const SplitCase cases[] = {
      {"in the route folder", kRoutes + "R1\\", "RouteProperties.xml", Found::kRow, {"R1", "", "", "RouteProperties.xml"}},
      {"in a sub-folder", kRoutes + "R1\\Networks\\", "Tracks.bin", Found::kRow, {"R1", "Networks", "", "Tracks.bin"}},
      {"a scenario", kRoutes + "R1\\Scenarios\\S9\\", "Scenario.bin", Found::kRow, {"R1", "Scenarios", "S9", "Scenario.bin"}},
      {"three folders down", kRoutes + "R1\\Scenery\\A\\B\\", "Tree.bin", Found::kRow, {"R1", "Scenery", "A", "B\\Tree.bin"}},
      {"four folders down", kRoutes + "R1\\Scenery\\A\\B\\C\\", "T.bin", Found::kRow, {"R1", "Scenery", "A", "B\\C\\T.bin"}},
      {"PreLoad in any case", kRoutes + "R1\\preLOAD\\", "Consist.bin", Found::kSkip, {}},
      {"Assets in a route's name", kRoutes + "MyAssetsLine\\", "RouteProperties.xml", Found::kSkip, {}},
      {".MD5 in any case", kRoutes + "R1\\", "Route.md5", Found::kSkip, {}},
      {"not below a routes folder", "C:\\RailWorks\\Content\\", "ConsistTemplates.bin", Found::kSkip, {}},
      {"in the routes folder itself", kRoutes, "Stray.txt", Found::kInvalid, {}},
      // The simulator folder's own path is not tested: only what lies below Routes.
      {"a simulator folder below Assets", "D:\\Assets\\RailWorks\\Content\\Routes\\R2\\", "A.bin", Found::kRow,
       {"R2", "", "", "A.bin"}, "D:\\Assets\\RailWorks\\Content\\Routes\\"},
      // A copy of a routes tree elsewhere: its own Content\Routes is the routes folder.
      {"a copy elsewhere", "E:\\Copy\\content\\routes\\R3\\Scenarios\\S1\\", "x.xml", Found::kRow,
       {"R3", "Scenarios", "S1", "x.xml"}},
      {"a copy elsewhere, PreLoad", "E:\\Copy\\Content\\Routes\\R3\\PreLoad\\", "x.bin", Found::kSkip, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Found found = ClassifyFile(c.name, c.folder, c.routes);
    EXPECT_EQ(found.kind, c.kind);
    if (c.kind == Found::kRow) {
      EXPECT_EQ(found.cells.route, c.cells.route);
      EXPECT_EQ(found.cells.subFolder, c.cells.subFolder);
      EXPECT_EQ(found.cells.subFolder2, c.cells.subFolder2);
      EXPECT_EQ(found.cells.fileName, c.cells.fileName);
      EXPECT_EQ(found.routesFolder + c.cells.route, c.folder.substr(0, found.routesFolder.size() + c.cells.route.size()));
    }
    if (c.kind == Found::kInvalid) { EXPECT_EQ(found.message, "Stray.txt is invalid and contains errors"); }
  }
}

// A found file made ready for the grid: the cells ClassifyFile cuts, in RowText's order,
// the route's and the scenario's names beside them, and the file's full path; a skip or
// the "is invalid" message as ClassifyFile gives them.
TEST(ContentListing, APreparedRowHoldsTheCutCellsTheNamesAndThePath) {
  TempFolders folders;
  const std::string base = RoutesOfR1AndS9(folders);
  struct Case {
    const char* label;
    std::string folder, name;
    Found::Kind kind;
    std::array<std::string, 6> cells;  // as the grid shows them, the index left out
    std::string routes = "";           // the simulator's routes folder; empty: `base`
  };
  const Case cases[] = {
      {"in the route folder", base + "R1\\", "RouteProperties.xml", Found::kRow,
       {"R1", "North Line", "", "", "", "RouteProperties.xml"}},
      {"a scenario's file", base + "R1\\Scenarios\\S9\\", "Scenario.bin", Found::kRow,
       {"R1", "North Line", "Scenarios", "Early Goods", "S9", "Scenario.bin"}},
      {"Scenarios in another case", base + "R1\\sCENARIOS\\S9\\", "a.bin", Found::kRow,
       {"R1", "North Line", "sCENARIOS", "Early Goods", "S9", "a.bin"}},
      {"in Scenarios itself", base + "R1\\Scenarios\\", "List.txt", Found::kRow,
       {"R1", "North Line", "Scenarios", "", "", "List.txt"}},
      {"a route with no properties", base + "R2\\Scenery\\A\\B\\", "Tree.bin", Found::kRow,
       {"R2", "", "Scenery", "", "A", "B\\Tree.bin"}},
      {"a letter beside the plain ones", base + "R2\\\xC4ssets\\", "x.bin", Found::kRow,
       {"R2", "", "\xC4ssets", "", "", "x.bin"}},
      {"the routes folder asked in another case", base + "R1\\Networks\\", "T.bin", Found::kRow,
       {"R1", "North Line", "Networks", "", "", "T.bin"}, cp1252::Upper(base)},
      {"Assets in any case", base + "R1\\aSSETS\\", "x.bin", Found::kSkip, {}},
      {"PreLoad in a name", base + "R1\\", "mypreload.bin", Found::kSkip, {}},
      {".MD5", base + "R1\\", "Route.Md5", Found::kSkip, {}},
      {"in the routes folder itself", base, "Stray.txt", Found::kInvalid, {}},
  };
  contentlist::RouteNames names, classified;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string simulatorRoutes = c.routes.empty() ? base : c.routes;
    const contentlist::FoundRow row = contentlist::PrepareRow(c.name, c.folder, simulatorRoutes, names);
    const Found found = ClassifyFile(c.name, c.folder, simulatorRoutes);
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(found.kind, c.kind);
    if (c.kind == Found::kRow) {
      for (size_t i = 0; i < 6; ++i) EXPECT_EQ(row.cells[i], c.cells[i]) << i;
      EXPECT_EQ(row.cells[6], "");
      EXPECT_EQ(row.path, c.folder + c.name);
      // The same row ClassifyFile and the names give, joined as a row's text.
      const std::string scenario = c.cells[3].empty() ? "" : classified.ScenarioName(found.routesFolder, found.cells.route, found.cells.subFolder2);
      std::string joined;
      for (size_t i = 0; i < 6; ++i) joined += row.cells[i] + "\t";
      EXPECT_EQ(joined + "5", contentlist::RowText(found.cells, classified.RouteName(found.routesFolder, found.cells.route), scenario, 5));
    }
    if (c.kind == Found::kInvalid) {
      EXPECT_EQ(row.message, "Stray.txt is invalid and contains errors");
      EXPECT_EQ(row.message, found.message);
    }
  }
  EXPECT_EQ(names.FilesRead(), 2);  // R1's and S9's, each once (R2 has none)
}

// A row maker gives what PrepareRow gives, file after file: for each folder of the table
// above (and a copy's routes folder, a folder of no routes folder) and each of several
// names in it asked one after another, the later ones from the folder's cut it keeps;
// and it reads each properties file once.
TEST(ContentListing, ARowMakerGivesWhatPrepareRowGivesForEachFileOfAFolder) {
  TempFolders folders;
  const std::string base = RoutesOfR1AndS9(folders);
  const std::string copy = "D:\\Copy\\Content\\Routes\\";
  const std::string folderCases[] = {
      base,  // a file lying in the routes folder itself
      base + "R1\\",
      base + "R1\\Scenarios\\S9\\",
      base + "R1\\sCENARIOS\\S9\\",
      base + "R1\\Scenarios\\",
      base + "R2\\Scenery\\A\\B\\",
      base + "R2\\Scenery\\A\\B\\C\\",
      base + "R2\\\xC4ssets\\",
      base + "R1\\aSSETS\\",
      base + "R1\\Pre\\Load\\",  // no "PreLoad" across a "\"
      base + "R1\\PreLoad\\",
      copy,
      copy + "R7\\Scenarios\\S1\\",
      "D:\\Elsewhere\\Stuff\\",
  };
  const std::string names[] = {"Scenario.bin", "Route.Md5", "MyPreLoad.bin", "assets.txt", "Load.bin", "x"};
  contentlist::RouteNames reference;
  contentlist::RowMaker maker;
  for (const std::string& folder : folderCases)
    for (const std::string& simulatorRoutes : {base, cp1252::Upper(base)})
      for (const std::string& name : names) {
        SCOPED_TRACE(folder + name + " | " + simulatorRoutes);
        const contentlist::FoundRow expected = contentlist::PrepareRow(name, folder, simulatorRoutes, reference);
        const contentlist::FoundRow made = maker.Prepare(name, folder, simulatorRoutes);
        EXPECT_EQ(made.kind, expected.kind);
        EXPECT_EQ(made.cells, expected.cells);
        EXPECT_EQ(made.path, expected.path);
        EXPECT_EQ(made.message, expected.message);
      }
  // The kinds the table reached.
  const std::string some = base + "R2\\Scenery\\A\\B\\C\\";
  EXPECT_EQ(maker.Prepare("T.bin", some, base).cells[5], "B\\C\\T.bin");
  EXPECT_EQ(maker.Prepare("Stray.txt", base, base).kind, Found::kInvalid);
  EXPECT_EQ(maker.Prepare("T.bin", base + "R1\\PreLoad\\", base).kind, Found::kSkip);
  EXPECT_EQ(maker.Names().FilesRead(), 2);  // R1's and S9's, each once
}

// The window's thread makes a row from its folder's part long after the walker's maker
// moved on to other folders: each part stays as it was made while the maker lives. And a
// row filled again over another's texts comes out as a fresh one.
TEST(ContentListing, ARowMakersFolderPartsOutlastTheFoldersAfterThem) {
  TempFolders folders;
  const std::string base = RoutesOfR1AndS9(folders);
  const std::string scenario = base + "R1\\Scenarios\\S9\\";
  contentlist::RowMaker maker;
  Found::Kind kind = Found::kSkip;
  const contentlist::FolderRow& first = maker.Classify("Scenario.bin", scenario, base, kind);
  ASSERT_EQ(kind, Found::kRow);
  // Enough folders after it that a list of them holding the parts by value would have
  // moved them.
  for (int i = 0; i < 200; ++i) {
    Found::Kind other = Found::kSkip;
    maker.Classify("T.bin", base + "R2\\Scenery\\F" + std::to_string(i) + "\\", base, other);
    EXPECT_EQ(other, Found::kRow);
  }
  contentlist::RouteNames reference;
  const contentlist::FoundRow expected = contentlist::PrepareRow("Scenario.bin", scenario, base, reference);
  std::array<std::string, 7> cells;
  std::string path;
  contentlist::MakeRow(first, "Scenario.bin", scenario, cells, path);
  EXPECT_EQ(cells, expected.cells);
  EXPECT_EQ(path, expected.path);
  EXPECT_EQ(cells[3], "Early Goods");  // S9's name, read when the folder was classified

  contentlist::FoundRow row = maker.Prepare("Scenario.bin", scenario, base);
  maker.Prepare("Stray.txt", base, base, row);  // over a row's texts: only the message
  EXPECT_EQ(row.kind, Found::kInvalid);
  EXPECT_EQ(row.message, "Stray.txt is invalid and contains errors");
  EXPECT_EQ(row.cells, (std::array<std::string, 7>{}));
  EXPECT_TRUE(row.path.empty());
  maker.Prepare("Scenario.bin", scenario, base, row);  // and back: no message left
  EXPECT_EQ(row.kind, Found::kRow);
  EXPECT_TRUE(row.message.empty());
  EXPECT_EQ(row.cells, expected.cells);
}

TEST(ContentListing, RowTextHoldsTheSevenCellsInGridOrder) {
  EXPECT_EQ(contentlist::RowText({"R1", "Scenarios", "S9", "Scenario.bin"}, "Line", "Run", 12),
            "R1\tLine\tScenarios\tRun\tS9\tScenario.bin\t12");
}

TEST(ContentListing, ALoadedRowNamesAFileOnlyThroughPlainNames) {
  struct Case {
    FileCells cells;
    std::string path;  // empty: no file
  };
  const Case cases[] = {
      {{"R1", "", "", "RouteProperties.xml"}, kRoutes + "R1\\RouteProperties.xml"},
      {{" R1 ", "Scenery", "A", "B\\Tree.bin "}, kRoutes + "R1\\Scenery\\A\\B\\Tree.bin"},
      {{"..", "", "", "x.bin"}, ""},
      {{"R1", "..", "", "x.bin"}, ""},
      {{"R1", "", "", "..\\..\\x.bin"}, ""},
      {{"R1", "", "", "\\Windows\\x.bin"}, ""},
      {{"C:", "", "", "x.bin"}, ""},
      {{"R1", "A", "", "C:\\x.bin"}, ""},
      {{"", "", "", "x.bin"}, ""},
      {{"R1", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells.route + "|" + c.cells.subFolder + "|" + c.cells.fileName);
    EXPECT_EQ(contentlist::PathOfCells(c.cells, kRoutes), c.path);
  }
}

TEST(ContentListing, NamesAreReadOncePerRouteAndScenario) {
  TempFolders folders;
  const std::filesystem::path routes = folders.SimulatorNative() / "Content" / "Routes";
  TempFolders::WriteFile(routes / "R1" / "RouteProperties.xml",
                         "<cRouteProperties><DisplayName><English>North Line</English><French>Nord</French>"
                         "</DisplayName><English>Second</English></cRouteProperties>");
  TempFolders::WriteFile(routes / "R1" / "Scenarios" / "S1" / "ScenarioProperties.xml",
                         "<x><English>Early Goods</English></x>");
  TempFolders::WriteFile(routes / "R2" / "RouteProperties.xml", "<x><French>Sans nom</French></x>");
  // An empty properties file is read and names nothing; a folder of that name is no file.
  TempFolders::WriteFile(routes / "R4" / "RouteProperties.xml", "");
  std::filesystem::create_directories(routes / "R5" / "RouteProperties.xml");
  // A file written in another case is the one asked.
  TempFolders::WriteFile(routes / "R6" / "routeproperties.XML", "<x><English>Branch</English></x>");
  // A route whose name is written otherwise on the disk (UTF-8) than in the lister (1252).
  TempFolders::WriteFile(routes / "Ligne\xC3\xA9" / "RouteProperties.xml", "<x><English>Valley</English></x>");
  const std::string base = paths::ToInternal(routes) + "\\";
  contentlist::RouteNames names;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(names.RouteName(base, "R4"), "");
    EXPECT_EQ(names.RouteName(base, "R5"), "");
    EXPECT_EQ(names.RouteName(base, "R6"), "Branch");
    EXPECT_EQ(names.RouteName(base, "Ligne\xE9"), "Valley");
    EXPECT_EQ(names.RouteName(base, "R1"), "North Line");
    EXPECT_EQ(names.RouteName(base, "r1"), "North Line");  // the same file, in another case
    EXPECT_EQ(names.ScenarioName(base, "R1", "S1"), "Early Goods");
    EXPECT_EQ(names.RouteName(base, "R2"), "");   // no English element
    EXPECT_EQ(names.RouteName(base, "R3"), "");   // no properties file
    EXPECT_EQ(names.ScenarioName(base, "R1", "S2"), "");
  }
  EXPECT_EQ(names.FilesRead(), 6);  // R1's, S1's, R2's, R4's, R6's and Ligne\xE9's
}

// A name as the simulator's XML holds it (entities, UTF-8) is listed as a person reads
// it, in a route folder named in any script.
TEST(ContentListing, NamesAreListedDecoded) {
  TempFolders folders;
  const std::filesystem::path routes = folders.SimulatorNative() / "Content" / "Routes";
  const std::string polish = "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // a folder named Łódź
  TempFolders::WriteFile(routes / polish / "RouteProperties.xml",
                         "<x><English>Belgi\xC3\xAB &amp; \xC5\x81\xC3\xB3" "d\xC5\xBA</English></x>");
  TempFolders::WriteFile(routes / polish / "Scenarios" / "S1" / "ScenarioProperties.xml",
                         "<x><English>[RL&apos;22] 7059 Apeldoorn - Almelo</English></x>");
  const std::string base = paths::ToInternal(routes) + "\\";
  const std::string route = cp1252::FromUtf8(polish);
  contentlist::RouteNames names;
  EXPECT_EQ(cp1252::ToQString(names.RouteName(base, route)),
            QString::fromUtf8("Belgi\xC3\xAB & \xC5\x81\xC3\xB3" "d\xC5\xBA"));
  EXPECT_EQ(names.ScenarioName(base, route, "S1"), "[RL'22] 7059 Apeldoorn - Almelo");
}

TEST(ContentListing, ANameAskedAgainIsTheOneOfTheFolderAskedNow) {
  TempFolders folders;
  const std::filesystem::path one = folders.SimulatorNative() / "Content" / "Routes";
  const std::filesystem::path two = folders.Root() / "Copy" / "Content" / "Routes";
  TempFolders::WriteFile(one / "R1" / "RouteProperties.xml", "<x><English>North Line</English></x>");
  TempFolders::WriteFile(two / "R1" / "RouteProperties.xml", "<x><English>South Line</English></x>");
  TempFolders::WriteFile(one / "R1" / "Scenarios" / "S1" / "ScenarioProperties.xml", "<x><English>Goods</English></x>");
  TempFolders::WriteFile(one / "R1" / "Scenarios" / "S2" / "ScenarioProperties.xml", "<x><English>Mail</English></x>");
  TempFolders::WriteFile(one / "R2" / "Scenarios" / "S1" / "ScenarioProperties.xml", "<x><English>Coal</English></x>");
  const std::string a = paths::ToInternal(one) + "\\", b = paths::ToInternal(two) + "\\";
  // Asked as the files of a scan ask them: the same several times in a row, then another
  // that differs in one part only.
  struct Ask {
    std::string routes, route, scenario, name;  // no scenario: the route's name
  } asks[] = {
      {a, "R1", "", "North Line"}, {a, "R1", "", "North Line"}, {b, "R1", "", "South Line"},
      {b, "R1", "", "South Line"}, {a, "R1", "", "North Line"}, {a, "R2", "", ""},
      {a, "R1", "S1", "Goods"},    {a, "R1", "S1", "Goods"},    {a, "R1", "S2", "Mail"},
      {a, "R2", "S1", "Coal"},     {a, "R1", "S1", "Goods"},    {b, "R1", "S1", ""},
  };
  contentlist::RouteNames names;
  for (const Ask& ask : asks) {
    SCOPED_TRACE(ask.routes + ask.route + "|" + ask.scenario);
    EXPECT_EQ(ask.scenario.empty() ? names.RouteName(ask.routes, ask.route)
                                   : names.ScenarioName(ask.routes, ask.route, ask.scenario),
              ask.name);
  }
  EXPECT_EQ(names.FilesRead(), 5);
}

// Caches made by Sharing() for the threads of one scan ask in any order at once: each
// gets every name right, each as it asked it last, and each file is read once among them.
TEST(ContentListing, CachesSharingTheirNamesReadEachFileOnceAcrossThreads) {
  TempFolders folders;
  const std::filesystem::path routes = folders.SimulatorNative() / "Content" / "Routes";
  constexpr int kRoutesMade = 12, kScenarios = 3;
  for (int r = 0; r < kRoutesMade; ++r) {
    const std::string route = "R" + std::to_string(r);
    if (r % 4 != 3)  // every fourth route has no properties file
      TempFolders::WriteFile(routes / route / "RouteProperties.xml", "<x><English>Line " + route + "</English></x>");
    for (int c = 0; c < kScenarios; ++c)
      TempFolders::WriteFile(routes / route / "Scenarios" / ("S" + std::to_string(c)) / "ScenarioProperties.xml",
                             "<x><English>Run " + route + "." + std::to_string(c) + "</English></x>");
  }
  const std::string base = paths::ToInternal(routes) + "\\";
  contentlist::RouteNames first;
  std::vector<contentlist::RouteNames> caches{first};
  for (int i = 1; i < 4; ++i) caches.push_back(first.Sharing());
  std::vector<int> wrong(caches.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < caches.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round)
        for (int k = 0; k < kRoutesMade; ++k) {
          // Each thread goes through the routes in its own order.
          const int r = static_cast<int>((static_cast<std::size_t>(k) * (2 * i + 1) + i) % kRoutesMade);
          const std::string route = "R" + std::to_string(r);
          if (caches[i].RouteName(base, route) != (r % 4 == 3 ? "" : "Line " + route)) ++wrong[i];
          for (int c = 0; c < kScenarios; ++c)
            if (caches[i].ScenarioName(base, route, "S" + std::to_string(c)) != "Run " + route + "." + std::to_string(c))
              ++wrong[i];
        }
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < caches.size(); ++i) EXPECT_EQ(wrong[i], 0) << i;
  const long files = kRoutesMade - kRoutesMade / 4 + kRoutesMade * kScenarios;
  EXPECT_EQ(first.FilesRead(), files);
  EXPECT_EQ(caches[3].FilesRead(), files);
  // A cache not made by Sharing() has names of its own.
  contentlist::RouteNames apart;
  EXPECT_EQ(apart.RouteName(base, "R0"), "Line R0");
  EXPECT_EQ(apart.FilesRead(), 1);
  EXPECT_EQ(first.FilesRead(), files);
}
