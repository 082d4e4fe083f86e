#pragma once
// The scenario catalogue's reading rules as functions of text alone: its tag reader,
// the route index line, the fields of a scenario property file and the names a file's
// or an archive entry's path gives. Nothing here touches a widget or a file.
#include <cstdint>
#include <string>

namespace catalogue {

// The value of the first element whose name begins with `tag` (letter case ignored) at
// or after `position` (1-based; 0 or less starts at 1): the text after the ">" that
// ends "<tag" up to the next "</tag". `position` moves to that closing tag. When no
// "<tag" is found, `position` becomes 0 and `value` keeps what it held; a missing
// closing tag is reported to the error reporter under the catalogue window's name and
// ends the same way.
void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value);

// The line of the route index for the route folder `folderName` whose property file
// reads `propertiesText`: the folder name, a comma and the display name (the first
// non-empty English, French or German element, decoded, every "," made "-"), every ":"
// removed, cut so that `<routesFolder>\<line>` has at most 240 characters.
std::string RouteIndexLine(const std::string& routesFolder, const std::string& folderName,
                           const std::string& propertiesText);

// The fields of one scenario property file.
struct ScenarioFields {
  std::string name{};           // the display name, decoded
  std::string scenarioClass{};  // eStandardScenarioClass as "Standard"
  std::string loco{};           // the player's locomotive, else the service, decoded
  std::string locoClass{};
  std::string start{};          // four digits, hours then minutes
  std::string weather{};        // Weather\Clear_Morning.xml as "Clear_Morning"
  bool operator==(const ScenarioFields&) const = default;
};

// Reads the fields from a scenario property file's text; a field whose element is
// missing stays as it was. Nothing is read without a "DisplayName".
void GetScenarioDetails(const std::string& text, ScenarioFields& fields);

// A start time in seconds (the text's leading number) as four digits: whole hours, then
// the remaining minutes rounded half to even ("30570" gives "0830", "86399" "2360").
void FormatStartTime(std::string& value);

// The folder name that follows the first `marker` ("Routes\", letter case ignored) in
// `path`, up to the next "\"; empty when the path does not hold the marker.
std::string FolderAfter(const std::string& path, const std::string& marker);

// The name of the folder that holds the file at `path`; empty when the path holds fewer
// than two "\".
std::string HoldingFolderName(const std::string& path);

// Whether an archive entry's name (internal, "\"-separated) is a scenario property file
// in a folder, and the scenario's ID (the name between its first and its last "\").
bool IsScenarioEntry(const std::string& entryName);
std::string ScenarioIdOfEntry(const std::string& entryName);

// A catalogue row as the grid adds it: the ten cells joined by TAB.
std::string CatalogueRow(const std::string& routeId, const std::string& routeName, const std::string& scenarioId,
                         bool fromArchive, const ScenarioFields& fields);

}  // namespace catalogue
