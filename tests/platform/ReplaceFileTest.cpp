// The one replace every writer goes through keeps the file it replaces when the new one
// cannot be written whole (its disk full), also a file with a second hard link, which is
// rewritten in place so that both its names see the new bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

#include "platform/FileOps.h"
#include "platform/FileCopy.h"
#include "platform/RuntimeError.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr char kOld[] = "the user's own thirty bytes...";

size_t EntriesIn(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

ino_t Node(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(ReplaceFile, AReplaceThatFailsPartWayKeepsTheOldBytesUnderEveryName) {
  struct Case {
    const char* what;
    bool hardLinked;
  };
  for (const Case& c : {Case{"a plain file", false}, Case{"a file with a second hard link", true}}) {
    TempFolders t;
    const fs::path folder = t.Root() / "Folder", file = folder / "Scenario.bin", other = t.Root() / "Other.bin";
    TempFolders::WriteFile(file, kOld);
    if (c.hardLinked) fs::create_hard_link(file, other);
    const size_t before = EntriesIn(folder);
    const int outcome = testsupport::InChildWithFileSizeLimit(1 << 20, [&] {
      try {
        fileops::ReplaceFileBytes(file, std::string(2 << 20, 'n'));
      } catch (const RuntimeError&) {
        return 0;  // the failure is reported
      }
      return 1;
    });
    EXPECT_EQ(outcome, 0) << c.what;
    EXPECT_EQ(TempFolders::ReadFile(file), kOld) << c.what;
    if (c.hardLinked) {
      EXPECT_EQ(TempFolders::ReadFile(other), kOld) << c.what;
      EXPECT_EQ(Node(file), Node(other)) << c.what;
    }
    EXPECT_EQ(EntriesIn(folder), before) << c.what << ": no staged file is left beside it";
  }
}

TEST(ReplaceFile, AFileWithASecondHardLinkTakesTheNewBytesUnderBothNames) {
  TempFolders t;
  const fs::path file = t.Root() / "F" / "Scenario.bin", other = t.Root() / "F" / "Other.bin";
  TempFolders::WriteFile(file, kOld);
  fs::create_hard_link(file, other);
  for (const std::string& bytes : {std::string(100000, 'l'), std::string("short")}) {
    fileops::ReplaceFileBytes(file, bytes);
    EXPECT_EQ(TempFolders::ReadFile(file), bytes);
    EXPECT_EQ(TempFolders::ReadFile(other), bytes);
    EXPECT_EQ(Node(file), Node(other));
  }
  EXPECT_EQ(EntriesIn(t.Root() / "F"), 2u) << "the file's two names, no staged file";
}

// The copy of the batch runs and the copying walks: a file it would replace stays whole
// on a full disk, and a link in the way is replaced rather than written through.
TEST(ReplaceFile, ACopyOverAFileOrALinkNeverLosesWhatWasThere) {
  TempFolders t;
  const fs::path big = t.Root() / "Big.bin", small = t.Root() / "Small.bin", target = t.Root() / "Dest" / "Tile.bin";
  TempFolders::WriteFile(big, std::string(2 << 20, 'n'));
  TempFolders::WriteFile(small, "new");
  TempFolders::WriteFile(target, kOld);
  const int outcome = testsupport::InChildWithFileSizeLimit(1 << 20, [&] {
    try {
      fileops::CopyReplacing(big, target);
    } catch (const RuntimeError&) {
      return 0;
    }
    return 1;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(TempFolders::ReadFile(target), kOld);
  EXPECT_EQ(EntriesIn(target.parent_path()), 1u);

  const fs::path victim = t.Root() / "Outside" / "victim.bin";
  TempFolders::WriteFile(victim, "victim");
  fs::remove(target);
  fs::create_symlink(victim, target);
  fileops::CopyReplacing(small, target);
  EXPECT_EQ(TempFolders::ReadFile(victim), "victim");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(TempFolders::ReadFile(target), "new");
  EXPECT_THROW(fileops::CopyReplacing(t.Root() / "Missing.bin", target), RuntimeError);
  EXPECT_EQ(TempFolders::ReadFile(target), "new");
}

// A copy to a name the caller found free is made there as a new file, byte for byte with
// the source's permissions and time; where something has taken the name since (a file,
// a link) it is replaced, never written through, and nothing is left beside it.
TEST(ReplaceFile, ACopyToANameFoundFreeNeverWritesThroughWhatTookTheName) {
  TempFolders t;
  std::string large(300001, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  const fs::path victim = t.Root() / "Outside" / "victim.bin";
  TempFolders::WriteFile(victim, "victim");
  enum class There { Nothing, File, Link };
  struct Case {
    std::string bytes;
    There there;
  };
  int n = 0;
  for (const Case& c : {Case{"", There::Nothing}, Case{"new", There::Nothing}, Case{large, There::Nothing},
                        Case{"new", There::File}, Case{large, There::Link}}) {
    const std::string label = std::to_string(++n);
    const fs::path source = t.Root() / ("Source" + label + ".bin"), target = t.Root() / ("Dest" + label) / "Tile.bin";
    TempFolders::WriteFile(source, c.bytes);
    // (A mode the usual file-creation mask would cut: the copy still has it whole.)
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_read);
    fs::last_write_time(source, fs::last_write_time(source) - std::chrono::hours(30));
    fs::create_directories(target.parent_path());
    if (c.there == There::File) TempFolders::WriteFile(target, kOld);
    if (c.there == There::Link) fs::create_symlink(victim, target);
    fileops::CopyReplacing(source, target, true, true);
    EXPECT_FALSE(fs::is_symlink(target)) << label;
    EXPECT_EQ(TempFolders::ReadFile(target), c.bytes) << label;
    EXPECT_EQ(fs::status(target).permissions(), fs::status(source).permissions()) << label;
    EXPECT_EQ(fs::last_write_time(target), fs::last_write_time(source)) << label;
    EXPECT_EQ(EntriesIn(target.parent_path()), 1u) << label;
  }
  EXPECT_EQ(TempFolders::ReadFile(victim), "victim");
  // A file whose size says nothing (the system's own status files give 0) is read to its end.
  const fs::path status = t.Root() / "Status" / "status.txt";
  fs::create_directories(status.parent_path());
  fileops::CopyReplacing("/proc/self/status", status, false, true);
  EXPECT_EQ(TempFolders::ReadFile(status).rfind("Name:", 0), 0u);
}
