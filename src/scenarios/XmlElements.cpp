/*
 * Finds elements by plain text search, without building a tree. FindElement and LastElement look
 * for "<tag" forwards or backwards, let TagEndsAt reject longer names, and have ElementAt work out
 * the offsets. Those offsets hold only until the text is next changed.
 */
#include "scenarios/XmlElements.h"

#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/VbHelpers.h"
#include "scenarios/ScenarioText.h"

namespace scenarios {
namespace {

constexpr size_t npos = std::string::npos;

// Judges the character right behind the name: for "Name", the "X" of "<NameX" fails, while the "/"
// of "<Name/>" passes and is left to ElementAt.
bool TagEndsAt(std::string_view text, size_t at) {
  if (at >= text.size()) return false;
  const char c = text[at];
  return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/';
}

Element ElementAt(std::string_view text, size_t open, std::string_view tag, size_t end) {
  Element e;
  const size_t gt = text.find('>', open);
  if (gt == npos || gt >= end || text[gt - 1] == '/') return e;
  // The first closing tag ends the value; nested elements of the same name are not counted.
  const size_t close = FindFrom(text, "</" + std::string(tag), gt + 1, end);
  if (close == npos) return e;
  e.open = open;
  e.valueStart = gt + 1;
  e.valueEnd = close;
  return e;
}

}  // namespace

Element FindElement(std::string_view text, std::string_view tag, size_t from, size_t end) {
  const std::string start = "<" + std::string(tag);
  const size_t limit = end == npos ? text.size() : end;
  // A rejected candidate moves the search on by one character, so a valid element behind it is
  // still found.
  for (size_t at = FindFrom(text, start, from, end); at != npos; at = FindFrom(text, start, at + 1, end)) {
    if (!TagEndsAt(text, at + start.size())) continue;
    const Element e = ElementAt(text, at, tag, limit);
    if (e.Found()) return e;
  }
  return {};
}

Element LastElement(std::string_view text, std::string_view tag) {
  const std::string start = "<" + std::string(tag);
  // At position 0 nothing can lie further back, so the loop ends there.
  for (size_t at = FindBack(text, start, text.size()); at != npos; at = at == 0 ? npos : FindBack(text, start, at)) {
    if (!TagEndsAt(text, at + start.size())) continue;
    const Element e = ElementAt(text, at, tag, text.size());
    if (e.Found()) return e;
  }
  return {};
}

std::string ValueOf(std::string_view text, const Element& element) {
  if (!element.Found()) return {};
  return std::string(text.substr(element.valueStart, element.valueEnd - element.valueStart));
}

bool WriteElement(std::string& text, size_t& from, std::string_view tag, const std::string& value) {
  const Element e = FindElement(text, tag, from);
  if (!e.Found()) return false;
  const std::string trimmed = vb::Trim(value);
  text.replace(e.valueStart, e.valueEnd - e.valueStart, trimmed);
  // Uses the length of the trimmed text actually written: a value starting at 10 and set to " 42 "
  // leaves from at 12.
  from = e.valueStart + trimmed.size();
  return true;
}

std::string EncodedForScenario(std::string text) { return TypedTextForXml(text); }

}  // namespace scenarios
