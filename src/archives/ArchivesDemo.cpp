// The demo folder's archives for the archive tools: an asset pack holding an entry of
// every kind the archive manager shows (blueprint, geometry, texture, XML, proxy XML)
// and some it only extracts, in folders, with folder entries and one name stored with
// "\" separators as 7-Zip on Linux writes it; a product archive of rolling stock with
// its geometry; a MainContent.ap in every route folder (its RouteProperties.xml and
// scenarios); and one route that is packed only, named in French alone, whose folder
// gets its RouteProperties.xml and a name folder from the archive commands.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "demo/DemoWriter.h"
#include "platform/SerzCodec.h"

namespace demo {

namespace {

std::string Named(std::string_view root, std::string_view name) {
  XmlText x;
  x.Root(root).Text("Name", name);
  return x.Done();
}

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
  // Rolling stock packed in its product folder: a locomotive and a wagon with geometry.
  const std::string loco = "RailVehicles/Diesel/PackedShunter/Default/Engine/";
  const std::string wagon = "RailVehicles/Freight/PackedHopper/Default/Wagon/";
  w.Archive("Assets\\Demo\\PackedStock\\PackedStock.ap",
            {
                {loco + "PackedShunter.bin", serz::Encode(Named("cBlueprintLoader", "Packed shunter"))},
                {loco + "PackedShunter.GeoPcDx", serz::Encode(Named("cHcRGeometry", "Packed shunter geometry"))},
                {wagon + "PackedHopper.bin", serz::Encode(Named("cBlueprintLoader", "Packed hopper"))},
                {wagon + "PackedHopper.GeoPcDx", serz::Encode(Named("cHcRGeometry", "Packed hopper geometry"))},
                {"Scenery/PackedHut.bin", serz::Encode(Named("cBlueprintLoader", "Not rolling stock"))},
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
    XmlText scenario;
    scenario.Root("cScenarioProperties").Open("DisplayName").Open("Localisation-cUserLocalisedString");
    scenario.Text("English", "Packed run");
    w.Archive("Content\\Routes\\d0c0ffee-0000-4000-8000-00000000a001\\MainContent.ap",
              {{"RouteProperties.xml", x.Done()},
               {"Scenarios/d0c0ffee-0000-4000-8000-00000000a002/ScenarioProperties.xml", scenario.Done()}});
    ++routes;
  }
  return routes;
}

const Cases kArchives{70, [](const fs::path& root) { return WriteArchiveCases(root); }};

}  // namespace

}  // namespace demo
