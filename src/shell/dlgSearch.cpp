#include "shell/dlgSearch.h"

#include <QCheckBox>
#include <algorithm>
#include <utility>
#include <vector>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "platform/Cp1252.h"
#include "platform/Ui.h"
#include "platform/BusyScope.h"
#include "platform/widgets/TextBox.h"

dlgSearch::dlgSearch(TextBox* editor, QWidget* parent) : QDialog(parent), editor_(editor) {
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
  const ProcedureScope procedure("Form_Load");
  LoadCaptions("dlgSearch", {{this, 415}, {Command4, 11}, {Command2, 304}, {Command5, 305}, {Command6, 306},
                             {Command1, 307}, {OKButton, 9}, {Check1, 308}});
}

bool dlgSearch::WholeWordOption() const { return Check1->isChecked(); }

std::string dlgSearch::AsBoxBytes(const TextBox* box, const QString& text) { return box->TypedBytes(text); }

int dlgSearch::Find(TextBox* box, const QString& what, int start, bool wholeWord) {
  const std::string bytes = AsBoxBytes(box, what);
  int length = 0;
  const int at = box->FindBytes(bytes, start, wholeWord, false, &length);
  if (at < 0) return -1;
  box->Select(at, at + length);
  return at;
}

dlgSearch::Searched dlgSearch::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  if (!editor_ || Text2->toPlainText().isEmpty()) return {};
  // The search starts at the caret: a match at the very start of the text is found, and
  // with a match selected (the caret after it) the next press finds the following one.
  const int start = editor_->Caret();
  return {start, Find(editor_, Text2->toPlainText(), start, WholeWordOption())};
}

dlgSearch::Searched dlgSearch::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  if (!editor_ || Text2->toPlainText().isEmpty()) return {};
  const int start = editor_->SelectionStart() + 1;
  return {start, Find(editor_, Text2->toPlainText(), start, WholeWordOption())};
}

void dlgSearch::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  if (!editor_ || Text2->toPlainText().isEmpty()) return;
  editor_->ReplaceSelectionBytes(AsBoxBytes(editor_, Text3->toPlainText()));
}

dlgSearch::Searched dlgSearch::Command6_Click() {
  const ProcedureScope procedure("Command6_Click");
  if (!editor_ || Text2->toPlainText().isEmpty()) return {};
  const std::string what = AsBoxBytes(editor_, Text2->toPlainText());
  const std::string with = AsBoxBytes(editor_, Text3->toPlainText());
  ui::BusyScope busy;

  // From the start of the text, each search resuming right after the text just
  // inserted, so every occurrence is replaced once and a replacement holding the search
  // text still ends. All places are found in one pass over the buffer; the text is then
  // replaced from the end backwards, a stretch of about a megabyte at a time (each
  // stretch built beside the buffer and put in as one replacement of its range), all as
  // one undo step, with the window answering between stretches.
  std::vector<std::pair<int, int>> places;  // offset and length of each match
  int length = 0;
  for (int at = editor_->FindBytes(what, 0, false, false, &length); at >= 0;
       at = editor_->FindBytes(what, at + length, false, false, &length)) {
    places.push_back({at, length});
  }
  const Searched searched{places.empty() ? 0 : places.back().first + places.back().second, -1};
  if (places.empty()) return searched;
  // The caret stands right after the last text inserted.
  long grown = 0;
  for (const auto& [at, n] : places) grown += static_cast<long>(with.size()) - n;
  const int caret = static_cast<int>(places.back().first + static_cast<long>(with.size()) + grown -
                                     (static_cast<long>(with.size()) - places.back().second));

  constexpr int kStretch = 1024 * 1024;
  std::string piece;
  editor_->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
  for (size_t last = places.size(); last > 0;) {  // events: the found places replaced a stretch at a time
    // The places [first, last) whose text spans about one stretch.
    size_t first = last - 1;
    const int end = places[last - 1].first + places[last - 1].second;
    while (first > 0 && end - places[first - 1].first < kStretch) --first;
    const int start = places[first].first;
    // The text before this stretch is as it was read.
    const std::string_view text = editor_->RangeView(0, end);
    piece.clear();
    for (size_t i = first; i < last; ++i) {
      if (i > first) {
        const int from = places[i - 1].first + places[i - 1].second;
        piece.append(text.substr(static_cast<size_t>(from), static_cast<size_t>(places[i].first - from)));
      }
      piece += with;
    }
    editor_->ReplaceRangeInBulk(start, end, piece);
    last = first;
    if (last > 0) busy.LetEventsRun();
  }
  editor_->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
  editor_->SetCaret(caret);
  return searched;
}

void dlgSearch::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  Text2->clear();
  Text3->clear();
}

void dlgSearch::OKButton_Click() {
  const ProcedureScope procedure("OKButton_Click");
  close();
}

void dlgSearch::mnuNext_Click() {
  const ProcedureScope procedure("mnuNext_Click");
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
