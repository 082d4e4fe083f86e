#pragma once
// Colouring of the XML text in the editor's text boxes: tags in one colour, attribute
// names and values in two others, comments in grey, and making the text plain again.
//
// The colours come from the classic recipe: the text is turned into an RTF body by four
// regular-expression replacements (escapes, paragraph marks, tag colour codes, attribute
// colour codes) and then two kinds of ranges are recoloured directly (element text that
// looked like an attribute back to black, comments grey). Here the replacements are run
// with each character's origin tracked, so the colour codes are read back as one colour
// slot per character (ComputeColourSlots, a pure function).
//
// The box shows the slots through a lexer: the text, its undo history and its modified
// state are never touched, and only what is shown is styled, when it is shown, so a
// 20 MB file is coloured at once. The lexer styles from cuts where the colours before
// do not reach past: line starts outside tags, outside comments, with no "=" between
// the tag before and the tag after; so the slots of a part are those of the whole text.
#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>
#include <QString>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class TextBox;

namespace syntax {

// Colours in the Windows layout 0x00BBGGRR (red in the low byte).
using ColourTable = std::array<uint32_t, 5>;
// 0 text outside tags, 1 tags, 2 attribute name with "=", 3 attribute value,
// 4 comments (grey).
inline constexpr ColourTable kHighlightColours{0x000000, 0xC00000, 0xC000C0, 0x00C000, 0x808080};

// The colour as an RTF colour-table entry "\redR\greenG\blueB;".
std::string fcnGetRTFColor(uint32_t colour);
// The same for a text whose last six characters are hexadecimal digits RRGGBB.
std::string fcnGetRTFColor(std::string_view hexText);
// "{\colortbl" & the five entries & "}".
std::string ColourTableRtf(const ColourTable& colours);

// Replaces every match of `pattern` in `text` (ignoring case); $1 and $2 in the
// replacement stand for the first and second group.
QString ReplaceText(const QString& pattern, const QString& replacement, const QString& text);

// What each character of a text becomes: RTF colour number 0-4 of the colour table, or
// one of the two colours set directly on ranges afterwards.
enum ColourSlot : uint8_t { kRtf0, kRtf1, kRtf2, kRtf3, kRtf4, kRangeBlack, kRangeGrey };

inline constexpr int kSlotCount = 7;

// The colour slot of every character of `text` (offsets as in the text). `pump` is
// called now and then so window events can run.
std::vector<uint8_t> ComputeColourSlots(const QString& text, const std::function<void()>& pump = {});
// The same for bytes, one slot per byte (each byte read as one 1252 character).
std::vector<uint8_t> ComputeColourSlots(std::string_view bytes, const std::function<void()>& pump = {});

// A range of a text box: 0-based start and length.
struct TextRange {
  int start = 0;
  int length = 0;
};

// The colours of the slots shown in a box, styled on demand. With a range, only
// [rangeStart, rangeEnd) is coloured (as a text of its own) and the rest is plain.
class XmlLexer : public QsciLexerCustom {
  Q_OBJECT

 public:
  XmlLexer(TextBox* box, const ColourTable& colours, int rangeStart = 0, int rangeEnd = -1);

  const char* language() const override;
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QFont defaultFont(int style) const override;
  void styleText(int start, int end) override;

  // Styles [from, to) now, whether shown or not (and what the colours there depend on).
  void StyleRange(int from, int to);
  // The colour the text shows at a byte offset (styled first).
  QColor ColourAt(int position);

 private:
  std::pair<int, int> Bounds() const;
  std::pair<int, int> Shown() const;
  void Apply(int from, int to);
  void TextChangedAt(int position);
  void StyleShownWaiting();
  bool IsCut(std::string_view text, int at);
  int CutBefore(std::string_view text, int at);
  int CutAfter(std::string_view text, int at);
  const std::vector<std::pair<int, int>>& Comments(std::string_view text);

  TextBox* box_;
  std::array<QColor, kSlotCount> colours_;
  int rangeStart_, rangeEnd_;
  // Text skipped while styling what was shown far below it: start -> end.
  std::map<int, int> waiting_;
  // The comments of the coloured text, found when first needed after a change.
  std::optional<std::vector<std::pair<int, int>>> comments_;
};

// The lexer colouring the box, or nullptr while its text is plain.
XmlLexer* HighlightOf(TextBox* box);

// Colours the bytes [start, start + length) of the box (the whole text when the range
// covers it).
void ColourRange(TextBox* box, int start, int length, const ColourTable& colours);

// Colours the selected text of the box (colorhtml). When nothing is selected it shows
// "No text selected" and changes nothing. Afterwards the selection stands on the last
// range coloured directly, as the classic control left it. The selection's colour slots
// are worked out off the window's thread (work::Run under a busy guard).
void ColourSelection(TextBox* box, const ColourTable& colours);

// The text of the box is plain again, in the box's own font.
void MakePlain(TextBox* box);

// The "Highlight XML" button: refuses GeoPcDx and TgPcDx files, then colours or makes
// plain the editor box and, while the second window is open, the second box too. The
// button's caption (language text 62 or 311) is the only record of the state.
void ToggleHighlight(QAbstractButton* command1, const std::string& fileName, bool secondWindowOpen,
                     TextBox* richTextBox1, TextBox* rtb2, const ColourTable& colours);

// True while a colouring runs (a second press waits).
bool Busy();

}  // namespace syntax
