#pragma once
// What the scenario browser (frmShowRoutes) reads and does on disk, without any widget:
// the route list, the scenario listing with its names, class colours and sizes, the
// scenario folders without properties, the saved copies of the simulator's save file,
// the revert to the first backup and the checks before a scenario folder is deleted.
// Texts are 1252; paths are internal (Windows-form) paths. Name and element searches
// ignore letter case, as everything in the browser does.
//
// The listings run on a worker (they read every route's or scenario's properties and
// measure every scenario folder): they touch no shared value and no widget, and take
// what they need as arguments.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Worker.h"

namespace browser {

// ---- routes ---------------------------------------------------------------------------

struct RouteRow {
  std::string name;    // the display name, decoded
  std::string folder;  // the route's folder under Content\Routes
};

// The row of the route in `routeFolder` (its full path) whose RouteProperties.xml holds
// `propertiesText`: the display name in `language` (else English, French, Italian,
// German, Spanish) and the folder name, written as the route's identifier writes it when
// the two agree apart from letter case. Nothing for a text without an identifier.
std::optional<RouteRow> RouteOf(const std::string& routeFolder, const std::string& propertiesText,
                                const std::string& language);

// Every listed route below `routesFolder` (<SimulatorPath>\content\Routes), in the order
// a folder list gives the folders. A folder without RouteProperties.xml or without an
// identifier in it is passed over.
std::vector<RouteRow> ListRoutes(const std::string& routesFolder, const std::string& language,
                                 const work::StopFlag* stop = nullptr);

// ---- scenarios ------------------------------------------------------------------------

// A scenario's display name and class colour from its ScenarioProperties.xml text.
struct ScenarioFacts {
  bool listed = false;              // false: the text holds no identifier
  std::string name;                 // decoded; a leading CR, then a leading LF, dropped
  std::optional<uint32_t> colour;   // 0x00BBGGRR; none for an unknown or missing class
};
ScenarioFacts ScenarioOf(const std::string& propertiesText, const std::string& language);

struct ScenarioRow {
  std::string name;
  std::string folder;  // the scenario's folder name under the route's Scenarios folder
  uint32_t colour = 0;  // the class's; an unknown class takes the row before's (black first)
  std::string size;     // "1.50 MB"; empty when the folder could not be measured
  bool sizeFailed = false;
};

struct ScenarioListing {
  bool scenariosFolderFound = false;  // false: the route has no Scenarios folder
  std::string scenariosFolder;        // <route folder>\Scenarios
  std::vector<ScenarioRow> rows;      // in the order a folder list gives the folders
  // Full paths of the scenario folders that hold no ScenarioProperties.xml.
  std::vector<std::string> invalidFolders;
  // What could not be read: the error's number and text, for the window's report.
  struct Failure {
    int number = 0;
    std::string text;
  };
  std::vector<Failure> failures;
};

// The scenarios of the route in `routeFolder`; `listed` (when given) is called after each
// row with the number of rows so far.
ScenarioListing ListScenarios(const std::string& routeFolder, const std::string& language,
                              const work::StopFlag* stop = nullptr,
                              const std::function<void(std::size_t rows)>& listed = {});

// ---- sizes ----------------------------------------------------------------------------

// The bytes of every file below `folder` (symbolic links are counted as themselves, never
// followed); nothing when the folder cannot be read.
std::optional<uint64_t> FolderBytes(const std::string& folder);
// The size as the list shows it: bytes / 1024 rounded to two decimals, then / 1024 with
// two decimals and digit grouping, and " MB" ("1.50 MB" for 1,572,864 bytes).
std::string SizeText(uint64_t bytes);

// ---- scenario folders -----------------------------------------------------------------

// True when `name` may name a scenario folder the browser deletes: one plain folder name
// (paths::IsPlainFileName).
bool DeletableFolderName(const std::string& name);
// True when `folder` lies directly inside `scenariosFolder` under a deletable name.
bool DeletableScenarioFolder(const std::string& scenariosFolder, const std::string& folder);

// Revert to the first backup: deletes Scenario.bak1 … Scenario.bak50, then puts
// Scenario.bak in place of Scenario.bin with one rename when both exist. A failure of a
// step goes to `report` (error number and text) and the next step runs; a failed rename
// leaves Scenario.bin as it was.
struct RevertResult {
  int numberedDeleted = 0;
  bool reverted = false;
};
RevertResult RevertScenario(const std::string& scenarioFolder,
                            const std::function<void(int number, const std::string& text)>& report);

// ---- saved copies of the simulator's save file -----------------------------------------

inline constexpr const char* kCurrentSave = "CurrentSave.bin";

// The file name Save As writes for a typed name: ".bin" added unless the name ends with
// it (any case). Empty when the typed name is empty, is no plain file name (slashes, a
// drive colon, "..", * ? " < > |) or names one of the scenario's own files
// (CurrentSave.bin, Scenario.bin, ScenarioNetworkProperties.bin).
std::string SavedCopyName(const std::string& typed);

// Copies `source` over `target` so that `target` is replaced only by a complete copy:
// the copy is written beside it first and renamed into place. Throws RuntimeError (53
// for a missing source, 75 when it cannot be written); `target` then stays as it was.
void ReplaceWithCopy(const std::string& source, const std::string& target);

}  // namespace browser
