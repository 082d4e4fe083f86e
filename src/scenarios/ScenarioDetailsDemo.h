#pragma once
// Track networks and scenarios for the scenario details window and the work order: ribbons
// with track markers, portals and nameless markers, and consists with every kind of
// driver instruction. The demo folder, the tests and the benchmark build them from these
// descriptions (ScenarioDetailsDemo.cpp).
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

// One property entry of a ribbon: its element name and the marker's display name (none
// when `named` is false).
struct DemoTrackProperty {
  std::string element = "Network-cTrackMarkerProperty";
  std::string name;
  bool named = true;
};
struct DemoRibbon {
  std::string id;  // the ribbon's DevString
  std::vector<DemoTrackProperty> properties;
};
// A route's Networks\Tracks.bin as the converter writes it.
std::string TrackNetworkXml(const std::vector<DemoRibbon>& ribbons);

// One target of a driver instruction.
struct DemoTarget {
  std::string displayName;
  std::string group;               // the target's localised group name (English), none when empty
  std::string operation = "Default";
  std::string pickingUp = "0";
  std::string dueTime;             // a TickedTime with this DueTime; none when empty
  std::vector<std::string> wagons; // wagon numbers; none gives an empty <RailVehicleNumber/>
};
// One driver instruction: its kind (cTriggerInstruction, cPickUpPassengers,
// cConsistOperations, cStopAtDestinations), its three texts and its targets.
struct DemoInstruction {
  std::string kind = "cTriggerInstruction";
  std::string triggered, untriggered, display;
  std::vector<DemoTarget> targets;
};
struct DemoConsist {
  std::string serviceName;  // English; a consist without one is loose (it has no driver)
  bool player = false;
  std::string serviceClass = "2";
  std::string destination = "Yard";
  std::string ribbon;                  // the front follower's ribbon
  std::string tileX = "3", tileZ = "7"; // the first vehicle's tile; none when tileX is empty
  std::vector<std::string> initialRV{"66001", "C101"};
  bool withInitialRV = true;
  std::string startTime = "28800";
  bool withInstructions = true;        // a DriverInstructionContainer
  std::vector<DemoInstruction> instructions;
};
// A Scenario.bin of these consists as the converter writes it.
std::string DetailsScenarioXml(const std::vector<DemoConsist>& consists);
// A ScenarioNetworkProperties.bin whose paths pair an English name with a display name.
std::string NetworkPropertiesXml(const std::vector<std::pair<std::string, std::string>>& englishAndDisplay);

// The details window's and the work order's route (its folder name) and its scenarios'
// display names.
inline constexpr const char* kDetailsRoute = "2e7c9a14-6b3d-4f58-8a21-c0d9e4f7b635";
inline constexpr const char* kDetailsRouteName = "Quarry Line";
// The player's service of the route's main scenario, "Quarry work": an instruction of
// every kind.
DemoConsist QuarryRun();
// Writes the route: its track network (markers, portals, nameless markers) and the
// scenarios "Quarry work" (with network properties, an AI service, a loose consist),
// "Quarry free roam", "Nobody drives" (no player's consist), "No targets" (a player's
// consist without instruction targets) and "Quarry timetable". The number of routes.
std::size_t WriteScenarioDetailsCases(const std::filesystem::path& root);

}  // namespace demo
