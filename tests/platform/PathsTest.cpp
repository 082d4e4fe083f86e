#include <gtest/gtest.h>

#include <fstream>

#include "platform/FileOps.h"
#include "platform/Paths.h"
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
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::DisplayTextIn(c.text), c.shown) << c.text;
}

// The program's own writes keep a folder's cached listing up to date (its new names are
// found without listing the folder again); a change made by others before it still
// makes the folder be listed again, so their names are found too.
TEST(Paths, OwnWritesKeepTheListingAndOthersChangesAreNotMissed) {
  TempFolders t;
  const fs::path dir = t.ProgramNative() / "Work";
  fs::create_directories(dir);
  TempFolders::WriteFile(dir / "Source.bin", "x");
  const std::string work = t.Program() + "\\Work\\";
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
