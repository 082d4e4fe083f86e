// The replace steps and a file marked read-only (mode 444) in a folder the user may write
// to: every step a command that writes many files takes leaves it byte for byte, with no
// backup and nothing beside it, and says why; a file the user saves is replaced only
// after the question naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/StagedReplace.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

size_t EntriesIn(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

TEST(ReadOnlyReplace, EveryStepOfACommandWritingManyFilesLeavesAFileMarkedReadOnly) {
  struct Case {
    const char* step;
    // Replaces `original` (internal form) with "new", with its new file staged beside it
    // where the step stages one; what the replace gave.
    std::function<converter::ReplaceResult(const std::string& original)> replace;
  };
  const auto staged = [](const std::string& original) {
    EXPECT_TRUE(converter::StageBinary("new", original));
    return converter::StagingName(original);
  };
  const std::vector<Case> cases{
      {"ReplaceWithBackup", [&](const std::string& o) { return converter::ReplaceWithBackup(o, staged(o)); }},
      {"ReplaceWithoutBackup", [&](const std::string& o) { return converter::ReplaceWithoutBackup(o, staged(o)); }},
      {"ReplaceOneOfManyOrAsk", [&](const std::string& o) { return converter::ReplaceOneOfManyOrAsk(o, staged(o)); }},
      {"StageAndReplaceOneOfMany",
       [](const std::string& o) {
         const converter::Placed placed = converter::StageAndReplaceOneOfMany("new", o);
         EXPECT_TRUE(placed.stage) << "the new content was fine";
         return placed.replace;
       }},
      {"PutStaged", [](const std::string& o) { return converter::PutStaged(converter::StageBeside("new", o), o); }},
      {"PutStaged with the backups taken",
       [](const std::string& o) {
         converter::BackupsTaken taken;
         return converter::PutStaged(converter::StageBeside("new", o), o, taken);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TempFolders t;
    const fs::path file = t.SimulatorNative() / "Locked.bin";
    TempFolders::WriteFile(file, "old");
    fs::permissions(file, kReadOnly);
    ui::Script script;  // no question is put
    const converter::ReplaceResult result = c.replace(t.Simulator() + "\\Locked.bin");
    EXPECT_EQ(script.Shown().size(), 0u);
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.noBackupName);
    EXPECT_EQ(result.problem, "It is marked read-only.");
    EXPECT_EQ(TempFolders::ReadFile(file), "old");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, kReadOnly);
    EXPECT_EQ(EntriesIn(file.parent_path()), 1u) << "no backup, nothing staged beside it";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  }
}

// The steps for a file the user saves ask, naming it (No the default): No leaves it as it
// was, Yes replaces it with its backup and it stays marked read-only.
TEST(ReadOnlyReplace, AFileTheUserSavesIsReplacedOnlyAfterTheQuestionNamingIt) {
  struct Case {
    const char* step;
    std::function<converter::ReplaceResult(const std::string& original)> replace;
  };
  const std::vector<Case> cases{
      {"ReplaceWithBackupOrAsk",
       [](const std::string& o) {
         EXPECT_TRUE(converter::StageBinary("new", o));
         return converter::ReplaceWithBackupOrAsk(o, converter::StagingName(o));
       }},
      {"StageAndReplaceOrAsk",
       [](const std::string& o) { return converter::StageAndReplaceOrAsk("new", o, {}).replace; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TempFolders t;
    const fs::path file = t.SimulatorNative() / "Locked.bin";
    const std::string original = t.Simulator() + "\\Locked.bin";
    TempFolders::WriteFile(file, "old");
    fs::permissions(file, kReadOnly);
    {
      ui::Script script;
      script.Answer(ui::vbNo, paths::DisplayText(original) + "\r\nis marked read-only. Replace it all the same?");
      const converter::ReplaceResult no = c.replace(original);
      EXPECT_EQ(script.Remaining(), 0u);
      ASSERT_EQ(script.Shown().size(), 1u);
      EXPECT_EQ(script.Shown()[0].style & ui::vbDefaultButton2, ui::vbDefaultButton2);
      EXPECT_FALSE(no.replaced);
      EXPECT_EQ(no.problem, "It is marked read-only and was not replaced.");
    }
    EXPECT_EQ(TempFolders::ReadFile(file), "old");
    EXPECT_EQ(EntriesIn(file.parent_path()), 1u);
    {
      ui::Script script;
      script.Answer(ui::vbYes, "is marked read-only");
      EXPECT_TRUE(c.replace(original).replaced);
      EXPECT_EQ(script.Remaining(), 0u);
    }
    EXPECT_EQ(TempFolders::ReadFile(file), "new");
    EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak"), "old");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, kReadOnly);
    fs::permissions(file, fs::perms::owner_all);
  }
}
