#include "shell/SyntaxColouring.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

namespace syntax {

namespace {

bool g_busy = false;

// Marks a pass over a box as running while it lives; another pass asked for meanwhile
// does nothing.
struct BusyPass {
  BusyPass() { g_busy = true; }
  ~BusyPass() { g_busy = false; }
  BusyPass(const BusyPass&) = delete;
  BusyPass& operator=(const BusyPass&) = delete;
};
std::function<void(QTextEdit*)> g_documentReplaced;

// Calls `pump` when some time has passed since the last call.
class Pacer {
 public:
  explicit Pacer(const std::function<void()>& pump) : pump_(pump) { timer_.start(); }
  void Tick() {
    if (pump_ && timer_.elapsed() >= 25) {
      pump_();
      timer_.restart();
    }
  }

 private:
  const std::function<void()>& pump_;
  QElapsedTimer timer_;
};

// A text whose characters remember where they came from: an offset into the original
// text, or -1 for text the replacements inserted.
struct TrackedText {
  QString text;
  std::vector<int32_t> origin;
};

// One replacement template split into literal parts and group references.
struct TemplatePart {
  int group = 0;  // 0: literal
  QString literal;
};

std::vector<TemplatePart> ParseTemplate(const QString& replacement) {
  std::vector<TemplatePart> parts;
  QString literal;
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    if (replacement[i] == u'$' && i + 1 < replacement.size() &&
        (replacement[i + 1] == u'1' || replacement[i + 1] == u'2')) {
      if (!literal.isEmpty()) parts.push_back({0, literal});
      literal.clear();
      parts.push_back({replacement[i + 1] == u'1' ? 1 : 2, {}});
      ++i;
    } else {
      literal += replacement[i];
    }
  }
  if (!literal.isEmpty()) parts.push_back({0, literal});
  return parts;
}

// The replacement of every match, as ReplaceText does it, keeping track of origins.
void TrackedReplace(TrackedText& t, const QRegularExpression& re, const QString& replacement) {
  const std::vector<TemplatePart> parts = ParseTemplate(replacement);
  TrackedText out;
  out.text.reserve(t.text.size() + t.text.size() / 2);
  out.origin.reserve(static_cast<size_t>(out.text.capacity()));
  qsizetype copied = 0;
  auto copy = [&](qsizetype from, qsizetype to) {
    out.text.append(QStringView(t.text).mid(from, to - from));
    out.origin.insert(out.origin.end(), t.origin.begin() + from, t.origin.begin() + to);
  };
  QRegularExpressionMatchIterator it = re.globalMatch(t.text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    copy(copied, m.capturedStart(0));
    for (const TemplatePart& part : parts) {
      if (part.group == 0) {
        out.text.append(part.literal);
        out.origin.insert(out.origin.end(), static_cast<size_t>(part.literal.size()), -1);
      } else if (m.capturedStart(part.group) >= 0) {
        copy(m.capturedStart(part.group), m.capturedEnd(part.group));
      }
    }
    copied = m.capturedEnd(0);
  }
  copy(copied, t.text.size());
  t = std::move(out);
}

const QRegularExpression& Pattern(int which) {
  static const QRegularExpression::PatternOptions kIgnoreCase =
      QRegularExpression::CaseInsensitiveOption;
  static const QRegularExpression escapes(QStringLiteral(R"(([{}\\]))"), kIgnoreCase);
  // The box holds each line end as one paragraph separator where the file has CR LF:
  // the carriage return becomes "\par \r" and the line feed after it stays.
  static const QRegularExpression lineEnds(QStringLiteral(R"((\n))"), kIgnoreCase);
  static const QRegularExpression tags(QStringLiteral(R"((<[^>]+>))"), kIgnoreCase);
  static const QRegularExpression attributes(
      QStringLiteral(R"(( \w[\w\d\s:_\-\.]* *= *)("[^"]+"|'[^']+'|\d+))"), kIgnoreCase);
  static const QRegularExpression elementText(QStringLiteral(R"(>[^<]*=[^>]*<)"));
  static const QRegularExpression comments(QStringLiteral(R"(<!--[\w\W]+?-->)"));
  switch (which) {
    case 1: return escapes;
    case 2: return lineEnds;
    case 3: return tags;
    case 4: return attributes;
    case 5: return elementText;
    default: return comments;
  }
}

const QString kReplaceEscapes = QStringLiteral(R"(\$1)");
const QString kReplaceLineEnds = QStringLiteral(R"(\par \r$1)");
const QString kReplaceTags = QStringLiteral(R"(\plain\f2\fs22\cf1 $1\plain\f2\fs22\cf0 )");
const QString kReplaceAttributes =
    QStringLiteral(R"(\plain\f2\fs22\cf2 $1\plain\f2\fs22\cf3 $2\plain\f2\fs22\cf1 )");

// Reads the colour codes of an RTF body back onto the original characters: an escaped
// character is the character itself, a control word (letters, an optional number and
// one blank as delimiter) changes the colour or nothing, anything else is text.
void ReadColourCodes(const TrackedText& t, std::vector<uint8_t>& marks, int32_t base,
                     uint8_t& colour) {
  const QString& s = t.text;
  const qsizetype n = s.size();
  auto setMark = [&](qsizetype i) {
    if (t.origin[static_cast<size_t>(i)] >= 0) {
      marks[static_cast<size_t>(base + t.origin[static_cast<size_t>(i)])] = colour;
    }
  };
  for (qsizetype i = 0; i < n;) {
    if (s[i] != u'\\') {
      setMark(i++);
      continue;
    }
    if (i + 1 < n && (s[i + 1] == u'{' || s[i + 1] == u'}' || s[i + 1] == u'\\')) {
      setMark(i + 1);
      i += 2;
      continue;
    }
    qsizetype j = i + 1;
    while (j < n && s[j].isLetter() && s[j].unicode() < 128) ++j;
    const QStringView word = QStringView(s).mid(i + 1, j - i - 1);
    qsizetype k = j;
    if (k < n && s[k] == u'-') ++k;
    while (k < n && s[k].isDigit()) ++k;
    const int number = QStringView(s).mid(j, k - j).toInt();
    if (k < n && s[k] == u' ') ++k;
    if (word == u"cf" && number >= 0 && number <= 4) {
      colour = static_cast<uint8_t>(number);
    } else if (word == u"plain") {
      colour = kRtf0;
    }
    if (word.isEmpty()) {
      // A backslash before something that is neither a letter nor an escape stands as text.
      setMark(i);
      k = i + 1;
    }
    i = k;
  }
}

// Where a chunk of the text may end so that no match of the four replacements spans
// the cut: just before a line end that lies outside every tag (the last "<" or ">"
// before it is a ">", or there is none). The chunk ends at `text.size()` otherwise.
qsizetype ChunkEnd(const QString& text, qsizetype from, qsizetype wanted) {
  if (wanted >= text.size()) return text.size();
  bool outside = true;  // a chunk always starts outside every tag
  for (qsizetype p = from; p < text.size(); ++p) {
    const QChar c = text[p];
    if (c == u'>') {
      outside = true;
    } else if (c == u'<') {
      outside = false;
    } else if (c == u'\n' && outside && p >= wanted) {
      return p;
    }
  }
  return text.size();
}

// Reads the five colours back from the colour table text.
std::array<QColor, 5> ParseColourTable(const std::string& table) {
  std::array<QColor, 5> colours;
  static const QRegularExpression entry(QStringLiteral(R"(\\red(\d+)\\green(\d+)\\blue(\d+);)"));
  QRegularExpressionMatchIterator it = entry.globalMatch(QString::fromLatin1(table));
  for (size_t i = 0; i < colours.size() && it.hasNext(); ++i) {
    const QRegularExpressionMatch m = it.next();
    colours[i] = QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  }
  return colours;
}

}  // namespace

bool Busy() { return g_busy; }

void OnDocumentReplaced(std::function<void(QTextEdit*)> handler) {
  g_documentReplaced = std::move(handler);
}

std::string fcnGetRTFColor(uint32_t colour) {
  CurrentProcedureName = "fcnGetRTFColor";
  const uint32_t red = colour % 256;
  const uint32_t green = (colour % 65536) / 256;
  const uint32_t blue = colour / 65536;
  return "\\red" + std::to_string(red) + "\\green" + std::to_string(green) + "\\blue" +
         std::to_string(blue) + ";";
}

std::string fcnGetRTFColor(std::string_view hexText) {
  CurrentProcedureName = "fcnGetRTFColor";
  const std::string hex = cp1252::Upper(vb::Right(hexText, 6));
  auto pair = [&](size_t at) -> uint32_t {
    static const std::string digits = "0123456789ABCDEF";
    uint32_t value = 0;
    for (size_t i = at; i < at + 2 && i < hex.size(); ++i) {
      const size_t d = digits.find(hex[i]);
      value = value * 16 + (d == std::string::npos ? 0 : static_cast<uint32_t>(d));
    }
    return value;
  };
  return "\\red" + std::to_string(pair(0)) + "\\green" + std::to_string(pair(2)) + "\\blue" +
         std::to_string(pair(4)) + ";";
}

std::string ColourTableRtf(const ColourTable& colours) {
  std::string table = "{\\colortbl";
  for (uint32_t colour : colours) table += fcnGetRTFColor(colour);
  return table + "}";
}

QString ReplaceText(const QString& pattern, const QString& replacement, const QString& text) {
  CurrentProcedureName = "ReplaceText";
  const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
  TrackedText t{text, std::vector<int32_t>(static_cast<size_t>(text.size()), -1)};
  TrackedReplace(t, re, replacement);
  return t.text;
}

std::vector<uint8_t> ComputeColourSlots(const QString& text, const std::function<void()>& pump) {
  std::vector<uint8_t> marks(static_cast<size_t>(text.size()), kRtf0);
  Pacer pacer(pump);
  constexpr qsizetype kChunk = 64 * 1024;
  uint8_t colour = kRtf0;  // the document opens with \plain: colour 0
  for (qsizetype from = 0; from < text.size();) {
    const qsizetype to = ChunkEnd(text, from, from + kChunk);
    TrackedText t{text.mid(from, to - from), {}};
    t.origin.resize(static_cast<size_t>(t.text.size()));
    for (size_t i = 0; i < t.origin.size(); ++i) t.origin[i] = static_cast<int32_t>(i);
    TrackedReplace(t, Pattern(1), kReplaceEscapes);
    TrackedReplace(t, Pattern(2), kReplaceLineEnds);
    TrackedReplace(t, Pattern(3), kReplaceTags);
    TrackedReplace(t, Pattern(4), kReplaceAttributes);
    ReadColourCodes(t, marks, static_cast<int32_t>(from), colour);
    from = to;
    pacer.Tick();
  }

  // Element text that the attribute replacement took for an attribute goes back to
  // black; then comments go grey. All matches are collected before colouring.
  for (int which : {5, 6}) {
    QRegularExpressionMatchIterator it = Pattern(which).globalMatch(text);
    long count = 0;
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      qsizetype start = m.capturedStart(0), length = m.capturedLength(0);
      if (which == 5) {
        start += 1;
        length -= 2;
      }
      std::fill(marks.begin() + start, marks.begin() + start + length,
                which == 5 ? kRangeBlack : kRangeGrey);
      if ((++count & 255) == 0) pacer.Tick();
    }
  }
  return marks;
}

namespace {

// A new document with the settings of the box's document, to be filled and then put in
// its place by SwapInDocument.
QTextDocument* NewDocumentLike(QTextEdit* box) {
  QTextDocument* old = box->document();
  auto* built = new QTextDocument(box);
  built->setUndoRedoEnabled(false);
  built->setDefaultFont(old->defaultFont());
  built->setDefaultTextOption(old->defaultTextOption());
  built->setDocumentMargin(old->documentMargin());
  built->setIndentWidth(old->indentWidth());
  built->setUseDesignMetrics(old->useDesignMetrics());
  built->setDefaultStyleSheet(old->defaultStyleSheet());
  built->setMetaInformation(QTextDocument::DocumentTitle,
                            old->metaInformation(QTextDocument::DocumentTitle));
  built->setMetaInformation(QTextDocument::DocumentUrl,
                            old->metaInformation(QTextDocument::DocumentUrl));
  return built;
}

// Puts the built document in the box in place of its content. A whole-content rewrite
// goes through a fresh document because the box lays a new document out lazily, while
// editing a large document in place is laid out at once and would freeze the window.
// The box deletes its previous document itself (its own or one built here). The
// content counts as changed: the box reports its text changed and modified, as a
// rewrite of the content does.
void SwapInDocument(QTextEdit* box, QTextDocument* built, bool undo) {
  built->setModified(false);  // reported below, once the window follows this document
  box->setDocument(built);
  if (g_documentReplaced) g_documentReplaced(box);
  built->setUndoRedoEnabled(undo);
  built->setModified(true);
  emit box->textChanged();
}

}  // namespace

TextRange ColourRange(QTextEdit* box, int start, int length, const ColourTable& colours) {
  TextRange last{start, length};
  if (g_busy || length < 1) return last;
  const BusyPass pass;
  ui::BusyScope busy;

  // RTF colour number n is entry n of the colour table built from the colours.
  const std::array<QColor, 5> table = ParseColourTable(ColourTableRtf(colours));
  std::array<QTextCharFormat, 7> formats;
  // Only the colour changes: the text keeps the font and size the user chose for the box.
  for (size_t i = 0; i < formats.size(); ++i) {
    formats[i].setForeground(i < 5 ? table[i] : (i == kRangeBlack ? QColor(0, 0, 0)
                                                                  : QColor(128, 128, 128)));
  }

  QTextDocument* document = box->document();
  // (The raw text is taken rather than a selection's text, which is slow on a large
  // range.)
  QString text = document->toRawText().mid(start, length);
  text.replace(QChar::ParagraphSeparator, u'\n');
  const std::function<void()> pump = [&busy] { busy.LetEventsRun(); };
  // The colour of every character is worked out on a worker; the window stays painted.
  CurrentProcedureName = "ReplaceText";
  const std::vector<uint8_t> marks =
      work::Run(busy, [&text](const work::StopFlag&) { return ComputeColourSlots(text, {}); });

  // The new content: the text before the range as it was, the range run by run in its
  // colours, the text after the range as it was. Window events run between chunks.
  QTextDocument* built = NewDocumentLike(box);
  QTextCursor out(built);
  // One edit for the whole build: the cursor then does not lay out each line it writes.
  out.beginEditBlock();
  if (start > 0) {
    QTextCursor before(document);
    before.setPosition(start, QTextCursor::KeepAnchor);
    out.insertFragment(before.selection());
  }
  Pacer pacer(pump);
  long runs = 0;
  for (size_t a = 0; a < marks.size();) {
    size_t b = a + 1;
    while (b < marks.size() && marks[b] == marks[a]) ++b;
    out.insertText(QStringView(text).mid(static_cast<qsizetype>(a),
                                         static_cast<qsizetype>(b - a)).toString(),
                   formats[marks[a]]);
    if (marks[a] >= kRangeBlack) last = {start + static_cast<int>(a), static_cast<int>(b - a)};
    a = b;
    if ((++runs & 127) == 0) pacer.Tick();
  }
  const int end = document->characterCount() - 1;
  if (start + length < end) {
    QTextCursor after(document);
    after.setPosition(start + length);
    after.setPosition(end, QTextCursor::KeepAnchor);
    out.insertFragment(after.selection());
  }
  out.endEditBlock();
  SwapInDocument(box, built, document->isUndoRedoEnabled());
  return last;
}

void ColourSelection(QTextEdit* box, const ColourTable& colours) {
  const QTextCursor selection = box->textCursor();
  const int s = selection.selectionStart();
  const int l = selection.selectionEnd() - s;
  if (l < 1) {
    ui::MsgBox("No text selected", ui::vbOKOnly);
    return;
  }
  const TextRange last = ColourRange(box, s, l, colours);
  QTextCursor lastCursor(box->document());
  lastCursor.setPosition(last.start);
  lastCursor.setPosition(last.start + last.length, QTextCursor::KeepAnchor);
  box->setTextCursor(lastCursor);
  ui::DoEvents();
}

void FillBoxInChunks(QTextEdit* box, const QString& text, const QTextCharFormat& plain) {
  ui::BusyScope busy;
  // The text goes into a new document a chunk at a time, window events running between
  // chunks, so a large text never freezes the window.
  QTextDocument* built = NewDocumentLike(box);
  QTextCursor out(built);
  const std::function<void()> pump = [] { ui::DoEvents(); };
  Pacer pacer(pump);
  constexpr qsizetype kChunk = 32 * 1024;
  out.beginEditBlock();
  for (qsizetype from = 0; from < text.size(); from += kChunk) {
    out.insertText(text.mid(from, kChunk), plain);
    pacer.Tick();
  }
  out.setCharFormat(plain);
  out.endEditBlock();
  SwapInDocument(box, built, box->document()->isUndoRedoEnabled());
  box->setCurrentCharFormat(plain);
}

void MakePlain(QTextEdit* box) {
  if (g_busy) return;
  const BusyPass pass;
  ui::BusyScope busy;

  QString text = box->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  if (text.endsWith(u'\n')) text.chop(1);  // the document's own final separator
  // No font of its own: the text takes the box's font again, the one the user chose.
  FillBoxInChunks(box, text, QTextCharFormat());
}

namespace {

bool CaptionIs(QAbstractButton* button, long languageText) {
  return cp1252::EqualsNoCase(cp1252::FromQString(button->text()), LanguageText(languageText));
}

// Colours the whole text of the box, hidden meanwhile, and puts the caret at offset 1.
// (The whole text is coloured as a range rather than selected first: selecting it in
// the box would lay out the whole document at once.)
void ColourBox(QTextEdit* box, const ColourTable& colours) {
  box->hide();
  const int length = box->document()->characterCount() - 1;
  if (length < 1) {
    ui::MsgBox("No text selected", ui::vbOKOnly);
  } else {
    ColourRange(box, 0, length, colours);
    ui::DoEvents();
  }
  QTextCursor caret(box->document());
  caret.setPosition(std::min(1, length));
  box->setTextCursor(caret);
  box->show();
}

}  // namespace

void ToggleHighlight(QAbstractButton* command1, const std::string& fileName,
                     bool secondWindowOpen, QTextEdit* richTextBox1, QTextEdit* rtb2,
                     const ColourTable& colours) {
  if (g_busy) return;
  if (cp1252::EqualsNoCase(vb::Right(fileName, 7), "geopcdx") ||
      cp1252::EqualsNoCase(vb::Right(fileName, 6), "tgpcdx")) {
    ui::MsgBox("Do not highlight the text in GeoPcDx or TgPcDx files\r\n"
               "as the data blob section causes the option to lock up.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  const bool plain = CaptionIs(command1, 62);
  const bool coloured = !plain && CaptionIs(command1, 311);
  if (plain) {
    command1->setText(cp1252::ToQString(LanguageText(311)));
    ColourBox(richTextBox1, colours);
    if (secondWindowOpen) {
      ui::DoEvents();
      ColourBox(rtb2, colours);
    }
  } else if (coloured) {
    command1->setText(cp1252::ToQString(LanguageText(62)));
    MakePlain(richTextBox1);
    if (secondWindowOpen) MakePlain(rtb2);
  }
}

}  // namespace syntax
