#include <gtest/gtest.h>

#include <algorithm>

#include "platform/InternalPath.h"
#include "platform/RuntimeError.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

using paths::InternalPath;

TEST(InternalPath, NamesItsPartsInTheWindowsForm) {
  const InternalPath folder = "Z:\\RW\\Assets\\";
  const InternalPath file = folder / "Kuju" / "\\RailSimulator\\Loco.Class66.bin";
  EXPECT_EQ(file.Text(), "Z:\\RW\\Assets\\Kuju\\RailSimulator\\Loco.Class66.bin");
  EXPECT_EQ(file.FileName(), "Loco.Class66.bin");
  EXPECT_EQ(file.Extension(), ".bin");
  EXPECT_EQ(file.Stem(), "Loco.Class66");
  EXPECT_EQ(file.Parent().Text(), "Z:\\RW\\Assets\\Kuju\\RailSimulator");
  EXPECT_EQ(file.Parent().Parent(), InternalPath("Z:\\RW\\Assets\\Kuju"));
  EXPECT_EQ(InternalPath("Z:\\RW") / "Networks\\Loft Tiles", InternalPath("Z:\\RW\\Networks\\Loft Tiles"));
  // A name alone, no extension, an empty path.
  EXPECT_EQ(InternalPath("Readme").Extension(), "");
  EXPECT_EQ(InternalPath("Readme").Stem(), "Readme");
  EXPECT_EQ(InternalPath("Readme").Parent().Text(), "");
  EXPECT_EQ((InternalPath() / "x.bin").Text(), "x.bin");
  EXPECT_TRUE(InternalPath().Empty());
  EXPECT_FALSE(InternalPath().Exists());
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
  EXPECT_EQ(loco.Native(), t.Root() / "Assets" / "kuju" / "Loco.bin");
  EXPECT_EQ(loco.Display(), (t.Root() / "Assets" / "kuju" / "Loco.bin").string());

  const InternalPath copy = assets / "Kuju" / "Copy.bin";
  loco.CopyTo(copy);
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Assets" / "kuju" / "Copy.bin"), "loco");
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
  copy.MoveTo(moved);
  EXPECT_FALSE(copy.Exists());
  EXPECT_TRUE(moved.IsFile());

  // Read-only and back; removal says whether anything was there.
  EXPECT_TRUE(moved.Writable());
  moved.SetWritable(false);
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
  fs::create_symlink(t.Root() / "Route" / "gone.bin", t.Root() / "Route" / "broken.bin");
  const InternalPath route = t.Internal("Route");
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(route.FileNames()), (std::vector<std::string>{".hidden"})) << "a broken link is no file";
  EXPECT_EQ(sorted(route.FolderNames()), (std::vector<std::string>{"Scenarios", "Tiles"}));
  EXPECT_EQ(sorted((route / "SCENARIOS").FolderNames()), (std::vector<std::string>{"linked", "one", "two"}));
  EXPECT_TRUE((route / "Tiles" / "+000001+000002.bin").FileNames().empty()) << "a file lists nothing";
  EXPECT_TRUE((route / "Missing").FolderNames().empty());
  EXPECT_TRUE(InternalPath().FileNames().empty());

  EXPECT_EQ((route / "tiles" / "+000001+000002.BIN").Size(), 5);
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
  EXPECT_EQ(pack.BytesBelow(), 7) << "the linked folder is not counted";
  EXPECT_EQ((pack / "SUB").BytesBelow(), 4);
  EXPECT_EQ((pack / "Sub" / "Deeper" / "b.bin").BytesBelow(), -1) << "a file is no folder";
  EXPECT_EQ((pack / "Missing").BytesBelow(), -1);
  fs::create_directories(t.Root() / "Empty");
  EXPECT_EQ(InternalPath(t.Internal("Empty")).BytesBelow(), 0);

  const InternalPath a = pack / "a.bin";
  EXPECT_TRUE(a.SameFileAs(pack / "A.BIN"));
  EXPECT_TRUE((pack / "linked" / "big.bin").SameFileAs(InternalPath(t.Internal("Outside")) / "big.bin")) << "through a link";
  EXPECT_FALSE(a.SameFileAs(pack / "Sub" / "Deeper" / "b.bin"));
  EXPECT_FALSE(a.SameFileAs(pack / "missing.bin"));

  // A file put back over another replaces it; a missing one replaces nothing.
  const InternalPath b = pack / "Sub" / "Deeper" / "b.bin";
  b.MoveOver(a);
  EXPECT_FALSE(b.Exists());
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Pack" / "a.bin"), "4567");
  try {
    b.MoveOver(a);
    ADD_FAILURE() << "nothing to move";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), errnum::kFileNotFound);
  }
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "Pack" / "a.bin"), "4567");
}

TEST(InternalPath, ListsEveryNameTellsALinkAndAFolderBelowAnotherReachedWithoutOne) {
  TempFolders t;
  TempFolders::WriteFile(t.Root() / "Content" / "Routes" / "r" / "Scenarios" / "s" / "a.txt", "x");
  TempFolders::WriteFile(t.Root() / "Content" / "Routes" / "r" / "note.txt", "x");
  TempFolders::WriteFile(t.Root() / "Outside" / "keep.txt", "x");
  fs::create_directories(t.Root() / "Scenarios");
  const fs::path route = t.Root() / "Content" / "Routes" / "r";
  fs::create_directory_symlink(t.Root() / "Outside", route / "linked");
  fs::create_symlink(route / "gone.txt", route / "broken.txt");
  const InternalPath content = t.Internal("Content");
  const InternalPath r = content / "Routes" / "r";

  std::vector<std::string> names = r.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Scenarios", "broken.txt", "linked", "note.txt"}));
  EXPECT_TRUE((r / "note.txt").Names().empty()) << "a file lists nothing";
  EXPECT_TRUE((r / "Missing").Names().empty());

  struct Case {
    InternalPath path;
    bool link;
  };
  for (const Case& c : {Case{r / "linked", true}, Case{r / "BROKEN.TXT", true}, Case{r / "note.txt", false},
                        Case{r / "Scenarios", false}, Case{r / "missing", false}, Case{InternalPath(), false}})
    EXPECT_EQ(c.path.IsLink(), c.link) << c.path.Text();

  struct Below {
    InternalPath path;
    bool below;
  };
  const Below cases[] = {
      {r, true},
      {r / "scenarios" / "S", true},  // found in any letter case
      {content / "Routes", true},
      {content, false},                            // the base itself
      {t.Internal("Outside"), false},              // beside it
      {r / "linked", false},                       // a link itself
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
