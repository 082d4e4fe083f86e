#pragma once
// What the scenario editor reads from a scenario, without its window: the consists and
// their vehicles cut from the scenario's XML, the details read from its properties, the
// vehicle list of one consist with the blueprints that are missing, and the fields of a
// vehicle's tip. Everything here works on texts and values handed in; the parse reads
// no program-wide value, so it runs off the window's thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/RuntimeError.h"
#include "scenarios/ScenarioText.h"

namespace scenarios {

constexpr uint32_t kRed = 255;
constexpr uint32_t kBlack = 0;

// One vehicle, its values as the XML stores them (entities not decoded).
struct VehicleEntry {
  std::string name;         // Name
  std::string provider;     // Provider, Product and BlueprintID of its blueprint
  std::string product;
  std::string blueprintId;  // ends in ".xml" as in the scenario
  std::string flipped;
  std::string number;       // UniqueNumber
  std::string preloaded;    // IsPreloaded: "eTrue" or "eFalse"
  std::string loaded;       // "False" when its entity holds an empty <InitialLevel/>, else "True"
  std::string startTime;    // the consist's start time as hhmm
  std::string destination;  // the consist's destination, or "Not Shown"

  bool operator==(const VehicleEntry&) const = default;
};

// One consist of the scenario.
struct ConsistEntry {
  std::string storedName;   // localised service name as stored, or "Loose Consist"
  std::string displayName;  // the same decoded for the list
  std::string playerDriver; // PlayerDriver when it reads as 1, else empty
  std::string dir;          // the last _dir before its service name
  std::string driverEngineIndex;
  std::string serviceClass;
  uint32_t colour = kBlack; // red: a final destination of more than 250 characters (AI traffic)
  std::vector<VehicleEntry> vehicles;

  bool operator==(const ConsistEntry&) const = default;
};

// The consists of one scenario, in document order. Consist c is the text from
// consistEnds[c] up to consistEnds[c + 1] (1-based positions of "</cConsist>", the
// first entry 1). The vehicle table of a consist is as long as its vehicles; a slot
// beyond reads as an empty vehicle.
struct ScenarioTables {
  std::vector<long> consistEnds;
  std::vector<ConsistEntry> consists;
  long drivenConsist = -1;  // the last consist whose PlayerDriver is 1
  std::vector<RuntimeError> failures;  // for the window to report, in order
  const VehicleEntry& Vehicle(long consist, long slot) const;

  // Same consists and the same failures (by number and text).
  bool operator==(const ScenarioTables& other) const;
};

// Cuts a scenario's XML into its consists and vehicles; names are read in `language`
// with the usual fallbacks. Stops between consists when `stop` is set.
ScenarioTables ParseConsists(const std::string& scenarioXml, const std::string& language,
                             const std::atomic<bool>* stop = nullptr);

// The scenario class option a class value selects (0 Standard … 4 Timetable), or -1.
int ClassOption(const std::string& scenarioClass);

// The details panel read from a ScenarioProperties.xml text.
struct ScenarioDetails {
  std::array<std::string, 12> fields;  // Text1(0) … Text1(11)
  std::string scenarioClass;           // ScenarioClass
  std::string startTime;               // ScenarioStartTime: StartTime as stored (seconds)
  bool quickDrive = false;             // the class is eTemplateScenarioClass: nothing more was read
  std::string weatherSubFolder;        // "\Weather" or "\Environment\Weather"
  std::string weatherFolder;           // the weather folder found; empty when missing
  std::string missingWeatherPath;      // the path tried last when no weather folder exists
  bool showAuthor = false, showStartLocation = false;
  std::string author;                  // as stored
  std::string startLocation;           // decoded
};
ScenarioDetails ReadDetails(const std::string& propertiesText, const std::string& language,
                            const std::string& simulatorPath,
                            const std::function<bool(const std::string&)>& folderExists,
                            const FailureSink& report);

// The vehicle list of a consist: one item per vehicle in slots 0 to 500, its name
// decoded (XmlTextShown), red when its blueprint file is missing both as written and as
// decoded (BlueprintFile), the second looked for only when the first is not there. Each
// missing file's path (in the form shown to a person) is appended to `reportText`, under
// the heading "Missing items:-" when the text was empty. `beforeTest` runs before each
// file test (letting events run).
struct VehicleItem {
  std::string text;
  bool missing = false;
  long slot = 0;
};
struct VehicleList {
  std::vector<VehicleItem> items;  // empty: the consist has no vehicle
  bool anyMissing = false;
  std::string driverLabel;         // Label7
};
constexpr long kListedSlots = 501;
// The blueprint file a vehicle names, "xml" read as "bin": its provider, product and
// identifier as the scenario writes them, or as XmlTextShown reads them (every letter in
// any script and every entity decoded once: the names the files have).
enum class Names { Written, Shown };
std::string BlueprintFile(const std::string& simulatorPath, const VehicleEntry& vehicle, Names names);
VehicleList ListVehicles(const ConsistEntry& consist, const std::string& simulatorPath,
                         const std::function<bool(const std::string&)>& fileExists, std::string& reportText);

// The tip of one vehicle. A field left empty (nullopt) keeps what the tip showed; a
// value that cannot be shown is reported and its field left.
struct TipFields {
  std::string label1, label2;
  std::optional<std::string> label3, label4;
  std::string label5, text1, label7, label9, text2;
  std::optional<int> serviceClass;  // Combo1's entry
};
extern const char* const kServiceClasses[11];
TipFields TipFor(const ConsistEntry& consist, const VehicleEntry& vehicle, const FailureSink& report);

}  // namespace scenarios
