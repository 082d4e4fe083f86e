#pragma once
// The Quick Drive checker's demo and fixture content (QuickDriveCheckDemo.cpp): Quick
// Drive consists and fragments below Assets\VeldaneQD that name present, missing and
// entity-named vehicles, in the places the checks treat apart, and two installed routes
// for the consist editor.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

// One Quick Drive blueprint in the converter's layout.
struct QdVehicle {
  // As the user reads them: the blueprint stores "&" as "&amp;".
  std::string provider, product, blueprintId;
};
struct QdBlueprint {
  bool fragment = false;  // a fragment blueprint (class cConsistFragmentBlueprint)
  std::vector<QdVehicle> vehicles;
  std::string locoName = "Class 37", displayName = "Coal run";  // English; others empty
  std::string germanDisplayName;                                  // the German display name
  std::string engineType = "Diesel", eraStart = "1960", eraEnd = "2050", drivable = "eTrue",
              consistType = "eConsistTypeFreightCoal";
  std::vector<std::string> routes;  // none: the empty route element
};
std::string QuickDriveBlueprintXml(const QdBlueprint& blueprint);

inline constexpr const char* kQdProvider = "VeldaneQD";
inline constexpr const char* kQdProduct = "QDStock";
// The two routes written below Content\Routes: folder names and English names.
inline constexpr const char* kQdRouteA = "a1a1a1a1-0000-4000-8000-00000000qd01";
inline constexpr const char* kQdRouteB = "b2b2b2b2-0000-4000-8000-00000000qd02";
inline constexpr const char* kQdRouteAName = "Quick Drive Valley";
inline constexpr const char* kQdRouteBName = "Quick Drive Coast";

// Writes, below the simulator folder at `root` (paths below Assets\VeldaneQD):
//   stock    QDStock\RailVehicles\Loco\loco.bin and Wagon\wagon.bin, and a wagon in the
//            product folder "Coal & Ore" (RailVehicles\hopper.bin, named "Coal &amp; Ore");
//   PreLoad  QDStock\PreLoad\Coal Run.bin: the loco and the wagon (named ".xml"), the
//              entity-named hopper and QDStock\RailVehicles\Gone\gone.xml twice
//              (missing); route A;
//            QDStock\PreLoad\Six Routes.bin: the loco; six routes (A, B, four more);
//            QDStock\PreLoad\No Routes.bin: the loco; the empty route element;
//            QDStock\PreLoad\Express Fragment.bin: a fragment of the wagon and
//              RailVehicles\Lost\lost.xml (missing);
//            QDStock\PreLoad\fragment pack\Lower.bin: a consist (the loco);
//            QDStock\PreLoad\Capitals.BIN: a consist, with its name in capitals;
//            QDStock\PreLoad\Simulation\Hidden.bin: a consist naming
//              RailVehicles\Hidden\hidden.xml (missing);
//            Other\PreLoad\Coal Run.bin: a second "Coal Run" (the loco, named "Other run");
//            PreLoadStray.bin directly in the provider folder;
//   outside  QDStock\Consists\Outside.bin: a consist outside every PreLoad folder naming
//            RailVehicles\Outside\outside.xml (missing);
//   routes   Content\Routes\<kQdRouteA> and <kQdRouteB> with their properties.
// Returns the routes written (2).
std::size_t WriteQuickDriveCheckCases(const std::filesystem::path& root);

}  // namespace demo
