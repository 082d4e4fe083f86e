// The demo folder's content for the packagers and the zip window:
//  - for "Package Assets", an asset folder Assets\Demo\PackKit\RailVehicles\Diesel with
//    a blueprint, a shape and a texture in a subfolder;
//  - for "Package Reskins", a base Assets\Demo\PackKit\RailVehicles\Wagon and its reskin
//    WagonBlue beside it: files equal to the base's (one in another letter case, an empty
//    one, one whose name the base holds twice), changed and unmatched files,
//    Description.html, image.png and an empty subfolder;
//  - for "Package Route", the route "Harbour Line" with a
//    Scenarios.bin, a template of its own with TemplateRoutes and RouteMarkers, and a
//    terrain of the provider Demo (not Kuju) with an Environment folder; and the route
//    "Plain Spur" whose template has no RouteMarkers folder. Their asset lists are what
//    the route check saves (Check Route, then save each list as comma text);
//  - a finished package folder as a packager leaves it (its RailWorks tree and installer),
//    and a split zip archive of it in parts of 64 KB (DemoPackage.z01 … and
//    DemoPackage.zip), which Open Archive renames and lists.
#include <stdexcept>
#include <string>

#include "demo/DemoWriter.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/Paths.h"

namespace demo {

namespace {

// Text that packs poorly, so that the split archive has several parts.
std::string Scattered(unsigned seed, size_t n) {
  std::string text;
  text.reserve(n);
  unsigned v = seed * 2654435761u + 1;
  while (text.size() < n) {
    v = v * 1664525u + 1013904223u;
    text += static_cast<char>('0' + (v >> 24) % 75);
  }
  return text;
}

std::size_t WritePackagingCases(const fs::path& root) {
  Writer w(root);
  const std::string vehicles = "Assets\\Demo\\PackKit\\RailVehicles\\";
  w.Bytes(vehicles + "Diesel\\Diesel.xml", "<cBlueprintLoader><Name>Demo diesel</Name></cBlueprintLoader>");
  w.Bytes(vehicles + "Diesel\\Diesel.GeoPcDx", Scattered(3, 4000));
  w.Bytes(vehicles + "Diesel\\Textures\\Diesel.TgPcDx", Scattered(4, 4000));
  const std::string base = vehicles + "Wagon\\", reskin = vehicles + "WagonBlue\\";
  const std::string body = Scattered(5, 3000), bogie = Scattered(6, 2000), cab = Scattered(7, 1000);
  w.Bytes(base + "Wagon.GeoPcDx", body);
  w.Bytes(base + "Bogie.GeoPcDx", bogie);
  w.Bytes(base + "Empty.dat", "");
  w.Bytes(base + "Description.html", "<html>Demo wagon</html>");
  w.Bytes(base + "image.png", "not a picture");
  w.Bytes(base + "Textures\\Wagon.TgPcDx", Scattered(8, 3000));
  w.Bytes(base + "Textures\\Cab.TgPcDx", cab);
  w.Bytes(base + "Spare\\Cab.TgPcDx", Scattered(9, 1000));
  w.Bytes(reskin + "wagon.geopcdx", body);                        // equal, in another letter case
  w.Bytes(reskin + "Bogie.GeoPcDx", bogie);                       // equal
  w.Bytes(reskin + "Empty.dat", "");                              // equal and empty
  w.Bytes(reskin + "Description.html", "<html>Demo wagon</html>");  // always kept
  w.Bytes(reskin + "image.png", "not a picture");                 // always kept
  w.Bytes(reskin + "Textures\\Wagon.TgPcDx", Scattered(10, 3000)); // the new paint
  w.Bytes(reskin + "Textures\\Cab.TgPcDx", cab);  // named twice in the base: Spare's comes first, so kept
  w.Bytes(reskin + "Textures\\Blue.TgPcDx", Scattered(11, 500));  // not in the base
  fs::create_directories(root / "Assets/Demo/PackKit/RailVehicles/WagonBlue/Decals");
  const std::string package = "Packages\\DemoPackage\\";
  const std::string stock = package + "RailWorks\\Assets\\Demo\\PackKit\\RailVehicles\\Wagon\\";
  w.Bytes(package + "Pellowin.exe", "installer stand-in");
  w.Bytes(stock + "Wagon.xml", "<cBlueprintLoader><Name>Demo wagon</Name></cBlueprintLoader>");
  w.Bytes(stock + "Wagon.GeoPcDx", Scattered(1, 70000));
  w.Bytes(stock + "Textures\\Wagon.TgPcDx", Scattered(2, 70000));
  w.Bytes(package + "RailWorks\\Assets\\Demo\\PackKit\\ReadMe.txt", "A package made by the demo.");
  auto packagedRoute = [&](uint64_t seed, const std::string& name, const std::string& templ) {
    const Guid id = MakeGuid(seed);
    const std::string folder = "Content\\Routes\\" + id.text;
    XmlText x;
    x.Root("cRouteProperties");
    GuidElement(x, "ID", id);
    Localised(x, "DisplayName", name, "", MakeGuid(seed + 1).text);
    Localised(x, "Description", "A route to package with its assets.", "", MakeGuid(seed + 2).text);
    AbsoluteBlueprintId(x, "TerrainBlueprint", {"Demo", "PackKit", "Environment\\Terrain\\HarbourTerrain.xml"});
    AbsoluteBlueprintId(x, "BlueprintID", {"Demo", templ, "RouteTemplates\\Harbour\\RouteTemplate.xml"});
    w.Bytes(folder + "\\RouteProperties.xml", x.Done());
    w.Bytes(folder + "\\Scenarios.bin", "the simulator's scenario index (not packaged)");
    w.Bytes(folder + "\\Networks\\Tracks.txt", "track network stand-in");
    fs::create_directories(root / Native(folder + "\\Scenarios"));
  };
  packagedRoute(7500001, "Harbour Line", "PackKit");
  packagedRoute(7500101, "Plain Spur", "SpurKit");
  w.Bytes("Assets\\Demo\\PackKit\\TemplateRoutes\\Harbour.txt", "route template stand-in");
  w.Bytes("Assets\\Demo\\PackKit\\RouteMarkers\\Harbour.txt", "route markers stand-in");
  w.Bytes("Assets\\Demo\\SpurKit\\TemplateRoutes\\Spur.txt", "route template stand-in");
  w.Bytes("Assets\\Demo\\PackKit\\Environment\\Sky\\HarbourSky.txt", "environment stand-in");
  archive::ZipWriter zip;
  zip.Create(paths::ToInternal(root / "Packages" / "DemoPackage.zip"), archive::kMinimumPartSize);
  zip.SetBaseFolder(paths::ToInternal(root / "Packages"));
  const archive::AddResult r = zip.AddFolder(paths::ToInternal(root / "Packages" / "DemoPackage"), {});
  if (!r.Complete()) throw std::runtime_error("cannot write the demo split archive: " + r.reason);
  return w.files + 1;
}

const Cases kPackaging{75, [](const fs::path& root) { return WritePackagingCases(root); }};

}  // namespace

}  // namespace demo
