#pragma once
// The demo simulator folder: a simulator folder in the real layout, made of generated
// content, for the demo, the test fixtures and the benchmarks.
//   RailWorks.exe, serz.exe (the codec's command-line front end), zlibwapi.dll, stlport_vc10.5.2.dll
//   Assets\<Provider>\<Product>\...   engine, wagon, tender, reskin, scenery, track, loft,
//                                     track, road and loft section blueprints with their
//                                     geometry and textures, a Quick Drive consist in
//                                     PreLoad, an empty file; one .ap archive
//                                     the first product also has coaches and a US
//                                     diesel (controls, driver, exhaust and clag
//                                     children, scripts) for the rolling-stock edits
//   Content\Routes\<GUID>\            RouteProperties.xml, scenery, loft, road and track
//                                     tiles, Networks\Tracks.bin, scenarios
//   Content\ConsistTemplates.bin      saved consists
//   Source\<Provider>\<Product>\      blueprint sources
// Binary files are the converter's binary form of XML in the converter's layout.
// The content is the same for the same size on every run.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace demo {

struct Summary {
  std::size_t files = 0;
  std::size_t providers = 0;
  std::size_t products = 0;
  std::size_t blueprints = 0;
  std::size_t routes = 0;
  std::size_t scenarios = 0;
};

// The scale of a size word: "small" (1), "medium", "large" (about 100,000 files) or a
// positive number; nothing for anything else.
std::optional<double> ParseSize(std::string_view size);

// Writes the demo folder at the native path `root` (created when missing). `converter`
// is the stand-in copied in as serz.exe; an empty path leaves serz.exe out.
// Throws std::runtime_error when a file cannot be written.
Summary Generate(const std::filesystem::path& root, double scale,
                 const std::filesystem::path& converter);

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

}  // namespace demo
