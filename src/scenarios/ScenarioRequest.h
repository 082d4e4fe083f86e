#pragma once
// What the scenario browser hands each window that shows one scenario (the editor, the
// details and the work order): the scenario's folder and route, and its files as read when
// the hand-over ran. The window keeps what it is handed; nothing of it is a program-wide
// value, so a window opened from a request alone shows that scenario.
#include <string>

#include "platform/codec/SerzTypes.h"

struct ScenarioRequest {
  std::string folder{};        // <route>\Scenarios\<scenario folder>, internal form
  std::string routeName{};     // the route's display name (the details' track index, the work order)
  std::string routeFolder{};   // <SimulatorPath>\content\Routes\<route folder>
  std::string propertiesText{};  // ScenarioProperties.xml
  std::string scenarioXml{};   // the converter's XML of Scenario.bin
  serz::Kept scenarioKept{};   // what that conversion kept of Scenario.bin (the editor's save writes it back)
  // The converter's XML of ScenarioNetworkProperties.bin, empty when the scenario has
  // none (the work order reads it).
  std::string networkPropertiesText{};
  // Whether the details list the loose consists' positions (the user's answer).
  bool includeLooseConsists = false;
  // Whether the editor's available-stock list counts as built: the editor then reads no
  // scenario as it opens. The browser's hand-over hands false.
  bool stockListBuilt = false;
};
