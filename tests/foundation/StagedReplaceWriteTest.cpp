// A converted binary that cannot be written beside its original (a full disk) leaves the
// original as it was and says which file and why, in each way a command puts one in place;
// one the user saves reaches the disk before it replaces the original, those of a command
// that writes many together at the command's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/StagedReplace.h"
#include "platform/FileOpsSync.h"
#include "platform/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

TEST(StagedReplaceWrite, AnOutputThatCannotBeWrittenNamesTheFileAndTheReason) {
  TempFolders t;
  const std::string binary(2 << 20, 'b');
  struct Case {
    const char* step;
    std::function<std::string(const std::string& original)> problem;  // the stage's, then the replace's
  };
  const std::vector<Case> cases{
      {"StageAndReplace",
       [&](const std::string& original) {
         const converter::Placed placed = converter::StageAndReplace(binary, original);
         return placed.stage.problem + "|" + placed.replace.problem;
       }},
      {"StageAndReplaceOneOfMany",
       [&](const std::string& original) {
         const converter::Placed placed = converter::StageAndReplaceOneOfMany(binary, original);
         return placed.stage.problem + "|" + placed.replace.problem;
       }},
      {"StageBeside",
       [&](const std::string& original) {
         const converter::Staging staging = converter::StageBeside(binary, original);
         return staging.stage.problem + "|" + converter::PutStaged(staging, original).problem;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const fs::path original = t.Root() / c.step / "Loco.bin";
    TempFolders::WriteFile(original, "old");
    const std::string internal = paths::ToInternal(original);
    const int outcome = testsupport::InChildWithFileSizeLimit(1 << 20, [&] {
      const std::string told = c.problem(internal);
      const std::string stage = told.substr(0, told.find('|'));
      return (stage.find(paths::DisplayText(internal)) != std::string::npos ? 0 : 1) +
             (stage.find("File too large") != std::string::npos ? 0 : 2) +
             (told.find("File too large", told.find('|')) != std::string::npos || c.step == std::string("StageBeside")
                  ? 0
                  : 4);
    });
    EXPECT_EQ(outcome, 0) << "1: the file is not named, 2: no reason for the stage, 4: none for the replace";
    EXPECT_EQ(TempFolders::ReadFile(original), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(original.parent_path()), fs::directory_iterator()), 1);
  }
}

TEST(StagedReplaceWrite, ASaveIsFlushedAtOnceAndACommandsFilesAtItsEnd) {
  TempFolders t;
  struct Case {
    const char* step;
    std::function<bool(const std::string& original)> put;
    bool oneOfMany;
  };
  const std::vector<Case> cases{
      {"StageAndReplace", [](const std::string& o) { return converter::StageAndReplace("new", o).replace.replaced; },
       false},
      {"StageAndReplaceOrAsk",
       [](const std::string& o) { return converter::StageAndReplaceOrAsk("new", o, {}).replace.replaced; }, false},
      {"ReplaceWithBackup",
       [](const std::string& o) {
         return converter::StageBinary("new", o) && converter::ReplaceWithBackup(o, converter::StagingName(o)).replaced;
       },
       false},
      {"StageAndReplaceOneOfMany",
       [](const std::string& o) { return converter::StageAndReplaceOneOfMany("new", o).replace.replaced; }, true},
      {"PutStaged",
       [](const std::string& o) {
         converter::BackupsTaken taken;
         return converter::PutStaged(converter::StageBeside("new", o), o, taken).replaced;
       },
       true},
      {"ReplaceOneOfMany",
       [](const std::string& o) {
         return converter::StageBinary("new", o) && converter::ReplaceOneOfMany(o, converter::StagingName(o), true).replaced;
       },
       true},
      {"ReplaceOneOfMany without a backup",
       [](const std::string& o) {
         return converter::StageBinary("new", o) &&
                converter::ReplaceOneOfMany(o, converter::StagingName(o), false).replaced;
       },
       true},
      {"ReplaceOneOfManyOrAsk",
       [](const std::string& o) {
         return converter::StageBinary("new", o) && converter::ReplaceOneOfManyOrAsk(o, converter::StagingName(o)).replaced;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const fs::path original = t.Root() / c.step / "Loco.bin";
    TempFolders::WriteFile(original, "old");
    const fileops::SyncCounts before = fileops::SyncedSoFar();
    long inBatch = 0;
    {
      const fileops::SyncBatch batch;
      ASSERT_TRUE(c.put(paths::ToInternal(original)));
      inBatch = fileops::SyncedSoFar().files - before.files;
    }
    fileops::FinishSyncs();
    const fileops::SyncCounts after = fileops::SyncedSoFar();
    EXPECT_EQ(TempFolders::ReadFile(original), "new");
    if (c.oneOfMany) EXPECT_EQ(inBatch, 0) << "flushed before the command's end";
    else EXPECT_GE(inBatch, 1) << "not flushed before it replaced the original";
    EXPECT_GE(after.files - before.files, 1);
    EXPECT_GE(after.folders - before.folders, 1);
  }
}
