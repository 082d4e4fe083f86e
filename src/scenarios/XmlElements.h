#pragma once
// Elements of simulator XML found by their whole tag name (letter case ignored), for the
// scenario editor's swaps and vehicle edits: where an element's value lies, the last such
// element of a text, the write of a value, and the encoding of a text written into a
// scenario. Positions are 0-based; nothing here touches a widget or a shared value.
#include <cstddef>
#include <string>
#include <string_view>

namespace scenarios {

struct Element {
  size_t open = std::string::npos;        // its start tag's "<"
  size_t valueStart = std::string::npos;  // after the start tag's ">"
  size_t valueEnd = std::string::npos;    // its closing tag's "<"
  bool Found() const { return open != std::string::npos; }
};

// The first element `tag` (the whole name: "<Name" does not find "<NameX") at or after
// `from` and closed before `end`; an empty "<tag/>" or an unclosed one is passed over.
Element FindElement(std::string_view text, std::string_view tag, size_t from, size_t end = std::string::npos);
// The last such element of the text.
Element LastElement(std::string_view text, std::string_view tag);
// The element's value; empty when it was not found.
std::string ValueOf(std::string_view text, const Element& element);
// Writes `value` (blanks around it removed) into the first element `tag` at or after
// `from`; `from` moves to its closing tag. False, and nothing changed, when there is none.
bool WriteElement(std::string& text, size_t& from, std::string_view tag, const std::string& value);

// A typed text as the scenario stores it (TypedTextForXml): "&", "<" and ">" as
// entities, the apostrophe as "&apos;" (which the simulator reads back as an apostrophe,
// where ReplaceApos's "&quot;" would come back as a double quote), accented letters as UTF-8.
std::string EncodedForScenario(std::string text);

}  // namespace scenarios
