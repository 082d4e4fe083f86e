// The main window's XML tools in place: the tree tab after each kind of open, the
// Highlight XML button on the editor box, the search dialog, and the route list tab
// opening a route's file with the opener of its kind.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/Dialogs.h"
#include "shell/EditorFixture.h"
#include "shell/RouteListTab.h"
#include "shell/ShellShared.h"
#include "shell/SyntaxColouring.h"
#include "shell/XmlTreeTab.h"
#include "shell/dlgSearch.h"

namespace fs = std::filesystem;

namespace {

class EditorXmlToolsTest : public EditorTest {
 protected:
  EditorXmlToolsTest() {
    StandardProgram();
    DontAskOnExit = true;
  }
  std::vector<std::string> TreeLabels(frmEditor& e) {
    std::vector<std::string> labels;
    for (long i = 1; i <= e.TreeTab()->ItemCount(); ++i) {
      labels.push_back(XmlTreeTab::ItemText(e.TreeTab()->Item(i)));
    }
    return labels;
  }
};

using Labels = std::vector<std::string>;

}  // namespace

TEST_F(EditorXmlToolsTest, TheTreeTabReadsTheOpenFileOnceAndAnXmlOpenReadsItAtOnce) {
  frmEditor& e = StartEditor();
  const fs::path bin = Sim() / "Content" / "Routes" / "R1" / "Route.bin";
  MakeBinary(bin, SampleXml("First"));
  {
    ui::Script script;
    script.File(Internal(bin));
    e.mnuOpenRS_Click();
  }
  EXPECT_FALSE(e.TreeBuilt);
  EXPECT_EQ(e.TreeTab()->ItemCount(), 0);
  e.SSTab1->SetTab(1);
  EXPECT_TRUE(e.TreeBuilt);
  EXPECT_EQ(TreeLabels(e), (Labels{"cRecordSet", "Record", "Name"}));
  EXPECT_TRUE(e.Frame2->isVisibleTo(e.SSTab1->Page(1)));

  // Opening an XML file reads its tree at once.
  const fs::path xml = Sim() / "Content" / "Routes" / "R1" / "Other.xml";
  TempFolders::WriteFile(xml, "<a><b/><c><d/></c></a>");
  {
    ui::Script script;
    script.File(Internal(xml));
    e.mnuXML_Click();
  }
  EXPECT_EQ(TreeLabels(e), (Labels{"a", "b", "c", "d"}));
  e.TreeTab()->trevwContents_NodeClick(e.TreeTab()->Item(4));
  EXPECT_EQ(e.TreeTab()->SelectedNode->NodeKey(), "nod4");
}

TEST_F(EditorXmlToolsTest, HighlightColoursTheEditorAndTheSavedFileStaysPlainText) {
  frmEditor& e = StartEditor();
  const fs::path xml = Sim() / "Data.xml";
  TempFolders::WriteFile(xml, SampleXml("Plain"));
  {
    ui::Script script;
    script.File(Internal(xml));
    e.mnuXML_Click();
  }
  const std::string before = e.EditorText();
  e.Command1->click();
  EXPECT_EQ(e.Command1->text(), cp1252::ToQString(LanguageText(311)));
  ASSERT_NE(syntax::HighlightOf(e.RichTextBox1), nullptr);
  EXPECT_EQ(syntax::HighlightOf(e.RichTextBox1)->ColourAt(1), QColor(0, 0, 192));
  EXPECT_EQ(e.EditorText(), before);
  // Colouring is no edit: the text, its undo history and its modified state stay; the
  // modified state is still followed.
  EXPECT_FALSE(e.Document().IsModified());
  EXPECT_FALSE(e.RichTextBox1->isUndoAvailable());
  ReplaceInBox(e.RichTextBox1, "Plain", "Plain");
  EXPECT_TRUE(e.Document().IsModified());
  e.RichTextBox1->undo();
  EXPECT_FALSE(e.Document().IsModified());

  {
    ui::Script script;
    script.File(Internal(xml));
    e.mnuSavexml_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(xml), SampleXml("Plain"));
  e.Command1->click();
  EXPECT_EQ(e.Command1->text(), cp1252::ToQString(LanguageText(62)));
}

TEST_F(EditorXmlToolsTest, TheFindCommandShowsOneModelessSearchDialogOnTheEditor) {
  frmEditor& e = StartEditor();
  e.SetEditorText("alpha beta alpha");
  e.Entry("mnuFind")->trigger();
  dlgSearch* dialog = e.SearchDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  e.mnuFind_Click();
  EXPECT_EQ(e.SearchDialog(), dialog);
  dialog->Text2->setPlainText("ALPHA");
  dialog->Command4_Click();
  EXPECT_EQ(e.RichTextBox1->SelectionStart(), 0);
  dialog->Command4_Click();
  EXPECT_EQ(e.RichTextBox1->SelectionStart(), 11);
  dialog->OKButton_Click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(e.SearchDialog(), nullptr);
}

TEST_F(EditorXmlToolsTest, TheRouteListOpensARoutesFileWithTheOpenerOfItsKind) {
  frmEditor& e = StartEditor();
  TempFolders::WriteFile(Program() / "Reports" / "RouteIndex.csv", "R1,Coast Line\r\nR2,Ash Valley\r\n");
  const fs::path folder = Sim() / "Content" / "Routes" / "R1";
  MakeBinary(folder / "Scenery.bin", SampleXml("FromBinary"));
  TempFolders::WriteFile(folder / "RouteProperties.xml", SampleXml("FromXml"));
  TempFolders::WriteFile(folder / "Notes.txt", "plain notes\r\n");
  MakeBinary(folder / "Sky.TgPcDx", SampleXml("FromTexture"));

  struct Case {
    const char* file;
    const char* shows;  // text the editor shows afterwards
  };
  const Case cases[] = {{"Scenery.bin", "FromBinary"},
                        {"RouteProperties.xml", "FromXml"},
                        {"Notes.txt", "plain notes"},
                        {"Sky.TgPcDx", "FromTexture"}};
  for (const Case& c : cases) {
    e.mnuClear_Click();
    e.SSTab1->SetTab(2);
    ASSERT_EQ(e.VSFG1->Rows(), 3);
    EXPECT_EQ(e.VSFG1->TextMatrix(2, 0), "Coast Line");  // sorted by name
    e.VSFG1->Select(2, 0);
    {
      ui::Script script;
      script.File(Internal(folder / c.file));
      // A text file is no XML: the tree tab says it has no tree for it.
      if (std::string(c.file) == "Notes.txt") script.Answer(ui::vbOK, "could not be built");
      e.Command8->click();
    }
    EXPECT_EQ(e.SSTab1->Tab(), 0) << c.file;
    EXPECT_EQ(e.Document().HandedFile(), "");  // nothing waits for the next open
    EXPECT_NE(e.EditorText().find(c.shows), std::string::npos) << c.file;
  }
}
