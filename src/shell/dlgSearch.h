#pragma once
// Find and replace in the editor box. Shown modeless, so the user can edit the text
// while it stays open; the search always ignores case, and "Whole Word only" limits
// Find and Find Next to whole words. A match becomes the selection of the editor box;
// a miss changes nothing and says nothing.
#include <QDialog>
#include <QString>
#include <string>

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TextBox;

class dlgSearch : public QDialog {
 public:
  // `editor` is the box searched (the main window's editor box).
  explicit dlgSearch(TextBox* editor, QWidget* parent = nullptr);

  // The box searched; it may change while the dialog is open.
  void SetEditor(TextBox* editor) { editor_ = editor; }

  // A search of the box: where it began, and the offset of its match (-1: none, or no
  // search made).
  struct Searched {
    int start = -1;
    int found = -1;
  };

  void Form_Load();
  Searched Command4_Click();  // Find
  Searched Command2_Click();  // Find Next
  void Command5_Click();      // Replace
  // Replace All; its search went on after the last match, where it found none.
  Searched Command6_Click();
  void Command1_Click();  // Clear All
  void OKButton_Click();  // Close
  void mnuNext_Click();   // F3

  // The search of the box: `what` from byte offset `start` to the end, ignoring case,
  // optionally whole words only. On success the match is selected in the box and its
  // offset returned; otherwise -1, the selection as it was. A line break in `what`
  // matches a line end of the text.
  static int Find(TextBox* box, const QString& what, int start, bool wholeWord);
  // The text typed in a box of the dialog as the editor's bytes: in its encoding, each
  // line break as the text's own line end.
  static std::string AsBoxBytes(const TextBox* box, const QString& text);

  QPlainTextEdit* Text2 = nullptr;  // the search text
  QPlainTextEdit* Text3 = nullptr;  // the replacement text
  QPushButton* Command4 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command6 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* OKButton = nullptr;
  QCheckBox* Check1 = nullptr;
  QAction* mnuNext = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool WholeWordOption() const;
  TextBox* editor_;
};
