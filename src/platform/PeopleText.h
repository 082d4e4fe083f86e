#pragma once
// Text files for people and other programs (lists, indexes, reports, grids saved as
// comma or tab text, printouts saved as text): the one way the program's internal text
// (1252 with escapes, internal paths) leaves for such a file, and the one way such a
// file comes back in.
//
// Out: every letter as itself. A text whose letters all fit code page 1252 is written in
// 1252, the bytes the program has always written: a spreadsheet or editor on a Western
// system reads a file without a mark in that code page. A text holding a letter the code
// page lacks ("Ł", "貨"), or whose 1252 bytes would read as UTF-8, is written whole as UTF-8 behind the byte-order mark EF BB BF,
// the mark by which a spreadsheet, an editor or another program knows the file is UTF-8.
// Each internal path in it ("Z:\…" up to a TAB, line end or quote) is written as the
// system shows it on screen (PathsAsShown); the escape's lead byte never reaches
// the file.
// In: a byte-order mark is passed over; the rest is read as UTF-8 when it is valid UTF-8
// and as 1252 otherwise.
#include <string>
#include <string_view>

namespace peopletext {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Each internal absolute path in `text` ("C:\…" up to the next TAB, line end, quote or
// path, as paths::DisplayTextIn finds them) as the system shows it; one whose shown form
// would not read back as that path (a drive the system has no folder for) as written.
std::string PathsAsShown(std::string_view text);
// The bytes of a file holding `text`.
std::string FileBytes(std::string_view text);
// The internal text of a file's bytes.
std::string FromFileBytes(std::string_view bytes);
// Whether the bytes are UTF-8 throughout (plain ASCII is).
bool IsUtf8(std::string_view bytes);

}  // namespace peopletext
