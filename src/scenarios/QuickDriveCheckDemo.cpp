// The Quick Drive checker's demo cases (see QuickDriveCheckDemo.h).
#include "scenarios/QuickDriveCheckDemo.h"

#include "demo/DemoWriter.h"

namespace demo {

namespace {

// Writes one localised name in which only English and German can hold text; the other languages
// and Key are written empty. An empty German argument still gives a German element, as the
// LocoName call does.
void Names(XmlText& x, const std::string& element, const std::string& english, const std::string& german) {
  x.Open(element).Open("Localisation-cUserLocalisedString");
  x.Text("English", english).Text("French", "").Text("Italian", "").Text("German", german).Text("Spanish", "");
  x.Text("Dutch", "").Text("Polish", "").Text("Russian", "");
  x.Empty("Other").Text("Key", "");
  x.Close().Close();
}

}  // namespace

// Builds the text of either blueprint class. Both hold the vehicle entries; a fragment adds only
// its Name before them, while a consist adds names, era, routes and flags after them. The root,
// Blueprint and class elements are left open for Done.
std::string QuickDriveBlueprintXml(const QdBlueprint& b) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint");
  x.Open(b.fragment ? "cConsistFragmentBlueprint" : "cConsistBlueprint");
  if (b.fragment) x.Text("Name", b.displayName);
  x.Open("ConsistEntry");
  // The remainder is 0 to 999999, so the base lies between 41000000 and 41999999 and follows from
  // the display name alone.
  long long id = 41000000 + static_cast<long long>(Hash(b.displayName) % 1000000);
  for (const QdVehicle& v : b.vehicles) {
    // The counter is raised before use, so the first entry gets the base plus one.
    x.Open("cConsistEntry", {{"d:id", std::to_string(++id)}});
    // XmlText writes "&" as "&amp;": the blueprint stores the entity, as the simulator's does.
    AbsoluteBlueprintId(x, "BlueprintID", {v.provider, v.product, v.blueprintId});
    x.Text("Flipped", "eFalse");
    x.Close();
  }
  x.Close();
  if (!b.fragment) {
    Names(x, "LocoName", b.locoName, "");
    Names(x, "DisplayName", b.displayName, b.germanDisplayName);
    x.Text("EngineType", b.engineType);
    x.Value("EraStartYear", "sInt32", b.eraStart).Value("EraEndYear", "sInt32", b.eraEnd);
    if (b.routes.empty()) {
      x.Empty("ValidBuildAndDriveRoutes");
    } else {
      x.Open("ValidBuildAndDriveRoutes");
      for (const std::string& route : b.routes) {
        // Carries on the vehicles' counter, so no identifier repeats within a blueprint: with five
        // vehicles the entries take base+1 to base+5 and the first route base+6.
        x.Open("cConsistRoute", {{"d:id", std::to_string(++id)}});
        x.Text("RouteGUID", route);
        x.Close();
      }
      x.Close();
    }
    x.Text("DrivableConsist", b.drivable).Text("ConsistType", b.consistType);
    x.Text("HasPantograph", "eFalse").Text("HasThirdRailShoe", "eFalse").Text("RequiresFourthRail", "eFalse");
  }
  return x.Done();
}

std::size_t WriteQuickDriveCheckCases(const std::filesystem::path& root) {
  Writer w(root);
  // Both prefixes end in a backslash, so a file name can be appended directly.
  const std::string assets = std::string("Assets\\") + kQdProvider + "\\";
  const std::string stock = assets + kQdProduct + "\\";
  auto vehicle = [&](const std::string& relative, const char* kind, const std::string& name) {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open(kind).Text("Name", name);
    // The GUID comes from the hash of the relative path, so vehicles with the same name in
    // different folders do not share one by name.
    Localised(x, "DisplayName", name, "", MakeGuid(Hash(relative)).text);
    w.Binary(relative, x.Done());
  };
  vehicle(stock + "RailVehicles\\Loco\\loco.bin", "cEngineBlueprint", "QD loco");
  vehicle(stock + "RailVehicles\\Wagon\\wagon.bin", "cWagonBlueprint", "QD wagon");
  vehicle(assets + "Coal & Ore\\RailVehicles\\hopper.bin", "cWagonBlueprint", "QD hopper");

  // The loco and wagon are named ".xml" although their files are written as ".bin"; the hopper
  // below is named by its ".bin" file.
  const QdVehicle loco{kQdProvider, kQdProduct, "RailVehicles\\Loco\\loco.xml"};
  const QdVehicle wagon{kQdProvider, kQdProduct, "RailVehicles\\Wagon\\wagon.xml"};
  const QdVehicle hopper{kQdProvider, "Coal & Ore", "RailVehicles\\hopper.bin"};
  // No file is written at this path, so the reference stays unresolved. Adding such a file would
  // remove the missing vehicle from the coal consist.
  const QdVehicle gone{kQdProvider, kQdProduct, "RailVehicles\\Gone\\gone.xml"};
  auto consist = [&](const std::string& relative, QdBlueprint b) { w.Binary(relative, QuickDriveBlueprintXml(b)); };

  QdBlueprint coal;
  // Five entries name four different vehicles: three present, and one missing vehicle entered
  // twice.
  coal.vehicles = {loco, wagon, hopper, gone, gone};
  coal.germanDisplayName = "Kohlezug";
  coal.routes = {kQdRouteA};
  consist(stock + "PreLoad\\Coal Run.bin", coal);

  QdBlueprint six;
  six.vehicles = {loco};
  six.locoName = "Class 90";
  six.displayName = "Six routes";
  six.engineType = "Electric";
  six.consistType = "eConsistTypePassengerExpress";
  six.drivable = "eFalse";
  // Only the first two GUIDs have route folders, written by the loop at the end; the other four
  // name routes that are not created here.
  six.routes = {kQdRouteA, kQdRouteB, "c3c3c3c3-0000-4000-8000-000000000003", "d4d4d4d4-0000-4000-8000-000000000004",
                "e5e5e5e5-0000-4000-8000-000000000005", "f6f6f6f6-0000-4000-8000-000000000006"};
  consist(stock + "PreLoad\\Six Routes.bin", six);

  // With routes left empty, the builder takes its empty-element branch.
  QdBlueprint none;
  none.vehicles = {loco};
  none.displayName = "No routes";
  consist(stock + "PreLoad\\No Routes.bin", none);

  QdBlueprint fragment;
  fragment.fragment = true;
  fragment.displayName = "Express Fragment";
  fragment.vehicles = {wagon, {kQdProvider, kQdProduct, "RailVehicles\\Lost\\lost.xml"}};
  consist(stock + "PreLoad\\Express Fragment.bin", fragment);

  QdBlueprint lower;
  lower.vehicles = {loco};
  lower.displayName = "Lower fragment folder";
  // The path holds "fragment" in lower case but the fragment flag stays false, so the class
  // written is cConsistBlueprint: folder name and class disagree.
  consist(stock + "PreLoad\\fragment pack\\Lower.bin", lower);

  QdBlueprint capitals;
  capitals.vehicles = {loco};
  capitals.displayName = "Capitals";
  consist(stock + "PreLoad\\Capitals.BIN", capitals);

  QdBlueprint hidden;
  hidden.vehicles = {{kQdProvider, kQdProduct, "RailVehicles\\Hidden\\hidden.xml"}};
  hidden.displayName = "Hidden";
  consist(stock + "PreLoad\\Simulation\\Hidden.bin", hidden);

  QdBlueprint other;
  other.vehicles = {loco};
  other.displayName = "Other run";
  // Shares its file name with the first consist but sits in another product folder, so the two
  // differ only by path and content.
  consist(assets + "Other\\PreLoad\\Coal Run.bin", other);

  QdBlueprint stray;
  stray.vehicles = {loco};
  stray.displayName = "Stray";
  // Here "PreLoad" is merely the start of a file name, not a folder, because assets ends at the
  // provider folder.
  consist(assets + "PreLoadStray.bin", stray);

  QdBlueprint outside;
  outside.vehicles = {{kQdProvider, kQdProduct, "RailVehicles\\Outside\\outside.xml"}};
  outside.displayName = "Outside";
  consist(stock + "Consists\\Outside.bin", outside);

  for (const auto& [folder, name] : {std::pair{kQdRouteA, kQdRouteAName}, std::pair{kQdRouteB, kQdRouteBName}}) {
    XmlText x;
    x.Root("cRouteProperties");
    Guid id = MakeGuid(Hash(folder));
    // The GUID's text is replaced by the folder name, so both agree; its remaining parts still
    // come from the hash.
    id.text = folder;
    GuidElement(x, "ID", id);
    Localised(x, "DisplayName", name, "", MakeGuid(Hash(name)).text);
    RouteSettings(x);
    w.Bytes(std::string("Content\\Routes\\") + folder + "\\RouteProperties.xml", x.Done());
  }
  // A fixed count that must match the number of pairs in the loop above.
  return 2;
}

const Cases kQuickDriveCheck{63, [](const std::filesystem::path& root) { return WriteQuickDriveCheckCases(root); }};

}  // namespace demo
