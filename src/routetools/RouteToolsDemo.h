#pragma once
// The route window's demo cases (RouteToolsDemo.cpp).
#include <cstddef>
#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"

namespace demo {

// Adds to the folder at `root` the routes that show the route window's cases: a route
// named only in French, one named in English and German, two routes with one name, a
// name with an entity, a route without a Scenarios folder, a RouteProperties.xml that is
// not well-formed, scenarios of every class (Standard, Workshop, Career, Free Roam,
// Quick Drive, Timetabled and an unknown one), an empty ScenarioProperties.xml and one
// without a DevString. For the route window's file commands it adds a track network
// with heights, switch stands and speed limits and two terrain mix maps (on the route
// with every class), templates without and with an all-"eFalse" browse filtering
// section (the entity route and the route without scenarios) and a scenario whose
// properties are not well-formed. The number of routes written.
std::size_t WriteRouteVariety(const std::filesystem::path& root);

// Adds a route for the route details, delete and clone commands: full route properties
// (names in five languages, template, four skies, weather, terrain and position), a
// Career scenario with a checksum and backups, a Workshop scenario and a scenario folder
// without properties. The number of routes written.
std::size_t WriteRouteCloneCases(const std::filesystem::path& root);
// Adds the route "Asset Scan Junction" that shows the route window's scans, and the
// blueprints, shapes and sounds it uses (provider Scanmoor, product JunctionKit): scenery
// tiles with placed items and their tile positions, a missing blueprint, a name stored
// with an entity whose file exists only decoded, a transfer point, blank and empty
// references; loft, road and track tiles (track ribbons with their far positions and a
// missing item mid-ribbon); a scenario with its own tile; geometry named with "[00]",
// start, middle and end geometry, cross sections, animations and a script; audio
// blueprints with sound components, track sounds, proxies and sound files, some missing;
// shapes naming textures with a seasonal code, a "..\" depth and a normal map, a cross
// section's texture, a missing route template and a terrain blueprint with a plain, a
// lettered (one letter missing) and a missing texture set.
// For the pack commands its properties end with a preload list (its own pack, Kuju's
// base pack and an empty pack), and its pack holds files the route does not use: a
// readme, a hut in a folder of its own, a texture named with a blank and "&", a spare
// sound and a blueprint named with "%".
// `tiles` is the number of scenery tiles (at least the five special ones; more add
// ordinary tiles, for timing). The route's folder, relative to `root` in internal form.
struct ScanRoute {
  std::string folder;       // "Content\Routes\<GUID>"
  std::string scenario;     // the scenario's folder below the route's Scenarios
  std::size_t tiles = 0;    // scenery tiles written
};
ScanRoute WriteScanRoute(const std::filesystem::path& root, std::size_t tiles = 5);
// Adds the rolling-stock commands' cases (provider Veldane, product StockDemo): a
// lamp-coded coach with two head lamps ("HeadLamp", then "Headlamp") and a tail lamp, a
// lamp-coded brake van with a tail lamp, a lamp-coded van without lamps, a plain and a
// "_DEAD" wagon carrying all three lamps, and a tank wagon whose provider "Smith & Co" is
// stored with an entity. Routes: "Rolling Stock Sidings" (a scenario with repeated
// numbered wagons and a scenery tile naming a present and a missing item, a Quick Drive
// scenario without Scenario.bin, a short one without scenery), "Stock Branch" (the
// plain wagon written in lower case and the coach again) and "Empty Stock Siding" (no
// Scenarios folder). The number of routes written.
std::size_t WriteStockCases(const std::filesystem::path& root);
// For timing the stock lists: `routes` routes of `scenarios` scenarios, each a train of
// thirteen of the stock cases' vehicles (one wagon of its route's own). The number of
// routes written.
std::size_t WriteStockRoutes(const std::filesystem::path& root, std::size_t routes, std::size_t scenarios);
// For timing the packager's stock rows: the route "Long Train Siding" with one scenario
// whose train has `vehicles` vehicles, each with a blueprint of its own (two head lamps, a
// tail lamp, a lamp code without lamps, a plain wagon carrying lamps and a "_DEAD" wagon
// in turn). The scenario's folder, relative to `root` in internal form.
std::string WriteStockTrain(const std::filesystem::path& root, std::size_t vehicles);

}  // namespace demo
