/*
 * Cuts element values out of a simulator file's text and puts new ones in, by searching for tags
 * instead of parsing. ReadValue and ReplaceValue take a position and hand back a new one, so a
 * caller can walk through repeated elements call by call. Both catch their own RuntimeErrors and
 * pass them to the sink, while ReadLanguage lets its errors out to the caller. No state is kept
 * between calls.
 */
#include "foundation/ElementText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/TypedText.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace elementtext {
namespace {

// Case-insensitive forward search; error 5 for a start below 1.
long Find(long start, const std::string& text, const std::string& what) {
  return vb::InStr(start, text, what, vb::Compare::Text);
}

}  // namespace

void ReadValue(const std::string& xml, int32_t& position, const std::string& tag, std::string& value,
               const FailureSink& report) {
  long open = 0;
  try {
    open = Find(position, xml, "<" + tag);
  } catch (const RuntimeError& e) {
    report(e);  // a start below 1
  }
  // Also reached after a reported bad start, since `open` is then still 0.
  if (open == 0) {
    position = 0;
    return;
  }
  // Each failing step is reported and the next one runs: a missing ">" fails both the
  // closing-tag search and the cut.
  long close = 0;
  const long gt = Find(open, xml, ">");
  try {
    if (gt == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    close = Find(gt, xml, "</" + tag);
  } catch (const RuntimeError& e) {
    report(e);
  }
  try {
    const long length = close - gt - 1;
    if (close == 0 || gt == 0 || length < 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    // `gt` is the 1-based place of ">", which as a 0-based offset is the character after it. In
    // "<Name>Ab</Name>" gt is 6 and close 9, so the length is 2 and substr(6, 2) gives "Ab".
    value = xml.substr(static_cast<size_t>(gt), static_cast<size_t>(length));
  } catch (const RuntimeError& e) {
    report(e);
  }
  position = static_cast<int32_t>(gt == 0 ? 0 : close);
}

// A single try covers all steps, so only the first failure is reported, unlike in ReadValue. The
// new text is built aside and swapped in last, which leaves `xml` untouched on failure.
void ReplaceValue(std::string& xml, int32_t& position, const std::string& tag, const std::string& newValue,
                  const FailureSink& report, bool missingIsFailure) {
  try {
    const long open = Find(position, xml, "<" + tag);
    if (open == 0) {
      if (missingIsFailure) throw RuntimeError(errnum::kInvalidProcedureCall);
      position = 0;
      return;
    }
    const long gt = Find(open, xml, ">");
    if (gt == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    const long close = Find(gt, xml, "</" + tag);
    if (close == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    std::string result;
    result.reserve(xml.size() + newValue.size());
    result.append(xml, 0, static_cast<size_t>(gt));
    result += newValue;
    // close - 1 is the 0-based place of the closing tag's "<", so both tags are kept as they were.
    result.append(xml, static_cast<size_t>(close - 1), std::string::npos);
    xml.swap(result);
    position = static_cast<int32_t>(close);
  } catch (const RuntimeError& e) {
    report(e);
    position = 0;
  }
}

LanguageText ReadLanguage(const std::string& xml, long start, const std::string& language, long end) {
  LanguageText found;
  if (language.empty() || start < 1) return found;
  const long open = Find(start, xml, "<" + language);
  if (open == 0 || (end > 0 && open >= end)) return found;
  found.open = open;
  const long gt = vb::InStr(open, xml, ">");
  if (gt == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  // gt - 2 is the 0-based place of the character before ">": in "<French/>" gt is 9 and index 7
  // holds "/". `open` stays set, which tells an empty element from a missing one.
  if (xml[static_cast<size_t>(gt - 2)] == '/') return found;  // <French/>: no text
  const long close = vb::InStr(gt, xml, "</");
  if (close == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  found.text = xml.substr(static_cast<size_t>(gt), static_cast<size_t>(close - gt - 1));
  return found;
}

constexpr std::string_view kAltEncoding = " d:alt_encoding=\"";

std::string WithAltEncoding(std::string_view tag, std::string_view valueText) {
  const size_t at = tag.find(kAltEncoding);
  if (at == std::string_view::npos) return std::string(tag);
  const size_t hexStart = at + kAltEncoding.size();
  const size_t hexEnd = tag.find('"', hexStart);
  if (hexEnd == std::string_view::npos) return std::string(tag);
  double value = std::strtod(std::string(valueText).c_str(), nullptr);
  // Types other than sFloat64 are rounded to single precision before being stored as a double. For
  // 0.1 the bytes are then 000000A09999B93F instead of 9A9999999999B93F.
  if (tag.find("d:type=\"sFloat64\"") == std::string_view::npos) value = static_cast<float>(value);
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::string hex;
  static const char digits[] = "0123456789ABCDEF";
  // Lowest byte first, two digits a byte: 1 gives 000000000000F03F.
  for (int byte = 0; byte < 8; ++byte) {
    const unsigned b = static_cast<unsigned>((bits >> (8 * byte)) & 0xff);
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  std::string out(tag.substr(0, hexStart));
  out += hex;
  out += tag.substr(hexEnd);
  return out;
}

std::string StoredSlice(std::string_view xml, size_t start, size_t length) {
  // substr throws for a start past the end, so that case is answered here with an empty text.
  if (start >= xml.size()) return {};
  return std::string(xml.substr(start, length));
}

std::string ShownSlice(std::string_view xml, size_t start, size_t length) {
  if (start >= xml.size()) return {};
  return XmlTextShown(xml.substr(start, length));
}

void ReadShown(const std::string& xml, int32_t& position, const std::string& tag, std::string& value,
               const FailureSink& report) {
  std::string stored;
  ReadValue(xml, position, tag, stored, report);
  // ReadValue leaves a position above 0 only when it has cut a value, so this test is what keeps
  // the old `value` after a failure.
  if (position > 0) value = XmlTextShown(stored);
}

}  // namespace elementtext
