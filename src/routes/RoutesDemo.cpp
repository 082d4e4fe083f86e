// The result grid's tile-edit and stock-check demo cases.
#include "routes/RoutesDemo.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo/DemoWriter.h"

namespace demo {

// Writes one route whose tiles name items that have no file, then the product folder those
// references point into, then stock with and without gaps, then two saved lists that name the same
// paths. The strings are shared on purpose: a path changed in one place has to change in the
// tiles, blueprints and lists alike, or a case silently stops testing anything.
std::size_t WriteTileEditCases(const fs::path& root) {
  Writer w(root);
  // Identifiers are made from this number plus small offsets (0, 1, 2, 10 and 11 here).
  // WriteRouteBuildCases starts at 9700000, so the two ranges stay apart; a new item needs an
  // offset not yet taken.
  const uint64_t seed = 9600000;
  const Guid id = MakeGuid(seed);
  const std::string folder = "Content\\Routes\\" + id.text;
  const std::string provider = "Veldane", product = "TileDemo";
  // References name the .xml source, while the item on disk is the .bin of the same stem. This one
  // counts as present because Signal Box.bin is written further down; the three lost ones get no
  // file at all.
  const BlueprintRef present{provider, product, "Scenery\\Signal Box.xml"};
  const BlueprintRef lost{provider, product, "Scenery\\Lost Shed.xml"};
  const BlueprintRef lostLoft{provider, product, "Loft\\Lost Wall.xml"};
  const BlueprintRef lostRoad{provider, product, "Roads\\Lost Lane.xml"};
  const std::string productFolder = "Assets\\" + provider + "\\" + product;

  // The route: weather and template, and an old preload list to rebuild.
  {
    XmlText x;
    x.Root("cRouteProperties");
    GuidElement(x, "ID", id);
    Localised(x, "DisplayName", "Tile Edit Demo Line", "", MakeGuid(seed + 1).text);
    Localised(x, "Description", "Missing items to substitute or remove, stock to check.", "", MakeGuid(seed + 2).text);
    AbsoluteBlueprintId(x, "WeatherBlueprint", {"Kuju", "RailSimulator", "Weather\\DemoWeather.xml"});
    x.Open("RBlueprintSetPreLoad");
    // The one old entry sits between the list's tags, so a rebuild that replaces everything
    // between them has something visible to drop.
    BlueprintSetId(x, "OldProvider", "OldProduct", {{"d:id", "12345678"}});
    x.Close();
    x.Bool("InfrastructureModified", false);
    AbsoluteBlueprintId(x, "BlueprintID", {"Kuju", "RailSimulator", "RouteTemplates\\DemoTemplate\\RouteTemplate.xml"});
    w.Bytes(folder + "\\RouteProperties.xml", x.Done());
  }
  // Tiles: the lost shed twice in one tile and once in another, a tile without it, a
  // loft and a road tile naming lost items, and a scenario's scenery tile with the shed.
  EntityTile(w, folder + "\\Scenery\\" + TileName(0, 0), "cDynamicEntity", {lost, present, lost}, 0, 3);
  // The last argument equals the number of references in the list in each of these calls (3, 2 and
  // 1 for the scenery tiles), so keep the two in step when changing a list.
  EntityTile(w, folder + "\\Scenery\\" + TileName(1, 0), "cDynamicEntity", {present, lost}, 0, 2);
  EntityTile(w, folder + "\\Scenery\\" + TileName(0, 1), "cDynamicEntity", {present}, 0, 1);
  // This tile, the road tile and the first scenery tile share the name for 0,0 and differ only by
  // folder, so an edit that goes by file name alone would mix them up.
  EntityTile(w, folder + "\\Networks\\Loft Tiles\\" + TileName(0, 0), "Network-cLoftRibbon", {lostLoft}, 0, 1);
  EntityTile(w, folder + "\\Networks\\Road Tiles\\" + TileName(0, 0), "Network-cRoadRibbon", {lostRoad}, 0, 1);
  const Guid scenario = MakeGuid(seed + 10);
  {
    XmlText x;
    x.Root("cScenarioProperties");
    GuidElement(x, "ID", scenario);
    Localised(x, "DisplayName", "Shed run", "", MakeGuid(seed + 11).text);
    x.Text("ScenarioClass", "eStandardScenarioClass");
    w.Bytes(folder + "\\Scenarios\\" + scenario.text + "\\ScenarioProperties.xml", x.Done());
  }
  // Brings the lost shed to four references in three files: two in the route's tile 0,0, one in
  // tile 1,0 and one here, below the scenario's own folder.
  EntityTile(w, folder + "\\Scenarios\\" + scenario.text + "\\Scenery\\" + TileName(0, 0), "cDynamicEntity", {lost},
             0, 1);
  // The one present scenery item.
  w.Binary(productFolder + "\\Scenery\\Signal Box.bin", SimpleXml("cSceneryBlueprint", "Signal Box", "Signal box", seed));

  // Stock: a complete wagon, and a locomotive that lacks one file of every kind the
  // stock file check tests; its shape names a texture reached through "..\" that is
  // there and one that is not.
  const std::string loco = provider + "\\" + product + "\\RailVehicles\\Checked\\";
  {
    XmlText geo;
    geo.Root("cHcRGeometry").Open("Materials").Open("cMaterial", {{"d:id", "1"}});
    // Texture names carry no extension and are relative to the shape's folder. From
    // RailVehicles\Checked, "..\Shared\roof" leads to RailVehicles\Shared\roof.TgPcDx, which is
    // written below, while "..\Shared\lost" leads to a file that is not.
    geo.Open("TextureByName").Text("e", "Textures\\body").Text("e", "..\\Shared\\roof").Text("e", "..\\Shared\\lost");
    // The three Close calls end TextureByName, cMaterial and Materials, which puts Owner directly
    // under the root.
    geo.Close().Close().Close().Leaf("Owner", {{"d:type", "cDeltaString"}}, "demo");
    // The stock path starts at the provider because blueprints name files that way; "Assets\" is
    // put in front only where a file is written.
    w.Binary("Assets\\" + loco + "Engine.GeoPcDx", geo.Done());
    XmlText plain;
    plain.Root("cHcRGeometry").Open("Materials").Open("cMaterial", {{"d:id", "1"}});
    // The wagon's shape names just the body texture, which exists, so nothing about its shape is
    // missing.
    plain.Open("TextureByName").Text("e", "Textures\\body").Close().Close().Close();
    plain.Leaf("Owner", {{"d:type", "cDeltaString"}}, "demo");
    w.Binary("Assets\\" + loco + "Wagon.GeoPcDx", plain.Done());
    w.Bytes("Assets\\" + loco + "Textures\\body.TgPcDx", Placeholder("texture"));
    w.Bytes("Assets\\" + provider + "\\" + product + "\\RailVehicles\\Shared\\roof.TgPcDx", Placeholder("texture"));
  }
  {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cWagonBlueprint");
    x.Text("Name", "Checked wagon");
    // The shape is named without its extension; the file it stands for is the Wagon.GeoPcDx
    // written above.
    RenderComponent(x, loco + "Wagon");
    x.Close().Close();
    w.Binary("Assets\\" + loco + "Complete Wagon.bin", x.Done());
  }
  {
    const BlueprintRef gone{provider, product, "RailVehicles\\Gone\\Part.xml"};
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineBlueprint");
    x.Text("Name", "Checked engine");
    // Spelled out rather than made with RenderComponent, which is given a single shape path for
    // the wagon, because this engine also needs a collision shape.
    x.Open("RenderComponent").Open("iBlueprintRenderComponent-cBlueprintRenderComponent");
    // The main shape has to exist, or its texture names could not be read and the lost texture
    // would never come up. The collision shape is the missing one here.
    x.Text("GeometryID", loco + "Engine").Text("CollisionGeometryID", loco + "[00]Collision");
    x.Close().Close();
    x.Open("NumberingList").Open("cCSVContainer").Text("CsvFile", loco + "Numbers").Close().Close();
    AbsoluteBlueprintId(x, "FrontCoupling", {provider, product, "RailVehicles\\Gone\\Front Coupling.xml"});
    // The one reference in this engine that ends in .bin instead of .xml, so both spellings of a
    // missing blueprint are covered.
    AbsoluteBlueprintId(x, "RearCoupling", {provider, product, "RailVehicles\\Gone\\Rear Coupling.bin"});
    AbsoluteBlueprintId(x, "BogeyBlueprint", {provider, product, "RailVehicles\\Gone\\Bogie.xml"});
    // The "&" makes this a name that XML must hold in encoded form, so a check has to decode it
    // before looking for the file or reporting it.
    x.Text("BogieAudioControlName", loco + "Audio\\Bogie & Frame");
    x.Text("CouplingAudioControlName", loco + "Audio\\Coupling");
    AbsoluteBlueprintId(x, "HeadOutCameraBlueprint", {provider, product, "RailVehicles\\Gone\\Camera.xml"});
    AbsoluteBlueprintId(x, "PrimaryNamedTextureSet", {provider, product, "RailVehicles\\Gone\\Set A.xml"});
    AbsoluteBlueprintId(x, "SecondaryNamedTextureSet", {provider, product, "RailVehicles\\Gone\\Set B.xml"});
    x.Open("AnimSet").Text("AnimationName", loco + "Wheels").Close();
    AbsoluteBlueprintId(x, "EngineSimFile", gone);
    x.Text("InteriorGeometryID", loco + "[01]Cab");
    AbsoluteBlueprintId(x, "InteriorCamera", {provider, product, "RailVehicles\\Gone\\Cab Camera.xml"});
    AbsoluteBlueprintId(x, "CabOcclusion", {provider, product, "RailVehicles\\Gone\\Occlusion.xml"});
    // The missing lamp is nested inside a child entry, so it is found only by a search that goes
    // below the blueprint's top level.
    x.Open("Children").Open("cEntityContainerBlueprint-sChild").Text("ChildName", "Lamp");
    AbsoluteBlueprintId(x, "BlueprintID", {provider, product, "RailVehicles\\Gone\\Lamp.xml"});
    x.Close().Close();
    x.Open("ScriptComponent").Open("cScriptComponentBlueprint").Text("Name", loco + "Script").Close().Close();
    AbsoluteBlueprintId(x, "CargoBlueprintID", {provider, product, "RailVehicles\\Gone\\Coal.xml"});
    x.Close().Close();
    w.Binary("Assets\\" + loco + "Missing Parts Engine.bin", x.Done());
  }
  // Two saved lists to open in the result grid (Reports > Open .csv Reports): the
  // route's missing items, named by their full paths, and the stock to check.
  {
    // These rows start at the simulator's root folder, unlike the stock list below, whose paths
    // start at the provider. The two lists thus cover both forms of path.
    const std::string assets = paths::ToInternal(root) + "\\" + productFolder + "\\";
    // Each row ends in four commas, matching the header's four: the path is filled in and Tile, X
    // and Z stay empty. The items are given as .bin although the tiles name them as .xml.
    w.Bytes("Reports\\Tile Edit Demo - missing items.csv",
            "Path,Tile,X,Z,\r\n" + assets + "Scenery\\Lost Shed.bin (Scenery Item),,,,\r\n" + assets +
                "Loft\\Lost Wall.bin (Loft Item),,,,\r\n" + assets + "Roads\\Lost Lane.bin (Road Item),,,,\r\n");
    w.Bytes("Reports\\Tile Edit Demo - stock to check.csv",
            "Path,Tile,X,Z,\r\n" + loco + "Missing Parts Engine.bin,,,,\r\n" + loco + "Complete Wagon.bin,,,,\r\n");
  }
  // The count is of routes, so the scenario and the stock add nothing to it.
  return 1;
}

// Marker files of every kind the marker converter reads, in "Marker Files" beside the
// simulator's folders, and an empty Veldane\MarkerDemo\RouteMarkers to build into.
std::size_t WriteMarkerCases(const fs::path& root) {
  Writer w(root);
  const std::string folder = "Marker Files\\";
  auto kml = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
           "<Document>\r\n" + body + "</Document>\r\n</kml>\r\n";
  };
  // Points are parted by spaces, and one more space follows the last point before the closing tag,
  // so a reader must not take that space for the start of another point.
  auto path = [](const std::string& name, const std::string& points) {
    return "<Placemark><name>" + name + "</name><LineString><coordinates>\r\n" + points +
           " </coordinates></LineString></Placemark>\r\n";
  };
  // Gives three named rows. The first name has spaces at both ends and a double space inside, and
  // the third placemark has no name, which the reader turns into "NoName".
  w.Bytes(folder + "Stations.kml",
          kml("<Placemark><name> Old  Mill </name><Point><coordinates>-1.5010,53.2010,0</coordinates></Point>"
              "</Placemark>\r\n<Placemark><name>Kirk Halt</name><Point><coordinates>-1.5120,53.2090,0</coordinates>"
              "</Point></Placemark>\r\n<Placemark><Point><coordinates>-1.5200,53.2150,0</coordinates></Point>"
              "</Placemark>\r\n"));
  w.Bytes(folder + "Main Line.kml", kml(path("Main", "-1.50,53.20,0 -1.51,53.21,0 -1.52,53.22,0")));
  // Three coordinates elements make this a file with several lines, giving three entries of two
  // points each, whereas Main Line.kml has one element with three points.
  w.Bytes(folder + "Branches.kml", kml(path("North", "-1.50,53.20,0 -1.50,53.25,0") +
                                       path("East", "-1.50,53.20,0 -1.45,53.20,0") +
                                       path("South", "-1.50,53.20,0 -1.50,53.15,0")));
  // Latitude comes before longitude here, but rows put longitude first, so the first point becomes
  // "-1.5000,53.2000". The waypoint's row follows those of the track.
  w.Bytes(folder + "Survey.gpx",
          "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.1\">\r\n<trk><trkseg>\r\n"
          "<trkpt lat=\"53.2000\" lon=\"-1.5000\"/>\r\n<trkpt lat=\"53.2050\" lon=\"-1.5050\"/>\r\n"
          "</trkseg></trk>\r\n<wpt lat=\"53.2100\" lon=\"-1.5100\"><name>Signal</name></wpt>\r\n</gpx>\r\n");
  w.Bytes(folder + "Points.wpt", "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\n"
                                 "1,1,53.2000,-1.5000,40000,0\r\n2,2,53.2100,-1.5100,40000,0\r\n");
  {
    const std::string mkr = "Marker ( -1.5000 53.2000 Old_Mill 2 )\r\nMarker ( -1.5100 53.2100 Kirk_Halt 2 )\r\n";
    std::string utf16 = "\xFF\xFE";
    // Each character is followed by a zero byte, which is little-endian UTF-16 as the FF FE mark
    // announces: "M" becomes 4D 00. This holds only while the text above is plain ASCII.
    for (char c : mkr) utf16 += std::string{c, '\0'};
    w.Bytes(folder + "Stations.mkr", utf16);
  }
  // Already in row form, longitude first. The third field makes these named markers; Line.csv
  // leaves it out and so gives the points of a line.
  w.Bytes(folder + "Named.csv", "-1.5000,53.2000,Old Mill\r\n-1.5100,53.2100,Kirk Halt\r\n");
  w.Bytes(folder + "Line.csv", "-1.5000,53.2000\r\n-1.5100,53.2100\r\n-1.5200,53.2200\r\n");
  // Writing this file is what brings the destination folder into being. It lies below "Assets\",
  // so a reference for the simulator can be taken from its path, beginning with
  // Veldane\MarkerDemo.
  w.Bytes("Assets\\Veldane\\MarkerDemo\\RouteMarkers\\ReadMe.txt",
          "Build route markers into this folder with Marker Files > Convert Markers Direct to DCSV.\r\n");
  return 0;
}

std::size_t WriteRouteBuildCases(const fs::path& root) {
  Writer w(root);
  const uint64_t seed = 9700000;
  const Guid id = MakeGuid(seed);
  const std::string folder = "Content\\Routes\\" + id.text;
  // Both copies of the route come from here with the same identifier and differ in the display
  // name alone.
  auto properties = [&](const std::string& english) {
    XmlText x;
    x.Root("cRouteProperties");
    // The route's own blueprint comes first: its provider and product receive the
    // world-editor markers.
    AbsoluteBlueprintId(x, "BlueprintID", {"Veldane", "ProviderDemo", "RouteInformation\\Route.xml"});
    GuidElement(x, "ID", id);
    Localised(x, "DisplayName", english, "", MakeGuid(seed + 1).text);
    x.Open("RBlueprintSetPreLoad");
    BlueprintSetId(x, "Kuju", "RailSimulator", {{"d:id", "20000001"}});
    // Product compares its strings exactly, so this entry and the one above are unequal there and
    // match one folder only when letter case is ignored.
    BlueprintSetId(x, "kuju", "railsimulator", {{"d:id", "20000002"}});  // the same, in other letter case
    // PairsOf decodes the stored name before it is compared, so it can match the folder "Smith &
    // Sons" written below.
    BlueprintSetId(x, "Smith & Sons", "Branch Lines", {{"d:id", "20000003"}});
    BlueprintSetId(x, "Lost Provider", "Gone Pack", {{"d:id", "20000004"}});
    BlueprintSetId(x, "Lost Provider", "Gone Pack", {{"d:id", "20000005"}});  // missing, named twice
    x.Close();
    x.Bool("InfrastructureModified", false);
    return x.Done();
  };
  w.Bytes(folder + "\\RouteProperties.xml", properties("Provider Demo Line & Branch"));
  // A copy of the route in a folder of another name: its identifier still names the
  // first folder, which is where the provider editor looks.
  w.Bytes("Content\\Routes\\Provider Demo Copy\\RouteProperties.xml", properties("Provider Demo Copy"));
  // Product folders: one named with "&", one of the route's products.
  w.Bytes("Assets\\Smith & Sons\\Branch Lines\\ReadMe.txt", "A product folder whose provider holds \"&\".\r\n");
  w.Bytes("Assets\\Veldane\\ProviderDemo\\RouteInformation\\ReadMe.txt", "The provider demo route's own product.\r\n");
  // Terrain files: one with texture data, one without.
  {
    XmlText x;
    x.Root("cRecordSet").Open("Record").Open("cTerrainMixMap", {{"d:id", "97000300"}});
    x.Integer("TileX", "sInt32", 0).Integer("TileZ", "sInt32", 0).Open("MixData");
    // The size of 8 counts bytes, which the blob writes as 16 hex digits; keep the two in step.
    x.Leaf("d:blob", {{"d:size", "8"}}, "1122334455667788");
    w.Binary(folder + "\\MixMap\\+000000+000000.bin", x.Done());
    // Has no MixData element at all, rather than an empty one. The file name follows TileX and
    // TileZ in both files, here 1 and 0.
    XmlText bare;
    bare.Root("cRecordSet").Open("Record").Open("cTerrainMixMap", {{"d:id", "97000301"}});
    bare.Integer("TileX", "sInt32", 1).Integer("TileZ", "sInt32", 0);
    w.Binary(folder + "\\MixMap\\+000001+000000.bin", bare.Done());
  }
  // Skies, weather and terrain for the route template's pickers.
  const std::string core = "Assets\\Kuju\\RailSimulatorCore\\";
  const char* const skies[] = {"Spring", "Summer", "Autumn", "Winter"};
  // Uses identifier offsets 10 to 13; the weather and terrain items take 20 and 21.
  for (int i = 0; i < 4; ++i)
    w.Binary(core + "TimeOfDay\\" + skies[i] + "Sky.bin",
             SimpleXml("cTimeOfDayBlueprint", std::string(skies[i]) + " sky", std::string(skies[i]) + " sky", seed + 10 + i));
  w.Binary(core + "Weather\\Showers.bin", SimpleXml("cWeatherBlueprint", "Showers", "Showers", seed + 20));
  w.Binary("Assets\\Kuju\\RailSimulator\\Environment\\Terrain\\Grassland.bin",
           SimpleXml("cTerrainBlueprint", "Grassland", "Grassland", seed + 21));
  // Blueprint caches that saving world-editor markers deletes.
  for (const char* product : {"Veldane\\ProviderDemo", "Kuju\\RailSimulator", "Smith & Sons\\Branch Lines"})
    w.Bytes("Assets\\" + std::string(product) + "\\Blueprints.PAK", Placeholder("blueprint cache"));
  // The route and its copy count as two, although they share an identifier.
  return 2;
}

namespace {

// The lambdas hand back each writer's route count: 1 here, then 0 for the marker files and 2 for
// the route-building cases. The three numbers differ, and a further set needs one of its own.
const Cases kTileEdits{40, [](const fs::path& root) { return WriteTileEditCases(root); }};
const Cases kMarkers{41, [](const fs::path& root) { return WriteMarkerCases(root); }};
const Cases kRouteBuild{42, [](const fs::path& root) { return WriteRouteBuildCases(root); }};

}  // namespace
}  // namespace demo
