#pragma once
// The editor's text box: an editing component built for large files (QScintilla). Its
// buffer holds a file's bytes exactly as they were read, so a position is a byte offset,
// every byte (valid text or not) comes back out as it went in, and the line ends stay as
// the file has them. The text is shown in the encoding the file declares: UTF-8 when its
// XML declaration (or a byte-order mark) says so, Windows-1252 otherwise; what the user
// types is stored in that encoding.
#include <Qsci/qsciscintilla.h>

#include <QString>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>

namespace ui {
class BusyScope;
}

class TextBox : public QsciScintilla {
  Q_OBJECT

 public:
  enum class Encoding { Cp1252, Utf8 };

  explicit TextBox(QWidget* parent = nullptr);
  ~TextBox() override;

  // Whether text declares UTF-8: a byte-order mark, or an XML declaration at its start
  // naming the encoding utf-8 (in any case).
  static bool DeclaresUtf8(std::string_view bytes);
  // The encoding a text is shown in: UTF-8 when it declares it, else Windows-1252.
  static Encoding EncodingOf(std::string_view bytes) { return DeclaresUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1252; }

  // ---- the whole content ------------------------------------------------------------
  // Replaces the content by `bytes`, shown in the encoding they declare, with no undo
  // step and as unmodified; the caret goes to the start. New line ends typed by the user
  // are the text's own (CR LF unless its first line ends in a bare LF).
  // With `busy`, the text is made a document on a worker while the window answers, and
  // the box then shows that document at once (for large texts: the window is held only
  // while the box switches to it).
  void SetBytes(std::string_view bytes, ui::BusyScope* busy = nullptr);
  // The content, byte for byte.
  std::string Bytes() const;
  // A view of the content without a copy; valid until the next change.
  std::string_view View() const;
  // A view of [start, start + length) without moving the buffer's gap (cheap after an
  // edit further on); valid until the next change.
  std::string_view RangeView(int start, int length) const;
  int Length() const;
  void Clear() { SetBytes({}); }
  Encoding TextEncoding() const { return encoding_; }
  // The line end new lines get: "\r\n" or "\n".
  std::string LineEnd() const;

  // Text typed or shown (a QString) as the box's bytes, and back.
  std::string ToBytes(const QString& text) const;
  QString ToText(std::string_view bytes) const;
  // Text put into the box by a command (a paste, a replacement): in its encoding, each
  // line break as the box's line end.
  std::string TypedBytes(const QString& text) const;
  // The box's text as a QString (for the small texts of tests and dialogs).
  QString PlainText() const { return ToText(View()); }

  // ---- selection and caret (byte offsets) --------------------------------------------
  int SelectionStart() const;
  int SelectionEnd() const;
  bool HasSelection() const { return SelectionEnd() > SelectionStart(); }
  int Caret() const;
  // Selects [start, end), the caret at `end`, and scrolls it into view.
  void Select(int start, int end);
  void SetCaret(int position) { Select(position, position); }
  std::string SelectedBytes() const;
  // Replaces the selection by `bytes` (one undo step); the caret stands after them.
  void ReplaceSelectionBytes(std::string_view bytes);
  // Replaces [start, end) by `bytes` as one undo step.
  void ReplaceRange(int start, int end, std::string_view bytes);
  // The same for one stretch of a large change (a Replace All over a large text): the
  // component's notes of the single delete and insert are held back and one note that
  // the text changed from `start` on is given instead.
  void ReplaceRangeInBulk(int start, int end, std::string_view bytes);

  // ---- search ----------------------------------------------------------------------
  // The first occurrence of `what` (bytes) at or after `start`: ignoring case unless
  // `matchCase`, optionally only as a whole word. Its offset, or -1 (also when `start`
  // lies past the end).
  // `length` (when given) receives the length of the match, which in UTF-8 text may
  // differ from that of `what` when the case differs.
  int FindBytes(std::string_view what, int start, bool wholeWord, bool matchCase = false,
                int* length = nullptr) const;
  // The same search in any text shown in `encoding` (work off the window's thread).
  static int FindIn(std::string_view text, Encoding encoding, std::string_view what, int start, bool wholeWord,
                    bool matchCase = false, int* length = nullptr);
  // Whether the byte is part of a word for the whole-word search.
  static bool IsWordByte(unsigned char c) { return c >= 0x80 || c == '_' || std::isalnum(c); }

  // ---- styles ------------------------------------------------------------------------
  // A large text given with a BusyScope while the box has no lexer is held without a
  // style per byte (as large as the text, and read only by a lexer), which makes
  // loading it much cheaper. KeepStyles (before a lexer is set) gives such a box a
  // document that keeps them: the same text, caret, selection, scroll position,
  // encoding, line ends and read-only state; the component then counts the text
  // unmodified and its undo steps start again (the opener keeps the modified state of
  // its own file).
  bool KeepsStyles() const;
  void KeepStyles();

  // ---- geometry ----------------------------------------------------------------------
  // The byte offset nearest a point of the viewport, and the point of an offset.
  int PositionAt(const QPoint& at) const;
  QPoint PointOf(int position) const;

  // The font of the text (the lexer, when one is set, takes it too).
  void setFont(const QFont& font);
  QFont font() const { return QWidget::font(); }

 protected:
  // The window around the box shows its own right-click menu.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A shortcut of the window's own menus (Ctrl+T "Open .TgPcDx Texture Files") goes to
  // the window, not to the component's editing command on the same keys (Ctrl+T swaps
  // two lines there); the standard editing keys stay the box's.
  bool event(QEvent* event) override;
  // Typed, pasted, dropped and copied text in the box's encoding (see TakesTextItself).
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

 private:
  // A text over this size is emptied by showing a new document, not piece by piece.
  static constexpr int kLargeText = 1 << 20;
  void SetEncoding(Encoding encoding);
  // Whether typed text is put in by the box rather than the component: printable text
  // with letters beyond ASCII, in 1252 text (which the component cannot convert).
  bool TakesTextItself(const QString& text) const;
  // Fills a new document with `bytes` on a worker and shows it; false (the box as it
  // was) when the component could not take them.
  bool ShowLoaded(std::string_view bytes, ui::BusyScope& busy);
  // A new document filled with `bytes` on a worker, with or without a style per byte;
  // nullptr when the component could not take them.
  void* Loaded(std::string_view bytes, ui::BusyScope& busy, bool styles);
  // Shows `document` (a reference handed over), or a new empty one for nullptr.
  void ShowDocument(void* document);
  // Holds back the component's notes of inserted and deleted text (each also tells
  // screen readers where the change is, counting the characters from the start of the
  // text to it: over a large text that is a pass over the whole text per change) and
  // returns the mask to give back to ChangeNotesBack.
  long HoldChangeNotes();
  // Gives the notes back and tells listeners (the colouring) once that the text changed
  // from `from` on.
  void ChangeNotesBack(long mask, int from);
  Encoding encoding_ = Encoding::Cp1252;
  // The document the component made with the box, once another is shown.
  void* original_ = nullptr;
};
