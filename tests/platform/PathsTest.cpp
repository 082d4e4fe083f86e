#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/FolderNames.h"
#include "platform/InternalPath.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

TEST(Paths, InternalAndNativeFormsMapBothWays) {
  EXPECT_EQ(paths::ToInternal(fs::path("/home/me/RailWorks")), "Z:\\home\\me\\RailWorks");
  EXPECT_EQ(paths::ToInternal(fs::path("/home/me/RailWorks/")), "Z:\\home\\me\\RailWorks");
  EXPECT_EQ(paths::ToInternal(fs::path("/")), "Z:\\");
  EXPECT_EQ(paths::ToInternal(fs::path("rel/x")), "rel\\x");
  EXPECT_EQ(paths::ToNative("Z:\\no\\such\\place").string(), "/no/such/place");
  EXPECT_EQ(paths::ToNative("\\no\\such").string(), "/no/such");
  EXPECT_EQ(paths::ToNative("z:\\").string(), "/");
  EXPECT_EQ(paths::ToNative("Z:\\no\\\\double\\").string(), "/no/double");
  // 1252 names become UTF-8 native names and back.
  EXPECT_EQ(paths::ToNative("Z:\\no\\Stra\xdf" "e").string(), "/no/Stra\xc3\x9f" "e");
  EXPECT_EQ(paths::ToInternal(fs::path("/no/Stra\xc3\x9f" "e")), "Z:\\no\\Stra\xdf" "e");
}

// The path as written is what ToNative gives wherever that path exists; it asks nothing
// of the disk, so a name spelt in another case than the disk's stays as written.
TEST(Paths, AsWrittenIsToNativeWhereThePathExists) {
  struct Case {
    const char* internal;
    const char* native;
  };
  for (const Case& c : {Case{"Z:\\no\\such\\place", "/no/such/place"}, Case{"\\no\\such", "/no/such"},
                        Case{"z:\\", "/"}, Case{"Z:\\no\\\\double\\", "/no/double"}, Case{"rel\\x", "rel/x"},
                        Case{"Z:\\no\\Stra\xdf" "e", "/no/Stra\xc3\x9f" "e"}}) {
    EXPECT_EQ(paths::AsWritten(c.internal).string(), c.native) << c.internal;
    EXPECT_EQ(paths::ToNative(c.internal).string(), c.native) << c.internal;
  }
  TempFolders t;
  const fs::path real = t.SimulatorNative() / "Assets" / "Kuju" / "\xc3\xa9t\xc3\xa9.bin";  // été.bin
  TempFolders::WriteFile(real, "x");
  const std::string exact = t.Simulator() + "\\Assets\\Kuju\\\xe9t\xe9.bin";
  EXPECT_EQ(paths::AsWritten(exact), real);
  EXPECT_EQ(paths::ToNative(exact), real);
  const std::string otherCase = t.Simulator() + "\\ASSETS\\kuju\\\xc9T\xc9.BIN";
  EXPECT_EQ(paths::AsWritten(otherCase), t.SimulatorNative() / "ASSETS" / "kuju" / "\xc3\x89T\xc3\x89.BIN");
  EXPECT_EQ(paths::ToNative(otherCase), real);
}

TEST(Paths, JoinFolderAndName) {
  EXPECT_EQ(paths::Join("C:\\a\\", "\\b"), "C:\\a\\b");
  EXPECT_EQ(paths::Join("C:\\a", "b"), "C:\\a\\b");
  EXPECT_EQ(paths::FolderOf("C:\\a\\b.bin"), "C:\\a");
  EXPECT_EQ(paths::NameOf("C:\\a\\b.bin"), "b.bin");
  EXPECT_EQ(paths::NameOf("b.bin"), "b.bin");
}

TEST(Paths, ResolvesEachNameWithoutRegardToCase) {
  TempFolders t;
  const fs::path real = t.SimulatorNative() / "assets" / "Kuju" / "RailSimulator" / "Engine.BIN";
  TempFolders::WriteFile(real, "x");
  const std::string sim = t.Simulator();
  EXPECT_EQ(paths::ToNative(sim + "\\Assets\\kuju\\railsimulator\\engine.bin"), real);
  EXPECT_EQ(paths::ToNative(sim + "\\assets\\Kuju\\RailSimulator\\Engine.BIN"), real);
  // A missing tail keeps its spelling after the last name that exists.
  EXPECT_EQ(paths::ToNative(sim + "\\ASSETS\\New\\File.txt"),
            t.SimulatorNative() / "assets" / "New" / "File.txt");
  // Accented capitals fold like Windows folds them.
  TempFolders::WriteFile(t.SimulatorNative() / "\xc3\xa9t\xc3\xa9.txt", "y");  // été.txt
  EXPECT_EQ(paths::ToNative(sim + "\\\xc9T\xc9.TXT"), t.SimulatorNative() / "\xc3\xa9t\xc3\xa9.txt");
}

TEST(Paths, SpeltAsOnDiskKeepsTheDriveAndSpellsEachNameThatExists) {
  TempFolders t;
  TempFolders::WriteFile(t.SimulatorNative() / "Content" / "Routes" / "\xc3\xa9t\xc3\xa9" / "Scenarios" / "a.bin", "x");
  const std::string sim = t.Simulator();
  const struct {
    std::string asked, spelt;
  } cases[] = {
      {sim + "\\content\\ROUTES\\\xc9T\xc9\\scenarios", sim + "\\Content\\Routes\\\xe9t\xe9\\Scenarios"},
      // Names that exist in no case keep their spelling after the last one that does.
      {sim + "\\content\\routes\\New\\file.BIN", sim + "\\Content\\Routes\\New\\file.BIN"},
      {sim + "\\Content\\Routes", sim + "\\Content\\Routes"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::SpeltAsOnDisk(c.asked), c.spelt) << c.asked;
}

TEST(Paths, FindsAFileCreatedAfterTheFolderWasListed) {
  TempFolders t;
  TempFolders::WriteFile(t.SimulatorNative() / "Content" / "a.txt", "a");
  const std::string sim = t.Simulator();
  EXPECT_EQ(paths::ToNative(sim + "\\CONTENT\\A.TXT"), t.SimulatorNative() / "Content" / "a.txt");
  // The listing of Content is cached now; a new file must still be found.
  TempFolders::WriteFile(t.SimulatorNative() / "Content" / "Later.bin", "b");
  EXPECT_EQ(paths::ToNative(sim + "\\content\\later.BIN"),
            t.SimulatorNative() / "Content" / "Later.bin");
}

TEST(Paths, ProgramFolderFollowsVeldaneHome) {
  paths::SetProgramFolder("");
  setenv("VELDANE_HOME", "/tmp/veldane-home-check", 1);
  EXPECT_EQ(paths::ProgramFolder(), "Z:\\tmp\\veldane-home-check");
  unsetenv("VELDANE_HOME");
  TempFolders t;
  EXPECT_EQ(paths::ProgramFolder(), t.Program());
}

// Texts a person reads show their paths natively, in the letter case of the disk; the
// rest of the text stays as it is.
TEST(Paths, PathsInAReadTextAreShownNatively) {
  TempFolders t;
  TempFolders::WriteFile(t.SimulatorNative() / "Content" / "Routes" / "R1" / "RouteProperties.xml", "x");
  const std::string sim = t.Simulator(), native = t.SimulatorNative().string();
  const struct {
    std::string text, shown;
  } cases[] = {
      {sim + "\\content\\routes\\r1\\RouteProperties.xml", native + "/Content/Routes/R1/RouteProperties.xml"},
      {"Missing:\r\n" + sim + "\\Assets\\A\\Gone.bin\t(Scenery Item) on tile +000000+000000.bin\r\n",
       "Missing:\r\n" + native + "/Assets/A/Gone.bin\t(Scenery Item) on tile +000000+000000.bin\r\n"},
      {"\"Z:\\no\\such\\Leaf.TgPcDx Called by Oak.GeoPcDx\"", "\"/no/such/Leaf.TgPcDx Called by Oak.GeoPcDx\""},
      {"Assets\\Kuju\\Oak.bin stays relative; AZ:\\x is no path", "Assets\\Kuju\\Oak.bin stays relative; AZ:\\x is no path"},
      // Two paths on one line: each shown natively, on its own.
      {sim + "\\Assets\\K\\gone.proxyxml Called by " + sim + "\\content\\ROUTES\\r1\\RouteProperties.xml\r\n",
       native + "/Assets/K/gone.proxyxml Called by " + native + "/Content/Routes/R1/RouteProperties.xml\r\n"},
      {"Z:\\a\\x.bin,Z:\\b\\y.bin (Z:\\c\\z.bin)", "/a/x.bin,/b/y.bin (/c/z.bin)"},
      {"Z:\\a\\Rail Works\\x.bin Called by Z:\\b\\y.bin", "/a/Rail Works/x.bin Called by /b/y.bin"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::DisplayTextIn(c.text), c.shown) << c.text;
}

// A fresh program folder whose Work folder holds Source.bin: the folder natively, and in
// the internal form with a final "\".
struct WorkWithSource {
  TempFolders t;
  const fs::path dir = t.ProgramNative() / "Work";
  const std::string work = t.Program() + "\\Work\\";
  WorkWithSource() { TempFolders::WriteFile(dir / "Source.bin", "x"); }
};

// The program's own writes keep a folder's cached listing up to date (its new names are
// found without listing the folder again); a change made by others before it still
// makes the folder be listed again, so their names are found too.
TEST(Paths, OwnWritesKeepTheListingAndOthersChangesAreNotMissed) {
  const WorkWithSource folder;
  const fs::path& dir = folder.dir;
  const std::string& work = folder.work;
  // The folder is listed once: a name not there in any case.
  EXPECT_EQ(paths::ToNative(work + "NONE.TXT"), dir / "NONE.TXT");

  fileops::CopyFile(work + "source.bin", work + "Made.xml");
  EXPECT_EQ(paths::ToNative(work + "MADE.XML"), dir / "Made.xml");

  // Someone else adds a file, then the program writes one and removes another.
  TempFolders::WriteFile(dir / "Outside.txt", "o");
  fileops::CopyFile(work + "source.bin", work + "Mine.xml");
  EXPECT_EQ(paths::ToNative(work + "OUTSIDE.TXT"), dir / "Outside.txt");
  TempFolders::WriteFile(dir / "Later.txt", "l");
  fileops::DeleteFile(work + "MINE.XML");
  EXPECT_EQ(paths::ToNative(work + "later.TXT"), dir / "Later.txt");
  EXPECT_EQ(paths::ToNative(work + "MINE.XML"), dir / "MINE.XML") << "a removed file is not found again";
}

// A reader that copies nothing fails as the copy would: a missing source with the copy's
// 53, a source it cannot read with the copy's 75 naming the destination and why.
TEST(Paths, AReaderThatCopiesNothingFailsAsTheCopyDoes) {
  const WorkWithSource folder;
  const fs::path& dir = folder.dir;
  const std::string& work = folder.work;
  const auto failure = [](const std::function<void()>& step) {
    try {
      step();
    } catch (const RuntimeError& e) {
      return std::to_string(e.Number()) + " " + e.Description();
    }
    return std::string("none");
  };
  EXPECT_EQ(failure([&] { fileops::RequireFile(work + "Gone.bin"); }),
            failure([&] { fileops::CopyFile(work + "Gone.bin", work + "Copy.bin"); }));
  EXPECT_EQ(failure([&] { fileops::RequireFile(work + "Gone.bin"); }).rfind("53 ", 0), 0u);
  // A copy into a folder that is not there fails for the reason the reader is given.
  const std::string into = work + "Missing\\Copy.bin";
  EXPECT_EQ(failure([&] { fileops::CopyFile(work + "Source.bin", into); }),
            failure([&] { throw fileops::CopyFailure(into, fileops::ReadFailure(work + "Missing\\Copy.bin")); }));
  EXPECT_EQ(failure([&] { throw fileops::CopyFailure(into, std::make_error_code(std::errc::permission_denied)); }),
            "75 Path/File access error: " + (dir / "Missing/Copy.bin").string() + " (Permission denied)");
  EXPECT_FALSE(fileops::ReadFailure(work + "source.bin")) << "found in any case and read";
  EXPECT_EQ(fileops::ReadFailure(work + "Gone.bin"), std::errc::no_such_file_or_directory);
}

// A file the program removes is gone from the folder's listing at once; where the folder
// holds the same name in another case too, that one is found in its place.
TEST(Paths, ARemovedNameIsGoneOrUncoversItsOtherCase) {
  TempFolders t;
  const fs::path dir = t.ProgramNative() / "Work";
  for (const char* name : {"Only.txt", "Pair.txt", "PAIR.txt"}) TempFolders::WriteFile(dir / name, name);
  const std::string work = t.Program() + "\\Work\\";
  EXPECT_EQ(paths::ToNative(work + "NONE.TXT"), dir / "NONE.TXT");  // listed once

  fileops::DeleteFile(work + "only.TXT");
  EXPECT_FALSE(fs::exists(dir / "Only.txt"));
  EXPECT_EQ(paths::ToNative(work + "ONLY.TXT"), dir / "ONLY.TXT") << "a removed file is not found again";
  fileops::CopyFile(work + "Pair.txt", work + "Only.txt");
  EXPECT_EQ(paths::ToNative(work + "only.txt"), dir / "Only.txt") << "made again by the program";

  const fs::path first = paths::ToNative(work + "pair.TXT");
  ASSERT_TRUE(first == dir / "Pair.txt" || first == dir / "PAIR.txt") << first;
  fileops::DeleteFile(paths::ToInternal(first));
  const fs::path other = first == dir / "Pair.txt" ? dir / "PAIR.txt" : dir / "Pair.txt";
  EXPECT_EQ(paths::ToNative(work + "pair.TXT"), other);
}

namespace {

// What a look-up of `name` in `dir` finds when the folder is listed afresh: the name as
// written when it is there, else the first entry the system lists that is the same name
// in another letter case, else the name as written.
fs::path FreshLookUp(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / name, ec))) return dir / name;
  for (const auto& e : fs::directory_iterator(dir))
    if (cp1252::EqualsNoCase(e.path().filename().string(), name)) return e.path();
  return dir / name;
}

std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

// The program's own copies, renames, removals and new folders keep a folder's cached
// listing true, case variants of one name (which can both be there) included: every
// look-up after each step finds what a fresh listing finds, and the folder is listed
// again only where the listing cannot know the answer: a change made by someone else,
// or a case variant the program added beside another (where the system lists it among
// them is the system's own).
TEST(Paths, OwnChangesKeepTheListingTrueWithCaseVariants) {
  using paths::InternalPath;
  using Act = std::function<void(const InternalPath& work, const fs::path& dir)>;
  struct Step {
    const char* what;
    Act act;
    int listings;  // how many times the look-ups after the step list the folder
  };
  struct Case {
    const char* what;
    std::vector<std::string> start;
    std::vector<Step> steps;
  };
  const auto outside = [](const std::string& name) {
    return [name](const InternalPath&, const fs::path& dir) { TempFolders::WriteFile(dir / name, "o"); };
  };
  const auto copy = [](const std::string& from, const std::string& to) {
    return [from, to](const InternalPath& work, const fs::path&) { (work / from).CopyTo(work / to); };
  };
  // A name in another letter case beside one that is there is made by its native name (a
  // path value would find the name that is there).
  const auto copyAs = [](const std::string& from, const std::string& to) {
    return [from, to](const InternalPath&, const fs::path& dir) {
      std::error_code ec;
      ASSERT_TRUE(paths::ResolvedPath(dir / from).CopyTo(paths::ResolvedPath(dir / to), ec));
    };
  };
  const auto renameAs = [](const std::string& from, const std::string& to) {
    return [from, to](const InternalPath&, const fs::path& dir) {
      std::error_code ec;
      paths::ResolvedPath(dir / from).MoveOver(paths::ResolvedPath(dir / to), ec);
      ASSERT_FALSE(ec);
    };
  };
  // Removes the case variant of `name` the system lists first.
  const auto removeListedFirst = [](const std::string& name) {
    return [name](const InternalPath& work, const fs::path& dir) {
      for (const std::string& listed : NamesIn(dir))
        if (cp1252::EqualsNoCase(listed, name)) return fileops::DeleteFile((work / listed).Text());
    };
  };
  const Case cases[] = {
      {"a new file",
       {"Tile.bin"},
       {{"copied", copy("Tile.bin", "Tile.bin.bak"), 0},
        {"written", [](const InternalPath& work, const fs::path&) { fileops::ReplaceFileBytes((work / "New.xml").Native(), "n"); }, 0},
        {"written over", [](const InternalPath& work, const fs::path&) { fileops::ReplaceFileBytes((work / "TILE.BIN").Native(), "w"); }, 0},
        {"copied through its resolved path",
         [](const InternalPath& work, const fs::path&) {
           std::error_code ec;
           ASSERT_TRUE((work / "Tile.bin").Resolve().CopyTo((work / "Staged.new").Resolve(), ec));
         },
         0}}},
      {"a removed file",
       {"Tile.bin", "Old.bin", "Gone.bin", "Last.bin"},
       {{"removed", [](const InternalPath& work, const fs::path&) { ASSERT_TRUE((work / "OLD.BIN").Remove()); }, 0},
        {"deleted", [](const InternalPath& work, const fs::path&) { fileops::DeleteFile((work / "gone.bin").Text()); }, 0},
        {"removed through its resolved path",
         [](const InternalPath& work, const fs::path&) {
           std::error_code ec;
           ASSERT_TRUE((work / "Last.bin").Resolve().Remove(ec));
         },
         0}}},
      {"renames",
       {"Tile.bin", "Tile.bin.new", "Other.bin"},
       {{"moved to a new name", [](const InternalPath& work, const fs::path&) { (work / "Tile.bin").MoveTo(work / "Tile.bin.bak"); }, 0},
        {"moved over nothing", [](const InternalPath& work, const fs::path&) { (work / "Tile.bin.new").MoveOver(work / "Tile.bin"); }, 0},
        {"moved over a file", [](const InternalPath& work, const fs::path&) { (work / "Tile.bin.bak").MoveOver(work / "Other.bin"); }, 0},
        {"renamed", [](const InternalPath& work, const fs::path&) { fileops::RenameFile((work / "OTHER.bin").Text(), (work / "Third.bin").Text()); }, 0},
        {"renamed through its resolved path",
         [](const InternalPath& work, const fs::path&) {
           std::error_code ec;
           (work / "Third.bin").Resolve().MoveOver((work / "Tile.bin").Resolve(), ec);
           ASSERT_FALSE(ec);
         },
         0}}},
      {"folders",
       {"Tile.bin"},
       {{"made", [](const InternalPath& work, const fs::path&) { ASSERT_TRUE((work / "Sub").CreateFolder()); }, 0},
        {"made with the folders below it", [](const InternalPath& work, const fs::path&) { fileops::MakeFolder((work / "Deep\\Er").Text()); }, 0},
        // The new folder is listed once, as the move asks whether its target is there.
        {"moved into another folder", [](const InternalPath& work, const fs::path&) { (work / "Tile.bin").MoveTo(work / "Sub\\Tile.bin"); }, 1},
        {"removed whole", [](const InternalPath& work, const fs::path&) { ASSERT_TRUE((work / "Deep").RemoveTree()); }, 0}}},
      {"a case variant made beside a name",
       {"Shed.bin"},
       {{"copied", copyAs("Shed.bin", "SHED.bin"), 1},
        {"another copied", copyAs("Shed.bin", "shed.BIN"), 1},
        {"one removed", [](const InternalPath& work, const fs::path&) { ASSERT_TRUE((work / "SHED.bin").Remove()); }, 0},
        {"a variant renamed to a new name", [](const InternalPath& work, const fs::path&) { (work / "shed.BIN").MoveTo(work / "Barn.bin"); }, 0},
        {"a rename puts a variant back", renameAs("Barn.bin", "sHeD.bin"), 1}}},
      {"case variants there from the start",
       {"Shed.bin", "sHED.BIN", "shEd.bin", "Hut.bin", "hUT.bin", "Yard.bin", "YARD.bin"},
       {{"the one listed first removed", removeListedFirst("shed.bin"), 0},
        {"one of two removed", [](const InternalPath& work, const fs::path&) { fileops::DeleteFile((work / "hUT.bin").Text()); }, 0},
        {"another removed", removeListedFirst("shed.bin"), 0},
        {"the last removed", removeListedFirst("shed.bin"), 0},
        {"a variant renamed to another case", renameAs("YARD.bin", "yard.bin"), 1},
        {"a variant renamed over the other", [](const InternalPath& work, const fs::path&) { (work / "yard.bin").MoveOver(work / "Yard.bin"); }, 0}}},
      {"a folder changed from outside",
       {"Tile.bin"},
       {{"a file made", outside("Later.bin"), 1},
        {"the program's copy, then a file made", [&](const InternalPath& work, const fs::path& dir) {
           copy("Tile.bin", "Mine.bin")(work, dir);
           outside("LATER.bin")(work, dir);
         }, 1},
        {"a file made, then the program's copy", [&](const InternalPath& work, const fs::path& dir) {
           outside("Third.bin")(work, dir);
           copy("Tile.bin", "Fourth.bin")(work, dir);
         }, 1},
        {"a file removed", [](const InternalPath&, const fs::path& dir) { fs::remove(dir / "Later.bin"); }, 1},
        {"a file renamed", [](const InternalPath&, const fs::path& dir) { fs::rename(dir / "Mine.bin", dir / "MINE.bak"); }, 1},
        {"a file removed, then the program's removal", [](const InternalPath& work, const fs::path& dir) {
           fs::remove(dir / "LATER.bin");
           ASSERT_TRUE((work / "Fourth.bin").Remove());
         }, 1}}},
  };
  for (const Case& c : cases) {
    TempFolders t;
    const fs::path dir = t.ProgramNative() / "Work";
    fs::create_directories(dir);
    for (const std::string& name : c.start) TempFolders::WriteFile(dir / name, name);
    const InternalPath work = InternalPath(t.Program()) / "Work";
    std::set<std::string> seen(c.start.begin(), c.start.end());
    const auto lookUps = [&](const std::string& after) {
      for (const std::string& name : NamesIn(dir)) seen.insert(name);
      for (const std::string& name : seen)
        for (const std::string& asked : {cp1252::Lower(name), cp1252::Upper(name)})
          EXPECT_EQ((work / asked).Native(), FreshLookUp(dir, asked)) << c.what << ", " << after << ": " << asked;
    };
    paths::ClearCache();
    lookUps("at the start");
    for (const Step& step : c.steps) {
      // The step's own look-ups (is the target there?) count with those after it.
      const long long before = paths::ListingsRead();
      step.act(work, dir);
      lookUps(step.what);
      EXPECT_EQ(paths::ListingsRead() - before, step.listings) << c.what << ", " << step.what;
    }
  }
}

// A name looked up in a folder's cached listing as of a time the caller asked: answered
// only while the listing is the folder's at that time; a folder that cannot be read is
// told apart from a name that is not there.
TEST(Paths, ANameIsLookedUpInTheListingOfTheFoldersTimeAsked) {
  const WorkWithSource folder;
  const fs::path& dir = folder.dir;
  paths::ClearCache();
  const paths::FolderStamp before = paths::StampOfFolder(dir / "x");
  EXPECT_EQ(before.seconds, -1) << "no listing: nothing asked";
  EXPECT_FALSE(paths::NameInFolderAt(dir, "SOURCE.BIN", before).has_value());
  EXPECT_EQ(paths::NameInFolder(dir, "none.txt"), "");  // the folder listed
  const paths::FolderStamp listed = paths::StampOfFolder(dir / "x");
  ASSERT_GE(listed.seconds, 0);
  struct Case {
    paths::FolderStamp at;
    const char* name;
    std::optional<std::string> found;
  };
  for (const Case& c : {Case{listed, "SOURCE.BIN", "Source.bin"}, Case{listed, "none.txt", ""},
                        Case{{listed.seconds - 1, listed.nanoseconds}, "SOURCE.BIN", std::nullopt},
                        Case{{listed.seconds, listed.nanoseconds + 1}, "none.txt", std::nullopt}})
    EXPECT_EQ(paths::NameInFolderAt(dir, c.name, c.at), c.found) << c.name << " at " << c.at.seconds;
  EXPECT_EQ(paths::NameInReadableFolder(dir, "source.BIN"), std::optional<std::string>("Source.bin"));
  EXPECT_EQ(paths::NameInReadableFolder(dir, "none.txt"), std::optional<std::string>(""));
  EXPECT_FALSE(paths::NameInReadableFolder(dir / "Missing", "none.txt").has_value());
  EXPECT_FALSE(paths::NameInReadableFolder(dir / "Source.bin", "none.txt").has_value());
}
