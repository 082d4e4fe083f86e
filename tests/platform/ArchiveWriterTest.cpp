// Writing zip archives: entry names from the base folder, full paths and wildcards, the
// split set and what 7-Zip makes of it, and that a stopped or failed add leaves the
// archive as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/StagedFile.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// Gives the entry names sorted, so tests can compare them whatever order the archive stores them
// in. If the archive does not open, the list holds one item, the reason in angle brackets, so a
// failed comparison prints the cause.
std::vector<std::string> Names(const std::string& archivePath, archive::Backend backend) {
  auto a = archive::Archive::Create(backend);
  std::string reason;
  if (!a->Open(archivePath, reason)) return {"<" + reason + ">"};
  std::vector<std::string> names;
  for (const archive::Entry& e : a->Entries()) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// The same seed gives the same bytes, and random bytes hardly compress, so an entry stays about as
// large as its file.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Each test gets its own folder tree: A\B holds two files and the folder C, which holds two more.
// Adding A\B whole therefore makes six entries, two folders and four files; tests rely on that
// count.
class ArchiveWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    TempFolders::WriteFile(folders_.Root() / "A/B/f.txt", "f");
    TempFolders::WriteFile(folders_.Root() / "A/B/g.bin", "g");
    TempFolders::WriteFile(folders_.Root() / "A/B/C/h.bin", "h");
    TempFolders::WriteFile(folders_.Root() / "A/B/C/i.txt", "i");
  }
  std::string In(const std::string& relative) const { return folders_.Internal(relative); }
  TempFolders folders_;
};

TEST_F(ArchiveWriter, NamesFollowTheBaseFolderFullPathSubfoldersAndWildcard) {
  struct Case {
    const char* what;
    const char* base;  // below the root; "" none
    bool folder;       // add the folder A\B, else the files f.txt and C\h.bin
    archive::AddOptions options;
    std::vector<std::string> names;
  };
  // For "Z:\tmp\x\A", cutting after the first "\" leaves "tmp\x\A", and dropping the last
  // character leaves "tmp\x\". That works only because the folder's name is a single letter.
  std::string rootName = In("A");  // the root without its drive, with a closing "\"
  rootName = rootName.substr(rootName.find('\\') + 1);
  rootName.pop_back();
  // Expected names stand in byte order, as Names sorts them: "B\C\" comes before "B\f.txt" since
  // capitals sort before small letters. With a wildcard no folder entries are expected.
  const Case cases[] = {
      {"files below the base", "A", false, {}, {"B\\C\\h.bin", "B\\f.txt"}},
      {"files outside any base", "", false, {}, {"f.txt", "h.bin"}},
      {"full path, drive and root gone", "A", false, {.fullPath = true},
       {rootName + "A\\B\\C\\h.bin", rootName + "A\\B\\f.txt"}},
      {"folder below the base", "A", true, {},
       {"B\\", "B\\C\\", "B\\C\\h.bin", "B\\C\\i.txt", "B\\f.txt", "B\\g.bin"}},
      {"folder without subfolders", "A", true, {.subfolders = false}, {"B\\", "B\\f.txt", "B\\g.bin"}},
      {"wildcard", "A", true, {.wildcard = "*.BIN"}, {"B\\C\\h.bin", "B\\g.bin"}},
      {"wildcard without subfolders", "A", true, {.subfolders = false, .wildcard = "*.bin"}, {"B\\g.bin"}},
  };
  // Every case writes to the same out.zip, so the exact comparison also shows that Create starts
  // afresh and keeps no entries of the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zip = In("out.zip");
    archive::ZipWriter w;
    w.Create(zip);
    if (*c.base) w.SetBaseFolder(In(c.base));
    const archive::AddResult r = c.folder ? w.AddFolder(In("A/B"), c.options)
                                          : w.AddFiles({In("A/B/f.txt"), In("A/B/C/h.bin")}, c.options);
    EXPECT_TRUE(r.Complete()) << r.reason;
    EXPECT_EQ(Names(zip, archive::Backend::ZipLibrary), c.names);
  }
}

TEST_F(ArchiveWriter, EveryLevelWritesWhatSevenZipReadsAndAddingAgainReplacesTheEntry) {
  const std::string zip = In("levels.zip");
  for (int level : {0, 1, 6, 9, -1}) {
    archive::ZipWriter w;
    w.Create(zip);
    w.SetBaseFolder(In("A"));
    ASSERT_TRUE(w.AddFolder(In("A/B"), {.level = level}).Complete());
    // The writer keeps its base folder, so this file is again "B\f.txt". Six entries must remain;
    // seven would mean a second entry of that name.
    ASSERT_TRUE(w.AddFiles({In("A/B/f.txt")}, {.level = level}).Complete());  // the same name again
    EXPECT_EQ(Names(zip, archive::Backend::ZipLibrary).size(), 6u) << level;
    // Without 7za the level is still checked through the zip library above.
    if (process::Find7za().empty()) continue;
    EXPECT_EQ(process::Run("7za t " + ("\"" + paths::ToNative(zip).string() + "\""), {.captureOutput = true}).exitCode,
              0)
        << level;
  }
}

TEST_F(ArchiveWriter, AStoppedOrFailedAddLeavesTheArchiveAsItWasAndNoPartialFile) {
  const std::string zip = In("keep.zip");
  archive::ZipWriter w;
  w.Create(zip);
  w.SetBaseFolder(In("A"));
  ASSERT_TRUE(w.AddFiles({In("A/B/f.txt")}, {}).Complete());
  const std::string before = TempFolders::ReadFile(paths::ToNative(zip));

  std::vector<std::string> heard;
  // The first call sees a size of 1 and goes on; the second sees 2 and returns false, which stops
  // the add. Exactly two names heard shows that nothing more is offered after the stop.
  archive::AddOptions stopAtSecond{.onAdd = [&](const std::string& name) {
    heard.push_back(name);
    return heard.size() < 2;
  }};
  const archive::AddResult stopped = w.AddFolder(In("A/B/C"), stopAtSecond);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(TempFolders::ReadFile(paths::ToNative(zip)), before);

  // A new archive over it that cannot be written (a missing file) names the file and
  // keeps the earlier archive.
  w.Create(zip);
  const archive::AddResult missing = w.AddFiles({In("A/none.txt"), zip}, {});
  // An assert, since the next lines index both failures. They are expected in the order the files
  // were given.
  ASSERT_EQ(missing.failed.size(), 2u);
  EXPECT_EQ(missing.failed[0].reason, "the file does not exist");
  EXPECT_EQ(missing.failed[1].reason, "it is the archive itself");
  EXPECT_EQ(TempFolders::ReadFile(paths::ToNative(zip)), before);
  std::vector<std::string> left;
  // Only files directly in the root count, so the folder A is passed over while a leftover partial
  // archive beside keep.zip would be listed.
  for (const auto& e : fs::directory_iterator(folders_.Root()))
    if (e.is_regular_file()) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"keep.zip"}));
}

// A child process writing an archive is killed (kill -9) as libzip takes in its third
// file: the unfinished new archive beside the old one has the program's staged form of
// name, and the next write in that folder (a later run) removes it.
TEST_F(ArchiveWriter, AKilledWriteLeavesAStagedFileThatTheNextWriteThereRemoves) {
  for (unsigned i = 0; i < 5; ++i)
    TempFolders::WriteFile(folders_.Root() / "K" / ("f" + std::to_string(i) + ".bin"), Noise(200000, i));
  const fs::path out = folders_.Root() / "Z";
  fs::create_directories(out);
  const std::string zip = paths::ToInternal(out / "out.zip");
  TempFolders::WriteFile(out / "out.zip", "");
  const auto namesIn = [&out] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  // The child inherits whatever stdio still holds unwritten and could print it a second time, so
  // the buffers are emptied before the fork.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    archive::ZipWriter w;
    w.Create(zip);
    int heard = 0;
    archive::AddOptions killAtThird{.onAdd = [&heard](const std::string&) {
      // SIGKILL cannot be caught, so no destructor or cleanup in the child gets to remove the
      // unfinished archive.
      if (++heard == 3) ::raise(SIGKILL);
      return true;
    }};
    // This returns only if the kill never came. The child then leaves with code 3 without running
    // the remaining tests, and the parent's signal check fails showing the status.
    w.AddFolder(In("K"), killAtThird);
    ::_exit(3);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended otherwise: " << status;
  const std::vector<std::string> left = namesIn();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], "out.zip");
  EXPECT_TRUE(fileops::IsStagedName(left[1])) << left[1];
  EXPECT_EQ(TempFolders::ReadFile(out / "out.zip"), "");  // the old file as it was

  // Moves the start of the run two seconds ahead, so the file the child has just left counts as
  // one from an earlier run.
  fileops::SetRunStartForTests(std::time(nullptr) + 2);
  archive::ZipWriter next;
  next.Create(zip);
  const archive::AddResult r = next.AddFiles({In("A/B/f.txt")}, {});
  // Put back before the checks, so that the shifted start does not reach later tests.
  fileops::SetRunStartForTests(0);
  EXPECT_TRUE(r.Complete()) << r.reason;
  EXPECT_EQ(namesIn(), std::vector<std::string>{"out.zip"});
  // No base folder was set on this writer, so the entry has the bare file name.
  EXPECT_EQ(Names(zip, archive::Backend::ZipLibrary), std::vector<std::string>{"f.txt"});
}

TEST_F(ArchiveWriter, ASplitSetHasPartsOfTheSizeAskedAndSevenZipTestsItClean) {
  for (int i = 0; i < 5; ++i) TempFolders::WriteFile(folders_.Root() / "Big" / ("n" + std::to_string(i) + ".dat"), Noise(50000, i));
  const std::string zip = In("set/big.zip");
  fs::create_directories(folders_.Root() / "set");
  // The new set ends at big.z03, so this older part must be gone afterwards; the list of parts
  // below would show it.
  TempFolders::WriteFile(folders_.Root() / "set/big.z04", "an earlier set's last part");
  archive::ZipWriter w;
  w.Create(zip, 1000);  // raised to the smallest part
  EXPECT_EQ(w.PartSize(), archive::kMinimumPartSize);
  w.SetBaseFolder(In(""));
  // Level 0 stores the bytes as they are: 5 files of 50000 make 250000 bytes plus headers, which
  // spread over four parts of the smallest size.
  ASSERT_TRUE(w.AddFolder(In("Big"), {.level = 0}).Complete());
  std::vector<std::string> parts;
  for (const auto& e : fs::directory_iterator(folders_.Root() / "set")) {
    parts.push_back(e.path().filename().string());
    EXPECT_LE(fs::file_size(e.path()), static_cast<uintmax_t>(archive::kMinimumPartSize)) << e.path();
  }
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::string>{"big.z01", "big.z02", "big.z03", "big.zip"}));
  // These four bytes are the marker a split zip set begins with, in its first part.
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "set/big.z01").substr(0, 4), "PK\x07\x08");
  // The checks above have already run by now; only those that need 7za are left out.
  if (process::Find7za().empty()) GTEST_SKIP() << "7za is not installed";
  EXPECT_EQ(process::Run("7za t \"" + paths::ToNative(zip).string() + "\"", {.captureOutput = true}).exitCode, 0);
  EXPECT_EQ(Names(zip, archive::Backend::SevenZip),
            (std::vector<std::string>{"Big\\", "Big\\n0.dat", "Big\\n1.dat", "Big\\n2.dat", "Big\\n3.dat", "Big\\n4.dat"}));
}

}  // namespace
