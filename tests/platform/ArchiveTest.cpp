// One table of cases for both back-ends of the archive layer: listing, finding,
// extraction with and without folders, the questions before replacing a file, Cancel,
// and crafted archives whose names would write outside the target folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/archive/Archive.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/RuntimeError.h"
#include "platform/archive/SevenZipCommand.h"
#include "platform/StagedFile.h"
#include "support/TempFolders.h"
#include "support/ZipFixtures.h"
#include "support/ZoneForTest.h"

namespace fs = std::filesystem;

namespace {

// A route-like archive: folders, files at several depths, a name stored with "\"
// separators (as 7-Zip on Linux writes it), two files of one bare name.
const std::vector<ZipItem> kRoute = {
    {.name = "Assets/", .folder = true},
    {.name = "Assets/Kuju/", .folder = true},
    {.name = "Assets/Kuju/Loco.bin", .bytes = "LOCO"},
    {.name = "Assets/Kuju/Textures/Body.TgPcDx", .bytes = "TEXTURE"},
    {.name = "Content\\Routes\\R1\\RouteProperties.xml", .bytes = "<xml/>"},
    {.name = "Readme.txt", .bytes = "read me"},
    {.name = "Other/Loco.bin", .bytes = "OTHER"},
};

// A crafted archive: each unsafe kind once, between two good entries.
const std::vector<ZipItem> kCrafted = {
    {.name = "good/first.txt", .bytes = "1"},
    {.name = "../up.txt", .bytes = "up"},
    {.name = "..\\back.txt", .bytes = "back"},
    {.name = "/absolute.txt", .bytes = "abs"},
    {.name = "C:/drive.txt", .bytes = "drive"},
    {.name = "link", .bytes = "/etc", .link = true},
    {.name = "link/through.txt", .bytes = "through"},
    {.name = "good/a\\..\\b.txt", .bytes = "dots"},
    {.name = "good/last.txt", .bytes = "2"},
};

class ArchiveLayer : public ::testing::TestWithParam<archive::Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == archive::Backend::SevenZip && process::Find7za().empty())
      GTEST_SKIP() << "7za is not installed";
  }
  std::unique_ptr<archive::Archive> OpenZip(const std::vector<ZipItem>& items, const std::string& name = "t.ap") {
    const fs::path file = t_.Root() / "in" / name;
    WriteZip(file, items);
    auto a = archive::Archive::Create(GetParam());
    std::string reason;
    EXPECT_TRUE(a->Open(paths::ToInternal(file), reason)) << reason;
    return a;
  }
  fs::path Out() const { return t_.Root() / "out"; }
  std::string OutInternal() const { return paths::ToInternal(Out()); }
  static std::vector<long> All(const archive::Archive& a) {
    std::vector<long> all;
    for (long i = 0; i < a.EntryCount(); ++i) all.push_back(i);
    return all;
  }
  // Every file below the root, relative, "/"-separated.
  std::vector<std::string> FilesBelow(const fs::path& root) const {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (!e.is_directory()) files.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
  }
  TempFolders t_;
};

TEST_P(ArchiveLayer, ListsEntriesAsData) {
  auto a = OpenZip(kRoute);
  ASSERT_EQ(a->EntryCount(), 7);
  const std::vector<std::string> names = {"Assets\\",
                                          "Assets\\Kuju\\",
                                          "Assets\\Kuju\\Loco.bin",
                                          "Assets\\Kuju\\Textures\\Body.TgPcDx",
                                          "Content\\Routes\\R1\\RouteProperties.xml",
                                          "Readme.txt",
                                          "Other\\Loco.bin"};
  for (long i = 0; i < 7; ++i) {
    const archive::Entry& e = a->Entries()[static_cast<size_t>(i)];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.index, i);
    EXPECT_EQ(e.name, names[static_cast<size_t>(i)]);
    EXPECT_EQ(e.folder, i < 2);
    EXPECT_FALSE(e.link);
    EXPECT_EQ(e.size, kRoute[static_cast<size_t>(i)].bytes.size());
    EXPECT_LE(std::abs(e.modified.toSecsSinceEpoch() - ZipFixtureTime()), 2);
  }
  EXPECT_EQ(a->FolderCount(), 2);
  EXPECT_EQ(a->FileCount(), 5);
  a->Close();
  EXPECT_FALSE(a->IsOpen());
  EXPECT_EQ(a->EntryCount(), 0);
}

TEST_P(ArchiveLayer, FindsNamesAndPatterns) {
  auto a = OpenZip(kRoute);
  const std::map<std::string, long> names = {{"assets\\kuju\\loco.bin", 2},
                                             {"ASSETS/KUJU/LOCO.BIN", 2},
                                             {"Assets/Kuju", 1},
                                             {"Content/Routes/R1/RouteProperties.xml", 4},
                                             {"Loco.bin", -1},
                                             {"", -1}};
  for (const auto& [name, index] : names) EXPECT_EQ(a->FindName(name), index) << name;
  EXPECT_EQ(a->FindName("Assets\\Kuju\\Loco.bin", 3), -1);
  EXPECT_EQ(a->FindPattern("*.BIN"), (std::vector<long>{2, 6}));
  EXPECT_EQ(a->FindPattern("assets\\*"), (std::vector<long>{0, 1, 2, 3}));
  EXPECT_EQ(a->FindPattern("*.bin", 3), (std::vector<long>{6}));
  EXPECT_TRUE(a->FindPattern("*.dds").empty());
  EXPECT_THROW(a->FindPattern("[z-a]"), RuntimeError);
}

TEST_P(ArchiveLayer, ExtractsWithAndWithoutFolders) {
  auto a = OpenZip(kRoute);
  std::vector<std::string> heard;
  archive::ExtractOptions keep;
  keep.progress = [&](const archive::Entry& e) {
    heard.push_back(e.name);
    return true;
  };
  archive::ExtractResult r = a->Extract(All(*a), OutInternal() + "\\with", keep);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(r.written, 7);
  EXPECT_EQ(heard.size(), 7u);
  EXPECT_EQ(FilesBelow(Out() / "with"),
            (std::vector<std::string>{"Assets/Kuju/Loco.bin", "Assets/Kuju/Textures/Body.TgPcDx",
                                      "Content/Routes/R1/RouteProperties.xml", "Other/Loco.bin", "Readme.txt"}));
  EXPECT_EQ(TempFolders::ReadFile(Out() / "with/Content/Routes/R1/RouteProperties.xml"), "<xml/>");
  // The file keeps the entry's date.
  const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(Out() / "with/Readme.txt"));
  EXPECT_LE(std::abs(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count() -
                     ZipFixtureTime()),
            2);

  // Without folders: bare names; the second Loco.bin meets the first one of this run.
  archive::ExtractOptions bare{.keepPaths = false};
  int asked = 0;
  bare.askReplace = [&](const std::string& path) {
    ++asked;
    EXPECT_NE(path.find("Loco.bin"), std::string::npos);
    return archive::kAnswerYes;
  };
  r = a->Extract({4, 2, 6, 0}, OutInternal() + "\\bare", bare);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(FilesBelow(Out() / "bare"), (std::vector<std::string>{"Loco.bin", "RouteProperties.xml"}));
  EXPECT_EQ(TempFolders::ReadFile(Out() / "bare/Loco.bin"), "OTHER");
  EXPECT_EQ(r.writtenFiles.back(), OutInternal() + "\\bare\\Loco.bin");

  // An index out of range is a failure; the others are written.
  r = a->Extract({99, 5}, OutInternal() + "\\range", keep);
  EXPECT_FALSE(r.Complete());
  ASSERT_EQ(r.failed.size(), 1u);
  EXPECT_EQ(r.failed[0].index, 99);
  EXPECT_TRUE(fs::exists(Out() / "range/Readme.txt"));
}

TEST_P(ArchiveLayer, RefusesNamesThatLeaveTheTargetFolder) {
  auto a = OpenZip(kCrafted);
  const fs::path target = Out() / "deep" / "target";
  const archive::ExtractResult r = a->Extract(All(*a), paths::ToInternal(target), {});
  EXPECT_FALSE(r.Complete());
  std::map<std::string, std::string> refused;
  for (const archive::Problem& p : r.refused) refused[p.name] = p.reason;
  const std::map<std::string, std::string> expected = {
      {"..\\up.txt", "\"..\""},          {"..\\back.txt", "\"..\""},
      {"\\absolute.txt", "absolute"},    {"C:\\drive.txt", "drive"},
      {"link", "link"},                  {"link\\through.txt", "link"},
      {"good\\a\\..\\b.txt", "\"..\""}};
  ASSERT_EQ(refused.size(), expected.size());
  for (const auto& [name, word] : expected) {
    ASSERT_TRUE(refused.count(name)) << name;
    EXPECT_NE(refused[name].find(word), std::string::npos) << name << ": " << refused[name];
  }
  EXPECT_TRUE(r.failed.empty());
  EXPECT_EQ(r.written, 2);
  // Only the good entries, and nothing beside or above the target.
  EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"deep/target/good/first.txt", "deep/target/good/last.txt"}));
  EXPECT_FALSE(fs::exists(t_.Root() / "in/up.txt"));
  EXPECT_FALSE(fs::exists("/absolute.txt"));
  // Without folders the same names are refused, not cut down to a bare name.
  const archive::ExtractResult bare = a->Extract(All(*a), OutInternal() + "\\bare", {.keepPaths = false});
  EXPECT_EQ(bare.refused.size(), expected.size());
  EXPECT_EQ(FilesBelow(Out() / "bare"), (std::vector<std::string>{"first.txt", "last.txt"}));
}

TEST_P(ArchiveLayer, AsksBeforeReplacingAFile) {
  auto a = OpenZip(kRoute);
  struct Case {
    const char* what;
    std::vector<int> answers;  // in the order asked
    bool replaceExisting;
    int asked;
    std::string loco, readme;  // contents afterwards
    long kept;
    bool cancelled;
  } cases[] = {
      {"no callback keeps", {}, false, 0, "old", "old", 2, false},
      {"yes to one, no to the other", {archive::kAnswerYes, archive::kAnswerNo}, false, 2, "LOCO", "old", 1, false},
      {"yes to all asks once", {archive::kAnswerYesToAll}, false, 1, "LOCO", "read me", 0, false},
      {"cancel writes nothing", {archive::kAnswerCancel}, false, 1, "old", "old", 0, true},
      {"work folders replace unasked", {}, true, 0, "LOCO", "read me", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = Out() / "ask";
    fs::remove_all(out);
    TempFolders::WriteFile(out / "Assets/Kuju/Loco.bin", "old");
    TempFolders::WriteFile(out / "Readme.txt", "old");
    archive::ExtractOptions o{.replaceExisting = c.replaceExisting};
    int asked = 0;
    if (!c.answers.empty())
      o.askReplace = [&](const std::string&) { return c.answers[static_cast<size_t>(asked++)]; };
    const archive::ExtractResult r = a->Extract({2, 3, 5}, paths::ToInternal(out), o);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(TempFolders::ReadFile(out / "Assets/Kuju/Loco.bin"), c.loco);
    EXPECT_EQ(TempFolders::ReadFile(out / "Readme.txt"), c.readme);
    EXPECT_EQ(r.kept, c.kept);
    EXPECT_EQ(r.cancelled, c.cancelled);
    EXPECT_EQ(fs::exists(out / "Assets/Kuju/Textures/Body.TgPcDx"), !c.cancelled);
  }
}

// An entry written over a file is staged beside it under the program's own form of name:
// what an extraction killed part way left there goes at the next extraction into that
// folder, and nothing is left beside the file it replaced.
TEST_P(ArchiveLayer, AReplacedFileIsStagedUnderTheProgramsOwnNameAndLeftoversGo) {
  if (GetParam() != archive::Backend::ZipLibrary) GTEST_SKIP() << "7-Zip's files are moved in from its staging folder";
  auto a = OpenZip(kRoute);
  const fs::path folder = Out() / "Assets/Kuju";
  TempFolders::WriteFile(folder / "Loco.bin", "old");
  // The file written over keeps its permission bits, owner and group.
  const bool administrator = ::geteuid() == 0;
  ::chmod((folder / "Loco.bin").c_str(), 0600);
  if (administrator) {
    ASSERT_EQ(::chown((folder / "Loco.bin").c_str(), 4321, 4322), 0);
  }
  {
    fileops::StagedFile left = fileops::StagedFile::Beside(folder / "Loco.bin");  // a killed run's
    ASSERT_EQ(::write(left.Fd(), "kkkk", 4), 4);
    left.Keep();
  }
  fileops::SetRunStartForTests(std::time(nullptr) + 2);  // this run started after it
  const archive::ExtractResult r = a->Extract({2}, OutInternal(), {.replaceExisting = true});
  fileops::SetRunStartForTests(0);
  EXPECT_EQ(r.written, 1);
  EXPECT_EQ(TempFolders::ReadFile(folder / "Loco.bin"), "LOCO");
  struct stat st {};
  ASSERT_EQ(::stat((folder / "Loco.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (administrator) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Loco.bin"});
}

TEST_P(ArchiveLayer, ProgressCanStopAndKeepsWhatWasDone) {
  auto a = OpenZip(kRoute);
  int heard = 0;
  archive::ExtractOptions o;
  o.progress = [&](const archive::Entry&) { return ++heard < 4; };
  const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), o);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(heard, 4);
  EXPECT_EQ(r.written, 4);
  EXPECT_TRUE(fs::exists(Out() / "Assets/Kuju/Textures/Body.TgPcDx"));
  EXPECT_FALSE(fs::exists(Out() / "Readme.txt"));
}

TEST_P(ArchiveLayer, AnArchiveThatCannotBeReadSaysWhy) {
  TempFolders::WriteFile(t_.Root() / "in/not.ap", "this is no zip archive");
  auto a = archive::Archive::Create(GetParam());
  std::string reason;
  EXPECT_FALSE(a->Open(paths::ToInternal(t_.Root() / "in/not.ap"), reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(a->IsOpen());
  reason.clear();
  EXPECT_FALSE(a->Open(paths::ToInternal(t_.Root() / "in/missing.ap"), reason));
  EXPECT_FALSE(reason.empty());
  const archive::ExtractResult r = a->Extract({0}, OutInternal(), {});
  EXPECT_EQ(r.failed.size(), 1u);
}

// An archive that is another kind than zip (a 7z archive made by 7-Zip here): both
// back-ends refuse to open it and say plainly it is no zip archive, rather than listing
// anything of it.
TEST_P(ArchiveLayer, AnArchiveOfAnotherKindIsSaidToBeNoZipArchive) {
  if (process::Find7za().empty()) GTEST_SKIP() << "7za is not installed";
  TempFolders::WriteFile(t_.Root() / "src/Assets/Loco.bin", "LOCO");
  TempFolders::WriteFile(t_.Root() / "src/Readme.txt", "read me");
  const fs::path file = t_.Root() / "in/pack.7z";
  fs::create_directories(file.parent_path());
  ASSERT_EQ(process::Run("7za a -bd \"" + file.string() + "\" Assets Readme.txt",
                         {.workingFolder = paths::ToInternal(t_.Root() / "src"), .letEventsRun = false,
                          .captureOutput = true})
                .exitCode,
            0);
  auto a = archive::Archive::Create(GetParam());
  std::string reason;
  EXPECT_FALSE(a->Open(paths::ToInternal(file), reason));
  EXPECT_FALSE(a->IsOpen());
  EXPECT_EQ(a->EntryCount(), 0);
  EXPECT_NE(reason.find("Not a zip archive"), std::string::npos) << reason;
}

// A zip archive whose entry "bad.bin" is changed after it was written: its check sum
// made wrong, or its listed sizes made smaller than the bytes it holds (a megabyte of
// zeros listed as 1,000 bytes). The entry is not placed (no file, nothing staged left)
// and is named among the failures with the back-end's reason; the good entry beside it
// is written.
TEST_P(ArchiveLayer, ADamagedEntryIsNotPlacedAndIsNamedWithItsReason) {
  struct Case {
    const char* what;
    bool shrink;            // else the check sum is changed
    const char* libzipSays;
    const char* sevenZipSays;
  };
  const Case cases[] = {{"a wrong check sum", false, "CRC", "CRC Failed"},
                        {"more bytes than its sizes give", true, "more than the 1000 bytes", "Data Error"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bad = c.shrink ? std::string(1 << 20, '\0') : std::string("the bytes of a bad entry");
    const fs::path file = t_.Root() / "in/damaged.ap";
    WriteZip(file, {{.name = "Pack/good.txt", .bytes = "good"}, {.name = "Pack/bad.bin", .bytes = bad}});
    std::string bytes = TempFolders::ReadFile(file);
    const size_t local = bytes.find("Pack/bad.bin") - 30, central = bytes.find("Pack/bad.bin", local + 31) - 46;
    ASSERT_EQ(bytes.compare(local, 4, "PK\x03\x04"), 0);
    ASSERT_EQ(bytes.compare(central, 4, "PK\x01\x02"), 0);
    if (c.shrink) {
      for (const size_t at : {local + 22, central + 24}) bytes.replace(at, 4, std::string("\xE8\x03\0\0", 4));
    } else {
      for (const size_t at : {local + 14, central + 16}) bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    }
    TempFolders::WriteFile(file, bytes);
    auto a = archive::Archive::Create(GetParam());
    std::string reason;
    ASSERT_TRUE(a->Open(paths::ToInternal(file), reason)) << reason;
    fs::remove_all(Out());
    const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), {});
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].name, "Pack\\bad.bin");
    const char* says = GetParam() == archive::Backend::SevenZip ? c.sevenZipSays : c.libzipSays;
    EXPECT_NE(r.failed[0].reason.find(says), std::string::npos) << r.failed[0].reason;
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(FilesBelow(Out()), std::vector<std::string>{"Pack/good.txt"});
    EXPECT_EQ(TempFolders::ReadFile(Out() / "Pack/good.txt"), "good");
  }
}

// A zip archive whose entry's headers give 1,000 bytes while its deflated data and check
// sum hold 500 (both sizes patched after it was written): no back-end, nor the Unpack
// line's `7za x`, places the short file; the file already there keeps its bytes.
std::string ShortEntryZip(const fs::path& file) {
  std::string text;
  for (int i = 0; text.size() < 500; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "; ";
  text.resize(500);
  WriteZip(file, {{.name = "Pack/Loco.bin", .bytes = text}});
  std::string bytes = TempFolders::ReadFile(file);
  const size_t local = bytes.find("Pack/Loco.bin") - 30, central = bytes.find("Pack/Loco.bin", local + 31) - 46;
  EXPECT_EQ(bytes.compare(local, 4, "PK\x03\x04"), 0);
  EXPECT_EQ(bytes.compare(central, 4, "PK\x01\x02"), 0);
  EXPECT_EQ(bytes.compare(local + 22, 4, std::string("\xF4\x01\0\0", 4)), 0) << "500 bytes as written";
  for (const size_t at : {local + 22, central + 24}) bytes.replace(at, 4, std::string("\xE8\x03\0\0", 4));
  TempFolders::WriteFile(file, bytes);
  return text;
}

TEST_P(ArchiveLayer, AnEntryShorterThanItsListingIsRefusedAndTheOldFileKept) {
  const fs::path file = t_.Root() / "in/short.ap";
  ShortEntryZip(file);
  TempFolders::WriteFile(Out() / "Pack/Loco.bin", "the loco as it was");
  auto a = archive::Archive::Create(GetParam());
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(file), reason)) << reason;
  ASSERT_EQ(a->Entries().at(0).size, 1000u);
  archive::ExtractOptions replace;
  replace.replaceExisting = true;
  const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), replace);
  EXPECT_EQ(r.written, 0);
  ASSERT_EQ(r.failed.size(), 1u);
  const char* says = GetParam() == archive::Backend::SevenZip ? "Unexpected end of data" : "500 of the 1000 bytes";
  EXPECT_NE(r.failed[0].reason.find(says), std::string::npos) << r.failed[0].reason;
  EXPECT_EQ(TempFolders::ReadFile(Out() / "Pack/Loco.bin"), "the loco as it was");
  EXPECT_EQ(FilesBelow(Out()), std::vector<std::string>{"Pack/Loco.bin"});
  // Where nothing stood, nothing is made.
  fs::remove_all(Out());
  const archive::ExtractResult fresh = a->Extract(All(*a), OutInternal(), {});
  EXPECT_EQ(fresh.failed.size(), 1u);
  EXPECT_EQ(FilesBelow(Out()), std::vector<std::string>{});
}

// An archive holding one name twice (made with two names of one length, the second then
// given the first's name in the file): either back-end writes the last alone and refuses
// the earlier one, whichever entries are asked for.
TEST_P(ArchiveLayer, AnEarlierFileOfANameTheArchiveHoldsTwiceIsRefusedAndTheLastWritten) {
  const fs::path file = t_.Root() / "in/twice.ap";
  WriteZip(file, {{.name = "Pack/dupA.txt", .bytes = "first"},
                  {.name = "Pack/other.txt", .bytes = "other"},
                  {.name = "Pack/dupB.txt", .bytes = "the second, longer"}});
  std::string bytes = TempFolders::ReadFile(file);
  for (size_t at; (at = bytes.find("dupB.txt")) != std::string::npos;) bytes.replace(at, 8, "dupA.txt");
  TempFolders::WriteFile(file, bytes);
  auto a = archive::Archive::Create(GetParam());
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(file), reason)) << reason;
  ASSERT_EQ(a->EntryCount(), 3);
  ASSERT_EQ(a->Entries()[2].name, "Pack\\dupA.txt");
  struct Case {
    std::vector<long> asked;
    long written;
    std::vector<std::string> files;
  };
  const Case cases[] = {{{0, 1, 2}, 2, {"Pack/dupA.txt", "Pack/other.txt"}},
                        {{0}, 0, {}},
                        {{2, 0}, 1, {"Pack/dupA.txt"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.asked));
    fs::remove_all(Out());
    const archive::ExtractResult r = a->Extract(c.asked, OutInternal(), {});
    EXPECT_EQ(r.written, c.written);
    EXPECT_TRUE(r.failed.empty()) << r.failed.front().reason;
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].index, 0);
    EXPECT_EQ(r.refused[0].reason, "a later entry of the archive has the same name");
    EXPECT_EQ(fs::exists(Out()) ? FilesBelow(Out()) : std::vector<std::string>{}, c.files);
    if (c.written > 0) {
      EXPECT_EQ(TempFolders::ReadFile(Out() / "Pack/dupA.txt"), "the second, longer");
    }
  }
}

TEST(ArchiveUnpackLine, AnEntryShorterThanItsListingIsNotWrittenAndTheLineFails) {
  TempFolders t;
  const fs::path file = t.Root() / "in/short.ap", out = t.Root() / "out";
  ShortEntryZip(file);
  TempFolders::WriteFile(out / "Pack/Loco.bin", "the loco as it was");
  const archive::CommandResult r = archive::RunSevenZipCommand(
      "7za x \"" + paths::ToInternal(file) + "\" -aoa -o\"" + paths::ToInternal(out) + "\" -r", {});
  EXPECT_NE(r.exitCode, 0) << r.output;
  EXPECT_NE(r.problem.find("500 of the 1000 bytes"), std::string::npos) << r.problem;
  EXPECT_EQ(TempFolders::ReadFile(out / "Pack/Loco.bin"), "the loco as it was");
  EXPECT_EQ(std::distance(fs::directory_iterator(out / "Pack"), fs::directory_iterator()), 1) << "nothing staged is left";
}

// So many damaged entries that 7-Zip's messages outrun the text kept of them (about
// 64 KB): none of the files is placed, also those whose messages were not kept.
TEST_P(ArchiveLayer, ManyDamagedEntriesAreNoneOfThemPlaced) {
  std::vector<ZipItem> items;
  for (int i = 0; i < 1500; ++i)
    items.push_back({.name = "Pack/Folder" + std::to_string(i / 100) + "/a-rather-long-file-name-" + std::to_string(i) + ".bin",
                     .bytes = "bytes " + std::to_string(i)});
  const fs::path file = t_.Root() / "in/damaged.ap";
  WriteZip(file, items);
  std::string bytes = TempFolders::ReadFile(file);
  for (const ZipItem& item : items) {
    const size_t local = bytes.find(item.name) - 30, central = bytes.find(item.name, local + 31) - 46;
    ASSERT_EQ(bytes.compare(central, 4, "PK\x01\x02"), 0);
    for (const size_t at : {local + 14, central + 16}) bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  }
  TempFolders::WriteFile(file, bytes);
  auto a = archive::Archive::Create(GetParam());
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(file), reason)) << reason;
  const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), {});
  EXPECT_EQ(r.written, 0);
  EXPECT_EQ(r.failed.size(), items.size());
  EXPECT_EQ(FilesBelow(Out()), std::vector<std::string>{});
}

// Links a user (or an earlier archive) left in the target folder: one to a folder
// outside, one to a file outside, one to a folder inside, one in a deeper folder under
// another letter case, and one to itself.
TEST_P(ArchiveLayer, NeverWritesThroughALinkInTheTarget) {
  auto a = OpenZip({{.name = "Veld/planted.txt", .bytes = "planted"},
                    {.name = "Loco.bin", .bytes = "LOCO"},
                    {.name = "Alias/inside.txt", .bytes = "inside"},
                    {.name = "deep/Way/x.txt", .bytes = "x"},
                    {.name = "LOOP/y.txt", .bytes = "y"},
                    {.name = "Good/z.txt", .bytes = "z"}});
  const fs::path outside = t_.Root() / "outside";
  struct Case {
    const char* what;
    archive::ExtractOptions options;
    int answer;          // to the question, when asked (0: no callback)
    int asked;
    bool locoReplaced;   // Loco.bin is the entry's file now (else the link stays)
  } cases[] = {
      {"replacing unasked", {.replaceExisting = true}, 0, 0, true},
      {"yes to the question", {}, archive::kAnswerYes, 1, true},
      {"no to the question", {}, archive::kAnswerNo, 1, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    fs::remove_all(outside);
    TempFolders::WriteFile(outside / "victim.bin", "victim");
    fs::create_directories(Out() / "Real");
    fs::create_directories(Out() / "deep");
    fs::create_symlink(outside, Out() / "Veld");
    fs::create_symlink(outside / "victim.bin", Out() / "Loco.bin");
    fs::create_symlink("Real", Out() / "Alias");
    fs::create_symlink(outside, Out() / "deep" / "way");
    fs::create_symlink("loop", Out() / "loop");
    int asked = 0;
    if (c.answer)
      c.options.askReplace = [&](const std::string& path) {
        ++asked;
        EXPECT_NE(path.find("Loco.bin"), std::string::npos) << path;
        return c.answer;
      };
    const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), c.options);
    EXPECT_EQ(asked, c.asked);
    // Nothing outside changed or was added.
    EXPECT_EQ(FilesBelow(outside), (std::vector<std::string>{"victim.bin"}));
    EXPECT_EQ(TempFolders::ReadFile(outside / "victim.bin"), "victim");
    // The link in a file's place is replaced by the file, never written through.
    EXPECT_EQ(fs::is_symlink(Out() / "Loco.bin"), !c.locoReplaced);
    if (c.locoReplaced) {
      EXPECT_EQ(TempFolders::ReadFile(Out() / "Loco.bin"), "LOCO");
    }
    // A link to a folder inside the target is followed; the good entry is written.
    EXPECT_EQ(TempFolders::ReadFile(Out() / "Real/inside.txt"), "inside");
    EXPECT_EQ(TempFolders::ReadFile(Out() / "Good/z.txt"), "z");
    // The entries whose folder leads out are refused, each naming its link.
    std::map<std::string, std::string> refused;
    for (const archive::Problem& p : r.refused) refused[p.name] = p.reason;
    EXPECT_EQ(refused.size(), 3u);
    for (const auto& [name, link] : std::map<std::string, std::string>{
             {"Veld\\planted.txt", "Veld"}, {"deep\\Way\\x.txt", "deep\\way"}, {"LOOP\\y.txt", "loop"}}) {
      ASSERT_TRUE(refused.count(name)) << name;
      EXPECT_NE(refused[name].find("link"), std::string::npos) << refused[name];
      EXPECT_NE(refused[name].find(paths::DisplayText(OutInternal() + "\\" + link)), std::string::npos)
          << refused[name];
    }
    EXPECT_FALSE(fs::exists(Out() / "Real/planted.txt"));
  }
  // Without folders, the bare name meets the link the same way.
  fs::remove(Out() / "Loco.bin");
  fs::create_symlink(outside / "victim.bin", Out() / "Loco.bin");
  const archive::ExtractResult bare = a->Extract({1}, OutInternal(), {.keepPaths = false, .replaceExisting = true});
  EXPECT_TRUE(bare.Complete());
  EXPECT_FALSE(fs::is_symlink(Out() / "Loco.bin"));
  EXPECT_EQ(TempFolders::ReadFile(outside / "victim.bin"), "victim");
}

// Folders new to the target are filled whole; names that meet in one folder of the
// target in another letter case, or come from a folder of the same name further on,
// all land in it, and nothing else of the extraction's work shows in the target.
TEST_P(ArchiveLayer, NewFoldersTakeEveryEntryThatGoesInThem) {
  auto a = OpenZip({{.name = "Pack/One/a.txt", .bytes = "a"},
                    {.name = "Other/b.txt", .bytes = "b"},
                    {.name = "PACK/one/c.txt", .bytes = "c"},
                    {.name = "Pack/Two/d.txt", .bytes = "d"},
                    {.name = "Fresh/Deep/Way/e.txt", .bytes = "e"}});
  fs::create_directories(Out() / "Other");
  const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), {});
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(r.written, 5);
  EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"Fresh/Deep/Way/e.txt", "Other/b.txt", "Pack/One/a.txt",
                                                          "Pack/One/c.txt", "Pack/Two/d.txt"}));
  EXPECT_EQ(TempFolders::ReadFile(Out() / "Pack/One/c.txt"), "c");
  std::vector<std::string> hidden;
  for (const auto& e : fs::directory_iterator(Out()))
    if (e.path().filename().string().starts_with(".")) hidden.push_back(e.path().filename().string());
  EXPECT_TRUE(hidden.empty()) << hidden.front();
}

// Entries that take turns between folders (one the target has, one new to it) are each
// written whole with their own bytes and date, whatever order the files are looked at in.
TEST_P(ArchiveLayer, EntriesTakingTurnsBetweenFoldersAreEachWrittenWithTheirOwnBytesAndDate) {
  std::vector<ZipItem> items;
  for (int i = 0; i < 6; ++i)
    items.push_back({.name = std::string(i % 2 ? "Kept/" : "Fresh/") + "f" + std::to_string(i) + ".txt",
                     .bytes = std::string(static_cast<size_t>(6 - i) * 3, static_cast<char>('a' + i)),
                     .modified = ZipFixtureTime() - 86400 * (i + 1)});
  auto a = OpenZip(items);
  fs::create_directories(Out() / "Kept");
  const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), {});
  EXPECT_TRUE(r.Complete()) << (r.failed.empty() ? "" : r.failed.front().reason);
  EXPECT_EQ(r.written, 6);
  for (const ZipItem& item : items) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(TempFolders::ReadFile(Out() / item.name), item.bytes);
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(Out() / item.name));
    EXPECT_LE(std::abs(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count() -
                       item.modified),
              2);
  }
}

// A new folder of thousands of files (read and moved whole, its tree shared out between
// threads) gets every file with its own bytes and date; the same extraction again
// replaces them one by one, and once more with every question answered no changes
// nothing. No work folder of the extraction is left behind.
TEST_P(ArchiveLayer, ALargeNewFolderTakesEveryFileAndALaterExtractionOnlyWhatIsAnswered) {
  std::vector<ZipItem> items;
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    items.push_back({.name = "Pack/F" + std::to_string(i % 40) + "/S" + std::to_string(i % 3) + "/n" +
                             std::to_string(i) + ".txt",
                     .bytes = std::to_string(i * 7),
                     .modified = ZipFixtureTime() - 3600 * (i % 5)});
    names.push_back(items.back().name);
  }
  std::sort(names.begin(), names.end());
  auto a = OpenZip(items);
  auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(FilesBelow(Out()), names);
    for (size_t i = 0; i < items.size(); i += 7) {
      EXPECT_EQ(TempFolders::ReadFile(Out() / items[i].name), items[i].bytes) << items[i].name;
      const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(Out() / items[i].name));
      EXPECT_LE(std::abs(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count() -
                         items[i].modified),
                2)
          << items[i].name;
    }
  };
  archive::ExtractResult r = a->Extract(All(*a), OutInternal(), {});
  EXPECT_TRUE(r.Complete()) << (r.failed.empty() ? "" : r.failed.front().reason);
  EXPECT_EQ(r.written, 5000);
  check("new");
  for (const ZipItem& item : {items[3], items[4999]}) TempFolders::WriteFile(Out() / item.name, "changed");
  r = a->Extract(All(*a), OutInternal(), {.replaceExisting = true});
  EXPECT_EQ(r.written, 5000);
  check("replaced");
  EXPECT_EQ(TempFolders::ReadFile(Out() / items[3].name), items[3].bytes);
  EXPECT_EQ(TempFolders::ReadFile(Out() / items[4999].name), items[4999].bytes);
  TempFolders::WriteFile(Out() / items[3].name, "changed");
  int asked = 0;
  r = a->Extract(All(*a), OutInternal(), {.askReplace = [&](const std::string&) {
                                            ++asked;
                                            return archive::kAnswerNo;
                                          }});
  EXPECT_EQ(asked, 5000);
  EXPECT_EQ(r.kept, 5000);
  EXPECT_EQ(r.written, 0);
  EXPECT_EQ(TempFolders::ReadFile(Out() / items[3].name), "changed");
  EXPECT_EQ(FilesBelow(Out()), names);
}

TEST_P(ArchiveLayer, ANameWithALineBreakIsRefusedForItself) {
  // 7-Zip lists the second name as the fourth one.
  auto a = OpenZip({{.name = "first.txt", .bytes = "1"},
                    {.name = "evil\nname.txt", .bytes = "evil"},
                    {.name = "name.txt", .bytes = "2"},
                    {.name = "evil_name.txt", .bytes = "3"}});
  ASSERT_EQ(a->EntryCount(), 4);
  EXPECT_EQ(a->Entries()[1].name, "evil\nname.txt");
  EXPECT_EQ(a->Entries()[1].size, 4u);
  const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), {});
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.refused[0].index, 1);
  EXPECT_NE(r.refused[0].reason.find("line break"), std::string::npos) << r.refused[0].reason;
  EXPECT_TRUE(r.failed.empty());
  EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"evil_name.txt", "first.txt", "name.txt"}));
  EXPECT_EQ(TempFolders::ReadFile(Out() / "name.txt"), "2");
  EXPECT_EQ(TempFolders::ReadFile(Out() / "evil_name.txt"), "3");
}

// Names with blanks at their ends or inside, beside a name they would be cut to: each is
// listed as stored, and written as itself (or refused as no usable name), whether the
// extraction names the entries it takes (a few) or those it leaves out (most).
TEST_P(ArchiveLayer, NamesWithBlanksAreListedAndWrittenAsStored) {
  const std::vector<ZipItem> items = {
      {.name = " lead.txt", .bytes = "a"},
      {.name = "trail.txt  ", .bytes = "bb"},
      {.name = "trail.txt", .bytes = "t"},
      {.name = "two  blanks.txt", .bytes = "ccc"},
      {.name = "b.txt", .bytes = "b"},
      {.name = "lnk", .bytes = "/etc", .link = true},
  };
  auto a = OpenZip(items);
  ASSERT_EQ(a->EntryCount(), static_cast<long>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const archive::Entry& e = a->Entries()[i];
    EXPECT_EQ(e.name, items[i].name);
    EXPECT_EQ(e.size, items[i].bytes.size()) << items[i].name;
    EXPECT_EQ(e.link, i == 5) << items[i].name;
  }
  // Most entries taken: a name ending in blanks is no usable file name and the link is
  // refused; the name the first would be cut to is written all the same.
  const archive::ExtractResult most = a->Extract(All(*a), OutInternal() + "\\most", {});
  std::vector<long> refused;
  for (const archive::Problem& p : most.refused) refused.push_back(p.index);
  EXPECT_EQ(refused, (std::vector<long>{1, 5}));
  EXPECT_TRUE(most.failed.empty());
  EXPECT_EQ(most.written, 4);
  EXPECT_EQ(FilesBelow(Out() / "most"),
            (std::vector<std::string>{" lead.txt", "b.txt", "trail.txt", "two  blanks.txt"}));
  EXPECT_EQ(TempFolders::ReadFile(Out() / "most" / "trail.txt"), "t");
  // One entry taken by name.
  const archive::ExtractResult one = a->Extract({0}, OutInternal() + "\\one", {});
  EXPECT_TRUE(one.failed.empty());
  EXPECT_EQ(one.written, 1);
  EXPECT_EQ(TempFolders::ReadFile(Out() / "one" / " lead.txt"), "a");
}

// A listing far longer than one read of 7-Zip's output, so that blocks and lines are
// split between reads: every entry keeps its own name (also one holding " = " or a key
// of the listing, or a long or non-ASCII one), size and date, in order.
TEST_P(ArchiveLayer, ALongListingKeepsEveryEntryWhole) {
  std::vector<ZipItem> items;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string stored = "Folder" + std::to_string(i % 7) + "/";
    std::string shown = "Folder" + std::to_string(i % 7) + "\\";
    switch (i % 4) {
      case 0: stored += "Item" + std::to_string(i) + " = Size = 9.bin"; break;
      case 1: stored += "Path = " + std::to_string(i); break;
      case 2: stored += std::string(150 + i % 90, 'L') + std::to_string(i); break;
      default: stored += "Wagen\xC3\xA9" + std::to_string(i); break;
    }
    shown += stored.substr(stored.find('/') + 1);
    if (i % 4 == 3) shown.replace(shown.find("\xC3\xA9"), 2, "\xE9");
    // Three entries share each moment; the moments run over many hours of one day.
    items.push_back({.name = stored, .bytes = std::string(static_cast<size_t>(i % 50), 'b'),
                     .modified = ZipFixtureTime() + (i / 3) * 62});
    names.push_back(shown);
  }
  auto a = OpenZip(items);
  ASSERT_EQ(a->EntryCount(), 3000);
  for (size_t i = 0; i < items.size(); ++i) {
    const archive::Entry& e = a->Entries()[i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(e.index, static_cast<long>(i));
    EXPECT_EQ(e.name, names[i]);
    EXPECT_FALSE(e.folder);
    EXPECT_EQ(e.size, i % 50);
    EXPECT_LE(std::abs(e.modified.toSecsSinceEpoch() - items[i].modified), 1);
    EXPECT_EQ(e.modifiedSeconds, e.modified.toSecsSinceEpoch());
  }
}

// The library back-end's dates in a zone whose clocks change: entries every 40 minutes
// over the spring and the autumn change (some sharing a moment), each the local date and
// time its moment is there, with the zone's offset at it. (A zip file keeps local times:
// one of the hour that comes twice is read as its first.)
TEST(ArchiveLibraryDates, AreTheLocalTimesOfTheirMomentsOverAChangeOfTheClocks) {
  if (!fs::exists("/usr/share/zoneinfo/Europe/London")) GTEST_SKIP() << "no time-zone data";
  ZoneForTest zone("Europe/London");
  TempFolders t;
  std::vector<ZipItem> items;
  for (const QDate day : {QDate(2021, 3, 27), QDate(2021, 10, 30)}) {
    const time_t start = QDateTime(day, QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch();
    for (int i = 0; i < 72; ++i)
      items.push_back({.name = "f" + std::to_string(items.size()), .bytes = "x", .modified = start + (i / 2) * 2400});
  }
  WriteZip(t.Root() / "dated.ap", items);
  auto a = archive::Archive::Create(archive::Backend::ZipLibrary);
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(t.Root() / "dated.ap"), reason)) << reason;
  ASSERT_EQ(a->EntryCount(), static_cast<long>(items.size()));
  std::set<int> offsets;
  for (size_t i = 0; i < items.size(); ++i) {
    const archive::Entry& e = a->Entries()[i];
    const QDateTime local = QDateTime::fromSecsSinceEpoch(e.modifiedSeconds, Qt::LocalTime);
    SCOPED_TRACE(local.toString(Qt::ISODate).toStdString());
    EXPECT_LE(std::abs(e.modifiedSeconds - items[i].modified), 3600);
    EXPECT_EQ(e.modified.toSecsSinceEpoch(), e.modifiedSeconds);
    EXPECT_EQ(e.modified.date(), local.date());
    EXPECT_EQ(e.modified.time(), local.time());
    EXPECT_EQ(e.modified.offsetFromUtc(), local.offsetFromUtc());
    offsets.insert(e.modified.offsetFromUtc());
  }
  EXPECT_EQ(offsets, (std::set<int>{0, 3600}));
}

TEST_P(ArchiveLayer, AsksBeforeWritingEntriesThatExpandFar) {
  std::string noise(64 << 10, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  auto a = OpenZip({{.name = "small.txt", .bytes = "s"},
                    {.name = "zeros.bin", .bytes = std::string(3 << 20, '\0')},
                    {.name = "noise.bin", .bytes = noise}});
  struct Case {
    const char* what;
    int answer;  // -1: no callback, 0: No, 1: Yes
    bool written;
  } cases[] = {{"no question to ask refuses", -1, false}, {"no", 0, false}, {"yes", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    archive::ExtractOptions o{.expansionBytes = 1 << 20};
    std::vector<std::string> questions;
    if (c.answer >= 0)
      o.askLargeExpansion = [&](const std::string& q) {
        questions.push_back(q);
        return c.answer == 1;
      };
    const archive::ExtractResult r = a->Extract(All(*a), OutInternal(), o);
    EXPECT_EQ(fs::exists(Out() / "zeros.bin"), c.written);
    EXPECT_EQ(TempFolders::ReadFile(Out() / "noise.bin"), noise);
    EXPECT_EQ(TempFolders::ReadFile(Out() / "small.txt"), "s");
    if (c.written) {
      EXPECT_EQ(fs::file_size(Out() / "zeros.bin"), 3u << 20);
    }
    ASSERT_EQ(questions.size(), c.answer >= 0 ? 1u : 0u);
    if (!questions.empty()) {
      EXPECT_NE(questions[0].find("t.ap"), std::string::npos) << questions[0];
      EXPECT_NE(questions[0].find("3 MB"), std::string::npos) << questions[0];
    }
    ASSERT_EQ(r.refused.size(), c.written ? 0u : 1u);
    if (!c.written) {
      EXPECT_EQ(r.refused[0].index, 1);
      EXPECT_NE(r.refused[0].reason.find("expand"), std::string::npos) << r.refused[0].reason;
    }
  }
  // At the standing limits: a small archive that unpacks to 160 MB is not written unasked.
  auto bomb = OpenZip({{.name = "bomb.bin", .bytes = std::string(160 << 20, '\0')}}, "bomb.ap");
  fs::remove_all(Out());
  const archive::ExtractResult r = bomb->Extract({0}, OutInternal(), {.replaceExisting = true});
  EXPECT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.written, 0);
  EXPECT_FALSE(fs::exists(Out() / "bomb.bin"));
}

TEST_P(ArchiveLayer, StopIsSeenBeforeAndBetweenTheFiles) {
  std::vector<ZipItem> many;
  for (int i = 0; i < 300; ++i) many.push_back({.name = "F" + std::to_string(i / 30) + "/" + std::to_string(i) + ".bin", .bytes = "b"});
  auto a = OpenZip(many);
  // While the extraction still looks where each file goes: nothing is written.
  int calls = 0;
  archive::ExtractResult r = a->Extract(All(*a), OutInternal(), {.cancelled = [&] { return ++calls >= 5; }});
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.writtenFiles.size(), 0u);
  EXPECT_LT(calls, 10);
  // A stop need not wait for what a back-end wrote ahead to be removed; it is gone once
  // the reader is closed.
  const std::string path = a->Path();
  a->Close();
  EXPECT_EQ(FilesBelow(Out()), std::vector<std::string>{});
  std::string reason;
  ASSERT_TRUE(a->Open(path, reason)) << reason;
  // Once files are written: none after the one in hand.
  int heard = 0;
  archive::ExtractOptions o{.progress = [&](const archive::Entry&) { return ++heard > 0; },
                            .cancelled = [&] { return heard >= 3; }};
  r = a->Extract(All(*a), OutInternal(), o);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.writtenFiles.size(), 3u);
  a.reset();
  EXPECT_EQ(FilesBelow(Out()).size(), 3u);
}

TEST(ArchiveStop, IsSeenInsideALargeEntry) {
  TempFolders t;
  WriteZip(t.Root() / "big.ap", {{.name = "big.bin", .bytes = std::string(40 << 20, '\0')}});
  auto a = archive::Archive::Create(archive::Backend::ZipLibrary);
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(t.Root() / "big.ap"), reason)) << reason;
  int calls = 0;
  const archive::ExtractResult r =
      a->Extract({0}, t.Internal("out"), {.cancelled = [&] { return ++calls >= 10; }, .expansionBytes = 1ull << 40});
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.written, 0);
  EXPECT_TRUE(r.failed.empty());
  // Nothing of the file begun is left.
  EXPECT_TRUE(fs::is_empty(t.Root() / "out"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveLayer,
                         ::testing::Values(archive::Backend::ZipLibrary, archive::Backend::SevenZip),
                         [](const ::testing::TestParamInfo<archive::Backend>& info) {
                           return info.param == archive::Backend::ZipLibrary ? "ZipLibrary" : "SevenZip";
                         });

}  // namespace
