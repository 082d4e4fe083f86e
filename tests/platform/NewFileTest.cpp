// A new file is made whole under a staged name before it takes its own, so a writer ended
// part way (a kill, a crash) leaves nothing under that name, and the next write into the
// folder clears what it left; a file replaced keeps its permissions and owner; a failed
// write names its file and the system's reason; a save reaches the disk before it takes
// the old file's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/FileCopy.h"
#include "platform/FileOps.h"
#include "platform/FileOpsSync.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/StagedFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolders.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `write` in a child process whose files may grow to 1 MB: a write past that ends
// the child there and then (SIGXFSZ), as a kill in the middle of the write would. True
// when the child was ended so.
bool EndedMidWrite(const std::function<void()>& write) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    ::getrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = 0;  // no core file
    ::setrlimit(RLIMIT_CORE, &limit);
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1 << 20;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      write();
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// What a write threw, or empty.
template <typename Write>
std::string Thrown(Write&& write) {
  try {
    write();
  } catch (const RuntimeError& e) {
    return e.Description();
  }
  return {};
}

mode_t Modes(const fs::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// Every writer of a new file: a save, a single copy, the batch's copies (to a name found
// free, through a replace or an exclusive create) and an extracted entry.
TEST(NewFile, AWriterEndedPartWayLeavesNothingUnderTheNewName) {
  TempFolders t;
  const std::string big(3 << 20, 'k');
  const fs::path source = t.Root() / "Source" / "Loco.bin", zip = t.Root() / "In" / "Loco.ap";
  TempFolders::WriteFile(source, big);
  WriteZip(zip, {{.name = "Loco.bin", .bytes = big}});
  struct Case {
    const char* writer;
    std::function<void(const fs::path& target)> write;
  };
  const std::vector<Case> cases{
      {"ReplaceFileBytes", [&](const fs::path& to) { fileops::ReplaceFileBytes(to, big); }},
      {"CopyFile", [&](const fs::path& to) { fileops::CopyFile(paths::ToInternal(source), paths::ToInternal(to)); }},
      {"CopyReplacing", [&](const fs::path& to) { fileops::CopyReplacing(source, to, true, false); }},
      {"CopyReplacing found free", [&](const fs::path& to) { fileops::CopyReplacing(source, to, true, true); }},
      {"CopyToFreeName",
       [&](const fs::path& to) { fileops::CopyToFreeName(source, to, true, paths::StampOfFolder(to)); }},
      {"extraction",
       [&](const fs::path& to) {
         auto a = archive::Archive::Create(archive::Backend::ZipLibrary);
         std::string reason;
         if (a->Open(paths::ToInternal(zip), reason)) a->Extract({0}, paths::ToInternal(to.parent_path()), {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const fs::path folder = t.Root() / c.writer, target = folder / "Loco.bin";
    fs::create_directories(folder);
    ASSERT_TRUE(EndedMidWrite([&] { c.write(target); }));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "a part of the file under its name";
    const std::vector<std::string> left = NamesIn(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(fileops::IsStagedName(left[0])) << left[0];
    // A later run's next write into the folder removes what was left.
    fileops::SetRunStartForTests(std::time(nullptr) + 2);
    fileops::ReplaceFileBytes(folder / "Other.bin", "other");
    fileops::SetRunStartForTests(0);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Other.bin"});
    // Not ended, the writer makes the whole file under its name, and nothing beside it.
    c.write(target);
    EXPECT_EQ(fs::file_size(target), big.size());
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"Loco.bin", "Other.bin"}));
  }
}

// A file copied or saved over keeps its own permissions and owner (a private file stays
// private; the set-group-ID bit stays, which a change of owner after the permissions
// would clear); a new copy takes the source's permissions.
TEST(NewFile, AFileWrittenOverKeepsItsPermissionsAndOwner) {
  TempFolders t;
  const fs::path source = t.Root() / "Source.bin", folder = t.Root() / "F";
  TempFolders::WriteFile(source, "new bytes");
  fs::permissions(source, static_cast<fs::perms>(0644));
  const bool administrator = ::geteuid() == 0;
  // (An administrator gives the file to another user and group; anyone may set the bit
  // on a file of their own group.)
  const uid_t owner = administrator ? 1 : ::geteuid();
  const gid_t group = administrator ? 1 : ::getegid();
  struct Case {
    const char* writer;
    mode_t modes;
    std::function<void(const fs::path&)> write;
  };
  const std::vector<Case> cases{
      {"CopyFile over a private file", 0600,
       [&](const fs::path& to) { fileops::CopyFile(paths::ToInternal(source), paths::ToInternal(to)); }},
      {"CopyFile over a set-group-ID file", 02750,
       [&](const fs::path& to) { fileops::CopyFile(paths::ToInternal(source), paths::ToInternal(to)); }},
      {"ReplaceFileBytes over a set-group-ID file", 02750,
       [](const fs::path& to) { fileops::ReplaceFileBytes(to, "new bytes"); }},
      {"ReplaceFile over a private file", 0600,
       [](const fs::path& to) {
         fileops::ReplaceFile(to, [](const fs::path& at) { TempFolders::WriteFile(at, "new bytes"); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const fs::path target = folder / (std::string(c.writer) + ".bin");
    TempFolders::WriteFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.modes), 0);
    c.write(target);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(TempFolders::ReadFile(target), "new bytes");
    EXPECT_EQ(st.st_mode & 07777, c.modes);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
  }
  const fs::path fresh = folder / "Fresh.bin";
  fs::permissions(source, static_cast<fs::perms>(0640));
  fileops::CopyFile(paths::ToInternal(source), paths::ToInternal(fresh));
  EXPECT_EQ(Modes(fresh), 0640u);
}

// A write that fails names the file it could not write and the system's reason: on a
// full disk, and when the new file's staged name was taken over by a link before it
// could take its place.
TEST(NewFile, AFailedWriteNamesTheFileAndTheReason) {
  TempFolders t;
  const fs::path folder = t.Root() / "F", source = t.Root() / "Big.bin";
  TempFolders::WriteFile(source, std::string(2 << 20, 'b'));
  struct Case {
    const char* writer;
    std::function<void(const fs::path&)> write;
  };
  const std::vector<Case> cases{
      {"ReplaceFileBytes", [](const fs::path& to) { fileops::ReplaceFileBytes(to, std::string(2 << 20, 'n')); }},
      {"CopyReplacing", [&](const fs::path& to) { fileops::CopyReplacing(source, to); }},
      {"CopyToFreeName",
       [&](const fs::path& to) { fileops::CopyToFreeName(source, to, false, paths::StampOfFolder(to)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const fs::path target = folder / (std::string(c.writer) + ".bin");
    fs::create_directories(folder);
    const int outcome = testsupport::InChildWithFileSizeLimit(1 << 20, [&] {
      const std::string told = Thrown([&] { c.write(target); });
      return (told.find(target.filename().string()) != std::string::npos ? 0 : 1) +
             (told.find("File too large") != std::string::npos ? 0 : 2);
    });
    EXPECT_EQ(outcome, 0) << "1: the file is not named, 2: no reason";
  }
  // The staged name taken over by a link just before the rename.
  const fs::path file = folder / "Raced.bin", victim = t.Root() / "Out" / "victim.bin";
  TempFolders::WriteFile(file, "old");
  TempFolders::WriteFile(victim, "victim");
  fileops::SetReplaceStepHook([&](std::string_view step, const fs::path& path) {
    if (step != "written") return;
    fs::remove(path);
    fs::create_symlink(victim, path);
  });
  const std::string told = Thrown([&] { fileops::ReplaceFileBytes(file, "new"); });
  fileops::SetReplaceStepHook({});
  EXPECT_NE(told.find("Raced.bin"), std::string::npos) << told;
  EXPECT_NE(told.find(std::error_code(ESTALE, std::generic_category()).message()), std::string::npos) << told;
  EXPECT_EQ(TempFolders::ReadFile(file), "old");
  EXPECT_EQ(TempFolders::ReadFile(victim), "victim");
}

// A save is flushed to the disk before it takes its name, and its folder after; the
// files of a command that writes many are flushed together when its batch ends, each
// once.
TEST(NewFile, ASaveReachesTheDiskBeforeItReplacesTheOldFile) {
  TempFolders t;
  const fs::path folder = t.Root() / "F", source = t.Root() / "Source.bin";
  TempFolders::WriteFile(folder / "Saved.bin", "old");
  TempFolders::WriteFile(source, "copied");
  fileops::SyncCounts before = fileops::SyncedSoFar();
  fileops::ReplaceFileBytes(folder / "Saved.bin", "new");
  fileops::SyncCounts after = fileops::SyncedSoFar();
  EXPECT_EQ(after.files - before.files, 1);
  EXPECT_EQ(after.folders - before.folders, 1);

  // Many copies in a batch: nothing flushed until the batch ends, then each file once
  // and their folder once.
  before = fileops::SyncedSoFar();
  {
    const fileops::SyncBatch batch;
    for (int i = 0; i < 40; ++i) fileops::CopyReplacing(source, folder / ("Copy" + std::to_string(i) + ".bin"));
    EXPECT_EQ(fileops::SyncedSoFar().files, before.files);
  }
  fileops::FinishSyncs();
  after = fileops::SyncedSoFar();
  EXPECT_EQ(after.files - before.files, 40);
  EXPECT_EQ(after.folders - before.folders, 1);
  // A single save within a batch is flushed at once all the same.
  before = fileops::SyncedSoFar();
  {
    const fileops::SyncBatch batch;
    fileops::ReplaceFileBytes(folder / "Saved.bin", "newer");
    EXPECT_EQ(fileops::SyncedSoFar().files - before.files, 1);
  }
  fileops::FinishSyncs();
  EXPECT_EQ(fileops::SyncedSoFar().files - before.files, 1);
}

// Many new files flushed with one flush of their file system (found through their
// folders): a file whose flush fails is named, in whichever folder it lies.
TEST(NewFile, AManyFileFlushNamesTheFileWhoseFlushFailed) {
  TempFolders t;
  const fs::path source = t.Root() / "Source.bin";
  TempFolders::WriteFile(source, "copied");
  fs::create_directories(t.Root() / "A");
  fs::create_directories(t.Root() / "B");
  fileops::SetFlushSeamForTests([](const fs::path& path, bool folder) {
    return !folder && path.filename() == "Copy37.bin" ? EIO : 0;
  });
  std::vector<fileops::FlushFailure> failed;
  {
    const fileops::SyncBatch batch;
    for (int i = 0; i < 40; ++i)
      fileops::CopyReplacing(source, t.Root() / (i % 2 ? "A" : "B") / ("Copy" + std::to_string(i) + ".bin"));
    failed = fileops::FlushNoted();
  }
  fileops::SetFlushSeamForTests(nullptr);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].path, t.Root() / "A" / "Copy37.bin");
  EXPECT_EQ(failed[0].err, EIO);
}
