#pragma once
// Windows-1252 text: the one table through which simulator text (std::string, one byte
// per character) becomes a QString at a widget and back. Every byte round-trips: the
// five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map to U+0081 … U+009D.
#include <QString>
#include <string>
#include <string_view>

namespace cp1252 {

// Unicode code point of one 1252 byte.
char16_t ToUnicode(unsigned char byte);
// The 1252 byte of a code point; '?' when the code page has no such character.
unsigned char FromUnicode(char32_t codePoint, bool* ok = nullptr);

QString ToQString(std::string_view text);
std::string FromQString(const QString& text);
// For a plain text box or layout: every line end (CR LF, or a CR alone) becomes a line
// feed.
QString ToQStringLineFeeds(std::string_view text);

// UTF-8 <-> 1252 (for native file names and command lines).
std::string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::string_view text);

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

}  // namespace cp1252
