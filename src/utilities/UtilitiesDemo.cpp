// The content lister's and the content editor's demo route: files at every depth and of
// every kind the editor opens, and the files the lister passes over.
#include "platform/codec/SerzCodec.h"
#include "utilities/UtilitiesDemo.h"

#include <QBuffer>
#include <QImage>

#include "demo/DemoWriter.h"

namespace demo {

// The extern declaration in UtilitiesDemo.h gives this constant external linkage; without that
// include, a namespace-scope const would be private to this file and other users would not link.
const char* const kListerRoute = "c0a1e2d3-0000-4000-8000-00000000c001";
const char* const kListerScenario = "c0a1e2d3-0000-4000-8000-00000000c002";

namespace {

// The seed picks the GUID stored with the display name, so callers pass a different one for each
// text, such as 7100 for the route and 7101 for its scenario.
std::string PropertiesXml(const char* root, const std::string& english, uint64_t seed) {
  XmlText x;
  x.Root(root);
  Localised(x, "DisplayName", english, "", MakeGuid(seed).text);
  // Wrapped in a string_view so that the characters are compared; a bare == on two const char*
  // would compare addresses.
  if (std::string_view(root) == "cRouteProperties") RouteSettings(x);
  return x.Done();
}

// The record differs only in its name, so one helper serves scenery, track, signal and consist
// files alike; the caller's path sets the kind.
std::string RecordXml(const std::string& name) {
  XmlText x;
  x.Root("cRecordSet").Open("Record").Text("Name", name);
  return x.Done();
}

// A 4x4 texture of plain A R G B pixels, as the converter reads a texture.
std::string SmallTextureXml() {
  XmlText x;
  x.Root("cTextureFile").Text("Name", "sign");
  x.Integer("Width", "sUInt32", 4).Integer("Height", "sUInt32", 4);
  x.Text("Format", "HC_IMAGE_FORMAT_COLA8888");
  std::string hex;
  // Eight hex digits make one 4-byte pixel, so 16 pixels give the 64 bytes stated in d:size.
  // Width, height, this count and d:size must change together.
  for (int i = 0; i < 16; ++i) hex += i % 2 ? "2040C0FF" : "C04020FF";
  x.Open("Data").Leaf("d:blob", {{"d:size", "64"}}, hex);
  return x.Done();
}

std::string SmallPng() {
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(qRgb(70, 150, 60));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
  // string copy would stop.
  return std::string(png.constData(), static_cast<size_t>(png.size()));
}

}  // namespace

std::size_t WriteContentCases(const fs::path& root) {
  Writer w(root);
  const std::string route = std::string("Content\\Routes\\") + kListerRoute;
  const std::string scenario = route + "\\Scenarios\\" + kListerScenario;
  w.Bytes(route + "\\RouteProperties.xml", PropertiesXml("cRouteProperties", kListerRouteName, 7100));
  w.Bytes(scenario + "\\ScenarioProperties.xml", PropertiesXml("cScenarioProperties", kListerScenarioName, 7101));
  w.Binary(scenario + "\\Scenario.bin", RecordXml("Morning Run"));
  // Fixed text in the shape of a digest, not calculated from the Scenario.bin written above.
  w.Bytes(scenario + "\\Scenario.bin.MD5", "0123456789abcdef0123456789abcdef");
  w.Binary(route + "\\Scenery\\Hills\\Far\\Tree.bin", RecordXml("Tree"));
  w.Binary(route + "\\Networks\\Tracks.bin", RecordXml("Tracks"));
  w.Binary(route + "\\Networks\\Tracks.XSec", RecordXml("Section"));
  w.Binary(route + "\\Signal.GeoPcDx", RecordXml("Signal"));
  w.Binary(route + "\\Signs\\Sign.TgPcDx", SmallTextureXml());
  w.Bytes(route + "\\Scripts\\Signal.lua", "-- the signal's script\r\nfunction Initialise()\r\nend\r\n");
  w.Bytes(route + "\\Help\\Readme.html", "<html><body><h1>Content Lister Line</h1></body></html>\r\n");
  w.Bytes(route + "\\Help\\Notes.txt", "Notes on the line.\r\n");
  w.Bytes(route + "\\Pictures\\Route.png", SmallPng());
  w.Binary(route + "\\PreLoad\\Consist.bin", RecordXml("Consist"));
  w.Bytes(route + "\\Empty.txt", "");
  w.Bytes(route + "\\One.txt", "1");
  w.Bytes(route + "\\Route.MD5", "fedcba9876543210fedcba9876543210");
  w.Bytes("Content\\Routes\\Stray.txt", "A file that belongs to no route.\r\n");
  return 1;
}

std::size_t WriteContentTree(const fs::path& root, std::size_t routes, std::size_t scenarios,
                             std::size_t filesPerRoute) {
  Writer w(root);
  // Encoded once, ahead of the loops: every scenario and tile file gets these same bytes through
  // w.Bytes.
  const std::string tile = serz::Encode(RecordXml("Tile"));
  for (std::size_t r = 0; r < routes; ++r) {
    const std::string route = "Content\\Routes\\" + MakeGuid(7200 + r).text;
    w.Bytes(route + "\\RouteProperties.xml", PropertiesXml("cRouteProperties", "Bench Line " + std::to_string(r + 1), 7300 + r));
    std::size_t written = 0;
    for (std::size_t s = 0; s < scenarios; ++s) {
      const std::string scenario = route + "\\Scenarios\\" + MakeGuid(7400 + r * 100 + s).text;
      w.Bytes(scenario + "\\ScenarioProperties.xml",
              PropertiesXml("cScenarioProperties", "Bench Run " + std::to_string(s + 1), 7500 + r * 100 + s));
      w.Bytes(scenario + "\\Scenario.bin", tile);
      written += 2;
    }
    // Scenario files count towards filesPerRoute, but RouteProperties.xml does not. With 3
    // scenarios and filesPerRoute 10, written starts at 6 and four tiles follow, making 11 files
    // in the route. If the scenarios alone reach the number, no tile is written.
    for (std::size_t i = 0; written < filesPerRoute; ++i, ++written) {
      const char* const folders[] = {"Scenery\\Tiles", "Networks\\Track Tiles", "Terrain", "Scenery\\Hills\\Far"};
      // The folders take turns: i = 5 goes to Networks\Track Tiles with coordinates 5 and -5. The
      // cast comes before the minus because negating an unsigned i would wrap.
      w.Bytes(route + "\\" + folders[i % 4] + "\\" + TileName(static_cast<int>(i), -static_cast<int>(i)), tile);
    }
  }
  return w.files;
}

std::size_t WriteDeveloperFolderCases(const fs::path& root) {
  Writer w(root);
  const std::string product = std::string("Source\\") + kDeveloperProvider + "\\" + kDeveloperProduct;
  w.Bytes(product + "\\Scenery\\Buildings\\Notes.txt", "Kept by Set Up Developer Folders.\r\n");
  // These folders stay empty and are made without the Writer, so they add nothing to w.files.
  // Folders that already exist are no error to create_directories.
  for (const char* folder : {"Audio", "RailVehicles"}) fs::create_directories(root / Native(product + "\\" + folder));
  return w.files;
}

namespace {
// The lambda gets its root from whoever calls it, so building this object at program start needs
// no demo folder yet.
const Cases kContentCases{80, [](const fs::path& root) { return WriteContentCases(root); }};
const Cases kDeveloperFolderCases{81, [](const fs::path& root) { return WriteDeveloperFolderCases(root); }};
}  // namespace

}  // namespace demo
