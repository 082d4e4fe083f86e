// Folders deleted whole or not at all, and paths told inside or outside a folder once
// their links are followed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// Assets holding Veld\a.bin, a link Twin to Veld (inside) and a link Out to a folder
// outside the simulator holding b.bin.
void MakeLinkedAssets(TempFolders& t) {
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "Assets" / "Veld" / "a.bin", "a");
  TempFolders::WriteFile(t.Root() / "Outside" / "b.bin", "b");
  fs::create_directory_symlink(t.Root() / "Outside", sim / "Assets" / "Out");
  fs::create_directory_symlink(sim / "Assets" / "Veld", sim / "Assets" / "Twin");
}

}  // namespace

TEST(WholeFolder, ResolvesInsideFollowsEveryLink) {
  TempFolders t;
  MakeLinkedAssets(t);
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

// One opening of a file answers the inside test, which file it is and its read, as the
// test, the identity and a read by name each answer them; a name found only in another
// letter case, or not there, is left to those.
TEST(WholeFolder, OneOpeningAnswersTheInsideTestTheIdentityAndTheRead) {
  TempFolders t;
  MakeLinkedAssets(t);
  const std::string assets = t.Simulator() + "\\Assets";
  const paths::InsideFolder inside(assets);
  struct Case {
    std::string name;
    bool holds, opened;
    std::string read;  // what the opening reads, when it is kept open
  } cases[] = {{"Veld\\a.bin", true, true, "a"},        {"Twin\\a.bin", true, true, "a"},
               {"VELD\\A.bin", true, false, ""},        {"Veld\\missing.bin", true, false, ""},
               {"Out\\b.bin", false, true, ""},         {"Out\\B.BIN", false, false, ""},
               {"Veld\\..\\..\\x.bin", false, false, ""}, {"Veld", true, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = assets + "\\" + c.name;
    std::optional<paths::InternalPath::DiskIdentity> identity{paths::InternalPath::DiskIdentity{7, 7}};
    EXPECT_EQ(inside.Holds(path), c.holds);
    EXPECT_EQ(inside.Holds(path, identity), c.holds);
    if (c.holds) {
      EXPECT_EQ(identity, paths::InternalPath(path).Identity());
    } else {
      EXPECT_FALSE(identity.has_value());
    }
    const paths::InsideFolder::OpenFile file = inside.Open(path);
    EXPECT_EQ(file.opened, c.opened);
    if (file.opened) {
      EXPECT_EQ(file.inside, c.holds);
    }
    EXPECT_EQ(file.fd >= 0, file.opened && c.holds);
    if (file.fd >= 0 && !c.read.empty()) {
      char bytes[8] = {};
      EXPECT_EQ(::read(file.fd, bytes, sizeof bytes), static_cast<ssize_t>(c.read.size()));
      EXPECT_EQ(std::string(bytes, c.read.size()), c.read);
    }
  }
  // An opened file is closed with its holder.
  int fd = -1;
  {
    const paths::InsideFolder::OpenFile file = inside.Open(assets + "\\Veld\\a.bin");
    fd = file.fd;
    ASSERT_GE(fd, 0);
  }
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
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
