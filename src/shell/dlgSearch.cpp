#include "shell/dlgSearch.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Ui.h"
#include "platform/BusyScope.h"

namespace {

QString Caption(long number) { return cp1252::ToQString(LanguageText(number)); }

bool IsWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The search text with its line breaks as the box holds line ends.
QString AsBoxText(QString what) {
  what.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
  what.replace(u'\r', QChar::ParagraphSeparator);
  what.replace(u'\n', QChar::ParagraphSeparator);
  return what;
}

// The match as a cursor on the box's document; a null cursor when there is none.
QTextCursor FindCursor(QTextDocument* document, const QString& what, int start, bool wholeWord) {
  const int end = document->characterCount() - 1;
  if (what.isEmpty() || start < 0 || start >= end) return {};
  const QString inBox = AsBoxText(what);
  if (!inBox.contains(QChar::ParagraphSeparator)) {
    return document->find(inBox, start,
                          wholeWord ? QTextDocument::FindWholeWords : QTextDocument::FindFlags());
  }
  // A search over line ends runs on the raw text, where they are paragraph separators.
  const QString raw = document->toRawText();
  for (qsizetype at = raw.indexOf(inBox, start, Qt::CaseInsensitive); at >= 0 && at < end;
       at = raw.indexOf(inBox, at + 1, Qt::CaseInsensitive)) {
    const qsizetype after = at + inBox.size();
    if (wholeWord && ((at > 0 && IsWordCharacter(raw[at - 1])) ||
                      (after < raw.size() && IsWordCharacter(raw[after])))) {
      continue;
    }
    QTextCursor match(document);
    match.setPosition(static_cast<int>(at));
    match.setPosition(static_cast<int>(after), QTextCursor::KeepAnchor);
    return match;
  }
  return {};
}

}  // namespace

dlgSearch::dlgSearch(QTextEdit* editor, QWidget* parent) : QDialog(parent), editor_(editor) {
  setObjectName("dlgSearch");
  setWindowTitle("Search");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(this);

  auto* menuBar = new QMenuBar(this);
  QMenu* mnuFN = menuBar->addMenu(QStringLiteral("  "));
  mnuNext = mnuFN->addAction(QStringLiteral("F3"));
  mnuNext->setShortcut(QKeySequence(Qt::Key_F3));
  mnuNext->setShortcutContext(Qt::WindowShortcut);
  addAction(mnuNext);
  grid->setMenuBar(menuBar);

  Text2 = new QPlainTextEdit(this);
  Text3 = new QPlainTextEdit(this);
  for (QPlainTextEdit* box : {Text2, Text3}) {
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setTabChangesFocus(true);
    box->setFixedHeight(60);
  }
  Text2->setObjectName("Text2");
  Text3->setObjectName("Text3");
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  Command4 = button("Command4", "&Find");
  Command4->setToolTip("Find the word in the top box, keep clicking to cycle through all instances");
  Command2 = button("Command2", "Find &Next");
  Command5 = button("Command5", "Replace");
  Command5->setToolTip("Replace selected word with the one in replace box");
  Command6 = button("Command6", "Replace All");
  Command6->setToolTip("Replaces all instances of top string with the one in the bottom box.");
  Command1 = button("Command1", "Clear All");
  OKButton = button("OKButton", "Close");
  Check1 = new QCheckBox("Whole Word only", this);
  Check1->setObjectName("Check1");

  // Each box says what it holds: the text to find above, its replacement below.
  auto boxLabel = [this](const char* name, const char* caption, QWidget* box) {
    auto* l = new QLabel(QString::fromLatin1(caption), this);
    l->setObjectName(name);
    l->setBuddy(box);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
  };
  grid->addWidget(boxLabel("lblFindWhat", "Find what:", Text2), 0, 0);
  grid->addWidget(boxLabel("lblReplaceWith", "Replace with:", Text3), 1, 0);
  grid->addWidget(Text2, 0, 1, 1, 4);
  grid->addWidget(Text3, 1, 1, 1, 4);
  grid->addWidget(Command4, 2, 1);
  grid->addWidget(Command2, 2, 2);
  grid->addWidget(Command5, 2, 3);
  grid->addWidget(Command6, 2, 4);
  grid->addWidget(Check1, 3, 1, 1, 2);
  grid->addWidget(Command1, 3, 3);
  grid->addWidget(OKButton, 3, 4);

  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  connect(mnuNext, &QAction::triggered, this, [this] { mnuNext_Click(); });
  Text2->installEventFilter(this);
  Form_Load();
}

void dlgSearch::Form_Load() {
  CurrentProcedureName = "Form_Load";
  setWindowTitle(Caption(415));
  Command4->setText(Caption(11));
  Command2->setText(Caption(304));
  Command5->setText(Caption(305));
  Command6->setText(Caption(306));
  Command1->setText(Caption(307));
  OKButton->setText(Caption(9));
  Check1->setText(Caption(308));
}

bool dlgSearch::WholeWordOption() const { return Check1->isChecked(); }

int dlgSearch::Find(QTextEdit* box, const QString& what, int start, bool wholeWord) {
  const QTextCursor match = FindCursor(box->document(), what, start, wholeWord);
  if (match.isNull()) return -1;
  box->setTextCursor(match);
  return match.selectionStart();
}

void dlgSearch::Command4_Click() {
  CurrentProcedureName = "Command4_Click";
  if (!editor_ || Text2->toPlainText().isEmpty()) return;
  // The search starts at the caret: a match at the very start of the text is found, and
  // with a match selected (the caret after it) the next press finds the following one.
  SearchStartPos = editor_->textCursor().position();
  SearchFoundPos = Find(editor_, Text2->toPlainText(), SearchStartPos, WholeWordOption());
}

void dlgSearch::Command2_Click() {
  CurrentProcedureName = "Command2_Click";
  if (!editor_ || Text2->toPlainText().isEmpty()) return;
  SearchStartPos = editor_->textCursor().selectionStart() + 1;
  SearchFoundPos = Find(editor_, Text2->toPlainText(), SearchStartPos, WholeWordOption());
}

void dlgSearch::Command5_Click() {
  CurrentProcedureName = "Command5_Click";
  if (!editor_ || Text2->toPlainText().isEmpty()) return;
  QTextCursor selection = editor_->textCursor();
  selection.insertText(Text3->toPlainText());
  editor_->setTextCursor(selection);
}

void dlgSearch::Command6_Click() {
  CurrentProcedureName = "Command6_Click";
  if (!editor_ || Text2->toPlainText().isEmpty()) return;
  const QString what = Text2->toPlainText();
  const QString with = Text3->toPlainText();
  QTextDocument* document = editor_->document();
  ui::BusyScope busy;

  // From the start of the text; each search resumes right after the text just inserted,
  // so every occurrence is replaced once and a replacement holding the search text
  // still ends. The edits are made a batch at a time with window events let run
  // between batches.
  QTextCursor caret(document);
  QElapsedTimer sincePause;
  sincePause.start();
  caret.beginEditBlock();
  for (;;) {
    SearchStartPos = caret.position();
    QTextCursor match = FindCursor(document, what, SearchStartPos, false);
    SearchFoundPos = match.isNull() ? -1 : match.selectionStart();
    if (SearchFoundPos < 0) break;
    caret.setPosition(match.selectionStart());
    caret.setPosition(match.selectionEnd(), QTextCursor::KeepAnchor);
    caret.insertText(with);
    if (sincePause.elapsed() >= 20) {
      caret.endEditBlock();
      ui::DoEvents();
      sincePause.restart();
      caret.beginEditBlock();
    }
  }
  caret.endEditBlock();
  editor_->setTextCursor(caret);
}

void dlgSearch::Command1_Click() {
  CurrentProcedureName = "Command1_Click";
  Text2->clear();
  Text3->clear();
}

void dlgSearch::OKButton_Click() {
  CurrentProcedureName = "OKButton_Click";
  close();
}

void dlgSearch::mnuNext_Click() {
  CurrentProcedureName = "mnuNext_Click";
  Command4_Click();
}

bool dlgSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text2 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter runs Find; the key still reaches the box, which takes the line break.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) Command4_Click();
  }
  return QDialog::eventFilter(watched, event);
}
