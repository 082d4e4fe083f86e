// The copying walk that packages and staging folders are made with: nothing reached
// through a link comes in, no link loop is entered, each link is named once, and a file
// it replaces survives a copy that fails.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/TreeWalk.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

class TreeWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    TempFolders::WriteFile(Route() / "a.txt", "own a");
    TempFolders::WriteFile(Route() / "Sub" / "b.txt", "own b");
    TempFolders::WriteFile(Outside() / "private.txt", "private");
    TempFolders::WriteFile(Outside() / "Deep" / "more.txt", "private too");
    fs::create_directory_symlink(Outside(), Route() / "ext");            // a folder outside
    fs::create_directory_symlink(".", Route() / "self");                 // a loop
    fs::create_directory_symlink("..", Route() / "Sub" / "up");          // a loop from below
    fs::create_symlink(Outside() / "private.txt", Route() / "Sub" / "secret.txt");  // a file outside
    fs::create_symlink(t.Root() / "nowhere", Route() / "gone");          // leads nowhere
  }
  fs::path Route() const { return t.Root() / "Route"; }
  fs::path Outside() const { return t.Root() / "Outside"; }
  paths::InternalPath In(const fs::path& native) const { return paths::InternalPath::FromNative(native); }

  // Every entry below `folder`, links not followed: its path and what it is.
  static std::map<std::string, std::string> Entries(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string kind = e.is_symlink() ? "link" : e.is_directory() ? "folder" : TempFolders::ReadFile(e.path());
      found[e.path().lexically_relative(folder).generic_string()] = kind;
    }
    return found;
  }

  TempFolders t;
};

const std::set<std::string> kLinks{"ext", "self", "Sub/up", "Sub/secret.txt", "gone"};

std::set<std::string> Relative(const std::vector<paths::InternalPath>& links, const fs::path& root) {
  std::set<std::string> names;
  for (const paths::InternalPath& link : links)
    names.insert(fs::path(paths::DisplayText(link.Text())).lexically_relative(root).generic_string());
  return names;
}


// A route holding links out of itself and back into itself: the package gets its own
// files only, no link, and every link is named once.
TEST_F(TreeWalk, ACopyTakesNothingThroughALinkAndNamesEachLinkOnce) {
  const fs::path package = t.Root() / "Package" / "Route";
  const paths::TreeCopy copy = paths::CopyTree(In(Route()), In(package));
  EXPECT_EQ(Entries(package), (std::map<std::string, std::string>{{"a.txt", "own a"}, {"Sub", "folder"}, {"Sub/b.txt", "own b"}}));
  EXPECT_EQ(copy.files, 2);
  EXPECT_TRUE(copy.failure.empty()) << copy.failure;
  EXPECT_EQ(copy.links.size(), kLinks.size());
  EXPECT_EQ(Relative(copy.links, Route()), kLinks);

  const std::string told = paths::LinksLeftOut(copy.links, "packed");
  for (const std::string& link : kLinks) {
    const std::string line = "not packed: " + (Route() / link).string() + " is a link";
    const size_t at = told.find(line);
    EXPECT_NE(at, std::string::npos) << told;
    EXPECT_EQ(told.find(line, at + 1), std::string::npos) << "named once: " << told;
  }
  EXPECT_EQ(told.find(":\\"), std::string::npos) << "shown as a person reads it here: " << told;
  const std::string two = paths::LinksLeftOut(copy.links, "packed", 2);
  EXPECT_TRUE(two.ends_with("\r\n… and 3 more links.")) << two;
  EXPECT_EQ(two.find("not packed", two.find("not packed", two.find("not packed") + 1) + 1), std::string::npos) << two;
}

// The walk enters each real folder once, parents first, and a visit may drop a folder
// or end the walk.
TEST_F(TreeWalk, TheWalkVisitsEachFolderOnceAndAVisitMayDropOrEnd) {
  TempFolders::WriteFile(Route() / "Skip" / "c.txt", "c");
  std::vector<std::string> visited;
  const paths::TreeWalkResult all = paths::WalkTree(In(Route()), [&](paths::WalkedFolder& f) {
    visited.push_back(f.native.lexically_relative(Route()).generic_string());
    for (const std::string& name : f.files) EXPECT_NE(name, "secret.txt");
    std::erase(f.folders, "Skip");
    return true;
  });
  EXPECT_EQ(visited, (std::vector<std::string>{".", "Sub"}));
  EXPECT_FALSE(all.ended);
  EXPECT_EQ(Relative(all.links, Route()), kLinks);

  visited.clear();
  const paths::TreeWalkResult ended = paths::WalkTree(In(Route()), [&](paths::WalkedFolder& f) {
    visited.push_back(f.path.FileName());
    return false;
  });
  EXPECT_TRUE(ended.ended);
  EXPECT_EQ(visited.size(), 1u);

  const paths::TreeWalkResult missing = paths::WalkTree(In(t.Root() / "Missing"), [](paths::WalkedFolder&) { return true; });
  EXPECT_FALSE(missing.unreadable.Empty());
  EXPECT_TRUE(missing.why);
}

// What the copy meets in its target: a link in the way is replaced, never written
// through; a file of the same name in another letter case is replaced; a copy into the
// folder's own tree is refused before anything is made.
TEST_F(TreeWalk, LinksInTheTargetAreReplacedAndACopyIntoItselfIsRefused) {
  const fs::path package = t.Root() / "Package";
  TempFolders::WriteFile(Outside() / "victim.txt", "victim");
  fs::create_directories(package);
  fs::create_symlink(Outside() / "victim.txt", package / "a.txt");
  fs::create_directory_symlink(Outside() / "Deep", package / "Sub");
  TempFolders::WriteFile(package / "Other" / "B.TXT", "old");
  TempFolders::WriteFile(Route() / "Other" / "b.txt", "new");

  const paths::TreeCopy copy = paths::CopyTree(In(Route()), In(package));
  EXPECT_TRUE(copy.failure.empty()) << copy.failure;
  EXPECT_EQ(TempFolders::ReadFile(Outside() / "victim.txt"), "victim");
  EXPECT_FALSE(fs::exists(Outside() / "Deep" / "b.txt"));
  EXPECT_EQ(Entries(package), (std::map<std::string, std::string>{{"a.txt", "own a"},
                                                                  {"Sub", "folder"},
                                                                  {"Sub/b.txt", "own b"},
                                                                  {"Other", "folder"},
                                                                  {"Other/B.TXT", "new"}}));

  const paths::TreeCopy into = paths::CopyTree(In(Route()), In(Route() / "Sub" / "Copy"));
  EXPECT_NE(into.failure.find("cannot be copied into itself"), std::string::npos) << into.failure;
  EXPECT_FALSE(fs::exists(Route() / "Sub" / "Copy"));
}

// A copy over a file that fails part way (its disk full) leaves that file as it was and
// says so; a new file that fails is not left half made.
TEST_F(TreeWalk, AFileTheCopyWouldReplaceSurvivesAFullDisk) {
  const fs::path package = t.Root() / "Package";
  TempFolders::WriteFile(package / "a.txt", "the package's own 30 bytes....");
  TempFolders::WriteFile(Route() / "a.txt", std::string(2 << 20, 'n'));
  TempFolders::WriteFile(Route() / "Sub" / "b.txt", std::string(2 << 20, 'n'));
  const int failed = testsupport::InChildWithFileSizeLimit(1 << 20, [&] {
    const paths::TreeCopy copy = paths::CopyTree(In(Route()), In(package));
    return copy.failure.empty() ? 1 : copy.files == 0 ? 0 : 2;
  });
  EXPECT_EQ(failed, 0) << "both copies fail and the failure is told";
  EXPECT_EQ(TempFolders::ReadFile(package / "a.txt"), "the package's own 30 bytes....");
  EXPECT_FALSE(fs::exists(package / "Sub" / "b.txt"));
  EXPECT_EQ(Entries(package).size(), 2u) << "no staged file is left beside it";
}

// Where a package would read through a link that leads out of the folder it packs from:
// the first such link on the way is named, a folder link or a file link alike; a link to
// another place inside, a part not there (a wildcard) and a path not below the folder
// read nothing from outside.
TEST(LinkLeadingOut, NamesTheFirstLinkOnTheWayThatLeadsOutOfTheFolder) {
  TempFolders t;
  const fs::path sim = t.Root() / "RailWorks", outside = t.Root() / "Outside", assets = sim / "Assets";
  TempFolders::WriteFile(outside / "Evil/x.bin", "outside");
  TempFolders::WriteFile(outside / "Leak.bin", "outside");
  TempFolders::WriteFile(assets / "Kuju/Own/a.bin", "own");
  fs::create_directory_symlink(outside / "Evil", assets / "Kuju/Evil");
  fs::create_symlink(outside / "Leak.bin", assets / "Kuju/Leak.bin");
  fs::create_directory_symlink(assets / "Kuju/Own", assets / "Kuju/Inner");
  fs::create_directory_symlink(outside, assets / "Kuju/Inner2");
  struct Case {
    fs::path path;
    fs::path named;  // empty: none
  };
  const Case cases[] = {
      {assets / "Kuju/Evil/*.bin", assets / "Kuju/Evil"},
      {assets / "Kuju/Evil/x.bin", assets / "Kuju/Evil"},
      {assets / "Kuju/Evil/Deeper/y.bin", assets / "Kuju/Evil"},
      {assets / "Kuju/Leak.bin", assets / "Kuju/Leak.bin"},
      {assets / "Kuju/Inner/a.bin", {}},
      {assets / "Kuju/Inner/*.bin", {}},
      {assets / "Kuju/Inner2/Leak.bin", assets / "Kuju/Inner2"},
      {assets / "Kuju/Own/a.bin", {}},
      {assets / "Kuju/Missing/Evil/x.bin", {}},
      {outside / "Leak.bin", {}},
  };
  const std::string folder = paths::ToInternal(sim);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const paths::InternalPath named = paths::LinkLeadingOut(folder, paths::ToInternal(c.path));
    EXPECT_EQ(named.Empty() ? fs::path() : named.Native(), c.named);
  }
}

}  // namespace
