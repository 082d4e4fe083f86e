#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

TEST(Dialogs, ScriptedAnswersComeInOrderAndAreRecorded) {
  ui::Script script;
  script.Answer(ui::vbYes, "exit").Input("Fred").File("Z:\\tmp\\a.bin").Folder("");
  EXPECT_EQ(ui::MsgBox("Do you really wish to exit?", ui::vbYesNo + ui::vbQuestion), ui::vbYes);
  EXPECT_EQ(ui::InputBox("Name?", "Title", "x"), "Fred");
  EXPECT_EQ(ui::SaveFileDialog("Save", "All (*.*)|*.*"), "Z:\\tmp\\a.bin");
  EXPECT_EQ(ui::FolderDialog("Pick"), "");
  ASSERT_EQ(script.Shown().size(), 4u);
  EXPECT_EQ(script.Shown()[0].title, "Veldane");
  EXPECT_EQ(script.Shown()[1].title, "Title");
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST(Dialogs, AnUnexpectedPromptFailsTheTestNamingItsText) {
  EXPECT_NONFATAL_FAILURE(
      {
        ui::Script script;
        ui::MsgBox("Nobody expected this");
      },
      "Nobody expected this");
  EXPECT_NONFATAL_FAILURE(
      {
        ui::Script script;
        script.Input("x");
        EXPECT_EQ(ui::MsgBox("Wrong kind", ui::vbYesNo), ui::vbNo);
        EXPECT_EQ(ui::InputBox("The scripted one"), "x");
      },
      "Wrong kind");
  EXPECT_NONFATAL_FAILURE({ ui::Script script; script.Answer(ui::vbOK); }, "never asked for");
}
