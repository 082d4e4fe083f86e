// Opening, editing and saving simulator files through the converter; the second text
// window, printing and the edit commands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QTextCursor>
#include <QKeyEvent>

#include "demo/DemoFolder.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/codec/SerzCodec.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/KeptBytes.h"
#include "support/ReadOnlyFolder.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Replaces the first `from` in the editor box by `to`, as a user's edit.
void Edit(frmEditor& e, const std::string& from, const std::string& to) { ReplaceInBox(e.RichTextBox1, from, to); }

class EditorFileTest : public EditorTest {
 protected:
  EditorFileTest() {
    StandardProgram();
    DontAskOnExit = true;
  }
  void Open(frmEditor& e, const fs::path& file) {
    ui::Script script;
    script.File(Internal(file));
    e.mnuOpenRS_Click();
  }
};

}  // namespace

TEST_F(EditorFileTest, OpenEditAndSaveKeepsANumberedBackupChain) {
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  const fs::path file = Sim() / "Assets" / "Kuju" / "RailSimulator" / "Scenery" / "Buildings" / "Barn.bin";
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  {
    ui::Script script;
    script.File(Internal(file));
    e.Entry("mnuOpenRS")->trigger();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Open RailSim file");
  }

  // The converter's XML, byte for byte.
  EXPECT_EQ(e.EditorText(), XmlOf(file));
  EXPECT_EQ(e.Text1->text(), paths::Display(Internal(file)));
  EXPECT_EQ(e.Label2->text(), paths::Display(Internal(file)));
  EXPECT_EQ(e.Document().WorkPath(), Internal(Program() / "TempFiles" / "Editor" / "Barn."));
  EXPECT_EQ(e.Document().Stem(), "Barn.");
  EXPECT_EQ(e.Document().File().extension, "bin");
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "Editor" / "Barn.bin"));
  EXPECT_EQ(e.PanelText(4).rfind("File Opened: ", 0), 0u);
  EXPECT_EQ(e.PanelText(3).rfind("File last Modified: ", 0), 0u);
  EXPECT_EQ(e.PanelText(5).rfind("File Loaded: ", 0), 0u);
  EXPECT_TRUE(e.Entry("mnuSaveRS")->isEnabled());
  EXPECT_FALSE(e.Entry("mnuSavexml")->isEnabled());
  EXPECT_TRUE(e.Entry("mnuSaveAs")->isEnabled());
  EXPECT_TRUE(e.Entry("mnuPrint")->isEnabled());
  EXPECT_FALSE(e.Document().IsModified());

  Edit(e, "Demo content: Barn", "Demo content: Red barn");
  EXPECT_TRUE(e.Document().IsModified());
  e.Entry("mnuSaveRS")->trigger();
  EXPECT_EQ(e.PanelText(3).rfind("Finished at ", 0), 0u);
  EXPECT_TRUE(e.Document().IsSaved());
  EXPECT_FALSE(e.Document().IsModified());
  EXPECT_EQ(TempFolders::ReadFile(fs::path(file.string() + ".bak")), original);
  const std::string saved = XmlOf(file);
  EXPECT_NE(saved.find("Demo content: Red barn"), std::string::npos);
  EXPECT_EQ(saved, e.EditorText());

  Edit(e, "Red barn", "Blue barn");
  e.Entry("mnuSaveRS")->trigger();
  EXPECT_NE(XmlOf(fs::path(file.string() + ".bak1")).find("Red barn"), std::string::npos);
  EXPECT_NE(XmlOf(file).find("Blue barn"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(fs::path(file.string() + ".bak")), original);
  EXPECT_FALSE(fs::exists(file.string() + ".bak2"));
}

TEST_F(EditorFileTest, AnotherEndingIsConvertedUnderItsOwnName) {
  const fs::path file = Sim() / "Data" / "a.b.XSec";
  MakeBinary(file, SampleXml("Shape", true));
  frmEditor& e = StartEditor();
  Open(e, file);
  // The converter's XML declares UTF-8: its letters show as such, and go back unchanged.
  EXPECT_NE(e.EditorText().find("Caf\xC3\xA9 \xC3\xA0 la gare"), std::string::npos);
  EXPECT_EQ(e.RichTextBox1->TextEncoding(), TextBox::Encoding::Utf8);
  EXPECT_TRUE(e.RichTextBox1->PlainText().contains(QString::fromUtf8("Caf\xC3\xA9 \xC3\xA0 la gare")));
  EXPECT_EQ(e.Document().Stem(), "a.b.");
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "Editor" / "a.b.bin"));
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "Editor" / "a.b.xml"));
  Edit(e, "Shape", "Shaped");
  e.mnuSaveRS_Click();
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "Editor" / "a.b.XSec"));
  EXPECT_TRUE(fs::exists(file.string() + ".bak"));
  EXPECT_EQ(XmlOf(file), SampleXml("Shaped", true));
}

// A letter typed with an accent is stored in the encoding the text declares: UTF-8 in
// the converter's XML (which then converts back), 1252 in a text without a declaration.
// Bytes that are no valid UTF-8 stay as they were read.
TEST_F(EditorFileTest, TypedAccentsAreStoredInTheDeclaredEncoding) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Gueterzug"));
  frmEditor& e = StartEditor();
  Open(e, file);
  const size_t at = e.EditorText().find("ue");
  e.RichTextBox1->Select(static_cast<int>(at), static_cast<int>(at + 2));
  e.RichTextBox1->setFocus();
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xC3\xBC"));
  QApplication::sendEvent(e.RichTextBox1, &typed);
  EXPECT_NE(e.EditorText().find(">G\xC3\xBCterzug<"), std::string::npos);
  e.mnuSaveRS_Click();
  EXPECT_EQ(XmlOf(file), SampleXml("G\xC3\xBCterzug"));

  TextBox plain;
  plain.SetBytes("<a>caf\x80 \xFF</a>");
  EXPECT_EQ(plain.TextEncoding(), TextBox::Encoding::Cp1252);
  plain.SetCaret(3);
  plain.setFocus();
  QKeyEvent e1252(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
  QApplication::sendEvent(&plain, &e1252);
  EXPECT_EQ(plain.Bytes(), "<a>\xE9" "caf\x80 \xFF</a>");

  TextBox invalid;
  const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\xE9\xFF\xC3</a>\n";
  invalid.SetBytes(bytes);
  EXPECT_EQ(invalid.TextEncoding(), TextBox::Encoding::Utf8);
  invalid.SetCaret(invalid.Length());
  invalid.ReplaceSelectionBytes(invalid.TypedBytes("x"));
  EXPECT_EQ(invalid.Bytes(), bytes + "x");
}

// The 1252 letters that Latin-1 lacks (the euro sign, curly quotes, dashes) are typed,
// pasted and copied as themselves in a text without a declaration, not as "?" or as
// control characters.
TEST_F(EditorFileTest, LettersOf1252BeyondLatin1GoInAndOutAsThemselves) {
  TextBox plain;
  plain.SetBytes("<a>x</a>\r\n");
  ASSERT_EQ(plain.TextEncoding(), TextBox::Encoding::Cp1252);
  plain.setFocus();
  plain.SetCaret(3);
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xE2\x80\x9C\xE2\x82\xAC\xC3\xBC"));
  QApplication::sendEvent(&plain, &typed);
  EXPECT_EQ(plain.Bytes(), "<a>\x93\x80\xFCx</a>\r\n");
  EXPECT_EQ(plain.Caret(), 6);
  plain.undo();
  EXPECT_EQ(plain.Bytes(), "<a>x</a>\r\n");

  QApplication::clipboard()->setText(QString::fromUtf8("\xE2\x80\x94 \xE2\x80\x9D"));
  plain.SetCaret(4);
  plain.paste();
  EXPECT_EQ(plain.Bytes(), "<a>x\x97 \x94</a>\r\n");

  plain.Select(4, 7);
  plain.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("\xE2\x80\x94 \xE2\x80\x9D"));

  // Keys that are commands, and text typed into a read-only box, go as before.
  plain.SetCaret(0);
  QKeyEvent control(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QString::fromUtf8("\xE2\x82\xAC"));
  QApplication::sendEvent(&plain, &control);
  plain.setReadOnly(true);
  QApplication::sendEvent(&plain, &typed);
  EXPECT_EQ(plain.Bytes(), "<a>x\x97 \x94</a>\r\n");
}

TEST_F(EditorFileTest, TextTheConverterCannotRecompressLeavesTheOriginalAlone) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name", true));
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "</Name>", "</Nam>");  // no longer well-formed
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Serz.exe was unable to recompress this file. The operation could\r\nnot be "
                            "completed. The original file has not been altered.");
    e.mnuSaveRS_Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].style, ui::vbCritical);
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
  EXPECT_EQ(e.PanelText(3).find("Finished at "), std::string::npos);
  EXPECT_FALSE(e.Document().IsSaved());
  EXPECT_TRUE(e.Document().IsModified());
}

TEST_F(EditorFileTest, WhenTheNewFileCannotBePutInPlaceTheOriginalStays) {
  const fs::path file = Sim() / "Thing.XSec";
  MakeBinary(file, SampleXml("Old name", true));
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "Old name", "New name");
  // The converted file cannot take its final name: a folder of that name is in the way.
  fs::create_directories(Program() / "TempFiles" / "Editor" / "Thing.XSec" / "in the way");
  {
    ui::Script script;
    // Reported once; the save stops there.
    script.Answer(ui::vbOK, "Path/File access error");
    e.mnuSaveRS_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
  EXPECT_EQ(e.PanelText(3).find("Finished at "), std::string::npos);
  EXPECT_FALSE(e.Document().IsSaved());
  EXPECT_TRUE(e.Document().IsModified());
}

TEST_F(EditorFileTest, AFailedConversionNeverShowsAnotherFilesText) {
  const fs::path good = Sim() / "one" / "Same.bin";
  const fs::path bad = Sim() / "two" / "Same.bin";
  MakeBinary(good, SampleXml("Good file", true));
  TempFolders::WriteFile(bad, "this is not a serialised file");
  frmEditor& e = StartEditor();
  Open(e, good);
  const std::string shown = e.EditorText();
  {
    ui::Script script;
    script.File(Internal(bad)).Answer(ui::vbOK, "unable to convert this file");
    e.mnuOpenRS_Click();
  }
  // The editor keeps the file it had, and a save still goes to that file only.
  EXPECT_EQ(e.EditorText(), shown);
  EXPECT_EQ(e.Text1->text(), paths::Display(Internal(good)));
  EXPECT_EQ(e.OpenFile().path, Internal(good));
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Editor" / "Same.xml"));
  EXPECT_EQ(TempFolders::ReadFile(bad), "this is not a serialised file");
}

TEST_F(EditorFileTest, TextFromAnotherWindowIsNeverSavedOverTheOpenFile) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name", true));
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  // Another window writes its own file into the boxes directly.
  e.Text1->setText(cp1252::ToQString(Internal(Sim() / "Other.bin")));
  e.SetEditorText(SampleXml("Other text", true));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "is not the file the editor opened");
    e.mnuSaveRS_Click();
  }
  // Through the window's own service the editor forgets its file altogether.
  e.ShowFileText(Internal(Sim() / "Other.bin"), SampleXml("Other text", true));
  EXPECT_FALSE(e.Entry("mnuSaveRS")->isEnabled());
  {
    ui::Script script;
    script.Answer(ui::vbOK, "nothing to save");
    e.mnuSaveRS_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
  EXPECT_FALSE(fs::exists(Sim() / "Other.bin"));
}

TEST_F(EditorFileTest, OpeningOverAnUnsavedEditAsksAndNoKeepsTheText) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name", true));
  TempFolders::WriteFile(Sim() / "Plain.xml", SampleXml("Xml file", true));
  WarnIfNotSaved = true;
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "Old name", "Edited");
  const std::string edited = e.EditorText();
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You edited a file");
    e.mnuXML_Click();
  }
  EXPECT_EQ(e.EditorText(), edited);
  EXPECT_TRUE(e.Document().IsModified());
  {
    ui::Script script;
    script.Answer(ui::vbYes, "You edited a file").File(Internal(Sim() / "Plain.xml"));
    e.mnuXML_Click();
  }
  EXPECT_NE(e.EditorText().find("Xml file"), std::string::npos);
  EXPECT_FALSE(e.Document().IsModified());  // an XML text file counts as well, from its open on
  EXPECT_FALSE(e.Entry("mnuSaveRS")->isEnabled());
  EXPECT_TRUE(e.Entry("mnuSavexml")->isEnabled());
  Edit(e, "Xml file", "Xml edited");
  EXPECT_TRUE(e.Document().IsModified());
  {
    ui::Script script;
    script.File(Internal(Program() / "TempFiles" / "Editor" / "out.xml"));
    e.mnuSavexml_Click();
  }
  EXPECT_FALSE(e.Document().IsModified());
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Editor" / "out.xml"), SampleXml("Xml edited", true));
}

TEST_F(EditorFileTest, SaveAsWritesANewSimulatorFileAndLeavesTheOpenOneAlone) {
  const fs::path file = Sim() / "Thing.GeoPcDx";
  MakeBinary(file, SampleXml("Geo", true));
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "Geo", "Copy");
  const fs::path target = folders_.Root() / "my.data" / "new.xml";
  fs::create_directories(target.parent_path());
  {
    ui::Script script;
    script.File(Internal(target)).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_NE(script.Shown()[1].text.find((folders_.Root() / "my.data" / "new.GeoPcDx").string()), std::string::npos);
  }
  EXPECT_NE(XmlOf(folders_.Root() / "my.data" / "new.GeoPcDx").find("Copy"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_EQ(e.Document().WorkPath(), Internal(folders_.Root() / "my.data" / "new."));
  EXPECT_TRUE(e.Document().IsSaved());
  {  // a cancelled dialog writes nothing
    ui::Script script;
    script.File("");
    e.mnuItSaveAs_Click();
  }
}

TEST_F(EditorFileTest, ClearCommandsAndTexturePaths) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name", true));
  frmEditor& e = StartEditor();
  Open(e, file);
  TempFolders::WriteFile(Program() / "TempFiles" / "Editor" / "junk.txt", "x");
  // Clear Temp Files empties the editor's own work folder: the asset window's stays.
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "class66.xml", "held");
  e.mnuCTF_Click();
  EXPECT_TRUE(fs::is_directory(Program() / "TempFiles" / "Editor"));
  EXPECT_TRUE(fs::is_empty(Program() / "TempFiles" / "Editor"));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Assets" / "class66.xml"), "held");
  e.mnuClear_Click();
  EXPECT_TRUE(e.EditorText().empty());
  EXPECT_TRUE(e.Text1->text().isEmpty());
  EXPECT_FALSE(e.Document().IsModified());
  EXPECT_FALSE(e.Command7->isVisible());
  e.Text1->setText("Z:\\a\\b.tgpcdx");
  EXPECT_TRUE(e.Command7->isVisible());
  e.Text1->setText("Z:\\a\\b.bin");
  EXPECT_TRUE(e.Command7->isVisible());  // nothing hides it again
}

// ---- second window ----------------------------------------------------------------------

TEST_F(EditorFileTest, TheSecondWindowShowsAnotherFileBelowTheFirst) {
  MakeBinary(Sim() / "First.bin", SampleXml("First", true));
  MakeBinary(Sim() / "x" / "Second.proxybin", SampleXml("Second", true));
  frmEditor& e = StartEditor();
  Open(e, Sim() / "First.bin");
  const std::string first = e.EditorText();

  e.Entry("mnu2bin")->trigger();
  EXPECT_TRUE(e.SecondWindowOpen);
  EXPECT_TRUE(e.RTB2->isVisible());
  EXPECT_TRUE(e.Text3->isVisible());
  EXPECT_TRUE(e.Entry("mnuFile2")->isVisible());
  EXPECT_EQ(e.Entry("mnu2bin")->text().toStdString(), "Close 2nd Window");
  const auto box = e.Twips(e.RichTextBox1);
  const auto second = e.Twips(e.RTB2);
  EXPECT_DOUBLE_EQ(box.height, (e.Twips(e.Frame1).height - 2000) / 2);
  EXPECT_DOUBLE_EQ(second.height, box.height);
  EXPECT_DOUBLE_EQ(second.top, box.top + box.height + 50);
  EXPECT_DOUBLE_EQ(e.Twips(e.Text3).left, e.Twips(e.Text1).left);

  {
    ui::Script script;
    script.File(Internal(Sim() / "x" / "Second.proxybin"));
    e.Entry("mnuFile2")->trigger();
  }
  EXPECT_NE(e.BoxText(e.RTB2).find("Second"), std::string::npos);
  EXPECT_EQ(e.Text3->text(), paths::Display(Internal(Sim() / "x" / "Second.proxybin")));
  EXPECT_EQ(e.EditorText(), first);
  EXPECT_EQ(e.OpenFile().path, Internal(Sim() / "First.bin"));

  // A resize keeps both boxes laid out.
  e.resize(900, 700);
  EXPECT_DOUBLE_EQ(e.Twips(e.RTB2).top, e.Twips(e.RichTextBox1).top + e.Twips(e.RichTextBox1).height + 50);

  e.mnu2bin_Click();
  EXPECT_FALSE(e.RTB2->isVisible());
  EXPECT_FALSE(e.Entry("mnuFile2")->isVisible());
  EXPECT_DOUBLE_EQ(e.Twips(e.RichTextBox1).height, e.Twips(e.Frame1).height - 2000);
  e.mnu2bin_Click();
  EXPECT_NE(e.BoxText(e.RTB2).find("Second"), std::string::npos);  // contents stay

  e.Command6_Click();
  EXPECT_TRUE(e.BoxText(e.RTB2).empty());
  EXPECT_TRUE(e.EditorText().empty());
}

// ---- printing, font, edit commands ------------------------------------------------------

TEST_F(EditorFileTest, PrintingPrintsACopyAndLeavesTheTextAlone) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name", true));
  frmEditor& e = StartEditor();
  Open(e, file);
  const std::string text = e.EditorText();
  ASSERT_NE(text.find('\t'), std::string::npos);
  const fs::path pdf = folders_.Root() / "print.pdf";
  e.Printer().setOutputFormat(QPrinter::PdfFormat);
  e.Printer().setOutputFileName(QString::fromStdString(pdf.string()));
  {
    ui::Script script;
    script.Print(true);
    e.Entry("mnuPrint")->trigger();
  }
  EXPECT_EQ(e.EditorText(), text);
  EXPECT_FALSE(e.Document().IsModified());
  const std::string printed = TempFolders::ReadFile(pdf);
  EXPECT_EQ(printed.rfind("%PDF", 0), 0u);

  fs::remove(pdf);
  {  // cancelled: nothing printed, nothing changed
    ui::Script script;
    script.Print(false);
    e.mnuPrint_Click();
  }
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(e.EditorText(), text);
}

TEST_F(EditorFileTest, FontAndEditCommands) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old name", true));
  frmEditor& e = StartEditor();
  Open(e, file);

  QFont chosen("Courier New");
  chosen.setPointSize(10);
  chosen.setBold(true);
  {
    ui::Script script;
    script.Font(chosen);
    e.Command5->click();
  }
  EXPECT_EQ(EditorFontSize, " 10");
  EXPECT_TRUE(e.RichTextBox1->font().bold());
  EXPECT_EQ(e.RichTextBox1->font().pointSizeF(), 10.0);
  {
    ui::Script script;
    script.CancelFont();
    e.Command5_Click();
  }
  EXPECT_EQ(EditorFontSize, " 10");

  // Select All always selects the editor box; Copy, Delete and Paste act on the box
  // that has the input focus.
  e.RichTextBox1->setFocus();
  e.mnuSelAll_Click();
  EXPECT_EQ(e.RichTextBox1->SelectionStart(), 0);
  EXPECT_EQ(e.RichTextBox1->SelectionEnd(), e.RichTextBox1->Length());
  const int at = static_cast<int>(e.EditorText().find("Old name"));
  e.RichTextBox1->Select(at, at + 3);
  e.mnuCopy_Click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Old");
  e.mnuDelete_Click();
  EXPECT_NE(e.EditorText().find("> name<"), std::string::npos);
  e.mnuPaste_Click();
  EXPECT_NE(e.EditorText().find(">Old name<"), std::string::npos);
  e.RichTextBox1->Select(at, at + 3);
  e.mnuCut_Click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Old");
  EXPECT_NE(e.EditorText().find("> name<"), std::string::npos);
  EXPECT_TRUE(e.Document().IsModified());

  // A right-button press in either box shows the right-click menu; with the second
  // window open a press in the editor box moves the second box's caret alongside.
  auto press = [](TextBox* box, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), box->viewport()->mapToGlobal(QPointF(at)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &event);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), box->viewport()->mapToGlobal(QPointF(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &release);
  };
  press(e.RichTextBox1, Qt::RightButton, QPoint(5, 5));
  EXPECT_TRUE(e.mnuPop1->isVisible());
  e.mnuPop1->hide();
  e.mnu2bin_Click();
  e.SetBoxText(e.RTB2, SampleXml("Second box", true));
  const int thirdLine = static_cast<int>(e.RichTextBox1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2L));
  const QPoint second = e.RichTextBox1->PointOf(thirdLine + 2);
  press(e.RichTextBox1, Qt::LeftButton, second);
  EXPECT_EQ(e.RTB2->Caret(), e.RichTextBox1->PositionAt(second));
  EXPECT_GT(e.RTB2->Caret(), thirdLine);
  press(e.RTB2, Qt::RightButton, QPoint(5, 5));
  EXPECT_TRUE(e.mnuPop1->isVisible());
  e.mnuPop1->hide();
}

// ---- working copies never stand in for another file ---------------------------------------

TEST_F(EditorFileTest, AWorkingCopyLeftByAnotherFileIsNeverShownOrSavedInItsPlace) {
  // Files from archives are often read-only; their working copies are too.
  const fs::path first = Sim() / "A" / "Engine.bin";
  const fs::path second = Sim() / "B" / "engine.bin";
  MakeBinary(first, SampleXml("First engine", true));
  MakeBinary(second, SampleXml("Second engine", true));
  const std::string secondOriginal = TempFolders::ReadFile(second);
  fs::permissions(first, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(folders_.Root() / "spare");
  frmEditor& e = StartEditor();
  GiveTreeToUnprivilegedUser(folders_.Root());
  {
    ReadOnlyFolder unprivileged(folders_.Root() / "spare");
    Open(e, first);
    ASSERT_NE(e.EditorText().find("First engine"), std::string::npos);
    Open(e, second);
  }
  EXPECT_NE(e.EditorText().find("Second engine"), std::string::npos);
  EXPECT_EQ(e.EditorText().find("First engine"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(second), secondOriginal);

  // A file that is gone by the time it is opened without a dialog is reported, and the
  // working copy of the file shown before never passes for it.
  const std::string shown = e.EditorText();
  {
    ui::Script script;
    // Its date and its copy each fail; with no copy nothing is converted.
    script.Answer(ui::vbOK, "File not found").Answer(ui::vbOK, "File not found");
    e.OpenSimulatorFile(Internal(Sim() / "C" / "Engine.bin"));
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(e.EditorText(), shown);
  EXPECT_EQ(e.OpenFile().path, Internal(second));
  EXPECT_FALSE(fs::exists(Sim() / "C"));
}

TEST_F(EditorFileTest, SaveAsNeverLosesAFileAlreadyInThePlaceChosen) {
  const fs::path file = Sim() / "Thing.XSec";
  MakeBinary(file, SampleXml("Geo", true));
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "Geo", "Copy");
  // The folder chosen already holds a user's new.bin and new.XSec.
  const fs::path folder = folders_.Root() / "out";
  TempFolders::WriteFile(folder / "new.bin", "a user's own file");
  MakeBinary(folder / "new.XSec", SampleXml("Earlier", true));
  const std::string earlier = TempFolders::ReadFile(folder / "new.XSec");
  {
    ui::Script script;
    script.File(Internal(folder / "new.xml")).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(XmlOf(folder / "new.XSec"), SampleXml("Copy", true));
  EXPECT_EQ(TempFolders::ReadFile(folder / "new.XSec.bak"), earlier);
  EXPECT_EQ(TempFolders::ReadFile(folder / "new.bin"), "a user's own file");
  EXPECT_FALSE(fs::exists(folder / "new.xml"));  // the XML work file stays in TempFiles

  // A later save of the open file refreshes the saved copy and still leaves new.bin alone.
  Edit(e, "Copy", "Again");
  e.mnuSaveRS_Click();
  EXPECT_EQ(XmlOf(file), SampleXml("Again", true));
  EXPECT_EQ(XmlOf(folder / "new.XSec"), SampleXml("Again", true));
  EXPECT_EQ(TempFolders::ReadFile(folder / "new.bin"), "a user's own file");
  EXPECT_EQ(TempFolders::ReadFile(folder / "new.XSec.bak"), earlier);

  // Saved as a name beside the open file, the open file is kept as its backup.
  Open(e, Sim() / "Thing.XSec");
  const std::string before = TempFolders::ReadFile(file);
  Edit(e, "Again", "Beside");
  {
    ui::Script script;
    script.File(Internal(Sim() / "Thing.xml")).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
  }
  EXPECT_EQ(XmlOf(file), SampleXml("Beside", true));
  EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak1"), before);
}

TEST_F(EditorFileTest, SaveAsConvertsOnlyTheTextShownNeverAnOlderFileOfThatName) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Shown", true));
  frmEditor& e = StartEditor();
  Open(e, file);
  // The XML file chosen is an older one, read-only for this user: it is neither
  // converted in place of the text shown nor touched (the work file is in TempFiles).
  const fs::path folder = folders_.Root() / "out";
  TempFolders::WriteFile(folder / "new.xml", SampleXml("Older", true));
  fs::permissions(folder / "new.xml", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(folders_.Root() / "spare");
  GiveTreeToUnprivilegedUser(folders_.Root());
  {
    ReadOnlyFolder unprivileged(folders_.Root() / "spare");
    ui::Script script;
    script.File(Internal(folder / "new.xml")).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(XmlOf(folder / "new.bin"), SampleXml("Shown", true));
  EXPECT_EQ(TempFolders::ReadFile(folder / "new.xml"), SampleXml("Older", true));
  EXPECT_TRUE(e.Document().IsSaved());
}

TEST_F(EditorFileTest, AnXmlFileThatCannotBeCopiedNeverShowsAnEarlierWorkingCopy) {
  // An earlier run left a working copy of another file named Route.xml, and TempFiles
  // cannot be changed by this user (a shared installation).
  TempFolders::WriteFile(Program() / "TempFiles" / "Editor" / "Route.xml", SampleXml("Some other route", true));
  const fs::path file = Sim() / "Routes" / "Route.xml";
  TempFolders::WriteFile(file, SampleXml("This route", true));
  frmEditor& e = StartEditor();
  {
    ReadOnlyFolder locked(Program() / "TempFiles" / "Editor");
    ui::Script script;
    // The old copy cannot be removed: reported once, and nothing is copied or read.
    script.File(Internal(file)).Answer(ui::vbOK, "Path/File access error");
    e.mnuXML_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(e.EditorText().find("Some other route"), std::string::npos);
  EXPECT_EQ(e.OpenFile().path, "");
  EXPECT_EQ(TempFolders::ReadFile(file), SampleXml("This route", true));
}

TEST_F(EditorFileTest, ClearingTempFilesNeverReachesThroughALinkIntoTheUsersFiles) {
  frmEditor& e = StartEditor();
  // TempFiles is a link to a folder of the user's: the files it points at are not the
  // program's to delete, neither by Clear Temp Files nor at shutdown.
  TempFolders::WriteFile(folders_.Root() / "Mine" / "Route.bin", "mine");
  TempFolders::WriteFile(folders_.Root() / "Mine" / "Editor" / "Route.xml", "mine too");
  fs::remove_all(Program() / "TempFiles");
  fs::create_directory_symlink(folders_.Root() / "Mine", Program() / "TempFiles");
  e.mnuCTF_Click();
  int cancel = 0;
  e.Form_Unload(cancel);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "Mine" / "Route.bin"), "mine");
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "Mine" / "Editor" / "Route.xml"), "mine too");
}

TEST_F(EditorFileTest, SavingAfterSaveAsBesideTheOpenFileKeepsEachVersion) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("First", true));
  const std::string first = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "First", "Second");
  {
    ui::Script script;
    script.File(Internal(Sim() / "Loco.xml")).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
  }
  const std::string second = TempFolders::ReadFile(file);
  EXPECT_EQ(XmlOf(file), SampleXml("Second", true));
  EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak"), first);
  // The save writes at the Save As place, which is the open file's own: it is replaced
  // once, through its backup, and reported as saved.
  Edit(e, "Second", "Third");
  e.mnuSaveRS_Click();
  EXPECT_EQ(XmlOf(file), SampleXml("Third", true));
  EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak1"), second);
  EXPECT_EQ(e.PanelText(3).rfind("Finished at ", 0), 0u);
}

namespace {

// A scenario in the simulator's binary format holding every kind of record.
const char* kRealScenario =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\" d:id=\"38462304\">\r\n"
    "\t<Record>\r\n"
    "\t\t<cDynamicEntity d:id=\"1001\">\r\n"
    "\t\t\t<Name d:type=\"cDeltaString\">Freight &amp; more</Name>\r\n"
    "\t\t\t<Flipped d:type=\"bool\">0</Flipped>\r\n"
    "\t\t\t<Height d:type=\"sFloat32\" d:alt_encoding=\"000000A01A576540\" d:precision=\"string\">170.722</Height>\r\n"
    "\t\t\t<Count d:type=\"sUInt64\">5631772781669302323</Count>\r\n"
    "\t\t\t<RXAxis d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">0.9657443 0.0000000 -0.2594957 0.0000000</RXAxis>\r\n"
    "\t\t\t<Driver>\r\n"
    "\t\t\t\t<d:nil/>\r\n"
    "\t\t\t</Driver>\r\n"
    "\t\t\t<Target d:type=\"ref\">1001</Target>\r\n"
    "\t\t\t<d:blob d:size=\"4\">00FF0180</d:blob>\r\n"
    "\t\t\t<Network-cTrackFollower/>\r\n"
    "\t\t\t<e d:type=\"cDeltaString\"></e>\r\n"
    "\t\t</cDynamicEntity>\r\n"
    "\t</Record>\r\n"
    "</cRecordSet>\r\n";

}  // namespace

class RealFormatEditorTest : public EditorFileTest, public ::testing::WithParamInterface<const char*> {};

// The editor opens, edits and saves a real-format scenario with the built-in converter
// (no converter program needed) and with the converter program selected.
TEST_P(RealFormatEditorTest, OpensEditsAndSavesARealFormatScenario) {
  const bool program = std::string(GetParam()) == "Wine";
  const fs::path file = Sim() / "Content" / "Routes" / "r1" / "Scenarios" / "s1" / "Scenario.bin";
  const std::string original = serz::Encode(kRealScenario);
  TempFolders::WriteFile(file, original);
  // The program converter logs every run; the built-in one needs no program at all.
  fs::remove(Program() / "serz.exe");
  if (program) {
    TempFolders::WriteFile(Program() / "serz.exe",
                           "#!/bin/sh\necho run >> \"" + (Program() / "runs.log").string() + "\"\nexec \"" +
                               (fs::path(VELDANE_PROGRAM_DIR) / "serz.exe").string() + "\" \"$@\"\n");
    fs::permissions(Program() / "serz.exe", fs::perms::owner_all);
  }
  frmEditor& e = StartEditor();
  ConverterChoice = GetParam();
  Open(e, file);
  EXPECT_EQ(e.EditorText(), kRealScenario);

  Edit(e, "Freight &amp; more", "Freight &amp; less");
  e.Entry("mnuSaveRS")->trigger();
  EXPECT_TRUE(e.Document().IsSaved());
  EXPECT_EQ(TempFolders::ReadFile(fs::path(file.string() + ".bak")), original);
  std::string edited = kRealScenario;
  edited.replace(edited.find("more"), 4, "less");
  EXPECT_EQ(TempFolders::ReadFile(file), serz::Encode(edited));
  EXPECT_EQ(serz::Decode(TempFolders::ReadFile(file)), edited);
  EXPECT_EQ(fs::exists(Program() / "runs.log"), program);
  if (program) {
    EXPECT_EQ(TempFolders::ReadFile(Program() / "runs.log"), "run\nrun\nrun\n");  // open, save, the saved binary read back
  }
}

INSTANTIATE_TEST_SUITE_P(Converters, RealFormatEditorTest, ::testing::Values("Native", "Wine"));

// A scenario begins with a control record its XML cannot show: the editor's save puts
// it back, so the saved file differs from the one opened in the edited value alone, and
// so does a Save As of the same text. The next file opened is saved with what it had.
TEST_F(EditorFileTest, ASaveKeepsTheControlRecordTheFileWasReadWith) {
  const fs::path file = Sim() / "Content" / "Routes" / "r1" / "Scenarios" / "s1" / "Scenario.bin";
  const serz::Kept kept{std::string("\x00\x84\x06\x00\x00", 5)};
  const std::string original = serz::Encode(kRealScenario, kept);
  TempFolders::WriteFile(file, original);
  frmEditor& e = StartEditor();
  Open(e, file);
  ASSERT_EQ(e.EditorText(), kRealScenario);
  Edit(e, "<Flipped d:type=\"bool\">0<", "<Flipped d:type=\"bool\">1<");
  e.Entry("mnuSaveRS")->trigger();
  ASSERT_TRUE(e.Document().IsSaved());
  const std::string saved = TempFolders::ReadFile(file);
  ASSERT_EQ(saved.size(), original.size());
  size_t differing = 0;
  for (size_t i = 0; i < saved.size(); ++i) differing += saved[i] != original[i];
  EXPECT_EQ(differing, 1u) << "only the flipped value's byte";
  EXPECT_EQ(saved, serz::Encode(e.EditorText(), kept));
  EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak"), original);
  {
    ui::Script script;
    script.File(Internal(Sim() / "Copy.xml")).Answer(ui::vbOK, "Your file has been saved as:-");
    e.mnuItSaveAs_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Copy.bin"), saved);

  // A file without the record is saved without one, whatever was open before.
  const fs::path plain = Sim() / "Plain.bin";
  MakeBinary(plain, SampleXml("Plain"));
  Open(e, plain);
  Edit(e, "Plain", "Plainer");
  e.Entry("mnuSaveRS")->trigger();
  EXPECT_EQ(TempFolders::ReadFile(plain), serz::Encode(SampleXml("Plainer")));
}

// A simulator file holding what its text cannot say (a name with '-', a bool byte 0x2D,
// singles that seven decimals do not pin down, two rows of them reading the same, a
// control record) opens, and an unchanged save gives back every byte; an edit changes
// the bytes of the value edited alone.
TEST_F(EditorFileTest, AnUnchangedSaveGivesBackEveryByteAndAnEditOnlyItsOwn) {
  const fs::path file = Sim() / "Content" / "Routes" / "r1" / "Scenarios" / "s1" / "InitialSave.bin";
  const std::string original = keptbytes::Binary(
      "<cRecordSet d:id=\"1\"><Record>" + keptbytes::BlockXml() +
          "<SaveName d:type=\"cDeltaString\">Freight</SaveName></Record></cRecordSet>",
      std::string("\x00\x84\x06\x00\x00", 5));
  TempFolders::WriteFile(file, original);
  frmEditor& e = StartEditor();
  Open(e, file);
  ASSERT_NE(e.EditorText().find("<" + std::string(keptbytes::kName) + ">"), std::string::npos) << e.EditorText();
  e.mnuSaveRS_Click();
  ASSERT_TRUE(fs::exists(file.string() + ".bak")) << "saved";
  EXPECT_EQ(TempFolders::ReadFile(file), original);

  Edit(e, ">Freight<", ">Frieght<");
  e.mnuSaveRS_Click();
  EXPECT_EQ(keptbytes::Differing(TempFolders::ReadFile(file), original), 2) << "the two letters swapped";
}

// A file the converter cannot read is an expected failure: the user reads the
// conversion message naming the file, the editor keeps what it showed, and nothing is
// written to the error log.
TEST_F(EditorFileTest, AFileTheConverterCannotReadIsExplainedAndLeavesTheEditorAsItWas) {
  const fs::path good = Sim() / "Good.bin";
  MakeBinary(good, SampleXml("Good file"));
  const std::string whole = TempFolders::ReadFile(good);
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"Notes.bin", "plain text, not a serialised file\r\n"},
      {"Picture.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"Random.GeoPcDx", std::string("\x13\xF7\x00\x9C\x42\xEE\x01\x7F\xA0\x55", 10)},
      {"Empty.bin", ""},
      {"Truncated.bin", whole.substr(0, whole.size() / 2)},
  };
  frmEditor& e = StartEditor();
  Open(e, good);
  Edit(e, "Good file", "Edited name");
  const std::string shown = e.EditorText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path bad = Sim() / c.name;
    TempFolders::WriteFile(bad, c.content);
    {
      ui::Script script;
      script.File(Internal(bad)).Answer(ui::vbOK, "Serz.exe was unable to convert this file to XML");
      e.mnuOpenRS_Click();
      ASSERT_EQ(script.Shown().size(), 2u);
      EXPECT_NE(script.Shown()[1].text.find(paths::DisplayText(Internal(bad))), std::string::npos);
      EXPECT_EQ(script.Shown()[1].text.find("Error: #"), std::string::npos);
      EXPECT_EQ(script.Shown()[1].style, ui::vbCritical + ui::vbOKOnly);
    }
    EXPECT_EQ(e.EditorText(), shown);
    EXPECT_EQ(e.Text1->text(), paths::Display(Internal(good)));
    EXPECT_EQ(e.OpenFile().path, Internal(good));
    EXPECT_EQ(TempFolders::ReadFile(bad), c.content);
  }
  EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
}

// An XML text file chosen in "Open TS 2019 File" is opened as the XML opener opens it.
TEST_F(EditorFileTest, AnXmlFileChosenInTheSimulatorFileOpenerOpensAsXmlText) {
  const fs::path xml = Sim() / "Plain.xml";
  TempFolders::WriteFile(xml, SampleXml("Plain text file"));
  frmEditor& e = StartEditor();
  Open(e, xml);
  EXPECT_EQ(e.EditorText(), SampleXml("Plain text file"));
  EXPECT_EQ(e.Text1->text(), paths::Display(Internal(xml)));
  EXPECT_FALSE(e.Entry("mnuSaveRS")->isEnabled());
  EXPECT_TRUE(e.Entry("mnuSavexml")->isEnabled());
  EXPECT_FALSE(e.OpenFile().converted);
  EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
}

// The save dialogs start where the user's files are, never in TempFiles (emptied when the
// program ends): "Save .xml file" proposes the open XML file itself.
TEST_F(EditorFileTest, SaveDialogsStartBesideTheOpenFile) {
  const fs::path xml = Sim() / "Data" / "Plain.xml";
  TempFolders::WriteFile(xml, SampleXml("Plain"));
  frmEditor& e = StartEditor();
  {
    ui::Script script;
    script.File("");
    e.mnuSaveAs_Click();
    EXPECT_EQ(script.Shown().at(0).start, Internal(Sim())) << "nothing open: the simulator folder";
  }
  {
    ui::Script script;
    script.File(Internal(xml));
    e.mnuXML_Click();
  }
  Edit(e, "Plain", "Changed");
  {
    ui::Script script;
    script.File(Internal(xml));  // accepted as proposed: saved in place
    e.mnuSavexml_Click();
    EXPECT_EQ(script.Shown().at(0).start, Internal(xml));
  }
  EXPECT_EQ(TempFolders::ReadFile(xml), SampleXml("Changed"));
  {
    ui::Script script;
    script.File("").File("");
    e.mnuSaveAs_Click();
    e.mnuItSaveAs_Click();
    EXPECT_EQ(script.Shown().at(0).start, Internal(Sim() / "Data"));
    EXPECT_EQ(script.Shown().at(1).start, Internal(Sim() / "Data"));
  }
}

// A save that could not write the file leaves the text marked edited, so the next open
// still warns: an existing file that may not be written, and a new one in a folder that
// may not be written to.
TEST_F(EditorFileTest, ASaveThatWroteNothingLeavesTheEditUnsaved) {
  const fs::path xml = Sim() / "Locked" / "Plain.xml";
  TempFolders::WriteFile(xml, SampleXml("Plain"));
  TempFolders::WriteFile(Sim() / "Other.xml", SampleXml("Other"));
  WarnIfNotSaved = true;
  frmEditor& e = StartEditor();
  {
    ui::Script script;
    script.File(Internal(xml));
    e.mnuXML_Click();
  }
  Edit(e, "Plain", "Changed");
  fs::permissions(xml, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  GiveTreeToUnprivilegedUser(Sim());
  for (const fs::path& target : {xml, Sim() / "Locked" / "New.xml"}) {
    ReadOnlyFolder locked(Sim() / "Locked");
    ui::Script script;
    script.File(Internal(target)).Answer(ui::vbOK, "Permission denied");
    e.mnuSavexml_Click();
    EXPECT_EQ(script.Remaining(), 0u) << target;
    EXPECT_TRUE(e.Document().IsModified()) << target;
  }
  EXPECT_EQ(TempFolders::ReadFile(xml), SampleXml("Plain"));
  EXPECT_FALSE(fs::exists(Sim() / "Locked" / "New.xml"));
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You edited a file");
    e.mnuXML_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_NE(e.EditorText().find("Changed"), std::string::npos);
}

// A save into a folder that may not be written to names the file and the system's
// reason, and the status bar ends on the outcome rather than on the stage it reached.
TEST_F(EditorFileTest, AFailedSaveNamesTheFileAndTheReason) {
  const fs::path file = Sim() / "Locked" / "Loco.bin";
  MakeBinary(file, SampleXml("Old name"));
  const std::string original = TempFolders::ReadFile(file);
  frmEditor& e = StartEditor();
  Open(e, file);
  Edit(e, "Old name", "New name");
  GiveTreeToUnprivilegedUser(folders_.Root());
  {
    ReadOnlyFolder locked(Sim() / "Locked");
    ui::Script script;
    script.Answer(ui::vbOK, paths::Display(Internal(file)).toStdString());
    e.mnuSaveRS_Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].text.find("Permission denied"), std::string::npos) << script.Shown()[0].text;
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_EQ(e.PanelText(3), "Not saved: " + paths::Display(Internal(file)).toStdString());
  EXPECT_TRUE(e.Document().IsModified());
}
