// The scenario details window's and the work order's demo cases and fixtures.
#include "scenarios/ScenarioDetailsDemo.h"

#include "demo/DemoWriter.h"

namespace demo {

std::string TrackNetworkXml(const std::vector<DemoRibbon>& ribbons) {
  XmlText x;
  x.Root("cRecordSet").Open("Record").Open("Network-cTrackNetwork", {{"d:id", "70000001"}});
  x.Open("RibbonContainer").Open("Network-cRibbonContainerUnstreamed").Open("Ribbon");
  long long id = 70000100;
  for (const DemoRibbon& r : ribbons) {
    x.Open("Network-cTrackRibbon", {{"d:id", std::to_string(++id)}});
    x.Open("RibbonID").Open("cGUID").Open("UUID").Value("e", "sUInt64", "0").Value("e", "sUInt64", "0").Close();
    x.Text("DevString", r.id).Close().Close();
    x.Float("_length", 250.0);
    x.Open("Properties").Open("Network-cPropertyContainer", {{"d:id", std::to_string(++id)}}).Open("Property");
    for (const DemoTrackProperty& p : r.properties) {
      x.Open(p.element, {{"d:id", std::to_string(++id)}});
      x.Open("Entity").Open("cOwnedEntity", {{"d:id", std::to_string(++id)}}).Open("Component");
      x.Open("Network-cTrackMarkerComponent", {{"d:id", std::to_string(++id)}});
      if (p.named) x.Text("DisplayName", p.name);
      x.Close().Close().Close().Close();
      x.Float("_position", 10.0);
      x.Close();
    }
    x.Close().Close().Close();
    x.Close();
  }
  return x.Done();
}

}  // namespace demo
