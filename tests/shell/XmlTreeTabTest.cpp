/*
 * Drives an XmlTreeTab through real widgets, calling its handlers as the window would, and checks
 * that the view's items, the node tree, the detail boxes and the window caption agree. Each test
 * builds a TreeFixture, whose Open writes a working copy into a temporary program folder and has
 * the tab load it. Items and nodes are matched by keys such as "nod3", numbered in document order
 * from 1. Searches and messages block in modal dialogs, so their answers are prepared before the
 * call: timers press the found dialog's buttons, and ui::Script holds the replies to message
 * boxes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <deque>

#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "shell/ShellShared.h"
#include "shell/XmlTreeTab.h"
#include "shell/dlgFind.h"
#include "support/TempFolders.h"
#include "support/XmlTreeControls.h"

namespace {

// Seven elements, so the keys run nod1 cRecordSet, nod2 Record, nod3 cEntity, nod4 Name, nod5
// cEntity, nod6 Name, nod7 Wagons. The tests name these keys directly, so an element added in the
// middle shifts the ones after it.
const char* kFixture =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
    "\t<Record>\r\n"
    "\t\t<cEntity d:id=\"11\" Name=\"first\">\r\n"
    "\t\t\t<Name>Wagon one</Name>\r\n"
    "\t\t</cEntity>\r\n"
    "\t\t<cEntity d:id=\"12\">\r\n"
    "\t\t\t<Name>Coach</Name>\r\n"
    "\t\t</cEntity>\r\n"
    "\t\t<Wagons>wagon two</Wagons>\r\n"
    "\t</Record>\r\n"
    "</cRecordSet>\r\n";

// Answers each found dialog in turn: true presses "&Continue", false "&OK".
class FindDialogAnswers {
 public:
  // The search call does not return while its dialog is open, so the answer has to come from a
  // timer that fires inside the dialog's own event loop.
  explicit FindDialogAnswers(std::deque<bool> continues) : continues_(std::move(continues)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A tick that finds no modal dialog, or one of another type, does nothing, and the next tick
      // looks again.
      auto* dialog = dynamic_cast<dlgFind*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      ++shown_;
      // With no answer left the test is marked failed, but OK is still pressed, since the search
      // would otherwise wait for ever.
      if (continues_.empty()) {
        ADD_FAILURE() << "an unexpected found dialog";
        dialog->OKButton->click();
        return;
      }
      const bool goOn = continues_.front();
      continues_.pop_front();
      (goOn ? dialog->FindButton : dialog->OKButton)->click();
    });
    timer_.start(5);
  }
  // Answers left over mean fewer dialogs than expected. The check runs as the object goes out of
  // scope, so the search must be called inside the same block.
  ~FindDialogAnswers() { EXPECT_TRUE(continues_.empty()) << continues_.size() << " answers left"; }
  int Shown() const { return shown_; }

 private:
  std::deque<bool> continues_;
  QTimer timer_;
  int shown_ = 0;
};

// Holds what one test needs. The program folder is set before the tab is made, and the folders are
// declared first so that they are destroyed after the window.
struct TreeFixture {
  TreeFixture() {
    paths::SetProgramFolder(folders.Program());
    window.setWindowTitle("Veldane");
    c = MakeXmlTreeControls(window);
    tab = new XmlTreeTab(c);
  }
  // Writes the working copy of a file with this stem and shows the tree page.
  void Open(const std::string& xml, const std::string& stem = "Scenario.") {
    // The stem carries its trailing dot, so "Scenario." gives Scenario.xml.
    TempFolders::WriteFile(folders.ProgramNative() / "TempFiles" / "Editor" / (stem + "xml"), xml);
    // ShowTreePage reads the file only while this flag is false, and sets it to true itself.
    // Clearing it here forces a fresh read.
    treeBuilt = false;
    tab->ShowTreePage(treeBuilt, stem);
  }
  // Walks the items, which count from 1, and returns an invalid index when no item has the key.
  QModelIndex ByKey(const std::string& key) {
    for (long i = 1; i <= tab->ItemCount(); ++i) {
      if (XmlTreeTab::ItemKey(tab->Item(i)) == key) return tab->Item(i);
    }
    return {};
  }
  // What the tree view shows at the top level.
  int TopLevelCount() { return c.trevwContents->model()->rowCount(); }
  // The keys come in item order, so tests can compare them with a list in document order.
  std::vector<std::string> Bold() {
    std::vector<std::string> keys;
    for (long i = 1; i <= tab->ItemCount(); ++i) {
      if (XmlTreeTab::ItemBold(tab->Item(i))) keys.push_back(XmlTreeTab::ItemKey(tab->Item(i)));
    }
    return keys;
  }
  // This is the view's current item, which is held apart from the tab's SelectedNode; some tests
  // check both to see that they moved together. Empty when nothing is current.
  std::string Current() {
    const QModelIndex item = c.trevwContents->currentIndex();
    return item.isValid() ? XmlTreeTab::ItemKey(item) : "";
  }

  TempFolders folders;
  QWidget window;
  XmlTreeControls c;
  XmlTreeTab* tab = nullptr;
  bool treeBuilt = false;
};

}  // namespace

TEST(XmlTreeTab, TheTreeShowsOneItemPerElementKeyedAsItsNode) {
  TreeFixture f;
  f.Open(kFixture);
  EXPECT_TRUE(f.treeBuilt);
  ASSERT_EQ(f.tab->ItemCount(), 7);
  ASSERT_EQ(f.TopLevelCount(), 1);
  QAbstractItemModel* model = f.c.trevwContents->model();
  const QModelIndex top = model->index(0, 0);
  EXPECT_EQ(XmlTreeTab::ItemKey(top), "nod1");
  EXPECT_EQ(top.data().toString(), "cRecordSet");
  EXPECT_TRUE(f.c.trevwContents->isExpanded(top));
  // Only the top item starts opened; Record below it stays closed.
  EXPECT_FALSE(f.c.trevwContents->isExpanded(model->index(0, 0, top)));
  const char* labels[] = {"cRecordSet", "Record", "cEntity", "Name", "cEntity", "Name", "Wagons"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(f.tab->Item(i + 1).data().toString(), labels[i]);
    EXPECT_EQ(XmlTreeTab::ItemKey(f.tab->Item(i + 1)), "nod" + std::to_string(i + 1));
  }
  EXPECT_EQ(f.tab->TreeFilePath, f.folders.Program() + "\\TempFiles\\Editor\\Scenario.xml");

  // Showing the page again does not read the file again.
  TempFolders::WriteFile(f.folders.ProgramNative() / "TempFiles" / "Editor" / "Scenario.xml", "<x/>");
  // The flag is still true from Open, so the seven items stay. A second read would leave one item,
  // for the new file's single element.
  f.tab->ShowTreePage(f.treeBuilt, "Scenario.");
  EXPECT_EQ(f.tab->ItemCount(), 7);
}

TEST(XmlTreeTab, ClickingAnItemShowsItsAttributesAndCharacters) {
  TreeFixture f;
  f.Open(kFixture);
  f.tab->trevwContents_NodeClick(f.ByKey("nod3"));
  EXPECT_EQ(f.tab->SelectedNode->NodeKey(), "nod3");
  ASSERT_EQ(f.c.lstAttributes->count(), 2);
  EXPECT_EQ(f.c.lstAttributes->item(0)->text(), "d:id");
  EXPECT_EQ(f.c.lstAttributes->item(1)->text(), "Name");
  // No attribute row is chosen yet, so there is no value to edit.
  EXPECT_FALSE(f.c.txtAttributeValue->isEnabled());
  EXPECT_TRUE(f.c.txtCharacters->isEnabled());
  f.c.lstAttributes->setCurrentRow(1);
  EXPECT_EQ(f.c.txtAttributeValue->text(), "first");
  EXPECT_TRUE(f.c.txtAttributeValue->isEnabled());
  EXPECT_EQ(f.window.windowTitle(), "Veldane");  // the program's own filling is no edit

  f.tab->trevwContents_NodeClick(f.ByKey("nod4"));
  EXPECT_EQ(f.c.txtCharacters->toPlainText(), "Wagon one");
  EXPECT_EQ(f.c.lstAttributes->count(), 0);
  EXPECT_FALSE(f.c.txtAttributeValue->isEnabled());
}

TEST(XmlTreeTab, EditsChangeOnlyTheModelAndMarkTheCaptionOnce) {
  TreeFixture f;
  f.Open(kFixture);
  const std::string before = TempFolders::ReadFile(f.folders.ProgramNative() / "TempFiles" / "Editor" / "Scenario.xml");
  const QModelIndex item = f.ByKey("nod3");
  QAbstractItemModel* model = f.c.trevwContents->model();
  f.tab->trevwContents_NodeClick(item);
  {
    // The answer must be in place before setData, because the message appears during that call.
    // The block ends the script before the edits that should raise no message.
    ui::Script script;
    script.Answer(ui::vbOK, "Node names cannot have spaces!");
    EXPECT_FALSE(model->setData(item, "bad name"));
    EXPECT_EQ(script.Shown().at(0).title, "Invalid character");
  }
  EXPECT_EQ(item.data().toString(), "cEntity");
  EXPECT_EQ(f.tab->SelectedNode->NodeName(), "cEntity");
  EXPECT_EQ(f.window.windowTitle(), "Veldane");

  // The accepted name has to reach both the node and the item's label, while the refused one above
  // changed neither.
  EXPECT_TRUE(model->setData(item, "cOther"));
  EXPECT_EQ(f.tab->SelectedNode->NodeName(), "cOther");
  EXPECT_EQ(item.data().toString(), "cOther");
  f.c.lstAttributes->setCurrentRow(0);
  f.c.txtAttributeValue->setText("99");
  f.c.txtCharacters->setPlainText("new text");
  // Attributes count from 1 and list rows from 0, so row 0 is Item(1), the d:id attribute.
  EXPECT_EQ(f.tab->SelectedNode->NodeAttributes()->Item(1)->AttribValue(), "99");
  EXPECT_EQ(f.tab->SelectedNode->NodeCharacters(), "new text");
  // Three edits were made, to the name, an attribute and the characters, yet the caption gains a
  // single "*".
  EXPECT_EQ(f.window.windowTitle(), "Veldane*");
  EXPECT_EQ(TempFolders::ReadFile(f.folders.ProgramNative() / "TempFiles" / "Editor" / "Scenario.xml"), before);

  // A new file forgets the tree, empties the boxes and takes the "*" away.
  f.tab->ClearCurrentFile("Z:\\x.bin");
  EXPECT_EQ(f.tab->ItemCount(), 0);
  EXPECT_EQ(f.window.windowTitle(), "XML File Editor - ");
  EXPECT_TRUE(f.c.txtCharacters->toPlainText().isEmpty());
  EXPECT_FALSE(f.c.fraAttribs->isEnabled());
  EXPECT_EQ(f.tab->TreeFilePath, "Z:\\x.bin");
  EXPECT_EQ(f.tab->TreeParser->DocumentNode()->ChildCount(), 0);
}

TEST(XmlTreeTab, TheViewsRowsFollowTheNodeTree) {
  TreeFixture f;
  f.Open(kFixture);
  QAbstractItemModel* model = f.c.trevwContents->model();
  for (long i = 1; i <= f.tab->ItemCount(); ++i) {
    const QModelIndex item = f.tab->Item(i);
    f.tab->SelectNode("nod" + std::to_string(i));
    ASSERT_EQ(f.tab->SelectedNode->NodeKey(), "nod" + std::to_string(i));
    EXPECT_EQ(model->rowCount(item), f.tab->SelectedNode->ChildCount()) << i;
    // Each item is the row of its parent that holds the same element.
    const QModelIndex parent = model->parent(item);
    // Going up to the parent and back down by row must give the same index, or the view would lose
    // its place.
    EXPECT_EQ(model->index(item.row(), 0, parent), item) << i;
    // Item 1 has no parent item in the view, so the comparison with the parent node starts at item
    // 2.
    if (i > 1) {
      const auto parentNode = f.tab->SelectedNode->ParentNode();
      EXPECT_EQ(XmlTreeTab::ItemKey(parent), parentNode->NodeKey()) << i;
      // Child nodes count from 1 and rows from 0: nod7 is row 2 under Record and so its Item(3).
      EXPECT_EQ(parentNode->ChildNodes()->Item(item.row() + 1), f.tab->SelectedNode) << i;
    }
  }
  EXPECT_EQ(model->index(1, 0), QModelIndex());
  // One past the seven items raises an error instead of giving an invalid index.
  EXPECT_THROW(f.tab->Item(8), RuntimeError);
}

TEST(XmlTreeTab, EditingAnItemNotClickedRenamesThatItemsElement) {
  TreeFixture f;
  f.Open(kFixture);
  f.tab->trevwContents_NodeClick(f.ByKey("nod3"));
  const QModelIndex other = f.ByKey("nod7");
  // The edit goes to nod7 while nod3 is selected. The tab has to select the edited item first, or
  // the new name would land on nod3.
  EXPECT_TRUE(f.c.trevwContents->model()->setData(other, "Coaches"));
  EXPECT_EQ(other.data().toString(), "Coaches");
  EXPECT_EQ(f.tab->SelectedNode->NodeKey(), "nod7");
  EXPECT_EQ(f.tab->SelectedNode->NodeName(), "Coaches");
  EXPECT_EQ(f.ByKey("nod3").data().toString(), "cEntity");
  EXPECT_EQ(f.c.txtCharacters->toPlainText(), "wagon two");
  EXPECT_EQ(f.window.windowTitle(), "Veldane*");
}

TEST(XmlTreeTab, AFileThatDoesNotParseClearsTheTreeAndSaysSo) {
  TreeFixture f;
  f.Open(kFixture);
  ASSERT_EQ(f.tab->ItemCount(), 7);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "could not be built");
    // The b element is closed by the wrong tag, so parsing fails after a good tree was already
    // shown.
    f.Open("<a><b></a>", "Broken.");
  }
  // The flag is set even after a failure, so showing the page again does not repeat the message.
  EXPECT_TRUE(f.treeBuilt);
  EXPECT_EQ(f.tab->ItemCount(), 0);
  EXPECT_EQ(f.TopLevelCount(), 0);
  EXPECT_EQ(f.tab->TreeFilePath, "");
  // No working copy at all (nothing opened yet): the tree is cleared without a message.
  f.Open(kFixture);
  // Set by hand because Open would create the file whose absence is being tested.
  f.treeBuilt = false;
  f.tab->ShowTreePage(f.treeBuilt, "Missing.");
  EXPECT_EQ(f.tab->ItemCount(), 0);
  EXPECT_EQ(f.TopLevelCount(), 0);
}

TEST(XmlTreeTab, FindStopsAtTheChosenMatch) {
  TreeFixture f;
  f.Open(kFixture);
  f.c.Text2->setText("ENTITY");  // matches nod3 and nod5, ignoring case
  {
    FindDialogAnswers answers({true, false});  // Continue on the first, OK on the second
    f.tab->Command2_Click();
    EXPECT_EQ(answers.Shown(), 2);
  }
  EXPECT_EQ(f.Current(), "nod5");
  // The first match, nod3, loses its mark when the search moves on, leaving only the match where
  // it stopped.
  EXPECT_EQ(f.Bold(), std::vector<std::string>{"nod5"});
  // Closed by its title bar, the dialog ends the search as "&OK" does.
  int shown = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<dlgFind*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    ++shown;
    dialog->close();
  });
  closer.start(5);
  f.tab->Command2_Click();
  EXPECT_EQ(shown, 1);
  // A new search begins at the top again: it stops at nod3 although nod5 was current.
  EXPECT_EQ(f.Current(), "nod3");
}

TEST(XmlTreeTab, FindSaysNotFoundOnlyWhenNothingMatched) {
  TreeFixture f;
  f.Open(kFixture);
  f.c.Text2->setText("nothing like it");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Not found");
    f.tab->Command2_Click();
  }
  // Continuing past the last match ends without a message.
  f.c.Text2->setText("wagons");
  {
    // Only nod7 matches. After Continue the search runs out, and a second found dialog would be
    // reported as unexpected.
    FindDialogAnswers answers({true});
    f.tab->Command2_Click();
  }
  // Enter in the search box is Find.
  f.c.Text2->setText("Record");  // "cRecordSet", then "Record"
  {
    FindDialogAnswers answers({true, false});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent returns after the key has been handled, so the whole search is over before the
    // answers are checked.
    QApplication::sendEvent(f.c.Text2, &enter);
  }
  EXPECT_EQ(f.Current(), "nod2");
}

TEST(XmlTreeTab, FindAllMarksEveryMatchAndKeepsEarlierMarks) {
  TreeFixture f;
  f.Open(kFixture);
  f.c.Text2->setText("name");
  f.tab->Command3_Click();
  // Only element names are compared: nod3 has an attribute called Name and is not marked.
  EXPECT_EQ(f.Bold(), (std::vector<std::string>{"nod4", "nod6"}));
  EXPECT_EQ(f.Current(), "nod6");
  // The detail boxes show the item that stays selected.
  EXPECT_EQ(f.tab->SelectedNode->NodeKey(), "nod6");
  EXPECT_EQ(f.c.txtCharacters->toPlainText(), "Coach");
  f.c.Text2->setText("wagons");
  f.tab->Command3_Click();
  // Unlike Find, which leaves one bold item, Find All adds its marks to those already there.
  EXPECT_EQ(f.Bold(), (std::vector<std::string>{"nod4", "nod6", "nod7"}));
  f.c.Text2->setText("zzz");
  ui::Script script;
  script.Answer(ui::vbOK, "Not found");
  f.tab->Command3_Click();
}

TEST(XmlTreeTab, FindInTextLooksAtTheElementsCharacters) {
  TreeFixture f;
  f.Open(kFixture);
  f.c.Text2->setText("WAGON");  // "Wagon one" (nod4) and "wagon two" (nod7)
  {
    FindDialogAnswers answers({true, false});
    f.tab->Command4_Click();
  }
  EXPECT_EQ(f.Current(), "nod7");
  EXPECT_EQ(f.tab->SelectedNode->NodeKey(), "nod7");
  EXPECT_EQ(f.c.txtCharacters->toPlainText(), "wagon two");
  EXPECT_EQ(f.Bold(), std::vector<std::string>{"nod7"});
}

TEST(XmlTreeTab, SearchesRefuseTreesOfMoreThan65500Items) {
  TreeFixture f;
  std::string xml = "<r>";
  for (int i = 0; i < 330; ++i) {
    xml += "<g>";
    for (int j = 0; j < 200; ++j) xml += "<e/>";
    xml += "</g>";
  }
  xml += "</r>";
  f.Open(xml);
  // Each of the 330 groups is one g with 200 children, so 1 + 330 * 201 = 66331 items, just over
  // the limit.
  ASSERT_EQ(f.tab->ItemCount(), 1 + 330 * 201);
  // Most items are named "e", so an empty bold list shows that the searches were refused, not that
  // nothing matched.
  f.c.Text2->setText("e");
  ui::Script script;
  // One answer for each of the three searches below.
  for (int i = 0; i < 3; ++i) script.Answer(ui::vbOK, "too long for this Search");
  f.tab->Command2_Click();
  f.tab->Command3_Click();
  f.tab->Command4_Click();
  EXPECT_TRUE(f.Bold().empty());
}

TEST(XmlTreeTab, ATreeTooDeepToShowIsRefusedAndOneJustShallowEnoughOpensWhole) {
  // Builds one chain of elements, each inside the one before, so the item count equals the depth.
  const auto nested = [](int32_t levels) {
    std::string xml;
    for (int32_t i = 0; i < levels; ++i) xml += "<N>";
    for (int32_t i = 0; i < levels; ++i) xml += "</N>";
    return xml;
  };
  TreeFixture f;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "nested 100000 deep");
    f.Open(nested(100000), "Deep.");
  }
  EXPECT_EQ(f.tab->ItemCount(), 0);
  EXPECT_EQ(f.TopLevelCount(), 0);
  EXPECT_EQ(f.tab->TreeFilePath, "");

  f.Open(nested(XmlTreeTab::kDeepestShown), "Deepest.");
  ASSERT_EQ(f.tab->ItemCount(), XmlTreeTab::kDeepestShown);
  // Every branch opened, the deepest item found by its key and clicked.
  f.c.trevwContents->expandAll();
  const std::string last = "nod" + std::to_string(XmlTreeTab::kDeepestShown);
  f.tab->SelectNode(last);
  EXPECT_EQ(f.tab->SelectedNode->NodeKey(), last);
  // Clears the selection that SelectNode made, so the key checked below can come only from the
  // recursive walk.
  f.tab->SelectedNode = NewEmptyNode();
  f.tab->RecurseNodesToSelect(last, f.tab->TreeParser->DocumentNode());
  EXPECT_EQ(f.tab->SelectedNode->NodeKey(), last);
  f.c.trevwContents->scrollTo(f.tab->Item(XmlTreeTab::kDeepestShown));
  // The deepest item has no children to open, so the check is on its parent.
  EXPECT_TRUE(f.c.trevwContents->isExpanded(f.tab->Item(XmlTreeTab::kDeepestShown - 1)));

  // The search for a key by walking the tree goes as deep as any tree the builder makes.
  clsXMLParse deep;
  // Parsed outside the tab, whose tree refuses this depth, so the walk alone is tested at 100000
  // levels.
  ParseXmlTextWithReader(nested(100000), deep);
  f.tab->SelectedNode = NewEmptyNode();
  f.tab->RecurseNodesToSelect("nod100000", deep.DocumentNode());
  EXPECT_EQ(f.tab->SelectedNode->NodeKey(), "nod100000");
  // Lets go of the deep tree's node first, as deep is destroyed before the fixture that still
  // refers to it.
  f.tab->SelectedNode = NewEmptyNode();
}
