// The Options menu's read-only clearing (whole simulator folder, or a picked folder),
// the control registration, and "Run Kelvash".
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/batch/Process.h"
#include "platform/WorkFolder.h"
#include "platform/widgets/DlgFolder.h"
#include "utilities/HousekeepingCommands.h"
#include "utilities/MenuCommandFixture.h"

namespace fs = std::filesystem;

namespace {

// Chooses the housekeeping entries of the menu and checks what they leave behind: the message
// shown, the write permissions on disk and the text of do_read.bat in the work folder. Where an
// entry opens the folder picker, the handler that works it is registered before the entry is
// chosen. The test of the external program puts a recorder in place of the process runner and
// inspects the command line and options it receives. TearDown takes the recorder out and makes the
// tree writable again.
class Housekeeping : public MenuCommandTest {
 protected:
  void TearDown() override {
    // The recorder captures a test's local variables by reference, so it must not outlive that
    // test; an empty function removes it.
    process::SetRunRecorder({});
    CloseIfOpen<DlgFolder>();
    // Everything writable again, so the folders can be removed.
    for (const auto& e : fs::recursive_directory_iterator(folders_.Root()))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    Settle();
  }
  static void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  static bool Writable(const fs::path& p) {
    // Looking at the owner's bit is enough, because MakeReadOnly removes all three write bits
    // together.
    return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none;
  }
  // Read-only files (and one read-only folder) inside and beside `inside`.
  void ReadOnlyTree(const fs::path& inside, const fs::path& beside) {
    for (const fs::path& f : {inside / "a.bin", inside / "Deep" / "b.bin", beside / "c.bin"}) {
      TempFolders::WriteFile(f, "x");
      MakeReadOnly(f);
    }
    // The folder comes after its file, since a folder without write permission may refuse new
    // entries.
    MakeReadOnly(inside / "Deep");
  }
  std::string BatchText() const {
    return TempFolders::ReadFile(paths::ToNative(workfolder::Path(housekeeping::kReadWriteWorkFolder)) / "do_read.bat");
  }
};

}  // namespace

TEST_F(Housekeeping, TheBatchLinesQuoteTheirPathsAndRefuseWhatNoLineCanHold) {
  // The quotes keep a path with spaces in one piece. A batch file reads a single % as the start of
  // a variable, so 100% is written 100%%; a quote inside the path would end the quoting early, so
  // that path gives no line at all.
  EXPECT_EQ(housekeeping::ReadWriteLine("D:\\Rail Works"), "ATTRIB -R \"D:\\Rail Works\\*.*\" /s /d");
  EXPECT_EQ(housekeeping::ReadWriteLine("D:\\100%"), "ATTRIB -R \"D:\\100%%\\*.*\" /s /d");
  EXPECT_EQ(housekeeping::ReadWriteLine("D:\\a\"b"), std::nullopt);
  // The two lines are joined without a final line break, which is why the file comparison further
  // down adds one.
  EXPECT_EQ(housekeeping::RegisterLines("C:\\Program Files\\Veldane"),
            "regsvr32.exe \"C:\\Program Files\\Veldane\\SuperPicture2.ocx\"\r\nPause");
}

TEST_F(Housekeeping, MakeAllReadWriteClearsEveryFileAndFolderBelowTheSimulatorOnly) {
  // Elsewhere lies beside the simulator folder and serves as the control: its file must stay
  // read-only.
  ReadOnlyTree(Sim() / "Assets", folders_.Root() / "Elsewhere");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "All files are now Read/Write");
    Choose("mnuReadWrite");
    // Nothing left in the script means the message really appeared.
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(Writable(Sim() / "Assets" / "a.bin"));
  // Deep is itself read-only, so this checks that folders are cleared as well as files.
  EXPECT_TRUE(Writable(Sim() / "Assets" / "Deep"));
  EXPECT_TRUE(Writable(Sim() / "Assets" / "Deep" / "b.bin"));
  EXPECT_FALSE(Writable(folders_.Root() / "Elsewhere" / "c.bin"));
  EXPECT_EQ(BatchText(), *housekeeping::ReadWriteLine(SimulatorPath) + "\r\n");
  EXPECT_EQ(CurrentProcedureName, "mnuReadWrite_Click");
}

TEST_F(Housekeeping, SelectedFolderClearsOnlyAFolderConfirmedInThisOpening) {
  const fs::path picked = Sim() / "Content" / "My Route";
  // Both trees are inside the simulator folder here, so clearing the whole simulator by mistake
  // would show on c.bin.
  ReadOnlyTree(picked, Sim() / "Assets");
  // Closed without Confirm: nothing changes, nothing is said.
  WhenOpen<DlgFolder>([](DlgFolder* w) {
    // A hidden name box marks the read/write form of the picker.
    EXPECT_FALSE(w->Text2->isVisibleTo(w));
    w->close();
  });
  {
    ui::Script script;
    Choose("mnuSelRW");
  }
  EXPECT_FALSE(Writable(picked / "a.bin"));
  // A typed folder that is not there: told, nothing run.
  WhenOpen<DlgFolder>([&](DlgFolder* w) {
    // The picker hands back a typed path without checking that it exists, so it is the command
    // that has to notice the missing folder.
    w->Text1->setText(cp1252::ToQString(Internal(picked / "Missing")));
    w->OKButton->click();
  });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "is not there");
    Choose("mnuSelRW");
  }
  // This proves something only while no earlier step has written the file, so the confirmed case
  // must stay last.
  EXPECT_FALSE(fs::exists(paths::ToNative(workfolder::Path(housekeeping::kReadWriteWorkFolder)) / "do_read.bat"));
  // Confirmed: that folder alone.
  WhenOpen<DlgFolder>([&](DlgFolder* w) {
    w->Text1->setText(cp1252::ToQString(Internal(picked)));
    w->OKButton->click();
  });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "All files are now Read/Write");
    Choose("mnuSelRW");
  }
  EXPECT_TRUE(Writable(picked / "a.bin"));
  EXPECT_TRUE(Writable(picked / "Deep" / "b.bin"));
  EXPECT_FALSE(Writable(Sim() / "Assets" / "c.bin"));
  EXPECT_EQ(BatchText(), "ATTRIB -R \"" + Internal(picked) + "\\*.*\" /s /d\r\n");
}

TEST_F(Housekeeping, RegisterWritesItsTwoLinesAndSaysTheRegistrationWasNotRun) {
  {
    ui::Script script;
    script.Answer(ui::vbOK, "changes the Windows system and is not supported");
    Choose("mnuSP");
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // The batch file is written even though the registration is not run.
  EXPECT_EQ(BatchText(), *housekeeping::RegisterLines(paths::ProgramFolder()) + "\r\n");
}

TEST_F(Housekeeping, RunKelvashRunsItsQuotedPathInTheProgramFolderWithoutATimeLimit) {
  // The space in the folder name makes the quotes around the command line matter.
  KelvashPath = Internal(Program() / "Kelvash Tools" / "kelvash.exe");
  std::vector<std::string> lines;
  process::Options seen;
  // Returning a result stands in for a successful run with exit code 0, so the test needs no real
  // kelvash.exe.
  process::SetRunRecorder([&](const std::string& line, const process::Options& options) {
    lines.push_back(line);
    seen = options;
    return std::optional<process::RunResult>(process::RunResult{.started = true, .exitCode = 0});
  });
  ui::Script script;  // nothing to say
  Choose("mnuKelvash");
  // Stops the test here if nothing was recorded, because lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "\"" + KelvashPath + "\"");
  EXPECT_EQ(seen.workingFolder, paths::ProgramFolder());
  EXPECT_EQ(seen.timeLimitMs, 0);
  EXPECT_TRUE(seen.letEventsRun);
  EXPECT_FALSE(seen.endOnCancel) << "Cancel stops the wait, never the user's program";
}
