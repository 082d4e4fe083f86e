#pragma once
// Widget-free text work of the route window's track, template and description commands:
// the height and speed-limit rewrites of a route's converted Tracks.bin, the route
// template's browse-filtering section and the description page. Texts are 1252 strings.
#include <array>
#include <string>
#include <string_view>

#include "foundation/ElementText.h"

namespace routetrack {

// ---- track heights ---------------------------------------------------------------------

// The height text of `oldValue`'s leading number plus `amount`: the sum as a 32-bit
// float, taken to 7 significant digits and written with exactly four decimals, without
// a zero before the point ("1.3000", ".2500", "-.5000", "1234.5680").
std::string HeightText(double oldValue, float amount);

// A float's opening tag with its d:alt_encoding following a new value text.
using elementtext::WithAltEncoding;

struct RaiseResult {
  std::string text;     // the new XML, every line ending in CR LF
  long trackLines = 0;  // "</_height>" lines changed
  long objectLines = 0; // "<Height d:" lines changed
};
// Every line ending exactly in "</_height>" gets the track amount added to its value;
// with `objects`, every other line holding "<Height d:" gets the object amount added to
// its Height value. All other lines stay as they are.
RaiseResult RaiseTrack(std::string_view xml, float trackAmount, bool objects, float objectAmount);

// ---- speed limits ------------------------------------------------------------------------

// True when `text` is a plain number (blanks at its ends allowed, an optional sign, digits
// with at most one point, no exponent).
bool IsPlainNumber(std::string_view text);

struct SpeedResult {
  std::string text;
  long elements = 0;  // speed-limit elements found
  long changed = 0;   // of those, the ones whose Primary and Secondary were both set
};
// Writes `limit` into the Primary and the Secondary value of every
// "<Network-iTrackNetworkSpeedLimit" element. Only values inside the element itself are
// changed: one that lacks either of them keeps its own values.
SpeedResult SetSpeedLimits(std::string_view xml, std::string_view limit);

// ---- route template --------------------------------------------------------------------

// The choices of the route filter dialog.
struct BrowseChoice {
  int location = 3;  // 0 Africa .. 5 South America (3: Europe)
  int era = 2;       // 0 Heritage, 1 Historic, 2 Modern
  std::array<bool, 4> terrain{};  // Countryside, Mountains, Plains, Urban
};
// The filter template with its thirteen placeholders replaced by "eTrue" or "eFalse".
std::string BrowseBlock(std::string text, const BrowseChoice& choice);

enum class TemplateState { NoSection, SectionWithoutData, SectionWithData };
TemplateState CheckTemplate(std::string_view templateXml);

// Where the new block goes: the text up to and including "<cRouteBlueprint>", and the
// rest (for a template with a section, the text after "</BrowseImageTextureID>"). False
// when a tag it needs is missing.
bool SplitTemplate(std::string_view templateXml, TemplateState state, std::string& head, std::string& tail);

// ---- description page ----------------------------------------------------------------------

// The template with "AAAAA" .. "EEEEE" replaced by the five texts, in that order.
std::string ComposeDescription(std::string text, const std::array<std::string, 5>& parts);

}  // namespace routetrack
