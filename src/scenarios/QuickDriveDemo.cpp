/*
 * Builds each blueprint and route file as XML text in memory and hands it to one Writer rooted at
 * the given folder. Fragment and Consist both send their vehicles through Entries, and refer to
 * consist demo stock that must be written separately. Route folder names are computed from kSeed,
 * so the consist's route reference and the folder on disk agree without shared state.
 */
#include "scenarios/QuickDriveDemo.h"

#include "demo/DemoFolder.h"
#include "demo/DemoWriter.h"
#include "scenarios/SavedConsistsDemo.h"

namespace demo {

namespace {

// Offsets from the seed are taken as follows: 1 main folder, 2 branch folder, 3 branch DevString,
// 4 spur folder, 5 the folder without properties. A new GUID needs an unused offset.
constexpr uint64_t kSeed = 9900000;

const BlueprintRef kHta{kConsistDemoProvider, kConsistDemoProduct, "RailVehicles\\Freight\\HTA\\HTA.xml"};
const BlueprintRef kClass37{kConsistDemoProvider, kConsistDemoProduct, "RailVehicles\\Diesel\\Class37\\Class37.xml"};

// The counter is a copy and is raised before use, so a start of 41000000 gives 41000001 and
// 41000002. Callers choose starts far enough apart to keep their ranges separate.
void Entries(XmlText& x, const std::vector<std::pair<BlueprintRef, bool>>& entries, uint64_t id) {
  x.Open("ConsistEntry");
  for (const auto& [ref, flipped] : entries) {
    x.Open("cConsistEntry", {{"d:id", std::to_string(++id)}});
    AbsoluteBlueprintId(x, "BlueprintID", ref);
    x.Text("Flipped", flipped ? "eTrue" : "eFalse").Close();
  }
  x.Close();
}

std::string Fragment() {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cConsistFragmentBlueprint");
  x.Text("Name", kQuickDriveFragment);
  Entries(x, {{kHta, false}, {kHta, true}}, 41000000);
  return x.Done();
}

std::string Consist() {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cConsistBlueprint");
  Entries(x, {{kClass37, false}, {kHta, false}}, 42000000);
  Localised(x, "LocoName", "Class 37", "", "");
  Localised(x, "DisplayName", "Class 37 coal", "", "");
  x.Text("EngineType", "Diesel").Value("EraStartYear", "sInt32", "1960").Value("EraEndYear", "sInt32", "1990");
  x.Open("ValidBuildAndDriveRoutes");
  // Uses the same function that names the main route's folder, so the GUID matches what
  // WriteQuickDriveCases creates.
  x.Open("cConsistRoute", {{"d:id", "43000001"}}).Text("RouteGUID", QuickDriveMainRouteFolder()).Close();
  x.Close();
  x.Text("DrivableConsist", "eTrue").Text("ConsistType", "eConsistTypeFreightCoal");
  x.Text("HasPantograph", "eFalse").Text("HasThirdRailShoe", "eFalse").Text("RequiresFourthRail", "eFalse");
  return x.Done();
}

// The folder and DevString are separate arguments so that they can differ.
void Route(Writer& w, const std::string& folder, const std::string& devString, const std::string& english,
           const std::string& german) {
  XmlText x;
  x.Root("cRouteProperties");
  // Both UUID numbers are zero in every route, so only DevString tells the routes' IDs apart.
  x.Open("ID").Open("cGUID").Open("UUID").Value("e", "sUInt64", "0").Value("e", "sUInt64", "0").Close();
  x.Text("DevString", devString).Close().Close();
  x.Open("DisplayName").Open("Localisation-cUserLocalisedString");
  x.Text("English", english).Text("French", "").Text("Italian", "").Text("German", german).Text("Spanish", "");
  x.Close().Close();
  RouteSettings(x);
  w.Bytes("Content\\Routes\\" + folder + "\\RouteProperties.xml", x.Done());
}

}  // namespace

std::string QuickDriveMainRouteFolder() { return MakeGuid(kSeed + 1).text; }
std::string QuickDriveBranchRouteFolder() { return MakeGuid(kSeed + 2).text; }
std::string QuickDriveSpurRouteFolder() { return MakeGuid(kSeed + 4).text; }

std::size_t WriteQuickDriveCases(const std::filesystem::path& root) {
  Writer w(root);
  const std::string preload = kQuickDrivePreload;
  const std::string fragment = Fragment();
  w.Binary(preload + "\\" + kQuickDriveFragment + ".bin", fragment);
  // The same string is written twice, which keeps the backup identical to the fragment.
  w.Binary(preload + "\\" + kQuickDriveFragment + ".bak", fragment);
  w.Binary(preload + "\\Class 37 coal.bin", Consist());
  Route(w, QuickDriveMainRouteFolder(), QuickDriveMainRouteFolder(), kQuickDriveMainRoute, "");
  Route(w, QuickDriveBranchRouteFolder(), MakeGuid(kSeed + 3).text, kQuickDriveBranchRoute, "Nebenbahn");
  Route(w, QuickDriveSpurRouteFolder(), QuickDriveSpurRouteFolder(), kQuickDriveSpurRoute, "");
  w.Bytes("Content\\Routes\\" + MakeGuid(kSeed + 5).text + "\\Readme.txt", "no properties here");
  // Counts the three Route calls; the folder holding just Readme.txt is not included.
  return 3;
}

const Cases kQuickDrive{63, [](const std::filesystem::path& root) { return WriteQuickDriveCases(root); }};

}  // namespace demo
