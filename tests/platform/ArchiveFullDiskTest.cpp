// Both back-ends of the archive layer on a full disk: the same files are written and the
// others fail with the same reason, the system's word for a full disk, for the file cut
// short and for those after it. The disk is a small tmpfs, mounted over a folder in a
// mount namespace of its own (`unshare -rm`) in which this test program runs again,
// taking the part below; where no such namespace can be made the test is skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/batch/Process.h"
#include "support/TempFolders.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// Set in the run inside the namespace: the small disk's folder and the archive.
constexpr char kDiskVariable[] = "VELDANE_TEST_SMALL_DISK";
constexpr char kArchiveVariable[] = "VELDANE_TEST_SMALL_DISK_ARCHIVE";
constexpr int kNoNamespace = 77;

std::string Noise(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The part run on the small disk (128 KB): a small file, one of 200,000 bytes that
// cannot fit, and a small one after it.
void OnTheSmallDisk(const fs::path& disk, const fs::path& archiveFile) {
  const std::string full = RuntimeError(fileops::ErrorNumberOfErrno(ENOSPC)).Description();
  for (const archive::Backend backend : {archive::Backend::ZipLibrary, archive::Backend::SevenZip}) {
    const bool sevenZip = backend == archive::Backend::SevenZip;
    SCOPED_TRACE(sevenZip ? "7-Zip" : "libzip");
    if (sevenZip && process::Find7za().empty()) continue;
    const fs::path out = disk / "out";
    fs::remove_all(out);
    auto a = archive::Archive::Create(backend);
    std::string reason;
    ASSERT_TRUE(a->Open(paths::ToInternal(archiveFile), reason)) << reason;
    const archive::ExtractResult r = a->Extract({0, 1, 2}, paths::ToInternal(out), {});
    a->Close();
    EXPECT_EQ(r.written, 1);
    ASSERT_EQ(r.failed.size(), 2u);
    EXPECT_EQ(r.failed[0].name, "big.bin");
    EXPECT_EQ(r.failed[0].reason, full);
    EXPECT_EQ(r.failed[1].name, "z.txt");
    EXPECT_EQ(r.failed[1].reason, full);
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(out)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.txt"});
  }
}

}  // namespace

TEST(ArchiveFullDisk, BothBackEndsWriteTheSameFilesAndSayTheDiskIsFull) {
  if (const char* disk = std::getenv(kDiskVariable)) {  // the run inside the namespace
    OnTheSmallDisk(disk, std::getenv(kArchiveVariable));
    return;
  }
  TempFolders t;
  const fs::path disk = t.Root() / "disk", archiveFile = t.Root() / "in/full.ap";
  fs::create_directories(disk);
  WriteZip(archiveFile, {{.name = "a.txt", .bytes = "first"},
                         {.name = "big.bin", .bytes = Noise(200000)},
                         {.name = "z.txt", .bytes = "last"}});
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  ::setenv(kDiskVariable, disk.c_str(), 1);
  ::setenv(kArchiveVariable, archiveFile.c_str(), 1);
  const std::string line = "unshare -rm sh -c 'mount -t tmpfs -o size=128k tmpfs \"$0\" || exit " +
                           std::to_string(kNoNamespace) + "; exec \"$1\" --gtest_filter=" +
                           "ArchiveFullDisk.BothBackEndsWriteTheSameFilesAndSayTheDiskIsFull' '" + disk.string() +
                           "' '" + self + "' 2>&1";
  std::string said;
  FILE* run = ::popen(line.c_str(), "r");
  ASSERT_NE(run, nullptr);
  char piece[4096];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, run)) > 0;) said.append(piece, n);
  const int status = ::pclose(run);
  ::unsetenv(kDiskVariable);
  ::unsetenv(kArchiveVariable);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == kNoNamespace || (code != 0 && said.find("[==========]") == std::string::npos))
    GTEST_SKIP() << "no small disk can be mounted here: " << said;
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
}
