// A package's copy batch flushes what it copied before it tells its result: a file whose
// flush fails is named among the lines that did not complete (the packager's closing
// report), whether it was a new file or one that replaced a file already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "packaging/PackageBatch.h"
#include "platform/BusyScope.h"
#include "platform/FileOpsSync.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

TEST(CopyBatchFlush, AFileWhoseFlushFailsIsNamedInTheRunsReport) {
  TempFolders t;
  const fs::path work = t.Root() / "work";
  for (const char* name : {"One.bin", "Two.bin", "Three.bin"})
    TempFolders::WriteFile(work / "Source" / name, std::string("new ") + name);
  TempFolders::WriteFile(work / "Package" / "Two.bin", "old Two.bin");
  // Two.bin replaces a file: its flush comes before its rename, which then never happens.
  // One.bin is new: its flush comes with the run's end.
  fileops::SetFlushSeamForTests([](const fs::path& path, bool folder) {
    return !folder && (path.filename() == "One.bin" || path.filename() == "Two.bin") ? EIO : 0;
  });
  packaging::CopyRun run;
  {
    ui::BusyScope busy;
    run = packaging::RunCopyBatch(busy, t.Internal("work") + "\\copy.bat",
                                  "copy /y Source\\One.bin Package\\\r\ncopy /y Source\\Two.bin Package\\\r\n"
                                  "copy /y Source\\Three.bin Package\\\r\n",
                                  {t.Internal("work")});
  }
  fileops::SetFlushSeamForTests(nullptr);
  fileops::FinishSyncs();
  ASSERT_TRUE(run.written);
  std::string told;
  for (const std::string& line : run.failed) told += line;
  EXPECT_NE(told.find("copy /y Source\\Two.bin Package\\"), std::string::npos) << told;
  EXPECT_NE(told.find("Not flushed to the disk: " + (work / "Package" / "One.bin").string()), std::string::npos) << told;
  EXPECT_EQ(told.find("Three.bin"), std::string::npos) << told;
  EXPECT_EQ(TempFolders::ReadFile(work / "Package" / "Two.bin"), "old Two.bin") << "not replaced unflushed";
  EXPECT_EQ(TempFolders::ReadFile(work / "Package" / "Three.bin"), "new Three.bin");
}


// Runs under one batch that ask for no flush of their own leave their copies to one flush
// at the end, which names each file whose flush failed.
TEST(CopyBatchFlush, RunsOfOneCommandAreFlushedOnceAtItsEnd) {
  TempFolders t;
  const fs::path work = t.Root() / "work";
  for (const char* name : {"One.bin", "Two.bin"}) TempFolders::WriteFile(work / "Source" / name, name);
  fs::create_directories(work / "Package");
  fileops::SetFlushSeamForTests([](const fs::path& path, bool folder) {
    return !folder && path.filename() == "One.bin" ? EIO : 0;
  });
  packaging::CopyRun first, second, flushed;
  long beforeEnd = -1, atStart = 0;
  {
    const fileops::SyncBatch sync;
    ui::BusyScope busy;
    atStart = fileops::SyncedSoFar().files;
    first = packaging::RunCopyBatch(busy, t.Internal("work") + "\\first.bat", "copy /y Source\\One.bin Package\\\r\n",
                                    {t.Internal("work")}, false);
    second = packaging::RunCopyBatch(busy, t.Internal("work") + "\\second.bat", "copy /y Source\\Two.bin Package\\\r\n",
                                     {t.Internal("work")}, false);
    beforeEnd = fileops::SyncedSoFar().files;
    flushed = packaging::FlushCopies(busy);
  }
  fileops::SetFlushSeamForTests(nullptr);
  fileops::FinishSyncs();
  EXPECT_EQ(beforeEnd, atStart) << "a run flushed before the command's end";
  EXPECT_TRUE(first.failed.empty());
  EXPECT_TRUE(second.failed.empty());
  std::string told;
  for (const std::string& line : flushed.failed) told += line;
  EXPECT_NE(told.find("Not flushed to the disk: " + (work / "Package" / "One.bin").string()), std::string::npos) << told;
  EXPECT_EQ(told.find("Two.bin"), std::string::npos) << told;
  EXPECT_EQ(TempFolders::ReadFile(work / "Package" / "Two.bin"), "Two.bin");
}

}  // namespace
