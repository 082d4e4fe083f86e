// The demo folder's archives for the archive tools: an asset pack holding an entry of
// every kind the archive manager shows (blueprint, geometry, texture, XML, proxy XML)
// and some it only extracts, in folders, with folder entries and one name stored with
// "\" separators as 7-Zip on Linux writes it; a product archive of rolling stock for the
// archive asset browser (classifiable blueprints, their geometry, texture and picture, a
// bogie and a simulation part, an interactive scenery item; the shunter's thumbnail is
// data/Thumbnails/Packed shunter.jpg); a MainContent.ap in every route folder (its RouteProperties.xml and
// scenarios); and one route that is packed only, named in French alone, whose folder
// gets its RouteProperties.xml and a name folder from the archive commands, with two
// scenarios for the scenario catalogue.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "demo/DemoWriter.h"
#include "platform/codec/SerzCodec.h"

namespace demo {

namespace {

std::string Named(std::string_view root, std::string_view name) {
  XmlText x;
  x.Root(root).Text("Name", name);
  return x.Done();
}

// A blueprint the asset lists classify: its class, display name and the one element
// that decides its category (empty: none), and the geometry it names.
std::string PackedBlueprint(std::string_view blueprintClass, std::string_view english, std::string_view element,
                            std::string_view value, std::string_view geometry) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open(blueprintClass);
  x.Text("Name", english);
  Localised(x, "DisplayName", english, "", MakeGuid(Hash(english)).text);
  if (!element.empty()) x.Text(element, value);
  if (!geometry.empty()) RenderComponent(x, std::string(geometry));
  x.Close().Close();
  return x.Done();
}

// A 4 by 3 picture in blue, as a vehicle's LocoInformation\image.png.
const char kVehiclePicture[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08\x02"
    "\x00\x00\x00\x3b\x96\x39\x91\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\x90\x8b\x3a\x01\x47\x0c\x38\x39"
    "\x00\x1c\xbe\x0f\x01\x49\xe2\x8b\xe6\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

std::size_t WriteArchiveCases(const fs::path& root) {
  Writer w(root);
  const std::string kit = "RailVehicles/Electric/DemoUnit/";
  w.Archive("Assets\\Demo\\ArchiveKit\\ArchiveKit.ap",
            {
                {"RailVehicles/", ""},
                {kit, ""},
                {kit + "Engine/", ""},
                {kit + "Engine/DemoUnit.bin", serz::Encode(Named("cBlueprintLoader", "Demo unit blueprint"))},
                {kit + "Engine/DemoUnit.GeoPcDx", serz::Encode(Named("cHcRGeometry", "Demo unit geometry"))},
                {kit + "Engine/Textures/DemoUnit_Body.TgPcDx",
                 serz::Encode(Named("cTextureLoader", "Demo unit texture"))},
                {kit + "Engine/DemoUnit.proxyxml", Named("cProxyLoader", "Demo unit proxy")},
                {kit + "Engine/Sounds/DemoUnit_Horn.wav", "RIFF....WAVEfmt "},
                {"RailVehicles\\Electric\\DemoUnit\\Engine\\DemoUnit_Notes.xml",
                 Named("cNotes", "Stored with backslashes")},
                {"Readme.txt", "The archive kit: one entry of each kind, in folders.\r\n"},
            });
  // Rolling stock packed in its product folder: a locomotive with its geometry, texture,
  // picture, bogie and simulation parts, a wagon, and scenery (one interactive item).
  const std::string loco = "RailVehicles/Diesel/PackedShunter/Default/Engine/";
  const std::string wagon = "RailVehicles/Freight/PackedHopper/Default/Wagon/";
  const std::string product = "Demo\\PackedStock\\";
  XmlText geometry;
  geometry.Root("cHcRGeometry").Open("Materials").Open("cMaterial", {{"d:id", "4401"}});
  geometry.Text("Name", "body").Open("TextureByName").Text("e", "Textures\\packedshunter_body").Close();
  geometry.Close().Close();
  XmlText texture;
  texture.Root("cTextureFile").Text("Name", "packedshunter_body");
  texture.Integer("Width", "sUInt32", 4).Integer("Height", "sUInt32", 4);
  texture.Text("Format", "HC_IMAGE_FORMAT_COMPRESSED");
  texture.Open("Data").Leaf("d:blob", {{"d:size", "8"}}, "E0071F000055AAFF").Close();
  w.Archive("Assets\\Demo\\PackedStock\\PackedStock.ap",
            {
                {loco + "PackedShunter.bin",
                 serz::Encode(PackedBlueprint("cEngineBlueprint", "Packed shunter", "EngineType", "Diesel",
                                              product + "RailVehicles\\Diesel\\PackedShunter\\Default\\Engine\\"
                                                        "PackedShunter"))},
                {loco + "PackedShunter.GeoPcDx", serz::Encode(geometry.Done())},
                {loco + "Textures/packedshunter_body.TgPcDx", serz::Encode(texture.Done())},
                {loco + "LocoInformation/image.png", std::string(kVehiclePicture, sizeof kVehiclePicture - 1)},
                {"RailVehicles/Diesel/PackedShunter/Default/Bogies/PackedBogie.bin",
                 serz::Encode(PackedBlueprint("cBogieBlueprint", "Packed bogie", "", "", ""))},
                {"RailVehicles/Diesel/PackedShunter/Default/Simulation/PackedShunterSim.bin",
                 serz::Encode(PackedBlueprint("cEngineSimulationBlueprint", "Packed shunter physics", "", "", ""))},
                {wagon + "PackedHopper.bin",
                 serz::Encode(PackedBlueprint("cWagonBlueprint", "Packed hopper", "Category", "eFreight", ""))},
                {wagon + "PackedHopper.GeoPcDx", serz::Encode(Named("cHcRGeometry", "Packed hopper geometry"))},
                {"Scenery/PackedHut.bin",
                 serz::Encode(PackedBlueprint("cSceneryBlueprint", "Packed hut", "ValidInScenarios", "eTrue", ""))},
                {"Scenery/Interactive/PackedCrane.bin",
                 serz::Encode(PackedBlueprint("cSceneryBlueprint", "Packed crane", "", "", ""))},
            });

  // Every route folder gets its MainContent.ap: RouteProperties.xml and its scenarios.
  std::size_t routes = 0;
  std::error_code ec;
  const fs::path routesFolder = root / "Content" / "Routes";
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(routesFolder, ec))
    if (e.is_directory() && fs::exists(e.path() / "RouteProperties.xml")) folders.push_back(e.path());
  std::sort(folders.begin(), folders.end());
  auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  for (const fs::path& folder : folders) {
    std::vector<std::pair<std::string, std::string>> entries{{"RouteProperties.xml", read(folder / "RouteProperties.xml")}};
    for (const auto& e : fs::recursive_directory_iterator(folder / "Scenarios", ec))
      if (e.is_regular_file())
        entries.emplace_back(fs::relative(e.path(), folder).generic_string(), read(e.path()));
    w.Archive("Content\\Routes\\" + folder.filename().string() + "\\MainContent.ap", entries);
  }

  // A route packed whole: only its MainContent.ap is in its folder.
  {
    XmlText x;
    x.Root("cRouteProperties").Open("DisplayName").Open("Localisation-cUserLocalisedString");
    x.Text("English", "").Text("French", "Ligne empaquet\xc3\xa9" "e : Demo").Text("German", "Verpackte Strecke");
    x.Close().Close();
    // Its two scenarios show what the scenario catalogue reads: a driver's locomotive named
    // in German alone, weather, start time and class; and a service only, with a scenario
    // named in French alone.
    XmlText driven;
    driven.Root("cScenarioProperties");
    driven.Open("DisplayName").Open("Localisation-cUserLocalisedString").Text("English", "Packed run").Close().Close();
    driven.Text("ScenarioClass", "eTimetableScenarioClass").Integer("StartTime", "sInt32", 27000);
    AbsoluteBlueprintId(driven, "WeatherBlueprint", {"Kuju", "RailSimulator", "Weather\\Light_Rain.xml"});
    driven.Open("FrontEndDriverList").Open("sDriverFrontEndDetails");
    driven.Open("LocoName").Open("Localisation-cUserLocalisedString").Text("English", "").Text("German", "Baureihe 218");
    driven.Close().Close();
    driven.Text("LocoClass", "eLocoClassDiesel");
    driven.Close().Close();
    XmlText serviced;
    serviced.Root("cScenarioProperties");
    serviced.Open("DisplayName").Open("Localisation-cUserLocalisedString").Text("English", "");
    serviced.Text("French", "Navette du soir").Close().Close();
    serviced.Text("ScenarioClass", "eStandardScenarioClass").Integer("StartTime", "sInt32", 66570);
    serviced.Open("FrontEndDriverList").Open("sDriverFrontEndDetails");
    serviced.Open("ServiceName").Open("Localisation-cUserLocalisedString").Text("English", "2C40 evening shuttle");
    serviced.Close().Close().Close().Close();
    w.Archive("Content\\Routes\\d0c0ffee-0000-4000-8000-00000000a001\\MainContent.ap",
              {{"RouteProperties.xml", x.Done()},
               {"Scenarios/d0c0ffee-0000-4000-8000-00000000a002/ScenarioProperties.xml", driven.Done()},
               {"Scenarios/d0c0ffee-0000-4000-8000-00000000a003/ScenarioProperties.xml", serviced.Done()}});
    ++routes;
  }
  return routes;
}

// What the main window's archive finders tell apart: asset archives with their files
// unpacked beside them (rolling stock, sounds) or only textures beside them, a hidden and
// a read-only archive, archives of a route other than MainContent.ap and one below
// Content but outside the routes, one outside Assets and Content; and a Temp folder with
// files and subfolders for "Clear Railworks\Temp".
std::size_t WriteFinderCases(const fs::path& root) {
  Writer w(root);
  auto pack = [&](std::string_view relative) {
    w.Archive(relative, {{"Readme.txt", "An archive for the finders.\r\n"}});
  };
  const std::string kit = "Assets\\Demo\\FinderKit\\";
  pack(kit + "Wagons\\Wagons.ap");
  w.Bytes(kit + "Wagons\\RailVehicles\\Readme.txt", "Unpacked beside its archive.\r\n");
  pack(kit + "Sounds\\Sounds.ap");
  w.Bytes(kit + "Sounds\\Audio\\Readme.txt", "Unpacked beside its archive.\r\n");
  pack(kit + "Skins\\Skins.ap");
  w.Bytes(kit + "Skins\\Textures\\Readme.txt", "Only textures beside the archive.\r\n");
  pack(kit + "Hidden\\.Hidden.ap");
  pack(kit + "Locked\\Locked.ap");
  fs::permissions(root / "Assets" / "Demo" / "FinderKit" / "Locked" / "Locked.ap",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::error_code ec;
  std::vector<fs::path> routes;
  for (const auto& e : fs::directory_iterator(root / "Content" / "Routes", ec))
    if (e.is_directory() && fs::exists(e.path() / "RouteProperties.xml")) routes.push_back(e.path());
  std::sort(routes.begin(), routes.end());
  if (!routes.empty()) pack("Content\\Routes\\" + routes.front().filename().string() + "\\Extras.ap");
  pack("Content\\Loose.ap");
  pack("Manuals\\Outside.ap");
  w.Bytes("Temp\\Install.log", "A file left by an installer.\r\n");
  w.Bytes("Temp\\Unpack\\part1.tmp", "part one\r\n");
  w.Bytes("Temp\\Unpack\\Deeper\\part2.tmp", "part two\r\n");
  return 0;
}

const Cases kArchives{70, [](const fs::path& root) { return WriteArchiveCases(root); }};
const Cases kFinders{71, [](const fs::path& root) { return WriteFinderCases(root); }};

}  // namespace

}  // namespace demo
