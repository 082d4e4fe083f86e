#pragma once
// The generated route content the route window's benchmarks share: route and scenario
// properties files, route identifiers and MixMap terrain tiles. A header, so the
// benchmark glob (bench/*.cpp) does not take it for a benchmark of its own.
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"

namespace bench {

// One language element of a properties file.
inline std::string PropertiesText(const std::string& name, const std::string& value) {
  return "\t\t\t<" + name + " d:type=\"cDeltaString\">" + value + "</" + name + ">\r\n";
}

// A route's or scenario's properties (`root` cRouteProperties or cScenarioProperties)
// with its identifier, English name and `extra` elements.
inline std::string Properties(const std::string& root, const std::string& id, const std::string& name,
                              const std::string& extra) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
         " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n\t<ID>\r\n\t\t<cGUID>\r\n"
         "\t\t\t<UUID>\r\n\t\t\t\t<e d:type=\"sUInt64\">1</e>\r\n\t\t\t\t<e d:type=\"sUInt64\">2</e>\r\n\t\t\t</UUID>\r\n"
         "\t\t\t<DevString d:type=\"cDeltaString\">" + id + "</DevString>\r\n\t\t</cGUID>\r\n\t</ID>\r\n"
         "\t<DisplayName>\r\n\t\t<Localisation-cUserLocalisedString>\r\n" +
         PropertiesText("English", name) + PropertiesText("French", "") + PropertiesText("Italian", "") +
         PropertiesText("German", "") + PropertiesText("Spanish", "") + PropertiesText("Key", id) +
         "\t\t</Localisation-cUserLocalisedString>\r\n\t</DisplayName>\r\n"
         "\t<Description>\r\n\t\t<Localisation-cUserLocalisedString>\r\n" +
         PropertiesText("English", "A generated entry of the route window benchmark, long enough to look real. " +
                                       std::string(400, '.')) +
         "\t\t</Localisation-cUserLocalisedString>\r\n\t</Description>\r\n" + extra + "</" + root + ">\r\n";
}

// A route or scenario identifier in the 8-4-4-4-12 form, from two numbers.
inline std::string Guid(int a, int b) {
  char text[64];  // room for any two numbers; the benchmark's numbers give the 36-character form
  std::snprintf(text, sizeof text, "%08x-%04x-4000-8000-%012x", static_cast<unsigned>(a * 7919 + 17),
                static_cast<unsigned>(b), static_cast<unsigned>(a * 31 + b));
  return text;
}

// `count` routes below `routes`: each folder named Guid(r, 0), holding its properties
// (English name "Bench Line <r>") and an empty Scenarios folder.
inline void WriteRoutes(const std::filesystem::path& routes, int count) {
  for (int r = 0; r < count; ++r) {
    const std::filesystem::path route = routes / Guid(r, 0);
    WriteFile(route / "RouteProperties.xml", Properties("cRouteProperties", Guid(r, 0), "Bench Line " + std::to_string(r), ""));
    std::filesystem::create_directories(route / "Scenarios");
  }
}

// A MixMap terrain tile's XML with `bytes` bytes of texture data.
inline std::string TileXml(int tile, int bytes) {
  std::string blob;
  blob.reserve(2 * static_cast<std::size_t>(bytes) + static_cast<std::size_t>(bytes) / 8 + 1024);
  static const char* const hex = "0123456789ABCDEF";
  for (int i = 0; i < bytes; ++i) {
    const unsigned v = static_cast<unsigned>(i * 31 + tile) & 0xFF;
    blob += hex[v >> 4];
    blob += hex[v & 15];
    if (i % 8 == 7) blob += ' ';
  }
  if (blob.back() == ' ') blob.pop_back();
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
         "d:version=\"1.0\">\r\n\t<Record>\r\n\t\t<cTerrainMixMap d:id=\"" + std::to_string(90000000 + tile) +
         "\">\r\n\t\t\t<MixData>\r\n\t\t\t\t<d:blob d:size=\"" + std::to_string(bytes) + "\">" + blob +
         "</d:blob>\r\n\t\t\t\t</MixData>\r\n\t\t\t</cTerrainMixMap>\r\n\t\t</Record>\r\n</cRecordSet>\r\n";
}

}  // namespace bench
