// The finders' keep-and-state rule and the renaming of split volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "archives/ArchiveFinder.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

// The folder probe is answered from the row's own set of folders, so no disk is touched. A kept
// archive comes back with a state, a dropped one with an empty state.
TEST(ArchiveFinder, KeepsArchivesBelowAssetsOrContentAndJudgesTheirState) {
  // Only the part of a path below this folder may count. A search of the whole path for "Assets"
  // would also keep sim\Manuals\M.ap, which the row "elsewhere in the simulator folder" expects to
  // be dropped.
  const std::string sim = "D:\\Assets\\RailWorks";  // a simulator folder inside a folder named Assets
  struct Case {
    const char* what;
    std::string path;
    archives::FinderFilters filters;
    std::set<std::string> folders;  // folders that exist
    bool kept;
    const char* state;
  } cases[] = {
      {"asset archive beside RailVehicles", sim + "\\Assets\\P\\Q\\Q.ap", {}, {sim + "\\Assets\\P\\Q\\RailVehicles"},
       true, "Unpacked"},
      {"asset archive beside Elloks (any case)", sim + "\\assets\\P\\Q\\Q.AP", {}, {sim + "\\assets\\P\\Q\\Elloks"},
       true, "Unpacked"},
      {"asset archive beside Textures only", sim + "\\Assets\\P\\Q\\Q.ap", {}, {sim + "\\Assets\\P\\Q\\Textures"},
       true, "Not unpacked"},
      {"route archive with MixMap", sim + "\\Content\\Routes\\R\\MainContent.ap", {},
       {sim + "\\Content\\Routes\\R\\MixMap"}, true, "Unpacked"},
      {"route archive without MixMap", sim + "\\Content\\Routes\\R\\MainContent.ap", {}, {}, true, "Not unpacked"},
      {"route archive judged by MixMap, not by the Assets rule", sim + "\\Content\\Routes\\R\\S.ap", {},
       {sim + "\\Content\\Routes\\R\\Scenery"}, true, "Not unpacked"},
      {"elsewhere in the simulator folder", sim + "\\Manuals\\M.ap", {}, {}, false, ""},
      {"outside the simulator folder", "D:\\Assets\\Other\\Content\\x.ap", {}, {}, false, ""},
      {"the simulator folder's own name only", "D:\\Assets\\RailWorksX\\Assets\\x.ap", {}, {}, false, ""},
      {"assets only drops Content", sim + "\\Content\\Routes\\R\\S.ap", {.assetsOnly = true}, {}, false, ""},
      {"assets only keeps Assets", sim + "\\Assets\\P\\Q\\Q.ap", {.assetsOnly = true}, {}, true, "Not unpacked"},
      {"MainContent skipped", sim + "\\Content\\Routes\\R\\maincontent.ap", {.skipMainContent = true}, {}, false,
       ""},
      {"scenario archive kept when MainContent is skipped", sim + "\\Content\\Routes\\R\\Scenarios.ap",
       {.skipMainContent = true}, {}, true, "Not unpacked"},
      {"empty path", "", {}, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> asked;
    // The simulator folder goes in with its closing backslash. "D:\Assets\RailWorks" alone is also
    // the beginning of "D:\Assets\RailWorksX\Assets\x.ap"; with the backslash it no longer
    // matches.
    const archives::FinderVerdict v =
        archives::JudgeFoundArchive(c.path, sim + "\\", c.filters, [&](const std::string& folder) {
          asked.push_back(folder);
          // The set compares letter for letter, so the folder asked for has to keep the spelling
          // of the archive's path, as in the row with a lower-case "\assets\".
          return c.folders.count(folder) > 0;
        });
    EXPECT_EQ(v.kept, c.kept);
    EXPECT_EQ(v.state, c.state);
    // Archives below Assets are asked about four folders even when the first one exists, so the
    // probing must not end at a hit. Route archives are left out here because MixMap decides their
    // state.
    if (v.kept && c.path.find("Content") == std::string::npos) {
      EXPECT_EQ(asked.size(), 4u) << "all four are tested";
    }
  }
}

// Volumes count from 01 and their new names from 000: z01 becomes 000, z02 becomes 001, and with
// no z03 the run ends and z04 keeps its name. The rows fit a stem made by cutting three characters
// off the archive's name, "Route." from Route.zip but "Route" from Route.ap, which is why the
// latter looks for Routez01.
TEST(ArchiveFinder, SplitVolumesAreRenamedUpToTheFirstGapAndNeverOverAFile) {
  struct Case {
    const char* what;
    const char* archive;
    std::vector<std::string> before;  // files beside the archive
    std::vector<std::string> after;
    int renamed;
    bool problem;
  } cases[] = {
      {"zip volumes to a gap", "Route.zip", {"Route.z01", "Route.z02", "Route.z04"},
       {"Route.000", "Route.001", "Route.z04", "Route.zip"}, 2, false},
      {".ap looks for <stem>z01", "Route.ap", {"Routez01", "Route.z01"}, {"Route.ap", "Route.z01", "Route000"}, 1,
       false},
      {"an existing name stops it", "Route.zip", {"Route.z01", "Route.z02", "Route.001"},
       {"Route.000", "Route.001", "Route.z02", "Route.zip"}, 1, true},
      {"no volumes", "Route.zip", {}, {"Route.zip"}, 0, false},
      {"a name too short for a stem", "ap", {"z01"}, {"ap", "z01"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolders t;
    const fs::path folder = t.Root() / "split";
    TempFolders::WriteFile(folder / c.archive, "archive");
    // Each volume holds its own old name as content, so a file that was overwritten by a rename
    // would show it.
    for (const std::string& f : c.before) TempFolders::WriteFile(folder / f, f);
    std::string problem;
    EXPECT_EQ(archives::RenameSplitVolumes(paths::ToInternal(folder / c.archive), problem), c.renamed);
    EXPECT_EQ(!problem.empty(), c.problem) << problem;
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(folder)) after.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted. The expected lists are in byte
    // order, where "Route.z01" comes before "Route000".
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after);
    if (c.problem) {
      EXPECT_EQ(TempFolders::ReadFile(folder / "Route.001"), "Route.001") << "the existing file is untouched";
      EXPECT_NE(problem.find("Route.001"), std::string::npos);
    }
  }
}

// The probe finds the name in the parent's listing without regard to letter case and then hands
// the listed spelling to a test that has the last word.
TEST(ArchiveFinder, FolderProbeAnswersFromTheParentsListingInAnyLetterCase) {
  TempFolders t;
  const fs::path q = t.Root() / "Assets" / "P" / "Q";
  fs::create_directories(q / "railvehicles");
  fs::create_directories(q / "Locked");
  fs::create_directories(t.Root() / "Elsewhere" / "Scenery");
  // The link is spelled in capitals and asked for as "Scenery", so this one row covers both
  // following a link and ignoring letter case.
  fs::create_directory_symlink(t.Root() / "Elsewhere" / "Scenery", q / "SCENERY");
  TempFolders::WriteFile(q / "Audio", "a file, no folder");
  const std::string parent = paths::ToInternal(q);
  struct Case {
    const char* what;
    std::string asked;
    bool there;
  } cases[] = {
      {"a folder in another letter case", parent + "\\RailVehicles", true},
      {"a link to a folder", parent + "\\Scenery", true},
      {"a file of the name", parent + "\\Audio", false},
      {"no entry of the name", parent + "\\Elloks", false},
      {"a folder the test refuses", parent + "\\Locked", false},
      {"a parent that is not there", parent + "\\Missing\\Audio", false},
      {"a name alone", "Audio", false},
  };
  std::vector<std::string> tested;
  archives::FolderProbe probe([&](const std::string& folder) {
    tested.push_back(folder);
    return paths::NameOf(folder) != "Locked";
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(probe(c.asked), c.there);
  }
  // The folders handed to the test are named as the listing spells them.
  EXPECT_NE(std::find(tested.begin(), tested.end(), parent + "\\railvehicles"), tested.end());

  // A folder made after a name was asked in another folder is seen: the listing is of
  // the folder asked last, read again for another.
  archives::FolderProbe fresh;
  EXPECT_FALSE(fresh(parent + "\\Elloks"));
  fs::create_directories(q / "Elloks");
  // Elsewhere holds no such folder, so the answer is no; the question is there to move the probe
  // away from the first parent.
  EXPECT_FALSE(fresh(paths::ToInternal(t.Root() / "Elsewhere") + "\\Elloks"));
  EXPECT_TRUE(fresh(parent + "\\Elloks"));
}
