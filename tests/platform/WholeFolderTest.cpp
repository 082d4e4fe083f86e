// Folders deleted whole or not at all, and paths told inside or outside a folder once
// their links are followed.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

TEST(WholeFolder, ResolvesInsideFollowsEveryLink) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "Assets" / "Veld" / "a.bin", "a");
  TempFolders::WriteFile(t.Root() / "Outside" / "b.bin", "b");
  fs::create_directory_symlink(t.Root() / "Outside", sim / "Assets" / "Out");
  fs::create_directory_symlink(sim / "Assets" / "Veld", sim / "Assets" / "Twin");
  const std::string assets = t.Simulator() + "\\Assets";
  EXPECT_TRUE(paths::ResolvesInside(assets + "\\Veld\\a.bin", assets));
  EXPECT_TRUE(paths::ResolvesInside(assets + "\\veld\\missing\\new.bin", assets));  // any case, not there yet
  EXPECT_TRUE(paths::ResolvesInside(assets + "\\Twin\\a.bin", assets));            // a link that stays inside
  EXPECT_FALSE(paths::ResolvesInside(assets + "\\Out\\b.bin", assets));
  EXPECT_FALSE(paths::ResolvesInside(assets + "\\Out", assets));
  EXPECT_FALSE(paths::ResolvesInside(assets + "\\Veld\\..\\..\\x.bin", assets));
  EXPECT_FALSE(paths::ResolvesInside(assets, assets));  // the folder itself
  EXPECT_FALSE(paths::ResolvesInside(t.Simulator() + "\\AssetsOther\\a.bin", assets));
}

TEST(WholeFolder, DeletesATreeWholeAndRefusesLinks) {
  TempFolders t;
  const fs::path scenarios = t.SimulatorNative() / "Scenarios";
  TempFolders::WriteFile(scenarios / "s1" / "Scenario.bin", "x");
  TempFolders::WriteFile(scenarios / "s1" / "Locked" / "deep.bin", "x");
  TempFolders::WriteFile(t.Root() / "Outside" / "canary.txt", "canary");
  fs::create_directory_symlink(t.Root() / "Outside", scenarios / "s1" / "Link");
  // The user's own read-only folder goes too, as on Windows.
  fs::permissions(scenarios / "s1" / "Locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(fileops::DeleteFolderWhole(scenarios / "s1"), "");
  EXPECT_FALSE(fs::exists(scenarios / "s1"));
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Outside" / "canary.txt"), "canary");  // a link is not followed
  EXPECT_TRUE(fs::is_empty(scenarios));                                            // nothing set aside is left
  // A link named itself, or nothing there, is refused.
  fs::create_directory_symlink(t.Root() / "Outside", scenarios / "s2");
  EXPECT_NE(fileops::DeleteFolderWhole(scenarios / "s2"), "");
  EXPECT_NE(fileops::DeleteFolderWhole(scenarios / "none"), "");
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Outside" / "canary.txt"), "canary");
}

TEST(WholeFolder, ATreeWithAFolderTheUserMayNotChangeStaysWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs the root account to make";
  TempFolders t;
  const fs::path scenarios = t.SimulatorNative() / "Scenarios";
  TempFolders::WriteFile(scenarios / "s1" / "Scenario.bin", "x");
  TempFolders::WriteFile(scenarios / "s1" / "Sub" / "deep.bin", "x");
  for (const fs::path& p : {scenarios, scenarios / "s1"}) fs::permissions(p, fs::perms::all);
  std::string why;
  {
    ReadOnlyFolder locked(scenarios / "s1" / "Sub");
    why = fileops::DeleteFolderWhole(scenarios / "s1");
  }
  EXPECT_NE(why.find("You may not change its folder"), std::string::npos) << why;
  EXPECT_TRUE(fs::exists(scenarios / "s1" / "Scenario.bin"));
  EXPECT_TRUE(fs::exists(scenarios / "s1" / "Sub" / "deep.bin"));
}
