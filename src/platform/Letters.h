#pragma once
// Letters of the program's 1252 text (platform/Cp1252.h), where a letter the code page
// lacks is one escape of eight bytes: widths, cuts and padding of a column count these
// letters, never the bytes of the text, so a column lines up however its names are
// written and a cut never falls inside an escape.
#include <cstddef>
#include <string>
#include <string_view>

namespace cp1252 {

// Whether every byte is plain ASCII, the same bytes in 1252 and in UTF-8.
bool IsAscii(std::string_view text);
// Whether any letter of the text is held as an escape (one the code page lacks).
bool HasEscape(std::string_view text);
// The number of letters (an escape is one).
size_t Letters(std::string_view text);
// The first `letters` letters of the text (all of it when it holds fewer).
std::string LeftLetters(std::string_view text, size_t letters);

}  // namespace cp1252
