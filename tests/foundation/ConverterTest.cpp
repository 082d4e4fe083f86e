#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/Converter.h"
#include "foundation/StagedReplace.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "support/TempFolders.h"

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

const std::string kXml = "<a d:id=\"1\"><b d:type=\"cDeltaString\">text</b><c/></a>";

// A program folder holding the installed converter.
struct ConverterFixture : TempFolders {
  ConverterFixture() {
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", ProgramNative() / "serz.exe");
  }
};

// Selects a converter for one test.
struct ChoiceGuard {
  explicit ChoiceGuard(const char* choice) : before(ConverterChoice) { ConverterChoice = choice; }
  ~ChoiceGuard() { ConverterChoice = before; }
  std::string before;
};

// The answers of the system for new files with no name, as a test asks, for a scope.
struct UnnamedRefused {
  explicit UnnamedRefused(converter::UnnamedRefusal refusal) { converter::SetUnnamedRefusal(refusal); }
  ~UnnamedRefused() { converter::SetUnnamedRefusal({}); }
  UnnamedRefused(const UnnamedRefused&) = delete;
  UnnamedRefused& operator=(const UnnamedRefused&) = delete;
};

// What the program's cached listing of `folder` answers for each name is what a fresh
// listing answers.
void ExpectCachedListingAnswersAsAFreshOne(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<std::string> kept, fresh;
  for (const std::string& name : names) kept.push_back(paths::NameInFolder(folder, name));
  paths::ClearCache();
  for (const std::string& name : names) fresh.push_back(paths::NameInFolder(folder, name));
  EXPECT_EQ(kept, fresh);
}

}  // namespace

TEST(Converter, ConvertsInProcessWithTheNativeCodecByDefault) {
  for (const char* choice : {"", "Native"}) {
    ChoiceGuard g(choice);
    ConverterFixture t;
    EXPECT_EQ(converter::ConverterPath(), t.Program() + "\\serz.exe");
    fs::remove(t.ProgramNative() / "serz.exe");  // not needed
    TempFolders::WriteFile(t.SimulatorNative() / "In.xml", kXml);
    const std::string sim = t.Simulator();
    ASSERT_TRUE(converter::ToBin(sim + "\\in.XML", sim + "\\Out.bin")) << choice;  // any case, as on Windows
    EXPECT_EQ(TempFolders::ReadFile(t.SimulatorNative() / "Out.bin"), serz::Encode(kXml));
    ASSERT_TRUE(converter::ToXml(sim + "\\Out.bin", sim + "\\Back.xml"));
    EXPECT_EQ(TempFolders::ReadFile(t.SimulatorNative() / "Back.xml"), serz::Decode(serz::Encode(kXml)));
    EXPECT_EQ(converter::LastError(), "");
  }
}

TEST(Converter, NativeFailureNamesFileAndOffsetAndLeavesNoOutput) {
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "bad.bin", std::string("SERZ\0\0\1\0\xFF\x51", 10));
  TempFolders::WriteFile(sim / "bad.xml", "stale output of an earlier run");
  EXPECT_FALSE(converter::ToXml(t.Simulator() + "\\bad.bin", t.Simulator() + "\\bad.xml"));
  EXPECT_EQ(converter::LastError(), (sim / "bad.bin").string() + ": byte 9: unknown record kind");
  EXPECT_FALSE(fs::exists(sim / "bad.xml"));
  TempFolders::WriteFile(sim / "text.xml", "<a>text without a type</a>");
  EXPECT_FALSE(converter::ToBin(t.Simulator() + "\\text.xml", t.Simulator() + "\\text.bin"));
  EXPECT_NE(converter::LastError().find("text.xml: byte 3: text in an element that has no d:type"), std::string::npos)
      << converter::LastError();
  EXPECT_FALSE(fs::exists(sim / "text.bin"));
}

TEST(Converter, KindsAndTheirNames) {
  EXPECT_EQ(converter::KindNamed(""), converter::Kind::Native);
  EXPECT_EQ(converter::KindNamed("something else"), converter::Kind::Native);
  EXPECT_EQ(converter::KindNamed("PROTON"), converter::Kind::Proton);
  for (converter::Kind k : {converter::Kind::Native, converter::Kind::Wine, converter::Kind::Proton})
    EXPECT_EQ(converter::KindNamed(converter::KindName(k)), k);
  ChoiceGuard g("");
  EXPECT_EQ(converter::Describe(), "built-in converter");
}

TEST(Converter, ConvertsThroughTheInstalledConverter) {
  ChoiceGuard g("Wine");
  ConverterFixture t;
  EXPECT_EQ(converter::ConverterPath(), t.Program() + "\\serz.exe");
  TempFolders::WriteFile(t.SimulatorNative() / "In.xml", kXml);
  const std::string sim = t.Simulator();
  ASSERT_TRUE(converter::ToBin(sim + "\\in.XML", sim + "\\Out.bin"));  // any case, as on Windows
  EXPECT_TRUE(serz::IsBinary(TempFolders::ReadFile(t.SimulatorNative() / "Out.bin")));
  ASSERT_TRUE(converter::ToXml(sim + "\\Out.bin", sim + "\\Back.xml"));
  EXPECT_EQ(TempFolders::ReadFile(t.SimulatorNative() / "Back.xml"), serz::Decode(serz::Encode(kXml)));
}

TEST(Converter, FailedConversionLeavesNoStaleOutputAndTheInputUntouched) {
  ChoiceGuard g("Wine");
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "bad.bin", "garbage");
  TempFolders::WriteFile(sim / "bad.xml", "stale output of an earlier run");
  EXPECT_FALSE(converter::ToXml(t.Simulator() + "\\bad.bin", t.Simulator() + "\\bad.xml"));
  EXPECT_FALSE(fs::exists(sim / "bad.xml"));
  EXPECT_EQ(TempFolders::ReadFile(sim / "bad.bin"), "garbage");
  // A missing input and a missing converter fail the same way.
  EXPECT_FALSE(converter::ToBin(t.Simulator() + "\\none.xml", t.Simulator() + "\\none.bin"));
  fs::remove(t.ProgramNative() / "serz.exe");
  TempFolders::WriteFile(sim / "ok.xml", kXml);
  EXPECT_FALSE(converter::ToBin(t.Simulator() + "\\ok.xml", t.Simulator() + "\\ok.bin"));
  EXPECT_FALSE(fs::exists(sim / "ok.bin"));
}

TEST(Converter, BackupNamesRunFromBakToBak50ThenNone) {
  TempFolders t;
  const std::string file = t.Simulator() + "\\Scenario.bin";
  const fs::path native = t.SimulatorNative() / "Scenario.bin";
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak");
  TempFolders::WriteFile(t.SimulatorNative() / "Scenario.bin.bak", "0");
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak1");
  for (int n = 1; n <= 49; ++n) TempFolders::WriteFile(native.string() + ".bak" + std::to_string(n), "0");
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak50");
  TempFolders::WriteFile(native.string() + ".bak50", "0");
  EXPECT_EQ(converter::NextBackupName(file), "");
  // A gap is filled first.
  fs::remove(native.string() + ".bak7");
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak7");
}

TEST(Converter, ReplaceKeepsTheOriginalAsBackup) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string original = t.Simulator() + "\\Tracks.bin";
  const std::string work = t.Program() + "\\Tracks.bin";
  TempFolders::WriteFile(sim / "Tracks.bin", "old");
  TempFolders::WriteFile(t.ProgramNative() / "Tracks.bin", "new one");

  converter::ReplaceResult r = converter::ReplaceWithBackup(original, work);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, original + ".bak");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "new one");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak"), "old");
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "Tracks.bin"), "new one");  // work file kept

  TempFolders::WriteFile(t.ProgramNative() / "Tracks.bin", "newest");
  r = converter::ReplaceWithBackup(original, work);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, original + ".bak1");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak1"), "new one");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak"), "old");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "newest");

  // With every backup name taken the file is never replaced without the user's word:
  // ReplaceWithBackup refuses, ReplaceWithBackupOrAsk asks (No the default).
  for (int n = 2; n <= 50; ++n) TempFolders::WriteFile(sim / ("Tracks.bin.bak" + std::to_string(n)), "b");
  TempFolders::WriteFile(t.ProgramNative() / "Tracks.bin", "last");
  r = converter::ReplaceWithBackup(original, work);
  EXPECT_FALSE(r.replaced);
  EXPECT_TRUE(r.noBackupName);
  EXPECT_NE(r.problem.find("no free backup name"), std::string::npos) << r.problem;
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "newest");
  {
    ui::Script script;
    script.Answer(ui::vbNo, "There is no free backup name");
    r = converter::ReplaceWithBackupOrAsk(original, work);
    EXPECT_EQ(script.Shown().at(0).style, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2);
  }
  EXPECT_FALSE(r.replaced);
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "newest");
  {
    ui::Script script;
    script.Answer(ui::vbYes, "There is no free backup name");
    r = converter::ReplaceWithBackupOrAsk(original, work);
  }
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, "");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin"), "last");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Tracks.bin.bak1"), "new one");

  // A file that did not exist yet is simply put in place.
  r = converter::ReplaceWithBackupOrAsk(t.Simulator() + "\\Fresh.bin", work);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, "");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Fresh.bin"), "last");
}

TEST(Converter, ReplaceNeverLosesTheOriginal) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string original = t.Simulator() + "\\Scenario.bin";
  TempFolders::WriteFile(sim / "Scenario.bin", "original");
  TempFolders::WriteFile(t.ProgramNative() / "empty.bin", "");
  // A missing or empty new file is refused before anything is touched.
  for (const char* work : {"missing.bin", "empty.bin"}) {
    const converter::ReplaceResult r = converter::ReplaceWithBackup(original, t.Program() + "\\" + work);
    EXPECT_FALSE(r.replaced) << work;
    EXPECT_EQ(r.backupPath, "") << work;
  }
  // The copy of the new file fails (its place beside the original is taken by a folder).
  TempFolders::WriteFile(t.ProgramNative() / "new.bin", "new");
  TempFolders::WriteFile(sim / "Scenario.bin.veldane-new" / "blocker", "x");
  const converter::ReplaceResult r = converter::ReplaceWithBackup(original, t.Program() + "\\new.bin");
  EXPECT_FALSE(r.replaced);
  EXPECT_EQ(TempFolders::ReadFile(sim / "Scenario.bin"), "original");
  EXPECT_FALSE(fs::exists(sim / "Scenario.bin.bak"));
}

// A command that converts and replaces file after file in one folder (a route's tiles)
// lists the folder and its work folder once: each new work file, staged file, backup
// name and rename is taken into the cached listings, and the backup names come out as
// a fresh listing gives them (a backup there in another letter case counts).
TEST(Converter, ReplacementsOneAfterAnotherListTheirFoldersOnce) {
  TempFolders t;
  const fs::path tiles = t.SimulatorNative() / "Scenery";
  fs::create_directories(tiles);
  fs::create_directories(t.ProgramNative() / "Work");
  const std::string folder = t.Simulator() + "\\Scenery\\", work = t.Program() + "\\Work\\";
  TempFolders::WriteFile(t.ProgramNative() / "tile.xml", kXml);
  constexpr int kTiles = 6;
  for (int i = 0; i < kTiles; ++i)
    ASSERT_TRUE(converter::ToBin(t.Program() + "\\tile.xml", folder + "T" + std::to_string(i) + ".bin"));
  TempFolders::WriteFile(tiles / "T2.BIN.BAK", "an earlier backup");
  paths::ClearCache();
  long long listed = -1;
  for (int i = 0; i < kTiles; ++i) {
    const std::string tile = folder + "T" + std::to_string(i) + ".bin", n = std::to_string(i);
    ASSERT_TRUE(converter::ToXml(tile, work + n + ".xml")) << tile;
    converter::ReplaceResult r;
    if (i % 2 == 0) {
      ASSERT_TRUE(converter::ToBin(work + n + ".xml", work + n + ".bin")) << tile;
      r = converter::ReplaceWithBackup(tile, work + n + ".bin");
    } else {
      // The new binary written straight to its staging name.
      std::string binary;
      ASSERT_TRUE(converter::ToBinary(kXml, binary));
      ASSERT_TRUE(converter::StageBinary(binary, tile));
      r = converter::ReplaceWithBackup(tile, converter::StagingName(tile));
    }
    EXPECT_TRUE(r.replaced) << tile << ": " << r.problem;
    EXPECT_EQ(r.backupPath, tile + (i == 2 ? ".bak1" : ".bak"));
    if (i == 0) listed = paths::ListingsRead();
  }
  EXPECT_EQ(paths::ListingsRead(), listed) << "a folder was listed again";
  EXPECT_EQ(TempFolders::ReadFile(tiles / "T2.BIN.BAK"), "an earlier backup");
  for (int i = 0; i < kTiles; ++i) {
    const std::string name = "T" + std::to_string(i) + ".bin";
    EXPECT_TRUE(fs::exists(tiles / (name + (i == 2 ? ".bak1" : ".bak")))) << name;
    EXPECT_FALSE(fs::exists(tiles / (name + ".veldane-new"))) << name;
  }
  // The next backup names, through the kept listing and through a fresh one.
  for (const bool fresh : {false, true}) {
    if (fresh) paths::ClearCache();
    EXPECT_EQ(converter::NextBackupName(folder + "t2.BIN"), folder + "t2.BIN.bak2");
    EXPECT_EQ(converter::NextBackupName(folder + "T3.bin"), folder + "T3.bin.bak1");
  }
}

// A new binary staged and put in place in one step gives what staging it and replacing
// it one after the other gives, case by case.
TEST(Converter, StageAndReplaceDoesWhatStagingThenReplacingDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // files beside the original ("" for none of that name)
    bool original;                    // the original is there
    std::string binary;
    bool keepBackup;
    bool staged, replaced, noBackupName;
    std::string backup;  // the name the original went to
  } cases[] = {
      {"first backup", {}, true, "new", true, true, true, false, "Wagon.bin.bak"},
      {"a backup in another letter case is taken", {"WAGON.BIN.BAK"}, true, "new", true, true, true, false,
       "Wagon.bin.bak1"},
      {"no backup asked for", {"Wagon.bin.bak"}, true, "new", false, true, true, false, ""},
      {"no original yet", {}, false, "new", true, true, true, false, ""},
      {"nothing to write", {}, true, "", true, false, false, false, ""},
      {"every backup name taken: the staged file stays for the question", {"all"}, true, "new", true, true, false,
       true, ""},
  };
  // How the system answers for new files with no name: made and linked; not made (the
  // file is staged under its staging name); made but never linked (written out under
  // that name in its turn).
  const struct {
    const char* what;
    converter::UnnamedRefusal refusal;
  } answers[] = {{"", {}}, {", no unnamed files", {.make = EOPNOTSUPP}}, {", no links of them", {.link = EPERM}}};
  // In one step, and in its two halves (staged ahead, put in place in its turn).
  for (const auto& answer : answers) {
  for (const bool halves : {false, true}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (halves ? ", in two halves" : "") + answer.what);
    const UnnamedRefused refused(answer.refusal);
    TempFolders t;
    const fs::path folder = t.SimulatorNative() / "W";
    fs::create_directories(folder);
    const std::string original = t.Simulator() + "\\W\\Wagon.bin";
    if (c.original) TempFolders::WriteFile(folder / "Wagon.bin", "old");
    for (const std::string& name : c.before) {
      if (name != "all") {
        TempFolders::WriteFile(folder / name, "earlier");
        continue;
      }
      TempFolders::WriteFile(folder / "Wagon.bin.bak", "earlier");
      for (int n = 1; n <= 50; ++n) TempFolders::WriteFile(folder / ("Wagon.bin.bak" + std::to_string(n)), "earlier");
    }
    converter::Placed placed;
    if (halves) {
      const converter::Staging staging = converter::StageBeside(c.binary, original);
      // Staged: the original is as it was until its turn.
      if (c.original) {
        EXPECT_EQ(TempFolders::ReadFile(folder / "Wagon.bin"), "old");
      }
      // The folder shows no entry of the new file until its turn where the system makes
      // unnamed files.
      EXPECT_EQ(fs::exists(folder / "Wagon.bin.veldane-new"), c.staged && answer.refusal.make != 0);
      placed = {staging.stage, converter::PutStaged(staging, original, c.keepBackup)};
    } else {
      placed = converter::StageAndReplace(c.binary, original, c.keepBackup);
    }
    EXPECT_EQ(placed.stage.ok, c.staged) << placed.stage.problem;
    EXPECT_EQ(placed.replace.replaced, c.replaced) << placed.replace.problem;
    EXPECT_EQ(placed.replace.noBackupName, c.noBackupName);
    EXPECT_EQ(placed.replace.backupPath, c.backup.empty() ? "" : t.Simulator() + "\\W\\" + c.backup);
    EXPECT_EQ(placed.replace.replaced, placed.replace.problem.empty());
    const std::string now = c.replaced ? c.binary : (c.original ? "old" : "");
    if (c.original || c.replaced) { EXPECT_EQ(TempFolders::ReadFile(folder / "Wagon.bin"), now); }
    if (!c.backup.empty()) { EXPECT_EQ(TempFolders::ReadFile(folder / c.backup), "old"); }
    EXPECT_EQ(fs::exists(folder / "Wagon.bin.veldane-new"), c.noBackupName) << "a staged file left";
    if (c.noBackupName) {
      // The question's Yes puts the staged file in place without a backup.
      ui::Script script;
      script.Answer(ui::vbYes, "There is no free backup name");
      EXPECT_TRUE(converter::ReplaceWithBackupOrAsk(original, converter::StagingName(original)));
      EXPECT_EQ(TempFolders::ReadFile(folder / "Wagon.bin"), c.binary);
    }
  }
  }
  }

  // A read-only original's replacement stays read-only.
  TempFolders t;
  const fs::path file = t.SimulatorNative() / "Locked.bin";
  TempFolders::WriteFile(file, "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  ASSERT_TRUE(converter::StageAndReplace("new", t.Simulator() + "\\Locked.bin").replace.replaced);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);

  // A stale file at the staging name, a link to another file, is never written through:
  // the staged file is made new, and the file the link led to keeps what it held.
  const fs::path other = t.SimulatorNative() / "Other.bin", linked = t.SimulatorNative() / "Linked.bin";
  TempFolders::WriteFile(other, "other");
  TempFolders::WriteFile(linked, "old");
  fs::create_symlink(other, t.SimulatorNative() / "Linked.bin.veldane-new");
  ASSERT_TRUE(converter::StageAndReplace("new", t.Simulator() + "\\Linked.bin").replace.replaced);
  EXPECT_EQ(TempFolders::ReadFile(linked), "new");
  EXPECT_FALSE(fs::is_symlink(linked));
  EXPECT_EQ(TempFolders::ReadFile(other), "other");

  // An original spelt on disk in other letter cases than written (its name, or its folder
  // too) is the file replaced, and backed up beside it: no second file is made under the
  // name as written.
  const struct {
    const char *onDisk, *written, *file;
  } spellings[] = {{"Same", "Same", "WAGON.bin"}, {"MIXED", "Mixed", "wagon.BIN"}};
  for (const auto& sp : spellings) {
    SCOPED_TRACE(sp.written);
    const fs::path dir = t.SimulatorNative() / sp.onDisk;
    fs::create_directories(dir);
    TempFolders::WriteFile(dir / sp.file, "old");
    const converter::Placed placed =
        converter::StageAndReplace("new", t.Simulator() + "\\" + sp.written + "\\Wagon.bin");
    ASSERT_TRUE(placed.replace.replaced) << placed.replace.problem;
    EXPECT_EQ(TempFolders::ReadFile(dir / sp.file), "new");
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != sp.file) others.push_back(TempFolders::ReadFile(e.path()));
    EXPECT_EQ(others, std::vector<std::string>{"old"}) << "the backup alone beside it";
  }
}

// A file staged ahead whose turn never comes is removed, the original left as it was; an
// original gone before its turn is asked about then: the new file takes its name, with no
// backup, as when there was none.
TEST(Converter, AStagedFileWhoseTurnNeverComesLeavesNothing) {
  TempFolders t;
  const fs::path folder = t.SimulatorNative();
  TempFolders::WriteFile(folder / "A.bin", "old");
  TempFolders::WriteFile(folder / "B.bin", "old");
  const converter::Staging a = converter::StageBeside("new", t.Simulator() + "\\A.bin");
  const converter::Staging b = converter::StageBeside("new", t.Simulator() + "\\B.bin");
  ASSERT_TRUE(a.stage && b.stage);
  converter::DropStaged(a);
  EXPECT_EQ(TempFolders::ReadFile(folder / "A.bin"), "old");
  EXPECT_FALSE(fs::exists(folder / "A.bin.veldane-new"));
  fs::remove(folder / "B.bin");
  const converter::ReplaceResult put = converter::PutStaged(b, t.Simulator() + "\\B.bin");
  EXPECT_TRUE(put.replaced) << put.problem;
  EXPECT_EQ(put.backupPath, "");
  EXPECT_EQ(TempFolders::ReadFile(folder / "B.bin"), "new");
  EXPECT_FALSE(fs::exists(folder / "B.bin.veldane-new"));
  EXPECT_FALSE(fs::exists(folder / "B.bin.bak"));
}

// Files staged ahead show no entry in their folder until their turn where the system
// makes unnamed files, and under their staging name where it does not; either way each
// takes its original's permission bits and name in its turn, the original goes to its
// backup, the folder's cached listing answers as a fresh one does, and a file whose turn
// never comes leaves nothing.
TEST(Converter, FilesStagedAheadShowNoEntryUntilTheirTurn) {
  const struct {
    const char* what;
    converter::UnnamedRefusal refusal;
    bool named;  // seen in the folder under its staging name until its turn
  } answers[] = {{"unnamed", {}, false},
                 {"no unnamed files", {.make = EOPNOTSUPP}, true},
                 {"on a folder of another file system", {.make = EXDEV}, true},
                 {"unnamed, never linked", {.link = ENOENT}, false}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.what);
    const UnnamedRefused refused(answer.refusal);
    TempFolders t;
    const fs::path folder = t.SimulatorNative() / "W";
    const std::vector<std::string> names = {"A.bin", "B.bin", "C.bin"};
    for (const std::string& name : names) {
      TempFolders::WriteFile(folder / name, "old " + name);
      fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    ASSERT_TRUE(paths::NameInFolder(folder, "none").empty());  // the folder's listing cached
    auto entries = [&] {
      std::vector<std::string> found;
      for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
      std::sort(found.begin(), found.end());
      return found;
    };
    std::vector<converter::Staging> staged;
    for (const std::string& name : names) {
      staged.push_back(converter::StageBeside("new " + name, t.Simulator() + "\\W\\" + name));
      ASSERT_TRUE(staged.back().stage) << staged.back().stage.problem;
    }
    std::vector<std::string> expected = names;
    if (answer.named)
      for (const std::string& name : names) expected.push_back(name + ".veldane-new");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
    converter::BackupsTaken taken;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
      const std::string original = t.Simulator() + "\\W\\" + names[i];
      const converter::ReplaceResult put = converter::PutStaged(staged[i], original, taken);
      ASSERT_TRUE(put.replaced) << put.problem;
      EXPECT_EQ(put.backupPath, original + ".bak");
      EXPECT_EQ(TempFolders::ReadFile(folder / names[i]), "new " + names[i]);
      EXPECT_EQ(TempFolders::ReadFile(folder / (names[i] + ".bak")), "old " + names[i]);
      EXPECT_EQ(fs::status(folder / names[i]).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    // C's turn never comes: an unnamed file goes with its staging, a named one is dropped.
    if (answer.named) converter::DropStaged(staged.back());
    staged.clear();
    EXPECT_EQ(entries(), (std::vector<std::string>{"A.bin", "A.bin.bak", "B.bin", "B.bin.bak", "C.bin"}))
        << "only the originals, their backups and the file whose turn never came";
    EXPECT_EQ(TempFolders::ReadFile(folder / "C.bin"), "old C.bin");
    ExpectCachedListingAnswersAsAFreshOne(
        folder, {"a.bin", "A.BIN.BAK", "b.bin.bak", "C.bin", "c.bin.bak", "A.bin.veldane-new"});
  }
}

// A run staging far ahead holds at most a quarter of the program's descriptors (and no
// more than 256) in unnamed files; the files beyond are staged under their staging names,
// and every one is put in place.
TEST(Converter, UnnamedFilesHeldOpenAreBounded) {
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const size_t most = limit.rlim_cur == RLIM_INFINITY ? 256 : std::min<size_t>(256, limit.rlim_cur / 4);
  TempFolders t;
  const fs::path folder = t.SimulatorNative() / "Many";
  const size_t count = most + 20;
  std::vector<converter::Staging> staged;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = "F" + std::to_string(i) + ".bin";
    TempFolders::WriteFile(folder / name, "old");
    staged.push_back(converter::StageBeside("new", t.Simulator() + "\\Many\\" + name));
    ASSERT_TRUE(staged.back().stage) << name;
  }
  size_t named = 0;
  for (const auto& e : fs::directory_iterator(folder)) named += e.path().extension() == ".veldane-new" ? 1 : 0;
  EXPECT_EQ(named, count - most);
  converter::BackupsTaken taken;
  for (size_t i = 0; i < count; ++i) {
    const std::string original = t.Simulator() + "\\Many\\F" + std::to_string(i) + ".bin";
    ASSERT_TRUE(converter::PutStaged(staged[i], original, taken).replaced) << original;
  }
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(TempFolders::ReadFile(folder / ("F" + std::to_string(i) + ".bin")), "new");
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())), 2 * count);
}

// A run that chooses its backup names from one listing of the folder still takes none the
// folder holds in another letter case, nor one it made itself for an earlier file.
TEST(Converter, BackupsTakenCountTheFolderAndTheRunsOwnBackups) {
  TempFolders t;
  const fs::path folder = t.SimulatorNative();
  for (const char* name : {"A.bin", "a.bin", "B.bin"}) TempFolders::WriteFile(folder / name, "old");
  TempFolders::WriteFile(folder / "B.BIN.BAK", "earlier");
  converter::BackupsTaken taken;
  struct Case {
    const char* file;
    const char* backup;
  } cases[] = {{"A.bin", "A.bin.bak"}, {"a.bin", "a.bin.bak1"}, {"B.bin", "B.bin.bak1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string original = t.Simulator() + "\\" + c.file;
    const converter::Staging staging = converter::StageBeside(std::string("new ") + c.file, original);
    const converter::ReplaceResult put = converter::PutStaged(staging, original, taken);
    ASSERT_TRUE(put.replaced) << put.problem;
    EXPECT_EQ(put.backupPath, t.Simulator() + "\\" + c.backup);
    EXPECT_EQ(TempFolders::ReadFile(folder / c.file), std::string("new ") + c.file);
    EXPECT_EQ(TempFolders::ReadFile(folder / c.backup), "old");
  }
}

// Backup names taken as written after the run listed the folder are passed over one by
// one and left as they were; an original gone before its turn is replaced with no
// backup, even with every name taken; with every name taken and the original there,
// nothing is touched and the staged file stays for the question.
TEST(Converter, BackupsTakenSinceTheListingAreLeftAlone) {
  struct Case {
    const char* what;
    int takenLater;  // backup names made after the listing: .bak, then .bak1 onwards
    bool originalGone;
    bool replaced;
    std::string backup;  // the name the original went to
  } cases[] = {
      {"the first name", 1, false, true, "B.bin.bak1"},
      {"the first three names", 3, false, true, "B.bin.bak3"},
      {"every name", 51, false, false, ""},
      {"no original, every name taken", 51, true, true, ""},
      {"no original", 0, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolders t;
    const fs::path folder = t.SimulatorNative() / "W";
    fs::create_directories(folder);
    for (const char* name : {"A.bin", "B.bin"}) TempFolders::WriteFile(folder / name, std::string("old ") + name);
    converter::BackupsTaken taken;
    const std::string a = t.Simulator() + "\\W\\A.bin", b = t.Simulator() + "\\W\\B.bin";
    ASSERT_TRUE(converter::PutStaged(converter::StageBeside("new A", a), a, taken).replaced);  // lists the folder
    const converter::Staging staging = converter::StageBeside("new B", b);
    std::vector<std::string> later;
    for (int n = 0; n < c.takenLater; ++n) {
      later.push_back("B.bin.bak" + (n == 0 ? std::string() : std::to_string(n)));
      TempFolders::WriteFile(folder / later.back(), "earlier " + later.back());
    }
    if (c.originalGone) fs::remove(folder / "B.bin");
    const converter::ReplaceResult put = converter::PutStaged(staging, b, taken);
    EXPECT_EQ(put.replaced, c.replaced) << put.problem;
    EXPECT_EQ(put.noBackupName, !c.replaced);
    EXPECT_EQ(put.backupPath, c.backup.empty() ? "" : t.Simulator() + "\\W\\" + c.backup);
    EXPECT_EQ(TempFolders::ReadFile(folder / "B.bin"), c.replaced ? "new B" : "old B.bin");
    if (!c.backup.empty()) { EXPECT_EQ(TempFolders::ReadFile(folder / c.backup), "old B.bin"); }
    for (const std::string& name : later) EXPECT_EQ(TempFolders::ReadFile(folder / name), "earlier " + name);
    EXPECT_EQ(fs::exists(folder / "B.bin.veldane-new"), !c.replaced) << "the staged file stays only for the question";
    // Nothing else is there: A and its backup, B, the names made later, B's backup and
    // the staged file when they are expected.
    const size_t entries = static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    EXPECT_EQ(entries, 3 + later.size() + (c.backup.empty() ? 0 : 1) + (c.replaced ? 0 : 1));
  }
}

// An original moved to its backup takes the first name no entry bears in any letter case,
// whether the folder's listing is cached or not, and never goes over an entry: one the
// cached listing does not hold (made behind its back, the folder's time put back) is
// passed over, and keeps what it held. Every name taken: nothing moves.
TEST(Converter, AnOriginalMovesToItsFirstFreeBackupNameAndNeverOverAnEntry) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // beside the original; "all": .bak to .bak50
    std::vector<std::string> hidden;  // made after the folder's listing was cached
    std::string backup;               // "" when nothing may move
  } cases[] = {
      {"first name", {}, {}, "Wagon.bin.bak"},
      {"a name in another letter case is taken", {"WAGON.BIN.BAK", "wagon.bin.Bak1"}, {}, "Wagon.bin.bak2"},
      {"a gap is filled first", {"Wagon.bin.bak", "Wagon.bin.bak2"}, {}, "Wagon.bin.bak1"},
      {"a name the listing does not hold is passed over", {}, {"Wagon.bin.bak"}, "Wagon.bin.bak1"},
      {"every name taken", {"all"}, {}, ""},
  };
  for (const bool cachedListing : {false, true}) {
    for (const bool throughStageAndReplace : {false, true}) {
      for (const Case& c : cases) {
        if (!c.hidden.empty() && !cachedListing) continue;  // a fresh listing holds every entry
        SCOPED_TRACE(std::string(c.what) + (cachedListing ? ", listing cached" : ", no listing cached") +
                     (throughStageAndReplace ? ", staged and replaced" : ""));
        TempFolders t;
        const fs::path folder = t.SimulatorNative() / "W";
        fs::create_directories(folder);
        const std::string original = t.Simulator() + "\\W\\Wagon.bin";
        TempFolders::WriteFile(folder / "Wagon.bin", "old");
        for (const std::string& name : c.before) {
          if (name != "all") {
            TempFolders::WriteFile(folder / name, "earlier " + name);
            continue;
          }
          TempFolders::WriteFile(folder / "Wagon.bin.bak", "earlier");
          for (int n = 1; n <= 50; ++n)
            TempFolders::WriteFile(folder / ("Wagon.bin.bak" + std::to_string(n)), "earlier");
        }
        paths::ClearCache();
        if (cachedListing) { ASSERT_TRUE(paths::NameInFolder(folder, "none").empty()); }
        if (!c.hidden.empty()) {
          const fs::file_time_type listedAt = fs::last_write_time(folder);
          for (const std::string& name : c.hidden) TempFolders::WriteFile(folder / name, "earlier " + name);
          fs::last_write_time(folder, listedAt);
          ASSERT_TRUE(paths::NameInFolder(folder, c.hidden.front()).empty()) << "the listing holds it";
        }
        std::string backup;
        if (throughStageAndReplace) {
          const converter::Placed placed = converter::StageAndReplace("new", original);
          EXPECT_EQ(placed.replace.noBackupName, c.backup.empty());
          EXPECT_EQ(placed.replace.replaced, !c.backup.empty()) << placed.replace.problem;
          backup = placed.replace.backupPath;
          EXPECT_EQ(TempFolders::ReadFile(folder / "Wagon.bin"), c.backup.empty() ? "old" : "new");
        } else {
          const converter::MovedToBackup moved = converter::MoveToFreeBackup(
              paths::InternalPath(original).Resolve(), original);
          EXPECT_EQ(moved.Moved(), !c.backup.empty());
          EXPECT_EQ(moved.noFreeName, c.backup.empty());
          EXPECT_FALSE(moved.ec) << moved.ec.message();
          if (moved.Moved()) { EXPECT_EQ(moved.at.Native(), folder / c.backup); }
          backup = moved.name;
          EXPECT_EQ(fs::exists(folder / "Wagon.bin"), c.backup.empty());
        }
        EXPECT_EQ(backup, c.backup.empty() ? "" : t.Simulator() + "\\W\\" + c.backup);
        if (!c.backup.empty()) { EXPECT_EQ(TempFolders::ReadFile(folder / c.backup), "old"); }
        for (const std::string& name : c.hidden) EXPECT_EQ(TempFolders::ReadFile(folder / name), "earlier " + name);
        for (const std::string& name : c.before)
          if (name != "all") { EXPECT_EQ(TempFolders::ReadFile(folder / name), "earlier " + name); }
        // The cached listing answers afterwards as a fresh one does (one made to hold less
        // than the folder, above, still does).
        if (!c.hidden.empty()) continue;
        ExpectCachedListingAnswersAsAFreshOne(
            folder, {"Wagon.bin", "Wagon.bin.veldane-new", "wagon.bin.bak", "Wagon.bin.bak1", "Wagon.bin.bak2"});
      }
    }
  }
}

// Files replaced one after another in a folder of many entries: the folder is listed
// into the cached listing once, not again for each file.
TEST(Converter, StagingAndReplacingInALargeFolderListsItOnce) {
  TempFolders t;
  const fs::path folder = t.SimulatorNative() / "Many";
  constexpr int kFiles = 150, kReplaced = 20;
  for (int i = 0; i < kFiles; ++i) TempFolders::WriteFile(folder / ("F" + std::to_string(i) + ".bin"), "old");
  TempFolders::WriteFile(folder / "f3.BIN.BAK", "earlier");
  paths::ClearCache();
  const long long before = paths::ListingsRead();
  for (int i = 0; i < kReplaced; ++i) {
    const std::string file = t.Simulator() + "\\Many\\F" + std::to_string(i) + ".bin";
    const converter::Placed placed = converter::StageAndReplace("new", file);
    ASSERT_TRUE(placed.replace.replaced) << file << ": " << placed.replace.problem;
    EXPECT_EQ(placed.replace.backupPath, file + (i == 3 ? ".bak1" : ".bak"));
  }
  EXPECT_EQ(paths::ListingsRead() - before, 1);
  EXPECT_EQ(TempFolders::ReadFile(folder / "f3.BIN.BAK"), "earlier");
}

// The XML of a file read with its stamp is the conversion's, the stamp the file's own as it
// was read; a file that cannot be read gives the conversion's refusal and no stamp.
TEST(Converter, TextAsReadCarriesTheStampOfTheFileRead) {
  TempFolders t;
  const fs::path file = t.SimulatorNative() / "A.bin";
  TempFolders::WriteFile(file, serz::Encode(kXml));
  const std::string path = t.Simulator() + "\\A.bin";
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there);
    if (!there) fs::remove(file);
    std::string xml, expected;
    fileops::FileStamp read{1, 1, 1, 1, 1};
    const converter::Result r = converter::ToXmlTextAsRead(path, xml, read);
    const converter::Result plain = converter::ToXmlText(converter::Kind::Native, path, {}, expected);
    EXPECT_EQ(r.ok, there);
    EXPECT_EQ(r.problem, plain.problem);
    EXPECT_EQ(xml, expected);
    EXPECT_EQ(read, fileops::StampOf(path));
    EXPECT_EQ(read.size, there ? static_cast<long long>(fs::file_size(t.SimulatorNative() / "A.bin")) : -1);
  }
}

// A file already open is decoded as the same file read by name is, the control record
// kept, and a file that is no simulator file is refused with the same reason.
TEST(Converter, TextOfAnOpenFileIsTheTextOfTheFileByName) {
  TempFolders t;
  const serz::Kept kept{std::string("\x00\x84\x06\x00\x00", 5)};
  std::string withRecord;
  ASSERT_TRUE(converter::ToBinary(kXml, withRecord, kept));
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    serz::Kept kept;
  } cases[] = {{"A.bin", serz::Encode(kXml), true, {}},
               {"C.bin", withRecord, true, kept},
               {"N.bin", "not a simulator file", false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolders::WriteFile(t.SimulatorNative() / c.name, c.bytes);
    const std::string path = t.Simulator() + "\\" + c.name;
    std::string fromOpen = "left over", byName;
    const int fd = ::open((t.SimulatorNative() / c.name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const converter::Result open = converter::ToXmlTextFrom(fd, path, fromOpen);
    ::close(fd);
    const converter::Result named = converter::ToXmlText(converter::Kind::Native, path, {}, byName);
    EXPECT_EQ(open.ok, c.ok);
    EXPECT_EQ(open.ok, named.ok);
    EXPECT_EQ(open.problem, named.problem);
    EXPECT_EQ(open.output, named.output);
    EXPECT_EQ(fromOpen, byName);
    EXPECT_EQ(fromOpen.empty(), !c.ok);
    EXPECT_EQ(open.kept, c.kept);
    // Named in another letter case, the file is still found and read.
    std::string otherCase;
    const converter::Result lower =
        converter::ToXmlText(converter::Kind::Native, t.Simulator() + "\\" + cp1252::Lower(c.name), {}, otherCase);
    EXPECT_EQ(lower.ok, c.ok);
    EXPECT_EQ(otherCase, byName);
  }
}

// With Proton selected the converter program runs through the launcher of the Proton
// found for the simulator in the user's Steam folder.
TEST(Converter, ProtonRunsTheConverterThroughSteamsLauncher) {
  ChoiceGuard g("Proton");
  ConverterFixture t;
  const char* oldHome = std::getenv("HOME");
  const std::string home = oldHome ? oldHome : "";
  setenv("HOME", t.Root().c_str(), 1);
  const fs::path steam = t.Root() / ".local" / "share" / "Steam";
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "In.xml", kXml);
  // Nothing found: nothing converts.
  EXPECT_FALSE(converter::ToBin(t.Simulator() + "\\In.xml", t.Simulator() + "\\Out.bin"));
  EXPECT_EQ(converter::LastError(), "Proton for the simulator (Steam app 24010) was not found");

  TempFolders::WriteFile(steam / "steamapps" / "appmanifest_24010.acf", "\"AppState\" {}");
  fs::create_directories(steam / "steamapps" / "compatdata" / "24010");
  const fs::path launcher = steam / "steamapps" / "common" / "Proton 8.0" / "proton";
  // The stand-in launcher runs the program named after "run" (given as Wine sees it).
  TempFolders::WriteFile(launcher, "#!/bin/sh\n[ \"$1\" = run ] || exit 9\nshift\n"
                                   "exe=$(printf '%s' \"$1\" | sed -e 's/^[A-Za-z]://' -e 's#\\\\#/#g')\n"
                                   "shift\necho \"$STEAM_COMPAT_DATA_PATH\" > \"$HOME/proton.log\"\nexec \"$exe\" \"$@\"\n");
  fs::permissions(launcher, fs::perms::owner_all);
  EXPECT_TRUE(converter::ToBin(t.Simulator() + "\\In.xml", t.Simulator() + "\\Out.bin"));
  EXPECT_EQ(TempFolders::ReadFile(sim / "Out.bin"), serz::Encode(kXml));
  EXPECT_EQ(TempFolders::ReadFile(t.Root() / "proton.log"),
            fs::canonical(steam).string() + "/steamapps/compatdata/24010\n");
  EXPECT_EQ(converter::Describe(), t.Program() + "\\serz.exe through Proton 8.0");

  // A run through Proton waits as a direct run does: its output is kept for the
  // failure message, and one that hangs is ended at the time limit.
  TempFolders::WriteFile(launcher, "#!/bin/sh\necho 'prefix is busy'\nexit 5\n");
  converter::Result failed = converter::ToBin(t.Simulator() + "\\In.xml", t.Simulator() + "\\Out.bin");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.exitCode, 5);
  EXPECT_NE(failed.output.find("prefix is busy"), std::string::npos) << failed.output;
  EXPECT_FALSE(fs::exists(sim / "Out.bin"));
  TempFolders::WriteFile(launcher, "#!/bin/sh\nexec sleep 60\n");
  converter::SetTimeLimitSeconds(1);
  failed = converter::ToBin(t.Simulator() + "\\In.xml", t.Simulator() + "\\Out.bin");
  converter::SetTimeLimitSeconds(-1);
  EXPECT_TRUE(failed.timedOut);
  EXPECT_FALSE(fs::exists(sim / "Out.bin"));
  setenv("HOME", home.c_str(), 1);
}

TEST(Converter, OnlyACompleteWellFormedDocumentCountsAsXml) {
  struct Case {
    const char* text;
    bool complete;
  };
  for (const Case& c : {Case{"<a/>", true}, Case{"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a><b>t</b></a>\r\n", true},
                        Case{"<!-- note --><a x=\"1\"/><?pi x?>", true}, Case{"", false}, Case{"   ", false},
                        Case{"<a><b>t</b>", false}, Case{"<a/><b/>", false}, Case{"text<a/>", false},
                        Case{"<a/>trailing", false}, Case{"garbage", false}, Case{"<a x=1/>", false},
                        // The codec's reader is the check: tags closed in order, attributes
                        // given once, only the predefined entities, no document type.
                        Case{"<a>&amp;&lt;&#13;&#x1F600;</a>", true}, Case{"<a></b>", false},
                        Case{"<a x=\"1\" x=\"2\"/>", false}, Case{"<a>&nbsp;</a>", false},
                        Case{"<!DOCTYPE a><a/>", false}}) {
    EXPECT_EQ(converter::IsCompleteXml(c.text), c.complete) << c.text;
  }
  // Zeros after the document, as a file written in advance and cut short leaves them.
  EXPECT_FALSE(converter::IsCompleteXml(std::string("<a/>\0\0", 6)));
}

TEST(Converter, ReplaceWithoutBackupInstallsOnlyAVerifiedFile) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string original = t.Simulator() + "\\Wagon.bin";
  TempFolders::WriteFile(sim / "Wagon.bin", "old");
  // An empty or missing new file leaves the original as it was.
  TempFolders::WriteFile(t.ProgramNative() / "empty.bin", "");
  for (const char* name : {"empty.bin", "missing.bin"}) {
    EXPECT_FALSE(converter::ReplaceWithoutBackup(original, t.Program() + "\\" + name).replaced) << name;
    EXPECT_EQ(TempFolders::ReadFile(sim / "Wagon.bin"), "old");
  }
  TempFolders::WriteFile(t.ProgramNative() / "new.bin", "new one");
  const converter::ReplaceResult r = converter::ReplaceWithoutBackup(original, t.Program() + "\\new.bin");
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.backupPath, "");
  EXPECT_EQ(TempFolders::ReadFile(sim / "Wagon.bin"), "new one");
  // A file that is not there yet is written.
  EXPECT_TRUE(converter::ReplaceWithoutBackup(t.Simulator() + "\\Wagon_Dead.bin", t.Program() + "\\new.bin").replaced);
  EXPECT_EQ(TempFolders::ReadFile(sim / "Wagon_Dead.bin"), "new one");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(sim)) ++files;
  EXPECT_EQ(files, 2u);  // no backup, no staged file left
}

namespace {

// A scenario in the converter's layout, about `bytes` long: entities holding every kind
// of record (strings with escapes and non-ASCII letters, exact floats, vectors, nil,
// references, blobs over several lines), with enough names that the record cache rolls
// over, and long enough to cross the codec's buffer sizes many times.
std::string GeneratedScenario(std::size_t bytes) {
  std::string xml = "<cRecordSet d:id=\"1\">\n";
  for (unsigned n = 0; xml.size() < bytes; ++n) {
    const std::string name = "Entity" + std::to_string(n % 300);
    const float x = static_cast<float>(n) * 0.37f - 50.0f;
    const double wide = x;
    char alt[17];
    unsigned char b[8];
    std::memcpy(b, &wide, 8);
    for (int i = 0; i < 8; ++i) std::snprintf(alt + 2 * i, 3, "%02X", b[i]);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", wide);
    xml += "<" + name + " d:id=\"" + std::to_string(1000 + n) + "\">"
           "<Name d:type=\"cDeltaString\">G\xC3\xBCterzug " + std::to_string(n) + " &amp; &lt;co&gt;</Name>"
           "<Height d:type=\"sFloat32\" d:alt_encoding=\"" + alt + "\" d:precision=\"string\">" + shown + "</Height>"
           "<Count d:type=\"sInt64\">" + std::to_string(static_cast<long long>(n) * -7919) + "</Count>"
           "<RXAxis d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">0.9657443 -0.2594957 " +
           std::to_string(n % 100) + ".5000000 1.0000000</RXAxis>"
           "<Driver><d:nil/></Driver><Next d:type=\"ref\">" + std::to_string(n + 1) + "</Next>";
    if (n % 50 == 0) {
      xml += "<d:blob d:size=\"80\">";
      for (int i = 0; i < 80; ++i) xml += "0123456789ABCDEF"[(n + i) % 16], xml += "0123456789ABCDEF"[i % 16];
      xml += "</d:blob>";
    }
    xml += "<Empty/></" + name + ">\n";
  }
  return xml + "</cRecordSet>\n";
}

}  // namespace

// A scenario goes binary → XML → binary → XML through the converter's files byte for
// byte, and the checks that ride along (the read-back of a save, the parse of the XML)
// pass it.
TEST(Converter, GeneratedScenarioRoundTripsByteForByte) {
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  const std::string binary = serz::Encode(GeneratedScenario(600 * 1024));
  TempFolders::WriteFile(sim / "Scenario.bin", binary);
  const std::string s = t.Simulator();
  ASSERT_TRUE(converter::ToXml(s + "\\Scenario.bin", s + "\\Scenario.xml")) << converter::LastError();
  const std::string xml = TempFolders::ReadFile(sim / "Scenario.xml");
  EXPECT_EQ(xml, serz::Decode(binary));
  EXPECT_EQ(xml.substr(0, 40), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
  EXPECT_NE(xml.find("\t\t<Name d:type=\"cDeltaString\">G\xC3\xBCterzug 7 &amp; &lt;co&gt;</Name>\r\n"), std::string::npos);
  ASSERT_TRUE(converter::ToBin(s + "\\Scenario.xml", s + "\\Again.bin")) << converter::LastError();
  EXPECT_EQ(TempFolders::ReadFile(sim / "Again.bin"), binary);
  ASSERT_TRUE(converter::ToXml(s + "\\Again.bin", s + "\\Again.xml"));
  EXPECT_EQ(TempFolders::ReadFile(sim / "Again.xml"), xml);
  // An XML given to ToXml is laid out again as the converter does.
  ASSERT_TRUE(converter::ToXml(s + "\\Scenario.xml", s + "\\LaidOut.xml"));
  EXPECT_EQ(TempFolders::ReadFile(sim / "LaidOut.xml"), xml);
}

// The XML check reads the document as it comes, in pieces; a document cut anywhere, also
// a byte before its end, or with anything after its root element, is refused.
TEST(Converter, TheXmlCheckRefusesEveryHalfDocument) {
  const std::string xml = serz::Decode(serz::Encode(GeneratedScenario(4000)));
  ASSERT_TRUE(converter::IsCompleteXml(xml));
  std::string trimmed = xml;
  while (trimmed.back() == '\n' || trimmed.back() == '\r') trimmed.pop_back();
  ASSERT_TRUE(converter::IsCompleteXml(trimmed));
  for (std::size_t cut = 1; cut < trimmed.size(); cut += cut + 200 < trimmed.size() ? 37 : 1)
    EXPECT_FALSE(converter::IsCompleteXml(trimmed.substr(0, cut))) << "cut at " << cut << ": ..." << trimmed.substr(cut - 1, 20);
  for (const char* tail : {"<", "<a", "<a/>", "x", "</cRecordSet>", "<!--"})
    EXPECT_FALSE(converter::IsCompleteXml(trimmed + tail)) << tail;
}

// A converter program whose XML stops early: ToXml refuses the output and deletes it.
TEST(Converter, HalfAnXmlFromTheConverterProgramIsRefused) {
  ChoiceGuard g("Wine");
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  fs::rename(t.ProgramNative() / "serz.exe", t.ProgramNative() / "real-serz");
  const std::string binary = serz::Encode(GeneratedScenario(20000));
  TempFolders::WriteFile(sim / "Scenario.bin", binary);
  const std::size_t full = serz::Decode(binary).size();
  for (std::size_t keep : {full - 3, full / 2, std::size_t{100}}) {
    SCOPED_TRACE(keep);
    const fs::path script = t.ProgramNative() / "serz.exe";
    TempFolders::WriteFile(script, "#!/bin/sh\nout=\"${2#*:}\"\n\"" + (t.ProgramNative() / "real-serz").string() +
                                       "\" \"$@\" && head -c " + std::to_string(keep) +
                                       " \"$out\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    fs::permissions(script, fs::perms::owner_all);
    const converter::Result r = converter::ToXml(t.Simulator() + "\\Scenario.bin", t.Simulator() + "\\Scenario.xml");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.problem, "The converter's output is not a complete XML document.");
    EXPECT_FALSE(fs::exists(sim / "Scenario.xml"));
  }
}

// A file that is no simulator file is refused with that reason, and the failure says
// which converter ran; XML text still goes through as the converter program takes it.
TEST(Converter, AFileThatIsNoSimulatorFileIsRefusedWithItsReason) {
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"Empty.bin", "", "empty file"},
      {"Random.bin", std::string("\x13\xF7\x00\x9C&\x42\xEE\x01\x7F\xA0\x55", 11), "not a simulator binary file: no SERZ header"},
      {"Notes.bin", "plain text & notes\r\n", "not a simulator binary file: no SERZ header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolders::WriteFile(sim / c.name, c.bytes);
    const converter::Result r = converter::ToXml(t.Simulator() + "\\" + c.name, t.Simulator() + "\\Out.xml");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.problem, std::string("The file could not be converted: ") + c.reason);
    EXPECT_EQ(r.Details().find(sim.string()), std::string::npos) << r.Details();
    EXPECT_NE(r.Details().find("The converter: the built-in converter"), std::string::npos) << r.Details();
    EXPECT_FALSE(fs::exists(sim / "Out.xml"));
  }
  TempFolders::WriteFile(sim / "Text.bin", "\xEF\xBB\xBF\r\n" + kXml);
  EXPECT_TRUE(converter::ToXml(t.Simulator() + "\\Text.bin", t.Simulator() + "\\Out.xml"));
}

// The built-in converter runs no command line, so a name with a double quote converts;
// a converter program, whose command line cannot carry one, refuses it.
TEST(Converter, ANameWithAQuoteIsRefusedOnlyWhereACommandLineCarriesIt) {
  ConverterFixture t;
  TempFolders::WriteFile(t.SimulatorNative() / "The \"Flyer\".xml", kXml);
  const std::string in = t.Simulator() + "\\The \"Flyer\".xml", out = t.Simulator() + "\\The \"Flyer\".bin";
  EXPECT_TRUE(converter::ToBin(in, out)) << converter::ToBin(in, out).Details();
  EXPECT_EQ(TempFolders::ReadFile(t.SimulatorNative() / "The \"Flyer\".bin"), serz::Encode(kXml));
  ChoiceGuard wine("Wine");
  const converter::Result r = converter::ToBin(in, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.problem, "The file name holds a quote.");
}

// XML decoded in memory and left as a work file is what the conversion of the same file
// leaves: a stale output replaced, found by any case of its name, and nothing left where
// it cannot be written.
TEST(Converter, XmlDecodedInMemoryIsLeftAsTheConversionLeavesIt) {
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  TempFolders::WriteFile(sim / "In.bin", serz::Encode(kXml));
  ASSERT_TRUE(converter::ToXml(t.Simulator() + "\\In.bin", t.Simulator() + "\\Converted.xml"));
  std::string xml;
  ASSERT_TRUE(converter::DecodeInMemory(serz::Encode(kXml), xml));
  TempFolders::WriteFile(sim / "Work.xml", "stale output of an earlier run");
  EXPECT_TRUE(converter::WriteXml(xml, t.Simulator() + "\\work.XML"));
  EXPECT_EQ(TempFolders::ReadFile(sim / "Work.xml"), TempFolders::ReadFile(sim / "Converted.xml"));
  EXPECT_EQ(paths::ToNative(t.Simulator() + "\\WORK.xml"), sim / "Work.xml");
  // New work files and rewritten ones keep the folder's listing: it is not read again.
  const long long listed = paths::ListingsRead();
  for (const char* name : {"\\New1.xml", "\\New2.xml", "\\Work.xml", "\\New1.xml"})
    EXPECT_TRUE(converter::WriteXml(xml, t.Simulator() + name)) << name;
  EXPECT_EQ(paths::ToNative(t.Simulator() + "\\new2.XML"), sim / "New2.xml");
  EXPECT_EQ(paths::ListingsRead(), listed) << "the folder was listed again";
  EXPECT_FALSE(converter::WriteXml(xml, t.Simulator() + "\\No folder\\Work.xml"));
  EXPECT_FALSE(fs::exists(sim / "No folder"));
}

// A whole file laid out in memory is what the built-in conversion to XML writes of it,
// and is refused where that conversion writes nothing: a binary decoded, XML text laid
// out again (after a byte-order mark and blanks), and no output for an empty file,
// bytes that are neither, a half document or a start of nothing but blanks.
TEST(Converter, XmlLaidOutInMemoryIsWhatTheConversionWrites) {
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  const std::string binary = serz::Encode(kXml);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Binary", binary},
      {"Xml", kXml},
      {"MarkedXml", "\xEF\xBB\xBF\r\n\t" + kXml},
      {"BlanksThenXml", std::string(70, ' ') + kXml},
      {"Empty", ""},
      {"Notes", "plain text & notes\r\n"},
      {"HalfXml", kXml.substr(0, kXml.size() - 3)},
      {"HalfBinary", binary.substr(0, binary.size() - 2)},
      {"Random", std::string("\x13\xF7\x00\x9C&\x42\xEE\x01\x7F\xA0\x55", 11)},
  };
  int converted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolders::WriteFile(sim / "In.bin", c.bytes);
    const bool written = converter::ToXml(t.Simulator() + "\\In.bin", t.Simulator() + "\\Out.xml").ok;
    std::string xml = "left from before";
    EXPECT_EQ(converter::LayOutInMemory(c.bytes, xml), written);
    if (written) {
      ++converted;
      EXPECT_EQ(xml, TempFolders::ReadFile(sim / "Out.xml"));
    } else {
      EXPECT_EQ(xml, "");
    }
  }
  EXPECT_EQ(converted, 3);  // the binary and the two XML texts that begin in their head
}

// What a decoded binary held that its XML cannot show (the control record a scenario or
// a tile begins with) comes out of each conversion to XML and goes back into the binary
// each conversion to binary makes of the same text; a text converted without it makes a
// file of XML alone.
TEST(Converter, EveryRouteBackToBinaryWritesTheKeptControlRecord) {
  ConverterFixture t;
  const fs::path sim = t.SimulatorNative();
  const std::string s = t.Simulator();
  const serz::Kept kept{std::string("\x00\x84\x06\x00\x00", 5)};
  const std::string binary = serz::Encode(GeneratedScenario(64 * 1024), kept);
  TempFolders::WriteFile(sim / "Scenario.bin", binary);

  const converter::Result toXml = converter::ToXml(s + "\\Scenario.bin", s + "\\Scenario.xml");
  ASSERT_TRUE(toXml) << converter::LastError();
  EXPECT_EQ(toXml.kept, kept);
  std::string text;
  const converter::Result toText = converter::ToXmlText(converter::Kind::Native, s + "\\Scenario.bin", {}, text);
  ASSERT_TRUE(toText);
  EXPECT_EQ(toText.kept, kept);
  std::string inMemory;
  serz::Kept keptInMemory;
  ASSERT_TRUE(converter::DecodeInMemory(binary, inMemory, &keptInMemory));
  EXPECT_EQ(keptInMemory, kept);
  EXPECT_EQ(text, TempFolders::ReadFile(sim / "Scenario.xml"));

  struct Route {
    const char* name;
    std::function<bool(const serz::Kept&)> back;  // writes Out.bin
  };
  const Route routes[] = {
      {"ToBin", [&](const serz::Kept& k) { return converter::ToBin(s + "\\Scenario.xml", s + "\\Out.bin", k).ok; }},
      {"ToBinWith",
       [&](const serz::Kept& k) {
         return converter::ToBinWith(converter::Kind::Native, s + "\\Scenario.xml", s + "\\Out.bin", k).ok;
       }},
      {"ToBinFromText",
       [&](const serz::Kept& k) {
         return converter::ToBinFromText(converter::Kind::Native, text, s + "\\Work.xml", s + "\\Out.bin", k).ok;
       }},
      {"ToBinary and StageBinary",
       [&](const serz::Kept& k) {
         std::string made;
         if (!converter::ToBinary(text, made, k) || !converter::StageBinary(made, s + "\\Out.bin")) return false;
         fs::rename(sim / ("Out.bin" + std::string(".veldane-new")), sim / "Out.bin");
         return true;
       }},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    fs::remove(sim / "Out.bin");
    ASSERT_TRUE(r.back(kept));
    EXPECT_EQ(TempFolders::ReadFile(sim / "Out.bin"), binary);
    ASSERT_TRUE(r.back({}));
    EXPECT_EQ(TempFolders::ReadFile(sim / "Out.bin"), serz::Encode(text)) << "a file of XML alone gets none";
  }
  // A converter program writes what it writes: nothing is kept from its conversions.
  ChoiceGuard wine("Wine");
  const converter::Result byProgram = converter::ToXml(s + "\\Scenario.bin", s + "\\Program.xml");
  ASSERT_TRUE(byProgram) << byProgram.Details();
  EXPECT_TRUE(byProgram.kept.empty());
}

// The built-in codec's refusal is one sentence naming the value it refused and its
// element, with the codec's own words as the reason; no program ran, so no exit code
// and no "output" are told.
TEST(ConverterRefusal, NamesTheRefusedValueInOneSentence) {
  struct Case {
    std::string xml, problem;
  };
  for (const Case& c : std::vector<Case>{
           {"<a d:id=\"1\"><Year d:type=\"sInt32\">abc</Year></a>",
            "The converter refused the value \"abc\" of <Year>: \"abc\" is not a valid sInt32."},
           {"<a d:id=\"1\"><Name d:type=\"cDeltaString\">A&B</Name></a>",
            "The converter refused the value \"A&B\" of <Name>: bad entity reference."},
           {"<a d:id=\"1\"><On d:type=\"bool\">maybe</On></a>",
            "The converter refused the value \"maybe\" of <On>: \"maybe\" is not a valid bool."}}) {
    std::string binary = "left over";
    const converter::Result r = converter::ToBinary(c.xml, binary);
    EXPECT_FALSE(r.ok) << c.xml;
    EXPECT_TRUE(binary.empty()) << c.xml;
    EXPECT_EQ(r.problem, c.problem) << c.xml;
    EXPECT_EQ(r.Details(), c.problem) << c.xml;
  }
  // A long value is cut to 77 letters: a letter the code page lacks (its escape of
  // eight bytes) stays whole at the cut.
  const std::string lodz = "\x81" "0000321" "\xF3" "d\x81" "0000378";  // Łódź as the program holds it
  const std::string name = std::string(76, 'a') + lodz + std::string(10, 'b');
  std::string binary;
  const converter::Result cut = converter::ToBinary("<a d:id=\"1\"><Name d:type=\"cDeltaString\">" + name + "</Name></a>", binary);
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.problem.rfind("The converter refused the value \"" + std::string(76, 'a') + "\x81" "0000321" "...\" of <Name>: ", 0), 0u)
      << cut.problem;
  // A binary the codec cannot read says where and why, in one sentence too.
  std::string xml;
  TempFolders t;
  TempFolders::WriteFile(t.SimulatorNative() / "bad.bin", std::string("SERZ\0\0\1\0\xff\xff", 10));
  const converter::Result read = converter::ToXmlText(converter::Kind::Native, t.Simulator() + "\\bad.bin", {}, xml);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.problem.rfind("The converter could not read it at byte ", 0), 0u) << read.problem;
  EXPECT_EQ(read.Details(), read.problem);
}
