// The folder reader the scanners share: every entry of a folder once with the kind its
// listing tells, however many reads of the folder that takes, whether the folder is
// named or already open; a folder that does not open lists nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/FolderListing.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using fileops::EntryKind;
using fileops::FolderListing;

namespace {

// Every entry the listing hands out, with its kind; a name met twice fails.
std::map<std::string, EntryKind> Listed(FolderListing& listing) {
  std::map<std::string, EntryKind> listed;
  EntryKind kind;
  while (const char* name = listing.Next(kind)) EXPECT_TRUE(listed.emplace(name, kind).second) << name;
  // The end stays the end.
  EXPECT_EQ(listing.Next(kind), nullptr);
  return listed;
}

TEST(FolderListing, ListsEveryEntryOnceWithItsKindNamedOrOpen) {
  TempFolders t;
  const fs::path folder = t.Root() / "Many";
  // Names long enough that the folder takes several reads.
  std::map<std::string, EntryKind> expected{{".", EntryKind::Folder}, {"..", EntryKind::Folder}};
  for (int i = 0; i < 1500; ++i) {
    const std::string name = "a-file-name-long-enough-to-fill-the-listing-quickly-" + std::to_string(i) + ".bin";
    TempFolders::WriteFile(folder / name, "x");
    expected[name] = EntryKind::File;
  }
  fs::create_directory(folder / "Sub");
  expected["Sub"] = EntryKind::Folder;
  fs::create_symlink(folder / "Sub", folder / "link");
  expected["link"] = EntryKind::Link;

  struct Case {
    const char* name;
    int fd;  // -2: the folder named instead
  };
  const Case cases[] = {
      {"named", -2},
      {"already open", ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FolderListing listing = c.fd == -2 ? FolderListing(folder.string()) : FolderListing(c.fd);
    ASSERT_TRUE(listing.IsOpen());
    EXPECT_GE(listing.Fd(), 0);
    EXPECT_EQ(Listed(listing), expected);
    // Its entries are looked at relative to it.
    fileops::EntryFacts facts;
    ASSERT_TRUE(listing.Facts("link", facts));
    EXPECT_TRUE(facts.folder);
  }
}

TEST(FolderListing, AFolderThatDoesNotOpenListsNothing) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "file.txt", "x");
  struct Case {
    const char* name;
    FolderListing listing;
  };
  Case cases[] = {
      {"missing", FolderListing((t.Root() / "missing").string())},
      {"a file", FolderListing((t.Root() / "file.txt").string())},
      {"no folder open", FolderListing(-1)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.listing.IsOpen());
    EXPECT_EQ(c.listing.Fd(), -1);
    EntryKind kind;
    EXPECT_EQ(c.listing.Next(kind), nullptr);
    fileops::EntryFacts facts;
    EXPECT_FALSE(c.listing.Facts("file.txt", facts));
  }
}

}  // namespace
