#pragma once
#include <QTextCharFormat>
// Colouring of the XML text in the editor's rich text boxes: tags in one colour,
// attribute names and values in two others, comments in grey, and making the text plain
// again.
//
// The colours come from the classic recipe: the text is turned into an RTF body by four
// regular-expression replacements (escapes, paragraph marks, tag colour codes, attribute
// colour codes) and then two kinds of ranges are recoloured directly (element text that
// looked like an attribute back to black, comments grey). Here the replacements are run
// with each character's origin tracked, so the colour codes are read back onto the
// characters of the box as character formats; the text itself is never changed.
//
// Large texts are handled in chunks, letting window events run between them, so a
// 20 MB file never freezes the window for more than a fraction of a second.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QTextEdit;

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

// The colour slot of every character of `text` (offsets as in the text). `pump` is
// called now and then so window events can run.
std::vector<uint8_t> ComputeColourSlots(const QString& text, const std::function<void()>& pump = {});

// A range of a text box: 0-based start and length.
struct TextRange {
  int start = 0;
  int length = 0;
};

// Colours the characters [start, start + length) of the box; answers the last range
// that was coloured directly (the whole range when there was none).
TextRange ColourRange(QTextEdit* box, int start, int length, const ColourTable& colours);

// Colours the selected text of the box (colorhtml). When nothing is selected it shows
// "No text selected" and changes nothing. Afterwards the selection stands on the last
// range coloured, as the classic control left it.
void ColourSelection(QTextEdit* box, const ColourTable& colours);

// The whole content of the box becomes its plain text again, in the box's own font at
// 11 points.
void MakePlain(QTextEdit* box);
// Replaces the box's whole content by `text` in `format` (the document's default font
// when empty), in a new document filled chunk by chunk, letting window events run
// between chunks (for large texts). The content counts as changed, as any rewrite does.
void FillBoxInChunks(QTextEdit* box, const QString& text, const QTextCharFormat& format = {});
// Kept for callers not yet moved to FillBoxInChunks.
inline void FillBoxInPieces(QTextEdit* box, const QString& text, const QTextCharFormat& format = {}) {
  FillBoxInChunks(box, text, format);
}

// The "Highlight XML" button: refuses GeoPcDx and TgPcDx files, then colours or makes
// plain the editor box and, while the second window is open, the second box too. The
// button's caption (language text 62 or 311) is the only record of the state.
void ToggleHighlight(QAbstractButton* command1, const std::string& fileName,
                     bool secondWindowOpen, QTextEdit* richTextBox1, QTextEdit* rtb2,
                     const ColourTable& colours);

// Colouring and making plain give the box a new document with the new content (a box
// lays a new document out lazily, while a large in-place edit is laid out at once). A
// window that connects to a box's document registers here to connect to the new one;
// it is called before the new document reports itself modified.
void OnDocumentReplaced(std::function<void(QTextEdit*)> handler);

// True while a colouring runs (window events run inside it; a second press waits).
bool Busy();

}  // namespace syntax
