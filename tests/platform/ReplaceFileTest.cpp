// The one replace every writer goes through keeps the file it replaces when the new one
// cannot be written whole (its disk full), also a file with a second hard link, which is
// rewritten in place so that both its names see the new bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/FileOps.h"
#include "platform/FileCopy.h"
#include "platform/InternalPath.h"
#include "platform/StagedFile.h"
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
// a link) it is replaced, never written through (a file keeping its own permissions),
// and nothing is left beside it.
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
    // A file written over keeps its own permissions; a new file (or one in place of a
    // link) has the source's.
    const fs::perms kept = c.there == There::File ? fs::status(target).permissions() : fs::status(source).permissions();
    fileops::CopyReplacing(source, target, true, true);
    EXPECT_FALSE(fs::is_symlink(target)) << label;
    EXPECT_EQ(TempFolders::ReadFile(target), c.bytes) << label;
    EXPECT_EQ(fs::status(target).permissions(), kept) << label;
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

namespace {

// Runs `step` with `hook` between the steps of every replace, then takes the hook away.
template <typename Step>
void WithStepHook(std::function<void(std::string_view, const fs::path&)> hook, Step&& step) {
  fileops::SetReplaceStepHook(std::move(hook));
  try {
    step();
  } catch (...) {
    fileops::SetReplaceStepHook({});
    throw;
  }
  fileops::SetReplaceStepHook({});
}

// What a replace threw, as "<number>", or "none".
template <typename Step>
std::string Thrown(Step&& step) {
  try {
    step();
  } catch (const RuntimeError& e) {
    return std::to_string(e.Number());
  }
  return "none";
}

}  // namespace

// The copy every command's single copies go through (the packagers, the work copies, the
// lamp staging, the program's own files at start-up): over a file on a full disk it
// keeps that file whole, and over a link it replaces the link, never the file it leads to.
TEST(ReplaceFile, ASingleCopyKeepsTheOriginalOnAFullDiskAndNeverWritesThroughALink) {
  TempFolders t;
  const fs::path big = t.Root() / "Big.bin", target = t.Root() / "Dest" / "Tile.bin";
  const fs::path victim = t.Root() / "Outside" / "victim.bin";
  TempFolders::WriteFile(big, std::string(2 << 20, 'n'));
  TempFolders::WriteFile(target, kOld);
  TempFolders::WriteFile(victim, "victim");
  const int outcome = testsupport::InChildWithFileSizeLimit(1 << 20, [&] {
    try {
      fileops::CopyFile(t.Internal("Big.bin"), t.Internal("Dest/Tile.bin"));
    } catch (const RuntimeError&) {
      return 0;  // the failure is reported
    }
    return 1;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(TempFolders::ReadFile(target), kOld) << "the original is whole";
  EXPECT_EQ(EntriesIn(target.parent_path()), 1u) << "no part of the new file is left";

  fs::remove(target);
  fs::create_symlink(victim, target);
  TempFolders::WriteFile(t.Root() / "Small.bin", "new");
  fileops::CopyFile(t.Internal("Small.bin"), t.Internal("Dest/Tile.bin"));
  EXPECT_EQ(TempFolders::ReadFile(victim), "victim");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(TempFolders::ReadFile(target), "new");
  // The same through the copy of a path value, which tells its failure instead.
  fs::remove(target);
  fs::create_symlink(victim, target);
  std::error_code ec;
  EXPECT_TRUE(paths::InternalPath(t.Internal("Big.bin")).CopyTo(paths::InternalPath(t.Internal("Dest/Tile.bin")), ec));
  EXPECT_EQ(TempFolders::ReadFile(victim), "victim");
  EXPECT_EQ(TempFolders::ReadFile(target).size(), size_t{2} << 20);
}

// A link put in place of the target, or of the new file's staged name, between two
// steps of a replace is never written through: the file outside keeps its bytes.
TEST(ReplaceFile, ALinkPutInPlaceBetweenTwoStepsIsNeverWrittenThrough) {
  enum class Swap { TargetAfterLook, StagedBeforeRename };
  struct Case {
    const char* what;
    Swap swap;
    bool hardLinked;  // the target has a second name (it is rewritten in place)
    bool named;       // the writer is handed a name to write, not a descriptor
  };
  for (const Case& c : {Case{"target, plain file", Swap::TargetAfterLook, false, false},
                        Case{"target, second hard link", Swap::TargetAfterLook, true, false},
                        Case{"target, second hard link, named writer", Swap::TargetAfterLook, true, true},
                        Case{"staged name", Swap::StagedBeforeRename, false, false},
                        Case{"staged name, named writer", Swap::StagedBeforeRename, false, true}}) {
    TempFolders t;
    const fs::path folder = t.Root() / "Folder", file = folder / "Scenario.bin", victim = t.Root() / "Out" / "v.bin";
    TempFolders::WriteFile(file, kOld);
    TempFolders::WriteFile(victim, "victim");
    if (c.hardLinked) fs::create_hard_link(file, t.Root() / "Second.bin");
    const std::string next(5000, 'w');
    const auto swap = [&](std::string_view step, const fs::path& path) {
      const bool now = c.swap == Swap::TargetAfterLook ? step == "looked" : step == "written";
      if (!now) return;
      std::error_code ec;
      fs::remove(path, ec);
      fs::create_symlink(victim, path);
    };
    const std::string thrown = Thrown([&] {
      WithStepHook(swap, [&] {
        if (c.named)
          fileops::ReplaceFile(file, [&](const fs::path& to) { TempFolders::WriteFile(to, next); });
        else
          fileops::ReplaceFileBytes(file, next);
      });
    });
    EXPECT_EQ(TempFolders::ReadFile(victim), "victim") << c.what;
    if (c.swap == Swap::StagedBeforeRename) {
      EXPECT_NE(thrown, "none") << c.what << ": a staged name that is no longer the new file is not put in place";
      if (!c.named) {
        EXPECT_EQ(TempFolders::ReadFile(file), kOld) << c.what;
      }
    } else if (c.hardLinked) {
      // The file looked at is the one rewritten: its other name sees the new bytes.
      EXPECT_EQ(thrown, "none") << c.what;
      EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Second.bin"), next) << c.what;
    } else {
      EXPECT_EQ(thrown, "none") << c.what;
      EXPECT_FALSE(fs::is_symlink(file)) << c.what;
      EXPECT_EQ(TempFolders::ReadFile(file), next) << c.what;
    }
  }
}

// A link at the target of a save is replaced by the new file, whether the writer is
// handed a descriptor or a name: the file it led to keeps its bytes.
TEST(ReplaceFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  TempFolders t;
  const fs::path victim = t.Root() / "Out" / "v.bin", file = t.Root() / "F" / "Saved.xml";
  TempFolders::WriteFile(victim, "victim");
  fs::create_directories(file.parent_path());
  for (bool named : {false, true}) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::create_symlink(victim, file);
    if (named)
      fileops::ReplaceFile(file, [](const fs::path& to) { TempFolders::WriteFile(to, "named"); });
    else
      fileops::ReplaceFileBytes(file, "bytes");
    EXPECT_FALSE(fs::is_symlink(file)) << named;
    EXPECT_EQ(TempFolders::ReadFile(file), named ? "named" : "bytes");
    EXPECT_EQ(TempFolders::ReadFile(victim), "victim") << named;
    EXPECT_EQ(EntriesIn(file.parent_path()), 1u) << named << ": no staged file or folder is left";
  }
}

// A save killed part way leaves its staged file beside the untouched original; the next
// write of a later run into that folder removes it (and the private folder a named
// writer's save leaves), and nothing the program did not make: a link of that form, a
// file of another form, a staged file of the running program itself.
TEST(ReplaceFile, StagedFilesLeftByAKilledSaveGoAtTheNextWriteThere) {
  TempFolders t;
  const fs::path folder = t.Root() / "Loco", file = folder / "Loco.bin", victim = t.Root() / "Out" / "v.bin";
  TempFolders::WriteFile(file, kOld);
  TempFolders::WriteFile(victim, "victim");
  for (bool named : {false, true}) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      fileops::SetReplaceStepHook([](std::string_view step, const fs::path&) {
        if (step == "written") ::raise(SIGKILL);
      });
      if (named)
        fileops::ReplaceFile(file, [](const fs::path& to) { TempFolders::WriteFile(to, std::string(3 << 20, 'k')); });
      else
        fileops::ReplaceFileBytes(file, std::string(3 << 20, 'k'));
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << named;
  }
  EXPECT_EQ(EntriesIn(folder), 3u) << "the original and what each killed save left";
  EXPECT_EQ(TempFolders::ReadFile(file), kOld);
  // Not the program's own: a link and a file with a name of another form.
  fs::create_symlink(victim, folder / "Link.bin.veldane-new-abc123");
  TempFolders::WriteFile(folder / "Notes.veldane-new.txt", "notes");
  TempFolders::WriteFile(folder / "Loco.bin.veldane-new-abc", "notes");

  // A later run: it started after all of that.
  fileops::SetRunStartForTests(std::time(nullptr) + 2);
  TempFolders::WriteFile(folder / "Own.bin.veldane-new", "this run's");  // (the clock says it is older)
  fs::last_write_time(folder / "Own.bin.veldane-new", fs::file_time_type::clock::now() + std::chrono::hours(1));
  fileops::ReplaceFileBytes(folder / "Other.bin", "other");
  fileops::SetRunStartForTests(0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Link.bin.veldane-new-abc123", "Loco.bin", "Loco.bin.veldane-new-abc",
                                            "Notes.veldane-new.txt", "Other.bin", "Own.bin.veldane-new"}));
  EXPECT_EQ(TempFolders::ReadFile(file), kOld);
  EXPECT_EQ(TempFolders::ReadFile(victim), "victim");
}

// The names the program stages under have one form it knows; others are not its own.
TEST(ReplaceFile, StagedNamesHaveOneForm) {
  for (const char* name : {"Loco.bin.veldane-new", "Loco.bin.veldane-new-ZhbY7R", ".Loco.bin.veldane-new-aaaaaa"})
    EXPECT_TRUE(fileops::IsStagedName(name)) << name;
  for (const char* name : {"Loco.bin", "Loco.bin.ZhbYtR", ".veldane-new", "Loco.bin.veldane-new-ab", "a.veldane-new-abc12!",
                           "a.veldane-new-abcdefg", "a.veldane-newer"})
    EXPECT_FALSE(fileops::IsStagedName(name)) << name;
  EXPECT_EQ(fileops::StagingNameOf("Loco.bin"), "Loco.bin.veldane-new");
}

// A file marked read-only (its owner's write permission off) in a folder the user may
// write to is refused by every writer with Permission denied (70), whoever runs the
// program (an administrator's writes pass the mark by): its bytes and mark stay, and
// nothing is left beside it.
TEST(ReplaceFile, AFileMarkedReadOnlyIsRefusedByEveryWriter) {
  TempFolders t;
  const fs::path source = t.Root() / "source.bin";
  TempFolders::WriteFile(source, "new bytes");
  struct Case {
    const char* writer;
    std::function<void(const fs::path&)> write;
  };
  const std::vector<Case> cases{
      {"ReplaceFileBytes", [](const fs::path& to) { fileops::ReplaceFileBytes(to, "new bytes"); }},
      {"ReplaceFile", [](const fs::path& to) {
         fileops::ReplaceFile(to, [](const fs::path& at) { TempFolders::WriteFile(at, "new bytes"); });
       }},
      {"CopyReplacing", [&source](const fs::path& to) { fileops::CopyReplacing(source, to); }},
  };
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const fs::path folder = t.Root() / c.writer;
    const fs::path target = folder / "Locked.bin";
    TempFolders::WriteFile(target, kOld);
    fs::permissions(target, readOnly);
    EXPECT_EQ(Thrown([&] { c.write(target); }), "70");
    EXPECT_EQ(TempFolders::ReadFile(target), kOld);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, readOnly);
    EXPECT_EQ(EntriesIn(folder), 1u);
    // Marked writable again, it is replaced as any file.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Thrown([&] { c.write(target); }), "none");
    EXPECT_EQ(TempFolders::ReadFile(target), "new bytes");
  }
}
