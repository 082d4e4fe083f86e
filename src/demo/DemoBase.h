#pragma once
// The demo generator's base: XML text in the converter's layout, stable numbers and
// identities, the simulator's shared XML pieces, the file writer and names. For src/demo
// and the subsystems' *Demo.cpp only (through demo/DemoWriter.h).
#include "demo/DemoFolder.h"

#include <zip.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"

namespace demo {

namespace fs = std::filesystem;

// ---- XML text in the converter's layout ------------------------------------------------

using Attributes = std::vector<std::pair<std::string, std::string>>;

class XmlText {
 public:
  XmlText() : out_("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") {}

  // The root element, with the simulator's namespace declaration.
  XmlText& Root(std::string_view name) {
    return Open(name, {{"xmlns:d", "http://www.kuju.com/TnT/2003/Delta"}, {"d:version", "1.0"}});
  }
  XmlText& Open(std::string_view name, const Attributes& attributes = {}) {
    StartTag(name, attributes);
    out_ += ">\r\n";
    open_.emplace_back(name);
    return *this;
  }
  XmlText& Close() {
    Indent(open_.size() - 1);
    out_ += "</" + open_.back() + ">\r\n";
    open_.pop_back();
    return *this;
  }
  // <name d:type="type">text</name>, also for an empty text.
  XmlText& Value(std::string_view name, std::string_view type, std::string_view text) {
    Attributes a;
    if (!type.empty()) a.emplace_back("d:type", type);
    return Leaf(name, a, text);
  }
  XmlText& Text(std::string_view name, std::string_view text) {
    return Value(name, "cDeltaString", text);
  }
  XmlText& Bool(std::string_view name, bool value) { return Value(name, "bool", value ? "1" : "0"); }
  XmlText& Integer(std::string_view name, std::string_view type, long long value) {
    return Value(name, type, std::to_string(value));
  }
  // A float as the simulator writes it: its bytes as hex and its text form.
  // The value is stored as a single; the encoding holds it widened to a double.
  XmlText& Float(std::string_view name, double value) {
    const double stored = static_cast<float>(value);
    uint64_t bits = 0;
    std::memcpy(&bits, &stored, sizeof bits);
    std::string hex;
    char byte[3];
    for (int i = 0; i < 8; ++i) {
      std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xff));
      hex += byte;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", stored);
    return Leaf(name, {{"d:type", "sFloat32"}, {"d:alt_encoding", hex}, {"d:precision", "string"}},
                text);
  }
  XmlText& Empty(std::string_view name) { return Leaf(name, {}, ""); }
  XmlText& Leaf(std::string_view name, const Attributes& attributes, std::string_view text) {
    StartTag(name, attributes);
    if (text.empty() && attributes.empty()) {  // only an element with nothing at all is <X/>
      out_ += "/>\r\n";
    } else {
      out_ += '>';
      Escape(text);
      out_ += "</";
      out_ += name;
      out_ += ">\r\n";
    }
    return *this;
  }
  const std::string& Done() {
    while (!open_.empty()) Close();
    return out_;
  }

 private:
  void Indent(std::size_t depth) { out_.append(depth, '\t'); }
  void StartTag(std::string_view name, const Attributes& attributes) {
    Indent(open_.size());
    out_ += '<';
    out_ += name;
    for (const auto& [key, value] : attributes) {
      out_ += ' ' + key + "=\"";
      Escape(value);
      out_ += '"';
    }
  }
  void Escape(std::string_view text) {
    for (char c : text) {
      if (c == '&') out_ += "&amp;";
      else if (c == '<') out_ += "&lt;";
      else if (c == '>') out_ += "&gt;";
      else if (c == '"') out_ += "&quot;";
      else out_ += c;
    }
  }

  std::string out_;
  std::vector<std::string> open_;
};

// ---- stable numbers and identities ----------------------------------------------------

inline uint64_t Mix(uint64_t x) {  // splitmix64
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

struct Guid {
  std::string text;  // lower case, 8-4-4-4-12
  uint64_t low = 0, high = 0;
};

// The GUID's 16 bytes are `low` then `high`, each little-endian, as the simulator stores
// the two halves of a UUID.
inline Guid MakeGuid(uint64_t seed) {
  Guid g;
  g.low = Mix(seed * 2 + 1);
  g.high = Mix(seed * 2 + 2);
  unsigned char b[16];
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<unsigned char>(g.low >> (8 * i));
    b[8 + i] = static_cast<unsigned char>(g.high >> (8 * i));
  }
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3], b[2],
                b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  g.text = text;
  return g;
}

inline uint64_t Hash(std::string_view text) {  // FNV-1a: the same on every system
  uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return h;
}

inline long long EntityId(uint64_t seed) { return 100000000 + static_cast<long long>(Mix(seed) % 900000000); }

// ---- shared pieces of simulator XML ----------------------------------------------------

inline void Localised(XmlText& x, std::string_view element, std::string_view english,
               std::string_view french, std::string_view key) {
  x.Open(element).Open("Localisation-cUserLocalisedString");
  x.Text("English", english).Text("French", french).Text("Italian", "").Text("German", "");
  x.Text("Spanish", "").Text("Dutch", "").Text("Polish", "").Text("Russian", "");
  x.Empty("Other");
  x.Text("Key", key);
  x.Close().Close();
}

inline void GuidElement(XmlText& x, std::string_view element, const Guid& g) {
  x.Open(element).Open("cGUID").Open("UUID");
  x.Value("e", "sUInt64", std::to_string(g.low)).Value("e", "sUInt64", std::to_string(g.high));
  x.Close().Text("DevString", g.text).Close().Close();
}

struct BlueprintRef {
  std::string provider, product, path;  // path relative to the product, ending in ".xml"
};

inline void BlueprintSetId(XmlText& x, const std::string& provider, const std::string& product,
                    const Attributes& attributes = {}) {
  x.Open("iBlueprintLibrary-cBlueprintSetID", attributes);
  x.Text("Provider", provider).Text("Product", product);
  x.Close();
}

inline void AbsoluteBlueprintId(XmlText& x, std::string_view element, const BlueprintRef& ref) {
  x.Open(element).Open("iBlueprintLibrary-cAbsoluteBlueprintID").Open("BlueprintSetID");
  BlueprintSetId(x, ref.provider, ref.product);
  x.Close().Text("BlueprintID", ref.path).Close().Close();
}

// What a route's properties carry in the simulator's own files besides its names: its
// weather and terrain, map projection, infrastructure flag and route template. The route
// tools take a properties file that converts to fewer than 1000 bytes for one not in the
// simulator's format, so every demo route ends its properties with these.
inline void RouteSettings(XmlText& x, double latitude = 52.5, double longitude = -1.25) {
  AbsoluteBlueprintId(x, "WeatherBlueprint", {"Kuju", "RailSimulator", "Environment\\Weather\\DemoWeather.xml"});
  AbsoluteBlueprintId(x, "TerrainBlueprint", {"Kuju", "RailSimulator", "Environment\\Terrain\\DemoTerrain.xml"});
  x.Open("MapProjection").Open("cUTMMapProjection");
  x.Float("OriginLatitude", latitude).Float("OriginLongitude", longitude);
  x.Close().Close();
  x.Bool("InfrastructureModified", false);
  AbsoluteBlueprintId(x, "BlueprintID", {"Kuju", "RailSimulator", "RouteTemplates\\DemoTemplate\\RouteTemplate.xml"});
}

// ---- the writer -----------------------------------------------------------------------

inline std::string Native(std::string_view internalRelative) {
  std::string s(internalRelative);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

inline std::string WithoutExtension(const std::string& path) { return path.substr(0, path.rfind('.')); }

inline std::string FolderOf(const std::string& path) {
  const auto p = path.rfind('\\');
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

inline std::string NameOf(const std::string& path) {
  const auto p = path.rfind('\\');
  return p == std::string::npos ? path : path.substr(p + 1);
}

class Writer {
 public:
  explicit Writer(fs::path root) : root_(std::move(root)) {}

  // Writes bytes at a path relative to the root given with "\" separators.
  void Bytes(std::string_view relative, std::string_view bytes) {
    const fs::path p = root_ / Native(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + p.string());
    ++files;
  }
  void Binary(std::string_view relative, const std::string& xml) {
    try {
      Bytes(relative, serz::Encode(xml));
    } catch (const serz::FormatError& e) {
      throw std::runtime_error("generated XML cannot be encoded: " + std::string(relative) + ": " + e.what());
    }
  }
  void Archive(std::string_view relative,
               const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path p = root_ / Native(relative);
    fs::create_directories(p.parent_path());
    int error = 0;
    zip_t* zip = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("cannot create " + p.string());
    for (const auto& [name, bytes] : entries) {
      zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
      if (!src || zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
        if (src) zip_source_free(src);
        zip_discard(zip);
        throw std::runtime_error("cannot add " + name + " to " + p.string());
      }
    }
    if (zip_close(zip) != 0) {
      zip_discard(zip);
      throw std::runtime_error("cannot write " + p.string());
    }
    ++files;
  }

  std::size_t files = 0;

 private:
  fs::path root_;
};

// ---- names ---------------------------------------------------------------------------

const char* const kProviders[] = {"Kuju", "Brightline", "Harrowgate", "Norrland", "Ashvale",
                                  "Coldmere", "Westerby", "Fenwick"};
const char* const kProducts[] = {"RailSimulator", "ClassicDiesels", "FreightPack", "CountryLines",
                                 "ElectricsPack", "SceneryPack", "HeritageStock", "CommuterSet"};
const char* const kLocos[] = {"Class66", "Class47", "Class37", "Class90", "Class20", "Class08"};
const char* const kWagons[] = {"HTA", "MGR", "Mk3TS", "TEA", "FEA", "Mk2FO"};
const char* const kScenery[] = {"House01", "OakTree", "SignalBox", "Barn", "Platform", "Fence"};

template <std::size_t N>
inline std::string Pick(const char* const (&names)[N], std::size_t i) {
  std::string name = names[i % N];
  if (i >= N) name += std::to_string(i / N + 1);
  return name;
}

inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline std::string TileName(int x, int z) {
  char name[32];
  std::snprintf(name, sizeof name, "%+07d%+07d.bin", x, z);
  return name;
}

}  // namespace demo
