#include "platform/widgets/TextBox.h"

#include <Qsci/qscilexer.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>
#include <cstddef>
#include <array>
#include <cctype>
#include <vector>

#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Worker.h"

// The editing component's loader: a document filled away from the window (on a worker)
// and then handed to a box to show. Its three calls are the component's documented
// loader interface, in this order. The type is not in an unnamed namespace: there the
// compiler may take it that nothing implements it and turn its calls into errors.
class DocumentLoader {
 public:
  virtual int Release() = 0;
  // 0 when the bytes were taken; another status when memory ran out.
  virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
  // The filled document, which the caller now holds one reference to.
  virtual void* ConvertToDocument() = 0;

 protected:
  ~DocumentLoader() = default;
};

// The loader's calls. The object is the component's own type, which the declaration
// above only mirrors, so the sanitizer's check of dynamic types is not asked to match
// the two.
#define FOREIGN_OBJECT_CALL __attribute__((no_sanitize("vptr")))
FOREIGN_OBJECT_CALL static bool AddToLoader(DocumentLoader* loader, std::string_view bytes) {
  return loader->AddData(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size())) == 0;
}
FOREIGN_OBJECT_CALL static void ReleaseLoader(DocumentLoader* loader) { loader->Release(); }
FOREIGN_OBJECT_CALL static void* LoadedDocument(DocumentLoader* loader) { return loader->ConvertToDocument(); }
#undef FOREIGN_OBJECT_CALL

namespace {

// The byte-order mark of UTF-8.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The buffer a text of `bytes` is given: the text and room for the edits after it.
size_t RoomFor(size_t bytes) {
  // What a person's edits need after loading: an eighth more for a small text, at most a
  // megabyte more for a large one. Each byte of room is cleared in the text's buffer and
  // again in its styles as the document is made, whether an edit ever uses it or not; an
  // edit larger than the room moves the text once to a larger buffer, as any growth does.
  constexpr size_t kMostEditRoom = size_t{1} << 20;
  return bytes + std::min(bytes / 8, kMostEditRoom) + 4096;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes folded for a search that ignores case: ASCII letters always, and in 1252 text
// the accented letters as well.
std::array<unsigned char, 256> FoldTable(bool cp1252Letters) {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    table[i] = cp1252Letters ? cp1252::ToLower(c) : static_cast<unsigned char>(LowerAscii(static_cast<char>(c)));
  }
  return table;
}

// Boyer-Moore-Horspool over folded bytes: the first occurrence of `what` in `text` at
// or after `from`, or npos.
size_t FoldedFind(std::string_view text, std::string_view what, size_t from,
                  const std::array<unsigned char, 256>& fold) {
  const size_t m = what.size();
  if (m == 0 || from > text.size() || text.size() - from < m) return std::string_view::npos;
  std::string pattern(what);
  for (char& c : pattern) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  std::array<size_t, 256> shift;
  shift.fill(m);
  for (size_t i = 0; i + 1 < m; ++i) shift[static_cast<unsigned char>(pattern[i])] = m - 1 - i;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
  const unsigned char last = p[m - 1];
  for (size_t at = from; at + m <= text.size();) {
    const unsigned char c = fold[t[at + m - 1]];
    if (c == last) {
      size_t i = 0;
      while (i + 1 < m && fold[t[at + i]] == p[i]) ++i;
      if (i + 1 >= m) return at;
    }
    at += shift[c];
  }
  return std::string_view::npos;
}

// The UTF-8 character at `i`, case-folded, and `i` moved past it. A byte that starts no
// valid character stands for itself (outside the range of characters).
char32_t FoldedCharacter(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return static_cast<char32_t>(LowerAscii(static_cast<char>(b0)));
  }
  const int extra = b0 >= 0xF0 && b0 < 0xF5 ? 3 : b0 >= 0xE0 && b0 < 0xF0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : 0;
  if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0x110000u + b0;
  }
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0x110000u + b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return QChar::toCaseFolded(cp);
}

// What a screen reader sees of a box while none is running when the box is first shown:
// an editable text field. The component's own description of itself follows the caret
// by counting the characters from the start of the text to it after every caret move
// and every change - a pass over the whole text each time, which in a 20 MB file held
// the window for 60-150 ms per keystroke near its end. With a screen reader running the
// component's own description is kept.
QAccessibleInterface* PlainTextFieldFor(const QString&, QObject* object) {
  auto* box = qobject_cast<TextBox*>(object);
  if (!box || QAccessible::isActive()) return nullptr;
  return new QAccessibleWidget(box, QAccessible::EditableText);
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QsciScintilla(parent) {
  // Installed after the component's own (its first box installs it), so asked first.
  static const bool installed = [] {
    QAccessible::installFactory(PlainTextFieldFor);
    return true;
  }();
  (void)installed;
  // A plain text box: no margins, no folding, no wrapping; the whole width for the text.
  for (int margin = 0; margin < 5; ++margin) setMarginWidth(margin, 0);
  setWrapMode(WrapNone);
  setFolding(NoFoldStyle);
  setTabWidth(8);
  setUtf8(false);
  setEolMode(EolWindows);
  // Bytes that are not valid text in the shown encoding are kept and shown as hex
  // blobs; nothing in the buffer is ever rewritten to fit the encoding.
  SendScintilla(SCI_SETCODEPAGE, 0);
  // A buffer for files of hundreds of megabytes: the line layout is cached only for
  // what is on the screen.
  SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
  // The horizontal scroll bar follows the longest line shown so far.
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
  SendScintilla(SCI_SETSCROLLWIDTH, 1);
}

bool TextBox::DeclaresUtf8(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return true;
  if (bytes.substr(0, 5) != "<?xml") return false;
  const size_t end = bytes.find("?>");
  if (end == std::string_view::npos || end > 512) return false;
  std::string declaration(bytes.substr(0, end));
  for (char& c : declaration) c = LowerAscii(c);
  const size_t at = declaration.find("encoding");
  if (at == std::string::npos) return false;
  size_t i = at + 8;
  while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t'))
    ++i;
  if (i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) ++i;
  return declaration.compare(i, 5, "utf-8") == 0 || declaration.compare(i, 4, "utf8") == 0;
}

void TextBox::SetEncoding(Encoding encoding) {
  encoding_ = encoding;
  SendScintilla(SCI_SETCODEPAGE, encoding == Encoding::Utf8 ? SC_CP_UTF8 : 0);
}

void TextBox::SetBytes(std::string_view bytes, ui::BusyScope* busy) {
  const bool readOnly = isReadOnly();
  if (readOnly) setReadOnly(false);
  const long mask = HoldChangeNotes();
  const bool loaded = busy && !bytes.empty() && ShowLoaded(bytes, *busy);
  if (!loaded) {
    // Emptying a large text piece by piece walks all its lines: a new empty document
    // takes its place instead (as it does for one without the styles a lexer needs).
    if (Length() > kLargeText || (lexer() && !KeepsStyles())) ShowDocument(nullptr);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
  }
  const size_t lf = bytes.find('\n');
  setEolMode(lf != std::string_view::npos && (lf == 0 || bytes[lf - 1] != '\r') ? EolUnix : EolWindows);
  // The encoding is set before the bytes go in where it can be: set over a filled
  // document, it is a pass over the whole text.
  SetEncoding(EncodingOf(bytes));
  if (!loaded && !bytes.empty()) {
    // Room for the text and for edits after it: without the room, the first insertion
    // (or the first look at the whole text) moves all of it to a larger buffer.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(RoomFor(bytes.size())));
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
  }
  ChangeNotesBack(mask, 0);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  SendScintilla(SCI_SETSAVEPOINT);
  SendScintilla(SCI_GOTOPOS, 0L);
  if (readOnly) setReadOnly(true);
}

void* TextBox::Loaded(std::string_view bytes, ui::BusyScope& busy, bool styles) {
  // The loader is told the text's size with room for the edits to come, so its buffer
  // is made once at that size and the bytes go in with one copy. Both run on the worker:
  // making the loader allocates and clears that room (and as much again for styles),
  // which for a large text holds the window longer than the copy. Making a loader reads
  // and changes nothing of this box (it is a new document of its own).
  const unsigned long room = static_cast<unsigned long>(RoomFor(bytes.size()));
  const long options = styles ? SC_DOCUMENTOPTION_DEFAULT : SC_DOCUMENTOPTION_STYLES_NONE;
  return work::Run(busy, [this, room, options, bytes](const work::StopFlag&) -> void* {
    auto* loader = reinterpret_cast<DocumentLoader*>(SendScintilla(SCI_CREATELOADER, room, options));
    if (!loader) return nullptr;
    if (!AddToLoader(loader, bytes)) {
      ReleaseLoader(loader);
      return nullptr;
    }
    return LoadedDocument(loader);
  });
}

bool TextBox::ShowLoaded(std::string_view bytes, ui::BusyScope& busy) {
  // Only a lexer reads styles: without one the document keeps none (KeepStyles makes
  // them when one comes).
  void* document = Loaded(bytes, busy, lexer() != nullptr);
  if (!document) return false;
  ShowDocument(document);
  return true;
}

bool TextBox::KeepsStyles() const {
  return (SendScintilla(SCI_GETDOCUMENTOPTIONS) & SC_DOCUMENTOPTION_STYLES_NONE) == 0;
}

void TextBox::KeepStyles() {
  if (KeepsStyles()) return;
  const long anchor = SendScintilla(SCI_GETANCHOR), caret = SendScintilla(SCI_GETCURRENTPOS);
  const long firstLine = SendScintilla(SCI_GETFIRSTVISIBLELINE), xOffset = SendScintilla(SCI_GETXOFFSET);
  const bool readOnly = isReadOnly();
  const EolMode eol = eolMode();
  void* document = nullptr;
  {
    // The text stays as it is while the copy is made: the guard holds the user's input.
    ui::BusyScope busy;
    document = Loaded(View(), busy, true);
  }
  if (!document) return;  // no memory for it: the text stays plain
  ShowDocument(document);
  SetEncoding(encoding_);
  setEolMode(eol);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
  SendScintilla(SCI_SETFIRSTVISIBLELINE, firstLine);
  SendScintilla(SCI_SETXOFFSET, xOffset);
  if (readOnly) setReadOnly(true);
}

void TextBox::ShowDocument(void* document) {
  // The document the box was made with stays alive while others are shown, and is shown
  // again before the box goes, so the component finds it as it left it.
  if (!original_) {
    original_ = SendScintillaPtrResult(SCI_GETDOCPOINTER);
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, original_);
  }
  // Showing a document takes a reference to it (or makes a new empty one for nullptr);
  // the one the caller handed over is given back, so the box holds the only one.
  SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
  if (document) SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
}

TextBox::~TextBox() {
  if (!original_) return;
  SendScintilla(SCI_SETDOCPOINTER, 0UL, original_);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, original_);
}

std::string_view TextBox::View() const {
  const int length = Length();
  if (length == 0) return {};
  const auto* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  return {data, static_cast<size_t>(length)};
}

std::string_view TextBox::RangeView(int start, int length) const {
  if (length <= 0) return {};
  const auto* data = reinterpret_cast<const char*>(
      SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(length)));
  return {data, static_cast<size_t>(length)};
}

std::string TextBox::Bytes() const { return std::string(View()); }

int TextBox::Length() const { return static_cast<int>(SendScintilla(SCI_GETLENGTH)); }

std::string TextBox::LineEnd() const { return eolMode() == EolUnix ? "\n" : eolMode() == EolMac ? "\r" : "\r\n"; }

std::string TextBox::ToBytes(const QString& text) const {
  if (encoding_ == Encoding::Utf8) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
  return cp1252::FromQString(text);
}

std::string TextBox::TypedBytes(const QString& text) const {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  const std::string lineEnd = LineEnd();
  std::string out;
  const QStringList parts = lines.split(u'\n');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) out += lineEnd;
    out += ToBytes(parts[i]);
  }
  return out;
}

QString TextBox::ToText(std::string_view bytes) const {
  if (encoding_ == Encoding::Utf8) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return cp1252::ToQString(bytes);
}

int TextBox::SelectionStart() const { return static_cast<int>(SendScintilla(SCI_GETSELECTIONSTART)); }
int TextBox::SelectionEnd() const { return static_cast<int>(SendScintilla(SCI_GETSELECTIONEND)); }
int TextBox::Caret() const { return static_cast<int>(SendScintilla(SCI_GETCURRENTPOS)); }

void TextBox::Select(int start, int end) {
  const long length = Length();
  const long a = std::clamp<long>(start, 0, length), b = std::clamp<long>(end, 0, length);
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(a), b);
}

std::string TextBox::SelectedBytes() const {
  const std::string_view all = View();
  const size_t a = static_cast<size_t>(SelectionStart()), b = static_cast<size_t>(SelectionEnd());
  return std::string(all.substr(a, b - a));
}

void TextBox::ReplaceSelectionBytes(std::string_view bytes) {
  const int start = SelectionStart();
  ReplaceRange(start, SelectionEnd(), bytes);
  SetCaret(start + static_cast<int>(bytes.size()));
}

void TextBox::ReplaceRange(int start, int end, std::string_view bytes) {
  SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), static_cast<long>(end));
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.empty() ? "" : bytes.data());
}

void TextBox::ReplaceRangeInBulk(int start, int end, std::string_view bytes) {
  const long mask = HoldChangeNotes();
  ReplaceRange(start, end, bytes);
  ChangeNotesBack(mask, start);
}

long TextBox::HoldChangeNotes() {
  const long mask = SendScintilla(SCI_GETMODEVENTMASK);
  // Every note of a change also carries how it was made (by the user, an undo, a redo),
  // so only an empty mask holds them all back.
  SendScintilla(SCI_SETMODEVENTMASK, 0UL);
  return mask;
}

void TextBox::ChangeNotesBack(long mask, int from) {
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
  emit SCN_MODIFIED(from, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT, nullptr, 0, 0, 0, 0, 0, 0, 0);
}

int TextBox::FindBytes(std::string_view what, int start, bool wholeWord, bool matchCase, int* length) const {
  return FindIn(View(), encoding_, what, start, wholeWord, matchCase, length);
}

int TextBox::FindIn(std::string_view text, Encoding encoding, std::string_view what, int start, bool wholeWord,
                    bool matchCase, int* length) {
  if (length) *length = static_cast<int>(what.size());
  if (what.empty() || start < 0 || static_cast<size_t>(start) >= text.size()) return -1;
  auto isWord = [&](size_t at, size_t after) {
    const bool startsWord = at == 0 || !IsWordByte(static_cast<unsigned char>(text[at - 1]));
    const bool endsWord = after >= text.size() || !IsWordByte(static_cast<unsigned char>(text[after]));
    return startsWord && endsWord;
  };
  // Letters of more than one byte in UTF-8 text are compared by their folded case,
  // character by character.
  if (encoding == Encoding::Utf8 && !matchCase && !IsAscii(what)) {
    std::vector<char32_t> pattern;
    for (size_t i = 0; i < what.size();) pattern.push_back(FoldedCharacter(what, i));
    for (size_t at = static_cast<size_t>(start); at < text.size(); ++at) {
      const auto lead = static_cast<unsigned char>(text[at]);
      if (lead >= 0x80 && lead < 0xC0) continue;  // inside a character
      size_t j = at, k = 0;
      while (k < pattern.size() && j < text.size() && FoldedCharacter(text, j) == pattern[k]) ++k;
      if (k < pattern.size()) continue;
      if (wholeWord && !isWord(at, j)) continue;
      if (length) *length = static_cast<int>(j - at);
      return static_cast<int>(at);
    }
    return -1;
  }
  static const std::array<unsigned char, 256> kAscii = FoldTable(false), k1252 = FoldTable(true);
  static const std::array<unsigned char, 256> kSame = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    return t;
  }();
  const auto& fold = matchCase ? kSame : encoding == Encoding::Utf8 ? kAscii : k1252;
  for (size_t at = static_cast<size_t>(start);; ++at) {
    at = FoldedFind(text, what, at, fold);
    if (at == std::string_view::npos) return -1;
    if (!wholeWord || isWord(at, at + what.size())) return static_cast<int>(at);
  }
}

int TextBox::PositionAt(const QPoint& at) const {
  return static_cast<int>(SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()),
                                        static_cast<long>(at.y())));
}

QPoint TextBox::PointOf(int position) const {
  const long x = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(position));
  const long y = SendScintilla(SCI_POINTYFROMPOSITION, 0UL, static_cast<long>(position));
  const long height = SendScintilla(SCI_TEXTHEIGHT, 0UL);
  return {static_cast<int>(x) + 1, static_cast<int>(y + height / 2)};
}

void TextBox::setFont(const QFont& font) {
  QWidget::setFont(font);
  QsciScintilla::setFont(font);
  if (!lexer()) {
    // Every style looks like the default one: plain text in this font.
    SendScintilla(SCI_STYLECLEARALL);
  } else if (QsciLexer* current = lexer()) {
    current->setDefaultFont(font);
    current->setFont(font);  // every style of the lexer
  }
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// The component itself knows only UTF-8 and Latin-1: in 1252 text it would store a typed
// or pasted "€", "“" or "–" as "?" and copy the bytes of such letters out as control
// characters. Text that comes in or goes out is converted here instead.
bool TextBox::TakesTextItself(const QString& text) const {
  if (encoding_ != Encoding::Cp1252 || isReadOnly() || text.isEmpty()) return false;
  bool beyondAscii = false;
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    beyondAscii = beyondAscii || c.unicode() >= 0x80;
  }
  return beyondAscii;
}

bool TextBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool editing = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
                         key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll) ||
                         key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
    if (!editing && key->modifiers() != Qt::NoModifier) {
      const QKeySequence pressed(key->keyCombination());
      const QList<QAction*> actions = window()->findChildren<QAction*>();
      const bool windowTakesIt = std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
        return action->isEnabled() && action->shortcut() == pressed;
      });
      if (windowTakesIt) {
        event->ignore();
        return false;
      }
    }
  }
  return QsciScintilla::event(event);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  if (!command && TakesTextItself(event->text())) {
    ReplaceSelectionBytes(ToBytes(event->text()));
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
  if (event->preeditString().isEmpty() && event->replacementLength() == 0 &&
      TakesTextItself(event->commitString())) {
    ReplaceSelectionBytes(ToBytes(event->commitString()));
    event->accept();
    return;
  }
  QsciScintilla::inputMethodEvent(event);
}

QByteArray TextBox::fromMimeData(const QMimeData* source, bool& rectangular) const {
  QByteArray bytes = QsciScintilla::fromMimeData(source, rectangular);
  if (encoding_ != Encoding::Cp1252) return bytes;
  const std::string text = cp1252::FromQString(source->text());
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QMimeData* TextBox::toMimeData(const QByteArray& text, bool rectangular) const {
  QMimeData* data = QsciScintilla::toMimeData(text, rectangular);
  if (encoding_ == Encoding::Cp1252) data->setText(cp1252::ToQString(std::string_view(text.constData(), static_cast<size_t>(text.size()))));
  return data;
}
