/*
 * Rewrites route text by plain string search, without an XML parser, and gives back new text and
 * counts; it opens no files. The two track rewrites copy their input piece by piece and swap only
 * the value and its opening tag, which goes through WithAltEncoding so that its encoding follows
 * the new value. RaiseTrack works line by line and SetSpeedLimits element by element. The template
 * functions depend on an order: CheckTemplate's state is what SplitTemplate needs to cut the same
 * text. BrowseBlock and ComposeDescription fill placeholders through ReplaceAll.
 */
#include "routetools/RouteTrackTools.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/ElementText.h"
#include "platform/VbHelpers.h"

namespace routetrack {
namespace {

constexpr std::string_view kHeightClose = "</_height>";

// Calls `line` for every line of `text` (without its CR LF or LF); a text ending in a
// line break has no empty last line.
template <class F>
void ForEachLine(std::string_view text, F&& line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    size_t stop = end;
    // The test against start keeps an empty line from looking back into the line before it.
    if (stop > start && text[stop - 1] == '\r') --stop;
    line(text.substr(start, stop - start));
    start = next;
  }
}

// Copies the stretches between hits and resumes after each hit, so inserted text is not searched
// again within the same call.
std::string ReplaceAll(std::string text, std::string_view find, std::string_view with) {
  // An empty search text would match at the same place forever, as the position would never
  // advance.
  if (find.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  for (size_t hit; (hit = text.find(find, at)) != std::string::npos; at = hit + find.size()) {
    out.append(text, at, hit - at);
    out.append(with);
  }
  out.append(text, at, std::string::npos);
  return out;
}

// The value and the opening tag of the first element `<tag` in `text` from `from`:
// positions of its "<", of the ">" ending the opening tag and of its closing "</tag".
struct Found {
  // An open of npos means not found; the other two positions count only when ok() is true.
  size_t open = std::string_view::npos, openEnd = 0, close = 0;
  bool ok() const { return open != std::string_view::npos; }
};
// Fills the result only once all three positions are known to lie before limit, so a partial match
// comes back as not found. The tag is matched as a prefix, which lets the opening tag carry
// attributes.
Found FindElement(std::string_view text, size_t from, std::string_view tag, size_t limit) {
  Found f;
  const std::string opening = "<" + std::string(tag);
  const std::string closing = "</" + std::string(tag);
  const size_t open = text.find(opening, from);
  if (open == std::string_view::npos || open >= limit) return f;
  const size_t openEnd = text.find('>', open);
  if (openEnd == std::string_view::npos || openEnd >= limit) return f;
  const size_t close = text.find(closing, openEnd);
  if (close == std::string_view::npos || close >= limit) return f;
  f.open = open;
  f.openEnd = openEnd;
  f.close = close;
  return f;
}

}  // namespace

std::string HeightText(double oldValue, float amount) {
  // The addition is done in double and rounded to a float once, at the end.
  const float sum = static_cast<float>(oldValue + static_cast<double>(amount));
  // A single's own text: at most 7 significant digits.
  char seven[64];
  // Going through seven digits drops the float's binary noise: 1234.5678 is held as 1234.56775 or
  // so, prints here as 1234.568 and ends as "1234.5680", where four decimals taken directly would
  // give "1234.5677".
  std::snprintf(seven, sizeof seven, "%.7g", static_cast<double>(sum));
  const double shown = std::strtod(seven, nullptr);
  char fixed[96];
  std::snprintf(fixed, sizeof fixed, "%.4f", shown);
  std::string text = fixed;
  // "###.0000": no digit before the point for a zero integer part.
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  // A tiny negative sum such as -0.00001 rounds to "-0.0000", loses its zero above and would
  // otherwise keep a meaningless sign.
  if (text == "-.0000") text = ".0000";
  return text;
}

RaiseResult RaiseTrack(std::string_view xml, float trackAmount, bool objects, float objectAmount) {
  RaiseResult r;
  r.text.reserve(xml.size() + xml.size() / 8);
  ForEachLine(xml, [&](std::string_view line) {
    if (line.size() >= kHeightClose.size() && line.substr(line.size() - kHeightClose.size()) == kHeightClose) {
      // The ">" that ends the opening tag: the last one before the closing tag.
      const size_t gt = line.size() >= 3 ? line.rfind('>', line.size() - 3) : std::string_view::npos;
      // A line holding nothing but the closing tag has no earlier ">", so it falls through to the
      // plain copy at the end.
      if (gt != std::string_view::npos) {
        // The value lies between the two tags. For "<_height>1.05</_height>" the line has 23
        // characters and gt is 8, so the length is 23 - 10 - 8 - 1 = 4.
        const std::string_view old = line.substr(gt + 1, line.size() - kHeightClose.size() - gt - 1);
        const std::string value = HeightText(vb::Val(old), trackAmount);
        const size_t open = line.rfind('<', gt);
        if (open != std::string_view::npos) {
          // Indentation or anything else ahead of the opening tag is kept as it was.
          r.text.append(line.substr(0, open));
          r.text += WithAltEncoding(line.substr(open, gt + 1 - open), value);
        } else {
          r.text.append(line.substr(0, gt + 1));
        }
        r.text += value;
        r.text.append(kHeightClose);
        r.text += "\r\n";
        ++r.trackLines;
        return;
      }
    } else if (objects && line.find("<Height d:") != std::string_view::npos) {
      const Found f = FindElement(line, 0, "Height", line.size());
      if (f.ok()) {
        const std::string old = elementtext::StoredSlice(line, f.openEnd + 1, f.close - f.openEnd - 1);
        const std::string value = HeightText(vb::Val(old), objectAmount);
        r.text.append(line.substr(0, f.open));
        r.text += WithAltEncoding(elementtext::StoredSlice(line, f.open, f.openEnd + 1 - f.open), value);
        r.text += value;
        // The closing tag and whatever follows it on the line are copied unchanged.
        r.text.append(line.substr(f.close));
        r.text += "\r\n";
        ++r.objectLines;
        return;
      }
    }
    r.text.append(line);
    r.text += "\r\n";
  });
  return r;
}

// A sign counts only in first place and a second point fails. "-5.", ".5" and " 12 " pass; "",
// "-", "." and "1e3" do not.
bool IsPlainNumber(std::string_view text) {
  const std::string t = vb::Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digits = true;
    else if (t[i] == '.' && !point) point = true;
    else return false;
  }
  // Rejects text made up of only a sign, a point or nothing.
  return digits;
}

// The limit is inserted as given, with no check of its form here.
SpeedResult SetSpeedLimits(std::string_view xml, std::string_view limit) {
  constexpr std::string_view kElement = "<Network-iTrackNetworkSpeedLimit";
  constexpr std::string_view kElementClose = "</Network-iTrackNetworkSpeedLimit";
  SpeedResult r;
  r.text.reserve(xml.size());
  size_t done = 0;  // everything before this is in r.text
  for (size_t at = xml.find(kElement); at != std::string_view::npos; at = xml.find(kElement, at + 1)) {
    ++r.elements;
    const size_t end = xml.find(kElementClose, at);
    // An element without a closing tag is taken to reach to the end of the text.
    const size_t limitEnd = end == std::string_view::npos ? xml.size() : end;
    const Found primary = FindElement(xml, at, "Primary", limitEnd);
    // Skipping leaves done where it was, so the element's text is copied unchanged with the next
    // piece or the final tail.
    if (!primary.ok()) continue;
    // The search starts at the end of the Primary value, so Secondary has to come after it.
    const Found secondary = FindElement(xml, primary.close, "Secondary", limitEnd);
    if (!secondary.ok()) continue;
    // Both values are located before either is written, so an element is never left half changed.
    for (const Found& f : {primary, secondary}) {
      r.text.append(elementtext::StoredSlice(xml, done, f.open - done));
      r.text += WithAltEncoding(elementtext::StoredSlice(xml, f.open, f.openEnd + 1 - f.open), limit);
      r.text.append(limit);
      // The old value is passed over; its closing tag goes out with the next piece.
      done = f.close;
    }
    ++r.changed;
  }
  r.text.append(xml.substr(done));
  return r;
}

std::string BrowseBlock(std::string text, const BrowseChoice& choice) {
  // Array order is the meaning of the index: location 3 turns "aaaeee" into "eTrue" and the other
  // five into "eFalse".
  static const char* const locations[] = {"aaabbb", "aaaccc", "aaaddd", "aaaeee", "aaafff", "aaaggg"};
  static const char* const eras[] = {"bbbccc", "bbbddd", "bbbeee"};
  static const char* const terrains[] = {"cccddd", "ccceee", "cccfff", "cccggg"};
  auto flag = [](bool on) { return on ? "eTrue" : "eFalse"; };
  for (int i = 0; i < 6; ++i) text = ReplaceAll(std::move(text), locations[i], flag(choice.location == i));
  for (int i = 0; i < 3; ++i) text = ReplaceAll(std::move(text), eras[i], flag(choice.era == i));
  // Terrains are independent flags, so several or none may be true, unlike location and era, which
  // match one index at most.
  for (int i = 0; i < 4; ++i) text = ReplaceAll(std::move(text), terrains[i], flag(choice.terrain[static_cast<size_t>(i)]));
  return text;
}

TemplateState CheckTemplate(std::string_view templateXml) {
  if (templateXml.find("<BrowseFiltering>") == std::string_view::npos) return TemplateState::NoSection;
  // A template whose flags are all "eFalse" therefore counts as having no data.
  if (templateXml.find("eTrue") == std::string_view::npos) return TemplateState::SectionWithoutData;
  return TemplateState::SectionWithData;
}

bool SplitTemplate(std::string_view templateXml, TemplateState state, std::string& head, std::string& tail) {
  constexpr std::string_view kBlueprint = "<cRouteBlueprint>";
  constexpr std::string_view kImageClose = "</BrowseImageTextureID>";
  const size_t p = templateXml.find(kBlueprint);
  if (p == std::string_view::npos) return false;
  const size_t headEnd = p + kBlueprint.size();
  size_t tailStart = headEnd;
  if (state != TemplateState::NoSection) {
    const size_t q = templateXml.find(kImageClose);
    // The image tag must come after the blueprint tag, or head and tail would overlap.
    if (q == std::string_view::npos || q < headEnd) return false;
    tailStart = q + kImageClose.size();
  }
  head = std::string(templateXml.substr(0, headEnd));
  tail = std::string(templateXml.substr(tailStart));
  return true;
}

std::string ComposeDescription(std::string text, const std::array<std::string, 5>& parts) {
  static const char* const placeholders[] = {"AAAAA", "BBBBB", "CCCCC", "DDDDD", "EEEEE"};
  // Each placeholder is replaced wherever it occurs; an empty part simply removes it.
  for (size_t i = 0; i < 5; ++i) text = ReplaceAll(std::move(text), placeholders[i], parts[i]);
  return text;
}

}  // namespace routetrack
