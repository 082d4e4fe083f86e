// The backups of the simulator folder: the full backup into RW_Backup<n>, the incremental
// backup into "Incremental Backup" (its first run shows the notice only), their batch
// lines, the folders they refuse, and the progress window's Cancel.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/WorkFolder.h"
#include "utilities/MenuCommandFixture.h"
#include "utilities/SimulatorBackups.h"
#include "utilities/WorkBatch.h"
#include "utilities/dlgIncremental.h"

namespace fs = std::filesystem;

namespace {

// Runs the full and incremental backups from their menu entries on a small simulator tree, then
// compares the copied files, the batch file do_clone.bat and the closing message. The commands
// read the shared BackupFolder and SimulatorPath, so a test sets or changes these before choosing
// an entry. The line builders are first checked against literal text and then reused to work out
// what the batch file should hold. Several tests choose an entry repeatedly, and each run depends
// on the folders the earlier ones left.
class Backups : public MenuCommandTest {
 protected:
  void SetUp() override {
    // The base has to run first, as it sets up the simulator folder that the files below go into.
    MenuCommandTest::SetUp();
    // Each file holds its own relative path as its text, so a copy can be checked against its name
    // and a mixed-up file would show.
    for (const char* f : {"RailWorks.exe", "Assets/Veld/Line/a.bin", "Assets/Veld/Line/Deep/b.bin",
                          "Content/Routes/r1/RouteProperties.xml", "Source/Veld/s.txt"})
      TempFolders::WriteFile(Sim() / f, f);
    // Holds no files, so it reaches a backup only if empty folders are copied too.
    fs::create_directories(Sim() / "Content" / "Empty");
  }
  void TearDown() override {
    CloseIfOpen<dlgIncremental>();
    Settle();
  }
  fs::path Backup() const { return folders_.Root() / "My Backups"; }
  std::string BatchText() const {
    return TempFolders::ReadFile(paths::ToNative(workfolder::Path(backups::kBackupWorkFolder)) / "do_clone.bat");
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    // Every line gets a line break, the last one included, to match the batch file as written.
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
  }
  // Runs the entry, answering its closing message (`expect` in its text).
  void Run(const char* entry, const std::string& expect) {
    ui::Script script;
    script.Answer(ui::vbOK, expect);
    Choose(entry);
    // A closing message that never came would leave its answer in the script.
    EXPECT_EQ(script.Remaining(), 0u) << entry;
  }
};

}  // namespace

TEST_F(Backups, TheBatchLinesFollowTheirTemplates) {
  // One path has a space and the other a percent sign, so quoting and doubling are both exercised:
  // Back 100% becomes Back 100%% in each line.
  const std::string s = "D:\\Rail Works", d = "E:\\Back 100%\\RW_Backup1";
  EXPECT_EQ(Joined(*backups::FullBackupLines(s, d, true)),
            "chcp 1252\r\n"
            "copy \"D:\\Rail Works\\*.*\" \"E:\\Back 100%%\\RW_Backup1\\\"\r\n"
            "call xcopy \"D:\\Rail Works\\Assets\\*.*\" \"E:\\Back 100%%\\RW_Backup1\\Assets\\*.*\" /s /y\r\n"
            "call xcopy \"D:\\Rail Works\\Content\\*.*\" \"E:\\Back 100%%\\RW_Backup1\\Content\\*.*\" /s /y\r\n"
            "call xcopy \"D:\\Rail Works\\Source\\*.*\" \"E:\\Back 100%%\\RW_Backup1\\Source\\*.*\" /s /y\r\n");
  // The flag says whether there is a Source folder. Without it the last of the five lines goes,
  // leaving the code page line, the root copy, Assets and Content.
  EXPECT_EQ(backups::FullBackupLines(s, d, false)->size(), 4u);
  const std::string i = "E:\\B\\Incremental Backup";
  // These lines use /e where the full backup uses /s, so empty folders are taken along here and
  // left out there. There is no code page line, so the counts are four with Source and three
  // without.
  EXPECT_EQ(Joined(*backups::IncrementalLines(s, i, true)),
            "call xcopy \"D:\\Rail Works\\*.*\" \"E:\\B\\Incremental Backup\\\" /i/y/m\r\n"
            "call xcopy \"D:\\Rail Works\\Assets\\*.*\" \"E:\\B\\Incremental Backup\\Assets\\*.*\" /e/i/y/m\r\n"
            "call xcopy \"D:\\Rail Works\\Content\\*.*\" \"E:\\B\\Incremental Backup\\Content\\*.*\" /e/i/y/m\r\n"
            "call xcopy \"D:\\Rail Works\\Source\\*.*\" \"E:\\B\\Incremental Backup\\Source\\*.*\" /e/i/y/m\r\n");
  EXPECT_EQ(backups::IncrementalLines(s, i, false)->size(), 3u);
  // One path that cannot be quoted refuses the whole list, not just the lines that use it.
  EXPECT_EQ(backups::FullBackupLines(s, "E:\\a\"b", true), std::nullopt);
}

TEST_F(Backups, FoldersThatCannotTakeABackupAreRefused) {
  const std::string sim = SimulatorPath;
  struct Case {
    std::string sim, backup;
    bool refused;
  };
  // The simulator folder itself is accepted as a backup place, but its Assets, Content and Source
  // trees are not, since a backup there would be copying into itself. Assets2 must pass although
  // it begins with the same letters as Assets, so a bare prefix comparison would be wrong; content
  // in small letters must still be caught.
  const Case cases[] = {
      {sim, Internal(Backup()), false},
      {sim, sim, false},                            // beside the trees it copies
      {sim, sim + "\\Assets2", false},              // not the Assets folder
      {sim, sim + "\\Assets", true},
      {sim, sim + "\\content\\Backups", true},      // any case
      {sim, sim + "\\Source\\Veld", true},
      {sim, Internal(Backup()) + "\\a\"b", true},   // no batch line holds it
      {"", Internal(Backup()), true},
      {Internal(folders_.Root() / "Gone"), Internal(Backup()), true},
  };
  // Refusal returns the reason as text, and an empty text means the pair is accepted.
  for (const Case& c : cases) EXPECT_EQ(!backups::Refusal(c.sim, c.backup).empty(), c.refused) << c.backup;
}

TEST_F(Backups, WithoutABackupFolderNothingIsWrittenOrMade) {
  for (const char* entry : {"mnuBackup", "mnuInc"}) {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have set up a path for your backups.\r\nGo to the Options menu");
    Choose(entry);
  }
  EXPECT_FALSE(fs::exists(paths::ToNative(workfolder::Path(backups::kBackupWorkFolder)) / "do_clone.bat"));
  BackupFolder = Internal(Sim() / "Assets" / "Backups");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "lies inside the simulator's Assets folder");
    Choose("mnuBackup");
  }
  // The refusal has to come before any folder is made, or the Assets tree would be left with a
  // stray Backups folder.
  EXPECT_FALSE(fs::exists(Sim() / "Assets" / "Backups"));
}

TEST_F(Backups, EachFullBackupTakesTheFirstFreeNumber) {
  // Given with a trailing backslash to show that it is dropped before the numbered folder name is
  // added.
  BackupFolder = Internal(Backup()) + "\\";
  Run("mnuBackup", "TrainSimulator 2019 Assets,Contents,Source and Root folders have been copied to\r\n" +
                       paths::DisplayText(Internal(Backup() / "RW_Backup1")));
  EXPECT_EQ(BackupFolder, Internal(Backup())) << "the trailing \\ goes from the preference";
  const fs::path one = Backup() / "RW_Backup1";
  for (const char* f : {"RailWorks.exe", "Assets/Veld/Line/Deep/b.bin", "Content/Routes/r1/RouteProperties.xml",
                        "Source/Veld/s.txt"})
    EXPECT_EQ(TempFolders::ReadFile(one / f), f);
  // The flag is true because Source still exists at this point; the next run, after its removal,
  // expects false.
  EXPECT_EQ(BatchText(), Joined(*backups::FullBackupLines(SimulatorPath, Internal(one), true)));

  // Without Source: four lines, no Source copied; the next number.
  fs::remove_all(Sim() / "Source");
  Run("mnuBackup", "RW_Backup2");
  EXPECT_EQ(BatchText(), Joined(*backups::FullBackupLines(SimulatorPath, Internal(Backup() / "RW_Backup2"), false)));
  EXPECT_FALSE(fs::exists(Backup() / "RW_Backup2" / "Source"));
  EXPECT_TRUE(fs::exists(Backup() / "RW_Backup2" / "Assets" / "Veld" / "Line" / "a.bin"));
  // A deleted backup's number is taken again.
  fs::remove_all(one);
  // RW_Backup2 still exists, so getting 1 shows that the search starts from the lowest number and
  // does not continue after the highest.
  Run("mnuBackup", "RW_Backup1");
  EXPECT_TRUE(fs::exists(one / "RailWorks.exe"));

  // All fifty taken: told, nothing runs.
  for (int n = 1; n <= backups::kBackupNumbers; ++n) fs::create_directories(Backup() / ("RW_Backup" + std::to_string(n)));
  // Earlier runs left this file behind; unless it is removed, the check below could not tell
  // whether the refused run wrote one.
  fs::remove(paths::ToNative(workfolder::Path(backups::kBackupWorkFolder)) / "do_clone.bat");
  Run("mnuBackup", "are taken");
  EXPECT_FALSE(fs::exists(paths::ToNative(workfolder::Path(backups::kBackupWorkFolder)) / "do_clone.bat"));
}

TEST_F(Backups, AFailingCopyIsShownInsteadOfTheClosingMessage) {
  // The batch leaves out a missing Source but still has its Content line, and that line now fails.
  fs::remove_all(Sim() / "Content");
  BackupFolder = Internal(Backup());
  fs::create_directories(Backup());
  Run("mnuBackup", "did not complete");
  // The Assets line comes before the Content line, so its files are already copied when the
  // failure happens.
  EXPECT_TRUE(fs::exists(Backup() / "RW_Backup1" / "Assets" / "Veld" / "Line" / "a.bin"));
}

TEST_F(Backups, IncrementalFirstShowsTheNoticeThenCopiesOnlyChangedFiles) {
  BackupFolder = Internal(Backup());  // not there yet
  const fs::path inc = Backup() / "Incremental Backup";
  bool noticeShown = false;
  WhenOpen<dlgIncremental>([&](dlgIncremental* w) {
    // Starts false and is set from isModal, so a true value later proves both that the notice
    // opened and that it was modal.
    noticeShown = w->isModal();
    EXPECT_EQ(cp1252::FromQString(w->windowTitle()), "Important Notice:");
    EXPECT_NE(cp1252::FromQString(w->Label1->text()).find("Now do the same thing to your Routes folder."),
              std::string::npos);
    w->OKButton->click();
  });
  {
    ui::Script script;  // no closing message
    Choose("mnuInc");
  }
  EXPECT_TRUE(noticeShown);
  EXPECT_TRUE(fs::is_directory(inc));
  // The first run makes the folder but copies nothing into it; the next choice of the entry does
  // the copying.
  EXPECT_TRUE(fs::is_empty(inc));
  // The first line has 73 characters, and its carriage return and line feed make 75.
  EXPECT_EQ(std::string(dlgIncremental::Notice()).substr(0, 75),
            "This appears to be the first time you have used this option. Before using\r\n");

  Run("mnuInc", "Changed files in TrainSimulator 2019 Assets,Contents,Source and Root folders have been copied to\r\n" +
                    paths::DisplayText(Internal(inc)));
  EXPECT_EQ(BatchText(), Joined(*backups::IncrementalLines(SimulatorPath, Internal(inc), true)));
  EXPECT_EQ(TempFolders::ReadFile(inc / "Assets/Veld/Line/Deep/b.bin"), "Assets/Veld/Line/Deep/b.bin");
  EXPECT_TRUE(fs::is_directory(inc / "Content" / "Empty")) << "/e copies empty folders too";

  // A copy left as it was (same size and time) is not copied again; a changed file and a
  // new one are.
  const fs::path kept = inc / "Assets/Veld/Line/a.bin";
  // Takes the time of the source file so that the altered copy can be given the same one.
  const auto time = fs::last_write_time(Sim() / "Assets/Veld/Line/a.bin");
  // The path is 22 characters long, so the copy becomes 22 letters k: the size stays the same
  // while the text differs, and copying it again would wipe the letters out.
  TempFolders::WriteFile(kept, std::string(std::string("Assets/Veld/Line/a.bin").size(), 'k'));
  // Must follow the write, which would otherwise leave a fresh time on the copy.
  fs::last_write_time(kept, time);
  // The text shrinks from 17 characters to 7, so this file differs in size from its copy as well
  // as in content.
  TempFolders::WriteFile(Sim() / "Source/Veld/s.txt", "changed");
  TempFolders::WriteFile(Sim() / "Content/Routes/r1/new.xml", "new");
  Run("mnuInc", "Changed files");
  // The letters are still there, so the unchanged source was not copied over them.
  EXPECT_EQ(TempFolders::ReadFile(kept), std::string(std::string("Assets/Veld/Line/a.bin").size(), 'k'));
  EXPECT_EQ(TempFolders::ReadFile(inc / "Source/Veld/s.txt"), "changed");
  EXPECT_EQ(TempFolders::ReadFile(inc / "Content/Routes/r1/new.xml"), "new");
}

TEST_F(Backups, CancelEndsTheRunBetweenLines) {
  BackupFolder = Internal(Backup());
  // Cancel is pressed as soon as the progress window lets events run, before the first
  // line has ended.
  QTimer::singleShot(0, [] {
    // The run itself creates the progress window, so it is looked up by object name once the timer
    // fires. If it were not found, nothing would be clicked and the cancelled message expected
    // below would not come.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == workbatch::kProgressWindow)
        if (auto* cancel = w->findChild<QPushButton*>("cancelBatch")) cancel->click();
  });
  Run("mnuBackup", "The run was cancelled");
  // The numbered folder is made before the first line runs, so it remains after a cancel.
  EXPECT_TRUE(fs::is_directory(Backup() / "RW_Backup1"));
  EXPECT_FALSE(fs::exists(Backup() / "RW_Backup1" / "Assets"));
  // Root files are the first thing copied, so their absence shows the cancel took effect before
  // even that line had done its work.
  EXPECT_FALSE(fs::exists(Backup() / "RW_Backup1" / "RailWorks.exe"));
}
