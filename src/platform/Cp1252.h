#pragma once
// Windows-1252 text: the one table through which simulator text (std::string, one byte
// per character) becomes a QString at a widget and back. Every byte round-trips: the
// five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map to U+0081 … U+009D.
//
// A letter the code page lacks ("Ł", "貨") is held in the text as one escape: the byte 81,
// which the code page leaves undefined, then the code point in seven decimal digits
// ("\x81" "0000321" is Ł). A byte of a native name that is not UTF-8 is held the same
// way as the code point DC00 plus the byte. Digits have no letter case, so the case
// functions below leave an escape as it is: two names that differ in such a letter never
// compare equal. Only a code point the code page cannot hold is escaped, and U+0081
// itself only where digits follow it that would read as an escape; any other 81 byte is
// that character, so 1252 text read from a file (UTF-8 read byte by byte) becomes a
// QString and back unchanged.
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cp1252 {

constexpr unsigned char kEscapeLead = 0x81;
constexpr size_t kEscapeSize = 8;  // the lead and seven digits

// Unicode code point of one 1252 byte.
char16_t ToUnicode(unsigned char byte);
// The 1252 byte of a code point; '?' when the code page has no such character.
unsigned char FromUnicode(char32_t codePoint, bool* ok = nullptr);

// The code point of the escape starting at text[at]; nothing when none starts there.
std::optional<char32_t> EscapeAt(std::string_view text, size_t at);
// Appends a code point as 1252 text: its byte, or its escape when the code page lacks it.
// U+0081 is appended as its byte: a caller that may append digits after it makes the
// text with a Builder instead.
void AppendCodePoint(std::string& out, char32_t codePoint);
// 1252 text made code point by code point, U+0081 escaped where digits follow it that
// would read as an escape.
class Builder {
 public:
  explicit Builder(size_t reserve = 0) { out_.reserve(reserve); }
  void Put(char32_t codePoint);
  std::string Take();

 private:
  std::string out_;
  std::vector<size_t> bare_;  // where a U+0081 was put as its byte
};
// The code point of the character at text[at] (an escape or one byte), and its length.
char32_t CodePointAt(std::string_view text, size_t at, size_t* length);

QString ToQString(std::string_view text);
std::string FromQString(const QString& text);
// For a plain text box or layout: every line end (CR LF, or a CR alone) becomes a line
// feed.
QString ToQStringLineFeeds(std::string_view text);
// The short names the windows use for the two conversions above.
inline QString Q(const std::string& text) { return ToQString(text); }
inline std::string S8(const QString& text) { return FromQString(text); }

// UTF-8 <-> 1252 (for native file names and command lines): exact both ways, a byte that
// is no part of a UTF-8 letter kept as its escape and written back as that byte.
std::string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::string_view text);
// UTF-8 for a text file or document read as UTF-8 (a log, a spreadsheet): always valid,
// a kept byte that is no letter written as U+FFFD.
std::string ToUtf8Text(std::string_view text);
// The code point of the UTF-8 letter at utf8[at] and its length; nothing (and `length`
// untouched) when the bytes there are no well-formed letter (an overlong form or a
// surrogate's included).
std::optional<char32_t> Utf8At(std::string_view utf8, size_t at, size_t& length);
// The UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Case folding as Windows does it for 1252 text: A-Z, the accented capitals C0-DE
// (not D7), and the three capitals in the 80-9F range (Š, Œ, Ž) and Ÿ.
unsigned char ToLower(unsigned char c);
unsigned char ToUpper(unsigned char c);
std::string Lower(std::string_view text);
std::string Upper(std::string_view text);
// Lower(text) written at `out`, which has room for text.size() bytes.
void LowerInto(std::string_view text, char* out);
// True when Upper(a) == Upper(b), without making either.
bool EqualUpper(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 comparing the lower-case forms byte by byte.
int CompareNoCase(std::string_view a, std::string_view b);
// Whether `text` ends with `ending` in any letter case.
inline bool EndsWithNoCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && EqualsNoCase(text.substr(text.size() - ending.size()), ending);
}

}  // namespace cp1252
