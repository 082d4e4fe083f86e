/*
 * Builds the XML for a route folder and for the saved consists, then hands it to the Writer as
 * plain text or in binary form. WriteRoute drives the work: it picks a run of products, writes the
 * properties, fills the tiles from those products and then writes each scenario below the same
 * folder. Ids, positions and start times are derived from seeds and indexes, so a new element
 * needs an offset that its neighbours don't use. The caller's scenario counter runs on from route
 * to route, and the Summary collects the totals.
 */
#pragma once
// The base world's routes and scenarios: tiles of entities, route properties, scenarios
// and their consists.
#include "demo/DemoStock.h"

namespace demo {

// ---- routes and scenarios --------------------------------------------------------------

inline void EntityTile(Writer& w, const std::string& path, std::string_view entityClass,
                const std::vector<BlueprintRef>& refs, uint64_t seed, std::size_t count) {
  XmlText x;
  x.Root("cRecordSet").Open("Record");
  // With no blueprints to place, the loop is skipped, which also avoids a modulo by zero; the tile
  // is still written, with an empty Record.
  for (std::size_t i = 0; i < count && !refs.empty(); ++i) {
    const BlueprintRef& ref = refs[(seed + i) % refs.size()];
    // Multiplying by 131 leaves room for 131 entities before one seed's numbers reach those of the
    // next seed; callers ask for at most 6.
    x.Open(entityClass, {{"d:id", std::to_string(EntityId(seed * 131 + i))}});
    AbsoluteBlueprintId(x, "BlueprintID", ref);
    // Both coordinates wrap into 0 to 1023. Seed 5000100 puts entity 0 at X 692, Z 244 and entity
    // 1 at X 805, Z 315.
    x.Open("Position").Float("X", static_cast<double>((seed * 37 + i * 113) % 1024));
    x.Float("Height", 12.5).Float("Z", static_cast<double>((seed * 53 + i * 71) % 1024)).Close();
    x.Close();
  }
  w.Binary(path, x.Done());
}

inline void TracksFile(Writer& w, const std::string& path, uint64_t seed, std::size_t ribbons) {
  XmlText x;
  x.Root("cRecordSet").Open("Record").Open("Network-cTrackNetwork", {{"d:id", std::to_string(EntityId(seed))}});
  x.Open("RibbonContainer").Open("Network-cRibbonContainerUnstreamed");
  x.Open("Ribbon");
  for (std::size_t r = 0; r < ribbons; ++r) {
    x.Open("Network-cTrackRibbon", {{"d:id", std::to_string(EntityId(seed + r + 1))}});
    x.Open("Height");
    for (int k = 0; k < 2; ++k) {
      // Two height points per ribbon, so r * 2 + k gives each its own number. Ribbon 2 gets height
      // 12.0 at position 0 and 12.5 at position 250.
      x.Open("Network-iRibbon-cHeight", {{"d:id", std::to_string(EntityId(seed * 7 + r * 2 + k))}});
      x.Float("_position", k * 250.0).Float("_height", 10.0 + static_cast<double>(r) + k * 0.5);
      x.Close();
    }
    x.Close();
    x.Open("Property").Open("Network-iTrackNetworkSpeedLimit");
    x.Integer("Primary", "sInt32", 60).Integer("Secondary", "sInt32", 60);
    x.Close().Close();
    x.Close();
  }
  w.Binary(path, x.Done());
}

inline void PreloadList(XmlText& x, const std::vector<Product>& products, std::size_t first,
                 std::size_t count, uint64_t seed) {
  x.Open("RBlueprintSetPreLoad");
  // Stopping at products.size() keeps a product from being listed twice and makes an empty list
  // harmless. The index wraps: with 6 products, first 5 and count 2 give products 5 and 0.
  for (std::size_t i = 0; i < count && i < products.size(); ++i) {
    const Product& p = products[(first + i) % products.size()];
    BlueprintSetId(x, p.provider, p.name, {{"d:id", std::to_string(10000000 + Mix(seed + i) % 20000000)}});
  }
  x.Close();
}

// A scenario's class, times, date, season and weather, in the order the simulator writes
// them after the briefing (and start location): the scenario editor reads them in this
// order. An empty class leaves the class element out.
inline void ScenarioSettings(XmlText& x, std::string_view scenarioClass, long long startSeconds,
                             long long durationMins) {
  if (!scenarioClass.empty()) x.Text("ScenarioClass", scenarioClass);
  x.Integer("StartTime", "sInt32", startSeconds).Integer("DurationMins", "sInt32", durationMins);
  x.Integer("StartDD", "sInt32", 14).Integer("StartMM", "sInt32", 6).Integer("StartYYYY", "sInt32", 2024);
  x.Text("Season", "SEASON_SUMMER");
  // This must name the same weather blueprint that WriteRouteBase writes; the path is repeated
  // here, not passed in.
  AbsoluteBlueprintId(x, "WeatherBlueprint", {"Kuju", "RailSimulator", "Environment\\Weather\\DemoWeather.xml"});
}

inline void WriteScenario(Writer& w, const std::string& routeFolder, const std::vector<Product>& products,
                   std::size_t first, std::size_t number, uint64_t seed) {
  // Offsets from the scenario's seed: 0 to 4 for GUIDs, 10 to 40 for entities in the consist, 50
  // for the scenery tile. Callers space scenario seeds 100 apart.
  const Guid id = MakeGuid(seed);
  const std::string folder = routeFolder + "\\Scenarios\\" + id.text;
  {
    XmlText x;
    x.Root("cScenarioProperties");
    GuidElement(x, "ID", id);
    Localised(x, "DisplayName", "Demo service " + std::to_string(number + 1), "", MakeGuid(seed + 1).text);
    Localised(x, "Description", "A freight run through the demo valley.", "", MakeGuid(seed + 2).text);
    Localised(x, "Briefing", "Take the train to the yard.", "", MakeGuid(seed + 3).text);
    // Numbers 1, 4, 7 and so on are free roam. Start times step by 15 minutes from 28800 (08:00)
    // to 63900 (17:45) at number 39, and number 40 starts at 08:00 again.
    ScenarioSettings(x, number % 3 == 1 ? "eFreeRoamScenarioClass" : "eStandardScenarioClass",
                     28800 + static_cast<long long>(number % 40) * 900, 45);
    PreloadList(x, products, first, 2, seed);
    x.Bool("IsTemplateGenerated", false);
    x.Integer("WorkshopId", "sUInt64", 0).Text("WorkshopBy", "");
    w.Bytes(folder + "\\ScenarioProperties.xml", x.Done());
  }
  {
    const Product& p = products[first % products.size()];
    XmlText x;
    x.Root("cRecordSet").Open("Record");
    x.Open("cConsist", {{"d:id", std::to_string(EntityId(seed + 10))}});
    x.Open("RailVehicles");
    // Needs one engine and three wagons in the product, which WriteProduct supplies. The product
    // is also the first one in the preload list above.
    std::vector<BlueprintRef> train{p.engines[0], p.wagons[0], p.wagons[1], p.wagons[2]};
    for (std::size_t i = 0; i < train.size(); ++i) {
      // Owned entities count from seed + 20 and their components from seed + 30, so a train of
      // more than ten vehicles would reuse numbers.
      x.Open("cOwnedEntity", {{"d:id", std::to_string(EntityId(seed + 20 + i))}});
      x.Open("Component").Open(i == 0 ? "cEngine" : "cWagon", {{"d:id", std::to_string(EntityId(seed + 30 + i))}});
      x.Bool("Flipped", false).Text("UniqueNumber", std::to_string(66001 + i));
      x.Close().Close();
      AbsoluteBlueprintId(x, "BlueprintID", train[i]);
      x.Text("Name", NameOf(WithoutExtension(train[i].path)));
      x.Close();
    }
    x.Close();
    x.Open("Driver").Open("cDriver", {{"d:id", std::to_string(EntityId(seed + 40))}});
    Localised(x, "ServiceName", "Demo freight " + std::to_string(number + 1), "", MakeGuid(seed + 4).text);
    x.Bool("PlayerDriver", true);
    x.Close().Close();
    x.Close();
    w.Binary(folder + "\\Scenario.bin", x.Done());
  }
  EntityTile(w, folder + "\\Scenery\\" + TileName(0, 0), "cDynamicEntity", products[first % products.size()].scenery,
             seed + 50, 3);
}

inline void WriteRoute(Writer& w, Summary& s, const std::vector<Product>& products, const RouteBase& base,
                std::size_t routeIndex, std::size_t tilesPerKind, std::size_t scenarios,
                std::size_t& scenarioNumber) {
  // Each route has a block of 10000 seeds. Tile kinds start 100 apart, so their seeds stay
  // separate up to 100 tiles per kind; scenarios start at 1000, which leaves room for 90 before
  // the next route's block.
  const uint64_t seed = 5000000 + routeIndex * 10000;
  const Guid id = MakeGuid(seed);
  const std::string folder = "Content\\Routes\\" + id.text;
  const std::size_t first = routeIndex % products.size();
  {
    XmlText x;
    x.Root("cRouteProperties");
    GuidElement(x, "ID", id);
    // The French literal is split after \xa9 because a hex escape takes in every hex digit that
    // follows, and the next letter is an e.
    Localised(x, "DisplayName", "Demo Valley Line " + std::to_string(routeIndex + 1),
              "Ligne de la vall\xc3\xa9" "e " + std::to_string(routeIndex + 1), MakeGuid(seed + 1).text);
    Localised(x, "Description", "A generated route for trying Veldane out.", "", MakeGuid(seed + 2).text);
    AbsoluteBlueprintId(x, "WeatherBlueprint", base.weather);
    AbsoluteBlueprintId(x, "TerrainBlueprint", base.terrain);
    x.Open("MapProjection").Open("cUTMMapProjection");
    // Routes 0 to 9 each move 0.1 degrees further north and west, then the origins repeat. Route 3
    // lies at 52.8, -1.55.
    x.Float("OriginLatitude", 52.5 + static_cast<double>(routeIndex % 10) * 0.1);
    x.Float("OriginLongitude", -1.25 - static_cast<double>(routeIndex % 10) * 0.1);
    x.Close().Close();
    // The same products, up to three from `first`, supply the scenery, loft and track of the tiles
    // below; change both counts together so that what is placed stays preloaded.
    PreloadList(x, products, first, std::min<std::size_t>(3, products.size()), seed);
    x.Bool("InfrastructureModified", false);
    AbsoluteBlueprintId(x, "BlueprintID", base.templ);
    w.Bytes(folder + "\\RouteProperties.xml", x.Done());
  }
  // Tiles on a square around the origin.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tilesPerKind))));
  std::vector<BlueprintRef> scenery, loft, track;
  for (std::size_t k = 0; k < std::min<std::size_t>(3, products.size()); ++k) {
    const Product& p = products[(first + k) % products.size()];
    scenery.insert(scenery.end(), p.scenery.begin(), p.scenery.end());
    loft.insert(loft.end(), p.loft.begin(), p.loft.end());
    track.insert(track.end(), p.track.begin(), p.track.end());
  }
  for (std::size_t t = 0; t < tilesPerKind; ++t) {
    // Row by row from the corner at -side / 2. Six tiles give side 3: x runs from -1 to 1 and z
    // takes -1 and 0, leaving the last row unwritten.
    const int tx = static_cast<int>(t) % side - side / 2;
    const int tz = static_cast<int>(t) / side - side / 2;
    const std::string name = TileName(tx, tz);
    EntityTile(w, folder + "\\Scenery\\" + name, "cDynamicEntity", scenery, seed + 100 + t, 6);
    EntityTile(w, folder + "\\Networks\\Loft Tiles\\" + name, "Network-cLoftRibbon", loft, seed + 200 + t, 2);
    EntityTile(w, folder + "\\Networks\\Road Tiles\\" + name, "Network-cRoadRibbon", {base.road}, seed + 300 + t, 1);
    EntityTile(w, folder + "\\Networks\\Track Tiles\\" + name, "Network-cTrackRibbon", track, seed + 400 + t, 2);
  }
  TracksFile(w, folder + "\\Networks\\Tracks.bin", seed + 500, std::max<std::size_t>(2, tilesPerKind));
  for (std::size_t k = 0; k < scenarios; ++k) {
    // k picks the product and the seed within this route, while scenarioNumber continues across
    // routes for names and start times. With five scenarios a route, the second route begins with
    // "Demo service 6".
    WriteScenario(w, folder, products, first + k, scenarioNumber++, seed + 1000 + k * 100);
    ++s.scenarios;
  }
  ++s.routes;
}

inline void WriteConsistTemplates(Writer& w, const std::vector<Product>& products, std::size_t count) {
  XmlText x;
  x.Root("cRecordSet").Open("Record");
  for (std::size_t c = 0; c < count; ++c) {
    const Product& p = products[c % products.size()];
    x.Open("cConsistTemplate", {{"d:id", std::to_string(EntityId(7000000 + c))}});
    // Name GUIDs count from 7100000 and template GUIDs from 7200000, so they stay distinct up to
    // 100000 templates.
    Localised(x, "Name", "Demo consist " + std::to_string(c + 1), "", MakeGuid(7100000 + c).text);
    GuidElement(x, "ID", MakeGuid(7200000 + c));
    x.Open("ConsistEntry");
    const std::vector<BlueprintRef> vehicles{p.engines[c % p.engines.size()], p.wagons[0], p.wagons[1]};
    for (std::size_t v = 0; v < vehicles.size(); ++v) {
      x.Open("cConsistTemplateEntry", {{"d:id", std::to_string(EntityId(7300000 + c * 10 + v))}});
      AbsoluteBlueprintId(x, "BlueprintID", vehicles[v]);
      // Turns just the leading engine, in every second template: template 0 runs forward, template
      // 1 has its engine reversed.
      x.Bool("Flipped", v == 0 && c % 2 == 1);
      x.Close();
    }
    x.Close().Close();
  }
  w.Binary("Content\\ConsistTemplates.bin", x.Done());
}

// A small stand-in for a file of the simulator's own that nothing here runs.
inline std::string Placeholder(std::string_view what) {
  // "MZ" is the signature that opens a Windows executable. With the 62 zero bytes it fills 64
  // bytes, so the readable text starts at offset 64.
  std::string bytes = "MZ";
  bytes.append(62, '\0');
  bytes += "Veldane demo placeholder for ";
  bytes += what;
  bytes += '\n';
  return bytes;
}

}  // namespace demo
