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

}  // namespace demo
