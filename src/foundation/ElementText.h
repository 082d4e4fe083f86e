#pragma once
// The element readers and writers the editors share. A simulator file is held as one
// 1252 string and searched as plain text: an element is found by the text of its start
// tag ("<Name" also finds "<NameX"), letter case aside, and its value is the text
// between the ">" that ends the start tag and the next closing tag of that name.
// Positions are 1-based; 0 means nothing was found.
//
// Each editor wraps these with its own rules (where a search may start, which failures
// it reports and under which window name); the failures reach the wrapper through
// `report`, one call per failing step, and nothing here throws.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class RuntimeError;

namespace elementtext {

using FailureSink = std::function<void(const RuntimeError&)>;

// The value of the element `tag` at or after `position`. `position` moves to the "<" of
// its closing tag. When no "<tag" is found (or `position` lies past the end) the
// position becomes 0 and `value` keeps what it held. A start below 1, a missing ">" or
// a missing closing tag is a failure (error 5) and ends the same way.
void ReadValue(const std::string& xml, int32_t& position, const std::string& tag, std::string& value,
               const FailureSink& report);

// Replaces the value of the element ReadValue would read with `newValue` (inserted as
// given). `position` becomes the index the closing tag had before the replacement (not
// adjusted for the change of length). A failure (start below 1, no ">" or closing tag,
// and with `missingIsFailure` a tag not found) is reported; then, as for a tag not
// found, the position becomes 0 and the text stays unchanged.
void ReplaceValue(std::string& xml, int32_t& position, const std::string& tag, const std::string& newValue,
                  const FailureSink& report, bool missingIsFailure = true);

// One language element of a localised name ("<English>…</English>"): where its start
// tag begins (0: none at or after `start`, or none before `end` when `end` is not 0)
// and its text, up to the next "</". A start tag without ">" or without a closing tag
// throws error 5.
struct LanguageText {
  long open = 0;
  std::string text;
};
LanguageText ReadLanguage(const std::string& xml, long start, const std::string& language, long end = 0);

// The opening tag `tag` (from "<" to ">") with its d:alt_encoding, when it has one, set to
// the value of `valueText`. The converter takes a float's value from that attribute, so
// a changed value text alone would not change the stored number.
std::string WithAltEncoding(std::string_view tag, std::string_view valueText);

// ---- The simulator file's seam ----------------------------------------------------------
// A value a command keeps or shows crosses between a simulator file's XML and the
// program's own text only here: out of the file through XmlTextShown (entities and the
// file's UTF-8 undone), into it through TypedTextForXml (both done again). A value read
// by hand (the text between a start tag's ">" and the next "<") is cut through one of the
// two slices below, never by a bare substr or Mid at the call site.

// The text of `length` characters from the 0-based `start` (fewer at the end, none from
// past the end, as substr cuts it) as the program reads it: a value kept or shown.
std::string ShownSlice(std::string_view xml, size_t start, size_t length = std::string_view::npos);
// The same text in the file's own form: a value that goes back into a simulator file
// unchanged, is compared with another stored value or read as a number, or a block of
// the file copied whole.
std::string StoredSlice(std::string_view xml, size_t start, size_t length = std::string_view::npos);

// ReadValue's value as the program reads it (XmlTextShown); `value` keeps what it held
// when nothing was read.
void ReadShown(const std::string& xml, int32_t& position, const std::string& tag, std::string& value,
               const FailureSink& report);

}  // namespace elementtext
