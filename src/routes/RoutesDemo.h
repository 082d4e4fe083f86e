#pragma once
// The result grid's tile-edit and stock-check demo cases (RoutesDemo.cpp).
#include <cstddef>
#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"

namespace demo {

// Adds the result grid's tile-edit and stock-check cases: "Tile Edit Demo Line", whose
// tiles name missing scenery, loft and road items of Veldane\TileDemo (the lost shed
// twice in one tile and in a scenario's scenery tile), with an old preload list; and
// Veldane\TileDemo\RailVehicles\Checked: a complete wagon and an engine lacking one
// file of every kind the stock file check tests, its shape's textures reached through
// "..\"; and the saved lists "Reports\Tile Edit Demo - missing items.csv" and
// "Reports\Tile Edit Demo - stock to check.csv" to open in the result grid. The number
// of routes written.
std::size_t WriteTileEditCases(const std::filesystem::path& root);

// Adds marker files of every kind the marker converter reads (named and unnamed
// placemarks, one and three paths, a GPX track with a waypoint, WPT, UTF-16 MKR, marker
// .csv with and without names) in "Marker Files", and an empty
// Assets\Veldane\MarkerDemo\RouteMarkers to build route markers into. Writes no route.
std::size_t WriteMarkerCases(const std::filesystem::path& root);

// Adds the route-building cases: "Provider Demo Line & Branch", whose provider list
// names a present product, the same in other letter case, a provider with "&" and a
// missing product twice, with a copy in a folder whose name differs from its
// identifier; its MixMap files with and without texture data; skies, weather and
// terrain for route templates; Blueprints.PAK caches under Assets. The routes written.
std::size_t WriteRouteBuildCases(const std::filesystem::path& root);

}  // namespace demo
