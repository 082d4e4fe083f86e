#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/RuntimeError.h"
#include "platform/WorkFolder.h"
#include "platform/RunWorkFolders.h"
#include "platform/Worker.h"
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

// A folder made fresh at once is empty and in place at once; what it held, read-only
// folders too, goes on a job thread, and so does such a folder an earlier run moved
// aside and left. Other owners' folders (and names that only begin like its own) and
// TempFiles' own files stay; through a linked TempFiles nothing is removed.
TEST_F(WorkFolderTest, FreshAtOnceLeavesAnEmptyFolderAndRemovesTheOldOneOnAJob) {
  struct Case {
    const char* what;
    bool linked;
  };
  for (const Case c : {Case{"TempFiles a folder", false}, Case{"TempFiles a link", true}}) {
    SCOPED_TRACE(c.what);
    TempFolders t;
    const fs::path temp = t.ProgramNative() / "TempFiles";
    const fs::path held = c.linked ? t.Root() / "Mine" : temp;
    if (c.linked) {
      fs::create_directories(held);
      fs::create_directories(t.ProgramNative());
      fs::create_directory_symlink(held, temp);
    }
    for (int n = 0; n < 50; ++n) TempFolders::WriteFile(held / "Routes" / "Scenery" / (std::to_string(n) + ".xml"), "x");
    TempFolders::WriteFile(held / "Routes" / "Sub" / "deep.bin", "route window");
    fs::permissions(held / "Routes" / "Sub", fs::perms::owner_write, fs::perm_options::remove);
    TempFolders::WriteFile(held / "Routes~1-0" / "left.xml", "an earlier run's");
    TempFolders::WriteFile(held / "RoutesOld" / "kept.xml", "another owner");
    TempFolders::WriteFile(held / "Routes~mine" / "kept.xml", "another owner");
    TempFolders::WriteFile(held / "Track" / "kept.xml", "another owner");
    TempFolders::WriteFile(held / "loose.bin", "someone's");

    EXPECT_EQ(workfolder::FreshAtOnce("Routes"), t.Program() + "\\TempFiles\\Routes");
    ASSERT_TRUE(fs::is_directory(temp / "Routes"));
    if (!c.linked) { EXPECT_TRUE(fs::is_empty(temp / "Routes")) << "emptied at once"; }
    work::FinishJobsLeft();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(held)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    if (c.linked) {
      EXPECT_EQ(names,
                (std::vector<std::string>{"Routes", "RoutesOld", "Routes~1-0", "Routes~mine", "Track", "loose.bin"}));
      EXPECT_EQ(TempFolders::ReadFile(held / "Routes" / "Sub" / "deep.bin"), "route window");
      fs::permissions(held / "Routes" / "Sub", fs::perms::owner_write, fs::perm_options::add);
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"Routes", "RoutesOld", "Routes~mine", "Track", "loose.bin"}));
    }
    EXPECT_EQ(TempFolders::ReadFile(held / "Track" / "kept.xml"), "another owner");
    EXPECT_EQ(TempFolders::ReadFile(held / "RoutesOld" / "kept.xml"), "another owner");
    EXPECT_EQ(TempFolders::ReadFile(held / "loose.bin"), "someone's");
  }
}

// As the program ends, every work folder this run made or used goes with all it holds,
// read-only folders too; TempFiles stays, and so do a folder this run never used and one
// another running copy of the program holds (as each copy holds the folders it uses).
TEST_F(WorkFolderTest, TheRunsFoldersGoAsItEndsButNotOneAnotherRunningCopyHolds) {
  workfolder::Ensure("ReadWrite");
  TempFolders::WriteFile(Temp() / "ReadWrite" / "do_read.bat", "ATTRIB -R");
  workfolder::Fresh("Assets");
  TempFolders::WriteFile(Temp() / "Assets" / "Sub" / "deep.xml", "asset window");
  fs::permissions(Temp() / "Assets" / "Sub", fs::perms::owner_write, fs::perm_options::remove);
  workfolder::Ensure("Shared");
  TempFolders::WriteFile(Temp() / "Shared" / "theirs.xml", "both copies'");
  TempFolders::WriteFile(Temp() / "Other" / "theirs.xml", "another copy's");
  const int other = ::open((Temp() / "Shared").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_SH), 0) << "the other copy holds it";

  workfolder::RemoveThisRunsFolders();
  EXPECT_TRUE(fs::is_directory(Temp()));
  EXPECT_FALSE(fs::exists(Temp() / "ReadWrite"));
  EXPECT_FALSE(fs::exists(Temp() / "Assets"));
  EXPECT_EQ(TempFolders::ReadFile(Temp() / "Shared" / "theirs.xml"), "both copies'");
  EXPECT_EQ(TempFolders::ReadFile(Temp() / "Other" / "theirs.xml"), "another copy's");
  ::close(other);

  // The other copy ended: the next run that used the folder removes it as it ends.
  workfolder::Ensure("Shared");
  workfolder::RemoveThisRunsFolders();
  EXPECT_FALSE(fs::exists(Temp() / "Shared"));
}
