#include "shell/SyntaxColouring.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Ui.h"
#include "platform/widgets/TextBox.h"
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
  // A line end (its line feed; a carriage return before it is text like any other)
  // gets "\par \r" before it and stays.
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

std::string fcnGetRTFColor(uint32_t colour) {
  const ProcedureScope procedure("fcnGetRTFColor");
  const uint32_t red = colour % 256;
  const uint32_t green = (colour % 65536) / 256;
  const uint32_t blue = colour / 65536;
  return "\\red" + std::to_string(red) + "\\green" + std::to_string(green) + "\\blue" +
         std::to_string(blue) + ";";
}

std::string fcnGetRTFColor(std::string_view hexText) {
  const ProcedureScope procedure("fcnGetRTFColor");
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
  const ProcedureScope procedure("ReplaceText");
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

std::vector<uint8_t> ComputeColourSlots(std::string_view bytes, const std::function<void()>& pump) {
  // One character per byte (1252), so the marks fall on the buffer's byte offsets.
  return ComputeColourSlots(cp1252::ToQString(bytes), pump);
}

// ---- the lexer ------------------------------------------------------------------------

namespace {

// The colours of the marks: RTF colour number n is entry n of the colour table built
// from the colours; then the two colours set directly on ranges.
std::array<QColor, 7> SlotColours(const ColourTable& colours) {
  const std::array<QColor, 5> table = ParseColourTable(ColourTableRtf(colours));
  return {table[0], table[1], table[2], table[3], table[4], QColor(0, 0, 0), QColor(128, 128, 128)};
}

// Beyond this many bytes between what is styled and what is shown, the text in between
// waits until it is shown.
constexpr int kFarAway = 256 * 1024;

}  // namespace

XmlLexer::XmlLexer(TextBox* box, const ColourTable& colours, int rangeStart, int rangeEnd)
    : QsciLexerCustom(box), box_(box), colours_(SlotColours(colours)), rangeStart_(rangeStart),
      rangeEnd_(rangeEnd) {
  connect(box, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int, int, int, int, int, int, int) {
            if (type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)) TextChangedAt(position);
          });
  connect(box, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { StyleShownWaiting(); });
}

const char* XmlLexer::language() const { return "XML"; }

QString XmlLexer::description(int style) const {
  static const char* const names[kSlotCount] = {"Text",     "Tag",         "Attribute name", "Attribute value",
                                                "Colour 4", "Element text", "Comment"};
  return style >= 0 && style < kSlotCount ? QString::fromLatin1(names[style]) : QString();
}

QColor XmlLexer::defaultColor(int style) const {
  return style >= 0 && style < kSlotCount ? colours_[static_cast<size_t>(style)] : QColor(0, 0, 0);
}

QFont XmlLexer::defaultFont(int) const { return box_->font(); }

QColor XmlLexer::ColourAt(int position) {
  StyleRange(position, position + 1);
  const int style = static_cast<int>(box_->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position)) & 0x1F;
  return defaultColor(style);
}

void XmlLexer::TextChangedAt(int position) {
  comments_.reset();
  if (rangeEnd_ >= 0) {
    // A coloured range follows the edits no further: what it covers is styled again as
    // it stands.
    rangeEnd_ = std::max(rangeStart_, std::min(rangeEnd_, box_->Length()));
  }
  // The component styles again from the changed line onward as it is shown.
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->first >= position) {
      it = waiting_.erase(it);
    } else {
      it->second = std::min(it->second, position);
      ++it;
    }
  }
}

std::pair<int, int> XmlLexer::Bounds() const {
  const int length = box_->Length();
  if (rangeEnd_ < 0) return {0, length};
  return {std::min(rangeStart_, length), std::min(rangeEnd_, length)};
}

const std::vector<std::pair<int, int>>& XmlLexer::Comments(std::string_view text) {
  if (!comments_) {
    // The matches of <!--[\w\W]+?--> from left to right: a comment ends at the first
    // "-->" that leaves at least one character between the two marks.
    comments_.emplace();
    for (size_t at = text.find("<!--"); at != std::string_view::npos; at = text.find("<!--", at)) {
      const size_t close = text.find("-->", at + 5);
      if (close == std::string_view::npos) break;
      comments_->push_back({static_cast<int>(at), static_cast<int>(close + 3)});
      at = close + 3;
    }
  }
  return *comments_;
}

bool XmlLexer::IsCut(std::string_view text, int at) {
  // [0, text.size()] are the bounds of the text coloured; `at` starts a line.
  if (at <= 0 || static_cast<size_t>(at) >= text.size()) return true;
  // Outside every tag: the last "<" before it is closed by a ">" before it, with
  // something between the two (a tag's colour codes end in colour 0 after it).
  const size_t open = text.rfind('<', static_cast<size_t>(at - 1));
  size_t tagEnd = std::string_view::npos;
  if (open != std::string_view::npos) {
    tagEnd = text.find('>', open + 1);
    if (tagEnd == std::string_view::npos || tagEnd >= static_cast<size_t>(at) || tagEnd == open + 1) return false;
  }
  // No "=" from that tag to the next "<": nothing there coloured as an attribute, and no
  // element text put back to black across the cut.
  const size_t from = tagEnd == std::string_view::npos ? 0 : tagEnd + 1;
  size_t next = text.find('<', static_cast<size_t>(at));
  if (next == std::string_view::npos) next = text.size();
  if (std::memchr(text.data() + from, '=', next - from)) return false;
  // Not inside a comment.
  const auto& comments = Comments(text);
  auto it = std::upper_bound(comments.begin(), comments.end(), std::make_pair(at, INT32_MAX));
  if (it != comments.begin() && std::prev(it)->second > at) return false;
  return true;
}

int XmlLexer::CutBefore(std::string_view text, int at) {
  at = std::clamp(at, 0, static_cast<int>(text.size()));
  // The start of its line.
  while (at > 0 && text[static_cast<size_t>(at - 1)] != '\n') {
    const size_t lf = text.rfind('\n', static_cast<size_t>(at - 1));
    at = lf == std::string_view::npos ? 0 : static_cast<int>(lf + 1);
  }
  while (!IsCut(text, at)) {
    const size_t lf = at >= 2 ? text.rfind('\n', static_cast<size_t>(at - 2)) : std::string_view::npos;
    at = lf == std::string_view::npos ? 0 : static_cast<int>(lf + 1);
  }
  return at;
}

int XmlLexer::CutAfter(std::string_view text, int at) {
  at = std::clamp(at, 0, static_cast<int>(text.size()));
  if (at > 0 && text[static_cast<size_t>(at - 1)] == '\n' && IsCut(text, at)) return at;
  for (;;) {
    const size_t lf = text.find('\n', static_cast<size_t>(at));
    if (lf == std::string_view::npos) return static_cast<int>(text.size());
    at = static_cast<int>(lf + 1);
    if (IsCut(text, at)) return at;
  }
}

void XmlLexer::Apply(int from, int to) {
  const auto [low, high] = Bounds();
  const std::string_view all = box_->View();
  from = std::clamp(from, 0, static_cast<int>(all.size()));
  to = std::clamp(to, from, static_cast<int>(all.size()));
  startStyling(from);
  // Outside the coloured range the text is plain.
  const int plainBefore = std::clamp(low, from, to) - from;
  if (plainBefore > 0) setStyling(plainBefore, kRtf0);
  const int a = std::clamp(low, from, to), b = std::clamp(high, from, to);
  if (b > a) {
    const std::string_view text = all.substr(static_cast<size_t>(low), static_cast<size_t>(high - low));
    const int cutA = CutBefore(text, a - low), cutB = CutAfter(text, b - low);
    const std::vector<uint8_t> marks =
        ComputeColourSlots(text.substr(static_cast<size_t>(cutA), static_cast<size_t>(cutB - cutA)));
    // Only [a, b) is styled here: what lies before it is styled already, or waits.
    size_t i = static_cast<size_t>(a - low - cutA);
    const size_t end = static_cast<size_t>(b - low - cutA);
    while (i < end) {
      size_t j = i + 1;
      while (j < end && marks[j] == marks[i]) ++j;
      setStyling(static_cast<int>(j - i), marks[i]);
      i = j;
    }
  }
  if (to > std::max(a, b)) setStyling(to - std::max(a, b), kRtf0);
  // No longer waiting.
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    const int s = it->first, e = it->second;
    if (e <= from || s >= to) {
      ++it;
      continue;
    }
    it = waiting_.erase(it);
    if (s < from) waiting_[s] = from;
    if (e > to) waiting_[to] = e;
  }
}

void XmlLexer::StyleRange(int from, int to) {
  const auto [low, high] = Bounds();
  if (from >= low && from < high) {
    // Widened to the cuts, so everything the change of colours reaches is styled.
    const std::string_view text = box_->View().substr(static_cast<size_t>(low), static_cast<size_t>(high - low));
    from = low + CutBefore(text, from - low);
    to = std::max(to, low + CutAfter(text, std::min(to, high) - low));
  }
  Apply(from, to);
}

std::pair<int, int> XmlLexer::Shown() const {
  const long first = box_->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                         box_->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
  const long lines = box_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN) + 2;
  const long start = box_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first);
  long end = box_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first + lines);
  if (end < 0) end = box_->Length();
  return {static_cast<int>(start), static_cast<int>(end)};
}

void XmlLexer::styleText(int start, int end) {
  const auto [shownStart, shownEnd] = Shown();
  int from = start;
  if (shownStart - start > kFarAway && shownStart < end) {
    // Only what is shown is coloured now; the text before it is coloured when it is
    // shown.
    from = shownStart;
    waiting_[start] = std::max(waiting_[start], from);
  }
  // Nor is text far beyond what is shown (the whole text is asked for when the lexer is
  // set): the component asks for it again when it comes into view.
  if (end - std::max(from, shownEnd) > kFarAway) end = std::max(from, shownEnd) + kFarAway / 4;
  StyleRange(from, end);
}

void XmlLexer::StyleShownWaiting() {
  if (waiting_.empty()) return;
  const auto [shownStart, shownEnd] = Shown();
  std::vector<std::pair<int, int>> due;
  for (const auto& [s, e] : waiting_) {
    if (e > shownStart && s < shownEnd) due.push_back({std::max(s, shownStart), std::min(e, shownEnd)});
  }
  for (const auto& [s, e] : due) StyleRange(s, e);
}

// ---- the commands ---------------------------------------------------------------------

XmlLexer* HighlightOf(TextBox* box) { return box ? qobject_cast<XmlLexer*>(box->lexer()) : nullptr; }

void ColourRange(TextBox* box, int start, int length, const ColourTable& colours) {
  if (g_busy || length < 1) return;
  const BusyPass pass;
  QsciLexer* old = box->lexer();
  // The lexer is the box's child: it goes with the box, or when it is replaced.
  const bool whole = start == 0 && length >= box->Length();
  box->KeepStyles();  // a large text may have been loaded without them
  auto* lexer = new XmlLexer(box, colours, start, whole ? -1 : start + length);
  box->setLexer(lexer);
  delete old;
}

void ColourSelection(TextBox* box, const ColourTable& colours) {
  const int s = box->SelectionStart();
  const int l = box->SelectionEnd() - s;
  if (l < 1) {
    ui::MsgBox("No text selected", ui::vbOKOnly);
    return;
  }
  // The selection stands on the last range coloured directly, as the classic control
  // left it (the whole selection when there was none).
  TextRange last{s, l};
  {
    ui::BusyScope busy;
    const std::string text = box->SelectedBytes();
    const std::vector<uint8_t> marks =
        work::Run(busy, [&text](const work::StopFlag&) { return ComputeColourSlots(std::string_view(text)); });
    for (size_t b = marks.size(); b > 0;) {
      if (marks[b - 1] < kRangeBlack) {
        --b;
        continue;
      }
      size_t a = b - 1;
      while (a > 0 && marks[a - 1] == marks[b - 1]) --a;
      last = {s + static_cast<int>(a), static_cast<int>(b - a)};
      break;
    }
  }
  ColourRange(box, s, l, colours);
  box->Select(last.start, last.start + last.length);
}

void MakePlain(TextBox* box) {
  if (g_busy) return;
  QsciLexer* old = box->lexer();
  if (!old) return;
  box->setLexer(nullptr);
  delete old;
  // The text is shown again in the box's own font, the one the user chose.
  box->setFont(box->font());
}

namespace {

bool CaptionIs(QAbstractButton* button, long languageText) {
  return cp1252::EqualsNoCase(cp1252::FromQString(button->text()), LanguageText(languageText));
}

// Colours the whole text of the box and puts the caret at offset 1.
void ColourBox(TextBox* box, const ColourTable& colours) {
  const int length = box->Length();
  if (length < 1) {
    ui::MsgBox("No text selected", ui::vbOKOnly);
  } else {
    ColourRange(box, 0, length, colours);
  }
  box->SetCaret(std::min(1, length));
}

}  // namespace

void ToggleHighlight(QAbstractButton* command1, const std::string& fileName, bool secondWindowOpen,
                     TextBox* richTextBox1, TextBox* rtb2, const ColourTable& colours) {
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
    if (secondWindowOpen) ColourBox(rtb2, colours);
  } else if (coloured) {
    command1->setText(cp1252::ToQString(LanguageText(62)));
    MakePlain(richTextBox1);
    if (secondWindowOpen) MakePlain(rtb2);
  }
}

}  // namespace syntax
