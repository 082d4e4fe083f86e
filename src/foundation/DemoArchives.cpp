// The demo folder's archives for the archive tools: an asset pack holding an entry of
// every kind the archive manager shows (blueprint, geometry, texture, XML, proxy XML)
// and some it only extracts, in folders, with folder entries and one name stored with
// "\" separators as 7-Zip on Linux writes it.
#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DemoFolder.h"
#include "platform/SerzCodec.h"

namespace fs = std::filesystem;

namespace demo {

namespace {

std::string Xml(const std::string& root, const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
         " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\" d:id=\"11\">\r\n"
         "\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n</" + root + ">\r\n";
}

// Writes a zip archive: (name, bytes) pairs; a name ending with "/" is a folder entry.
void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  fs::create_directories(file.parent_path());
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("cannot create " + file.string());
  for (const auto& [name, bytes] : entries) {
    zip_int64_t added = -1;
    if (!name.empty() && name.back() == '/') {
      added = zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
      added = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
      if (added < 0 && src) zip_source_free(src);
    }
    if (added < 0) {
      zip_discard(zip);
      throw std::runtime_error("cannot add " + name + " to " + file.string());
    }
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace

std::size_t WriteArchiveCases(const fs::path& root) {
  const std::string kit = "RailVehicles/Electric/DemoUnit/";
  WriteZip(root / "Assets" / "Demo" / "ArchiveKit" / "ArchiveKit.ap",
           {
               {"RailVehicles/", ""},
               {kit, ""},
               {kit + "Engine/", ""},
               {kit + "Engine/DemoUnit.bin", serz::Encode(Xml("cBlueprintLoader", "Demo unit blueprint"))},
               {kit + "Engine/DemoUnit.GeoPcDx", serz::Encode(Xml("cHcRGeometry", "Demo unit geometry"))},
               {kit + "Engine/Textures/DemoUnit_Body.TgPcDx", serz::Encode(Xml("cTextureLoader", "Demo unit texture"))},
               {kit + "Engine/DemoUnit.proxyxml", Xml("cProxyLoader", "Demo unit proxy")},
               {kit + "Engine/Sounds/DemoUnit_Horn.wav", "RIFF....WAVEfmt "},
               {"RailVehicles\\Electric\\DemoUnit\\Engine\\DemoUnit_Notes.xml", Xml("cNotes", "Stored with backslashes")},
               {"Readme.txt", "The archive kit: one entry of each kind, in folders.\r\n"},
           });
  return 1;
}

}  // namespace demo
