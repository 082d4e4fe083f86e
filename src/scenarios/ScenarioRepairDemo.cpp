// The demo route of the scenario repairs and the consist comparison.
#include "scenarios/ScenarioRepairDemo.h"

#include <string>
#include <vector>

#include "demo/DemoWriter.h"
#include "scenarios/ScenariosDemo.h"

namespace demo {
namespace {

// Fixes the first two EditorStock arguments for the whole route, so a call gives just what differs
// between vehicles: path, name, number and whether it is an engine.
EditorVehicle Stock(const std::string& path, const std::string& name, const std::string& number, bool engine = false) {
  return EditorStock("Veldane", "EditorDemo", path, name, number, engine);
}

// An empty `vehicles` is allowed and makes a named consist without stock, which RepairEmptiesXml
// needs for its cancelled and withdrawn services.
EditorConsist Service(const std::string& name, std::vector<EditorVehicle> vehicles, bool player = false) {
  EditorConsist c;
  c.names = {name};
  c.player = player;
  c.vehicles = std::move(vehicles);
  return c;
}

EditorConsist Loose(std::vector<EditorVehicle> vehicles = {}) {
  EditorConsist c;
  c.loose = true;
  c.vehicles = std::move(vehicles);
  return c;
}

// The consist `index` (from 0) with its opening and closing tags in capitals.
std::string WithUpperCaseConsist(std::string xml, int index) {
  // The text must hold more than `index` consists in the usual letter case. Each find starts one
  // past the last hit, so index 4 takes five finds and ends on the fifth consist.
  size_t open = 0;
  for (int i = 0; i <= index; ++i) open = xml.find("<cConsist d:id", i == 0 ? 0 : open + 1);
  const size_t close = xml.find("</cConsist>", open);
  // Both replacements are as long as what they replace (11 and 9 characters), so no offset moves
  // and the attributes after the opening name stay as they were.
  xml.replace(close, 11, "</CCONSIST>");
  xml.replace(open, 9, "<CCONSIST");
  return xml;
}

}  // namespace

std::string RepairEmptiesXml() {
  const EditorVehicle engine = Stock("RailVehicles\\Diesel\\Class66.xml", "Class 66", "66011", true);
  const EditorVehicle wagon = Stock("RailVehicles\\Wagons\\Coal.xml", "Coal wagon", "C311");
  // The order matters: counted from 0, the empty consists stand at 1, 2, 4 and 6, so two are
  // adjacent, one lies between filled ones and one is last. Adding or moving an entry before the
  // second Loose() also changes the index passed below.
  const std::string xml = EditorScenarioXml({Service("Coal & coke to the yard", {engine, wagon}, true),
                                             Service("Cancelled working", {}), Loose(),
                                             Service("Yard pilot", {engine}), Loose(),
                                             Loose({wagon}), Service("Last, withdrawn", {})});
  return WithUpperCaseConsist(xml, 4);
}

std::size_t WriteScenarioRepairCases(const std::filesystem::path& root) {
  Writer w(root);
  const std::string route = std::string("Content\\Routes\\") + kRepairRoute;
  {
    XmlText x;
    x.Root("cRouteProperties");
    x.Open("ID").Open("cGUID").Open("UUID").Value("e", "sUInt64", "0").Value("e", "sUInt64", "0").Close();
    x.Text("DevString", kRepairRoute).Close().Close();
    x.Open("DisplayName").Open("Localisation-cUserLocalisedString").Text("English", "Repair Yard").Close().Close();
    RouteSettings(x);
    w.Bytes(route + "\\RouteProperties.xml", x.Done());
  }
  const EditorVehicle engine = Stock("RailVehicles\\Diesel\\Class66.xml", "Class 66", "66012", true);
  const std::string full = EditorScenarioXml({Service("Morning trip", {engine}, true),
                                              Service("Ballast", {engine, Stock("RailVehicles\\Wagons\\Coal.xml",
                                                                                "Coal wagon", "C312")}),
                                              Loose({engine})});
  uint64_t seed = 4800000;
  // One scenario folder with its properties and Scenario.bin; the folder.
  auto scenario = [&](const char* name, const char* scenarioClass, const std::string& xml) {
    // The seed goes up here, once per scenario, and the properties below reuse the same number, so
    // this line must run before devString is set.
    const std::string folder = route + "\\Scenarios\\" + MakeGuid(++seed).text;
    EditorProperties p;
    p.devString = MakeGuid(seed).text;
    p.displayName = {name};
    p.scenarioClass = scenarioClass;
    w.Bytes(folder + "\\ScenarioProperties.xml", EditorScenarioProperties(p));
    w.Binary(folder + "\\Scenario.bin", xml);
    return folder;
  };
  scenario(kRepairEmpties, "eStandardScenarioClass", RepairEmptiesXml());
  scenario(kRepairNoEmpties, "eStandardScenarioClass", full);
  const std::string taken = scenario(kRepairNoBackupName, "eStandardScenarioClass", RepairEmptiesXml());
  // The backups hold `full` and not the text with empty consists, so they differ from the
  // Scenario.bin beside them. With the loop this makes 51 files.
  w.Binary(taken + "\\Scenario.bak", full);
  for (int n = 1; n <= 50; ++n) w.Binary(taken + "\\Scenario.bak" + std::to_string(n), full);
  scenario(kRepairCareer, "eCareerScenarioClass", full);
  const std::string backups = scenario(kRepairCareerBackups, "eCareerScenarioClass", full);
  // A short marker and not XML: it fills the backup names and can be told from the real
  // properties.
  w.Bytes(backups + "\\ScenarioProperties.xml.bak", "an earlier state");
  for (int n = 1; n <= 50; ++n) w.Bytes(backups + "\\ScenarioProperties.xml.bak" + std::to_string(n), "an earlier state");
  scenario(kRepairTimetable, "eTimetableScenarioClass", full);
  scenario(kRepairFreeRoam, "eFreeRoamScenarioClass", full);
  return 1;
}

namespace {
const Cases kScenarioRepair{62, [](const std::filesystem::path& root) { return WriteScenarioRepairCases(root); }};
}  // namespace

}  // namespace demo
