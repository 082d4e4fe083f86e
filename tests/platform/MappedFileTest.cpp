// A file read through its mapping: the view is the file's bytes; nothing is mapped for a
// missing, empty or non-regular file; a file cut short by another program while it is
// mapped reads as zeros past its new end and says it changed, where the system would end
// the program with a bus error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/MappedFile.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using fileops::MappedFile;

namespace {

TEST(MappedFile, ViewsTheFileOrNothing) {
  TempFolders t;
  const std::string bytes = "<gpx>" + std::string(10000, 'x') + "</gpx>";
  TempFolders::WriteFile(t.Root() / "track.gpx", bytes);
  TempFolders::WriteFile(t.Root() / "empty.gpx", "");
  fs::create_directories(t.Root() / "folder.gpx");
  {
    const MappedFile mapped((t.Root() / "track.gpx").string());
    ASSERT_TRUE(mapped.Mapped());
    EXPECT_EQ(mapped.View(), bytes);
    EXPECT_FALSE(mapped.Changed());
  }
  for (const char* name : {"missing.gpx", "empty.gpx", "folder.gpx"}) {
    const MappedFile mapped((t.Root() / name).string());
    EXPECT_FALSE(mapped.Mapped()) << name;
    EXPECT_TRUE(mapped.View().empty()) << name;
    EXPECT_FALSE(mapped.Changed()) << name;
  }
}

TEST(MappedFile, AFileCutShortWhileMappedReadsAsZerosAndSaysSo) {
  TempFolders t;
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::string bytes(static_cast<size_t>(4 * page), 'm');
  const fs::path file = t.Root() / "survey.gpx";
  TempFolders::WriteFile(file, bytes);
  const MappedFile mapped(file.string());
  ASSERT_TRUE(mapped.Mapped());
  // Another program cuts the file to a few bytes while it is read.
  ASSERT_EQ(::truncate(file.c_str(), 10), 0);
  const std::string_view view = mapped.View();
  ASSERT_EQ(view.size(), bytes.size());
  EXPECT_EQ(view.substr(0, 10), bytes.substr(0, 10));
  EXPECT_EQ(view[static_cast<size_t>(2 * page + 5)], '\0');
  EXPECT_EQ(view.back(), '\0');
  EXPECT_TRUE(mapped.Changed());
  // Another mapping of another file is not marked by it.
  TempFolders::WriteFile(t.Root() / "other.gpx", bytes);
  const MappedFile other((t.Root() / "other.gpx").string());
  EXPECT_EQ(other.View(), bytes);
  EXPECT_FALSE(other.Changed());
}

}  // namespace
