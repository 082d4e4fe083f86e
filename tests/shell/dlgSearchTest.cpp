/*
 * Runs a dlgSearch against a TextBox and checks which range each search selects and what each
 * replacement leaves in the text. The fixture fills the global language table, loads the editor
 * and then opens the dialog on it; tests type into the dialog's boxes and call its click handlers
 * directly. Command4 is Find, Command2 Find Next, Command5 Replace and Command6 Replace All.
 * Searches report a found offset of -1 when nothing more matches, and selections are half-open
 * ranges of offsets counted from 0.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <map>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "foundation/SharedState.h"
#include "platform/widgets/TextBox.h"
#include "shell/dlgSearch.h"

namespace {

// The language table has to be filled before the dialog is made, since the captions are taken from
// it. Only the entries listed in the loop get a text.
struct SearchFixture {
  SearchFixture(const std::string& text) {
    LanguageText.ReDim(1, 634);
    for (long n : {9, 11, 304, 305, 306, 307, 308, 415}) LanguageText(n) = "Text " + std::to_string(n);
    editor.SetBytes(text);
    dialog = new dlgSearch(&editor);
  }
  // The dialog is deleted before the members go, so the editor it points to is still there. If a
  // test has already closed it, the QPointer is null and the delete does nothing.
  ~SearchFixture() { delete dialog; }
  std::pair<int, int> Selection() const { return {editor.SelectionStart(), editor.SelectionEnd()}; }
  void Caret(int at) { editor.SetCaret(at); }
  TextBox editor;
  QPointer<dlgSearch> dialog;
};

}  // namespace

TEST(dlgSearch, CaptionsComeFromTheLanguageTable) {
  SearchFixture f("x");
  EXPECT_EQ(f.dialog->windowTitle(), "Text 415");
  EXPECT_EQ(f.dialog->Command4->text(), "Text 11");
  EXPECT_EQ(f.dialog->Check1->text(), "Text 308");
}

TEST(dlgSearch, FindStartsAtTheCaretAndCyclesOnward) {
  SearchFixture f("abc xABC abc");
  f.dialog->Text2->setPlainText("ABC");
  const dlgSearch::Searched first = f.dialog->Command4_Click();  // a match at offset 0 is found
  EXPECT_EQ(f.Selection(), std::make_pair(0, 3));
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(first.found, 0);
  // Find goes on from the current selection, so the second call passes 0 to 3 and takes the ABC
  // inside xABC at 5.
  f.dialog->Command4_Click();
  EXPECT_EQ(f.Selection(), std::make_pair(5, 8));
  f.dialog->mnuNext_Click();  // F3 is Find
  EXPECT_EQ(f.Selection(), std::make_pair(9, 12));
  // The search does not wrap round to the match at 0; the last selection stays.
  EXPECT_EQ(f.dialog->Command4_Click().found, -1);  // nothing further: no change, no message
  EXPECT_EQ(f.Selection(), std::make_pair(9, 12));
}

TEST(dlgSearch, FindNextStartsOneAfterTheSelectionStart) {
  SearchFixture f("aaXa");
  f.dialog->Text2->setPlainText("a");
  // With the caret at 0 the search starts at 1, so the "a" at 0 is skipped. The next call starts
  // at 2, passes the X and finds 3.
  f.dialog->Command2_Click();
  EXPECT_EQ(f.Selection(), std::make_pair(1, 2));
  f.dialog->Command2_Click();
  EXPECT_EQ(f.Selection(), std::make_pair(3, 4));
  EXPECT_EQ(f.dialog->Command2_Click().found, -1);
  EXPECT_EQ(f.Selection(), std::make_pair(3, 4));
}

TEST(dlgSearch, WholeWordsLimitFindButNotReplaceAll) {
  SearchFixture f("concat cat Cat");
  f.dialog->Text2->setPlainText("cat");
  f.dialog->Text3->setPlainText("dog");
  f.dialog->Check1->setChecked(true);
  f.dialog->Command4_Click();
  // The "cat" that ends "concat" at 3 is passed over, because whole words are asked for.
  EXPECT_EQ(f.Selection(), std::make_pair(7, 10));
  f.dialog->Command2_Click();
  EXPECT_EQ(f.Selection(), std::make_pair(11, 14));
  f.Caret(0);
  // Replace All ignores the whole word box, so "concat" becomes "condog" as well.
  f.dialog->Command6_Click();
  EXPECT_EQ(f.editor.Bytes(), "condog dog dog");
}

TEST(dlgSearch, ReplaceAllCases) {
  struct Case {
    const char* text;
    const char* what;
    const char* with;
    const char* result;
  };
  const Case cases[] = {
      {"aaaa", "a", "b", "bbbb"},                 // adjacent matches, the first at offset 0
      {"ab ab", "ab", "abab", "abab abab"},       // a replacement holding the search text
      {"xaxA", "a", "", "xx"},                    // an empty replacement deletes
      {"Hello HELLO", "hello", "hi", "hi hi"},    // case is ignored
      {"one\ntwo\none", "one\ntwo", "1-2", "1-2\none"},  // a line break in the search text
      {"nothing", "zz", "y", "nothing"},
  };
  for (const Case& c : cases) {
    SearchFixture f(c.text);
    // Set at the end, where a search starting from the caret would find nothing.
    f.Caret(f.editor.Length());  // the caret does not matter
    f.dialog->Text2->setPlainText(c.what);
    f.dialog->Text3->setPlainText(c.with);
    const dlgSearch::Searched searched = f.dialog->Command6_Click();
    EXPECT_EQ(f.editor.Bytes(), c.result) << c.text;
    EXPECT_EQ(searched.found, -1);
    // All places at once: one undo step gives the text back.
    if (std::string(c.text) != c.result) {
      f.editor.undo();
      EXPECT_EQ(f.editor.Bytes(), c.text);
      // Nothing may be left to undo after one step. The case without a match is skipped, as it
      // makes no edit.
      EXPECT_FALSE(f.editor.isUndoAvailable()) << c.text;
    }
  }
}

TEST(dlgSearch, ReplaceChangesTheSelectionAndEmptySearchTextDoesNothing) {
  SearchFixture f("one two");
  f.editor.Select(4, 7);
  f.dialog->Text3->setPlainText("2");
  // The selection is left alone while the search box is empty, even though a replacement text is
  // given.
  f.dialog->Command5_Click();  // no search text: nothing
  EXPECT_EQ(f.editor.Bytes(), "one two");
  f.dialog->Command4_Click();
  f.dialog->Command2_Click();
  f.dialog->Command6_Click();
  EXPECT_EQ(f.editor.Bytes(), "one two");
  f.dialog->Text2->setPlainText("zzz");  // the selection is not compared with it
  // Replace puts "2" over whatever is selected, so "two" goes although the search text is "zzz".
  f.dialog->Command5_Click();
  EXPECT_EQ(f.editor.Bytes(), "one 2");
  f.dialog->Command1_Click();
  EXPECT_TRUE(f.dialog->Text2->toPlainText().isEmpty());
  EXPECT_TRUE(f.dialog->Text3->toPlainText().isEmpty());
}

TEST(dlgSearch, EnterInTheSearchBoxRunsFindAndKeepsTheLineBreak) {
  SearchFixture f("x abc\ndef abc");
  f.dialog->Text2->setPlainText("abc");
  // The line break goes in at the cursor, so the cursor has to stand behind "abc" for the box to
  // end as "abc\n".
  f.dialog->Text2->moveCursor(QTextCursor::End);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(f.dialog->Text2, &enter);
  // The search uses the text as it was before the break was added: "abc" at 2 to 5, without the
  // line end.
  EXPECT_EQ(f.Selection(), std::make_pair(2, 5));
  EXPECT_EQ(f.dialog->Text2->toPlainText(), "abc\n");
  f.Caret(0);
  f.dialog->Command4_Click();  // now the search text ends in a line break
  // The break now counts as part of the match, which makes it one longer, 2 to 6.
  EXPECT_EQ(f.Selection(), std::make_pair(2, 6));
}

// The caret stands right after the last replacement; a text shown as UTF-8 is searched
// and replaced in UTF-8, a 1252 text in 1252, ignoring the case of accented letters.
TEST(dlgSearch, ReplaceAllKeepsTheCaretAndTheTextsEncoding) {
  {
    SearchFixture f("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<n>G\xC3\xBCterzug</n>\r\n<n>x</n>\r\n");
    EXPECT_EQ(f.editor.TextEncoding(), TextBox::Encoding::Utf8);
    // The capital letter differs from the text's small one in its second UTF-8 byte, so comparing
    // bytes or folding only ASCII would miss it.
    f.dialog->Text2->setPlainText(QString::fromUtf8("G\xC3\x9CTERZUG"));
    f.dialog->Command4_Click();
    EXPECT_EQ(f.editor.SelectedBytes(), "G\xC3\xBCterzug");
    f.dialog->Text2->setPlainText(QString::fromUtf8("g\xC3\xBCterzug"));
    // The replacement's plain line feed is written as CR LF, as the expected text shows.
    f.dialog->Text3->setPlainText(QString::fromUtf8("Caf\xC3\xA9\nwagen"));
    f.Caret(0);
    f.dialog->Command6_Click();
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<n>Caf\xC3\xA9\r\nwagen</n>\r\n<n>x</n>\r\n";
    EXPECT_EQ(f.editor.Bytes(), expected);
    // The first "</n>" follows the replacement directly, so its byte offset is where the caret
    // should be.
    EXPECT_EQ(f.editor.Caret(), static_cast<int>(expected.find("</n>")));
  }
  {
    SearchFixture f("caf\xE9 CAF\xC9 cafe");
    EXPECT_EQ(f.editor.TextEncoding(), TextBox::Encoding::Cp1252);
    f.dialog->Text2->setPlainText(QString::fromUtf8("Caf\xC3\xA9"));
    f.dialog->Text3->setPlainText("tea");
    f.dialog->Command6_Click();
    // Both accented spellings are replaced, but "cafe" with a plain e is a different word and
    // stays.
    EXPECT_EQ(f.editor.Bytes(), "tea tea cafe");
    // Right after the second "tea": 3 + 1 + 3 = 7.
    EXPECT_EQ(f.editor.Caret(), 7);
  }
}

TEST(dlgSearch, CloseUnloadsTheDialog) {
  SearchFixture f("x");
  f.dialog->show();
  f.dialog->OKButton_Click();
  // No event loop runs in the test, so the delayed deletion has to be delivered by hand before the
  // pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.dialog.isNull());
}

TEST(dlgSearch, TheSearchAndReplaceBoxesHaveTheirLabels) {
  SearchFixture f("x");
  const QList<QLabel*> labels = f.dialog->findChildren<QLabel*>();
  // Keyed by the widget each label is buddy to, so the check covers the link between label and box
  // and not just the wording.
  std::map<QWidget*, QString> captionOf;
  for (QLabel* l : labels)
    if (l->buddy()) captionOf[l->buddy()] = l->text();
  EXPECT_EQ(captionOf[f.dialog->Text2], "Find what:");
  EXPECT_EQ(captionOf[f.dialog->Text3], "Replace with:");
}
