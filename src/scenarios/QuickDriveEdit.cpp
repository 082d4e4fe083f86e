#include "scenarios/QuickDriveEdit.h"

#include "foundation/TypedText.h"
#include "platform/Paths.h"
#include "scenarios/QuickDriveCheck.h"

namespace qdedit {

namespace {

constexpr size_t npos = std::string::npos;

// 1-based position of the first `what` in the text; 0 when none.
int32_t First(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  return at == npos ? 0 : static_cast<int32_t>(at + 1);
}

}  // namespace

Loaded Load(const std::string& xml, const std::string& language, const std::string& simulatorPath) {
  Loaded loaded;
  if (qdcheck::BlueprintClass(xml) != "ConsistBlueprint") return loaded;
  loaded.consist = true;
  loaded.vehicles = qdcheck::VehiclePaths(xml, simulatorPath);
  loaded.routes = qdcheck::RouteGuids(xml, 0);
  int32_t position = First(xml, "LocoName");
  if (position != 0) qdcheck::GetDetail(xml, position, language, loaded.locoName);
  // The era, drivable flag and type follow the display name, each read on from the last
  // one found, so one that is missing does not lose the place of the others.
  position = First(xml, "DisplayName");
  if (position == 0) position = 1;
  int32_t at = position;
  if (qdcheck::GetDetail(xml, at, language, loaded.displayName)) position = at;
  for (auto [tag, value] : {std::pair{"EraStartYear", &loaded.eraStart}, std::pair{"EraEndYear", &loaded.eraEnd},
                            std::pair{"DrivableConsist", &loaded.drivable}, std::pair{"ConsistType", &loaded.consistType}}) {
    at = position;
    if (qdcheck::GetDetail(xml, at, tag, *value)) position = at;
  }
  return loaded;
}

bool PutDetail(std::string& text, int32_t& position, const std::string& tag, const std::string& value) {
  if (position < 1) return false;
  const size_t open = text.find("<" + tag, static_cast<size_t>(position - 1));
  const size_t close = open == npos ? npos : text.find('>', open);
  const size_t end = close == npos ? npos : text.find("</" + tag, close);
  if (end == npos) return false;
  text.replace(close + 1, end - close - 1, value);
  position = static_cast<int32_t>(close + 1 + value.size() + 1);
  return true;
}

std::optional<std::string> DrivableValue(const std::string& typed) {
  if (typed == "True" || typed == "eTrue") return std::string("eTrue");
  if (typed == "False" || typed == "eFalse") return std::string("eFalse");
  return std::nullopt;
}

std::string ConsistTypeValue(const std::string& typed) {
  std::string value;
  for (const char c : typed)
    if (c != ' ') value.push_back(c);
  if (value.empty() || value[0] != 'e') value.insert(0, "e");
  return value;
}

std::vector<std::string> WriteFields(std::string& xml, const Fields& fields, const std::string& language) {
  // Each write starts where the one before ended; one that finds nothing keeps the place
  // and, when it had a value to write, is named in the answer.
  std::vector<std::string> dropped;
  auto write = [&](int32_t& position, const std::string& tag, const std::string& value, const char* named,
                   bool given) {
    int32_t at = position;
    if (position != 0 && PutDetail(xml, at, tag, value)) position = at;
    else if (given) dropped.push_back(named);
  };
  // The names are typed text: written in the file's form, so a name holding "&" or "<"
  // leaves the consist well-formed.
  int32_t loco = First(xml, "LocoName");
  write(loco, language, TypedTextForXml(fields.locoName), "LocoName", !fields.locoName.empty());
  int32_t position = First(xml, "DisplayName");
  write(position, language, TypedTextForXml(fields.displayName), "DisplayName", !fields.displayName.empty());
  if (position == 0) position = 1;
  write(position, "EraStartYear", fields.eraStart, "EraStartYear", !fields.eraStart.empty());
  write(position, "EraEndYear", fields.eraEnd, "EraEndYear", !fields.eraEnd.empty());
  write(position, "DrivableConsist", fields.drivable, "DrivableConsist", !fields.drivable.empty());
  // A type chosen as nothing is the bare "e": no value was given.
  write(position, "ConsistType", fields.consistType, "ConsistType", fields.consistType != "e");
  return dropped;
}

std::string DroppedFieldsText(const std::vector<std::string>& dropped, bool changed) {
  if (dropped.empty()) return {};
  std::string names;
  for (size_t i = 0; i < dropped.size(); ++i) {
    if (i > 0) names += i + 1 == dropped.size() ? " or " : ", ";
    names += dropped[i];
  }
  const std::string why = "The consist has no " + names + (dropped.size() == 1 ? " element" : " elements") +
                          ", so the " + (dropped.size() == 1 ? "value" : "values") + " typed for " +
                          (dropped.size() == 1 ? "it was" : "them were") + " not saved.";
  return changed ? why : "Nothing was written. " + why;
}

Edit RemoveRoutes(std::string& xml, const std::vector<std::string>& guids) {
  const size_t list = xml.find("<ValidBuildAnd");
  if (list == npos) return {"The consist's text holds no route list: no route was removed."};
  std::string text = xml;
  for (auto guid = guids.rbegin(); guid != guids.rend(); ++guid) {
    const size_t at = guid->empty() ? npos : text.find(*guid, list);
    const size_t start = at == npos ? npos : text.rfind("\t\t\t\t<cConsist", at);
    const size_t end = at == npos ? npos : text.find("Route>", at);
    if (start == npos || start == 0 || start < list || end == npos || end + 6 >= text.size())
      return {"The route " + *guid + " is no longer found in the consist's text: no route was removed."};
    // From the line break before the entry's tabs to the one after its closing tag.
    text.erase(start - 1, end + 6 - (start - 1) + 1);
  }
  xml = std::move(text);
  return {};
}

Edit AddRoutes(std::string& xml, const std::string& block) {
  const std::string empty = "<ValidBuildAndDriveRoutes/>";
  const size_t open = xml.find(empty);
  if (open != npos) {
    xml = xml.substr(0, open) + "<ValidBuildAndDriveRoutes>\r\n" + block + "\t\t\t</ValidBuildAndDriveRoutes>" +
          xml.substr(open + empty.size());
    return {};
  }
  const size_t close = xml.find("\t\t\t</ValidBuildAnd");
  if (close == npos) return {"The consist's text holds no route list to add to: no route was added."};
  xml.insert(close, block);
  return {};
}

}  // namespace qdedit
