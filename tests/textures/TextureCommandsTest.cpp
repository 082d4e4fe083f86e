// The texture commands of the main window: Ctrl+T opens a texture as XML (dialog, skip
// flags, stems, work folder, a failing conversion), the DDS file in the user's editor
// and viewer, Empty TempDDS Folder and Show Image.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/Dialogs.h"
#include "platform/widgets/ZoomPicture.h"
#include "shell/MainEditor.h"
#include "textures/TextureCommands.h"
#include "textures/TexturesFixture.h"

namespace fs = std::filesystem;

namespace {

std::string S(const QString& text) { return cp1252::FromQString(text); }

class TextureCommandsTest : public TexturesTest {
 protected:
  // Ctrl+T with the dialog answered by `file` ("" cancels).
  void OpenWithDialog(const fs::path& file) {
    ui::Script script;
    script.File(file.empty() ? "" : Internal(file));
    ASSERT_TRUE(Menu("mnuOpenTex"));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Open RS Texture files");
    EXPECT_EQ(script.Shown()[0].filter, "RS Files (*.TgPcDx)|*.TgPcDx");
    EXPECT_EQ(script.Shown()[0].start, SimulatorPath);
  }

  // A program of the user's that writes its arguments, one a line, to `record`, after
  // `delay` seconds.
  // A program that writes its arguments to `record`; given `go`, only once that file is there.
  fs::path Recorder(const fs::path& record, const fs::path& go = {}) {
    const fs::path script = folders_.Root() / "tools" / (go.empty() ? "record" : "record-late");
    const std::string wait = go.empty() ? "" : "while [ ! -e \"" + go.string() + "\" ]; do sleep 0.02; done\n";
    TempFolders::WriteFile(script, "#!/bin/sh\n" + wait + "for a in \"$@\"; do echo \"$a\"; done > \"" +
                                       record.string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  bool EntryEnabled(const char* entry) { return Editor().Entry(entry)->isEnabled(); }
};

}  // namespace

// Ctrl+T pressed while the text box has the focus is left to the window's shortcut, not
// taken by the text component's own command on those keys (it swaps two lines), while
// the standard editing keys stay the box's.
TEST_F(TextureCommandsTest, CtrlTInTheTextBoxIsTheWindowsShortcut) {
  frmEditor& e = Editor();
  e.showMaximized();
  auto taken = [&](Qt::Key key) {
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::ControlModifier);
    override.ignore();
    QApplication::sendEvent(e.RichTextBox1, &override);
    return override.isAccepted();
  };
  EXPECT_FALSE(taken(Qt::Key_T));
  EXPECT_TRUE(taken(Qt::Key_C));
  EXPECT_TRUE(taken(Qt::Key_L));  // the component's own, on no entry of the window
  // With the entry disabled, nothing of the window is on the keys.
  e.Entry("mnuOpenTex")->setEnabled(false);
  EXPECT_TRUE(taken(Qt::Key_T));
  e.Entry("mnuOpenTex")->setEnabled(true);
}

TEST_F(TextureCommandsTest, CtrlTShowsATexturesXmlAsAViewNoSaveWrites) {
  const fs::path texture = Texture(Assets() / "Kuju" / "Main.Summer.TgPcDx");
  frmEditor& e = Editor();
  EXPECT_EQ(e.Entry("mnuOpenTex")->shortcut().toString(), "Ctrl+T");
  e.showMaximized();
  ASSERT_FALSE(fs::exists(TempDds()));
  OpenWithDialog(texture);

  const std::string xml = XmlOf(texture);
  EXPECT_EQ(e.EditorText(), xml);
  EXPECT_NE(xml.find("HC_IMAGE_FORMAT_COMPRESSED"), std::string::npos);
  // A stem with two dots keeps the first: the work files are Main.Summer.bin and .xml.
  EXPECT_EQ(e.Document().Stem(), "Main.Summer.");
  EXPECT_TRUE(fs::exists(TempDds() / "Main.Summer.bin"));
  EXPECT_EQ(TempFolders::ReadFile(TempDds() / "Main.Summer.bin"), TempFolders::ReadFile(texture));
  EXPECT_EQ(TempFolders::ReadFile(TempDds() / "Main.Summer.xml"), xml);
  EXPECT_EQ(mainEditor::PathBoxPath(), Internal(texture));
  EXPECT_EQ(S(e.Label2->text()), S(paths::Display(Internal(texture))));
  EXPECT_EQ(e.PanelText(3).rfind("File last Modified: ", 0), 0u);
  EXPECT_TRUE(e.Command7->isVisibleTo(&e));
  EXPECT_FALSE(e.isMaximized());
  for (const char* entry : {"mnuSaveRS", "mnuSavexml", "mnuSaveAs", "mnuPrint"}) EXPECT_FALSE(EntryEnabled(entry)) << entry;
  EXPECT_TRUE(EntryEnabled("mnuFind"));
  // No save reaches the texture: the document stands for no file.
  EXPECT_TRUE(e.OpenFile().path.empty());
  EXPECT_FALSE(e.Document().IsModified());
  // The next Ctrl+T shows its dialog again.
  EXPECT_EQ(e.Document().HandedFile(), "");
  OpenWithDialog("");
}

TEST_F(TextureCommandsTest, CancelKeepsTheEditorButNotTheMenus) {
  const fs::path bin = Sim() / "Loco.bin";
  MakeBinary(bin, SampleXml("Loco"));
  frmEditor& e = Editor();
  {
    ui::Script script;
    script.File(Internal(bin));
    e.mnuOpenRS_Click();
  }
  const std::string text = e.EditorText(), stem = e.Document().Stem();
  const QString path = e.Text1->text();
  ASSERT_TRUE(EntryEnabled("mnuSaveRS"));
  ASSERT_FALSE(e.Command7->isVisibleTo(&e));

  OpenWithDialog("");
  EXPECT_EQ(e.EditorText(), text);
  EXPECT_EQ(e.Text1->text(), path);
  EXPECT_EQ(e.Document().Stem(), stem);
  EXPECT_EQ(e.OpenFile().path, Internal(bin));
  EXPECT_FALSE(EntryEnabled("mnuSaveRS"));
  EXPECT_FALSE(EntryEnabled("mnuPrint"));
  EXPECT_TRUE(e.Command7->isVisibleTo(&e)) << "the dialog was shown";
}

TEST_F(TextureCommandsTest, AHandedOverTextureOpensWithoutItsDialog) {
  const fs::path texture = Texture(Sim() / "Sky.TgPcDx");
  // From the route list: the file handed to the main window.
  Editor().Document().HandOver(Internal(texture));
  {
    ui::Script script;  // no prompt expected
    ASSERT_TRUE(Menu("mnuOpenTex"));
  }
  EXPECT_EQ(Editor().EditorText(), XmlOf(texture));
  EXPECT_EQ(Editor().Document().HandedFile(), "");
  EXPECT_TRUE(Editor().Command7->isVisibleTo(&Editor())) << "the path box names a texture";

  // From the command line: the start-up opens it.
  frmEditor::Unload();
  ResetSharedState();
  frmEditor::CommandLine = "\"" + texture.string() + "\"";
  frmEditor& e = StartEditor();
  EXPECT_EQ(e.EditorText(), XmlOf(texture));
  EXPECT_EQ(e.Document().HandedFile(), "");
  EXPECT_EQ(e.Document().Stem(), "Sky.");
  OpenWithDialog("");
}

TEST_F(TextureCommandsTest, AFailingConversionIsToldAndShowsNoOlderXml) {
  const fs::path good = Texture(Sim() / "Good.TgPcDx");
  TempFolders::WriteFile(Sim() / "Bad.TgPcDx", "not a texture");
  TempFolders::WriteFile(TempDds() / "Bad.xml", "<old>an earlier conversion</old>");
  frmEditor& e = Editor();
  OpenWithDialog(good);
  const std::string text = e.EditorText();
  {
    ui::Script script;
    script.File(Internal(Sim() / "Bad.TgPcDx"));
    script.Answer(ui::vbOK, "unable to convert this texture");
    ASSERT_TRUE(Menu("mnuOpenTex"));
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_NE(script.Shown()[1].text.find(paths::DisplayText(Internal(Sim() / "Bad.TgPcDx"))), std::string::npos);
    EXPECT_NE(script.Shown()[1].text.find("The converter"), std::string::npos) << script.Shown()[1].text;
  }
  EXPECT_EQ(e.EditorText(), text);
  EXPECT_EQ(mainEditor::PathBoxPath(), Internal(good));
  EXPECT_EQ(e.Document().Stem(), "Good.");
  EXPECT_FALSE(fs::exists(TempDds() / "Bad.xml")) << "the older conversion is gone, never shown";
}

TEST_F(TextureCommandsTest, EditAndViewStartTheUsersProgramOnTheDdsFile) {
  const fs::path texture = Texture(Sim() / "Main Body.TgPcDx");
  OpenWithDialog(texture);
  const fs::path record = folders_.Root() / "arguments.txt";
  const std::string dds = paths::DisplayText(Internal(TempDds() / "Main Body.dds"));
  struct Case {
    void (*command)();
    std::string* program;
    const char* missing;
  };
  const Case cases[] = {
      {&textures::mnuEditDDS_Click, &TextureEditorPath,
       "To edit DDS files you need to install a suitable paint program (e.g. PSP with .dds plugin) on your PC "
       "\r\nand select the path from the Options menu."},
      {&textures::mnuView_Click, &TextureViewerPath,
       "To view DDS files you need to install a suitable Texture viewer (e.g. IrfanView) on your PC \r\nand "
       "select the path from the Options menu."},
  };
  for (const Case& c : cases) {
    *c.program = "";
    {
      ui::Script script;
      script.Answer(ui::vbOK);
      c.command();
      ASSERT_EQ(script.Shown().size(), 1u);
      EXPECT_EQ(script.Shown()[0].text, c.missing);
      EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
    }
    // No DDS file made yet: the program gets the path all the same, as one argument.
    fs::remove(record);
    *c.program = Internal(Recorder(record));
    c.command();
    EXPECT_EQ(TempFolders::ReadFile(record), dds + "\n") << *c.program;
    *c.program = "";
  }
  // A program that cannot be started ends the command without a message.
  TextureEditorPath = Internal(folders_.Root() / "no such program");
  ui::Script none;
  textures::mnuEditDDS_Click();
}

TEST_F(TextureCommandsTest, CancellingTheWaitLeavesTheUsersProgramRunning) {
  Texture(Sim() / "Late.TgPcDx");
  OpenWithDialog(Sim() / "Late.TgPcDx");
  const fs::path record = folders_.Root() / "late.txt";
  const fs::path go = folders_.Root() / "go";
  TextureEditorPath = Internal(Recorder(record, go));
  // Let go after a minute all the same: a wait that did not stop at Cancel then ends with
  // the program, and the check below names it.
  QTimer fallback;
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, [&] { TempFolders::WriteFile(go, ""); });
  fallback.start(60000);
  // The wait window's Cancel, pressed once it shows.
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "veldaneWaitWindow" && w->isVisible())
        if (auto* cancel = w->findChild<QPushButton*>("cancelWait")) {
          cancel->click();
          press.stop();
        }
  });
  press.start(50);
  textures::mnuEditDDS_Click();
  fallback.stop();
  EXPECT_FALSE(fs::exists(record)) << "the wait lasted until the program's end";
  TempFolders::WriteFile(go, "");
  const std::string expected = paths::DisplayText(Internal(TempDds() / "Late.dds")) + "\n";
  for (int i = 0; i < 300 && (!fs::exists(record) || TempFolders::ReadFile(record) != expected); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(TempFolders::ReadFile(record), expected) << "the program ran to its end";
}

TEST_F(TextureCommandsTest, EmptyTempDdsAsksFirst) {
  TempFolders::WriteFile(TempDds() / "Rail.bin", "old work");
  TempFolders::WriteFile(TempDds() / "sub" / "Rail.xml", "older work");
  ASSERT_TRUE(EntryEnabled("mnuEmpt"));
  {
    ui::Script script;
    script.Answer(ui::vbNo, "text 411\r\ntext 412");
    ASSERT_TRUE(Menu("mnuEmpt"));
    EXPECT_EQ(script.Shown()[0].style, ui::vbYesNo + ui::vbExclamation);
  }
  EXPECT_TRUE(fs::exists(TempDds() / "sub" / "Rail.xml"));
  for (int run = 0; run < 2; ++run) {  // with the folder there, then without it
    ui::Script script;
    script.Answer(ui::vbYes);
    ASSERT_TRUE(Menu("mnuEmpt"));
    ASSERT_TRUE(fs::is_directory(TempDds())) << run;
    EXPECT_TRUE(fs::is_empty(TempDds())) << run;
    fs::remove(TempDds());
  }
}

TEST_F(TextureCommandsTest, ShowImageShowsWhatThePathBoxNames) {
  const fs::path texture = Texture(Sim() / "Sky.TgPcDx", 8, 4);
  frmEditor& e = Editor();
  OpenWithDialog(texture);
  ASSERT_TRUE(e.Command7->isVisibleTo(&e));
  e.Command7->click();
  frmGFX2* viewer = ui::OpenWindow<frmGFX2>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->CurrentPicturePath, Internal(texture));
  picture_checks::ExpectPixels(viewer->SuperPicCtl1->Image(), picture_checks::Blocks(8, 4, true), "the texture");
  EXPECT_EQ(CurrentProcedureName, "Command7_Click");

  // Twice with one path: nothing is converted again (the turned picture stays).
  viewer->rot->trigger();
  e.Command7->click();
  EXPECT_EQ(viewer->Picture().size(), QSize(4, 8));

  // A path the user typed into the path box (in the form they read) is shown too.
  const fs::path png = Picture(Sim() / "typed.png", picture_checks::ToImage(picture_checks::Gradient(3, 3)));
  e.Text1->setText(paths::Display(Internal(png)));
  e.Command7->click();
  EXPECT_EQ(viewer->Picture().size(), QSize(3, 3));
}
