// The scenario details window's and the work order's demo cases and fixtures.
#include "scenarios/ScenarioDetailsDemo.h"

#include "demo/DemoWriter.h"
#include "scenarios/ScenariosDemo.h"

namespace demo {

// One counter numbers the nested elements in the order they are written, so the same ribbons give
// the same text. The first ribbon gets id 70000101, its property container 70000102, its first
// property 70000103, and that property's entity and marker component 70000104 and 70000105.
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
      // An unnamed marker has no DisplayName element at all, which is a different case from a
      // named marker whose name is empty.
      if (p.named) x.Text("DisplayName", p.name);
      // Four closes lead from the marker component back to the property element, so _position
      // becomes a child of the property and not of its component.
      x.Close().Close().Close().Close();
      x.Float("_position", 10.0);
      x.Close();
    }
    x.Close().Close().Close();
    x.Close();
  }
  return x.Done();
}

namespace {

// The other four languages are present but empty, so a reader that asks for one of them finds a
// blank text and has to fall back to another language.
void English(XmlText& x, const std::string& element, const std::string& english) {
  x.Open(element).Open("Localisation-cUserLocalisedString");
  x.Text("English", english);
  for (const char* other : {"French", "Italian", "German", "Spanish"}) x.Text(other, "");
  x.Close().Close();
}

}  // namespace

// Writes the consists in the order given. The parts a DemoConsist switches off are left out rather
// than written empty, so the readers meet missing elements. Without a service name the whole
// Driver block goes, and with it the player flag, destination, start time and instructions,
// whatever those fields hold.
std::string DetailsScenarioXml(const std::vector<DemoConsist>& consists) {
  XmlText x;
  x.Root("cRecordSet").Open("Record");
  long long id = 300000000;
  for (const DemoConsist& c : consists) {
    x.Open("cConsist", {{"d:id", std::to_string(++id)}});
    x.Open("RailVehicles").Open("cOwnedEntity", {{"d:id", std::to_string(++id)}});
    x.Text("Name", "Vehicle");
    // tileX alone decides whether the vehicle has a position; tileZ is written along with it even
    // when it is empty.
    if (!c.tileX.empty()) {
      x.Open("RouteVector").Open("cFarVector2", {{"d:id", std::to_string(++id)}});
      for (const auto& [axis, value] : {std::pair<const char*, std::string>{"X", c.tileX}, {"Z", c.tileZ}}) {
        x.Open(axis).Open("cFarCoordinate").Open("RouteCoordinate").Open("cRouteCoordinate");
        // The tile number goes into Distance, while TileCoordinate, the offset inside the tile, is
        // the same 12.5 for both axes.
        x.Value("Distance", "sInt32", value).Close().Close().Float("TileCoordinate", 12.5).Close().Close();
      }
      x.Close().Close();
    }
    x.Close().Close();
    x.Open("FrontFollower").Open("Network-cTrackFollower", {{"d:id", std::to_string(++id)}});
    x.Float("Height", 0).Open("RibbonID").Open("cGUID").Open("UUID");
    x.Value("e", "sUInt64", "0").Value("e", "sUInt64", "0").Close();
    // The ribbon's id goes into DevString beside the UUID, the same place TrackNetworkXml writes
    // it, so the two texts can be joined on it.
    x.Text("DevString", c.ribbon).Close().Close().Close().Close();
    if (!c.serviceName.empty()) {
      x.Open("Driver").Open("cDriver", {{"d:id", std::to_string(++id)}});
      x.Open("FinalDestination").Open("cDriverInstructionTarget", {{"d:id", std::to_string(++id)}});
      x.Text("DisplayName", c.destination).Close().Close();
      x.Bool("PlayerDriver", c.player).Value("ServiceClass", "sInt32", c.serviceClass);
      English(x, "ServiceName", c.serviceName);
      // An empty initialRV with the flag set gives an InitialRV element without entries; clearing
      // the flag leaves the element out.
      if (c.withInitialRV) {
        x.Open("InitialRV");
        for (const std::string& rv : c.initialRV) x.Text("e", rv);
        x.Close();
      }
      x.Value("StartTime", "sFloat32", c.startTime);
      // Likewise, a set flag with no instructions gives a container that holds none, and a cleared
      // flag drops the container even when instructions are filled in.
      if (c.withInstructions) {
        x.Open("DriverInstructionContainer").Open("cDriverInstructionContainer", {{"d:id", std::to_string(++id)}});
        x.Open("DriverInstruction");
        for (const DemoInstruction& i : c.instructions) {
          x.Open(i.kind, {{"d:id", std::to_string(++id)}});
          x.Value("ActivationLevel", "sInt16", "1");
          English(x, "TriggeredText", i.triggered);
          English(x, "UntriggeredText", i.untriggered);
          English(x, "DisplayText", i.display);
          x.Open("DeltaTarget");
          for (const DemoTarget& t : i.targets) {
            x.Open("cDriverInstructionTarget", {{"d:id", std::to_string(++id)}});
            x.Text("DisplayName", t.displayName);
            if (!t.group.empty()) English(x, "GroupName", t.group);
            // Targets start out not timetabled, which gives SetTimetabled something to change.
            x.Bool("Timetabled", false);
            x.Text("Operation", t.operation).Value("PickingUp", "bool", t.pickingUp);
            // TickedTime and DueTime are written together or not at all.
            if (!t.dueTime.empty()) x.Bool("TickedTime", true).Value("DueTime", "sFloat32", t.dueTime);
            if (t.wagons.empty()) {
              x.Empty("RailVehicleNumber");
            } else {
              x.Open("RailVehicleNumber");
              for (const std::string& w : t.wagons) x.Text("e", w);
              x.Close();
            }
            x.Close();
          }
          x.Close().Close();
        }
        x.Close().Close().Close();
      }
      x.Close().Close();
    }
    x.Close();
  }
  return x.Done();
}

// Each path carries its name twice: localised under Name, with English filled in, and as plain
// text in DisplayName. A reader can match on the one and show the other.
std::string NetworkPropertiesXml(const std::vector<std::pair<std::string, std::string>>& englishAndDisplay) {
  XmlText x;
  x.Root("cRecordSet").Open("Record").Open("cScenarioNetworkProperties").Open("Paths");
  long long id = 500000000;
  for (const auto& [english, display] : englishAndDisplay) {
    x.Open("cScenarioPath", {{"d:id", std::to_string(++id)}});
    English(x, "Name", english);
    x.Text("DisplayName", display).Close();
  }
  return x.Done();
}

// The start time of 34200 seconds is 0930, and the platform stop is due 5400 seconds later, which
// makes 1100. The destination "port" and the text "town" differ in letter case from the "PORT" and
// "Town" paths written beside the main scenario, so they pair up only in a search that ignores
// case.
DemoConsist QuarryRun() {
  DemoConsist c;
  c.serviceName = "Quarry run";
  c.player = true;
  c.destination = "port";
  c.ribbon = "RIBBON-QUARRY-1";
  c.startTime = "34200";
  c.initialRV = {"66001", "H1"};
  DemoInstruction depart{"cTriggerInstruction", "", "", "Depart on time", {}};
  DemoInstruction couple{"cConsistOperations", "Coupled up", "", "Pick up the hoppers", {}};
  // The values follow DemoTarget's field order: display name, group, operation, picking up, due
  // time, wagons. The first target names its wagons and the second has none, which covers both
  // forms of RailVehicleNumber.
  couple.targets = {{"Quarry", "", "AddToBack", "0", "", {"H1", "H2"}},
                    {"Quarry loop", "", "DropOffRailVehicle", "0", "", {}}};
  DemoInstruction stop{"cStopAtDestinations", "Well done", "", "town", {}};
  stop.targets = {{"Town platform", "Town platform 1", "Default", "1", "5400", {"P9"}}};
  DemoInstruction head{"cTriggerInstruction", "", "", "Head for the port", {}};
  // The list takes copies, so the targets have to be filled in before this line.
  c.instructions = {depart, couple, stop, head};
  return c;
}

// Writes the route's properties and track network first, then five scenario folders below it. The
// scenarios are variations of QuarryRun, with the AI service and the loose consist added to some
// of them.
std::size_t WriteScenarioDetailsCases(const fs::path& root) {
  Writer w(root);
  const std::string route = std::string("Content\\Routes\\") + kDetailsRoute;
  {
    XmlText x;
    x.Root("cRouteProperties");
    x.Open("ID").Open("cGUID").Open("UUID").Value("e", "sUInt64", "0").Value("e", "sUInt64", "0").Close();
    x.Text("DevString", kDetailsRoute).Close().Close();
    English(x, "DisplayName", kDetailsRouteName);
    RouteSettings(x);
    w.Bytes(route + "\\RouteProperties.xml", x.Done());
  }
  w.Binary(route + "\\Networks\\Tracks.bin",
           TrackNetworkXml({{"RIBBON-QUARRY-1", {{"Network-cTrackMarkerProperty", "Quarry gate", true},
                                                 {"Network-cPortalProperty", "Quarry portal", true}}},
                            {"ribbon-nameless", {{"Network-cTrackMarkerProperty", "", false}}},
                            {"ribbon-plain", {}}}));
  // This service runs past midnight: 84600 seconds is 2330, and a target due 5400 seconds later
  // comes to 2500, since AddDueTime does not wrap the hours at 24. Its ribbon has a marker without
  // a name, and its tile X is negative.
  DemoConsist ai;
  ai.serviceName = "Empty hoppers";
  ai.serviceClass = "9";
  ai.ribbon = "ribbon-nameless";
  ai.tileX = "-5";
  ai.tileZ = "12";
  ai.startTime = "84600";
  ai.instructions = {{"cPickUpPassengers", "", "", "Wait at the loop", {{"Loop", "Quarry loop", "Default", "1", "5400", {}}}}};
  DemoConsist loose;
  // The same ribbon as the player's consist, in other letter case.
  loose.ribbon = "ribbon-quarry-1";
  uint64_t seed = 9900000;
  auto scenario = [&](const std::string& name, const std::string& scenarioClass, const std::string& xml) {
    // The seed is raised here and read again for devString below, so a scenario's folder name and
    // its DevString hold the same GUID. A second increment there would part them.
    const std::string folder = route + "\\Scenarios\\" + MakeGuid(++seed).text;
    EditorProperties p;
    p.devString = MakeGuid(seed).text;
    p.displayName = {name};
    p.description = "Work the quarry.";
    p.briefing = "Couple the hoppers, drop one off, then head for the port.";
    p.scenarioClass = scenarioClass;
    p.startTime = "34200";
    w.Bytes(folder + "\\ScenarioProperties.xml", EditorScenarioProperties(p));
    w.Binary(folder + "\\Scenario.bin", xml);
    return folder;
  };
  // The folder is kept because this scenario alone gets network properties, written into it next.
  const std::string work = scenario("Quarry work", "eStandardScenarioClass", DetailsScenarioXml({QuarryRun(), ai, loose}));
  w.Binary(work + "\\ScenarioNetworkProperties.bin",
           NetworkPropertiesXml({{"Harbour Port", "PORT"}, {"Town Station", "Town"}}));
  scenario("Quarry free roam", "eFreeRoamScenarioClass", DetailsScenarioXml({QuarryRun()}));
  DemoConsist nobody = QuarryRun();
  nobody.player = false;
  scenario("Nobody drives", "eStandardScenarioClass", DetailsScenarioXml({nobody, loose}));
  DemoConsist noTargets = QuarryRun();
  // The instructions copied from QuarryRun stay in the list, but the cleared flag keeps the writer
  // from putting them out.
  noTargets.withInstructions = false;
  scenario("No targets", "eStandardScenarioClass", DetailsScenarioXml({noTargets}));
  scenario("Quarry timetable", "eTimetableScenarioClass", DetailsScenarioXml({QuarryRun(), ai}));
  return 1;
}

const Cases kScenarioDetails{63, [](const fs::path& root) { return WriteScenarioDetailsCases(root); }};

}  // namespace demo
