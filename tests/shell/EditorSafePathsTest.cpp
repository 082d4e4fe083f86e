// The editor's own file paths lose nothing: Save As keeps its work file in TempFiles,
// a cancelled open keeps the text, a save with no free backup name asks, a replaced file
// keeps its permission bits, and an unreadable file is not called missing.
#include <QTextCursor>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Converter.h"
#include "platform/Dialogs.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/ReadOnlyFolder.h"

namespace fs = std::filesystem;

namespace {

class EditorSafePathsTest : public EditorTest {
 protected:
  EditorSafePathsTest() {
    StandardProgram();
    DontAskOnExit = true;
  }
  void Open(frmEditor& e, const fs::path& file) {
    ui::Script script;
    script.File(Internal(file));
    e.mnuOpenRS_Click();
  }
  // An edit of the name's value (the converter keeps it).
  static void Type(frmEditor& e, const std::string& text) {
    ReplaceInBox(e.RichTextBox1, "</Name>", text + "</Name>");
  }
};

}  // namespace

TEST_F(EditorSafePathsTest, SaveAsKeepsItsXmlWorkFileInTempFiles) {
  const fs::path file = Sim() / "Open.bin";
  MakeBinary(file, SampleXml("Open one"));
  const fs::path folder = folders_.Root() / "Scenarios";
  TempFolders::WriteFile(folder / "ScenarioProperties.xml", "the user's own XML file");
  frmEditor& e = StartEditor();
  Open(e, file);
  {
    ui::Script script;
    script.File(Internal(folder / "ScenarioProperties.bin")).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "ScenarioProperties.xml"), "the user's own XML file");
  EXPECT_NE(XmlOf(folder / "ScenarioProperties.bin").find("Open one"), std::string::npos);
  // A later save of the same text leaves nothing beside the saved file either.
  fs::remove(folder / "ScenarioProperties.xml");
  {
    ui::Script script;
    script.File(Internal(folder / "Other.xml")).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
  }
  Type(e, " ");
  e.mnuSaveRS_Click();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Other.bin", "ScenarioProperties.bin"}));
}

TEST_F(EditorSafePathsTest, OpenThenCancelKeepsTheTextTheFileAndTheUndoSteps) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name"));
  frmEditor& e = StartEditor();
  Open(e, file);
  Type(e, "edited");
  e.Document().SetModified(false);  // no question about the edit: this is about the dialog's Cancel
  const std::string text = e.EditorText();
  {
    ui::Script script;
    script.File("");
    e.mnuOpenRS_Click();
  }
  EXPECT_EQ(e.EditorText(), text);
  EXPECT_EQ(e.OpenFile().path, Internal(file));
  EXPECT_EQ(e.Text1->text(), paths::Display(Internal(file)));
  EXPECT_TRUE(e.RichTextBox1->isUndoAvailable());
  // A missing file, then Cancel at the question, keeps them too.
  {
    ui::Script script;
    script.File(Internal(Sim() / "Missing.bin")).Answer(ui::vbCancel, "does not exist");
    e.mnuOpenRS_Click();
  }
  EXPECT_EQ(e.EditorText(), text);
  EXPECT_EQ(e.OpenFile().path, Internal(file));
  e.RichTextBox1->undo();
  EXPECT_EQ(e.EditorText().find("edited"), std::string::npos);
}

TEST_F(EditorSafePathsTest, ASaveWithNoFreeBackupNameAsksAndNoKeepsTheFile) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name"));
  const std::string original = TempFolders::ReadFile(file);
  TempFolders::WriteFile(file.string() + ".bak", "b");
  for (int n = 1; n <= 50; ++n) TempFolders::WriteFile(file.string() + ".bak" + std::to_string(n), "b");
  frmEditor& e = StartEditor();
  Open(e, file);
  Type(e, " ");
  {
    ui::Script script;
    script.Answer(ui::vbNo, "no free backup name");
    e.mnuSaveRS_Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].style & ui::vbDefaultButton2, ui::vbDefaultButton2);
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(e.Document().IsSaved());
  {
    ui::Script script;
    script.Answer(ui::vbYes, "no free backup name");
    e.mnuSaveRS_Click();
  }
  EXPECT_NE(TempFolders::ReadFile(file), original);
  EXPECT_TRUE(e.Document().IsSaved());
}

// A file marked read-only (mode 444) in a folder the user may write to: Save asks,
// naming the file, as editors do; No leaves it as it was with no backup, Yes replaces it
// with its backup and it stays marked read-only.
TEST_F(EditorSafePathsTest, SavingOverAFileMarkedReadOnlyAsksNamingItFirst) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name"));
  const std::string original = TempFolders::ReadFile(file);
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(file, readOnly);
  frmEditor& e = StartEditor();
  Open(e, file);
  Type(e, " ");
  {
    ui::Script script;
    script.Answer(ui::vbNo, file.string() + "\r\nis marked read-only. Replace it all the same?");
    e.mnuSaveRS_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_EQ(script.Shown()[0].style & ui::vbDefaultButton2, ui::vbDefaultButton2);
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
  EXPECT_FALSE(e.Document().IsSaved());
  for (const auto& entry : fs::directory_iterator(Sim())) EXPECT_EQ(entry.path().filename(), "Loco.bin");
  {
    ui::Script script;
    script.Answer(ui::vbYes, "is marked read-only");
    e.mnuSaveRS_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_NE(TempFolders::ReadFile(file), original);
  EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak"), original);
  EXPECT_TRUE(e.Document().IsSaved());
  EXPECT_EQ(fs::status(file).permissions(), readOnly);
  fs::permissions(file, fs::perms::owner_all);
}

TEST_F(EditorSafePathsTest, AReplacedFileKeepsItsPermissionBits) {
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
    const fs::path file = Sim() / "Loco.bin";
    fs::remove_all(Sim());
    MakeBinary(file, SampleXml("Old name"));
    fs::permissions(file, mode);
    frmEditor& e = StartEditor();
    Open(e, file);
    Type(e, " ");
    {
      // A file marked read-only is replaced only after the question naming it.
      ui::Script script;
      if ((mode & fs::perms::owner_write) == fs::perms::none)
        script.Answer(ui::vbYes, "is marked read-only");
      e.mnuSaveRS_Click();
    }
    EXPECT_TRUE(e.Document().IsSaved());
    EXPECT_EQ(fs::status(file).permissions(), mode);
    fs::permissions(file, fs::perms::owner_all);
  }
}

TEST_F(EditorSafePathsTest, AFileThatCannotBeReadIsReportedAsUnreadable) {
  const fs::path file = Sim() / "Private" / "Loco.bin";
  MakeBinary(file, SampleXml("Old name"));
  fs::permissions(file, fs::perms::none);
  fs::create_directories(folders_.Root() / "spare");
  frmEditor& e = StartEditor();
  // The tree belongs to the unprivileged user the read-only helper switches to.
  std::error_code ec;
  if (::chown(folders_.Root().c_str(), 65534, 65534) == 0)
    for (auto it = fs::recursive_directory_iterator(folders_.Root(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (::lchown(it->path().c_str(), 65534, 65534) != 0) break;
  {
    // Under the root account an unprivileged user must look at it.
    ReadOnlyFolder unprivileged(folders_.Root() / "spare");
    ui::Script script;
    script.File(Internal(file)).Answer(ui::vbCancel, "cannot be read");
    e.mnuOpenRS_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  fs::permissions(file, fs::perms::owner_all);
}
