// The scenario editor's readers on any text: the scenario cut into its consists and
// their vehicle lists, and the details panel read as from ScenarioProperties.xml.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "scenarios/ScenarioModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnsureApplication();  // a failure is reported in a message box, answered unseen
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string simulator = "C:\\Sim";
  const scenarios::ScenarioTables tables = scenarios::ParseConsists(text, "English");
  std::string report;
  for (const scenarios::ConsistEntry& consist : tables.consists) {
    const scenarios::VehicleList list =
        scenarios::ListVehicles(consist, simulator, [](const std::string&) { return false; }, report);
    if (list.items.size() > static_cast<size_t>(scenarios::kListedSlots)) std::abort();
  }
  scenarios::ReadDetails(text, "English", simulator, [](const std::string&) { return false; },
                         [](const RuntimeError&) {});
  scenarios::ClassOption(text);
  return 0;
}
