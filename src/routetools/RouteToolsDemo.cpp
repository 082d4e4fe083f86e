// The route window's demo cases: the route variety, the details, delete and clone
// cases, the scans' route and the rolling-stock commands' cases.
#include "routetools/RouteToolsDemo.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo/DemoWriter.h"

namespace demo {
namespace {

// ---- the route window's cases --------------------------------------------------------------

struct Names {
  // An empty string does not drop a language: LocalisedNames still writes its element, only
  // without text. So {"", "", ""} makes an item that has every language element and no name in any
  // of them.
  std::string english, french, german;
};

// Writes the whole language block in a fixed order. Only English, French and German come from `n`;
// the other languages are written empty. Two elements are opened and both are closed here, so the
// caller goes on at the level where it called.
void LocalisedNames(XmlText& x, std::string_view element, const Names& n, std::string_view key) {
  x.Open(element).Open("Localisation-cUserLocalisedString");
  x.Text("English", n.english).Text("French", n.french).Text("Italian", "").Text("German", n.german);
  x.Text("Spanish", "").Text("Dutch", "").Text("Polish", "").Text("Russian", "");
  x.Empty("Other");
  x.Text("Key", key);
  x.Close().Close();
}

// The two language keys come from seed + 1 and seed + 2, while callers make the route's own id
// from seed itself. A caller must therefore move its seed on by at least three before making the
// next identifier, or two items share one.
std::string VarietyRouteProperties(const Guid& id, const Names& names, uint64_t seed,
                                   const std::string& templ = "RouteTemplates\\DemoTemplate\\RouteTemplate.xml") {
  XmlText x;
  x.Root("cRouteProperties");
  GuidElement(x, "ID", id);
  LocalisedNames(x, "DisplayName", names, MakeGuid(seed + 1).text);
  Localised(x, "Description", "A route that shows what the route window lists.", "", MakeGuid(seed + 2).text);
  x.Bool("InfrastructureModified", false);
  AbsoluteBlueprintId(x, "BlueprintID", {"Kuju", "RailSimulator", templ});
  return x.Done();
}

// The route window's file commands: a track network with heights, track-side objects
// and speed limits, terrain mix maps, and two route templates (one without a browse
// filtering section, one whose section holds only "eFalse").
void TrackToolCases(Writer& w, const std::string& routeFolder) {
  {
    // Ids are kept apart by range: ribbons from 91000010, height points from 91000100, switch
    // stands from 91000200 and the mix maps below from 91000300. More ribbons or points must stay
    // inside these gaps.
    XmlText x;
    x.Root("cRecordSet").Open("Record").Open("Network-cTrackNetwork", {{"d:id", "91000001"}});
    x.Open("RibbonContainer").Open("Network-cRibbonContainerUnstreamed").Open("Ribbon");
    for (int r = 0; r < 3; ++r) {
      x.Open("Network-cTrackRibbon", {{"d:id", std::to_string(91000010 + r)}});
      x.Open("Height");
      for (int k = 0; k < 2; ++k) {
        // Two points per ribbon need the factor 2 in the id: ribbon 0 takes 91000100 and 91000101,
        // ribbon 2 takes 91000104 and 91000105. With more points per ribbon the factor has to grow
        // too.
        x.Open("Network-iRibbon-cHeight", {{"d:id", std::to_string(91000100 + r * 2 + k)}});
        // Ribbon r runs from position 0 to 200 and rises by 0.25, starting 1 higher than the
        // ribbon before: ribbon 1 has the heights 26.5 and 26.75. All six heights differ, so a
        // changed one can be told from the others.
        x.Float("_position", k * 200.0).Float("_height", 25.5 + r + k * 0.25);
        x.Close();
      }
      x.Close();
      x.Open("Property").Open("Network-iTrackNetworkSpeedLimit");
      // The primary limits are 80, 70 and 60 against a constant secondary of 60, so the third
      // ribbon is the case where both limits are equal.
      x.Integer("Primary", "sInt32", 80 - r * 10).Integer("Secondary", "sInt32", 60);
      x.Close().Close();
      x.Open("TrackSideObject").Open("Network-cSwitchStand", {{"d:id", std::to_string(91000200 + r)}});
      // This Height is a plain value (0, 0.1, 0.2) inside a track-side object, while the ribbon's
      // Height above is a container of points. A text search for "<Height" meets both, so code
      // that edits the track's heights has to tell them apart.
      x.Text("Name", "Switch stand " + std::to_string(r + 1)).Float("Height", 0.1 * r);
      x.Close().Close();
      x.Close();
    }
    w.Binary(routeFolder + "\\Networks\\Tracks.bin", x.Done());
  }
  // The tile number goes both into TileX and into the file name, so the two agree: tile 1 is
  // "+000001+000000.bin". The name is built with five fixed zeros, which gives six digits only for
  // tile numbers below 10.
  for (int tile = 0; tile < 2; ++tile) {
    XmlText x;
    x.Root("cRecordSet").Open("Record").Open("cTerrainMixMap", {{"d:id", std::to_string(91000300 + tile)}});
    x.Integer("TileX", "sInt32", tile).Integer("TileZ", "sInt32", 0);
    x.Open("MixData");
    // The size attribute must agree with the text: sixteen hexadecimal digits at two to the byte
    // are the 8 bytes given in d:size. The two tiles hold different data, so a mix-up between them
    // shows.
    x.Leaf("d:blob", {{"d:size", "8"}}, tile == 0 ? "0102030405060708" : "FFEEDDCCBBAA9988");
    w.Binary(routeFolder + "\\MixMap\\+00000" + std::to_string(tile) + "+000000.bin", x.Done());
  }
  // The two templates are stored as .bin here, while WriteRouteVariety's routes name them with
  // .xml: "Smith & Sons Branch" uses NoFilterTemplate and "Unfinished Spur" uses
  // EmptyFilterTemplate. The folder names must match in both places.
  const std::string assets = "Assets\\Kuju\\RailSimulator\\RouteTemplates\\";
  {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cRouteBlueprint");
    x.Text("Name", "Template without browse filtering");
    w.Binary(assets + "NoFilterTemplate\\RouteTemplate.bin", x.Done());
  }
  {
    // Here the filtering section is present but selects nothing, and the browse image reference
    // has its full structure with empty provider, product and path. A reader gets past the
    // missing-section case and still finds no value to show.
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cRouteBlueprint");
    x.Open("BrowseFiltering").Open("cRouteBrowseFiltering");
    x.Text("Europe", "eFalse").Text("Modern", "eFalse").Text("Urban", "eFalse");
    x.Close().Close();
    x.Open("BrowseImageTextureID").Open("iBlueprintLibrary-cAbsoluteBlueprintID").Open("BlueprintSetID");
    x.Open("iBlueprintLibrary-cBlueprintSetID").Text("Provider", "").Text("Product", "").Close().Close();
    x.Text("BlueprintID", "").Close().Close();
    x.Text("Name", "Template with an empty browse filtering");
    w.Binary(assets + "EmptyFilterTemplate\\RouteTemplate.bin", x.Done());
  }
}

// A scenario's properties: `scenarioClass` empty leaves the class element out, and
// `workshop` names the Workshop identifier (none when empty).
std::string VarietyScenarioProperties(const Guid& id, const Names& names, const std::string& scenarioClass,
                                      const std::string& workshop, uint64_t seed, bool withId = true) {
  // Keys again come from seed + 1 and seed + 2. With `withId` false only the ID element is left
  // out; the id still names the scenario's folder, because the caller builds that path itself.
  XmlText x;
  x.Root("cScenarioProperties");
  if (withId) GuidElement(x, "ID", id);
  LocalisedNames(x, "DisplayName", names, MakeGuid(seed + 1).text);
  Localised(x, "Description", "A scenario of the route window's demo.", "", MakeGuid(seed + 2).text);
  ScenarioSettings(x, scenarioClass, 28800, 30);
  // "0" and "" are different cases: "0" writes a WorkshopID of 0, "" writes no element. Any other
  // text must begin with a number, because std::stoll throws on text it cannot read.
  if (!workshop.empty()) x.Integer("WorkshopID", "sUInt64", std::stoll(workshop));
  x.Bool("IsTemplateGenerated", scenarioClass == "eTemplateScenarioClass");
  return x.Done();
}

}  // namespace

// Returns the number of routes written: six through the `route` lambda and the one with broken
// properties, counted by hand at the end, which makes seven. `seed` runs through the whole
// function, so a route or scenario inserted in the middle changes the identifiers of everything
// after it.
std::size_t WriteRouteVariety(const fs::path& root) {
  Writer w(root);
  std::size_t routes = 0;
  uint64_t seed = 9100000;
  // Writes one route's properties and returns its folder relative to the root, which `scenario`
  // needs to place its files. An empty `templ` means the default template of
  // VarietyRouteProperties; passing it on would write an empty template path instead.
  auto route = [&](const Names& names, bool withScenarios, const std::string& templ = "") {
    const Guid id = MakeGuid(seed);
    const std::string folder = "Content\\Routes\\" + id.text;
    w.Bytes(folder + "\\RouteProperties.xml", templ.empty() ? VarietyRouteProperties(id, names, seed)
                                                           : VarietyRouteProperties(id, names, seed, templ));
    // The folder is made even when no scenario follows, so a route with an empty Scenarios folder
    // and a route without one remain two separate cases.
    if (withScenarios) fs::create_directories(root / Native(folder + "\\Scenarios"));
    // The step is larger than the three seeds a route uses. The first route takes 9100000 and its
    // scenarios start at 9101000.
    seed += 1000;
    ++routes;
    return folder;
  };
  // Writes only the properties file, no Scenario.bin, so these scenarios can be listed but hold no
  // vehicles to read. Each takes ten seeds, of which the id and the two keys use three.
  auto scenario = [&](const std::string& routeFolder, const Names& names, const std::string& scenarioClass,
                      const std::string& workshop = "", bool withId = true) {
    const Guid id = MakeGuid(seed);
    w.Bytes(routeFolder + "\\Scenarios\\" + id.text + "\\ScenarioProperties.xml",
            VarietyScenarioProperties(id, names, scenarioClass, workshop, seed, withId));
    seed += 10;
  };

  // Every scenario class, named in English and German.
  const std::string classes = route({"Scenario Classes Line", "", "Szenarioklassen-Strecke"}, true);
  // This and the next two scenarios cover the three Workshop cases: an identifier of 0, a real
  // identifier and no element at all.
  scenario(classes, {"Morning freight", "", "Morgenfracht"}, "eStandardScenarioClass", "0");
  scenario(classes, {"Workshop special", "", ""}, "eStandardScenarioClass", "12345");
  scenario(classes, {"Career run", "", ""}, "eCareerScenarioClass");
  scenario(classes, {"Free roam the valley", "", ""}, "eFreeRoamScenarioClass");
  scenario(classes, {"Quick Drive", "", ""}, "eTemplateScenarioClass");
  scenario(classes, {"Timetable day", "", ""}, "eTimetableScenarioClass");
  // A class name outside the known ones, followed by a scenario with no class element: a reader
  // has to cope with both without taking over the class of the scenario before.
  scenario(classes, {"Unknown kind", "", ""}, "eSomeOtherScenarioClass");
  scenario(classes, {"No class at all", "", ""}, "");
  scenario(classes, {"", "", ""}, "eStandardScenarioClass");  // no name in any language

  // Named only in French.
  const std::string french = route({"", "Ligne des C\xc3\xa9vennes", ""}, true);
  scenario(french, {"", "Train du matin", ""}, "eCareerScenarioClass");

  // Two routes with one name; the second holds an empty properties file and one
  // without an identifier.
  const std::string twinA = route({"Twin Valley", "", ""}, true);
  scenario(twinA, {"Twin A service", "", ""}, "eStandardScenarioClass");
  const std::string twinB = route({"Twin Valley", "", ""}, true);
  scenario(twinB, {"Twin B service", "", ""}, "eFreeRoamScenarioClass");
  // The last argument leaves out the ID element, so the folder name is the only place that
  // identifies this scenario.
  scenario(twinB, {"Without identifier", "", ""}, "eStandardScenarioClass", "", false);
  w.Bytes(twinB + "\\Scenarios\\" + MakeGuid(seed).text + "\\ScenarioProperties.xml", "");
  // The empty file above was written without the `scenario` lambda, so the seed is moved on by
  // hand. Without this the next item would reuse the same identifier.
  seed += 10;

  // A name with an entity, and a route without a Scenarios folder.
  const std::string smith =
      route({"Smith & Sons Branch", "", ""}, true, "RouteTemplates\\NoFilterTemplate\\RouteTemplate.xml");
  // The returned folder is not needed, since nothing is put into this route. It still counts
  // towards the total and takes its own seeds.
  route({"Unfinished Spur", "", ""}, false, "RouteTemplates\\EmptyFilterTemplate\\RouteTemplate.xml");
  // The track, terrain and template commands' cases, and a scenario whose properties
  // the converter refuses beside a good one.
  TrackToolCases(w, classes);
  scenario(smith, {"Branch shuttle", "", ""}, "eStandardScenarioClass");
  {
    // Built directly rather than through `scenario`, because the text has to be damaged before it
    // is written. The id and the folder name both come from the same seed, so apart from the
    // missing end tag the scenario is a normal one.
    std::string text = VarietyScenarioProperties(MakeGuid(seed), {"Broken properties", "", ""}, "eStandardScenarioClass",
                                                 "", seed);
    // Cuts from the root's closing tag to the end, which leaves every element inside whole and
    // only the document unfinished. The tag must be in the text: if rfind found nothing, erase
    // would throw std::out_of_range.
    text.erase(text.rfind("</cScenarioProperties>"));
    w.Bytes(smith + "\\Scenarios\\" + MakeGuid(seed).text + "\\ScenarioProperties.xml", text);
    seed += 10;
  }

  // A properties file that is not well-formed: listed, with the format message.
  {
    // The `route` lambda writes its file at once, so this route is built by hand, cut like the
    // broken scenario above, and then moves the seed and the count on itself. It gets no Scenarios
    // folder.
    const Guid id = MakeGuid(seed);
    std::string text = VarietyRouteProperties(id, {"Broken Properties Line", "", ""}, seed);
    text.erase(text.rfind("</cRouteProperties>"));
    w.Bytes("Content\\Routes\\" + id.text + "\\RouteProperties.xml", text);
    seed += 1000;
    ++routes;
  }
  return routes;
}

// Writes one route with fuller properties than the variety routes, so that a details view or a
// clone has skies, weather, terrain and a map position to carry over. The scenarios below it
// differ in which files stand beside their properties.
std::size_t WriteRouteCloneCases(const fs::path& root) {
  Writer w(root);
  uint64_t seed = 9500000;
  const Guid id = MakeGuid(seed);
  const std::string folder = "Content\\Routes\\" + id.text;
  {
    XmlText x;
    x.Root("cRouteProperties");
    GuidElement(x, "ID", id);
    x.Open("DisplayName").Open("Localisation-cUserLocalisedString");
    // Written out rather than through LocalisedNames, which can fill only three languages. Here
    // five have a name and Dutch, Polish and Russian stay empty, so showing or copying every
    // language can be checked on one route.
    x.Text("English", "Clone and Details Line").Text("French", "Ligne des copies").Text("Italian", "Linea delle copie");
    x.Text("German", "Kopierstrecke").Text("Spanish", "L\xc3\xadnea de copias").Text("Dutch", "").Text("Polish", "");
    x.Text("Russian", "").Empty("Other").Text("Key", MakeGuid(seed + 1).text);
    x.Close().Close();
    Localised(x, "Description", "A route to view, clone and delete scenarios of.", "", MakeGuid(seed + 2).text);
    AbsoluteBlueprintId(x, "BlueprintID", {"Kuju", "RailSimulator", "RouteTemplates\\DemoTemplate\\RouteTemplate.xml"});
    x.Open("Skies");
    // The element and the file name come from the same season word: "Spring" gives the element
    // SpringSky and the path "Environment\\Sky\\SpringSky.xml".
    for (const char* season : {"Spring", "Summer", "Autumn", "Winter"})
      AbsoluteBlueprintId(x, std::string(season) + "Sky",
                          {"Kuju", "RailSimulator", std::string("Environment\\Sky\\") + season + "Sky.xml"});
    x.Close();
    AbsoluteBlueprintId(x, "WeatherBlueprint", {"Kuju", "RailSimulator", "Environment\\Weather\\DemoWeather.xml"});
    AbsoluteBlueprintId(x, "TerrainBlueprint", {"Kuju", "RailSimulator", "Environment\\Terrain\\DemoTerrain.xml"});
    x.Open("MapProjection").Open("sGeoPosition");
    // Both coordinates are passed as text, not as numbers, so the long decimal 51.507400000000004
    // is fixed here and does not depend on how a number is formatted. A clone that reads and
    // rewrites the value as a number can be noticed by its digits.
    x.Value("Lat", "sFloat64", "51.507400000000004").Value("Long", "sFloat64", "-0.1278");
    x.Close().Close();
    w.Bytes(folder + "\\RouteProperties.xml", x.Done());
  }
  seed += 100;
  // Returns the scenario's folder so the caller can put further files beside the properties.
  auto scenario = [&](const std::string& english, const std::string& scenarioClass, long long workshopId) {
    const Guid sid = MakeGuid(seed);
    // The seed moves on before the keys are made: the first scenario has its id from 9500100 and
    // its keys from 9500111 and 9500112, while the second scenario's id is from 9500110. None of
    // them coincide.
    seed += 10;
    XmlText x;
    x.Root("cScenarioProperties");
    GuidElement(x, "ID", sid);
    Localised(x, "DisplayName", english, "", MakeGuid(seed + 1).text);
    Localised(x, "Description", "A scenario to clone.", "", MakeGuid(seed + 2).text);
    x.Text("ScenarioClass", scenarioClass);
    x.Bool("IsTemplateGenerated", false);
    // WorkshopBy depends on WorkshopId: with an identifier of 0 the author is 0 too, so a scenario
    // that is not from the Workshop never carries an author.
    x.Integer("WorkshopId", "sUInt64", workshopId).Integer("WorkshopBy", "sUInt64", workshopId ? 76561190 : 0);
    const std::string path = folder + "\\Scenarios\\" + sid.text;
    w.Bytes(path + "\\ScenarioProperties.xml", x.Done());
    return path;
  };
  const std::string career = scenario("Career to clone", "eCareerScenarioClass", 0);
  // The checksum file and the two .bak files give the clone extra files to decide on. The checksum
  // text is fixed and is not computed from the properties beside it, so it must not be used to
  // verify them.
  w.Bytes(career + "\\ScenarioProperties.xml.MD5", "0123456789abcdef0123456789abcdef");
  w.Bytes(career + "\\ScenarioProperties.xml.bak", "an earlier copy");
  w.Bytes(career + "\\Scenario.bak", "an earlier copy");
  // The Workshop scenario gets no extra files, so its returned path is not needed. It is the one
  // with non-zero Workshop values.
  scenario("Workshop download", "eStandardScenarioClass", 2718281828);
  // A scenario folder that lost its properties: a route clone leaves it out.
  w.Bytes(folder + "\\Scenarios\\" + MakeGuid(seed).text + "\\Scenario.bin", Placeholder("a scenario"));
  return 1;
}

// ---- the route window's scans ------------------------------------------------------------

namespace {

// Every scan asset lies in this one pack. The names are used both for the folders below Assets and
// inside the blueprint references, so changing them here keeps the two in step.
const char* const kScanProvider = "Scanmoor";
const char* const kScanProduct = "JunctionKit";

// References end in .xml as the simulator's references do, while ScanBlueprint stores the file as
// .bin. A reference counts as missing when no ScanBlueprint call has the same path with that
// ending.
BlueprintRef ScanRef(const std::string& path) { return {kScanProvider, kScanProduct, path}; }

// A far position as the simulator writes it: route tile and in-tile distance for X and Z.
void FarPosition(XmlText& x, std::string_view element, long long tileX, double inX, long long tileZ, double inZ) {
  // Each axis holds two elements named Distance, first the whole tile number and then the distance
  // within the tile, told apart only by their order and parents. For tile -3 and 250.5 the X part
  // holds -3 and then 250.5.
  x.Open(element).Open("cFarVector2");
  for (int axis = 0; axis < 2; ++axis) {
    x.Open(axis == 0 ? "X" : "Z").Open("cFarCoordinate");
    x.Open("RouteCoordinate").Open("cRouteCoordinate").Integer("Distance", "sInt32", axis == 0 ? tileX : tileZ);
    x.Close().Close();
    x.Open("TileCoordinate").Open("cTileCoordinate").Float("Distance", axis == 0 ? inX : inZ).Close().Close();
    x.Close().Close();
  }
  x.Close().Close();
}

// A tile of placed items, each its position and then its blueprint.
struct Placed {
  // `x` and `z` are distances within a tile. PlacedTile writes tile 0 for both axes whatever the
  // file is called, so an item's tile has to be read from the file name.
  BlueprintRef ref;
  double x = 0, z = 0;
};
// Item i gets its entity id from seed + i, so callers must space their seeds by at least the
// number of items. `element` is the only difference between scenery, loft and road tiles.
void PlacedTile(Writer& w, const std::string& path, std::string_view element, const std::vector<Placed>& items,
                uint64_t seed) {
  XmlText x;
  x.Root("cRecordSet").Open("Record");
  for (std::size_t i = 0; i < items.size(); ++i) {
    x.Open(element, {{"d:id", std::to_string(EntityId(seed + i))}});
    // The position goes before the blueprint, so a reader that stands on an item's BlueprintID
    // finds its place by looking back, not ahead.
    FarPosition(x, "Position", 0, items[i].x, 0, items[i].z);
    AbsoluteBlueprintId(x, "BlueprintID", items[i].ref);
    x.Close();
  }
  w.Binary(path, x.Done());
}

// `body` must open and close the blueprint's own class element; the surrounding Blueprint element
// and the root are supplied here. `relative` is the path inside the pack and already ends in .bin.
void ScanBlueprint(Writer& w, const std::string& relative, const std::function<void(XmlText&)>& body) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint");
  body(x);
  w.Binary(std::string("Assets\\") + kScanProvider + "\\" + kScanProduct + "\\" + relative, x.Done());
}

// Asset names inside blueprints start at the provider, without "Assets\\". Most are given without
// an extension, which the reader has to add by kind: the same "Scenery\\Houses\\Barn" stands for a
// shape or a script depending on the element holding it.
std::string ScanAsset(const std::string& relative) {
  return std::string(kScanProvider) + "\\" + kScanProduct + "\\" + relative;
}

// The first Close ends BlueprintSetID, so BlueprintID becomes its neighbour and not its child; the
// other two end the reference and the group.
void GeometryGroup(XmlText& x, std::string_view group, const BlueprintRef& ref) {
  x.Open(group).Open("iBlueprintLibrary-cAbsoluteBlueprintID").Open("BlueprintSetID");
  BlueprintSetId(x, ref.provider, ref.product);
  x.Close().Text("BlueprintID", ref.path).Close().Close();
}

// Each sound gets a Pathname element of its own. Unlike the names in blueprints, these are full
// names with their extension.
std::string ProxyText(const std::vector<std::string>& files) {
  XmlText x;
  x.Root("cProxySoundBlueprint").Open("Sounds");
  for (const std::string& f : files) x.Open("Pathname").Text("Filename", f).Close();
  return x.Done();
}

// Writes the pack's blueprints and the files they name, leaving chosen ones out so that missing
// items occur at each level. WriteScanTextures later writes three of the same shape paths again
// with real material lists, so this function has to run before it.
void WriteScanAssets(Writer& w) {
  const std::string product = std::string("Assets\\") + kScanProvider + "\\" + kScanProduct + "\\";
  // Scenery: a barn with a variant shape, two animations and a script; a fence whose
  // shape is named without a variant (no file is taken for it); an oak; a shed whose
  // name holds "&".
  ScanBlueprint(w, "Scenery\\Houses\\Barn.bin", [](XmlText& x) {
    x.Open("cSceneryBlueprint").Text("Name", "Barn");
    x.Open("RenderComponent").Open("iBlueprintRenderComponent-cBlueprintRenderComponent");
    // The "[00]" belongs to the reference only: the file written below is Barn.GeoPcDx. A reader
    // has to take the bracketed part off before it looks for the shape.
    x.Text("GeometryID", ScanAsset("Scenery\\Houses\\[00]Barn")).Close().Close();
    x.Open("AnimSet");
    x.Text("AnimationName", ScanAsset("Scenery\\Houses\\BarnDoor"));
    x.Text("AnimationName", ScanAsset("Scenery\\Houses\\BarnWeather"));
    x.Close();
    x.Open("_script").Text("Name", ScanAsset("Scenery\\Houses\\Barn")).Close();
    x.Close();
  });
  ScanBlueprint(w, "Scenery\\Fence.bin", [](XmlText& x) {
    // The fence's shape file does exist. What differs from the barn is only the missing bracketed
    // prefix in the name.
    x.Open("cSceneryBlueprint").Text("GeometryID", ScanAsset("Scenery\\Fence")).Close();
  });
  ScanBlueprint(w, "Scenery\\Trees\\Oak.bin", [](XmlText& x) {
    // Its script is missing: the geometry finder passes it over.
    x.Open("cSceneryBlueprint").Text("GeometryID", ScanAsset("Scenery\\Trees\\[01]Oak"));
    x.Open("_script").Text("Name", ScanAsset("Scenery\\Trees\\Oak")).Close().Close();
  });
  ScanBlueprint(w, "Scenery\\Smith & Sons Shed.bin", [](XmlText& x) {
    // The shape is called Shed while the blueprint is "Smith & Sons Shed", so the shape's name has
    // to come from GeometryID and cannot be derived from the blueprint's file name.
    x.Open("cSceneryBlueprint").Text("GeometryID", ScanAsset("Scenery\\[00]Shed")).Close();
  });
  // Oak.lua is absent from this list on purpose of the case above, where the oak names a script.
  // Adding it would remove the only missing script.
  for (const char* shape : {"Scenery\\Houses\\Barn.GeoPcDx", "Scenery\\Houses\\BarnDoor.ban",
                            "Scenery\\Houses\\BarnWeather.ban", "Scenery\\Houses\\Barn.lua", "Scenery\\Fence.GeoPcDx",
                            "Scenery\\Trees\\Oak.GeoPcDx", "Scenery\\Shed.GeoPcDx"})
    w.Bytes(product + shape, Placeholder(shape));
  // A transfer point naming a present and a missing blueprint after its container.
  ScanBlueprint(w, "TransferPoints\\Depot.bin", [](XmlText& x) {
    // Three references in a row: the container's barn and the oak exist, "Scenery\\Crate" is never
    // written. Reading only the first BlueprintID would miss both cargo entries.
    x.Open("cTransferPointBlueprint");
    AbsoluteBlueprintId(x, "ContainerBlueprintID", ScanRef("Scenery\\Houses\\Barn.xml"));
    x.Open("Cargo");
    AbsoluteBlueprintId(x, "CargoBlueprintID", ScanRef("Scenery\\Trees\\Oak.xml"));
    AbsoluteBlueprintId(x, "CargoBlueprintID", ScanRef("Scenery\\Crate.xml"));
    x.Close().Close();
  });
  // Track: a rail whose start, middle and end geometry name itself; a sleeper with a
  // section cross section; loft and road sections.
  ScanBlueprint(w, "Track\\Rail.bin", [](XmlText& x) {
    // The rail refers to itself three times, so a walk that follows blueprint references comes
    // back to where it started and must remember what it has already visited.
    x.Open("cTrackBlueprint");
    for (const char* group : {"StartGeometry", "MiddleGeometry", "EndGeometry"})
      GeometryGroup(x, group, ScanRef("Track\\Rail.xml"));
    x.Close();
  });
  // Both kinds of reference lead to the same base name: CrossSectionID to Sleeper.XSec, and
  // StartGeometry, with its "[00]" and .xml, to Sleeper.GeoPcDx.
  ScanBlueprint(w, "Track\\Sleeper.bin", [](XmlText& x) {
    x.Open("cTrackBlueprint").Open("SectionRender").Open("cSectionRenderBlueprint");
    x.Text("CrossSectionID", ScanAsset("Track\\Sleeper")).Close().Close();
    GeometryGroup(x, "StartGeometry", ScanRef("Track\\[00]Sleeper.xml"));
    x.Close();
  });
  ScanBlueprint(w, "Loft\\Hedge.bin", [](XmlText& x) { x.Open("cLoftBlueprint").Text("Name", "Hedge").Close(); });
  ScanBlueprint(w, "Road\\Lane.bin", [](XmlText& x) { x.Open("cRoadBlueprint").Text("Name", "Lane").Close(); });
  for (const char* shape : {"Track\\Rail.GeoPcDx", "Track\\Rail.XSec", "Track\\Sleeper.GeoPcDx",
                            "Track\\Sleeper.XSec"})
    w.Bytes(product + shape, Placeholder(shape));
  // Audio: birds with two sound components (one file missing), a church whose first
  // proxy is missing and whose second is named with an accented letter, track sounds
  // with only a rumble proxy (its middle file missing).
  ScanBlueprint(w, "Audio\\Scenery\\Birds.bin", [](XmlText& x) {
    // Both proxies exist here, so the second SoundComponent has to be read as well; stopping at
    // the first would lose Stream.wav.
    x.Open("cSoundBlueprint");
    for (const char* proxy : {"Audio\\Scenery\\Birds", "Audio\\Scenery\\Stream"})
      x.Open("SoundComponent").Text("ProxyName", ScanAsset(proxy)).Close();
    x.Close();
  });
  // No Bells.proxyxml is written, so a reader must go on after the missing first proxy to reach
  // the second.
  ScanBlueprint(w, "Audio\\Scenery\\Church.bin", [](XmlText& x) {
    x.Open("cSoundBlueprint");
    for (const char* proxy : {"Audio\\Scenery\\Bells", "Audio\\Scenery\\Caf\xC3\xA9"})
      x.Open("SoundComponent").Text("ProxyName", ScanAsset(proxy)).Close();
    x.Close();
  });
  // Three of the four control names are empty. An empty name means there is nothing to look up,
  // not that a file is missing.
  ScanBlueprint(w, "Audio\\Track\\TrackSounds.bin", [](XmlText& x) {
    x.Open("cTrackSoundBlueprint").Text("RumbleAudioControlName", ScanAsset("Audio\\Track\\Rumble"));
    x.Text("TingleAudioControlName", "").Text("JunctionAudioControlName", "");
    x.Text("DerailmentAudioControlName", "").Close();
  });
  w.Bytes(product + "Audio\\Scenery\\Birds.proxyxml",
          ProxyText({ScanAsset("Audio\\Scenery\\Birds1.wav"), ScanAsset("Audio\\Scenery\\Birds2.wav")}));
  w.Bytes(product + "Audio\\Scenery\\Stream.proxyxml", ProxyText({ScanAsset("Audio\\Scenery\\Stream.wav")}));
  // The accented letter is written as its two UTF-8 bytes. A hexadecimal escape takes in every
  // hexadecimal digit that follows, so changing the character after it to a digit or a letter from
  // a to f would change the byte.
  w.Bytes(product + "Audio\\Scenery\\Caf\xC3\xA9.proxyxml", ProxyText({ScanAsset("Audio\\Scenery\\Organ.wav")}));
  w.Bytes(product + "Audio\\Track\\Rumble.proxyxml",
          ProxyText({ScanAsset("Audio\\Track\\Rumble1.wav"), ScanAsset("Audio\\Track\\Rumble2.wav"),
                     ScanAsset("Audio\\Track\\Rumble3.wav")}));
  // Birds2.wav and Rumble2.wav are named by the proxies above but left out here. Rumble3.wav
  // exists, so a list that stops at the first missing sound comes out too short.
  for (const char* sound : {"Audio\\Scenery\\Birds1.wav", "Audio\\Scenery\\Stream.wav", "Audio\\Scenery\\Organ.wav",
                            "Audio\\Track\\Rumble1.wav", "Audio\\Track\\Rumble3.wav"})
    w.Bytes(product + sound, "RIFF");
}

// The route's preload list, last in its properties: its own pack, the base pack and an
// empty pack, in no sorted order.
std::string ScanPreload() {
  // Built without a Root call, because the result is a fragment to be put inside finished route
  // properties and not a document.
  XmlText x;
  x.Open("RBlueprintSetPreLoad");
  BlueprintSetId(x, kScanProvider, kScanProduct, {{"d:id", "92000001"}});
  BlueprintSetId(x, "Kuju", "RailSimulator", {{"d:id", "92000002"}});
  BlueprintSetId(x, "Aldwick", "EmptyPack", {{"d:id", "92000003"}});
  x.Close();
  const std::string& text = x.Done();
  // Skips everything up to and including the first line break, so the declaration has to stand on
  // a line of its own ending in CR LF. A second declaration in the middle of the route's
  // properties would make them malformed.
  return text.substr(text.find("\r\n") + 2);  // without the XML declaration
}

// What the route check's texture stage finds in "Asset Scan Junction": the oak's shape
// names its bark with a seasonal code and a "..\" depth and a normal map, the fence's
// shape a texture whose winter variant is missing, the rail's cross section its ballast
// (missing); the route's terrain blueprint names a plain texture, one with only a
// lettered set (one letter missing) and one that is missing.
void WriteScanTextures(Writer& w, const std::string& routeFolder, const std::string& properties) {
  // Writes the route's RouteProperties.xml as well as the textures: `properties` is taken as
  // finished text, copied, extended and saved at the end. WriteScanRoute writes that file nowhere
  // else.
  const std::string product = std::string("Assets\\") + kScanProvider + "\\" + kScanProduct + "\\";
  // `block` names the element that holds the texture names: TextureByName in shapes, Texture in
  // cross sections. Its three Close calls end the block, the material and Materials.
  auto shape = [&](const std::string& relative, std::string_view block, const std::vector<std::string>& refs) {
    XmlText x;
    x.Root("cHcRGeometry").Open("Materials").Open("cMaterial", {{"d:id", "1"}}).Open(block);
    for (const std::string& r : refs) x.Text("e", r);
    x.Close().Close().Close();
    w.Binary(product + relative, x.Done());
  };
  // The first name is relative to the shape's folder: from "Scenery\\Trees" two steps up lead to
  // the pack's own folder, so it means "Textures\\Bark". The bracketed code must come off before
  // the steps are followed.
  shape("Scenery\\Trees\\Oak.GeoPcDx", "TextureByName", {"[09]..\\..\\Textures\\Bark", "Leaf_nm"});
  shape("Scenery\\Fence.GeoPcDx", "TextureByName", {"[08]Fence"});
  shape("Track\\Rail.XSec", "Texture", {"Ballast"});
  // The gaps carry the cases: there is no Fence_WI, no Ballast and no Sand, and Rock has neither a
  // plain file nor the letter D between C and E.
  for (const char* t : {"Textures\\Bark.TgPcDx", "Textures\\Bark_SP.TgPcDx", "Textures\\Bark_WI.TgPcDx",
                        "Scenery\\Trees\\Leaf_nm.TgPcDx", "Scenery\\Trees\\Leaf_nm_WI.TgPcDx",
                        "Scenery\\Trees\\Leaf_nm_SP.TgPcDx", "Scenery\\Fence.TgPcDx", "Terrain\\Grass.TgPcDx",
                        "Terrain\\Rock_A.TgPcDx", "Terrain\\Rock_B.TgPcDx", "Terrain\\Rock_C.TgPcDx",
                        "Terrain\\Rock_E.TgPcDx", "Terrain\\Rock_F.TgPcDx", "Terrain\\Rock_G.TgPcDx",
                        "Terrain\\Rock_H.TgPcDx"})
    w.Bytes(product + t, "texture");
  XmlText terrain;
  terrain.Root("cTerrainBlueprint");
  // One descriptor per base texture, with all four seasonal names left empty: Grass is found
  // directly, Rock only through its lettered files, and Sand not at all.
  for (const char* base : {"Grass", "Rock", "Sand"}) {
    terrain.Open("cMixTexDescriptor", {{"d:id", "1"}});
    terrain.Text("BaseTextureName", ScanAsset(std::string("Terrain\\") + base)).Text("BaseSpringTextureName", "");
    terrain.Text("BaseSummerTextureName", "").Text("BaseAutumnTextureName", "").Text("BaseWinterTextureName", "");
    terrain.Close();
  }
  w.Binary(product + "Terrain\\Texturing.bin", terrain.Done());
  std::string text = properties;
  // Spelled out as text because the properties are already finished when it is inserted. It must
  // keep the form of the other references, CR LF line ends included, since the route helpers
  // search this file as plain text.
  const std::string block =
      std::string("<TerrainBlueprint>\r\n<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n<BlueprintSetID>\r\n"
                  "<iBlueprintLibrary-cBlueprintSetID>\r\n<Provider d:type=\"cDeltaString\">") +
      kScanProvider + "</Provider>\r\n<Product d:type=\"cDeltaString\">" + kScanProduct +
      "</Product>\r\n</iBlueprintLibrary-cBlueprintSetID>\r\n</BlueprintSetID>\r\n"
      "<BlueprintID d:type=\"cDeltaString\">Terrain\\Texturing.xml</BlueprintID>\r\n"
      "</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n</TerrainBlueprint>";
  // The last "</" starts the root's closing tag, so the insert lands as the root's last content.
  // The terrain block goes first, which leaves the preload list at the very end. Text without a
  // closing tag is saved unchanged.
  const std::size_t end = text.rfind("</");
  if (end != std::string::npos) text.insert(end, block + "\r\n" + ScanPreload());
  w.Bytes(routeFolder + "\\RouteProperties.xml", text);
}

// The pack's files that "Asset Scan Junction" does not use, for the list of unused
// items: a readme at the pack's top, a hut with its shape in a folder of its own, a
// texture named with a blank and "&", a spare sound, and a blueprint whose name holds a
// "%" (never written as a batch line).
void WriteScanPackExtras(Writer& w) {
  // None of these paths may be named by any blueprint, proxy or tile of the scan route. A
  // reference to one of them would turn it into a used item and shorten the unused list.
  const std::string product = std::string("Assets\\") + kScanProvider + "\\" + kScanProduct + "\\";
  for (const char* unused : {"Readme.txt", "Scenery\\Unused\\Old Hut.bin", "Scenery\\Unused\\Old Hut.GeoPcDx",
                             "Textures\\Worn & Torn.TgPcDx", "Audio\\Scenery\\Spare.wav", "Scenery\\100% Hut.bin"})
    w.Bytes(product + unused, Placeholder(unused));
}

}  // namespace

// Writes the pack first and then the route's tiles, tracks and one scenario. `tiles` only raises
// the number of scenery tiles: the five fixed ones are written in any case, so a request for 3
// still gives 5, and the result's `tiles` tells the real number.
ScanRoute WriteScanRoute(const fs::path& root, std::size_t tiles) {
  Writer w(root);
  ScanRoute r;
  const uint64_t seed = 9200000;
  const Guid id = MakeGuid(seed);
  r.folder = "Content\\Routes\\" + id.text;
  // The order matters: the texture step writes Oak.GeoPcDx, Fence.GeoPcDx and Rail.XSec again with
  // their materials. Run the other way round, the plain files would take their place and the
  // texture cases would be gone.
  WriteScanAssets(w);
  WriteScanPackExtras(w);
  WriteScanTextures(w, r.folder, VarietyRouteProperties(id, {"Asset Scan Junction", "", ""}, seed));

  // Besides the real assets there are three special references: `ghost` names a blueprint that is
  // never written, `blank` has a single space as provider and nothing else, and `noId` has a pack
  // but no path.
  const BlueprintRef barn = ScanRef("Scenery\\Houses\\Barn.xml"), oak = ScanRef("Scenery\\Trees\\Oak.xml"),
                     fence = ScanRef("Scenery\\Fence.xml"), shed = ScanRef("Scenery\\Smith & Sons Shed.xml"),
                     depot = ScanRef("TransferPoints\\Depot.xml"), ghost = ScanRef("Scenery\\Ghost.xml"),
                     birds = ScanRef("Audio\\Scenery\\Birds.xml"), blank = {" ", "", ""},
                     noId = {kScanProvider, kScanProduct, ""};
  const std::string scenery = r.folder + "\\Scenery\\";
  // The barn stands here twice at different places, and the two incomplete references lie between
  // good items, so skipping them must not shift the positions of those that follow.
  PlacedTile(w, scenery + "+000000+000000.bin", "cDynamicEntity",
             {{barn, 10.5, 20.25}, {blank, 1, 2}, {oak, 100, 200}, {noId, 3, 4}, {barn, 500, 600}}, seed + 10);
  PlacedTile(w, scenery + "+000000+000001.bin", "cDynamicEntity", {{fence, 1, 1}, {shed, 2, 2}, {depot, 3, 3}},
             seed + 20);
  PlacedTile(w, scenery + "+000001+000000.bin", "cDynamicEntity", {{ghost, 64, 128}, {barn, 7, 8}}, seed + 30);
  PlacedTile(w, scenery + "+000001+000001.bin", "cDynamicEntity", {{birds, 9, 9}}, seed + 40);
  // A negative tile number, which changes the sign in the file name. The oak is used in another
  // tile as well, so it has to be listed once or twice depending on whether a scan counts assets
  // or places.
  PlacedTile(w, scenery + "-000001+000000.bin", "cDynamicEntity", {{oak, 11, 12}}, seed + 50);
  // Counts the tiles in the route's own Scenery folder only; the loft, road and scenario tiles
  // written below are not included.
  r.tiles = 5;
  for (std::size_t t = 5; t < tiles; ++t, ++r.tiles) {
    char name[40];
    // Tile 5 becomes "+000000-000005.bin" and tile 250 "+000002-000050.bin". The minus sign in the
    // second part keeps these names apart from the five fixed ones, which all have a plus there.
    std::snprintf(name, sizeof name, "+%06zu-%06zu.bin", t / 100, t % 100);
    // Six items per tile fit into the eight seeds each tile is given, and the 1000 in front keeps
    // them clear of the fixed tiles' seeds.
    PlacedTile(w, scenery + name, "cDynamicEntity",
               {{barn, 1, 2}, {oak, 3, 4}, {fence, 5, 6}, {barn, 7, 8}, {oak, 9, 10}, {fence, 11, 12}},
               seed + 1000 + t * 8);
  }
  PlacedTile(w, r.folder + "\\Networks\\Loft Tiles\\+000000+000000.bin", "Network-cLoftRibbon",
             {{ScanRef("Loft\\Hedge.xml"), 30, 40}}, seed + 60);
  // The lane exists and "Road\\Gone" does not, so this folder gives one used and one missing item.
  PlacedTile(w, r.folder + "\\Networks\\Road Tiles\\+000000+000000.bin", "Network-cRoadRibbon",
             {{ScanRef("Road\\Lane.xml"), 50, 60}, {ScanRef("Road\\Gone.xml"), 70, 80}}, seed + 70);

  // Track ribbons: the first at X -3, Z 12 with a missing item between two present ones.
  {
    XmlText x;
    x.Root("cRecordSet").Open("Record").Open("Network-cTrackNetwork", {{"d:id", std::to_string(EntityId(seed + 80))}});
    x.Open("RibbonContainer").Open("Network-cRibbonContainerUnstreamed").Open("Ribbon");
    // The fields are both tile numbers first, then both distances, while FarPosition takes them
    // axis by axis: tile X, distance X, tile Z, distance Z. The call below reorders them by name,
    // and new cases must follow the order of the fields.
    struct RibbonCase {
      long long tx, tz;
      double ox, oz;
      std::vector<BlueprintRef> items;
    };
    const std::vector<RibbonCase> ribbons = {
        {-3, 12, 250.5, 17.25,
         {ScanRef("Track\\Rail.xml"), ScanRef("Track\\Missing.xml"), ScanRef("Track\\Sleeper.xml")}},
        {0, 0, 1, 2, {ScanRef("Track\\Rail.xml"), ScanRef("Track\\Sleeper.xml")}}};
    for (std::size_t i = 0; i < ribbons.size(); ++i) {
      const RibbonCase& c = ribbons[i];
      x.Open("Network-cTrackRibbon", {{"d:id", std::to_string(EntityId(seed + 81 + i))}});
      FarPosition(x, "FixedPatternRibbon", c.tx, c.ox, c.tz, c.oz);
      x.Open("Curve");
      // All of a ribbon's references follow its single position, so a missing one is reported at
      // the ribbon's place, and the sleeper after it must still be reached.
      for (const BlueprintRef& ref : c.items) AbsoluteBlueprintId(x, "TrackBlueprintID", ref);
      x.Close().Close();
    }
    w.Binary(r.folder + "\\Networks\\Tracks.bin", x.Done());
  }

  // A scenario with its own scenery tile.
  const Guid sid = MakeGuid(seed + 90);
  // Holds the identifier alone, not a path; the scenario's folder is the route's folder,
  // "\\Scenarios\\" and this.
  r.scenario = sid.text;
  const std::string scenarioFolder = r.folder + "\\Scenarios\\" + sid.text;
  w.Bytes(scenarioFolder + "\\ScenarioProperties.xml",
          VarietyScenarioProperties(sid, {"Scan the junction", "", ""}, "eStandardScenarioClass", "", seed + 90));
  // The oak is also placed in the route's own scenery, while "Scenery\\Lost" appears only here, so
  // leaving the scenario's tile out of a scan loses exactly one missing item.
  PlacedTile(w, scenarioFolder + "\\Scenery\\+000000+000000.bin", "cDynamicEntity",
             {{oak, 5, 5}, {ScanRef("Scenery\\Lost.xml"), 6, 6}}, seed + 95);
  return r;
}

// ---- the rolling-stock commands' cases ------------------------------------------------------

namespace {

// The stock cases use a pack apart from the scan's, so both can be written into the same folder
// without changing each other's lists.
const char* const kStockProvider = "Veldane";
const char* const kStockProduct = "StockDemo";

BlueprintRef StockRef(const std::string& path) { return {kStockProvider, kStockProduct, path}; }

// A vehicle blueprint whose container holds the children given (name, lamp blueprint and
// the lamp's place across, up and along the vehicle).
void StockVehicle(Writer& w, const BlueprintRef& ref, const std::vector<Child>& children, uint64_t seed) {
  // The file's place is derived from the reference itself, with .bin in place of the extension, so
  // a vehicle written here is found by the same reference in a scenario. An empty `children` gives
  // a vehicle without lamps.
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cWagonBlueprint");
  x.Text("Name", NameOf(WithoutExtension(ref.path)));
  BrowseInformation(x, NameOf(WithoutExtension(ref.path)), "", seed);
  ContainerComponent(x, children);
  w.Binary("Assets\\" + ref.provider + "\\" + ref.product + "\\" + WithoutExtension(ref.path) + ".bin", x.Done());
}

// One vehicle of a scenario's consist: its blueprint, number and name.
struct Vehicle {
  // There is no field for the name: StockScenario takes it from the file name in `ref`, so
  // vehicles of one blueprint share a name and differ by number only.
  BlueprintRef ref;
  std::string number;
};

// Writes the scenario's properties and, unless `withBin` is false, a Scenario.bin holding one
// consist. `seed` gives the ids inside both files, while the folder and the scenario's own ID come
// from `id`.
void StockScenario(Writer& w, const std::string& routeFolder, const Guid& id, const std::string& name,
                   const std::vector<Vehicle>& train, uint64_t seed, bool withBin = true,
                   const std::string& scenarioClass = "eStandardScenarioClass") {
  const std::string folder = routeFolder + "\\Scenarios\\" + id.text;
  w.Bytes(folder + "\\ScenarioProperties.xml", VarietyScenarioProperties(id, {name, "", ""}, scenarioClass, "", seed));
  // Leaves a scenario that has properties but no vehicle file. `train` is then ignored.
  if (!withBin) return;
  XmlText x;
  x.Root("cRecordSet").Open("Record");
  x.Open("cConsist", {{"d:id", std::to_string(EntityId(seed + 10))}});
  x.Open("RailVehicles");
  // Vehicles are written in the order of `train`, repeats included. Entity ids start at seed + 20
  // and component ids at seed + 300, so a train of three uses 20 to 22 and 300 to 302.
  for (std::size_t i = 0; i < train.size(); ++i) {
    x.Open("cOwnedEntity", {{"d:id", std::to_string(EntityId(seed + 20 + i))}});
    x.Open("Component").Open("cWagon", {{"d:id", std::to_string(EntityId(seed + 300 + i))}});
    x.Bool("Flipped", false).Text("UniqueNumber", train[i].number);
    x.Close().Close();
    // The blueprint follows the number inside the same cOwnedEntity. A reader that pairs them must
    // stay within one vehicle, or it joins a number to the next vehicle's blueprint.
    AbsoluteBlueprintId(x, "BlueprintID", train[i].ref);
    x.Text("Name", NameOf(WithoutExtension(train[i].ref.path)));
    x.Close();
  }
  x.Close().Close();
  w.Binary(folder + "\\Scenario.bin", x.Done());
}

// WriteStockKit fills this by position, so a field added or moved here has to be added or moved in
// that list too.
struct StockKit {
  BlueprintRef passenger, brakeVan, plain, plainLower, dead, parcels, tank;
};

// The vehicles: a lamp-coded coach with two head lamps ("HeadLamp 4", ">Headlamp 5") and
// a tail lamp, a lamp-coded brake van with a tail lamp only, a lamp-coded parcels van
// without lamps, a plain wagon and a "_DEAD" wagon carrying all three lamps, and a tank
// wagon of the provider "Smith & Co", stored in scenarios as "Smith &amp; Co".
StockKit WriteStockKit(Writer& w) {
  // `plainLower` names the same wagon as `plain` in lower case. No blueprint is written for it,
  // because Windows file names ignore case and HTA.bin answers to both spellings.
  StockKit k{StockRef("RailVehicles\\Coaches\\Mk1_XP-Pass.xml"), StockRef("RailVehicles\\Vans\\BrakeVan_Rear.xml"),
             StockRef("RailVehicles\\Wagons\\HTA.xml"),          StockRef("RailVehicles\\Wagons\\hta.xml"),
             StockRef("RailVehicles\\Wagons\\HTA_DEAD.xml"),     StockRef("RailVehicles\\Vans\\Parcels_Parcel.xml"),
             {"Smith & Co", "Heritage", "RailVehicles\\Tanks\\Tank.xml"}};
  // The lamps are blueprints of their own, written further down with StockVehicle and no children,
  // so the references held by the vehicles lead to real files.
  const BlueprintRef head = StockRef("RailVehicles\\Lamps\\Head.xml"), tail = StockRef("RailVehicles\\Lamps\\Tail.xml");
  // The names are spelled "HeadLamp" and "Headlamp" on purpose of the lamp cases, so a
  // case-sensitive search for one spelling finds only one of the two head lamps. The numbers are
  // across, up and along: the head lamps sit at +6.5, the tail lamp at -6.5.
  const std::vector<Child> allLamps = {{"HeadLamp 1", head, 0.5, 1.25, 6.5},
                                       {"Headlamp 2", head, -0.5, 1.25, 6.5},
                                       {"TailLamp", tail, 0, 1.5, -6.5}};
  StockVehicle(w, k.passenger,
               {{"HeadLamp 4", head, 0.75, 1.5, 10.25}, {"Headlamp 5", head, -0.75, 1.5, 10.25},
                {"TailLamp", tail, 0, 2, -10.25}},
               9300001);
  StockVehicle(w, k.brakeVan, {{"TailLamp", tail, 0.25, 1.75, -4.5}}, 9300002);
  StockVehicle(w, k.plain, allLamps, 9300003);
  StockVehicle(w, k.dead, allLamps, 9300004);
  StockVehicle(w, k.parcels, {}, 9300005);
  StockVehicle(w, k.tank, {}, 9300006);
  StockVehicle(w, head, {}, 9300007);
  StockVehicle(w, tail, {}, 9300008);
  // Used by the scenery tile of the "Mixed goods" scenario as the asset that is present; its
  // neighbour there, Gone, is never written.
  XmlText hut;
  hut.Root("cBlueprintLoader").Open("Blueprint").Open("cSceneryBlueprint").Text("Name", "Hut");
  w.Binary(std::string("Assets\\") + kStockProvider + "\\" + kStockProduct + "\\Scenery\\Hut.bin", hut.Done());
  return k;
}

}  // namespace

// Returns three, counting the route without scenarios too. The cases cover repeated vehicles, a
// scenario without a vehicle file, two spellings of one wagon and a provider with "&".
std::size_t WriteStockCases(const fs::path& root) {
  Writer w(root);
  const StockKit k = WriteStockKit(w);
  uint64_t seed = 9310000;
  auto route = [&](const std::string& name, bool withScenarios) {
    const Guid id = MakeGuid(seed);
    const std::string folder = "Content\\Routes\\" + id.text;
    w.Bytes(folder + "\\RouteProperties.xml", VarietyRouteProperties(id, {name, "", ""}, seed));
    if (withScenarios) fs::create_directories(root / Native(folder + "\\Scenarios"));
    seed += 1000;
    return folder;
  };
  // Moves the seed on first and then makes the id, so after the call `seed` still belongs to the
  // scenario just named.
  auto next = [&] {
    seed += 100;
    return MakeGuid(seed);
  };

  const std::string sidings = route("Rolling Stock Sidings", true);
  // Kept in a variable because the id is needed twice: for the scenario itself and for the path of
  // its scenery tile.
  const Guid mixed = next();
  // Eight vehicles of six blueprints: the plain wagon comes three times, twice with the number
  // H1001. A list of every vehicle has eight rows, a list of distinct stock six.
  StockScenario(w, sidings, mixed, "Mixed goods",
                {{k.passenger, "66001"}, {k.brakeVan, "B100"}, {k.plain, "H1001"}, {k.plain, "H1002"},
                 {k.plain, "H1001"}, {k.dead, "D1"}, {k.parcels, "P1"}, {k.tank, "T1"}},
                seed);
  // The entity ids start at seed + 50, beyond the eight vehicles that take seed + 20 to seed + 27.
  PlacedTile(w, sidings + "\\Scenarios\\" + mixed.text + "\\Scenery\\+000000+000000.bin", "cDynamicEntity",
             {{StockRef("Scenery\\Hut.xml"), 5, 5}, {StockRef("Scenery\\Gone.xml"), 6, 6}}, seed + 50);
  StockScenario(w, sidings, next(), "Morning quick drive", {}, seed, false, "eTemplateScenarioClass");
  StockScenario(w, sidings, next(), "Parcels evening", {{k.parcels, "P2"}, {k.plain, "H2001"}}, seed);

  const std::string branch = route("Stock Branch", true);
  // The wagon is named "hta.xml" here and "HTA.xml" in the sidings, so a comparison that minds
  // case counts two entries for the one file.
  StockScenario(w, branch, next(), "Branch goods", {{k.plainLower, "H3001"}, {k.passenger, "66002"}}, seed);

  route("Empty Stock Siding", false);
  return 3;
}

// Writes a larger world of a chosen size. Routes lie 10000 seeds apart and scenarios 100, so
// identifiers stay distinct for up to 99 scenarios per route; the hundredth would take the next
// route's id.
std::size_t WriteStockRoutes(const fs::path& root, std::size_t routes, std::size_t scenarios) {
  Writer w(root);
  const StockKit k = WriteStockKit(w);
  // Six kinds for twelve vehicles, so each scenario has every kind exactly twice. The start moves
  // with route and scenario: route 1, scenario 2 begins at index 3, the "_DEAD" wagon.
  const std::vector<BlueprintRef> kinds = {k.passenger, k.brakeVan, k.plain, k.dead, k.parcels, k.tank};
  uint64_t seed = 9400000;
  for (std::size_t r = 0; r < routes; ++r) {
    const Guid id = MakeGuid(seed + r * 10000);
    const std::string folder = "Content\\Routes\\" + id.text;
    w.Bytes(folder + "\\RouteProperties.xml",
            VarietyRouteProperties(id, {"Stock Line " + std::to_string(r + 1), "", ""}, seed + r * 10000));
    for (std::size_t s = 0; s < scenarios; ++s) {
      const uint64_t at = seed + r * 10000 + (s + 1) * 100;
      std::vector<Vehicle> train;
      for (std::size_t v = 0; v < 12; ++v)
        train.push_back({kinds[(r + s + v) % kinds.size()], std::to_string(10000 + r * 1000 + s * 20 + v)});
      // Every route also uses a wagon of its own, so the distinct list grows with routes.
      train.push_back({StockRef("RailVehicles\\Wagons\\Line" + std::to_string(r + 1) + ".xml"), "1"});
      // Each train has thirteen vehicles, the last being the route's own wagon, for which no
      // blueprint is written. With at least one scenario per route, three routes give nine
      // distinct vehicles: the six kinds and three wagons.
      StockScenario(w, folder, MakeGuid(at), "Service " + std::to_string(s + 1), train, at);
    }
  }
  return routes;
}

// Writes one scenario whose every vehicle has a blueprint of its own, so no blueprint read can be
// saved by remembering an earlier one. Returns the scenario's folder relative to the root, without
// a trailing backslash.
std::string WriteStockTrain(const fs::path& root, std::size_t vehicles) {
  Writer w(root);
  const BlueprintRef head = StockRef("RailVehicles\\Lamps\\Head.xml"), tail = StockRef("RailVehicles\\Lamps\\Tail.xml");
  StockVehicle(w, head, {}, 9500001);
  StockVehicle(w, tail, {}, 9500002);
  // The kinds in turn: two head lamps, a tail lamp, a lamp code without lamps, a plain
  // wagon carrying lamps and an excluded one.
  struct Kind {
    // Goes between the car's number and ".xml". The suffix is the part of the name that tells the
    // kinds apart, and the plain wagon has none.
    const char* suffix;
    std::vector<Child> children;
  };
  const std::vector<Kind> kinds = {
      {"_XP-Pass", {{"HeadLamp 4", head, 0.75, 1.5, 10.25}, {"Headlamp 5", head, -0.75, 1.5, 10.25}}},
      {"_Rear", {{"TailLamp", tail, 0.25, 1.75, -4.5}}},
      {"_Parcel", {}},
      {"", {{"HeadLamp 1", head, 0.5, 1.25, 6.5}, {"TailLamp", tail, 0, 1.5, -6.5}}},
      {"_DEAD", {{"TailLamp", tail, 0, 1.5, -6.5}}}};
  // Vehicle blueprints count upward from here, while the route and the scenario take seeds 1000
  // and 900 lower, so a longer train does not reach their identifiers.
  const uint64_t seed = 9510000;
  std::vector<Vehicle> train;
  for (std::size_t v = 0; v < vehicles; ++v) {
    const Kind& kind = kinds[v % kinds.size()];
    // Vehicle 237 is kind 237 % 5 = 2 and lies in folder 237 / 100 = 2, which gives
    // "RailVehicles\\Train\\Set2\\Car237_Parcel.xml" with the number 70237. Each folder holds at
    // most a hundred cars.
    const BlueprintRef ref = StockRef("RailVehicles\\Train\\Set" + std::to_string(v / 100) + "\\Car" +
                                      std::to_string(v) + kind.suffix + ".xml");
    StockVehicle(w, ref, kind.children, seed + v);
    train.push_back({ref, std::to_string(70000 + v)});
  }
  const Guid id = MakeGuid(seed - 1000);
  const std::string folder = "Content\\Routes\\" + id.text;
  w.Bytes(folder + "\\RouteProperties.xml", VarietyRouteProperties(id, {"Long Train Siding", "", ""}, seed - 1000));
  const Guid scenario = MakeGuid(seed - 900);
  StockScenario(w, folder, scenario, "Long train", train, seed - 900);
  return folder + "\\Scenarios\\" + scenario.text;
}

namespace {

// The demo tool writes these after the base world, in this order.
const Cases kVariety{10, [](const fs::path& root) { return WriteRouteVariety(root); }};
// Each case returns the number of routes it wrote: seven for the variety, one for this one, one
// for the scan and three for the stock.
const Cases kClone{20, [](const fs::path& root) { return WriteRouteCloneCases(root); }};
// WriteScanRoute returns a description and not a count, so it is turned into one here. The return
// type is spelled out because the two plain numbers would otherwise make it an int.
const Cases kScan{30, [](const fs::path& root) -> std::size_t { return WriteScanRoute(root).folder.empty() ? 0 : 1; }};
// Only the small stock cases belong to the demo world; WriteStockRoutes and WriteStockTrain take a
// size from their caller and are not entered here.
const Cases kStock{50, [](const fs::path& root) { return WriteStockCases(root); }};

}  // namespace
}  // namespace demo
