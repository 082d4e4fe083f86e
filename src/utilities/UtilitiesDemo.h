#pragma once
// The content and file utilities' demo cases (UtilitiesDemo.cpp).
#include <cstddef>
#include <filesystem>
#include <string>

namespace demo {

// Adds a route for the content lister and the content editor, Content\Routes\<id> with
// the display name kListerRouteName: RouteProperties.xml; a scenario (its id in
// kListerScenario, display name kListerScenarioName) with ScenarioProperties.xml,
// Scenario.bin and Scenario.bin.MD5; Scenery\Hills\Far\Tree.bin three folders down;
// Networks\Tracks.bin and Tracks.XSec, Signal.GeoPcDx, Signs\Sign.TgPcDx (a 4x4
// texture), Scripts\Signal.lua, Help\Readme.html, Help\Notes.txt, Pictures\Route.png,
// PreLoad\Consist.bin, Empty.txt (0 bytes), One.txt (1 byte), Route.MD5; and a file
// lying directly in Content\Routes, Stray.txt. The number of routes written (1).
std::size_t WriteContentCases(const std::filesystem::path& root);

// A large routes tree for the lister's benchmark: `routes` routes, each with its
// properties, `scenarios` scenarios with their properties, and about `filesPerRoute`
// small files spread over Scenery, Networks and the scenarios. The files written.
std::size_t WriteContentTree(const std::filesystem::path& root, std::size_t routes, std::size_t scenarios,
                             std::size_t filesPerRoute);

// A developer product set up half way, for Set Up Developer Folders (provider
// kDeveloperProvider, product kDeveloperProduct): below Source, the product folder with
// Audio, Scenery\Buildings (holding Notes.txt, which a new run keeps) and RailVehicles;
// nothing below Assets. The files written (1).
std::size_t WriteDeveloperFolderCases(const std::filesystem::path& root);
inline const char* const kDeveloperProvider = "VeldaneDemo";
inline const char* const kDeveloperProduct = "HalfBuilt";

// The lister route's folder name, its display name, its scenario's folder and name.
extern const char* const kListerRoute;
inline const char* const kListerRouteName = "Content Lister Line";
extern const char* const kListerScenario;
inline const char* const kListerScenarioName = "Morning Run";

}  // namespace demo
