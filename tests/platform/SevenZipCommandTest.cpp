// 7-Zip's command lines carried out through the archive layer: the wildcards, x, e and
// l, the overwrite switches, and the archive that is refused whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/batch/BatchRunner.h"
#include "platform/Paths.h"
#include "platform/archive/SevenZipCommand.h"
#include "support/TempFolders.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh temporary folder with one archive in it. Both folder names hold a space,
// so command lines work only with their paths quoted. Command lines use the internal path strings,
// while the checks look at the disk through native paths.
class SevenZip : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder has an entry of its own and the others exist only through the names of files.
    // Van.bin is stored with backslashes, so the tests also cover names written that way.
    WriteZip(t.Root() / "In Here" / "Pack.ap",
             {{.name = "RailVehicles/", .folder = true},
              {.name = "RailVehicles/Diesel/Loco/Engine/Loco.bin", .bytes = "loco"},
              {.name = "RailVehicles/Diesel/Loco/Engine/Loco.GeoPcDx", .bytes = "loco shape"},
              {.name = "RailVehicles\\Freight\\Van\\Wagon\\Van.bin", .bytes = "van"},
              {.name = "Scenarios/S1/Scenario.bin", .bytes = "scenario"},
              {.name = "RouteProperties.xml", .bytes = "route"}});
    archive = t.Internal("In Here/Pack.ap");
    out = t.Internal("Out Folder");
  }
  // Hands the line straight to the archive layer, with no batch file between. Relative paths start
  // at the temporary root, and both callbacks are left empty.
  archive::CommandResult Run(const std::string& line) {
    return archive::RunSevenZipCommand(line, {.workingFolder = t.Internal(""), .cancelled = {}, .askLargeExpansion = {}});
  }
  // Looks below "Out Folder" only, so a file written elsewhere does not show here.
  bool Has(const std::string& rel) const { return fs::exists(t.Root() / "Out Folder" / rel); }
  std::string Read(const std::string& rel) const { return TempFolders::ReadFile(t.Root() / "Out Folder" / rel); }

  TempFolders t;
  std::string archive, out;
};

}  // namespace

TEST(SevenZipWildcards, MatchFromTheRootOrAtAnyDepthWithTheirFolders) {
  struct Case {
    const char* wildcard;
    const char* name;
    bool recursive, matches;
  } cases[] = {
      {"RouteProperties.xml", "RouteProperties.xml", false, true},
      {"routeproperties.XML", "RouteProperties.xml", false, true},      // case ignored
      {"RouteProperties.xml", "Sub\\RouteProperties.xml", false, false},  // from the root
      {"RouteProperties.xml", "Sub\\RouteProperties.xml", true, true},    // -r: any depth
      {"RailVehicles/*", "RailVehicles\\Diesel\\Loco\\Engine\\Loco.bin", false, true},  // inside a match
      {"RailVehicles\\*", "RailVehicles\\Diesel\\Loco.bin", false, true},  // "\" as "/"
      {"RailVehicles/*", "Scenery\\RailVehicles\\x.bin", false, false},
      {"Engine/*.GeoPcDx", "RailVehicles\\Diesel\\Loco\\Engine\\Loco.GeoPcDx", true, true},
      {"Engine/*.GeoPcDx", "RailVehicles\\Freight\\Van\\Wagon\\Van.GeoPcDx", true, false},
      {"*.bin", "RailVehicles\\Loco.bin", false, false},
      {"RailVehicles/*.bin", "RailVehicles\\Diesel\\Loco\\Engine\\Loco.bin", true, false},  // "*" stays in one part
      {"?ail*", "Rail", false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(archive::MatchesEntry(c.wildcard, c.name, c.recursive), c.matches)
        << c.wildcard << " / " << c.name << (c.recursive ? " -r" : "");
}

TEST_F(SevenZip, ExtractsWithAndWithoutFoldersOnlyWhatTheWildcardsName) {
  auto r = Run("7za x \"" + archive + "\" -aoa -o\"" + out + "\" \"RailVehicles/*\"");
  EXPECT_EQ(r.exitCode, 0) << r.problem;
  EXPECT_EQ(r.archivePath, archive);
  EXPECT_EQ(Read("RailVehicles/Diesel/Loco/Engine/Loco.bin"), "loco");
  // The entry stored with backslashes comes out in real folders, not as one file with backslashes
  // in its name.
  EXPECT_EQ(Read("RailVehicles/Freight/Van/Wagon/Van.bin"), "van");
  EXPECT_FALSE(Has("Scenarios"));
  EXPECT_FALSE(Has("RouteProperties.xml"));

  // e: bare names; a relative archive path starts in the working folder.
  r = Run("7z.exe e -y -o\"" + out + "\\Flat\" \"In Here\\Pack.ap\" \"*.GeoPcDx\" RouteProperties.xml -r");
  EXPECT_EQ(r.exitCode, 0) << r.problem;
  // Loco.GeoPcDx lies four folders deep, so "*.GeoPcDx" reaches it only through -r, which counts
  // although it stands last on the line.
  EXPECT_EQ(Read("Flat/Loco.GeoPcDx"), "loco shape");
  EXPECT_EQ(Read("Flat/RouteProperties.xml"), "route");
  EXPECT_FALSE(Has("Flat/Loco.bin"));
}

TEST_F(SevenZip, ReplacesOrKeepsExistingFilesAsTheSwitchesSay) {
  const fs::path loose = t.Root() / "Out Folder" / "RouteProperties.xml";
  // The text differs from the archive's "route", so reading the file back tells which of the two
  // is there.
  TempFolders::WriteFile(loose, "mine");
  fs::permissions(loose, fs::perms::owner_write, fs::perm_options::remove);
  // -aos and no switch keep it; -aoa replaces it, read-only as it is.
  for (const char* keep : {" -aos", ""}) {
    const auto r = Run("7za e" + std::string(keep) + " -o\"" + out + "\" \"" + archive + "\" RouteProperties.xml");
    // A file that is kept counts as success, not as a failure.
    EXPECT_EQ(r.exitCode, 0) << keep;
    EXPECT_EQ(Read("RouteProperties.xml"), "mine") << keep;
  }
  EXPECT_EQ(Run("7za e -aoa -o\"" + out + "\" \"" + archive + "\" RouteProperties.xml").exitCode, 0);
  EXPECT_EQ(Read("RouteProperties.xml"), "route");
}

TEST_F(SevenZip, AnArchiveWithAnEntryOutsideItsFolderIsRefusedWhole) {
  // A step to the parent, an absolute path, and a path that goes down one folder and up two, which
  // ends one above the start.
  for (const char* bad : {"../escape.txt", "/abs.txt", "a/../../b.txt"}) {
    WriteZip(t.Root() / "Bad.ap", {{.name = "good.txt", .bytes = "g"}, {.name = bad, .bytes = "b"}});
    const auto r = Run("7za x \"" + t.Internal("Bad.ap") + "\" -aoa -o\"" + out + "\"");
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.problem.find("outside its folder"), std::string::npos) << bad;
    // good.txt stands before the bad entry, so its absence shows that the names are checked before
    // anything is written.
    EXPECT_FALSE(Has("good.txt")) << bad;
  }
  // For a link entry the bytes are its target, here an absolute path. The harmless name "lnk" does
  // not save the archive.
  WriteZip(t.Root() / "Link.ap", {{.name = "lnk", .bytes = "/etc", .link = true}, {.name = "good.txt", .bytes = "g"}});
  EXPECT_EQ(Run("7za x \"" + t.Internal("Link.ap") + "\" -o\"" + out + "\"").exitCode, 2);
  EXPECT_FALSE(Has("good.txt"));
}

TEST_F(SevenZip, ListsInItsOwnLayoutAndSaysWhatItCannotDo) {
  const auto r = Run("7za l \"" + archive + "\"");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("Listing archive: " + archive), std::string::npos);
  EXPECT_NE(r.output.find("RailVehicles\\Freight\\Van\\Wagon\\Van.bin\r\n"), std::string::npos);
  // Only the folder with an entry of its own is counted; Diesel, Freight and the others that file
  // names imply are not.
  EXPECT_NE(r.output.find("5 files, 1 folders"), std::string::npos);

  TempFolders::WriteFile(t.Root() / "Broken.ap", "not a zip");
  // A file that is no archive and one that does not exist end alike, with 7-Zip's code for a fatal
  // error.
  for (const std::string& line :
       std::vector<std::string>{"7za x \"" + t.Internal("Broken.ap") + "\"", "7za x \"" + t.Internal("None.ap") + "\""}) {
    const auto failed = Run(line);
    EXPECT_EQ(failed.exitCode, 2) << line;
    EXPECT_NE(failed.problem.find("cannot be opened"), std::string::npos) << line;
  }
  // Code 7 is 7-Zip's for a command line error: adding to an archive, a password, a wildcard as
  // the archive's name, and no archive named.
  for (const std::string& line : std::vector<std::string>{"7za a x.ap", "7za x -p1 \"" + archive + "\"", "7za x *.ap", "7za x"})
    EXPECT_EQ(Run(line).exitCode, 7) << line;
}

TEST_F(SevenZip, BatchLinesReachTheArchiveLayerAndOtherProgramsStillRun) {
  // The second line names the program by a full path and sends its listing to a file in the folder
  // that the first line's extraction makes. The third fails because its archive does not exist.
  TempFolders::WriteFile(t.Root() / "job.bat",
                         "7za x \"" + archive + "\" -aoa -o\"" + out + "\" \"Scenarios/*\"\r\n"
                         "\"" + t.Internal("program") + "\\7za.exe\" l \"" + archive + "\" > \"" + out + "\\List.txt\"\r\n"
                         "7za x \"" + t.Internal("None.ap") + "\"\r\n");
  std::vector<archive::CommandResult> heard;
  batch::Options o;
  o.workingFolder = t.Internal("");
  // The callback hears one result for each 7-Zip line, in the order of the batch file, and those
  // that fail are included.
  o.runProgram = archive::ProgramRunnerWithArchives([&](const archive::CommandResult& r) { heard.push_back(r); }, {});
  const auto r = batch::RunBatchFile(t.Internal("job.bat"), o);
  EXPECT_TRUE(r.unsupported.empty());
  // Has to stop the test on a mismatch, as heard[2] is read below.
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(Read("Scenarios/S1/Scenario.bin"), "scenario");
  EXPECT_NE(Read("List.txt").find("RouteProperties.xml"), std::string::npos);
  EXPECT_EQ(heard[2].exitCode, 2);
  // The batch ends with the code of its last line, although the two before it succeeded.
  EXPECT_EQ(r.exitCode, 2);
}

TEST_F(SevenZip, UnpackingNeverWritesThroughALinkInTheOutputFolder) {
  // The output folder holds a link to a folder outside and one to a file outside, in
  // the places of the archive's folder and file.
  const fs::path outside = t.Root() / "Outside";
  TempFolders::WriteFile(outside / "victim.xml", "victim");
  fs::create_directories(t.Root() / "Out Folder");
  fs::create_symlink(outside, t.Root() / "Out Folder" / "Scenarios");
  fs::create_symlink(outside / "victim.xml", t.Root() / "Out Folder" / "RouteProperties.xml");
  const auto r = Run("7za x \"" + archive + "\" -aoa -o\"" + out + "\"");
  // Code 1 is 7-Zip's warning: the entry behind the linked folder is left out and the others are
  // still unpacked.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.problem.find("Scenarios\\S1\\Scenario.bin (its folder"), std::string::npos) << r.problem;
  EXPECT_EQ(TempFolders::ReadFile(outside / "victim.xml"), "victim");
  EXPECT_FALSE(fs::exists(outside / "S1"));
  // The link itself gives way to a regular file. Writing through it would have changed victim.xml
  // and left the link in place.
  EXPECT_FALSE(fs::is_symlink(t.Root() / "Out Folder" / "RouteProperties.xml"));
  EXPECT_EQ(Read("RouteProperties.xml"), "route");
  EXPECT_EQ(Read("RailVehicles/Diesel/Loco/Engine/Loco.bin"), "loco");
}

TEST_F(SevenZip, StopIsSeenBeforeTheFirstFile) {
  int calls = 0;
  // Calls the layer directly because Run passes no cancel callback. The first question is answered
  // with no and each later one with yes, so the stop arrives after the command has begun.
  const auto r = archive::RunSevenZipCommand("7za x \"" + archive + "\" -aoa -o\"" + out + "\"",
                                             {.workingFolder = t.Internal(""),
                                              .cancelled = [&] { return ++calls >= 2; },
                                              .askLargeExpansion = {}});
  // 255 is 7-Zip's code for a run the user stopped.
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_FALSE(Has("RailVehicles/Diesel/Loco/Engine/Loco.bin"));
  EXPECT_FALSE(Has("RouteProperties.xml"));
}
