#pragma once
// The rules of "Clone Scenery for ReSkinning": the shape a scenery blueprint names, the
// textures that shape uses (with the variants lying beside them), the clone's new
// geometry identifier and its do_clone.bat. Paths are internal (Windows form, "\"
// separated); only FindTextures looks at files.
#include <optional>
#include <string>
#include <vector>

namespace assets::reskin {

// What a geometry identifier such as P\Q\A\B\[00]g gives.
struct Shape {
  std::string markerTail;  // [00]g: the identifier from its first "["
  std::string path;        // <Assets>\P\Q\A\B\g.GeoPcDx (the four characters from "[" removed)
  std::string folder;      // <Assets>\P\Q\A\B\ (with its final "\")
  std::string stem;        // g
};
// Nothing when the identifier holds no "[" or, without its marker, is not a plain
// path below the Assets folder (a "..", a drive, an empty part).
std::optional<Shape> ShapeOf(const std::string& geometryId, const std::string& assetsFolder);

// The texture names of a shape's XML: the values of the "e" elements inside each
// TextureByName element, in the order they stand (as written, entities included).
std::vector<std::string> TextureNames(const std::string& shapeXml);

// The files beside a texture that go with it: the ending tested, and the ending written
// into the copy list (the file system ignores case).
struct Variant {
  const char* tested;
  const char* listed;
};
inline constexpr Variant kVariants[] = {
    {"_Wi.tgpcdx", "_WI.tgpcdx"}, {"_sm.tgpcdx", "_sm.tgpcdx"},       {"_nm.tgpcdx", "_nm.tgpcdx"},
    {"_nmc.tgpcdx", "_nmc.tgpcdx"}, {"_night.tgpcdx", "_night.tgpcdx"}, {"night.tgpcdx", "night.tgpcdx"},
};

struct Textures {
  std::vector<std::string> found;    // each texture found, its variants right after it
  std::vector<std::string> missing;  // textures found neither as named nor decoded
};
// Resolves each texture name against the shape's folder (assets::ResolveTexturePath);
// a texture not found as named is tried with its name decoded from the simulator's text
// form (XmlTextShown: entities such as "&amp;", letters in any script), and is found or
// missing under that decoded path.
Textures FindTextures(const std::string& shapeXml, const Shape& shape);

// The clone's geometry identifier as element text: the clone's folder (given without a
// final "\") below the Assets folder, written as element text ("&" as "&amp;"), "\" and
// the marker tail as the blueprint held it (P\Q\A\N and [00]g give P\Q\A\N\[00]g);
// empty when the folder is not below the Assets folder.
std::string NewGeometryId(const std::string& folder, const std::string& assetsFolder, const std::string& markerTail);

// One line of do_clone.bat copying `from` to `to` (CR LF ended); nothing when a path
// cannot stand in a batch line (a quote, a line break).
std::optional<std::string> CopyLine(const std::string& from, const std::string& to);

}  // namespace assets::reskin
