#pragma once
// The asset editor's texture listers: they read the XML form of a geometry file
// (.GeoPcDx, already converted into the work folder by the caller), resolve every texture
// its materials name against the geometry's own folder and write one full .TgPcDx path
// per mention, in file order. One line scan with three outputs:
//   CheckTexture         every texture into ReportText; a missing one with its path
//                        decoded from the simulator's text form
//   CheckMissingTexture  into ReportText only the textures missing also when decoded,
//                        each with " Called by " and CurrentFile
//   ShowTexture          every texture, as named, into the caller's listing; its scan
//                        also ends at the first "<d:blob" line
// The geometry folder may be given with or without its final "\". An XML file that
// cannot be opened is reported once (module "frmAssets") and nothing is written.
// The window's busy pointer and event pumping around a call are the caller's.
#include <string>
#include <string_view>

namespace assets {

void CheckTexture(const std::string& xmlPath, const std::string& geometryFolder,
                  const std::string& geometryPath);
void CheckMissingTexture(const std::string& xmlPath, const std::string& geometryFolder,
                         const std::string& geometryPath);
void ShowTexture(const std::string& xmlPath, const std::string& geometryFolder,
                 const std::string& geometryPath, std::string& listing);

// The full path of a texture named in a geometry: its four-character "[" tag removed,
// its leading "..\" steps climbed from the geometry folder (three or more anchored on
// the name's first folder where the geometry folder holds it), one "\" before the name
// and ".TgPcDx" after it.
std::string ResolveTexturePath(std::string_view name, std::string_view geometryFolder,
                               std::string_view geometryPath);

}  // namespace assets
