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

}  // namespace demo
