// Every file whole when the program is killed, and nothing of the user's taken for a
// leftover: a rewrite in place of a file with a second name killed part way leaves a
// whole copy of the new bytes that no later write removes; a staged file never shows more
// than the file it replaces; a file written over keeps its permission bits, owner and
// group; and the leftovers the next write removes are only those the program made.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/FileCopy.h"
#include "platform/FileOps.h"
#include "platform/StagedFile.h"
#include "platform/batch/BatchRunner.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// Runs `write` in a child killed at the replace step `at`; whether it was killed.
bool KilledAt(std::string_view at, const std::function<void()>& write) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    fileops::SetReplaceStepHook([at](std::string_view step, const fs::path&) {
      if (step == at) ::raise(SIGKILL);
    });
    write();
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the batch line `line` in the root of `t`.
void RunLine(const TempFolders& t, const std::string& line) {
  batch::Options o;
  o.workingFolder = t.Internal("");
  o.showUnsupported = false;
  batch::RunCommandLines({line}, o, [](size_t, const batch::Result&) {});
}

// A later run writes a file into `folder`: the leftovers of ended runs there go.
void LaterRunWritesIn(const fs::path& folder) {
  fileops::SetRunStartForTests(std::time(nullptr) + 2);
  fileops::ReplaceFileBytes(folder / "Later.bin", "later");
  fileops::SetRunStartForTests(0);
}

TEST(KilledWrite, ARewriteOfAFileWithTwoNamesKilledPartWayLeavesAWholeCopyThatStays) {
  TempFolders t;
  const fs::path folder = t.Root() / "Loco", file = folder / "Loco.bin", second = t.Root() / "Second.bin";
  const std::string oldBytes(200000, 'o'), newBytes(300000, 'n');
  TempFolders::WriteFile(file, oldBytes);
  fs::create_hard_link(file, second);
  ASSERT_TRUE(KilledAt("rewriting", [&] { fileops::ReplaceFileBytes(file, newBytes); }));
  LaterRunWritesIn(folder);
  const std::string under = TempFolders::ReadFile(file);
  if (under != oldBytes && under != newBytes) {
    const fs::path copy = folder / (std::string("Loco.bin") + fileops::kSavedCopyEnding);
    ASSERT_TRUE(fs::exists(copy)) << "mixed bytes under the name and no whole copy left: " << ::testing::PrintToString(Names(folder));
    EXPECT_EQ(TempFolders::ReadFile(copy), newBytes);
  }
  // Not killed, the rewrite leaves nothing beside the file, and both names see the bytes.
  fileops::ReplaceFileBytes(file, "whole");
  EXPECT_EQ(TempFolders::ReadFile(second), "whole");
  fs::remove(folder / (std::string("Loco.bin") + fileops::kSavedCopyEnding));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"Later.bin", "Loco.bin"}));
}

// A private file's new bytes are private while they are staged, and a file written over
// by a save, a copy or a batch's copy keeps its permission bits, owner and group (owner
// and group only where the process may give them: an administrator).
TEST(KilledWrite, AFileWrittenOverKeepsItsModeOwnerAndGroupAndItsStagedFileShowsNoMore) {
  TempFolders t;
  const fs::path folder = t.Root() / "Private", file = folder / "Secret.bin", source = t.Root() / "From" / "Secret.bin";
  TempFolders::WriteFile(file, "private");
  TempFolders::WriteFile(source, "copied");
  ::chmod(source.c_str(), 0644);
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(KilledAt("written", [&] { fileops::ReplaceFileBytes(file, "private and new"); }));
  for (const std::string& name : Names(folder)) {
    struct stat st {};
    ASSERT_EQ(::lstat((folder / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << name << " shows more than the file it replaces";
  }
  const bool administrator = ::geteuid() == 0;
  struct Case {
    const char* how;
    std::function<void()> write;
  };
  const std::vector<Case> cases{
      {"save", [&] { fileops::ReplaceFileBytes(file, "saved"); }},
      {"copy", [&] { fileops::CopyReplacing(source, file); }},
      {"batch copy /y", [&] { RunLine(t, "copy /y From\\Secret.bin Private\\Secret.bin"); }},
      {"batch xcopy /y", [&] { RunLine(t, "xcopy From\\Secret.bin Private\\ /y"); }},
  };
  for (const Case& c : cases) {
    ::chmod(file.c_str(), 0600);
    if (administrator) {
      ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
    }
    const std::string before = TempFolders::ReadFile(file);
    c.write();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_NE(TempFolders::ReadFile(file), before) << c.how << ": not written";
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.how;
    if (administrator) {
      EXPECT_EQ(st.st_uid, 4321u) << c.how;
      EXPECT_EQ(st.st_gid, 4322u) << c.how;
    }
    ::chown(file.c_str(), ::geteuid(), ::getegid());
    TempFolders::WriteFile(file, "private");
  }
}

// The next write in a folder removes what a killed run of the program left there, and
// nothing a person made under a name of the same form: a folder with its files, a file.
TEST(KilledWrite, OnlyWhatTheProgramMadeGoesAsALeftover) {
  TempFolders t;
  const fs::path folder = t.Root() / "Loco", file = folder / "Loco.bin";
  TempFolders::WriteFile(file, "old");
  TempFolders::WriteFile(folder / "Backup.veldane-new-Zz9Zz9" / "Loco.bin", "the person's backup");
  ::chmod((folder / "Backup.veldane-new-Zz9Zz9").c_str(), 0700);
  TempFolders::WriteFile(folder / "Notes.veldane-new-Ab12Cd", "the person's notes");
  ASSERT_TRUE(KilledAt("written", [&] { fileops::ReplaceFileBytes(file, std::string(1 << 20, 'k')); }));
  ASSERT_TRUE(KilledAt("written", [&] {
    fileops::ReplaceFile(file, [](const fs::path& at) { TempFolders::WriteFile(at, std::string(1 << 20, 'k')); });
  }));
  EXPECT_EQ(Names(folder).size(), 5u) << "the killed runs' staged file and private folder";
  LaterRunWritesIn(folder);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"Backup.veldane-new-Zz9Zz9", "Later.bin", "Loco.bin",
                                                     "Notes.veldane-new-Ab12Cd"}));
  EXPECT_EQ(TempFolders::ReadFile(folder / "Backup.veldane-new-Zz9Zz9" / "Loco.bin"), "the person's backup");
  EXPECT_EQ(TempFolders::ReadFile(file), "old");
}

}  // namespace
