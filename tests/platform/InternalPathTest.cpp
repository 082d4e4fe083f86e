/*
 * Tests a path type that holds its text in the Windows form and works on the disk below it,
 * finding names there in any letter case. After the first test, which handles names alone, the
 * tests build a small tree under a TempFolders root with plain file calls, reach it through
 * InternalPath, and check many results again through the native path, so that the type is not its
 * only witness. Failures are told in two ways: some calls throw a RuntimeError with a number,
 * others fill a std::error_code. Within a test the order of steps counts, since later checks work
 * on what earlier ones left on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/InternalPath.h"
#include "platform/RuntimeError.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

using paths::InternalPath;

TEST(InternalPath, NamesItsPartsInTheWindowsForm) {
  const InternalPath folder = "Z:\\RW\\Assets\\";
  // Joining puts exactly one separator between two parts: the left side already ends in a
  // backslash and the last part starts with one, yet neither is doubled. A part with a leading
  // backslash is still added below, where std::filesystem would let an absolute right side replace
  // the left.
  const InternalPath file = folder / "Kuju" / "\\RailSimulator\\Loco.Class66.bin";
  EXPECT_EQ(file.Text(), "Z:\\RW\\Assets\\Kuju\\RailSimulator\\Loco.Class66.bin");
  EXPECT_EQ(file.FileName(), "Loco.Class66.bin");
  // The extension starts at the last dot and keeps it, so "Loco.Class66.bin" splits into
  // "Loco.Class66" and ".bin", not at the dot before "Class66".
  EXPECT_EQ(file.Extension(), ".bin");
  EXPECT_EQ(file.Stem(), "Loco.Class66");
  EXPECT_EQ(file.Parent().Text(), "Z:\\RW\\Assets\\Kuju\\RailSimulator");
  EXPECT_EQ(file.Parent().Parent(), InternalPath("Z:\\RW\\Assets\\Kuju"));
  EXPECT_EQ(InternalPath("Z:\\RW") / "Networks\\Loft Tiles", InternalPath("Z:\\RW\\Networks\\Loft Tiles"));
  // A name alone, no extension, an empty path.
  EXPECT_EQ(InternalPath("Readme").Extension(), "");
  EXPECT_EQ(InternalPath("Readme").Stem(), "Readme");
  // A lone name has an empty parent, not "." or a drive, so a loop that climbs by Parent() can
  // stop on an empty text.
  EXPECT_EQ(InternalPath("Readme").Parent().Text(), "");
  // An empty left side adds no separator; a leading backslash here would turn a relative name into
  // one that starts at the root.
  EXPECT_EQ((InternalPath() / "x.bin").Text(), "x.bin");
  EXPECT_TRUE(InternalPath().Empty());
  EXPECT_FALSE(InternalPath().Exists());
  // The root of the native file system is drive Z:, so "/home/me/RailWorks" becomes "Z:" followed
  // by the same parts with the slashes turned.
  EXPECT_EQ(InternalPath::FromNative(fs::path("/home/me/RailWorks")).Text(), "Z:\\home\\me\\RailWorks");
}

TEST(InternalPath, FindsCopiesMovesAndRemovesWithoutRegardToCase) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Assets" / "kuju" / "Loco.bin", "loco");
  const InternalPath assets = t.Internal("Assets");
  const InternalPath loco = assets / "Kuju" / "LOCO.BIN";  // the disk says kuju/Loco.bin
  EXPECT_TRUE(loco.Exists());
  EXPECT_TRUE(loco.IsFile());
  EXPECT_FALSE(loco.IsFolder());
  EXPECT_TRUE((assets / "KUJU").IsFolder());
  // Native() gives the spelling found on disk, not the one asked for: "Kuju\LOCO.BIN" becomes
  // kuju/Loco.bin. On a file system that tells case apart, the asked spelling would open nothing.
  EXPECT_EQ(loco.Native(), t.Root() / "Assets" / "kuju" / "Loco.bin");
  EXPECT_EQ(loco.Display(), (t.Root() / "Assets" / "kuju" / "Loco.bin").string());

  // The target does not exist yet, but its folder does under another case. The copy has to land in
  // the existing kuju and not in a second folder named Kuju, which the read through the native
  // path confirms.
  const InternalPath copy = assets / "Kuju" / "Copy.bin";
  loco.CopyTo(copy);
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Assets" / "kuju" / "Copy.bin"), "loco");
  // Written as try and catch because the number inside the error is checked too. ADD_FAILURE is
  // reached only when nothing was thrown, and an exception of another type leaves the test and
  // fails it.
  try {
    (assets / "missing.bin").CopyTo(copy);
    ADD_FAILURE() << "a missing source copies nothing";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), errnum::kFileNotFound);
  }

  // A move never replaces what is there.
  try {
    copy.MoveTo(loco);
    ADD_FAILURE() << "the move would have replaced Loco.bin";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), errnum::kFileAlreadyExists);
  }
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Assets" / "kuju" / "Loco.bin"), "loco");
  const InternalPath moved = assets / "Kuju" / "Moved.bin";
  // The same source moves once the target name is free, so the refusal above was about the taken
  // name and left Copy.bin in place.
  copy.MoveTo(moved);
  EXPECT_FALSE(copy.Exists());
  EXPECT_TRUE(moved.IsFile());

  // Read-only and back; removal says whether anything was there.
  EXPECT_TRUE(moved.Writable());
  moved.SetWritable(false);
  // Only the owner's write bit is looked at, so the check does not depend on the other bits the
  // new file was given.
  EXPECT_EQ((fs::status(moved.Native()).permissions() & fs::perms::owner_write), fs::perms::none);
  moved.SetWritable(true);
  EXPECT_TRUE(moved.Writable());
  EXPECT_TRUE(moved.Remove());
  EXPECT_FALSE(moved.Exists());
  EXPECT_FALSE(moved.Remove());
}

TEST(InternalPath, ListsAFoldersFilesAndFoldersApartAndTellsAFilesSize) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Route" / "Tiles" / "+000001+000002.bin", "12345");
  TempFolders::WriteFile(t.Root() / "Route" / ".hidden", "");
  TempFolders::WriteFile(t.Root() / "Route" / "Scenarios" / "one" / "x.bin", "x");
  fs::create_directories(t.Root() / "Route" / "Scenarios" / "two");
  fs::create_directory_symlink(t.Root() / "Route" / "Scenarios" / "one", t.Root() / "Route" / "Scenarios" / "linked");
  // gone.bin is never created, so this link leads nowhere. It must appear in neither list, and its
  // size is -1 like that of a missing file.
  fs::create_symlink(t.Root() / "Route" / "gone.bin", t.Root() / "Route" / "broken.bin");
  const InternalPath route = t.Internal("Route");
  // A folder's listing has no set order, so both sides are compared sorted. The list is taken by
  // value so that the temporary a call returns can be sorted in place.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // A name that starts with a dot is listed like the others; nothing is treated as hidden.
  EXPECT_EQ(sorted(route.FileNames()), (std::vector<std::string>{".hidden"})) << "a broken link is no file";
  EXPECT_EQ(sorted(route.FolderNames()), (std::vector<std::string>{"Scenarios", "Tiles"}));
  // "linked" counts as a folder because the kind is that of what the link leads to. Entries()
  // tells the link itself apart.
  EXPECT_EQ(sorted((route / "SCENARIOS").FolderNames()), (std::vector<std::string>{"linked", "one", "two"}));
  EXPECT_TRUE((route / "Tiles" / "+000001+000002.bin").FileNames().empty()) << "a file lists nothing";
  EXPECT_TRUE((route / "Missing").FolderNames().empty());
  EXPECT_TRUE(InternalPath().FileNames().empty());

  EXPECT_EQ((route / "tiles" / "+000001+000002.BIN").Size(), 5);
  // An empty file has size 0, while -1 stands for "no file to measure". Callers must not treat the
  // two alike.
  EXPECT_EQ((route / ".hidden").Size(), 0);
  EXPECT_EQ((route / "Tiles").Size(), -1) << "a folder has no size";
  EXPECT_EQ((route / "missing.bin").Size(), -1);
  EXPECT_EQ((route / "broken.bin").Size(), -1);
}

TEST(InternalPath, AddsUpAFoldersTreeTellsOneFileFromAnotherAndPutsAFileBackOverAnother) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Pack" / "a.bin", "123");
  TempFolders::WriteFile(t.Root() / "Pack" / "Sub" / "Deeper" / "b.bin", "4567");
  TempFolders::WriteFile(t.Root() / "Outside" / "big.bin", std::string(100, 'x'));
  fs::create_directory_symlink(t.Root() / "Outside", t.Root() / "Pack" / "linked");
  const InternalPath pack = t.Internal("Pack");
  // 3 bytes in a.bin and 4 in b.bin make 7. Following the linked folder would add the 100 bytes of
  // big.bin and give 107.
  EXPECT_EQ(pack.BytesBelow(), 7) << "the linked folder is not counted";
  EXPECT_EQ((pack / "SUB").BytesBelow(), 4);
  EXPECT_EQ((pack / "Sub" / "Deeper" / "b.bin").BytesBelow(), -1) << "a file is no folder";
  EXPECT_EQ((pack / "Missing").BytesBelow(), -1);
  fs::create_directories(t.Root() / "Empty");
  // An existing folder with nothing in it adds up to 0, apart from the -1 for a path that is no
  // folder.
  EXPECT_EQ(InternalPath(t.Internal("Empty")).BytesBelow(), 0);

  const InternalPath a = pack / "a.bin";
  EXPECT_TRUE(a.SameFileAs(pack / "A.BIN"));
  EXPECT_TRUE((pack / "linked" / "big.bin").SameFileAs(InternalPath(t.Internal("Outside")) / "big.bin")) << "through a link";
  EXPECT_FALSE(a.SameFileAs(pack / "Sub" / "Deeper" / "b.bin"));
  // A missing file is the same as no other; the question is answered with false and does not
  // throw.
  EXPECT_FALSE(a.SameFileAs(pack / "missing.bin"));

  // A file put back over another replaces it; a missing one replaces nothing.
  const InternalPath b = pack / "Sub" / "Deeper" / "b.bin";
  // Unlike MoveTo, which refuses a taken name, MoveOver replaces the target. The source name is
  // gone afterwards, so the second call below has nothing to move.
  b.MoveOver(a);
  EXPECT_FALSE(b.Exists());
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Pack" / "a.bin"), "4567");
  try {
    b.MoveOver(a);
    ADD_FAILURE() << "nothing to move";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), errnum::kFileNotFound);
  }
  // The failed move must leave the target whole: a.bin still holds the 4 bytes from the first
  // move.
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Pack" / "a.bin"), "4567");
}

TEST(InternalPath, TellsAFolderBelowAnotherReachedWithoutALink) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Content" / "Routes" / "r" / "Scenarios" / "s" / "a.txt", "x");
  TempFolders::WriteFile(t.Root() / "Content" / "Routes" / "r" / "note.txt", "x");
  TempFolders::WriteFile(t.Root() / "Outside" / "keep.txt", "x");
  // Stands beside Content so that r\linked\..\Scenarios really leads to a folder: the link goes to
  // Outside, and up from there is the root, which holds this one. The false expected below is then
  // due to the way taken and not to a missing folder.
  fs::create_directories(t.Root() / "Scenarios");
  const fs::path route = t.Root() / "Content" / "Routes" / "r";
  fs::create_directory_symlink(t.Root() / "Outside", route / "linked");
  fs::create_symlink(route / "gone.txt", route / "broken.txt");
  const InternalPath content = t.Internal("Content");
  const InternalPath r = content / "Routes" / "r";

  struct Below {
    InternalPath path;
    bool below;
  };
  // The base is Content in each of these. True needs an existing folder strictly below it, reached
  // through real folders only; a link, a "." or ".." name, a file or a missing name anywhere on
  // the way makes it false.
  const Below cases[] = {
      {r, true},
      {r / "scenarios" / "S", true},  // found in any letter case
      {content / "Routes", true},
      {content, false},                            // the base itself
      {t.Internal("Outside"), false},              // beside it
      {r / "linked", false},                       // a link itself
      {r / "broken.txt", false},                   // a link that leads nowhere
      {r / "linked" / "sub", false},               // through a link
      {r / "Scenarios" / ".." / "Scenarios", false},  // a "." or ".." name
      // The names alone say r\Scenarios; the system goes up from the link's target, to
      // the folder beside Content.
      {r / "linked" / ".." / "Scenarios", false},
      {r / "note.txt", false},                     // a file
      {r / "missing", false},
      {InternalPath(), false},
  };
  for (const Below& c : cases) EXPECT_EQ(c.path.IsFolderBelow(content), c.below) << c.path.Text();
  EXPECT_FALSE(r.IsFolderBelow(InternalPath())) << "no base, nothing below it";
  EXPECT_TRUE(fs::exists(t.Root() / "Outside" / "keep.txt"));
}

TEST(InternalPath, ListsEveryEntryOfAFolderWithWhetherItIsAFolderOrALink) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Pack" / "a.bin", "a");
  TempFolders::WriteFile(t.Root() / "Pack" / "Sub" / "b.bin", "b");
  fs::create_directory_symlink(t.Root() / "Pack" / "Sub", t.Root() / "Pack" / "LinkedSub");
  fs::create_symlink(t.Root() / "Pack" / "a.bin", t.Root() / "Pack" / "linked.bin");
  fs::create_symlink(t.Root() / "Pack" / "gone.bin", t.Root() / "Pack" / "broken.bin");
  const InternalPath pack = t.Internal("PACK");
  std::error_code ec;
  std::vector<InternalPath::Entry> entries = pack.Entries(ec);
  EXPECT_FALSE(ec) << ec.message();
  // Plain string order puts capitals before small letters, so "LinkedSub" and "Sub" come ahead of
  // "a.bin". The expected table is compared by position and must be kept in this same order.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  struct Expected {
    const char* name;
    bool folder, link;
  };
  // The two flags are independent: a link to a folder has both set, a link to a file only the
  // second. A broken link is still listed here, although FileNames() leaves it out.
  const std::vector<Expected> expected = {
      {"LinkedSub", true, true}, {"Sub", true, false},         {"a.bin", false, false},
      {"broken.bin", false, true}, {"linked.bin", false, true},
  };
  // Must stop the test on a mismatch, since the loop below indexes entries by the length of the
  // expected list.
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].folder, expected[i].folder) << expected[i].name;
    EXPECT_EQ(entries[i].link, expected[i].link) << expected[i].name;
  }

  // A file, a missing folder and an empty path list nothing and say why.
  for (const InternalPath& none : {pack / "a.bin", pack / "Missing", InternalPath()}) {
    EXPECT_TRUE(none.Entries(ec).empty()) << none.Text();
    EXPECT_TRUE(ec) << none.Text();
  }
  // The code left here is that of the last round, the empty path, which is reported as a missing
  // folder.
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(InternalPath, CountsOnlyTheBytesAFoldersTreeHoldsItself) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Pack" / "a.bin", "123");
  TempFolders::WriteFile(t.Root() / "Pack" / "Sub" / "b.bin", "4567");
  TempFolders::WriteFile(t.Root() / "Outside" / "big.bin", std::string(100, 'x'));
  fs::create_directory_symlink(t.Root() / "Outside", t.Root() / "Pack" / "linked");
  fs::create_symlink(t.Root() / "Outside" / "big.bin", t.Root() / "Pack" / "Sub" / "big.bin");
  fs::create_directory_symlink(t.Root() / "Pack", t.Root() / "PackLink");
  const InternalPath pack = t.Internal("Pack");
  // 3 + 4 + 100 = 107: the link to big.bin inside Sub counts with the size of its target, while
  // the link to the Outside folder is not entered. Entering it would count big.bin a second time
  // and give 207.
  EXPECT_EQ(pack.BytesBelow(), 107) << "a linked file counts there";
  EXPECT_EQ(pack.OwnBytesBelow(), 7) << "neither the linked file nor the linked folder";
  EXPECT_EQ((pack / "sub").OwnBytesBelow(), 4);
  // Here the starting folder must itself be a real one. A link to it gives -1, not the 7 bytes
  // found through the folder's own name.
  EXPECT_EQ(InternalPath(t.Internal("PackLink")).OwnBytesBelow(), -1) << "a link to a folder is no folder here";
  EXPECT_EQ((pack / "a.bin").OwnBytesBelow(), -1);
  EXPECT_EQ((pack / "Missing").OwnBytesBelow(), -1);
  fs::create_directories(t.Root() / "Empty");
  EXPECT_EQ(InternalPath(t.Internal("Empty")).OwnBytesBelow(), 0);
}

TEST(InternalPath, TellsWhetherAPathLiesWithinAFolderAndWhichFileItReaches) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Route" / "Tiles" / "x.bin", "x");
  // The name begins with "Route" on purpose: a comparison of bare text would take Route2 for a
  // part of Route.
  TempFolders::WriteFile(t.Root() / "Route2" / "y.bin", "y");
  fs::create_directory_symlink(t.Root() / "Route" / "Tiles", t.Root() / "Linked");
  const InternalPath route = t.Internal("Route");
  // The answer follows where a path leads, not how it is spelled. Linked\x.bin is within because
  // the link goes into Route, and Route\..\Route2 is not, although its text starts with Route.
  // Package\New does not exist and still counts, so a target can be checked before it is made.
  const struct {
    const char* path;
    bool within;
  } cases[] = {
      {"Route", true},  {"ROUTE\\Tiles\\", true}, {"route\\Package\\New", true}, {"Linked\\x.bin", true},
      {"Route2", false}, {"Route\\..\\Route2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(InternalPath(t.Internal(c.path)).LiesWithin(route), c.within) << c.path;
  // The relation runs one way: a folder lies within itself but not within its own subfolder.
  EXPECT_FALSE(route.LiesWithin(route / "Tiles"));

  const auto x = (route / "Tiles" / "x.bin").Identity();
  // Checked first because two empty optionals compare equal; without a value here the comparison
  // below could pass with both files not found.
  ASSERT_TRUE(x.has_value());
  EXPECT_EQ(InternalPath(t.Internal("LINKED\\X.BIN")).Identity(), x) << "another spelling, through a link";
  EXPECT_NE(InternalPath(t.Internal("Route2\\y.bin")).Identity(), x);
  EXPECT_EQ(InternalPath(t.Internal("Linked")).Identity(), (route / "Tiles").Identity());
  EXPECT_FALSE((route / "missing.bin").Identity().has_value());
  EXPECT_FALSE(InternalPath().Identity().has_value());
}

TEST(InternalPath, StepsThatNameTheSystemsReasonInsteadOfThrowing) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Work" / "a.bin", "a");
  TempFolders::WriteFile(t.Root() / "Work" / "Sub" / "b.bin", "b");
  const InternalPath work = t.Internal("Work");
  std::error_code ec;

  // Copy: replaces what is there; a missing source or a folder copies nothing.
  TempFolders::WriteFile(t.Root() / "Work" / "copy.bin", "old");
  EXPECT_TRUE((work / "A.BIN").CopyTo(work / "copy.bin", ec));
  EXPECT_FALSE(ec);
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Work" / "copy.bin"), "a");
  EXPECT_TRUE((work / "a.bin").CopyTo(work / "new.bin", ec));
  EXPECT_TRUE((work / "NEW.BIN").IsFile()) << "a name just made is found in any case";
  for (const InternalPath& source : {work / "missing.bin", work / "Sub"}) {
    EXPECT_FALSE(source.CopyTo(work / "other.bin", ec)) << source.Text();
    EXPECT_TRUE(ec) << source.Text();
  }
  EXPECT_FALSE((work / "other.bin").Exists());

  // Move over: replaces the target in one step.
  (work / "new.bin").MoveOver(work / "copy.bin", ec);
  // The code still held the error of the failed copies above, so this also shows that a step that
  // succeeds clears it. A caller can reuse one std::error_code without resetting it.
  EXPECT_FALSE(ec);
  EXPECT_FALSE((work / "new.bin").Exists());
  (work / "new.bin").MoveOver(work / "copy.bin", ec);
  // Compared with a std::errc condition, which matches by meaning across categories; the table of
  // steps further down compares whole codes and is stricter.
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Work" / "copy.bin"), "a");

  // Remove and create a folder, in this order: whether each was done, and the system's
  // reason (none when nothing was there to remove or the folder is there already).
  const struct {
    // A result of false with an empty reason means there was nothing to do, and false with a
    // reason means the system refused. Callers need both values to tell these apart.
    const char* what;
    std::function<bool(std::error_code&)> step;
    bool done;
    std::error_code reason;
  } steps[] = {
      {"remove a file", [&](std::error_code& e) { return (work / "COPY.BIN").Remove(e); }, true, {}},
      {"remove it again", [&](std::error_code& e) { return (work / "copy.bin").Remove(e); }, false, {}},
      {"remove a full folder", [&](std::error_code& e) { return (work / "Sub").Remove(e); }, false,
       std::make_error_code(std::errc::directory_not_empty)},
      {"make a folder", [&](std::error_code& e) { return (work / "New").CreateFolder(e); }, true, {}},
      {"make it again", [&](std::error_code& e) { return (work / "NEW").CreateFolder(e); }, false, {}},
      {"make one over a file", [&](std::error_code& e) { return (work / "a.bin").CreateFolder(e); }, false,
       std::make_error_code(std::errc::file_exists)},
      {"make one in a missing folder", [&](std::error_code& e) { return (work / "Missing" / "New").CreateFolder(e); },
       false, std::make_error_code(std::errc::no_such_file_or_directory)},
  };
  // The steps share the disk and the code. "make it again" relies on the New folder of the step
  // before, and "make a folder" expects an empty reason right after a refused removal, so each
  // step must reset the code.
  for (const auto& step : steps) {
    EXPECT_EQ(step.step(ec), step.done) << step.what;
    // Two error codes are equal only if number and category both match. std::make_error_code gives
    // the generic category, so a step that reported the same number in the system category would
    // fail here.
    EXPECT_EQ(ec, step.reason) << step.what << ": " << ec.message();
  }
  // Remove() takes a folder only when it is empty; the refused step above must not have deleted
  // any of its content first.
  EXPECT_TRUE((work / "Sub" / "b.bin").IsFile());
  EXPECT_TRUE((work / "New").IsFolder());
}

TEST(InternalPath, RemovesAFoldersTreeButNoLinkFileOrRoot) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Work" / "a.bin", "a");
  TempFolders::WriteFile(t.Root() / "Work" / "Sub" / "b.bin", "b");
  TempFolders::WriteFile(t.Root() / "Outside" / "keep.bin", "keep");
  fs::create_directory_symlink(t.Root() / "Outside", t.Root() / "Work" / "Sub" / "linked");
  fs::create_directory_symlink(t.Root() / "Outside", t.Root() / "OutsideLink");
  // Done after the link is made inside Sub, since a folder without write permission takes no new
  // entries from an ordinary user. For the same reason its entries cannot be deleted until
  // RemoveTree gives the permission back.
  fs::permissions(t.Root() / "Work" / "Sub", fs::perms::owner_read | fs::perms::owner_exec);

  // The refusals come before the real removal, while the tree is still whole, so that the two
  // exists checks below can show nothing was touched.
  EXPECT_FALSE(InternalPath(t.Internal("OutsideLink")).RemoveTree()) << "a link named itself";
  EXPECT_FALSE(InternalPath(t.Internal("Work\\a.bin")).RemoveTree()) << "a file";
  EXPECT_FALSE(InternalPath().RemoveTree());
  EXPECT_TRUE(fs::exists(t.Root() / "OutsideLink"));
  EXPECT_TRUE(fs::exists(t.Root() / "Work" / "a.bin"));

  EXPECT_TRUE(InternalPath(t.Internal("WORK")).RemoveTree()) << "a read-only folder inside included";
  EXPECT_FALSE(fs::exists(t.Root() / "Work"));
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Outside" / "keep.bin"), "keep") << "the link was not followed";
  EXPECT_FALSE(InternalPath(t.Internal("Work")).RemoveTree()) << "nothing there";
}

TEST(InternalPath, MakesALinkThatLeadsToItsTargetFromAnywhere) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Sets" / "pack.000", "part");
  fs::create_directories(t.Root() / "Links");
  const InternalPath link = InternalPath(t.Internal("Links")) / "pack.z01";
  // The target is named in another case than on disk. The system follows a link's text exactly as
  // stored, so the link has to hold the disk's spelling, Sets/pack.000, for the read below to
  // work.
  ASSERT_TRUE(link.MakeLinkTo(InternalPath(t.Internal("SETS")) / "PACK.000"));
  EXPECT_TRUE(fs::is_symlink(t.Root() / "Links" / "pack.z01"));
  // A relative target would be looked up from the link's own folder, Links, and not from where the
  // caller stood; an absolute one leads to the same file from any place.
  EXPECT_TRUE(fs::read_symlink(t.Root() / "Links" / "pack.z01").is_absolute());
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Links" / "pack.z01"), "part");
  EXPECT_FALSE(link.MakeLinkTo(InternalPath(t.Internal("Sets\\pack.000")))) << "a link of that name is there";
  EXPECT_FALSE(InternalPath().MakeLinkTo(link));

  const InternalPath temp = InternalPath::SystemTempFolder();
  EXPECT_TRUE(temp.IsFolder()) << temp.Text();
  // Compares the folders reached and not their texts, since the temp folder may be spelled
  // differently or lie behind a link.
  EXPECT_TRUE(fs::equivalent(temp.Native(), fs::temp_directory_path()));
}

TEST(InternalPath, AResolvedPathStepsOnTheFileItWasResolvedTo) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Stock" / "wagon.bin", "new bytes");
  TempFolders::WriteFile(t.Root() / "Stock" / "Wagon.xml", "old");
  fs::create_directories(t.Root() / "Stock" / "Folder");
  fs::permissions(t.Root() / "Stock" / "Wagon.xml", fs::perms::owner_read | fs::perms::owner_write);
  const InternalPath stock = t.Internal("Stock");
  // Resolve() does the search for the disk's spelling once, and the result then works on that
  // native path. A name that is not found still resolves; it just does not exist and has size -1.
  const paths::ResolvedPath bin = (stock / "WAGON.BIN").Resolve();
  const paths::ResolvedPath xml = (stock / "wagon.XML").Resolve();
  EXPECT_EQ(bin.Native(), t.Root() / "Stock" / "wagon.bin");
  EXPECT_EQ(xml.Native(), t.Root() / "Stock" / "Wagon.xml");
  EXPECT_TRUE(bin.Exists());
  EXPECT_EQ(bin.Size(), 9);
  EXPECT_EQ((stock / "Folder").Resolve().Size(), -1) << "a folder has no size";
  EXPECT_TRUE((stock / "Folder").Resolve().Exists());
  EXPECT_FALSE((stock / "missing.bin").Resolve().Exists());
  EXPECT_EQ((stock / "missing.bin").Resolve().Size(), -1);
  EXPECT_TRUE(bin.SameFileAs((stock / "wagon.bin").Resolve()));
  EXPECT_FALSE(bin.SameFileAs(xml));

  // A staging name beside the file: copied to, given the original's modes, moved over it.
  const paths::ResolvedPath staged = xml.WithSuffix(".new");
  // The suffix goes after the whole name, giving Wagon.xml.new and not Wagon.new. The staged file
  // stays in the folder of the file it will replace, so the move is a rename within one file
  // system.
  EXPECT_EQ(staged.Native(), t.Root() / "Stock" / "Wagon.xml.new");
  std::error_code ec;
  EXPECT_TRUE(bin.CopyTo(staged, ec));
  EXPECT_FALSE(ec);
  // Must come before the move: a moved file brings its own modes along, so Wagon.xml would
  // otherwise end up with those of the copied file instead of its owner-only read and write.
  staged.TakeModesOf(xml);
  EXPECT_EQ(fs::status(staged.Native()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  staged.MoveOver(xml, ec);
  EXPECT_FALSE(ec);
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Stock" / "Wagon.xml"), "new bytes");
  EXPECT_FALSE(staged.Exists());
  staged.MoveOver(xml, ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE((stock / "missing.bin").Resolve().CopyTo(staged, ec));
  EXPECT_TRUE(ec);

  // xml was resolved before the move and still works, since it holds a path and not an open file:
  // it now removes the file moved there. The code held the failed copy's error and is cleared by
  // the success.
  EXPECT_TRUE(xml.Remove(ec));
  EXPECT_FALSE(ec);
  EXPECT_FALSE(xml.Remove(ec)) << "nothing left to remove";
  EXPECT_FALSE(ec);
}
