#include <gtest/gtest.h>

#include "platform/RuntimeError.h"
#include "platform/WorkFolder.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

class WorkFolderTest : public ::testing::Test {
 protected:
  fs::path Temp() const { return t_.ProgramNative() / "TempFiles"; }
  TempFolders t_;
};

}  // namespace

// Two windows' work files survive each other: each empties only its own folder.
TEST_F(WorkFolderTest, EachOwnerEmptiesOnlyItsOwnFolder) {
  EXPECT_EQ(workfolder::Path("Assets"), t_.Program() + "\\TempFiles\\Assets");
  EXPECT_FALSE(fs::exists(Temp() / "Assets")) << "Path makes nothing";
  EXPECT_EQ(workfolder::Ensure("Assets"), t_.Program() + "\\TempFiles\\Assets");
  EXPECT_TRUE(fs::is_directory(Temp() / "Assets"));

  TempFolders::WriteFile(Temp() / "Assets" / "class66.xml", "asset window");
  TempFolders::WriteFile(Temp() / "Assets" / "Sub" / "deep.bin", "asset window");
  TempFolders::WriteFile(Temp() / "Editor" / "Loco.xml", "editor");
  TempFolders::WriteFile(Temp() / "loose.bin", "someone's");
  fs::permissions(Temp() / "Assets" / "Sub", fs::perms::owner_write, fs::perm_options::remove);

  EXPECT_EQ(workfolder::Fresh("Assets"), t_.Program() + "\\TempFiles\\Assets");
  EXPECT_TRUE(fs::is_directory(Temp() / "Assets"));
  EXPECT_TRUE(fs::is_empty(Temp() / "Assets")) << "read-only folders inside go too";
  EXPECT_EQ(TempFolders::ReadFile(Temp() / "Editor" / "Loco.xml"), "editor");
  EXPECT_EQ(TempFolders::ReadFile(Temp() / "loose.bin"), "someone's");

  workfolder::Fresh("Editor");
  EXPECT_TRUE(fs::is_empty(Temp() / "Editor"));
  TempFolders::WriteFile(Temp() / "Assets" / "again.xml", "asset window");
  workfolder::Fresh("Editor");
  EXPECT_EQ(TempFolders::ReadFile(Temp() / "Assets" / "again.xml"), "asset window");
}

TEST_F(WorkFolderTest, AnOwnerNameThatIsNoPlainNameIsRefused) {
  for (const char* bad : {"", "..", "a\\b", "../x", "C:x"}) {
    EXPECT_THROW(workfolder::Path(bad), RuntimeError) << bad;
    EXPECT_THROW(workfolder::Fresh(bad), RuntimeError) << bad;
  }
  EXPECT_FALSE(fs::exists(Temp()));
}

// TempFiles made a link to a folder of the user's: nothing there is removed.
TEST_F(WorkFolderTest, NothingIsRemovedThroughALinkedTempFiles) {
  TempFolders::WriteFile(t_.Root() / "Mine" / "Assets" / "mine.txt", "mine");
  fs::create_directories(t_.ProgramNative());
  fs::create_directory_symlink(t_.Root() / "Mine", Temp());
  workfolder::Fresh("Assets");
  EXPECT_EQ(TempFolders::ReadFile(t_.Root() / "Mine" / "Assets" / "mine.txt"), "mine");
}
