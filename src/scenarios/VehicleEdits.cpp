/*
 * Each function here edits the scenario as plain text: it finds an element between the offsets of
 * a VehicleBlock and splices a new value over the characters from valueStart to valueEnd. Blocks
 * and elements are only offsets into the string, and the functions take them by const reference
 * without adjusting them. After an edit that changes the length, a caller has to look up the block
 * again before using its end or any later position. A missing element shows as an Element that is
 * not Found(), which has to be tested before its offsets are used.
 */
#include "scenarios/VehicleEdits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/Converter.h"
#include "platform/Cp1252.h"
#include "platform/VbHelpers.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/XmlElements.h"

namespace scenarios {
namespace {
constexpr size_t npos = std::string::npos;
}

// The longest result of 15 significant digits with sign, point and exponent is far shorter than 64
// characters, so the conversion cannot run out of room. General form changes to an exponent from
// 1e15 upwards ("1e+15"); 0.1 + 0.2 gives "0.3", because the digits beyond the fifteenth are
// rounded away.
std::string GeneralNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

std::string FlipVehicle(std::string& xml, const VehicleBlock& vehicle) {
  const Element flipped = FindElement(xml, "Flipped", vehicle.start, vehicle.end);
  const std::string value = vb::Trim(ValueOf(xml, flipped));
  // This test also covers a missing element: ValueOf gives an empty text for it, so the function
  // leaves before the unset offsets reach replace.
  if (value != "0" && value != "1") return {};
  const std::string now = value == "0" ? "1" : "0";
  xml.replace(flipped.valueStart, flipped.valueEnd - flipped.valueStart, now);
  return now;
}

void DeleteVehicle(std::string& xml, const VehicleBlock& vehicle) {
  xml.erase(vehicle.start, vehicle.end - vehicle.start);
}

std::optional<std::string> DuplicateVehicle(std::string& xml, const VehicleBlock& vehicle) {
  std::string copy = xml.substr(vehicle.start, vehicle.end - vehicle.start);
  // The number is changed in the copy before it goes in, so the offsets found here count from the
  // start of the copy, not of xml. Inserting at the block's end leaves the original vehicle's own
  // offsets valid. As the number passes through a double, "1015" becomes "1018", but "0042"
  // becomes "45" without its zeros.
  const Element unique = FindElement(copy, "UniqueNumber", 0);
  std::optional<std::string> number;
  if (unique.Found()) {
    number = GeneralNumber(vb::Val(ValueOf(copy, unique)) + 3);
    copy.replace(unique.valueStart, unique.valueEnd - unique.valueStart, *number);
  }
  xml.insert(vehicle.end, copy);
  return number;
}

bool RenameService(std::string& xml, const VehicleBlock& consist, const std::string& name) {
  const Element service = FindElement(xml, "ServiceName", consist.start, consist.end);
  if (!service.Found()) return false;
  // Each language's element is written in place; the block's end moves with each write.
  size_t end = service.valueEnd;
  // Each search starts again at the beginning of the service name, so the languages may stand in
  // any order there.
  for (const char* language : {"English", "French", "Italian", "German", "Spanish"}) {
    const Element e = FindElement(xml, language, service.valueStart, end);
    if (!e.Found()) continue;
    const std::string trimmed = vb::Trim(name);
    xml.replace(e.valueStart, e.valueEnd - e.valueStart, trimmed);
    // Replacing "Old" by "Express" moves the end 4 characters on. With the old end the last
    // language could fall outside the search after a longer name, and text behind the service name
    // could fall inside it after a shorter one.
    end = end + trimmed.size() - (e.valueEnd - e.valueStart);
  }
  return true;
}

long ReplaceWholeValues(std::string& text, const std::string& oldValue, const std::string& newValue) {
  // An empty old value would make the needle "><" and so match between any two adjoining tags.
  if (oldValue.empty()) return 0;
  const std::string needle = ">" + oldValue + "<";
  std::string out;
  size_t copied = 0;
  long replaced = 0;
  // The result is put together in a second string, so a new value that contains the old one is not
  // searched again. For "<a>Old</a>" the match is at 2: "<a>" is copied, the new value follows,
  // and copied becomes 6, the "<" of the closing tag. The search goes on from that "<", as a
  // further match has to begin with a later ">".
  for (size_t at = FindFrom(text, needle); at != npos; at = FindFrom(text, needle, at + needle.size() - 1)) {
    out.append(text, copied, at + 1 - copied);
    out += newValue;
    copied = at + 1 + oldValue.size();
    ++replaced;
  }
  if (replaced == 0) return 0;
  out.append(text, copied, npos);
  text.swap(out);
  return replaced;
}

std::optional<TriggerDistance> FindTriggerDistance(std::string_view xml, const VehicleBlock& consist) {
  const Element e = FindElement(xml, "StartTriggerDistanceFromPlayerSquared", consist.start, consist.end);
  if (!e.Found()) return std::nullopt;
  const double squared = vb::Val(ValueOf(xml, e));
  // The test keeps a negative value away from sqrt, which would give NaN. A stored 250000 gives
  // 500 metres.
  return TriggerDistance{e, squared > 0 ? std::sqrt(squared) : 0};
}

// The offsets come from an earlier FindTriggerDistance, so xml must not have changed in between.
// Squaring drops the sign: -500 and 500 both store 250000.
void WriteTriggerDistance(std::string& xml, const TriggerDistance& where, double metres) {
  const Element& e = where.element;
  xml.replace(e.valueStart, e.valueEnd - e.valueStart, GeneralNumber(metres * metres));
}

bool SetPreloaded(std::string& xml, const VehicleBlock& vehicle, const std::string& value) {
  if (FindFrom(xml, "<InitialLevel/>", vehicle.start, vehicle.end) != npos) return false;
  size_t at = vehicle.start;
  const Element e = FindElement(xml, "IsPreloaded", at, vehicle.end);
  // A vehicle without an IsPreloaded element is left as it is and still answers true; false is
  // kept for the empty InitialLevel.
  if (e.Found()) xml.replace(e.valueStart, e.valueEnd - e.valueStart, value);
  return true;
}

bool SetVehicleNumber(std::string& xml, const VehicleBlock& vehicle, const std::string& number) {
  const Element e = FindElement(xml, "UniqueNumber", vehicle.start, vehicle.end);
  if (!e.Found()) return false;
  xml.replace(e.valueStart, e.valueEnd - e.valueStart, vb::Trim(number));
  return true;
}

std::string NextVehicleNumber(const std::string& number, double draw) {
  if (number.size() < 3) return number;
  // A draw of 0 gives 2, padded to "002", and 0.5 gives floor(501.5) = 501, so "1015" becomes
  // "1501". Draws close to 1 give 1000, whose four digits make the number one character longer.
  const long r = static_cast<long>(std::floor(999 * draw + 2));
  std::string digits = std::to_string(r);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return number.substr(0, number.size() - 3) + digits;
}

bool SetStartTime(std::string& xml, const VehicleBlock& consist, const std::string& seconds) {
  // Starting at the closing tag of the service name passes over any StartTime that stands earlier
  // in the consist.
  const size_t service = FindFrom(xml, "</ServiceName>", consist.start, consist.end);
  if (service == npos) return false;
  const Element e = FindElement(xml, "StartTime", service, consist.end);
  if (!e.Found()) return false;
  xml.replace(e.valueStart, e.valueEnd - e.valueStart, seconds);
  return true;
}

bool SetServiceClass(std::string& xml, const VehicleBlock& consist, const std::string& value) {
  const Element e = FindElement(xml, "ServiceClass", consist.start, consist.end);
  if (!e.Found()) return false;
  xml.replace(e.valueStart, e.valueEnd - e.valueStart, vb::Trim(value));
  return true;
}

namespace {
// Rounded down, kept within what a whole number of the file can hold.
long long WholeDown(double value) {
  // Converting NaN, an infinity or a value outside the range of long long to a whole number is
  // undefined in C++, so those are dealt with before the cast.
  if (!std::isfinite(value)) return 0;
  return static_cast<long long>(std::floor(std::clamp(value, -1e15, 1e15)));
}
}  // namespace

long SpeedInMph(const std::string& stored) {
  const float metresPerSecond = static_cast<float>(vb::Val(stored));
  return static_cast<long>(WholeDown(static_cast<double>(metresPerSecond) * 2.24));
}

// This does not undo SpeedInMph exactly, since both round down: 30 mph stores 13, which shows as
// 29, and storing that 29 gives 12.
std::string SpeedToStore(const std::string& mph) {
  const float metresPerSecond = static_cast<float>(vb::Val(mph) / 2.24);
  return std::to_string(WholeDown(metresPerSecond));
}

Element FindDrivenSpeed(std::string_view xml, long consist) {
  const VehicleBlock block = FindConsistBlock(xml, consist);
  const VehicleBlock first = FindVehicleBlock(xml, consist, 0);
  if (!block.Found() || !first.Found()) return {};
  const Element number = FindElement(xml, "UniqueNumber", first.start, first.end);
  // TotalMass has to lie inside the first vehicle, while the Speed after it is searched up to the
  // end of the whole consist.
  const Element mass = FindElement(xml, "TotalMass", number.Found() ? number.valueEnd : first.start, first.end);
  if (!mass.Found()) return {};
  return FindElement(xml, "Speed", mass.valueEnd, block.end);
}

Element FindStartSpeed(std::string_view xml, const VehicleBlock& consist) {
  const Element service = FindElement(xml, "ServiceName", consist.start, consist.end);
  if (!service.Found()) return {};
  const Element start = FindElement(xml, "StartTime", service.valueEnd, consist.end);
  if (!start.Found()) return {};
  return FindElement(xml, "StartSpeed", start.valueEnd, consist.end);
}

namespace {
std::string_view TrimmedXml(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

bool IsOneConsistBlock(std::string_view text) {
  const std::string_view block = TrimmedXml(text);
  const VehicleBlock first = FindConsistBlock(block, 0);
  // Start and end together rule out text before or behind the block, and the search for a second
  // consist rules out another one within those bounds.
  return first.Found() && first.start == 0 && first.end == block.size() && !FindConsistBlock(block, 1).Found() &&
         converter::IsCompleteXml(std::string(block));
}

bool InsertAfterFirstConsist(std::string& xml, std::string_view block) {
  const VehicleBlock first = FindConsistBlock(xml, 0);
  if (!first.Found()) return false;
  // All line breaks directly behind the consist are passed and then repeated after the block: "A",
  // CR LF, "B" becomes "A", CR LF, block, CR LF, "B". Without a line break the block is simply
  // joined on. The block's content is not tested here; IsOneConsistBlock does that.
  size_t at = first.end;
  while (at < xml.size() && (xml[at] == '\r' || xml[at] == '\n')) ++at;
  const std::string lineBreak = xml.substr(first.end, at - first.end);
  xml.insert(at, std::string(TrimmedXml(block)) + lineBreak);
  return true;
}

}  // namespace scenarios
