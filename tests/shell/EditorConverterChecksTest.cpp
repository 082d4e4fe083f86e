// The editor's open and save with a converter that misbehaves: garbage, half files, a
// binary that does not read back, a converter that hangs, and commands pressed while it
// runs. Nothing of the user's is replaced or shown from such a run.
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <csignal>
#include <sys/types.h>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "shell/ShellShared.h"
#include "support/WindowInput.h"
#include "platform/Dialogs.h"
#include "shell/EditorFixture.h"

namespace fs = std::filesystem;

namespace {

class EditorConverterChecksTest : public EditorTest {
 protected:
  EditorConverterChecksTest() {
    StandardProgram();
    DontAskOnExit = true;
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", Program() / "real-serz");
  }
  ~EditorConverterChecksTest() override { converter::SetTimeLimitSeconds(-1); }

  // Puts a converter script in the program folder: `xmlPart` runs for "xml:<out>",
  // `binPart` for "bin:<out>", with $out the output file and $real the real converter.
  void FaultyConverter(const std::string& xmlPart, const std::string& binPart) {
    ConverterChoice = "Wine";  // the converter program runs, not the built-in codec
    const fs::path script = Program() / "serz.exe";
    fs::remove(script);
    TempFolders::WriteFile(script, "#!/bin/sh\nout=\"${2#*:}\"\nreal=\"" + (Program() / "real-serz").string() +
                                       "\"\ncase \"$2\" in\n xml:*) " + xmlPart + " ;;\n bin:*) " + binPart +
                                       " ;;\nesac\n");
    fs::permissions(script, fs::perms::owner_all);
  }

  void Open(frmEditor& e, const fs::path& file) {
    ui::Script script;
    script.File(Internal(file));
    e.mnuOpenRS_Click();
  }

  static void Edit(frmEditor& e, const std::string& from, const std::string& to) {
    ReplaceInBox(e.RichTextBox1, from, to);
  }

  // Loco.bin opened and edited, beside Other.bin that the editor never opened; the
  // contents of both as they were before.
  struct EditedBesideAnother {
    fs::path file, other;
    std::string original, otherBefore;
    frmEditor* editor = nullptr;
  };
  EditedBesideAnother OpenAndEditBesideAnother() {
    EditedBesideAnother p{Sim() / "Loco.bin", Sim() / "Other.bin", {}, {}, nullptr};
    MakeBinary(p.file, SampleXml("Old name"));
    MakeBinary(p.other, SampleXml("Other file"));
    p.original = TempFolders::ReadFile(p.file);
    p.otherBefore = TempFolders::ReadFile(p.other);
    p.editor = &StartEditor();
    Open(*p.editor, p.file);
    Edit(*p.editor, "Old name", "New name");
    return p;
  }

  // Saves and expects the failure message holding each of `parts`; the original, its
  // backups and the editor's state stay as they were.
  void ExpectSaveFails(frmEditor& e, const fs::path& file, const std::string& original,
                       const std::vector<std::string>& parts) {
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Serz.exe was unable to recompress this file.");
      e.mnuSaveRS_Click();
      ASSERT_EQ(script.Shown().size(), 1u);
      for (const std::string& part : parts)
        EXPECT_NE(script.Shown()[0].text.find(part), std::string::npos) << script.Shown()[0].text << "\n-- lacks: " << part;
    }
    EXPECT_EQ(TempFolders::ReadFile(file), original);
    EXPECT_FALSE(fs::exists(file.string() + ".bak"));
    EXPECT_EQ(e.PanelText(3).find("Finished at "), std::string::npos);
    EXPECT_FALSE(e.Document().IsSaved());
    EXPECT_TRUE(e.Document().IsModified());
  }
};

}  // namespace

TEST_F(EditorConverterChecksTest, ASaveWhoseConverterOutputFailsTheChecksReplacesNothing) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name"));
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "Old name", "New name");
  struct Case {
    const char* what;
    std::string binPart;
    std::string xmlPart;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases{
      {"garbage, exit 0", "printf 'not a binary file' > \"$out\"", "exec \"$real\" \"$@\"",
       {"not a binary simulator file", "exit code: 0"}},
      {"half a binary, exit 1", "\"$real\" \"$@\"; head -c 20 \"$out\" > \"$out.part\"; mv \"$out.part\" \"$out\"; "
                                "echo 'write error: disk full'; exit 1",
       "exec \"$real\" \"$@\"", {"does not convert back", "write error: disk full"}},
      {"a header and garbage", "printf 'SERZ\\000\\000\\001\\000garbage' > \"$out\"; exit 0",
       "exec \"$real\" \"$@\"", {"does not convert back"}},
      {"reads back as half an XML", "exec \"$real\" \"$@\"",
       "printf '<cRecordSet><Record>' > \"$out\"; echo 'stopped early'; exit 3",
       {"does not convert back", "exit code: 3", "stopped early"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyConverter(c.xmlPart, c.binPart);
    ExpectSaveFails(e, file, original, c.parts);
  }
  // With a sound converter the same save goes through.
  FaultyConverter("exec \"$real\" \"$@\"", "exec \"$real\" \"$@\"");
  e.mnuSaveRS_Click();
  EXPECT_TRUE(e.Document().IsSaved());
  EXPECT_NE(XmlOf(file).find("New name"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(fs::path(file.string() + ".bak")), original);
}

TEST_F(EditorConverterChecksTest, AnOpenWhoseConverterOutputIsNotCompleteXmlShowsNothingOfIt) {
  const fs::path shownFile = Sim() / "Shown.bin";
  const fs::path file = Sim() / "Other.bin";
  MakeBinary(shownFile, SampleXml("Shown before"));
  MakeBinary(file, SampleXml("Other file"));
  frmEditor& e = StartEditor();
  Open(e, shownFile);
  const std::string before = e.EditorText();
  for (const std::string& xmlPart :
       {std::string("printf 'garbage, not XML at all' > \"$out\""),
        std::string("\"$real\" \"$@\"; head -c 120 \"$out\" > \"$out.p\"; mv \"$out.p\" \"$out\"; echo 'cut short'; exit 1"),
        std::string("printf '<a/><b/>' > \"$out\""), std::string("printf '<a/>trailing text' > \"$out\"")}) {
    SCOPED_TRACE(xmlPart);
    FaultyConverter(xmlPart, "exec \"$real\" \"$@\"");
    {
      ui::Script script;
      script.File(Internal(file)).Answer(ui::vbOK, "Serz.exe was unable to convert this file to XML");
      e.mnuOpenRS_Click();
      ASSERT_EQ(script.Shown().size(), 2u);
      EXPECT_NE(script.Shown()[1].text.find("not a complete XML document"), std::string::npos) << script.Shown()[1].text;
    }
    EXPECT_EQ(e.EditorText(), before);
    EXPECT_EQ(e.OpenFile().path, Internal(shownFile));
    EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Editor" / "Other.xml"));
  }
}

TEST_F(EditorConverterChecksTest, AConverterThatHangsIsEndedAtTheTimeLimit) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name"));
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "Old name", "New name");
  const fs::path pidFile = folders_.Root() / "converter.pid";
  FaultyConverter("exec \"$real\" \"$@\"", "echo $$ > '" + pidFile.string() + "'; exec sleep 60");
  converter::SetTimeLimitSeconds(1);
  ExpectSaveFails(e, file, original, {"took longer than 1 seconds"});
  const pid_t pid = static_cast<pid_t>(std::stol(TempFolders::ReadFile(pidFile)));
  EXPECT_NE(::kill(pid, 0), 0) << "the converter still runs";
}

TEST_F(EditorConverterChecksTest, CancelInTheWaitWindowEndsTheConverterAndTheRestOfTheInputIsHeldBack) {
  const EditedBesideAnother p = OpenAndEditBesideAnother();
  const fs::path& file = p.file;
  const fs::path& other = p.other;
  const std::string& original = p.original;
  const std::string& otherBefore = p.otherBefore;
  frmEditor& e = *p.editor;
  FaultyConverter("exec \"$real\" \"$@\"", "exec sleep 60");
  // While the converter runs the user presses Ctrl+O in the editor (held back: no open
  // dialog may appear), then, once the wait window has shown how long the save has run,
  // Cancel in it.
  bool pressedCancel = false;
  std::string shown;
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QKeyEvent ctrlO(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, "o");
    QApplication::sendEvent(e.RichTextBox1, &ctrlO);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "veldaneWaitWindow" || !w->isVisible()) continue;
      auto* cancel = w->findChild<QPushButton*>("cancelWait");
      auto* progress = w->findChild<QLabel*>("waitProgress");
      if (!cancel || !progress || !progress->text().startsWith("1 s")) continue;
      for (QLabel* label : w->findChildren<QLabel*>()) shown += label->text().toStdString() + "\n";
      Click(cancel);
      pressedCancel = true;
      timer.stop();
    }
  });
  timer.start();
  ExpectSaveFails(e, file, original, {"cancelled"});
  EXPECT_TRUE(pressedCancel);
  EXPECT_NE(shown.find("a binary file from Loco.xml"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1 s so far; it is stopped after 600 s"), std::string::npos) << shown;
  EXPECT_EQ(e.OpenFile().path, Internal(file));
  EXPECT_EQ(TempFolders::ReadFile(other), otherBefore);  // untouched
  EXPECT_FALSE(fs::exists(other.string() + ".bak"));
}

TEST_F(EditorConverterChecksTest, ASaveWhosePathBoxNamesAnotherFileReplacesNeither) {
  // Another window may write a different path into the editor's path box: the text
  // shown then belongs to no file the editor opened, and Save must not put it anywhere.
  const EditedBesideAnother p = OpenAndEditBesideAnother();
  const fs::path& file = p.file;
  const fs::path& other = p.other;
  const std::string& original = p.original;
  const std::string& otherBefore = p.otherBefore;
  frmEditor& e = *p.editor;
  e.Text1->setText(QString::fromStdString(Internal(other)));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "The text shown is not the file the editor opened");
    e.mnuSaveRS_Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].text.find("Open the file again"), std::string::npos);
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_EQ(TempFolders::ReadFile(other), otherBefore);
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
  EXPECT_FALSE(fs::exists(other.string() + ".bak"));
  EXPECT_FALSE(e.Document().IsSaved());
}
