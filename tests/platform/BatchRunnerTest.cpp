#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>

#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/VbHelpers.h"
#include "foundation/myfile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    work = t.Root() / "work";
    for (const char* f : {"Source Folder/Mixed Case.BIN", "Source Folder/b.txt", "Source Folder/.hidden",
                          "Source Folder/Sub Dir/Inner.bin"})
      TempFolders::WriteFile(work / f, std::string("content of ") + f);
    fs::create_directories(work / "Source Folder" / "Empty");
    fs::create_directories(work / "Dest");
    workInternal = t.Internal("work");
  }

  void ExpectABatchFilePutThereAfterTheSecondLineIsCalled();
  // Options for lines run in the work folder, unsupported lines left unshown.
  batch::Options Quiet() const {
    batch::Options o;
    o.workingFolder = workInternal;
    o.showUnsupported = false;
    return o;
  }

  batch::Result Run(const std::string& text, std::vector<std::string> args = {},
                    batch::ProgramRunner runner = nullptr) {
    TempFolders::WriteFile(work / "job.bat", text);
    batch::Options o;
    o.workingFolder = workInternal;
    o.arguments = std::move(args);
    o.runProgram = std::move(runner);
    o.showUnsupported = false;
    o.ask = [](const std::string& prompt, int style) { return ui::MsgBox(prompt, style); };
    return batch::RunBatchFile("job.bat", o);
  }

  // Drive Q: of a Wine prefix of the test's own names `folder` while it lives.
  class DriveQ {
   public:
    DriveQ(const fs::path& prefix, const fs::path& folder) {
      fs::create_directories(prefix / "dosdevices");
      fs::create_directory_symlink(folder, prefix / "dosdevices" / "q:");
      if (const char* old = std::getenv("WINEPREFIX")) kept_ = old;
      setenv("WINEPREFIX", prefix.c_str(), 1);
    }
    ~DriveQ() {
      if (kept_) setenv("WINEPREFIX", kept_->c_str(), 1);
      else unsetenv("WINEPREFIX");
    }
    DriveQ(const DriveQ&) = delete;
    DriveQ& operator=(const DriveQ&) = delete;

   private:
    std::optional<std::string> kept_;
  };

  bool Has(const fs::path& rel) const { return fs::exists(work / rel); }
  std::string Read(const fs::path& rel) const { return TempFolders::ReadFile(work / rel); }
  static bool Writable(const fs::path& p) { return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none; }

  TempFolders t;
  fs::path work;
  std::string workInternal;
};

}  // namespace

TEST_F(Batch, EchoRedirectionChcpPauseAndPercentExpansion) {
  setenv("VELDANE_TEST_VAR", "value", 1);
  const auto r = Run(
      "@echo off\r\n"
      "chcp 1252\r\n"
      "echo Hello %1 and %%literal%%> \"out file.txt\"\r\n"
      "echo second>>\"OUT FILE.txt\"\r\n"
      "echo.>>\"out file.txt\"\r\n"
      "ECHO %veldane_test_var% %undefined_here%end >> \"out file.txt\"\r\n"
      "echo %0 %2>nul\r\n"
      "rem a remark\r\n"
      ":: another\r\n"
      ":label\r\n"
      "pause\r\n"
      "echo\r\n",
      {"World"});
  unsetenv("VELDANE_TEST_VAR");
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.unsupported.empty());
  EXPECT_EQ(Read("out file.txt"), "Hello World and %literal%\r\nsecond\r\n\r\nvalue end \r\n");
  EXPECT_EQ(r.output,
            "Active code page: 1252\r\nPress any key to continue . . . \r\nECHO is off.\r\n");
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(Batch, FolderCommands) {
  const auto r = Run(
      "md \"New Folder\\Deep Down\" Other\r\n"
      "md other\r\n"
      "cd \"new folder\"\r\n"
      "md Second\r\n"
      "cd Second\r\n"
      "echo here> marker.txt\r\n"
      "cd ..\\..\r\n"
      "rd \"New Folder\\Second\"\r\n"
      "rd Other\r\n"
      "rd nowhere\r\n"
      "cd /d \"%1\\NEW FOLDER\\deep down\"\r\n"
      "echo %CD%> \"%1\\cd.txt\"\r\n"
      "cd %1\r\n"
      "rd /s /q \"NEW FOLDER\"\r\n",
      {workInternal});
  EXPECT_TRUE(r.unsupported.empty()) << batch::UnsupportedMessage(r);
  EXPECT_NE(r.output.find("A subdirectory or file other already exists."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("The directory is not empty."), std::string::npos);
  EXPECT_NE(r.output.find("The system cannot find the file specified."), std::string::npos);
  EXPECT_FALSE(Has("Other"));
  EXPECT_FALSE(Has("New Folder"));
  // The current folder takes the disk's spelling of each name.
  EXPECT_EQ(Read("cd.txt"), workInternal + "\\New Folder\\Deep Down\r\n");
  // "cd.." and "cd\" are "cd" followed by the folder.
  Run("md \"Up One\\Two\"\r\ncd \"Up One\\Two\"\r\ncd..\r\necho %CD%> \"%1\\up.txt\"\r\ncd\\\r\necho %CD%> \"%1\\root.txt\"\r\n",
      {workInternal});
  EXPECT_EQ(Read("up.txt"), workInternal + "\\Up One\r\n");
  EXPECT_EQ(Read("root.txt"), workInternal.substr(0, 3) + "\r\n");
  // rd /s without /q would ask; the runner does not guess.
  const auto q = Run("md X\r\nrd /s X\r\n");
  EXPECT_EQ(q.unsupported.size(), 1u);
  EXPECT_TRUE(Has("X"));
}

TEST_F(Batch, Copy) {
  const auto r = Run(
      "copy \"source folder\\MIXED case.bin\" Dest\r\n"
      "copy \"Source Folder\\*.txt\" dest\\\r\n"
      "copy \"Source Folder\\b.txt\" \"Dest\\renamed copy.txt\"\r\n"
      "copy \"Source Folder\\*.*\" \"Dest\\Missing\\\"\r\n"
      "copy nothing.txt Dest\r\n"
      "copy /y \"Source Folder\" Dest\r\n"
      "copy \"Source Folder\\b.txt\" \"Dest\\*.bak\"\r\n");
  EXPECT_TRUE(r.unsupported.empty()) << batch::UnsupportedMessage(r);
  EXPECT_EQ(Read("Dest/Mixed Case.BIN"), "content of Source Folder/Mixed Case.BIN");
  EXPECT_EQ(Read("Dest/b.txt"), "content of Source Folder/b.txt");
  EXPECT_EQ(Read("Dest/renamed copy.txt"), "content of Source Folder/b.txt");
  EXPECT_TRUE(Has("Dest/b.bak"));
  EXPECT_FALSE(Has("Dest/Missing"));
  EXPECT_FALSE(Has("Dest/.hidden"));  // hidden files are left out of wildcards
  EXPECT_NE(r.output.find("The system cannot find the path specified."), std::string::npos);
  EXPECT_NE(r.output.find("        1 file(s) copied."), std::string::npos);
  EXPECT_NE(r.output.find("        2 file(s) copied."), std::string::npos);  // the folder's two files
  // Only one "Mixed Case" file: the copy found the existing name in another case.
  int mixed = 0;
  for (const auto& e : fs::directory_iterator(work / "Dest"))
    if (cp1252::EqualsNoCase(e.path().filename().string(), "mixed case.bin")) ++mixed;
  EXPECT_EQ(mixed, 1);
  EXPECT_EQ(Run("copy a.txt+b.txt c.txt\r\n").unsupported.size(), 1u);
}

TEST_F(Batch, Xcopy) {
  TempFolders::WriteFile(work / "Backup2" / "B.TXT", "old");
  const auto r = Run(
      "call xcopy \"Source Folder\\*.*\" \"Backup\\*.*\" /s /y\r\n"
      "xcopy \"Source Folder\" \"Full\" /e /i /y /c\r\n"
      "Call XCopy \"Source Folder\\*.*\" \"Backup\\*.*\"/s /y\r\n"
      "xcopy \"Source Folder\\b.txt\" \"Single\\copy of b.txt\" /I /Y\r\n"
      "xcopy \"Source Folder\\Sub Dir\\Inner.bin\" \"Pack\\Sub Dir\\Inner*\" /C /S /Y\r\n"
      "xcopy \"Source Folder\\*.txt\" Backup2 /y\r\n"
      "call xcopy \"%1\\Source Folder\\*.*\" \"%1\\Inc\\\" /i/y\r\n"
      "xcopy Source\" Fold\"er\\b.txt \"Mid\"\\ /y\r\n"
            "xcopy \"Source Folder\\*.*\" \"source folder\\Sub Dir\\Again\" /s /y\r\n"
      "xcopy \"No Such\\*.*\" Nowhere /s /y\r\n",
      {workInternal});
  EXPECT_TRUE(r.unsupported.empty()) << batch::UnsupportedMessage(r);
  EXPECT_EQ(Read("Backup/Mixed Case.BIN"), "content of Source Folder/Mixed Case.BIN");
  EXPECT_EQ(Read("Backup/Sub Dir/Inner.bin"), "content of Source Folder/Sub Dir/Inner.bin");
  EXPECT_FALSE(Has("Backup/Empty"));   // /s leaves out empty folders
  EXPECT_FALSE(Has("Backup/.hidden"));
  EXPECT_TRUE(fs::is_directory(work / "Full" / "Empty"));  // /e keeps them
  EXPECT_TRUE(Has("Full/Sub Dir/Inner.bin"));
  EXPECT_EQ(Read("Single/copy of b.txt"), "content of Source Folder/b.txt");
  EXPECT_EQ(Read("Pack/Sub Dir/Inner.bin"), "content of Source Folder/Sub Dir/Inner.bin");
  EXPECT_EQ(Read("Backup2/B.TXT"), "content of Source Folder/b.txt");  // same file in another case
  EXPECT_FALSE(Has("Backup2/b.txt"));
  EXPECT_EQ(Read("Mid/b.txt"), "content of Source Folder/b.txt");  // quotes opened and closed inside a name
  EXPECT_TRUE(Has("Inc/b.txt"));
  EXPECT_FALSE(Has("Inc/Sub Dir"));  // no /s: the top folder only
  EXPECT_NE(r.output.find("3 File(s) copied"), std::string::npos);
  EXPECT_NE(r.output.find("Cannot perform a cyclic copy"), std::string::npos);
  EXPECT_FALSE(Has("Source Folder/Sub Dir/Again"));
  EXPECT_NE(r.output.find("File not found - *.*"), std::string::npos);
  EXPECT_EQ(r.exitCode, 4);

  // Without /y an existing file is only replaced when the user says so.
  TempFolders::WriteFile(work / "Backup" / "b.txt", "changed");
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Overwrite");
    Run("xcopy \"Source Folder\\b.txt\" Backup\\\r\n");
  }
  EXPECT_EQ(Read("Backup/b.txt"), "changed");
  // A switch the runner does not know is reported, and nothing is copied.
  const auto m = Run("call xcopy \"Source Folder\\*.*\" \"Incremental\\\" /i/y/z\r\n");
  ASSERT_EQ(m.unsupported.size(), 1u);
  EXPECT_NE(m.unsupported[0].find("/z"), std::string::npos);
  EXPECT_FALSE(Has("Incremental"));
}

TEST_F(Batch, XcopyChangedOnlyCopiesWhatTheTargetHasNoSameCopyOf) {
  const std::string line = "call xcopy \"Source Folder\\*.*\" \"Incremental\\*.*\" /e/i/y/m\r\n";
  const auto first = Run(line);
  EXPECT_TRUE(first.unsupported.empty()) << batch::UnsupportedMessage(first);
  EXPECT_EQ(Read("Incremental/b.txt"), "content of Source Folder/b.txt");
  EXPECT_TRUE(Has("Incremental/Empty"));
  // Nothing changed: nothing copied, as the interpreter says when no file is found.
  const auto second = Run(line);
  EXPECT_NE(second.output.find("0 File(s) copied"), std::string::npos) << second.output;
  EXPECT_EQ(second.exitCode, 1);
  // A copy of the same size and time stays; a changed source and a new one are copied.
  const std::string same(std::string("content of Source Folder/b.txt").size(), 's');
  TempFolders::WriteFile(work / "Incremental" / "b.txt", same);
  fs::last_write_time(work / "Incremental" / "b.txt", fs::last_write_time(work / "Source Folder" / "b.txt"));
  TempFolders::WriteFile(work / "Source Folder" / "Sub Dir" / "new.txt", "new");
  TempFolders::WriteFile(work / "Incremental" / "Mixed Case.BIN", "older copy of another size");
  const auto third = Run(line);
  EXPECT_EQ(third.exitCode, 0);
  EXPECT_EQ(Read("Incremental/b.txt"), same);
  EXPECT_EQ(Read("Incremental/Sub Dir/new.txt"), "new");
  EXPECT_EQ(Read("Incremental/Mixed Case.BIN"), "content of Source Folder/Mixed Case.BIN");
  // What it copied, new or over an older copy, has its source's time: nothing again.
  const auto fourth = Run(line);
  EXPECT_NE(fourth.output.find("0 File(s) copied"), std::string::npos) << fourth.output;
}

TEST_F(Batch, Del) {
  for (const char* f : {"Assets/Blueprints.pak", "Assets/Kuju/BluePrints.PAK", "Assets/Kuju/Stay.bin",
                        "Assets/Other/Deep/blueprints.pak", "Tree/a.tmp", "Tree/b.TMP", "Tree/keep.txt",
                        "Tree/ro.txt", "Tree/All/one.txt", "Tree/All/two.txt"})
    TempFolders::WriteFile(work / f, "x");
  fs::permissions(work / "Tree/ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto r = Run(
      "cd Assets\r\n"
      "DEL Blueprints.PAK /S\r\n"
      "cd ..\r\n"
      "del /q \"tree\\*.tmp\"\r\n"
      "del Tree\\ro.txt\r\n"
      "del Tree\\gone.txt\r\n");
  EXPECT_TRUE(r.unsupported.empty()) << batch::UnsupportedMessage(r);
  EXPECT_FALSE(Has("Assets/Blueprints.pak"));
  EXPECT_FALSE(Has("Assets/Kuju/BluePrints.PAK"));
  EXPECT_FALSE(Has("Assets/Other/Deep/blueprints.pak"));
  EXPECT_TRUE(Has("Assets/Kuju/Stay.bin"));
  EXPECT_NE(r.output.find("Deleted file - "), std::string::npos);
  EXPECT_FALSE(Has("Tree/a.tmp"));
  EXPECT_FALSE(Has("Tree/b.TMP"));
  EXPECT_TRUE(Has("Tree/keep.txt"));
  EXPECT_TRUE(Has("Tree/ro.txt"));  // read-only needs /f
  EXPECT_NE(r.output.find("Access is denied"), std::string::npos);
  EXPECT_NE(r.output.find("Could Not Find"), std::string::npos);
  Run("del /f Tree\\RO.TXT\r\n");
  EXPECT_FALSE(Has("Tree/ro.txt"));
  // Deleting a whole folder's files asks first, unless /q.
  {
    ui::Script script;
    script.Answer(ui::vbNo, paths::DisplayText(paths::ToInternal(work / "Tree" / "All")) + "/*.*, Are you sure");
    Run("del \"Tree\\All\\*.*\"\r\n");
  }
  EXPECT_TRUE(Has("Tree/All/one.txt"));
  Run("del /q Tree\\All\r\n");
  EXPECT_FALSE(Has("Tree/All/one.txt"));
  EXPECT_TRUE(fs::is_directory(work / "Tree/All"));
}

TEST_F(Batch, AttribClearsAndSetsReadOnly) {
  for (const char* f : {"RO/a.bin", "RO/Sub/b.bin"}) TempFolders::WriteFile(work / f, "x");
  const auto noWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const char* p : {"RO/a.bin", "RO/Sub/b.bin", "RO/Sub"})
    fs::permissions(work / p, noWrite, fs::perm_options::remove);
  // Without /d the folders keep their attributes.
  auto r = Run("ATTRIB -R \"ro\\*.*\" /s\r\n");
  EXPECT_TRUE(r.unsupported.empty()) << batch::UnsupportedMessage(r);
  EXPECT_TRUE(Writable(work / "RO/a.bin"));
  EXPECT_TRUE(Writable(work / "RO/Sub/b.bin"));
  EXPECT_FALSE(Writable(work / "RO/Sub"));
  r = Run("attrib -r \"%1\\RO\\*.*\" /s /d\r\nattrib +R RO\\a.bin\r\n", {workInternal});
  EXPECT_TRUE(Writable(work / "RO/Sub"));
  EXPECT_FALSE(Writable(work / "RO/a.bin"));
  r = Run("attrib -r nothing\\here.txt\r\nattrib +h RO\\a.bin\r\n");
  EXPECT_NE(r.output.find("File not found"), std::string::npos);
  ASSERT_EQ(r.unsupported.size(), 1u);
  EXPECT_NE(r.unsupported[0].find("+h"), std::string::npos);
}

TEST_F(Batch, CallReturnsAndAPlainBatchNameEndsTheCaller) {
  TempFolders::WriteFile(work / "Sub Job.BAT", "echo in sub %1 %2>>log.txt\r\n");
  Run("echo start>log.txt\r\n"
      "call \"sub job.bat\" one \"two words\"\r\n"
      "call \"Sub Job\" three\r\n"
      "echo back>>log.txt\r\n"
      "\"sub job.bat\" four\r\n"
      "echo never>>log.txt\r\n");
  EXPECT_EQ(Read("log.txt"), "start\r\nin sub one \"two words\"\r\nin sub three \r\nback\r\nin sub four \r\n");
}

TEST_F(Batch, ProgramLinesGoToTheRunner) {
  std::vector<batch::ProgramCall> calls;
  auto runner = [&](const batch::ProgramCall& c) {
    calls.push_back(c);
    return c.commandLine.find("7za") != std::string::npos ? 2 : 0;
  };
  const auto r = Run(
      "\"%1\\7za.exe\" l \"%1\\Some Archive.ap\" > \"Tempfiles\\List.txt\"\r\n"
      "7za e -y -o\"%1\\D\" \"%1\\D\\MainContent.ap\" \"RouteProperties.xml\"\r\n"
      "echo %ERRORLEVEL% >level.txt\r\n",
      {workInternal}, runner);
  ASSERT_EQ(calls.size(), 2u);
  // No 7za.exe stands in the folder: the installed 7-Zip is called.
  const std::string sevenZip = "\"" + paths::ToInternal(fs::path("/usr/bin/7za")) + "\"";
  EXPECT_EQ(calls[0].commandLine, sevenZip + " l \"" + workInternal + "\\Some Archive.ap\"");
  EXPECT_EQ(calls[0].workingFolder, workInternal);
  EXPECT_EQ(calls[0].outputFile, workInternal + "\\Tempfiles\\List.txt");
  EXPECT_EQ(calls[1].commandLine,
            sevenZip + " e -y -o\"" + workInternal + "\\D\" \"" + workInternal + "\\D\\MainContent.ap\" \"RouteProperties.xml\"");
  EXPECT_TRUE(calls[1].outputFile.empty());
  EXPECT_EQ(Read("level.txt"), "2 \r\n");  // "2>" would redirect the error stream
  EXPECT_TRUE(r.unsupported.empty());

  // Without a runner a program cannot start: the interpreter's message and 9009.
  const auto none = Run("someprogram /x\r\n");
  EXPECT_NE(none.output.find("'someprogram' is not recognized"), std::string::npos);
  EXPECT_EQ(none.exitCode, 9009);
}

TEST_F(Batch, WhatCannotRunIsReportedNeverSkippedSilently) {
  std::vector<batch::ProgramCall> calls;
  auto runner = [&](const batch::ProgramCall& c) {
    calls.push_back(c);
    return 0;
  };
  const auto r = Run(
      "regsvr32.exe \"%1\\SuperPicture2.ocx\"\r\n"
      "Pause\r\n"
      "set X=1\r\n"
      "dir | more\r\n"
      "echo %~dp0\r\n"
      "goto end\r\n",
      {workInternal}, runner);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(r.unsupported.size(), 5u);
  EXPECT_NE(r.unsupported[0].find("regsvr32.exe"), std::string::npos);
  EXPECT_NE(r.output.find("Press any key"), std::string::npos);
  // The user is told when the runner shows its report.
  TempFolders::WriteFile(work / "reg.bat", "regsvr32.exe x.ocx\r\n");
  ui::Script script;
  script.Answer(ui::vbOK, "regsvr32.exe x.ocx");
  batch::Options o;
  o.workingFolder = workInternal;
  o.ask = [](const std::string& prompt, int style) { return ui::MsgBox(prompt, style); };
  const auto shown = batch::RunBatchFile("reg.bat", o);
  EXPECT_EQ(shown.unsupported.size(), 1u);
  // A missing batch file does not start.
  EXPECT_FALSE(batch::RunBatchFile("missing.bat", o).started);
}

TEST_F(Batch, TheCallersHookRunsAfterEachLineAndNothingElseLetsEventsRun) {
  TempFolders::WriteFile(work / "job.bat", "mkdir One\r\nmkdir Two\r\n");
  std::vector<std::string> seen;  // the folders there at each call of the hook
  int timerRuns = 0;
  QTimer::singleShot(0, [&] { ++timerRuns; });
  batch::Options o;
  o.workingFolder = workInternal;
  o.letEventsRun = [&] { seen.push_back(std::string(Has("One") ? "One" : "") + (Has("Two") ? "Two" : "")); };
  ASSERT_TRUE(batch::RunBatchFile("job.bat", o).started);
  EXPECT_EQ(seen, (std::vector<std::string>{"One", "OneTwo"}));
  EXPECT_EQ(timerRuns, 0) << "the batch itself lets no window events run";
  QCoreApplication::processEvents();
  EXPECT_EQ(timerRuns, 1);
}

TEST(BatchCommandLine, RecognisesBatchFiles) {
  EXPECT_TRUE(batch::IsBatchCommandLine("do_read.bat"));
  EXPECT_TRUE(batch::IsBatchCommandLine("Z:\\prog\\APBatch5.BAT"));
  EXPECT_TRUE(batch::IsBatchCommandLine("\"Z:\\my prog\\x.cmd\" a b"));
  EXPECT_FALSE(batch::IsBatchCommandLine("serz.exe \"a.bat\""));
  EXPECT_FALSE(batch::IsBatchCommandLine("7za l x.bat.zip"));
}

TEST_F(Batch, ARunRunsBatchFilesInProcessWithTheirPrograms) {
  const std::string w = workInternal;
  TempFolders::WriteFile(work / "Pack Job.bat",
                         "@echo off\r\n"
                         "echo start %1> log.txt\r\n"
                         "\"" + w + "\\7za.exe\" a -tzip \"" + w + "\\My Archive.ap\" \"" + w +
                             "\\Source Folder\\b.txt\" > nul\r\n"
                             "\"" + w + "\\7za.exe\" l \"" + w + "\\My Archive.ap\" > \"" + w + "\\Tempfiles\\List.txt\"\r\n"
                             "7za e -y -o\"" + w + "\\Out Dir\" \"" + w + "\\My Archive.ap\" \"b.txt\"\r\n"
                             "echo done %ERRORLEVEL% >> log.txt\r\n");
  fs::create_directories(work / "Tempfiles");
  const process::RunResult r = process::Run("\"pack job.BAT\" first", {.workingFolder = w});
  EXPECT_TRUE(r.started);
  EXPECT_GT(r.processId, 0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Read("log.txt"), "start first\r\ndone 0 \r\n");
  EXPECT_NE(Read("Tempfiles/List.txt").find("b.txt"), std::string::npos);
  EXPECT_EQ(Read("Out Dir/b.txt"), "content of Source Folder/b.txt");
  // The shared helper goes the same way (from the current folder).
  const fs::path before = fs::current_path();
  fs::current_path(work);
  EXPECT_GT(ShellAndWait("\"Pack Job.bat\" second", true, 1), 0);
  fs::current_path(before);
  EXPECT_EQ(Read("log.txt"), "start second\r\ndone 0 \r\n");
}

// Lines whose paths come out empty, name a whole drive, or end in "." never reach more
// files than the command interpreter would, and a whole drive is never emptied.
TEST_F(Batch, DeletesNeverReachBeyondWhatTheLineNames) {
  for (const char* f : {"Here/a.bin", "Here/noext", "Here/xray", "Here/x.bin.bak", "Drive/sub/deep.bin", "Drive/top.bin"})
    TempFolders::WriteFile(work / f, "x");
  const DriveQ drive(t.Root() / "wine", work / "Drive");
  unsetenv("VELDANE_UNSET");
  // A link to a folder elsewhere, whose read-only folder must stay read-only.
  TempFolders::WriteFile(work / "Elsewhere" / "Locked" / "keep.bin", "x");
  fs::permissions(work / "Elsewhere" / "Locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory_symlink(work / "Elsewhere", work / "Here" / "Link");

  const auto r = Run(
      "cd Here\r\n"
      "del /q \"%VELDANE_UNSET%\"\r\n"
      "copy \"%VELDANE_UNSET%\" \"..\\Dest\"\r\n"
      "xcopy /y \"%VELDANE_UNSET%\" \"..\\Dest\"\r\n"
      "rd /s /q \"%VELDANE_UNSET%\"\r\n"
      "rd /s /q link\r\n"
      "del /q *.bin\r\n"
      "del /q x*.\r\n"
      "rd /s /q Q:%VELDANE_UNSET%\\\r\n"
      "rd /s /q Q:\\sub\\..\r\n"
      "del /s /q Q:\\*.bin\r\n");

  EXPECT_FALSE(Has("Here/a.bin"));
  EXPECT_TRUE(Has("Here/x.bin.bak"));  // "*.bin" does not reach "x.bin.bak"
  EXPECT_TRUE(Has("Here/noext"));      // "x*." names only names without a dot
  EXPECT_FALSE(Has("Here/xray"));
  EXPECT_TRUE(fs::is_empty(work / "Dest"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(work / "Here" / "Link")));
  EXPECT_TRUE(Has("Elsewhere/Locked/keep.bin"));
  EXPECT_FALSE(Writable(work / "Elsewhere" / "Locked"));
  fs::permissions(work / "Elsewhere" / "Locked", fs::perms::owner_all);
  EXPECT_TRUE(Has("Drive/top.bin"));
  EXPECT_TRUE(Has("Drive/sub/deep.bin"));
  EXPECT_NE(r.output.find("The filename, directory name, or volume label syntax is incorrect."), std::string::npos);
  ASSERT_EQ(r.unsupported.size(), 3u) << batch::UnsupportedMessage(r);
  EXPECT_NE(r.unsupported[0].find("whole drive"), std::string::npos);
}

// A read-only file is never overwritten by copy or xcopy, whoever runs the program.
TEST_F(Batch, CopiesLeaveAReadOnlyTargetAlone) {
  TempFolders::WriteFile(work / "Dest" / "b.txt", "kept");
  fs::permissions(work / "Dest" / "b.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto r = Run(
      "copy /y \"Source Folder\\b.txt\" Dest\r\n"
      "xcopy /y \"Source Folder\\b.txt\" Dest\\\r\n");
  EXPECT_EQ(Read("Dest/b.txt"), "kept");
  EXPECT_NE(r.output.find("Access is denied."), std::string::npos);
  EXPECT_NE(r.output.find("Access denied"), std::string::npos);
  fs::permissions(work / "Dest" / "b.txt", fs::perms::owner_all);
}

// /s walks never go through a link to a folder: the link's target (here the walk's own
// parent, and a folder outside) is neither deleted from, changed nor copied.
TEST_F(Batch, SubfolderWalksNeverGoThroughALinkToAFolder) {
  TempFolders::WriteFile(work / "Outside" / "victim.txt", "x");
  TempFolders::WriteFile(work / "Tree" / "own.txt", "x");
  TempFolders::WriteFile(work / "Tree" / "Sub" / "deep.txt", "x");
  fs::create_directory_symlink(work / "Outside", work / "Tree" / "Sub" / "ToOutside");
  fs::create_directory_symlink(work / "Tree", work / "Tree" / "Sub" / "Loop");
  const auto r = Run(
      "xcopy Tree Copy /s /e /i /y\r\n"
      "attrib +r *.txt /s\r\n"
      "attrib -r Tree\\*.txt /s\r\n"
      "del /s /q Tree\\*.txt\r\n");
  EXPECT_TRUE(r.unsupported.empty()) << batch::UnsupportedMessage(r);
  EXPECT_TRUE(Has("Copy/own.txt"));
  EXPECT_TRUE(Has("Copy/Sub/deep.txt"));
  EXPECT_FALSE(Has("Copy/Sub/ToOutside"));
  EXPECT_FALSE(Has("Copy/Sub/Loop"));
  EXPECT_FALSE(Has("Tree/own.txt"));
  EXPECT_FALSE(Has("Tree/Sub/deep.txt"));
  EXPECT_TRUE(Has("Outside/victim.txt"));
  EXPECT_FALSE(Writable(work / "Outside" / "victim.txt"));  // +r reached it only at the top level
  fs::permissions(work / "Outside" / "victim.txt", fs::perms::owner_all);

  // The shared folder copy does not walk through them either.
  CopyFolder(t.Internal("work/Tree"), t.Internal("work/Copy2"), true);
  EXPECT_TRUE(Has("Copy2/Sub"));
  EXPECT_FALSE(Has("Copy2/Sub/ToOutside"));
  EXPECT_FALSE(Has("Copy2/Sub/Loop"));
}

// A name holding a NUL byte names nothing: rd /s /q of it keeps the current folder and
// del /s of it ends.
TEST_F(Batch, ANameWithANulByteIsRefused) {
  TempFolders::WriteFile(work / "Here" / "keep.txt", "x");
  TempFolders::WriteFile(work / "Here" / "Sub" / "keep.bin", "x");
  const auto r = Run(std::string("cd Here\r\nrd /s /q \"\0\"\r\ndel /s /q \"\0x\"\r\ncopy keep.txt \"a\0b\"\r\n", 56));
  EXPECT_TRUE(Has("Here/keep.txt"));
  EXPECT_TRUE(Has("Here/Sub/keep.bin"));
  EXPECT_FALSE(Has("Here/a"));
  size_t refusals = 0;
  for (size_t at = 0; (at = r.output.find("volume label syntax is incorrect", at)) != std::string::npos; ++at)
    ++refusals;
  EXPECT_EQ(refusals, 3u) << r.output;
}

// An exact name wins over its case twin; a name ending in "." that exists as written is
// that entry.
TEST_F(Batch, ExactNamesWinOverCaseTwinsAndTrailingDots) {
  for (const char* f : {"Twins/foo.txt", "Twins/Foo.txt", "Twins/FOO.TXT", "Twins/bar.", "Twins/bar", "Twins/only.TXT"})
    TempFolders::WriteFile(work / f, f);
  const auto r = Run(
      "cd Twins\r\n"
      "del foo.txt\r\n"
      "copy /y FOO.TXT copied.txt\r\n"
      "del bar.\r\n"
      "del ONLY.txt\r\n");
  EXPECT_FALSE(Has("Twins/foo.txt"));
  EXPECT_TRUE(Has("Twins/Foo.txt"));
  EXPECT_TRUE(Has("Twins/FOO.TXT"));
  EXPECT_EQ(Read("Twins/copied.txt"), "Twins/FOO.TXT");
  EXPECT_FALSE(Has("Twins/bar."));
  EXPECT_TRUE(Has("Twins/bar"));
  EXPECT_FALSE(Has("Twins/only.TXT"));  // no exact name: its one case twin
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// However a folder's path is written (plainly, with a closing "\", with "." and "..",
// with doubled or forward separators, a small drive letter or a trailing dot), it names
// the same folder.
TEST_F(Batch, EveryWayOfWritingAFolderNamesTheSameFolder) {
  fs::create_directories(work / "Dest" / "Deep");
  const std::string dest = workInternal + "\\Dest";
  std::string smallDrive = dest;
  smallDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(smallDrive[0])));
  for (const std::string& written :
       {dest, dest + "\\", dest + "\\.", dest + "\\Deep\\..", dest + "\\Deep\\..\\.\\", dest + ".",
        workInternal + "\\\\Dest", workInternal + "/Dest", smallDrive}) {
    const auto r = Run("cd /d \"" + written + "\"\r\ncd\r\n");
    EXPECT_EQ(r.output, dest + "\r\n") << written;
    EXPECT_EQ(r.exitCode, 0) << written;
  }
}

// Closing the overwrite question (or Escape) keeps the file, for this and every later one.
TEST_F(Batch, AClosedOverwriteQuestionMeansNo) {
  TempFolders::WriteFile(work / "Backup" / "b.txt", "changed");
  TempFolders::WriteFile(work / "Backup" / "Mixed Case.BIN", "changed too");
  {
    ui::Script script;
    // Each question names the file as a person reads it on this system.
    script.Answer(ui::vbCancel, "Overwrite " + paths::DisplayText(paths::ToInternal(work / "Backup" / "b.txt")) + "?")
        .Answer(ui::vbYes, "Overwrite " + paths::DisplayText(paths::ToInternal(work / "Backup" / "Mixed Case.BIN")) + "?");
    Run("xcopy \"Source Folder\\*.*\" Backup\\\r\n");
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // Sorted by name: "b.txt" is asked first and kept, "Mixed Case.BIN" replaced.
  EXPECT_EQ(Read("Backup/b.txt"), "changed");
  EXPECT_EQ(Read("Backup/Mixed Case.BIN"), "content of Source Folder/Mixed Case.BIN");
}

// A batch file that runs itself stops at the depth limit with a message, however it
// names itself.
TEST_F(Batch, ABatchFileThatRunsItselfStopsAtALimit) {
  for (const std::string& self : {std::string("call job.bat"), std::string("job"),
                                  "\"" + t.Internal("work/job.bat") + "\""}) {
    SCOPED_TRACE(self);
    TempFolders::WriteFile(work / "count.txt", "");
    const auto r = Run("echo x>>count.txt\r\n" + self + "\r\n", {},
                       [](const batch::ProgramCall& call) {
                         const process::Options quiet{.workingFolder = call.workingFolder, .letEventsRun = false};
                         return process::Run(call.commandLine, quiet).started ? 0 : -1;
                       });
    ASSERT_FALSE(r.unsupported.empty());
    EXPECT_NE(r.unsupported.back().find("too deeply"), std::string::npos);
    EXPECT_LE(Read("count.txt").size(), 3u * 40);
  }
  // Runs nested through the program runner count the same.
  TempFolders::WriteFile(work / "count.txt", "");
  bool refused = false;
  batch::ProgramRunner nested = [&](const batch::ProgramCall&) {
    batch::Options o;
    o.workingFolder = workInternal;
    o.showUnsupported = false;
    o.runProgram = nested;
    const batch::Result inner = batch::RunBatchFile("job.bat", o);
    for (const std::string& u : inner.unsupported) refused |= u.find("too deeply") != std::string::npos;
    return inner.exitCode;
  };
  Run("echo x>>count.txt\r\nnested\r\n", {}, nested);
  EXPECT_TRUE(refused);
  EXPECT_LE(Read("count.txt").size(), 3u * 40);
}

// A path on a batch line the program writes: quoted, "%" doubled; refused only for what
// no quoting can carry.
TEST(BatchQuotedPath, QuotesEveryPathAQuoteCanCarry) {
  const struct {
    std::string path, quoted;
  } carried[] = {
      {"Z:\\RW\\Assets\\a.bin", "\"Z:\\RW\\Assets\\a.bin\""},
      {"Z:\\With Blanks\\x", "\"Z:\\With Blanks\\x\""},
      {"Z:\\100%\\x", "\"Z:\\100%%\\x\""},
      {"Z:\\%PATH%", "\"Z:\\%%PATH%%\""},
      {"Z:\\a & del *.* & b", "\"Z:\\a & del *.* & b\""},
      {"Z:\\^(x)|<y>", "\"Z:\\^(x)|<y>\""},
      {"Z:\\\xe9t\xe9", "\"Z:\\\xe9t\xe9\""},
  };
  for (const auto& c : carried) EXPECT_EQ(batch::QuotedPath(c.path), c.quoted) << c.path;
  for (const std::string& refused :
       {std::string(), std::string("Z:\\x\" & del *.* & \""), std::string("Z:\\a\r\ndel x"), std::string("Z:\\a\nb"),
        std::string("Z:\\a\rb"), std::string("Z:\\a\0b", 6)})
    EXPECT_FALSE(batch::QuotedPath(refused).has_value()) << refused;
}

// What the quoting writes, the runner reads back as the path it was.
TEST_F(Batch, AQuotedPathWithPercentAndAmpersandReachesItsFile) {
  TempFolders::WriteFile(work / "100% & more" / "%PATH%.txt", "x");
  const std::string from = *batch::QuotedPath(workInternal + "\\100% & more\\%PATH%.txt");
  const std::string to = *batch::QuotedPath(workInternal + "\\Dest\\50% off.txt");
  Run("copy " + from + " " + to + "\r\n");
  EXPECT_EQ(Read("Dest/50% off.txt"), "x");
  EXPECT_TRUE(Has("100% & more/%PATH%.txt"));
}

// An unset variable before "\" names a drive's root: a delete there is refused with a
// message, on the file-system root (Z:) and on a Wine drive alike.
TEST_F(Batch, ADeleteInADrivesRootIsRefused) {
  TempFolders::WriteFile(work / "Drive" / "x1.none", "x");
  const DriveQ drive(t.Root() / "wine", work / "Drive");
  unsetenv("VELDANE_UNSET");
  const auto r = Run("del /q %VELDANE_UNSET%\\x*.none\r\n"
                     "del /q Q:%VELDANE_UNSET%\\x*.none\r\n"
                     "attrib +r %VELDANE_UNSET%\\x*.none\r\n");
  EXPECT_TRUE(Has("Drive/x1.none"));
  ASSERT_EQ(r.unsupported.size(), 3u) << batch::UnsupportedMessage(r);
  for (const std::string& u : r.unsupported) EXPECT_NE(u.find("root folder of a drive"), std::string::npos) << u;
}

// Commands that delete or change files act only inside the run's tree: a folder outside
// it, named or reached through a link in the tree, is refused and its canary stays.
TEST_F(Batch, ChangesOutsideTheRunsTreeAreRefused) {
  const fs::path outside = t.Root() / "Outside";
  TempFolders::WriteFile(outside / "canary.txt", "canary");
  fs::create_directory_symlink(outside, work / "Link");
  const std::string out = t.Internal("Outside");
  const auto r = Run("del /q \"" + out + "\\*.txt\"\r\n"
                     "del /q Link\\*.txt\r\n"
                     "copy \"Source Folder\\b.txt\" Link\\canary.txt\r\n"
                     "xcopy /y \"Source Folder\\b.txt\" Link\\\r\n"
                     "attrib +r Link\\canary.txt\r\n"
                     "md Link\\Made\r\n"
                     "echo changed>Link\\canary.txt\r\n"
                     "rd /s /q \"" + out + "\"\r\n"
                     "copy \"Source Folder\\b.txt\" Dest\r\n");
  EXPECT_EQ(TempFolders::ReadFile(outside / "canary.txt"), "canary");
  EXPECT_TRUE(Writable(outside / "canary.txt"));
  EXPECT_FALSE(fs::exists(outside / "Made"));
  EXPECT_FALSE(fs::exists(outside / "b.txt"));
  EXPECT_EQ(r.unsupported.size(), 8u) << batch::UnsupportedMessage(r);
  for (const std::string& u : r.unsupported)
    EXPECT_NE(u.find("outside the folders this batch run may change"), std::string::npos) << u;
  EXPECT_TRUE(Has("Dest/b.txt"));  // inside the tree all goes on
  // A caller that names the outside folder lets the run change it.
  batch::Options o;
  o.workingFolder = workInternal;
  o.changeableFolders = {workInternal, out};
  o.showUnsupported = false;
  TempFolders::WriteFile(work / "job.bat", "del /q \"" + out + "\\*.txt\"\r\n");
  EXPECT_TRUE(batch::RunBatchFile("job.bat", o).unsupported.empty());
  EXPECT_FALSE(fs::exists(outside / "canary.txt"));
}

// However the way out is spelt (a "..", a link part way down the path), a line that
// would change a file outside the run's tree is refused and leaves it as it was.
TEST_F(Batch, EveryWayOutOfTheRunsTreeIsRefused) {
  const fs::path outside = t.Root() / "Outside";
  TempFolders::WriteFile(outside / "Sub" / "canary.txt", "canary");
  fs::create_directory_symlink(outside, work / "Link");
  fs::create_directories(work / "Deep");
  for (const std::string line : {"xcopy /y \"Source Folder\\b.txt\" ..\\Outside\\Sub\\",
                                 "copy /y \"Source Folder\\b.txt\" Deep\\..\\..\\Outside\\Sub\\canary.txt",
                                 "xcopy /y \"Source Folder\\b.txt\" Link\\Sub\\",
                                 "xcopy /y \"Source Folder\\b.txt\" Link\\Sub\\canary.txt",
                                 "del /q Link\\Sub\\canary.txt", "md Link\\Sub\\Made", "rd /s /q Link\\Sub",
                                 "echo changed>Deep\\..\\..\\Outside\\Sub\\canary.txt"}) {
    const batch::Result r = Run(line + "\r\n");
    ASSERT_EQ(r.unsupported.size(), 1u) << line << batch::UnsupportedMessage(r);
    EXPECT_NE(r.unsupported[0].find("outside the folders this batch run may change"), std::string::npos) << line;
    EXPECT_EQ(TempFolders::ReadFile(outside / "Sub" / "canary.txt"), "canary") << line;
    EXPECT_FALSE(fs::exists(outside / "Sub" / "b.txt")) << line;
    EXPECT_FALSE(fs::exists(outside / "Sub" / "Made")) << line;
  }
}

// "call run" twice in run.bat would run 2^32 times within the nesting limit: the first
// call past the limit stops the whole run, as the command interpreter does. Batch files
// that call each other wide rather than deep stop when the run's budget of calls, lines
// or time is spent; each with one message and a bounded amount of work.
TEST_F(Batch, ARunStopsAtItsNestingLimitOrWhenItsBudgetIsSpent) {
  TempFolders::WriteFile(work / "run.bat", "echo x>>count.txt\r\ncall run\r\ncall run\r\n");
  batch::Options o = Quiet();
  const batch::Result deep = batch::RunBatchFile("run.bat", o);
  ASSERT_EQ(deep.unsupported.size(), 1u) << batch::UnsupportedMessage(deep);
  EXPECT_NE(deep.unsupported[0].find("too deeply"), std::string::npos);
  EXPECT_LE(Read("count.txt").size(), 3u * 40);

  // Three levels of 120 calls each: 1.7 million runs of leaf.bat.
  std::string calls;
  for (int i = 0; i < 120; ++i) calls += "call next\r\n";
  const std::pair<const char*, const char*> levels[] = {{"fan", "mid"}, {"mid", "mid2"}, {"mid2", "leaf"}};
  for (const auto& [name, next] : levels)
    TempFolders::WriteFile(work / (std::string(name) + ".bat"), vb::Replace(calls, "next", next));
  TempFolders::WriteFile(work / "leaf.bat", "echo x>>count.txt\r\n");
  struct Case {
    long maxCalls, maxLines;
    int timeLimitMs;
    const char* why;
    size_t mostLeaves;
  };
  for (const Case& c : {Case{10000, 1000000, 0, "called batch files more than 10000 times", 10000},
                        Case{10000, 50, 0, "ran more than 50 lines", 50},
                        Case{1L << 40, 1L << 40, 200, "time limit", 1000000}}) {
    SCOPED_TRACE(c.why);
    fs::remove(work / "count.txt");
    o.maxCalls = c.maxCalls;
    o.maxLines = c.maxLines;
    o.timeLimitMs = c.timeLimitMs;
    const batch::Result r = batch::RunBatchFile("fan.bat", o);
    ASSERT_EQ(r.unsupported.size(), 1u) << batch::UnsupportedMessage(r);
    EXPECT_NE(r.unsupported[0].find(c.why), std::string::npos) << r.unsupported[0];
    EXPECT_LE(Read("count.txt").size(), 3u * c.mostLeaves);
  }
}

// ---- for loops ------------------------------------------------------------------------------

TEST_F(Batch, ForLoopsWalkTheirSetsWithTheValueForms) {
  TempFolders::WriteFile(work / "Source Folder/Sub Dir/Deep/x.AP", "x");
  TempFolders::WriteFile(work / "Source Folder/100% sure.ap", "y");
  TempFolders::WriteFile(work / "Source Folder/a.ap", "a");
  const std::string src = workInternal + "\\Source Folder";
  struct Case {
    const char* line;
    std::string expected;  // the output, one value a line
  } cases[] = {
      // plain: wildcard items are the files they match (sorted, hidden ones left out),
      // other items as written, quotes taken off
      {"for %%a in (\"Source Folder\\*.ap\" plain;b) do echo %%a",
       "Source Folder\\100% sure.ap\r\nSource Folder\\a.ap\r\nplain\r\nb\r\n"},
      // the value forms, combined, on a relative value
      {"for %%f in (\"Source Folder\\a.ap\") do echo %%~nf^|%%~xf^|%%~nxf^|%%~dpf^|%%~ff",
       "a|.ap|a.ap|" + src + "\\|" + src + "\\a.ap\r\n"},
      // /d: folders only
      {"for /d %%d in (\"Source Folder\\*\") do echo %%~nxd", "Empty\r\nSub Dir\r\n"},
      // /r: the root and every folder below, any loop letter, case of names ignored
      {"for /r \"Source Folder\" %%Q in (*.ap) do echo %%~nxQ", "100% sure.ap\r\na.ap\r\nx.AP\r\n"},
      // nested loops: the inner loop sees the outer value, a "%" of a name stays
      {"for /d %%r in (\"Source Folder\\*\") do for %%f in (\"%%~fr\\*.bin\") do echo %%~nxf",
       "Inner.bin\r\n"},
      // a "%%" that is no loop value stays one "%"
      {"for %%a in (x) do echo 50%% %%a", "50% x\r\n"},
  };
  for (const Case& c : cases) {
    const auto r = Run(std::string("@echo off\r\n") + c.line + "\r\n");
    EXPECT_TRUE(r.unsupported.empty()) << c.line << ": " << (r.unsupported.empty() ? "" : r.unsupported[0]);
    EXPECT_EQ(r.output, c.expected) << c.line;
  }
  // Program lines of a loop reach the runner once a value, with the value as a path.
  std::vector<std::string> calls;
  Run("for /r \"Source Folder\" %%a in (*.ap) do tool \"%%a\"\r\n", {}, [&](const batch::ProgramCall& call) {
    calls.push_back(call.commandLine);
    return 0;
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"tool \"" + src + "\\100% sure.ap\"", "tool \"" + src + "\\a.ap\"",
                                             "tool \"" + src + "\\Sub Dir\\Deep\\x.AP\""}));
}

TEST_F(Batch, ForLoopsRefuseWhatTheyDoNotKnowAndStopWhenAsked) {
  for (const char* line : {"for /f %%a in (x) do echo %%a", "for /r /d %%a in (*) do echo %%a",
                           "for %a in (x) do echo %a", "for %%a in (x) echo %%a", "for %%a in (x do echo"}) {
    const auto r = Run(std::string(line) + "\r\n");
    EXPECT_EQ(r.unsupported.size(), 1u) << line;
    EXPECT_EQ(r.output.find("x"), std::string::npos) << line;
  }
  // Stopped during the first turn: the loop and the lines after it are left.
  TempFolders::WriteFile(work / "job.bat", "@echo off\r\nfor %%a in (1 2 3) do tool %%a\r\necho after\r\n");
  batch::Options o;
  o.workingFolder = workInternal;
  std::vector<std::string> calls;
  o.runProgram = [&](const batch::ProgramCall& call) {
    calls.push_back(call.commandLine);
    return 0;
  };
  o.stopped = [&] { return !calls.empty(); };
  const auto r = batch::RunBatchFile("job.bat", o);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(calls, std::vector<std::string>{"tool 1"});
  EXPECT_EQ(r.output, "");
}

TEST_F(Batch, OneCommandLineRunsAsABatchLine) {
  const fs::path file = work / "Source Folder" / "b.txt";
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
  batch::Options o;
  o.workingFolder = workInternal;
  const auto r = batch::RunCommandLine("ATTRIB -R \"Source Folder\\*.*\" /s /d", o);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Writable(file));
}

// ATTRIB /s /d over a tree holding links to a file and to a folder outside it changes the
// tree's own entries only: what the links lead to keeps its modes, whichever way.
TEST_F(Batch, AttribChangesNothingThroughALink) {
  const fs::path outside = t.Root() / "Outside";
  TempFolders::WriteFile(outside / "Folder" / "inner.txt", "x");
  TempFolders::WriteFile(outside / "file.txt", "x");
  TempFolders::WriteFile(work / "Tree" / "own.txt", "x");
  fs::create_symlink(outside / "file.txt", work / "Tree" / "file link.txt");
  fs::create_directory_symlink(outside / "Folder", work / "Tree" / "Folder link");
  const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
  struct Case {
    const char* line;
    fs::perms outsideFile, outsideFolder, own;  // before the line
  };
  for (const Case& c : {Case{"ATTRIB -R \"Tree\\*.*\" /s /d", fs::perms(0444), fs::perms(0555), fs::perms(0444)},
                        Case{"attrib +r Tree\\*.* /s /d", fs::perms(0644), fs::perms(0755), fs::perms(0644)},
                        Case{"attrib -r \"Tree\\file link.txt\"", fs::perms(0444), fs::perms(0555), fs::perms(0444)}}) {
    fs::permissions(outside / "file.txt", c.outsideFile);
    fs::permissions(outside / "Folder", c.outsideFolder);
    fs::permissions(work / "Tree" / "own.txt", c.own);
    Run(std::string(c.line) + "\r\n");
    EXPECT_EQ(mode(outside / "file.txt"), c.outsideFile) << c.line;
    EXPECT_EQ(mode(outside / "Folder"), c.outsideFolder) << c.line;
  }
  // The tree's own file did change (the second case set it read-only, the first cleared it).
  fs::permissions(work / "Tree" / "own.txt", fs::perms(0444));
  Run("ATTRIB -R \"Tree\\*.*\" /s /d\r\n");
  EXPECT_TRUE(Writable(work / "Tree" / "own.txt"));
  fs::permissions(outside / "Folder", fs::perms(0755));
}

// A copy's wildcard or /s walk never copies a link to a file: the outside file's bytes
// stay out and each link is named; a file the line names itself is copied.
TEST_F(Batch, CopiesLeaveOutTheLinksTheirWalkMeetsAndNameThem) {
  const fs::path outside = t.Root() / "Outside";
  TempFolders::WriteFile(outside / "private.txt", "private");
  TempFolders::WriteFile(work / "Tree" / "own.txt", "own");
  TempFolders::WriteFile(work / "Tree" / "Sub" / "deep.txt", "deep");
  fs::create_symlink(outside / "private.txt", work / "Tree" / "leak.txt");
  fs::create_symlink(outside / "private.txt", work / "Tree" / "Sub" / "leak2.txt");
  struct Case {
    const char* line;
    const char* out;
    std::set<std::string> copied;
    std::vector<const char*> named;
  };
  const std::vector<Case> cases = {
      {"xcopy \"Tree\\*.*\" Out1\\ /s /y", "Out1", {"own.txt", "Sub/deep.txt"}, {"Tree/leak.txt", "Tree/Sub/leak2.txt"}},
      {"xcopy Tree\\leak*.txt Out2\\ /s /y", "Out2", {}, {"Tree/leak.txt", "Tree/Sub/leak2.txt"}},
      {"copy /y Tree\\*.txt Out3\\", "Out3", {"own.txt"}, {"Tree/leak.txt"}},
      {"xcopy Tree\\leak.txt Out4\\ /y", "Out4", {"leak.txt"}, {}},
  };
  for (const Case& c : cases) {
    fs::create_directories(work / c.out);
    const auto r = Run(std::string(c.line) + "\r\n");
    std::set<std::string> copied;
    for (const auto& e : fs::recursive_directory_iterator(work / c.out))
      if (e.is_regular_file()) copied.insert(fs::relative(e.path(), work / c.out).generic_string());
    EXPECT_EQ(copied, c.copied) << c.line;
    ASSERT_EQ(r.unsupported.size(), c.named.size()) << c.line << "\n" << batch::UnsupportedMessage(r);
    for (size_t i = 0; i < c.named.size(); ++i)
      EXPECT_NE(r.unsupported[i].find("not copied: " + (work / c.named[i]).string() + " is a link"), std::string::npos)
          << r.unsupported[i];
  }
  EXPECT_EQ(Read("Out4/leak.txt"), "private") << "named by the line itself";
}

// copy /y and xcopy /y over a file: on a full disk the file keeps its bytes (no half copy
// in its place, no staged file beside it) and the line fails; a link in the way is
// replaced by the copy, never written through.
TEST_F(Batch, ACopyOverAFileKeepsItOnAFullDiskAndReplacesALinkInTheWay) {
  TempFolders::WriteFile(work / "Big.bin", std::string(2 << 20, 'n'));
  for (const char* line : {"copy /y Big.bin Dest\\Tile.bin", "xcopy /y Big.bin Dest\\Tile.bin",
                           "xcopy \"Big.bin\" \"Dest\\Tile*\" /C /S /Y"}) {
    fs::remove_all(work / "Dest");
    TempFolders::WriteFile(work / "Dest" / "Tile.bin", "the user's own thirty bytes...");
    TempFolders::WriteFile(work / "job.bat", std::string(line) + "\r\n");
    const int exit = testsupport::InChildWithFileSizeLimit(1 << 20, [&] {
      batch::Options o;
      o.workingFolder = workInternal;
      o.showUnsupported = false;
      return batch::RunBatchFile("job.bat", o).exitCode != 0 ? 0 : 1;
    });
    EXPECT_EQ(exit, 0) << line << ": the failure is told";
    EXPECT_EQ(Read("Dest/Tile.bin"), "the user's own thirty bytes...") << line;
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "Dest"), fs::directory_iterator()), 1) << line;
  }
  const fs::path victim = t.Root() / "Outside" / "victim.txt";
  TempFolders::WriteFile(victim, "victim");
  for (const char* line : {"copy /y \"Source Folder\\b.txt\" Dest\\Tile.bin", "xcopy /y \"Source Folder\\b.txt\" Dest\\Tile.bin"}) {
    fs::remove_all(work / "Dest");
    fs::create_directories(work / "Dest");
    fs::create_symlink(victim, work / "Dest" / "Tile.bin");
    Run(std::string(line) + "\r\n");
    EXPECT_EQ(TempFolders::ReadFile(victim), "victim") << line;
    EXPECT_FALSE(fs::is_symlink(work / "Dest" / "Tile.bin")) << line;
    EXPECT_EQ(Read("Dest/Tile.bin"), "content of Source Folder/b.txt") << line;
  }
}

// A source folder listed by one line is listed again by a later one once it has changed:
// a file added between the lines, or one removed, is seen (the folder last changed long
// before, as an asset folder has, so its listing is kept between lines).
TEST_F(Batch, LaterLinesSeeWhatChangedInTheirSourceFolder) {
  const fs::path source = work / "Source Folder";
  const auto age = [&] {
    fs::last_write_time(source, fs::last_write_time(source) - std::chrono::hours(1));
  };
  age();
  const std::vector<std::string> lines = {"xcopy \"Source Folder\\b.txt\" Dest\\ /Y",
                                          "xcopy \"Source Folder\\New.txt\" Dest\\ /Y",
                                          "xcopy \"Source Folder\\b.txt\" Dest\\Again\\ /Y"};
  batch::Options o = Quiet();
  std::vector<int> exits;
  batch::RunCommandLines(lines, o, [&](size_t i, const batch::Result& r) {
    exits.push_back(r.exitCode);
    if (i == 0) TempFolders::WriteFile(source / "New.txt", "new");
    if (i == 1) {
      fs::remove(source / "b.txt");
      age();
    }
  });
  EXPECT_EQ(exits, (std::vector<int>{0, 0, 4}));
  EXPECT_EQ(Read("Dest/New.txt"), "new");
  EXPECT_FALSE(fs::exists(work / "Dest" / "Again" / "b.txt"));
}

// A source folder's listing outlives its run, and a later run sees what changed there
// since: a file added and one removed, and a folder put in the place of the one listed.
TEST_F(Batch, LaterRunsSeeWhatChangedInTheirSourceFolder) {
  const fs::path source = work / "Source Folder";
  const auto age = [&](const fs::path& folder) {
    fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(1));
  };
  age(source);
  const auto run = [&](const std::string& line) {
    int exit = -1;
    batch::RunCommandLines({line}, Quiet(), [&](size_t, const batch::Result& r) { exit = r.exitCode; });
    return exit;
  };
  EXPECT_EQ(run("xcopy \"Source Folder\\b.txt\" Dest\\One\\ /S /Y"), 0);
  TempFolders::WriteFile(source / "New.txt", "new");
  fs::remove(source / "b.txt");
  age(source);
  EXPECT_EQ(run("xcopy \"Source Folder\\New.txt\" Dest\\Two\\ /S /Y"), 0);
  EXPECT_NE(run("xcopy \"Source Folder\\b.txt\" Dest\\Three\\ /S /Y"), 0);
  EXPECT_EQ(Read("Dest/Two/New.txt"), "new");
  EXPECT_FALSE(fs::exists(work / "Dest" / "Three" / "b.txt"));
  // Another folder of the same name and time holds other files.
  const auto time = fs::last_write_time(source);
  fs::rename(source, work / "Old Source");
  TempFolders::WriteFile(source / "b.txt", "another b");
  fs::last_write_time(source, time);
  EXPECT_EQ(run("xcopy \"Source Folder\\b.txt\" Dest\\Four\\ /S /Y"), 0);
  EXPECT_EQ(Read("Dest/Four/b.txt"), "another b");
}

// Each line's destination folder is resolved once while it leads to the same folder: a
// link put in its place between lines (here to a folder outside the run's tree) is seen
// by the next line, which copies nothing; a folder made again in its place takes copies.
TEST_F(Batch, ALinkPutInPlaceOfADestinationBetweenLinesIsSeen) {
  const fs::path outside = t.Root() / "Outside";
  fs::create_directories(outside);
  const std::vector<std::string> lines = {"xcopy \"Source Folder\\b.txt\" Dest\\Copies\\ /Y",
                                          "xcopy \"Source Folder\\b.txt\" Dest\\Copies\\ /Y",
                                          "xcopy \"Source Folder\\Mixed Case.BIN\" Dest\\Copies\\ /Y",
                                          "xcopy \"Source Folder\\Mixed Case.BIN\" Dest\\Copies\\ /Y"};
  batch::Options o = Quiet();
  std::vector<size_t> refused;
  batch::RunCommandLines(lines, o, [&](size_t i, const batch::Result& r) {
    refused.push_back(r.unsupported.size());
    if (i == 1) {
      fs::rename(work / "Dest" / "Copies", work / "Dest" / "Moved");
      fs::create_directory_symlink(outside, work / "Dest" / "Copies");
    }
    if (i == 2) {
      fs::remove(work / "Dest" / "Copies");
      fs::create_directories(work / "Dest" / "Copies");
    }
  });
  EXPECT_EQ(refused, (std::vector<size_t>{0, 0, 1, 0}));
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(Has("Dest/Moved/b.txt"));
  EXPECT_TRUE(Has("Dest/Copies/Mixed Case.BIN"));
}

// Three "call xcopy" lines with xcopy.bat written into the current folder after the
// second: the third must call it.
void Batch::ExpectABatchFilePutThereAfterTheSecondLineIsCalled() {
  const std::vector<std::string> lines = {"call xcopy \"Source Folder\\b.txt\" Dest\\ /Y",
                                          "call xcopy \"Source Folder\\b.txt\" Dest\\ /Y",
                                          "call xcopy \"Source Folder\\b.txt\" Dest\\ /Y"};
  batch::Options o = Quiet();
  batch::RunCommandLines(lines, o, [&](size_t i, const batch::Result&) {
    if (i == 1) TempFolders::WriteFile(work / "xcopy.bat", "echo called>called.txt\r\n");
  });
  EXPECT_TRUE(Has("Dest/b.txt"));
  EXPECT_EQ(Read("called.txt"), "called\r\n");
}

// A destination folder moved out of the run's tree with a link left in its place leads
// to the same folder as before, now outside: the next line sees that and copies nothing.
TEST_F(Batch, ADestinationMovedOutWithALinkInItsPlaceIsRefused) {
  const fs::path outside = t.Root() / "Outside";
  fs::create_directories(outside);
  fs::create_directories(work / "Dest" / "Copies");
  const std::vector<std::string> lines = {"xcopy \"Source Folder\\b.txt\" Dest\\Copies\\ /Y",
                                          "xcopy \"Source Folder\\Mixed Case.BIN\" Dest\\Copies\\ /Y",
                                          "copy /Y \"Source Folder\\Mixed Case.BIN\" Dest\\Copies\\"};
  batch::Options o;
  o.workingFolder = workInternal;
  o.showUnsupported = false;
  std::vector<size_t> refused;
  batch::RunCommandLines(lines, o, [&](size_t i, const batch::Result& r) {
    refused.push_back(r.unsupported.size());
    if (i == 0) {
      fs::rename(work / "Dest" / "Copies", outside / "Copies");
      fs::create_directory_symlink(outside / "Copies", work / "Dest" / "Copies");
    }
  });
  EXPECT_EQ(refused, (std::vector<size_t>{0, 1, 1}));
  EXPECT_TRUE(fs::exists(outside / "Copies" / "b.txt"));
  EXPECT_FALSE(fs::exists(outside / "Copies" / "Mixed Case.BIN")) << "written through the link";
}

// "call xcopy" runs the batch file xcopy.bat where the current folder holds one: one
// put there between lines is found by the next line, though the folder's earlier
// answer (none) is kept between lines while it is unchanged.
TEST_F(Batch, ABatchFilePutInTheFolderBetweenLinesIsCalled) {
  fs::last_write_time(work, fs::last_write_time(work) - std::chrono::hours(1));
  ExpectABatchFilePutThereAfterTheSecondLineIsCalled();
}

// The same in a folder changed just before the run (a batch file written there, as every
// package run does): once the run is a tick of the folder's clock past that change, the
// answer is kept, and a batch file put there later is still found. The run starts as
// soon as the folder's own clock has ticked past the change, however long its tick.
TEST_F(Batch, ABatchFilePutInAFreshlyWrittenFolderBetweenLinesIsCalled) {
  TempFolders::WriteFile(work / "do_read.bat", "rem\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(work.c_str(), &st), 0);
  while (!fileops::LookOutlastsChange(work.native(), st.st_mtim, fileops::LookStarted()))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ExpectABatchFilePutThereAfterTheSecondLineIsCalled();
}

// What a look into a folder found is kept only when the folder's last change lies more
// than one tick of its clock before the look began.
TEST(FolderLook, KeptOnlyWhenTheChangeLiesMoreThanATickBeforeTheLook) {
  const struct timespec started {1'700'000'000, 500'000'000};
  struct Case {
    long long agoNs, tickNs;
    bool kept;
  };
  for (const Case& c : {Case{3'000'000'000, 2'000'000'000, true}, Case{1'500'000'000, 2'000'000'000, false},
                        Case{5'000'000, 4'000'000, true}, Case{4'000'000, 4'000'000, false},
                        Case{600'000'000, 4'000'000, true}, Case{0, 4'000'000, false}, Case{-1'000, 0, false}}) {
    const long long at = 1'700'000'000LL * 1'000'000'000 + 500'000'000 - c.agoNs;
    const struct timespec changed {static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
    EXPECT_EQ(fileops::LookOutlastsChange(changed, started, c.tickNs), c.kept) << c.agoNs << " ns ago, tick " << c.tickNs;
  }
  // A file system whose clock is not known steps by 2 s; Linux's own step by the coarse clock.
  EXPECT_EQ(fileops::FolderClockTick("/proc"), 2'000'000'000);
  struct statfs shm {};
  if (::statfs("/dev/shm", &shm) != 0 || shm.f_type != 0x01021994) GTEST_SKIP() << "no tmpfs at /dev/shm";
  EXPECT_LE(fileops::FolderClockTick("/dev/shm"), 10'000'000);
  EXPECT_GE(fileops::FolderClockTick("/dev/shm"), 1'000'000);
}

// A list of lines through one interpreter: each line's result is its own (what it wrote,
// what of it was not run, its ERRORLEVEL from 0), in order, and a stop ends the list.
TEST_F(Batch, LinesRunInOneInterpreterEachWithItsOwnResult) {
  const std::vector<std::string> lines = {"echo one", "copy \"No Such.txt\" Dest\\", "echo two",
                                          "attrib +h \"Source Folder\\b.txt\"", "copy \"Source Folder\\b.txt\" Dest\\"};
  struct Seen {
    int exit;
    bool hasOutput, notRun;
  };
  const std::vector<Seen> expected = {{0, true, false}, {1, true, false}, {0, true, false}, {1, false, true}, {0, true, false}};
  batch::Options o = Quiet();
  std::vector<size_t> order;
  batch::RunCommandLines(lines, o, [&](size_t i, const batch::Result& r) {
    order.push_back(i);
    ASSERT_LT(i, expected.size());
    EXPECT_EQ(r.exitCode, expected[i].exit) << lines[i];
    EXPECT_EQ(!r.output.empty(), expected[i].hasOutput) << lines[i] << ": " << r.output;
    EXPECT_EQ(r.unsupported.size(), expected[i].notRun ? 1u : 0u) << lines[i];
    if (i == 0) {
      EXPECT_EQ(r.output, "one\r\n");
    }
    if (i == 2) {
      EXPECT_EQ(r.output, "two\r\n");
    }
  });
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Read("Dest/b.txt"), "content of Source Folder/b.txt");

  order.clear();
  o.stopped = [&] { return order.size() >= 2; };
  batch::RunCommandLines(lines, o, [&](size_t i, const batch::Result&) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<size_t>{0, 1}));
}

// A named file copied to a destination without a closing "\": a folder there, written in
// any letter case, takes the file inside it; a name not there is the copy's own name. The
// source is found in any letter case too.
TEST_F(Batch, ANamedFilesDestinationIsAFolderInAnyCase) {
  fs::create_directories(work / "Dest" / "Deep");
  struct Case {
    const char* line;
    const char* copy;       // where the copy is
    const char* notThere;   // where it must not be
  };
  for (const Case& c : {Case{"xcopy \"Source Folder\\b.txt\" dest\\DEEP /y", "Dest/Deep/b.txt", "Dest/DEEP"},
                        Case{"xcopy \"Source Folder\\b.txt\" Dest\\Deep /y", "Dest/Deep/b.txt", "Dest/b.txt"},
                        Case{"xcopy \"source folder\\B.TXT\" Dest\\Named.txt /y", "Dest/Named.txt", "Dest/b.txt"},
                        Case{"xcopy \"Source Folder\\MIXED CASE.bin\" DEST\\ /y", "Dest/Mixed Case.BIN", "Dest/MIXED CASE.bin"},
                        Case{"xcopy \"Source Folder\\b.txt\" \"Dest\\Deep\\New Name\" /y", "Dest/Deep/New Name", "Dest/Deep/New Name/b.txt"}}) {
    fs::remove_all(work / "Dest");
    fs::create_directories(work / "Dest" / "Deep");
    const auto r = Run(std::string(c.line) + "\r\n");
    EXPECT_EQ(r.exitCode, 0) << c.line << "\n" << r.output;
    EXPECT_TRUE(fs::is_regular_file(work / c.copy)) << c.line;
    EXPECT_FALSE(Has(c.notThere)) << c.line;
  }
}

// A destination name the folder's cached listing shows free, though something took it
// since (within the same tick of the folder's clock, so the folder's time says nothing):
// the file there is asked about as any file there is, kept on No, replaced on /y, and a
// link there is replaced, never written through.
TEST_F(Batch, ANameTakenSinceTheDestinationWasListedIsNeverCopiedOverUnasked) {
  const fs::path victim = t.Root() / "Outside" / "victim.txt";
  TempFolders::WriteFile(victim, "victim");
  enum class Taken { File, Link };
  struct Case {
    const char* line;
    Taken taken;
    int answer;  // 0: no question expected
    const char* after;
  };
  for (const Case& c : {Case{"xcopy \"Source Folder\\b.txt\" Dest\\", Taken::File, ui::vbNo, "the user's own"},
                        Case{"xcopy \"Source Folder\\b.txt\" Dest\\", Taken::File, ui::vbYes, "content of Source Folder/b.txt"},
                        Case{"xcopy \"Source Folder\\b.txt\" Dest\\ /y", Taken::File, 0, "content of Source Folder/b.txt"},
                        Case{"xcopy \"Source Folder\\b.txt\" Dest\\ /y", Taken::Link, 0, "content of Source Folder/b.txt"}}) {
    fs::remove_all(work / "Dest");
    fs::create_directories(work / "Dest");
    const std::vector<std::string> lines = {"xcopy \"Source Folder\\Mixed Case.BIN\" Dest\\ /y", c.line};
    batch::Options o = Quiet();
    int asked = 0;
    o.ask = [&](const std::string&, int) {
      ++asked;
      return c.answer;
    };
    batch::RunCommandLines(lines, o, [&](size_t i, const batch::Result& r) {
      EXPECT_EQ(r.exitCode, 0) << lines[i] << "\n" << r.output;
      if (i != 0) return;
      // The first line's copy left the folder listed; the name is taken behind the
      // listing's back.
      const fs::file_time_type listed = fs::last_write_time(work / "Dest");
      if (c.taken == Taken::File) TempFolders::WriteFile(work / "Dest" / "b.txt", "the user's own");
      else fs::create_symlink(victim, work / "Dest" / "b.txt");
      fs::last_write_time(work / "Dest", listed);
    });
    EXPECT_EQ(asked, c.answer ? 1 : 0) << c.line;
    EXPECT_FALSE(fs::is_symlink(work / "Dest" / "b.txt")) << c.line;
    EXPECT_EQ(Read("Dest/b.txt"), c.after) << c.line;
    EXPECT_EQ(TempFolders::ReadFile(victim), "victim") << c.line;
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "Dest"), fs::directory_iterator()), 2) << c.line;
  }
}

// A line the runner refuses runs nothing, so its output files stay as they were; a line
// that runs but cannot write its output (a full disk) keeps what the file held, says so
// naming the file, and sets ERRORLEVEL, as does a copy that cannot be written.
TEST_F(Batch, OutputThatCannotBeWrittenIsToldAndLeavesTheFileAsItWas) {
  TempFolders::WriteFile(work / "keep.txt", "8 bytes!");
  TempFolders::WriteFile(work / "x.txt", "x");
  const auto refused = Run("type x.txt > keep.txt\r\n");
  EXPECT_EQ(refused.unsupported.size(), 1u) << batch::UnsupportedMessage(refused);
  EXPECT_EQ(Read("keep.txt"), "8 bytes!") << "a refused line empties nothing";

  struct Case {
    const char* line;
    const char* target;
  };
  for (const Case& c : {Case{"echo hello, full disk> keep2.txt", "keep2.txt"},
                        Case{"echo hello>> keep2.txt", "keep2.txt"},
                        Case{"copy /y big.bin Dest\\", "big.bin"}}) {
    SCOPED_TRACE(c.line);
    TempFolders::WriteFile(work / "keep2.txt", "0123456789");
    TempFolders::WriteFile(work / "big.bin", std::string(3 << 20, 'b'));
    TempFolders::WriteFile(work / "Dest" / "big.bin", "old copy");
    TempFolders::WriteFile(work / "job.bat", std::string(c.line) + "\r\necho [%ERRORLEVEL%]>> level.txt\r\n");
    // Files may not grow past 12 bytes: each larger write fails as on a full disk.
    const int outcome = testsupport::InChildWithFileSizeLimit(12, [&] {
      const batch::Result r = batch::RunBatchFile("job.bat", Quiet());
      const bool named = r.output.find(c.target) != std::string::npos;
      const bool reason = r.output.find("File too large") != std::string::npos;
      return (named ? 0 : 1) + (reason ? 0 : 2) + (r.unsupported.empty() ? 0 : 4);
    });
    EXPECT_EQ(outcome, 0) << "1: the file is not named, 2: no reason, 4: refused";
    EXPECT_EQ(Read("keep2.txt"), "0123456789");
    EXPECT_EQ(Read("Dest/big.bin"), "old copy");
    EXPECT_EQ(Read("level.txt"), "[1]\r\n");
    fs::remove(work / "level.txt");
  }
}
