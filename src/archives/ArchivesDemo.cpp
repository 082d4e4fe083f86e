// The demo folder's archive for the archive tools: an asset pack holding an entry of
// every kind the archive manager shows (blueprint, geometry, texture, XML, proxy XML)
// and some it only extracts, in folders, with folder entries and one name stored with
// "\" separators as 7-Zip on Linux writes it.
#include <string>
#include <utility>
#include <vector>

#include "demo/DemoWriter.h"
#include "platform/SerzCodec.h"

namespace demo {

namespace {

std::string Named(std::string_view root, std::string_view name) {
  XmlText x;
  x.Root(root).Text("Name", name);
  return x.Done();
}

std::size_t WriteArchiveCases(const fs::path& root) {
  Writer w(root);
  const std::string kit = "RailVehicles/Electric/DemoUnit/";
  w.Archive("Assets\\Demo\\ArchiveKit\\ArchiveKit.ap",
            {
                {"RailVehicles/", ""},
                {kit, ""},
                {kit + "Engine/", ""},
                {kit + "Engine/DemoUnit.bin", serz::Encode(Named("cBlueprintLoader", "Demo unit blueprint"))},
                {kit + "Engine/DemoUnit.GeoPcDx", serz::Encode(Named("cHcRGeometry", "Demo unit geometry"))},
                {kit + "Engine/Textures/DemoUnit_Body.TgPcDx",
                 serz::Encode(Named("cTextureLoader", "Demo unit texture"))},
                {kit + "Engine/DemoUnit.proxyxml", Named("cProxyLoader", "Demo unit proxy")},
                {kit + "Engine/Sounds/DemoUnit_Horn.wav", "RIFF....WAVEfmt "},
                {"RailVehicles\\Electric\\DemoUnit\\Engine\\DemoUnit_Notes.xml",
                 Named("cNotes", "Stored with backslashes")},
                {"Readme.txt", "The archive kit: one entry of each kind, in folders.\r\n"},
            });
  return 0;  // no route
}

const Cases kArchives{70, [](const fs::path& root) { return WriteArchiveCases(root); }};

}  // namespace

}  // namespace demo
