// A converted binary that cannot be written beside its original (a full disk) leaves the
// original as it was and says which file and why, in each way a command puts one in place;
// every new file reaches the disk before it replaces the original, a save's and each of
// a command's that writes many, whose folders are flushed at the command's end.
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

TEST(StagedReplaceWrite, EveryNewFileIsFlushedBeforeItReplacesTheOriginal) {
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
    // What the original held at each flush of a file.
    std::vector<std::string> heldAtFlush;
    fileops::SetFlushSeamForTests([&](const fs::path&, bool folder) {
      if (!folder) heldAtFlush.push_back(TempFolders::ReadFile(original));
      return 0;
    });
    long inBatch = 0;
    {
      const fileops::SyncBatch batch;
      ASSERT_TRUE(c.put(paths::ToInternal(original)));
      inBatch = fileops::SyncedSoFar().files - before.files;
    }
    fileops::FinishSyncs();
    fileops::SetFlushSeamForTests(nullptr);
    const fileops::SyncCounts after = fileops::SyncedSoFar();
    EXPECT_EQ(TempFolders::ReadFile(original), "new");
    EXPECT_EQ(inBatch, 1) << "one flush, before it replaced the original (one of many: " << c.oneOfMany << ")";
    EXPECT_EQ(heldAtFlush, std::vector<std::string>{"old"});
    EXPECT_EQ(after.files - before.files, 1);
    EXPECT_GE(after.folders - before.folders, 1);
  }
}

// A command that stages its files ahead (several at once, on the pool) and puts them in
// place in turn has every one of them on the disk before the first takes its place.
TEST(StagedReplaceWrite, ACommandsStagedFilesAreAllFlushedBeforeTheFirstRename) {
  TempFolders t;
  std::vector<std::string> originals;
  for (int i = 0; i < 6; ++i) {
    const fs::path original = t.Root() / ("Folder" + std::to_string(i % 2)) / ("Wagon" + std::to_string(i) + ".bin");
    TempFolders::WriteFile(original, "old");
    originals.push_back(paths::ToInternal(original));
  }
  // At each flush of a file: how many originals already hold their new bytes.
  std::vector<int> placedAtFlush;
  fileops::SetFlushSeamForTests([&](const fs::path&, bool folder) {
    if (folder) return 0;
    int placed = 0;
    for (const std::string& o : originals) placed += TempFolders::ReadFile(paths::ToNative(o)) != "old";
    placedAtFlush.push_back(placed);
    return 0;
  });
  {
    const fileops::SyncBatch batch;
    std::vector<converter::Staging> staged;
    for (const std::string& o : originals) staged.push_back(converter::StageBeside("new " + o, o));
    converter::BackupsTaken taken;
    for (size_t i = 0; i < originals.size(); ++i)
      EXPECT_TRUE(converter::PutStaged(staged[i], originals[i], taken).replaced) << originals[i];
  }
  fileops::FinishSyncs();
  fileops::SetFlushSeamForTests(nullptr);
  EXPECT_EQ(placedAtFlush, std::vector<int>(originals.size(), 0));
  for (const std::string& o : originals) EXPECT_EQ(TempFolders::ReadFile(paths::ToNative(o)), "new " + o);
}

// A staged file whose flush fails is not put in place: the original stays, and the
// refusal names the reason for the command's closing message.
TEST(StagedReplaceWrite, AFileWhoseFlushFailsIsNotPutInPlace) {
  TempFolders t;
  const fs::path original = t.Root() / "Loco" / "Loco.bin";
  TempFolders::WriteFile(original, "old");
  fileops::SetFlushSeamForTests([](const fs::path&, bool folder) { return folder ? 0 : EIO; });
  const converter::Staging staged = converter::StageBeside("new", paths::ToInternal(original));
  fileops::SetFlushSeamForTests(nullptr);
  EXPECT_FALSE(staged.stage);
  EXPECT_NE(staged.stage.problem.find("Input/output error"), std::string::npos) << staged.stage.problem;
  EXPECT_EQ(TempFolders::ReadFile(original), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(original.parent_path()), fs::directory_iterator()), 1);
}
