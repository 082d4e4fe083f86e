// The full-detail archive list's measures: each archive's size, date and folder size in
// the order the archives were handed over, pieces that end where a folder does, an
// archive a walk looked at measured by what that look saw, and the check that the
// measures are of the list the grid shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "resultgrid/ArchiveMeasures.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using Measure = resultgrid::ArchiveMeasures::Measure;

namespace {

std::string LocalDay(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  char day[16];
  std::strftime(day, sizeof day, "%Y%m%d", &local);
  return day;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

}  // namespace

TEST(ArchiveMeasures, EachArchiveGetsItsOwnSizeAndDateAndItsFoldersSizeInTheOrderAdded) {
  TempFolders temp;
  const fs::path root = temp.SimulatorNative() / "Assets";
  // Three folders of 200 archives (more than one piece holds) and a sub-folder of files
  // counted in its folder's size; archives taken in turn from the folders' ends.
  struct Expected {
    std::string path;
    Measure measure;
  };
  std::vector<Expected> expected;
  for (int f = 0; f < 3; ++f) {
    const fs::path folder = root / ("F" + std::to_string(f));
    TempFolders::WriteFile(folder / "Sub" / "part.bin", std::string(500u * (f + 1), 's'));
    double folderBytes = 500.0 * (f + 1);
    for (int a = 0; a < 200; ++a) {
      const size_t bytes = 1 + static_cast<size_t>(f * 200 + a);
      TempFolders::WriteFile(folder / ("A" + std::to_string(a) + ".ap"), std::string(bytes, 'a'));
      folderBytes += static_cast<double>(bytes);
    }
    for (int a = 199; a >= 0; --a) {
      const fs::path file = folder / ("A" + std::to_string(a) + ".ap");
      expected.push_back({paths::ToInternal(file), {static_cast<double>(fs::file_size(file)), folderBytes,
                                                    LocalDay(file)}});
    }
  }
  // An archive gone since it was found: no size or date of its own, its folder's size
  // still; one in a folder gone: nothing at all.
  expected.push_back({paths::ToInternal(root / "F2" / "Gone.ap"), {std::nullopt, expected.back().measure.folderSize,
                                                                 std::nullopt}});
  expected.push_back({paths::ToInternal(root / "Missing" / "Gone.ap"), {}});

  resultgrid::ArchiveMeasures measures;
  for (const Expected& e : expected) measures.Add(e.path);
  std::vector<std::vector<Measure>> pieces;
  measures.TakeInOrder([&pieces](std::vector<Measure>&& piece) { pieces.push_back(std::move(piece)); });

  ASSERT_GE(pieces.size(), 2u);
  size_t i = 0;
  for (const std::vector<Measure>& piece : pieces) {
    ASSERT_FALSE(piece.empty());
    if (i > 0) {
      EXPECT_NE(FolderOf(expected[i - 1].path), FolderOf(expected[i].path)) << "a piece begins a folder";
    }
    for (const Measure& m : piece) {
      ASSERT_LT(i, expected.size());
      SCOPED_TRACE(expected[i].path);
      EXPECT_EQ(m.size, expected[i].measure.size);
      EXPECT_EQ(m.folderSize, expected[i].measure.folderSize);
      EXPECT_EQ(m.date, expected[i].measure.date);
      ++i;
    }
  }
  EXPECT_EQ(i, expected.size());
}

TEST(ArchiveMeasures, TheyAreTakenOnlyForTheArchivesAddedInTheirOrder) {
  resultgrid::ArchiveMeasures measures;
  std::vector<std::string> added;
  for (int a = 0; a < 600; ++a) added.push_back("C:\\Sim\\F" + std::to_string(a / 7) + "\\A" + std::to_string(a) + ".ap");
  for (const std::string& path : added) measures.Add(path);
  struct Case {
    const char* name;
    std::vector<std::string> list;
    bool held;
  };
  std::vector<std::string> swapped = added, otherLast = added, otherFirst = added, longer = added;
  std::swap(swapped[10], swapped[11]);
  otherLast.back() += "x";
  otherFirst.front() = "C:\\Sim\\Other.ap";
  longer.push_back("C:\\Sim\\More.ap");
  const Case cases[] = {
      {"the same list", added, true},
      {"two archives in turn", swapped, false},
      {"the last one otherwise", otherLast, false},
      {"the first one otherwise", otherFirst, false},
      {"one more", longer, false},
      {"one fewer", std::vector<std::string>(added.begin(), added.end() - 1), false},
      {"none", {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(measures.Holds(c.list.size(), [&c](size_t i) -> const std::string& { return c.list[i]; }), c.held)
        << c.name;
  // Begun (every piece handed to the pool) they are still of the same list.
  measures.Begin();
  EXPECT_TRUE(measures.Holds(added.size(), [&added](size_t i) -> const std::string& { return added[i]; }));
  EXPECT_FALSE(measures.Holds(swapped.size(), [&swapped](size_t i) -> const std::string& { return swapped[i]; }));
}

TEST(ArchiveMeasures, AnArchiveAWalkLookedAtIsMeasuredByWhatThatLookSawWhileItsFolderHoldsIt) {
  TempFolders temp;
  const fs::path folder = temp.SimulatorNative() / "Assets" / "P";
  TempFolders::WriteFile(folder / "other.bin", std::string(50, 'o'));
  TempFolders::WriteFile(folder / "Seen.ap", std::string(100, 's'));
  TempFolders::WriteFile(folder / "Unseen.ap", std::string(200, 'u'));
  // What the walk saw differs from the file now, so the test tells which was taken.
  const std::int64_t sawWritten = 1'000'000'000;  // 9 Sep 2001, UTC
  const resultgrid::ArchiveMeasures::Seen saw{7777, sawWritten};
  std::tm local{};
  const std::time_t sawTime = sawWritten;
  localtime_r(&sawTime, &local);
  char sawDay[16];
  std::strftime(sawDay, sizeof sawDay, "%Y%m%d", &local);

  const double folderBytes = 50 + 7777 + 200;
  struct Case {
    const char* name;
    std::optional<resultgrid::ArchiveMeasures::Seen> seen;
    Measure expected;
  };
  const Case cases[] = {
      {"Seen.ap", saw, {7777, folderBytes, std::string(sawDay)}},
      {"Unseen.ap", std::nullopt, {200, folderBytes, LocalDay(folder / "Unseen.ap")}},
      // Gone since the walk: looked at by its path, so nothing of its own.
      {"Gone.ap", saw, {std::nullopt, folderBytes, std::nullopt}},
  };
  resultgrid::ArchiveMeasures measures;
  for (const Case& c : cases) measures.Add(paths::ToInternal(folder / c.name), c.seen);
  std::vector<Measure> taken;
  measures.TakeInOrder([&taken](std::vector<Measure>&& piece) {
    for (Measure& m : piece) taken.push_back(std::move(m));
  });
  ASSERT_EQ(taken.size(), std::size(cases));
  for (size_t i = 0; i < taken.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(taken[i].size, cases[i].expected.size);
    EXPECT_EQ(taken[i].folderSize, cases[i].expected.folderSize);
    EXPECT_EQ(taken[i].date, cases[i].expected.date);
  }
}
