// Times the scenario editor's search for available stock on a large generated
// RailVehicles tree (locomotives and wagons, each with the part folders a real vehicle
// has: Simulation, Textures, CabView, Bogie, Audio), run as "Find Available
// Rolling-Stock" runs it, beside `find -name '*.bin'` on the same tree and each candidate
// the search converts (the vehicles' own blueprints) as XML read and parsed by pugixml
// (bench/PlainAnchors.h).
//   bench_stock_search [vehicles per kind]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "foundation/Converter.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "scenarios/StockClass.h"

namespace fs = std::filesystem;
using bench::Quote;
using bench::Seconds;

namespace {

// Builds a one-blueprint document in which `kind` is the element under <Blueprint>, `name` serves
// as both the Name and the English display name, and `extra` goes in between the two. The
// arguments are joined in unescaped, so they must already be valid XML text.
std::string Blueprint(const std::string& kind, const std::string& name, const std::string& extra) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
         "d:version=\"1.0\"><Blueprint><" + kind + "><Name d:type=\"cDeltaString\">" + name + "</Name>" + extra +
         "<DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + name +
         "</English></Localisation-cUserLocalisedString></DisplayName></" + kind + "></Blueprint></cBlueprintLoader>";
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the QApplication is constructed, so this must be set first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int perKind = argc > 1 ? std::atoi(argv[1]) : 200;
  // The process ID keeps two runs at the same time out of each other's tree, which is deleted
  // whole at the end.
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-stock-search-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  const fs::path rv = sim / "Assets/Veld/Stock/RailVehicles";
  // Each blueprint is encoded once and the same bytes are written for every vehicle, so a large
  // tree costs file writes but no further encoding.
  const std::string engine = serz::Encode(Blueprint(
      "cEngineBlueprint", "Class 66",
      "<EngineType d:type=\"cDeltaString\">Diesel</EngineType><cEngineComponentBlueprint d:id=\"1\"/>"));
  const std::string wagon = serz::Encode(Blueprint("cWagonBlueprint", "HTA", ""));
  const std::string part = serz::Encode(Blueprint("cBogieBlueprint", "Bogie", ""));
  long files = 0;
  for (int i = 0; i < perKind; ++i) {
    for (const auto& [kind, bytes] : {std::pair<std::string, const std::string*>{"Diesel", &engine},
                                      std::pair<std::string, const std::string*>{"Freight", &wagon}}) {
      // The vehicle's own blueprint lies directly in its folder (Diesel/Vehicle0/Diesel0.bin) and
      // the parts at least one folder deeper. The candidate walk below relies on that difference.
      const fs::path vehicle = rv / kind / ("Vehicle" + std::to_string(i));
      bench::WriteFile(vehicle / (kind + std::to_string(i) + ".bin"), *bytes);
      for (const char* sub : {"Simulation/Physics.bin", "Textures/Body.bin", "CabView/Cab.bin", "Bogie/Bogie.bin",
                              "Audio/Sound.bin", "Simulation/Blueprints/Brakes.bin"})
        bench::WriteFile(vehicle / sub, part);
      // One blueprint and six part files per vehicle: 200 per kind gives 400 vehicles and 2,800
      // files.
      files += 7;
    }
  }
  const scenarios::StockReader reader{converter::Kind::Native, paths::ToInternal(program / "TempFiles/temp.xml"),
                                      paths::ToInternal(sim), "English"};
  long diesels = 0;
  // The first callback answers false each time and the second only counts, so the callbacks add
  // next to nothing to the time.
  const double tSearch = Seconds([&] {
    scenarios::SearchStock(reader, {"Diesel", false}, paths::ToInternal(rv / "Diesel"), [] { return false; },
                           [&](scenarios::StockEntry) { ++diesels; });
  });
  long wide = 0;
  const double tWide = Seconds([&] {
    // This search starts above RailVehicles, so both the Diesel and the Freight folders lie
    // beneath its start.
    scenarios::SearchStock(reader, {"Freight", true}, paths::ToInternal(sim / "Assets/Veld"), [] { return false; },
                           [&](scenarios::StockEntry) { ++wide; });
  });

  int status = 0;
  const double tFind = Seconds([&] { status |= std::system(("find " + Quote((rv / "Diesel").string()) + " -name '*.bin' > /dev/null").c_str()); });
  // Each candidate the search converts (the vehicles' own blueprints, two folders down)
  // as XML read and parsed.
  std::vector<fs::path> candidates;
  // The vehicle folders are at depth 0 and are entered. What they hold is at depth 1, where
  // recursion is turned off, so Vehicle0/Diesel0.bin is kept while Vehicle0/Textures/Body.bin is
  // not reached.
  for (auto e = fs::recursive_directory_iterator(rv / "Diesel"); e != fs::recursive_directory_iterator(); ++e) {
    if (e.depth() >= 1) e.disable_recursion_pending();
    if (e->is_regular_file() && e->path().extension() == ".bin") candidates.push_back(e->path());
  }
  // Made outside the timed call, so that preparing the XML copies does not count towards the
  // anchor.
  const bench::Twins twins(candidates, root / "anchor-twins");
  long parsed = 0;
  const double tParse = Seconds([&] { parsed = twins.Parse(); });
  const double tAnchor = tFind + tParse;

  std::printf("%-64s %9s\n", "", "seconds");
  // `files` counts both kinds in equal shares, so half of it is the Diesel folder: 1,400 of 2,800
  // by default.
  std::printf("%-64s %9.3f  (%ld listed of %ld files)\n", "search RailVehicles\\Diesel for Diesel", tSearch, diesels,
              files / 2);
  std::printf("%-64s %9.3f  (%ld listed)\n", "wide search of the provider folder for Freight", tWide, wide);
  std::printf("%-64s %9.3f\n", "  anchor: find -name '*.bin' on RailVehicles\\Diesel", tFind);
  std::printf("%-64s %9.3f  (%ld of %zu)%s\n", "  anchor: each vehicle's blueprint as XML, pugixml parse", tParse, parsed,
              candidates.size(), status == 0 ? "" : "  (find failed)");
  std::printf("%-64s %9.2f\n", "ratio: search / (find + parse)", tAnchor > 0 ? tSearch / tAnchor : 0.0);
  // With an error code, a failed clean-up does not throw after the figures are printed.
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
