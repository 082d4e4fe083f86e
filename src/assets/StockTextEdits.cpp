/*
 * Edits converted blueprint text in place and reads names and paths out of it, by plain text
 * search without an XML parser. Positions are 1-based with 0 for no match, as in VB's InStr, so
 * the code lowers one by 1 to index a std::string, or uses it unchanged to mean the character
 * after it. The editing functions check the positions they need before they assign the text, so a
 * failing result leaves it untouched. ValueAfter is the shared reader, and the end position it
 * hands back lets a caller chain reads in document order. The key checks at the end, also used for
 * script names and simulation paths, rest on FirstPartNotPlain.
 */
#include "assets/StockTextEdits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "assets/AssetText.h"
#include "foundation/ElementText.h"
#include "foundation/SharedState.h"
#include "platform/InternalPath.h"
#include "platform/PlainName.h"
#include "platform/VbHelpers.h"

namespace assets {
namespace {

constexpr vb::Compare kAnyCase = vb::Compare::Text;

bool Contains(const std::string& text, const std::string& part) { return vb::InStr(text, part, kAnyCase) > 0; }

// The value of the element `tag` at or after `from` without reporting a miss; `end`
// becomes the position of its closing tag. Empty when there is none.
std::string ValueAfter(const std::string& xml, long from, const std::string& tag, long* end = nullptr) {
  // Cleared first, so 0 tells the caller that the element is missing, while an empty value with a
  // nonzero end means it is there but empty. `from` is a copy, so a caller may pass the same
  // variable for both.
  if (end) *end = 0;
  if (from < 1) return {};
  // The tag is searched without its ">" so that an opening tag with attributes matches too.
  const long open = vb::InStr(from, xml, "<" + tag, kAnyCase);
  if (open == 0) return {};
  const long gt = vb::InStr(open, xml, ">");
  if (gt == 0) return {};
  const long close = vb::InStr(gt, xml, "</" + tag, kAnyCase);
  if (close == 0) return {};
  if (end) *end = close;
  // As a 0-based offset, gt names the character after the ">". In "<A>xy</A>" gt is 3 and close is
  // 6, which gives offset 3 and length 2, the text "xy".
  return elementtext::StoredSlice(xml, static_cast<size_t>(gt), static_cast<size_t>(close - gt - 1));
}

// Flips the sign bit of a d:alt_encoding value (16 hex digits, least significant byte
// first) held in `openingTag`; false when the tag has none.
bool FlipEncodedSign(std::string& openingTag) {
  static const std::string attribute = "d:alt_encoding=\"";
  const long at = vb::InStr(openingTag, attribute, kAnyCase);
  if (at == 0) return false;
  const size_t hex = static_cast<size_t>(at - 1) + attribute.size();
  if (hex + 16 > openingTag.size()) return false;
  // With the least significant byte first, the sign bit sits in the last two of the 16 digits. For
  // 1.0, stored as 000000000000F03F, 3F becomes BF and the value reads as -1.0.
  const std::string top = openingTag.substr(hex + 14, 2);
  char* stop = nullptr;
  const unsigned long byte = std::strtoul(top.c_str(), &stop, 16);
  // Stopping before the second character means the pair is not hex, and the tag stays as it was.
  if (stop != top.c_str() + 2) return false;
  char flipped[3];
  std::snprintf(flipped, sizeof flipped, "%02X", static_cast<unsigned>(byte ^ 0x80u));
  openingTag.replace(hex + 14, 2, flipped);
  return true;
}

}  // namespace

// ---- passengers ------------------------------------------------------------------------

std::string PassengerTemplateFor(const std::string& stem) {
  // These words are tried before Mk1, so a stem holding both "Mk1" and "BCK" gets
  // AddPassengers3.txt.
  for (const char* word : {"BCK", "BFK", "GUARD"})
    if (Contains(stem, word)) return "AddPassengers3.txt";
  if (Contains(stem, "Mk1")) return "AddPassengers.txt";
  return "AddPassengers2.txt";
}

bool InsertPassengers(std::string& xml, const std::string& passengers) {
  if (const long children = vb::InStr(xml, "<Children>", kAnyCase)) {
    // 10 is the length of "<Children>" and 2 that of the CR LF after it. The min keeps the cut
    // inside a text that ends sooner, where substr would throw.
    const size_t cut = std::min(xml.size(), static_cast<size_t>(children - 1) + 10 + 2);
    xml = xml.substr(0, cut) + passengers + xml.substr(cut);
    return true;
  }
  if (const long empty = vb::InStr(xml, "<Children/>", kAnyCase)) {
    const size_t at = static_cast<size_t>(empty - 1);
    // 11 is the length of "<Children/>", which the opened pair replaces.
    xml = xml.substr(0, at) + "<Children>" + passengers + "</Children>" + xml.substr(at + 11);
    return true;
  }
  return false;
}

// ---- conductor -------------------------------------------------------------------------

ConductorResult AddConductor(std::string& xml) {
  static const std::string openTag = "<cEntityContainerBlueprint-sChild";
  static const std::string endTag = "</cEntityContainerBlueprint-sChild>";  // 35 characters
  const long children = vb::InStr(xml, "<Children>", kAnyCase);
  if (children == 0) return ConductorResult::NoDriver;
  const long driver = vb::InStr(children + 5, xml, ">Driver<", kAnyCase);
  if (driver == 0) return ConductorResult::NoDriver;
  const long start = vb::InStrRev(xml, openTag, driver, kAnyCase);
  // Also covers 0, no opening tag found, because children is at least 1 here.
  if (start < children) return ConductorResult::NoDriver;
  const long end = vb::InStr(start, xml, endTag, kAnyCase);
  // The first closing tag after start must lie beyond the driver's name. One before it means that
  // entry had already ended and the name belongs to something else.
  if (end == 0 || end < driver) return ConductorResult::NoDriver;
  const long blockLength = end + static_cast<long>(endTag.size()) - start;
  const std::string block = elementtext::StoredSlice(xml, static_cast<size_t>(start - 1), static_cast<size_t>(blockLength));

  std::string copy = vb::Replace(block, ">Driver<", ">Conductor<", kAnyCase);
  if (Contains(copy, "WP_04_02")) copy = vb::Replace(copy, "WP_04_02", "WP_04_01", kAnyCase);

  // The 13th <e after the first <Element>, counted inside that element only.
  long p = vb::InStr(copy, "<Element>", kAnyCase);
  if (p == 0) return ConductorResult::ShortMatrix;
  const long elementEnd = vb::InStr(p, copy, "</Element>", kAnyCase);
  // Without a closing tag the limit is one past the last character, so the comparisons below need
  // no special case.
  const long limit = elementEnd == 0 ? static_cast<long>(copy.size()) + 1 : elementEnd;
  p += 5;
  for (int i = 0; i < 13; ++i) {
    // The blank after "<E" keeps "<Element>" from being counted. Stepping one character past each
    // hit makes the next search find the following entry, and after the loop p stands on the "E"
    // of the 13th.
    p = vb::InStr(p, copy, "<E ", kAnyCase);
    if (p == 0 || p >= limit) return ConductorResult::ShortMatrix;
    p += 1;
  }
  const long q = vb::InStr(p, copy, ">");
  const long r = q == 0 ? 0 : vb::InStr(q, copy, "<");
  if (q == 0 || r == 0 || r >= limit) return ConductorResult::ShortMatrix;
  std::string value = elementtext::StoredSlice(copy, static_cast<size_t>(q), static_cast<size_t>(r - q - 1));
  if (value.empty() || value[0] != '-') {
    value = "-" + value;
  } else {
    value.erase(0, 1);
  }
  // p - 2 is the 0-based index of the entry's "<", and the length runs through its ">", so the
  // whole opening tag can be swapped with its attribute changed.
  std::string openingTag = elementtext::StoredSlice(copy, static_cast<size_t>(p - 2), static_cast<size_t>(q - p + 2));
  // The result is not needed: a value without the attribute changes its sign in the text alone.
  FlipEncodedSign(openingTag);
  copy = copy.substr(0, static_cast<size_t>(p - 2)) + openingTag + value + copy.substr(static_cast<size_t>(r - 1));

  // The original block goes back unchanged with the copy directly behind it. This is the only
  // write to xml, reached after every check has passed.
  xml = xml.substr(0, static_cast<size_t>(start - 1)) + block + copy +
        xml.substr(static_cast<size_t>(start - 1 + blockLength));
  return ConductorResult::Added;
}

// ---- air brakes ------------------------------------------------------------------------

LeverResult ReplaceTrainBrakeLever(std::string& xml, const std::string& templateText) {
  static const std::string lever = "<cControlContainerBlueprint-cInteriorIrregularNotchedLever";
  static const std::string closing = "</InterfaceElements>";  // 20 characters
  const long a = vb::InStr(xml, ">TrainBrakeControl<", kAnyCase);
  if (a == 0) return LeverResult::NoControl;
  // The control's own entry: from the element naming the control before it to the next
  // element of the same name (the next control).
  const long nameTag = vb::InStrRev(xml, "<", a, kAnyCase);
  std::string tag;
  // Collects the element name that follows the "<", stopping at a blank, a line break or ">", so
  // attributes do not become part of the searched tag.
  for (long i = nameTag + 1; i <= a && i <= static_cast<long>(xml.size()); ++i) {
    const char c = xml[static_cast<size_t>(i - 1)];
    if (c == ' ' || c == '>' || c == '\t' || c == '\r' || c == '\n') break;
    tag += c;
  }
  if (nameTag == 0 || tag.empty()) return LeverResult::NoLever;
  // Together with `after` this bounds the control's entry. The closing tag starts with "</", so it
  // is not taken for the next control's name.
  const long before = nameTag > 1 ? vb::InStrRev(xml, "<" + tag, nameTag - 1, kAnyCase) : 0;
  long after = vb::InStr(a, xml, "<" + tag, kAnyCase);
  if (after == 0) after = static_cast<long>(xml.size()) + 1;

  const long b = vb::InStr(a, xml, lever, kAnyCase);
  if (b == 0 || b >= after) return LeverResult::NoLever;
  long nameEnd = 0;
  const long animation = vb::InStr(b, xml, "<AnimationName", kAnyCase);
  const std::string name = animation == 0 || animation >= after ? std::string()
                                                                : ValueAfter(xml, animation, "AnimationName", &nameEnd);
  if (name.empty() || nameEnd >= after) return LeverResult::NoAnimationName;
  const long s = vb::InStrRev(xml, "<InterfaceElements>", b, kAnyCase);
  const long e = vb::InStr(b, xml, closing, kAnyCase);
  // The element may open before this control's own name, but not at or before the previous
  // control's, and must close before the next one's. Otherwise the replacement would cut into a
  // neighbouring control.
  if (s == 0 || s <= before || e == 0 || e + static_cast<long>(closing.size()) > after) return LeverResult::NoLever;
  // Tested last, so NoTemplate also tells that the place for the lever was found.
  if (templateText.empty()) return LeverResult::NoTemplate;

  const std::string filled = vb::Replace(templateText, "aaaaaa", name, kAnyCase);
  xml = xml.substr(0, static_cast<size_t>(s - 1)) + filled + xml.substr(static_cast<size_t>(e - 1) + closing.size());
  return LeverResult::Replaced;
}

// ---- engine script ---------------------------------------------------------------------

bool InsertControlValues(std::string& xml, const std::string& controlValues) {
  static const std::string tag = "<ControlValues>";
  const long at = vb::InStr(xml, tag, kAnyCase);
  if (at == 0) return false;
  const size_t cut = static_cast<size_t>(at - 1) + tag.size();
  xml = xml.substr(0, cut) + "\r\n\t\t\t\t\t" + controlValues + xml.substr(cut);
  struct Flag {
    const char* control;
    const char* value;
  };
  // The values go in before this loop, so controls that came with them can be found too. The
  // closing tag in each search text keeps "RPM" from matching "RPMDelta".
  for (const Flag& f : {Flag{"RPM</ControlName>", "eFalse"}, Flag{"RPMDelta</ControlName>", "eTrue"},
                        Flag{"Regulator</ControlName>", "eTrue"}}) {
    // Searched afresh for each control, since setting the previous one may have moved the text.
    int32_t position = static_cast<int32_t>(vb::InStr(xml, f.control, kAnyCase));
    PutDetail(xml, position, "ApplyToConsist", f.value);
  }
  return true;
}

std::vector<std::string> ExhaustAndClagNames(const std::string& xml) {
  std::vector<std::string> names;
  const long children = vb::InStr(xml, "<Children>", kAnyCase);
  if (children == 0) return names;
  long childrenEnd = vb::InStr(children, xml, "</Children>", kAnyCase);
  if (childrenEnd == 0) childrenEnd = static_cast<long>(xml.size()) + 1;
  for (const char* word : {"Exhaust", "Clag"}) {
    // Each word starts again at the first child, so a child that holds both words is listed under
    // both.
    long from = children;
    for (int n = 0; n < 2; ++n) {
      const long found = vb::InStr(from, xml, word, kAnyCase);
      if (found == 0 || found >= childrenEnd) break;
      // The word may stand anywhere in a child, so the search goes back to the nearest entry start
      // and reads the name from there.
      const long entry = vb::InStrRev(xml, "<cEntityContainerBlueprint", found, kAnyCase);
      if (entry < children) break;
      long nameEnd = 0;
      const std::string name = ValueAfter(xml, entry, "ChildName", &nameEnd);
      // A name that closes beyond the children belongs to another part of the blueprint.
      if (nameEnd == 0 || nameEnd >= childrenEnd) break;
      names.push_back(name);
      // The next child of the kind lies after this child's matrix.
      const long matrixEnd = vb::InStr(nameEnd, xml, "</Matrix>", kAnyCase);
      if (matrixEnd == 0) break;
      from = matrixEnd;
    }
  }
  return names;
}

std::string ScriptNameOf(const std::string& xml) {
  const long component = vb::InStr(xml, "<ScriptComponent>", kAnyCase);
  if (component == 0) return {};
  return ValueAfter(xml, component, "Name");
}

bool ScriptNameIsSafe(const std::string& name) {
  if (vb::Trim(name).empty()) return false;
  std::string key = name;
  // The same exchange as in ScriptPathOf, so the parts checked here are the parts the path is
  // built from.
  for (char& c : key)
    if (c == '/') c = '\\';
  return KeyIsPlain(key);
}

// Checks nothing itself, so a name read from a blueprint has to pass ScriptNameIsSafe first.
std::string ScriptPathOf(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c == '/') c = '\\';
  return (paths::InternalPath(SimulatorPath) / "Assets" / (key + ".lua")).Text();
}

std::string EngineSimulationPathOf(const std::string& xml) {
  const long container = vb::InStr(xml, "<EngineSimulationContainer>", kAnyCase);
  if (container == 0) return {};
  long end = 0;
  const std::string provider = ValueAfter(xml, container, "Provider", &end);
  if (end == 0) return {};
  // Each read starts where the last value closed, so the three elements must follow in this order.
  // Testing end rather than the value tells a missing element from an empty one.
  const std::string product = ValueAfter(xml, end, "Product", &end);
  if (end == 0) return {};
  std::string id = ValueAfter(xml, end, "BlueprintID", &end);
  if (end == 0) return {};
  std::string key = provider + "\\" + product + "\\" + id;
  if (!KeyIsPlain(key)) return {};
  // Starting at the third character from the end allows a match only there. "P\Q\a.xml" has 9
  // characters, the search starts at 7, and the key becomes "P\Q\a.bin".
  if (key.size() >= 3 && vb::InStr(static_cast<long>(key.size()) - 2, key, "xml", kAnyCase) > 0)
    key.replace(key.size() - 3, 3, "bin");
  return (paths::InternalPath(SimulatorPath) / "Assets" / key).Text();
}

std::string FillEngineScript(const std::string& templateText, const std::vector<std::string>& names) {
  std::string text = templateText;
  // With one name "bbbbbb" stays in the text, with none both placeholders stay, and names after
  // the second are ignored.
  if (!names.empty()) text = vb::Replace(text, "aaaaaa", names[0], kAnyCase);
  if (names.size() >= 2) text = vb::Replace(text, "bbbbbb", names[1], kAnyCase);
  return text;
}

std::string LoweredItemCount(const std::string& countText) {
  const long value = static_cast<long>(vb::Clamped<int32_t>(vb::Val(countText))) - 1;
  // The blank stands where a minus sign would, as in VB's Str: "5" gives " 4", "1" gives " 0" and
  // "0" gives "-1".
  return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

// ---- keys and names --------------------------------------------------------------------

namespace {

// The first backslash-separated part of `key` that is no plain name; none when every one is.
std::optional<std::string_view> FirstPartNotPlain(const std::string& key) {
  size_t start = 0;
  while (true) {
    const size_t cut = key.find('\\', start);
    // The part is a view into `key`, which must outlive the result. An empty key, a doubled
    // backslash or a final one yields an empty part, which is tested like the others.
    const std::string_view part =
        std::string_view(key).substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    if (!paths::IsPlainName(part)) return part;
    if (cut == std::string::npos) return std::nullopt;
    start = cut + 1;
  }
}

}  // namespace

bool KeyIsPlain(const std::string& key) { return !FirstPartNotPlain(key); }

std::string KeyRefusal(const std::string& key) {
  const std::optional<std::string_view> part = FirstPartNotPlain(key);
  // Reached for a key whose parts are all plain, so the message can name no rule.
  if (!part) return "It was skipped.";
  if (part->empty()) return "Its path has an empty part (a blank cell, or two backslashes together); it was skipped.";
  return paths::WhyNotPlain(*part) + "; it was skipped.";
}

}  // namespace assets
