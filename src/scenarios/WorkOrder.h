#pragma once
// The work order of a scenario, without its window: the route and scenario names, the
// description and briefing, start time, duration and season, then the player's service
// with its initial rolling stock, its driver instructions with their locations, consist
// operations and wagon numbers, and its final destination, as one plain text (lines
// ended by CR LF). Locations are named from the scenario's network properties where
// those pair the stored name with an English one. All searches ignore letter case; a
// missing element leaves its value empty and the build goes on.
#include <string>
#include <utility>
#include <vector>

namespace workorder {

struct Inputs {
  std::string properties;         // ScenarioProperties.xml
  std::string scenarioXml;        // Scenario.bin as XML
  std::string routeName;          // the route's display name
  std::string networkProperties;  // ScenarioNetworkProperties.bin as XML; empty when none
  std::string language;           // tried first for localised names
};

enum class Refusal {
  None,
  FreeRoam,         // a free-roam scenario has no work order
  NoWagonNumbers,   // no player's consist, or one without instruction targets
};

struct Report {
  std::string text;
  Refusal refusal = Refusal::None;
};
Report BuildWorkOrder(const Inputs& inputs);

// The (English name, display name) pairs of a network properties text, in order: each
// "<English" with the first "<DisplayName" after it.
std::vector<std::pair<std::string, std::string>> ReadNetworkNames(const std::string& networkProperties);

// How a stored operation is worded: in a consist operation, or on a target of its own.
std::string OperationWording(const std::string& stored, bool consistOperation);

}  // namespace workorder
