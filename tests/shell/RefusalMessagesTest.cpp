// The system refusing a file the user named (a folder that may not be written to, a name
// that does not exist) is an expected outcome: each command tells it in an ordinary
// message titled with the program's name, naming the file and the reason, and logs
// nothing as an unexpected error.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <functional>
#include <optional>
#include <string>

#include "archives/frmAssetsAP.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "resultgrid/frmListRS.h"
#include "shell/EditorFixture.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"


namespace fs = std::filesystem;

namespace {

class RefusalMessages : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    fs::create_directories(Sim() / "Assets");
    fs::create_directories(Program() / "Reports");
    fs::create_directories(Program() / "Data");
    StartEditor();
  }
  void TearDown() override {
    if (frmAssetsAP* w = ui::OpenWindow<frmAssetsAP>()) CloseForGood(w);
    if (frmListRS::IsLoaded()) CloseForGood(frmListRS::Instance());
    Settle();
  }

  // A converted file opened in the main editor and edited there.
  void EditedInEditor(const fs::path& file) {
    MakeBinary(file, SampleXml("Old name"));
    frmEditor& e = frmEditor::Get();
    {
      ui::Script script;
      script.File(Internal(file));
      e.Entry("mnuOpenRS")->trigger();
    }
    ReplaceInBox(e.RichTextBox1, "Old name", "New name");
  }
};

}  // namespace

TEST_F(RefusalMessages, ARefusedFileIsToldNamingTheFileAndTheReasonAndNotLogged) {
  const fs::path reports = Program() / "Reports";
  const fs::path locked = Sim() / "Locked";
  struct Case {
    const char* command;
    fs::path file;         // the file the command was to write or read
    fs::path lockedFolder; // made read-only while the command runs; empty: none
    const char* reason;
    fs::path chosen{};     // the file the command's file dialog is answered with; empty: none
    std::function<void()> run;  // opens the window as the user does and runs the command
  } cases[] = {
      {.command = "Archive browser: Save Grid",
       .file = reports / "grid.xls",
       .lockedFolder = reports,
       .reason = "Permission denied",
       .chosen = reports / "grid.xls",
       .run =
           [&] {
             frmEditor::Get().Entry("mnuAPEdit")->trigger();
             frmAssetsAP* w = ui::OpenWindow<frmAssetsAP>();
             ASSERT_NE(w, nullptr);
             w->VSFG1->AddItem("Kuju\tPack\ta.bin\tA\tYes\tDiesel\tEngineBlueprint\t 1");
             w->Command3->click();
           }},
      {.command = "Archive browser: Save .ap index",
       .file = Program() / "Data" / "AP-Index.csv",
       .lockedFolder = Program() / "Data",
       .reason = "Permission denied",
       .run =
           [&] {
             frmEditor::Get().Entry("mnuAPEdit")->trigger();
             frmAssetsAP* w = ui::OpenWindow<frmAssetsAP>();
             ASSERT_NE(w, nullptr);
             w->Command9->click();
           }},
      {.command = "Result grid: Save",
       .file = reports / "report.csv",
       .lockedFolder = reports,
       .reason = "Permission denied",
       .chosen = reports / "report.csv",
       .run =
           [&] {
             frmListRS* w = ui::LoadWindow<frmListRS>(frmListRS::Request{.mode = 1});
             ASSERT_NE(w, nullptr);
             w->List1->AddItem("C:\\a.bin\t1");
             w->Command7->click();
           }},
      {.command = "Editor: Save TS 2019 file",
       .file = locked / "Loco.bin",
       .lockedFolder = locked,
       .reason = "Permission denied",
       .run = [&] { frmEditor::Get().Entry("mnuSaveRS")->trigger(); }},
      {.command = "Editor: Save as xml format files",
       .file = locked / "Copy.bin",
       .lockedFolder = locked,
       .reason = "Permission denied",
       .chosen = locked / "Copy.xml",
       .run = [&] { frmEditor::Get().Entry("mnuItSaveAs")->trigger(); }},
  };
  // The editor's commands save this edit (a failed save leaves it edited).
  EditedInEditor(locked / "Loco.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string before = fs::exists(c.file) ? TempFolders::ReadFile(c.file) : std::string("(none)");
    GiveTreeToUnprivilegedUser(folders_.Root());
    fs::remove(Program() / "Errors.txt");
    {
      std::optional<ReadOnlyFolder> readOnly;
      if (!c.lockedFolder.empty()) readOnly.emplace(c.lockedFolder);
      ui::Script script;
      if (!c.chosen.empty()) script.File(Internal(c.chosen));
      script.Answer(ui::vbOK);
      c.run();
      EXPECT_EQ(script.Remaining(), 0u);
      ASSERT_FALSE(script.Shown().empty());
      const ui::ShownPrompt& told = script.Shown().back();
      EXPECT_EQ(told.title, ui::kProgramTitle) << told.text;
      EXPECT_NE(told.text.find(paths::DisplayText(Internal(c.file))), std::string::npos) << told.text;
      EXPECT_NE(told.text.find(c.reason), std::string::npos) << told.text;
      EXPECT_EQ(told.text.find("Error: #"), std::string::npos) << told.text;
      EXPECT_EQ(told.style & 0x70, ui::vbExclamation) << told.text;  // the icon: no critical one
    }
    EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
    EXPECT_EQ(fs::exists(c.file) ? TempFolders::ReadFile(c.file) : std::string("(none)"), before);
    TearDown();
  }
}
