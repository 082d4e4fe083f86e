#pragma once
// Scenarios for the scenario editor, in the converter's XML layout: a scenario's consists
// (driven, AI, loose and empty, with missing blueprints, entities and multilingual names,
// coal and water loads) and its ScenarioProperties.xml. The demo folder, the tests and
// the benchmarks build their scenarios from these descriptions (ScenariosDemo.cpp).
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/DemoFolder.h"

namespace demo {

// Texts are given as plain 1252 or UTF-8 text; the writer encodes "&", "<" and ">".
struct EditorVehicle {
  std::string provider, product;
  std::string blueprintId;  // inside the product folder, ending ".xml"
  std::string name;
  std::string number;
  bool engine = false;
  bool flipped = false;
  std::string preloaded = "eTrue";
  bool emptyLoad = false;     // an empty <InitialLevel/>
  bool coalAndWater = false;  // an InitialLevel with a coal and a water entry
  std::string speed;          // Speed after TotalMass (metres per second); none when empty
};

// A vehicle of blueprint `path` in provider and product.
EditorVehicle EditorStock(const std::string& provider, const std::string& product, const std::string& path,
                          const std::string& name, const std::string& number, bool engine = false);

struct EditorConsist {
  bool loose = false;  // no driver and no service name
  // The service name per language: English, French, Italian, German, Spanish.
  std::vector<std::string> names{"Service"};
  bool player = false;
  std::string serviceClass = "2";
  std::string driverEngineIndex = "0";
  std::string dir = "1";
  double startTime = 28800;
  std::string destination = "Yard";
  // The length of the text from "<FinalDestination>" up to its closing tag; 0 for a
  // short block. Above 250 the editor shows the consist as AI traffic.
  std::size_t destinationLength = 0;
  // StartTriggerDistanceFromPlayerSquared as stored; none when empty.
  std::string startTriggerSquared;
  // StartSpeed after the start time (metres per second); none when empty.
  std::string startSpeed;
  std::vector<EditorVehicle> vehicles;
};

// The converted Scenario.bin of these consists.
std::string EditorScenarioXml(const std::vector<EditorConsist>& consists);

struct EditorProperties {
  // The scenario's identifier (its folder's name in a real route); none when empty.
  std::string devString = "5c0e7d2a-1b3f-4e6a-9d8c-7f1a2b3c4d5e";
  std::vector<std::string> displayName{"Editor demo"};  // per language, as for service names
  std::string description = "A scenario to try the editor on.";
  std::string briefing = "Look at the consists.";
  std::string scenarioClass = "eStandardScenarioClass";
  std::string startTime = "28800";
  std::string duration = "60";
  std::string day = "14", month = "6", year = "2024";
  std::string season = "SEASON_SUMMER";
  std::string weatherProvider = "Kuju", weatherProduct = "RailSimulator";
  std::string weatherBlueprint = "Weather\\Summer.xml";
  std::string author = "Veldane";
  bool authorElement = true;     // false: the text has no Author element
  bool simulationTime = false;   // a SimulationTime element after the author
  bool authoredLanguage = false; // an AuthoredLanguage element after that
  // The preload list: "" none, "empty" the empty form, or "Provider|Product" pairs
  // separated by ";" listed in a block.
  std::string preload;
  std::string startLocation;  // free roam only
  // The Workshop identifier's element as the file spells it ("WorkshopID" or
  // "WorkshopId"; none when empty) and its value.
  std::string workshopTag;
  std::string workshopId;
};
// The ScenarioProperties.xml text.
std::string EditorScenarioProperties(const EditorProperties& properties);

// Adds the route "Scenario Editor Junction" with the standard scenario "Editor tour &
// friends" (a driven consist with a missing blueprint and one whose path holds "&", an AI
// consist named only in German with a coal and water tank engine, a loose consist, an
// empty consist; a preload list with one entry) and a free-roam one (an empty preload
// list), both weather folder forms (two blueprints to choose from in "Weather") and a
// number list. The number of routes written.
std::size_t WriteScenarioEditorCases(const std::filesystem::path& root);

// The scenario browser's route "Scenario Browser Sidings", listed under its French name
// only: a scenario of every class (Workshop in both spellings of its identifier, an
// unknown class after a career one), a name that starts with CR LF, a scenario with a
// Scenario.bak chain, the simulator's CurrentSave.bin with its .MD5 and a saved copy,
// ScenarioNetworkProperties.bin, a folder without properties and one whose properties
// hold no identifier, and a scenario whose Scenario.bin is still packed. Its folder is
// kBrowserRoute; the number of routes written.
inline constexpr const char* kBrowserRoute = "7b1d4c2e-5a6f-4b8e-9c0d-1e2f3a4b5c6d";
std::size_t WriteScenarioBrowserCases(const std::filesystem::path& root);

// The available-stock search's tree, below Assets\Veldane: the product StockDemo with
// RailVehicles\Diesel (an engine with its Simulation, Textures, Cameras, DriverCab and
// Bogie part folders, a picture in LocoInformation, and a reskin of it), Electric, Steam
// (an engine and its tender), Freight (a wagon, a wagon reskin, a backup x.bin.bak and a
// file the converter refuses), Passenger, DMU and EMU (a motor car and a trailer each);
// and the product DieselPack holding an electric engine. Written by the editor's demo
// cases; the tests search it from every level. The number of routes written (none).
inline constexpr const char* kStockDemoProvider = "Veldane";
std::size_t WriteStockSearchCases(const std::filesystem::path& root);

}  // namespace demo
