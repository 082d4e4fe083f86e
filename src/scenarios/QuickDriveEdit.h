#pragma once
// What the Quick Drive consist editor reads out of a consist blueprint's text and writes
// into it, without any widget: the loaded fields, vehicles and routes, the fields written
// back, and the removal and addition of route entries. Searches and replacements compare
// letters exactly, as everywhere in the editor. Texts are 1252; paths are internal.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qdedit {

// What the editor shows of a blueprint.
struct Loaded {
  bool consist = false;               // its class is ConsistBlueprint; nothing else is read otherwise
  std::vector<std::string> vehicles;  // each vehicle's blueprint file, in entry order
  std::vector<std::string> routes;    // the RouteGUID values, in file order
  std::string locoName, displayName;  // in the user's language, as stored
  std::string eraStart, eraEnd, drivable, consistType;
};
Loaded Load(const std::string& xml, const std::string& language, const std::string& simulatorPath);

// Replaces the value of the first element "<tag" at or after `position` by `value`;
// `position` moves to its closing tag in the changed text. Not found: false, the text
// unchanged and `position` kept.
bool PutDetail(std::string& text, int32_t& position, const std::string& tag, const std::string& value);

// The drivable flag as typed, made what the blueprint stores: "True" and "False" get their
// "e"; nothing for anything but eTrue or eFalse.
std::optional<std::string> DrivableValue(const std::string& typed);
// The consist type as typed, made what the blueprint stores: without blanks, with an "e"
// in front unless it starts with one.
std::string ConsistTypeValue(const std::string& typed);

// The fields the user edits, as they go into the blueprint.
struct Fields {
  std::string locoName, displayName, eraStart, eraEnd, drivable, consistType;
};
// Writes the fields: the names into the user's language element after "LocoName" and
// "DisplayName", then the era, drivable flag and type each after the one before. The
// elements that are not found are not written: the answer names each of them that was
// given a value (by its element's name, "EraStartYear"), in the order above.
std::vector<std::string> WriteFields(std::string& xml, const Fields& fields, const std::string& language);

// What a save tells of the fields WriteFields could not write (`dropped`), with
// `changed`: whether the text to save differs from the one loaded. Empty when every
// field was written.
std::string DroppedFieldsText(const std::vector<std::string>& dropped, bool changed);

// What a route edit did: nothing changed when `problem` is not empty.
struct Edit {
  std::string problem;
  explicit operator bool() const { return problem.empty(); }
};
// Removes the route entries of `guids` (the rows to remove, top first), working from the
// last upwards. An entry begins on its line of four tabs and "<cConsist" and ends with the
// first "Route>" after its GUID. When one of them cannot be found the text stays whole.
Edit RemoveRoutes(std::string& xml, const std::vector<std::string>& guids);
// Puts `block` (filled route entries, each ending its line) at the end of the route list:
// an empty list element is opened for it, else the block goes before the list's closing
// tag on its line of three tabs. A text with neither stays unchanged.
Edit AddRoutes(std::string& xml, const std::string& block);

}  // namespace qdedit
