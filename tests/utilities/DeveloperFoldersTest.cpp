// The developer folders: the set of 31 folders and its builder, "Set Up Developer
// Folders" (both trees), "Set Up Sub- Folders" (a chosen folder, then its Assets twin)
// and the backup-folder choice of "Railworks  Backup Path".
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/Preferences.h"
#include "utilities/MenuCommandFixture.h"
#include "utilities/DeveloperFolders.h"
#include "utilities/UtilitiesDemo.h"
#include "utilities/frmFolder.h"
#include "utilities/frmSetAS.h"

namespace fs = std::filesystem;

namespace {

// Shared by the tests that open the two windows and by those that call the builder directly.
// TearDown closes any window a test left open, since a refused or unconfirmed run keeps its window
// on screen and would reach into the next test.
class DeveloperFolders : public MenuCommandTest {
 protected:
  void TearDown() override {
    CloseIfOpen<frmSetAS>();
    CloseIfOpen<frmFolder>();
    Settle();
  }
  // The folders of the set below `base`, counted.
  static int SetFolders(const fs::path& base) {
    // Each name is looked up as base / parent / name. Only real directories count: a plain file of
    // that name adds nothing, a missing base gives 0, and folders outside the set are ignored, so
    // a full tree gives exactly 31.
    int n = 0;
    for (const auto& group : devfolders::Groups())
      for (const char* name : group.names) n += fs::is_directory(base / group.parent / name) ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(DeveloperFolders, TheSetIsThirtyOneFoldersAddedWhereMissingOnlyAfterYes) {
  int total = 0;
  for (const auto& group : devfolders::Groups()) total += static_cast<int>(group.names.size());
  EXPECT_EQ(total, 31);
  const fs::path base = folders_.Root() / "B";
  int asked = 0;
  // The comma expression counts the question first and then answers Yes, so `asked` tells how
  // often the builder really asked.
  auto yes = [&](const std::string&) { return ++asked, true; };
  // The base does not exist yet, so the builder has nothing to confirm and `asked` must stay 0.
  devfolders::Outcome built = devfolders::BuildSet(Internal(base), "exists?", yes);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(built.failed.empty());
  EXPECT_EQ(SetFolders(base), 31);
  // An existing base with folders missing and a file kept: only after Yes.
  fs::remove_all(base / "Scenery" / "Clocks");
  // With Clocks and Weather gone, 31 - 2 = 29 folders remain, which is the count expected after
  // the refusal below.
  fs::remove_all(base / "Weather");
  TempFolders::WriteFile(base / "Audio" / "mine.wav", "keep");
  // This callback answers No without touching `asked`, so the count is still 0 before the next
  // build.
  built = devfolders::BuildSet(Internal(base), "exists?", [](const std::string&) { return false; });
  EXPECT_TRUE(built.declined);
  EXPECT_EQ(SetFolders(base), 29);
  built = devfolders::BuildSet(Internal(base), "exists?", yes);
  // One question covers the whole base, although two folders were missing.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SetFolders(base), 31);
  EXPECT_EQ(TempFolders::ReadFile(base / "Audio" / "mine.wav"), "keep");
  // A folder that cannot be made is named, not passed over.
  TempFolders::WriteFile(folders_.Root() / "C" / "Scenery", "a file where a folder should be");
  // The plain file occupies the name Scenery, so neither that folder nor anything below it can be
  // made: 1 + 13 = 14 failures.
  built = devfolders::BuildSet(Internal(folders_.Root() / "C"), "exists?", yes);
  EXPECT_EQ(built.failed.size(), 14u);  // Scenery and its 13 folders
}

TEST_F(DeveloperFolders, TheAssetsTwinReplacesTheSimulatorsSourceFolderAsAWholeName) {
  struct Case {
    std::string sim, folder, twin;
  };
  // Only the folder directly below the simulator's own path is compared, without regard to case.
  // So the second Source of Source\Source\Prov stays, SourceX does not match, the Source in
  // "D:\Source Games" belongs to the simulator's path and stays, and a folder outside the
  // simulator comes back unchanged.
  const Case cases[] = {
      {"C:\\RW", "C:\\RW\\Source\\Prov", "C:\\RW\\Assets\\Prov"},
      {"C:\\RW", "C:\\RW\\Source", "C:\\RW\\Assets"},
      {"C:\\RW", "C:\\RW\\Source\\Source\\Prov", "C:\\RW\\Assets\\Source\\Prov"},  // "Source" twice
      {"C:\\RW", "C:\\RW\\source\\Prov", "C:\\RW\\Assets\\Prov"},                  // another case
      {"C:\\RW", "C:\\RW\\SourceX\\Prov", "C:\\RW\\SourceX\\Prov"},
      {"C:\\RW", "C:\\RW\\Assets\\Prov", "C:\\RW\\Assets\\Prov"},                  // no Source: the same
      {"D:\\Source Games\\RW", "D:\\Source Games\\RW\\Source\\P", "D:\\Source Games\\RW\\Assets\\P"},
      {"C:\\RW", "D:\\Work\\Source\\P", "D:\\Work\\Source\\P"},
  };
  for (const Case& c : cases) EXPECT_EQ(devfolders::AssetsTwin(c.folder, c.sim), c.twin) << c.folder;
  // Refused are names that climb upwards, carry a drive, begin or end with a separator, or hold a
  // wildcard.
  for (const char* bad : {"..", "A\\..", "C:", "\\A", "A\\", "a*b"}) EXPECT_FALSE(devfolders::IsRelativeFolderName(bad)) << bad;
  // The empty name is valid because it means the chosen folder itself, and a name may span several
  // levels.
  for (const char* good : {"", "Prov", "Prov\\Prod"}) EXPECT_TRUE(devfolders::IsRelativeFolderName(good)) << good;
}

TEST_F(DeveloperFolders, SetUpDeveloperFoldersBuildsBothTreesOrStaysOpen) {
  const fs::path source = Sim() / "Source" / "Veld" / "Line", assets = Sim() / "Assets" / "Veld" / "Line";
  EXPECT_TRUE(FromEntry<frmSetAS>("mnuDeveloper", [&](frmSetAS* w) {
    ui::Script script;
    // A\B is refused here although IsRelativeFolderName accepts nested names: the provider has to
    // be a single folder name.
    for (const char* bad : {"", "..", "A\\B"}) {
      w->Text1->setText(bad);
      w->Text2->setText("Line");
      // The answer is queued before the click, because the message appears while the click is
      // still being handled.
      script.Answer(ui::vbOK, "Nothing was set up");
      w->Command1->click();
      EXPECT_TRUE(w->isVisible()) << bad;
    }
    // The product box still holds "Line" from the loop. Neither tree exists yet, so the only
    // message is the closing one.
    w->Text1->setText("Veld");
    script.Answer(ui::vbOK, "Your Provider and Product folders have been set up");
    w->Command1->click();
    EXPECT_EQ(script.Shown().back().style, ui::vbInformation);
  }));
  EXPECT_EQ(SetFolders(source), 31);
  EXPECT_EQ(SetFolders(assets), 31);
  // Again: the Source tree exists; No leaves the window open and builds nothing more.
  fs::remove_all(assets);
  FromEntry<frmSetAS>("mnuDeveloper", [&](frmSetAS* w) {
    w->Text1->setText("Veld");
    w->Text2->setText("Line");
    ui::Script script;
    script.Answer(ui::vbNo, "A Source folder with that name already exists");
    w->Command1->click();
    EXPECT_TRUE(w->isVisible());
    // The second click reuses the same boxes. Only the Source tree exists, as Assets was removed
    // above, so a single question comes before the closing message.
    script.Answer(ui::vbYes, "A Source folder").Answer(ui::vbOK, "have been set up");
    w->Command1->click();
  });
  EXPECT_EQ(SetFolders(assets), 31);
}

TEST_F(DeveloperFolders, SetUpSubFoldersBuildsInTheChosenFolderThenItsAssetsTwin) {
  const fs::path chosen = Sim() / "Source" / "Veld";
  fs::create_directories(chosen);
  FromEntry<frmFolder>("mnuDevFolders", [&](frmFolder* w) {
    EXPECT_FALSE(w->BackupMode());
    // The list starts at the simulator's Source folder, not at the chosen one, so the path has to
    // be set next.
    EXPECT_EQ(paths::FromDisplayText(cp1252::FromQString(w->Text1->text())), Internal(Sim() / "Source"));
    w->Text1->setText(paths::ToNativeQ(Internal(chosen)));
    ui::Script script;
    // This name would lead out of the chosen folder, so it must be refused before anything is
    // built.
    w->Text2->setText("..\\Out");
    script.Answer(ui::vbOK, "Nothing was set up");
    w->Command1->click();
    w->Text2->setText("Line");
    // The Assets question comes only after the chosen folder's tree is built. Answering No
    // therefore leaves 31 folders there and no twin.
    script.Answer(ui::vbNo, "the Assets folder?");
    w->Command1->click();
    EXPECT_TRUE(w->isVisible());  // No: no message, the window stays
    EXPECT_EQ(SetFolders(chosen / "Line"), 31);
    EXPECT_FALSE(fs::exists(Sim() / "Assets" / "Veld" / "Line"));
    // The first run already made Veld\Line, so this run asks about that folder before the Assets
    // question. The twin is still missing and raises no question of its own.
    script.Answer(ui::vbYes, "already exists").Answer(ui::vbYes, "the Assets folder?");
    script.Answer(ui::vbOK, "have been set up");
    w->Command1->click();
  });
  EXPECT_EQ(SetFolders(Sim() / "Assets" / "Veld" / "Line"), 31);
  EXPECT_EQ(ui::OpenWindow<frmFolder>(), nullptr);
}

TEST_F(DeveloperFolders, TheBackupPathIsTheConfirmedFolderAndACloseKeepsTheOldOne) {
  const fs::path backups = folders_.Root() / "Backups";
  fs::create_directories(backups);
  FromEntry<frmFolder>("mnuRWB", [&](frmFolder* w) {
    EXPECT_TRUE(w->BackupMode());
    // isVisibleTo asks whether the box would show along with its window, so it detects a box that
    // was hidden itself.
    EXPECT_FALSE(w->Text2->isVisibleTo(w));
    w->Text1->setText(paths::ToNativeQ(Internal(backups)));
    w->Command1->click();
  });
  EXPECT_EQ(BackupFolder, Internal(backups));
  // The choice has to reach the preferences file as well as the variable, written in the internal
  // path form.
  EXPECT_NE(TempFolders::ReadFile(paths::ToNative(PreferencesFilePath())).find(Internal(backups)), std::string::npos);
  // Closed without Confirm: the backup folder stays; the lists start there.
  FromEntry<frmFolder>("mnuRWB", [&](frmFolder* w) {
    EXPECT_EQ(paths::FromDisplayText(cp1252::FromQString(w->Text1->text())), Internal(backups));
    // The text is changed but Command1 is not clicked, so the edit must not reach BackupFolder.
    w->Text1->setText("elsewhere");
  });
  EXPECT_EQ(BackupFolder, Internal(backups));
  // "Set Up Sub- Folders" after it opens the developer folders again.
  FromEntry<frmFolder>("mnuDevFolders", [&](frmFolder* w) { EXPECT_FALSE(w->BackupMode()); });
}

TEST_F(DeveloperFolders, AnEmptyNameBuildsInTheChosenFolderAndAFolderOutsideSourceIsItsOwnTwin) {
  const fs::path chosen = Sim() / "Assets" / "Veld";
  fs::create_directories(chosen);
  FromEntry<frmFolder>("mnuDevFolders", [&](frmFolder* w) {
    w->Text1->setText(paths::ToNativeQ(Internal(chosen)));
    ui::Script script;
    // The second box stays empty, so the target is the chosen folder, which exists: first
    // question. After the Assets question the twin turns out to be that same folder, so the
    // "already exists" question comes a second time before the closing message.
    script.Answer(ui::vbYes, "A folder with that name already exists").Answer(ui::vbYes, "the Assets folder?");
    script.Answer(ui::vbYes, "A folder with that name already exists").Answer(ui::vbOK, "have been set up");
    w->Command1->click();
    EXPECT_EQ(script.Remaining(), 0u);
  });
  EXPECT_EQ(SetFolders(chosen), 31);
  // The window started at Source, so this guards against building there instead of in the folder
  // typed in.
  EXPECT_FALSE(fs::exists(Sim() / "Source" / "Audio"));
}

TEST_F(DeveloperFolders, TheDemoProductIsCompletedAndKeepsItsNotes) {
  demo::WriteDeveloperFolderCases(Sim());
  const fs::path source = Sim() / "Source" / demo::kDeveloperProvider / demo::kDeveloperProduct;
  // The demo tree must begin incomplete, otherwise the count of 31 afterwards would prove nothing.
  EXPECT_LT(SetFolders(source), 31);
  FromEntry<frmSetAS>("mnuDeveloper", [&](frmSetAS* w) {
    w->Text1->setText(demo::kDeveloperProvider);
    w->Text2->setText(demo::kDeveloperProduct);
    ui::Script script;
    script.Answer(ui::vbYes, "A Source folder with that name already exists").Answer(ui::vbOK, "have been set up");
    w->Command1->click();
    EXPECT_EQ(script.Remaining(), 0u) << "no question for the new Assets tree";
  });
  EXPECT_EQ(SetFolders(source), 31);
  EXPECT_EQ(SetFolders(Sim() / "Assets" / demo::kDeveloperProvider / demo::kDeveloperProduct), 31);
  // The comparison includes the line ending, so even a rewrite of the notes with other line breaks
  // would be noticed.
  EXPECT_EQ(TempFolders::ReadFile(source / "Scenery" / "Buildings" / "Notes.txt"), "Kept by Set Up Developer Folders.\r\n");
}
