#pragma once
// The physics window's demo stock, below Assets\Veldane\PhysicsDemo: what a newcomer
// opens from the asset editor's physics commands and what the tests open.
//   PD66 (diesel)      two bogies, animations, controls, children, a projected light;
//                      its engine simulation has every diesel section and four curves
//                      (.dcsv) of 3, 21, 30 and 120 points
//   PE92 (electric)    an engine simulation whose tractive-effort CsvFile is empty
//   Merlin (steam)     two injectors and two safety valves, four steam curves
//   Odd (diesel)       <Mass/>, tags in other letter case, no engine simulation
//   Hopper (wagon)
#include <cstddef>
#include <filesystem>
#include <string>

namespace demo {

inline const std::string kPhysicsProduct = "Veldane\\PhysicsDemo";

// Blueprint paths below Assets (with ".bin"), and the curve files (below Assets,
// without ".dcsv") their engine simulations name.
struct PhysicsStock {
  static constexpr const char* diesel = "RailVehicles\\Diesel\\PD66\\Engine\\pd66.bin";
  static constexpr const char* dieselSim = "RailVehicles\\Diesel\\PD66\\Simulation\\PD66Sim.bin";
  static constexpr const char* electric = "RailVehicles\\Electric\\PE92\\Engine\\pe92.bin";
  static constexpr const char* electricSim = "RailVehicles\\Electric\\PE92\\Simulation\\PE92Sim.bin";
  static constexpr const char* steam = "RailVehicles\\Steam\\Merlin\\Engine\\merlin.bin";
  static constexpr const char* steamSim = "RailVehicles\\Steam\\Merlin\\Simulation\\MerlinSim.bin";
  static constexpr const char* odd = "RailVehicles\\Diesel\\Odd\\Engine\\odd.bin";
  static constexpr const char* wagon = "RailVehicles\\Freight\\Hopper\\Wagon\\hopper.bin";
};

// The XML of each blueprint, as written.
std::string PhysicsDieselXml();
std::string PhysicsDieselSimXml();
std::string PhysicsElectricXml();
std::string PhysicsElectricSimXml();
std::string PhysicsSteamXml();
std::string PhysicsSteamSimXml();
std::string PhysicsOddXml();
std::string PhysicsWagonXml();
// A curve file of `points` points (x from 0, y falling from 400), in the layout the
// simulator's .dcsv files have.
std::string PhysicsCurve(std::size_t points);

// Writes the stock and its curves into the simulator folder at `root`.
void WritePhysicsStock(const std::filesystem::path& root);

}  // namespace demo
