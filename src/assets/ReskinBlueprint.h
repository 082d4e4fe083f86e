#pragma once
// The rules of "Clone for Reskin Blueprint": the one texture of the asset's own that
// its geometry uses (with the variants lying beside it), the template's placeholders
// and the reference to the reskin's copy of the texture. Paths are internal (Windows
// form, "\" separated); only ScanOwnTextures looks at files.
#include <string>
#include <vector>

namespace assets::reskinbp {

// What the scan of a geometry's texture names found.
struct OwnTextures {
  // The texture of the asset's own, then each variant found beside it (its ending as
  // the copy list writes it: "_WI" for a file found as "_Wi").
  std::vector<std::string> list;
  // Textures named but found neither as named nor with the name decoded (XmlTextShown).
  std::vector<std::string> missing;
  // A second texture of the asset's own is named (the variants' files too): a reskin
  // blueprint replaces one texture only.
  bool moreThanOne = false;
};
// Every "e" element from the first "<TextureByName>" to the end of the geometry's XML
// names a texture, resolved against the geometry's folder (assets::ResolveTexturePath).
// Names holding "common", empty names, and textures the asset shares (a folder
// "Common" below Assets, a path holding "numbers") are passed over; the same texture
// named again counts once.
OwnTextures ScanOwnTextures(const std::string& geometryXml, const std::string& geometryFolder,
                            const std::string& geometryPath);

// The values the template's placeholders take, as element text.
struct Values {
  std::string fileName{};      // aaaaaa: the new file name, without extension
  std::string internalName{};  // bbbbbb and cccccc
  std::string category{};      // dddddd becomes "e" and the category
  std::string provider{};      // eeeeee
  std::string product{};       // ffffff
  std::string path{};          // gggggg: the source's path in its product, "xml" for its last three characters
  std::string identifier{};    // hhhhhh: a new nine-digit identifier
  std::string textureStem{};   // iiiiii: the texture's file name without ".TgPcDx"
  std::string newTexture{};    // jjjjjj: see NewTextureReference
};
// The template with each placeholder (any letter case) replaced by its value, written
// as element text ("&", "<", ">" as character references). One pass from left to right:
// a value is never searched for the placeholders after it.
std::string FillTemplate(const std::string& templateText, const Values& values);

// The reskin's texture as the blueprint names it: the new folder (without a final "\")
// below the Assets folder, "\[00]" and the texture stem. Empty when the folder does
// not lie below the Assets folder.
std::string NewTextureReference(const std::string& folder, const std::string& assetsFolder,
                                const std::string& textureStem);

// The source's path in its product with "xml" for its last three characters
// (Scenery\hut.bin gives Scenery\hut.xml).
std::string XmlPath(const std::string& path);

// The texture's file name without its last seven characters (".TgPcDx").
std::string TextureStem(const std::string& texturePath);

}  // namespace assets::reskinbp
