/*
 * Turns the geometry identifier and shape XML of a scenery asset into what its clone needs:
 * texture files to copy, a new identifier and batch copy lines. ShapeOf comes first, since
 * FindTextures resolves names against its folder and path, and its marker tail goes back into
 * NewGeometryId. The functions share no state; failure shows as an empty result or a missing
 * entry.
 */
#include "assets/ReskinClone.h"

#include <algorithm>

#include "assets/BlueprintFieldEdits.h"
#include "assets/StockTextEdits.h"
#include "assets/TextureListers.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"

namespace assets::reskin {

std::optional<Shape> ShapeOf(const std::string& geometryId, const std::string& assetsFolder) {
  const size_t bracket = geometryId.find('[');
  if (bracket == std::string::npos) return std::nullopt;
  // Cuts the four characters from the bracket, so A\[00]g gives A\g; the min keeps substr from
  // throwing when fewer follow.
  const std::string name = geometryId.substr(0, bracket) + geometryId.substr(std::min(bracket + 4, geometryId.size()));
  if (name.empty() || name.back() == '\\' || !KeyIsPlain(name)) return std::nullopt;
  Shape s;
  s.markerTail = geometryId.substr(bracket);
  s.path = paths::Join(assetsFolder, name + ".GeoPcDx");
  s.folder = s.path.substr(0, s.path.rfind('\\') + 1);
  const size_t slash = name.rfind('\\');
  s.stem = slash == std::string::npos ? name : name.substr(slash + 1);
  return s;
}

std::vector<std::string> TextureNames(const std::string& shapeXml) {
  std::vector<std::string> names;
  // Tags are sought in the lowered copy but values cut from the original, so both must keep the
  // same offsets.
  const std::string lower = cp1252::Lower(shapeXml);
  for (size_t block = lower.find("<texturebyname"); block != std::string::npos;
       block = lower.find("<texturebyname", block + 1)) {
    size_t end = lower.find("</texturebyname", block);
    if (end == std::string::npos) end = lower.size();
    for (size_t e = lower.find("<e", block); e != std::string::npos && e < end; e = lower.find("<e", e + 2)) {
      // Only a space or ">" may follow, so a longer tag name such as "<entry" is passed over.
      if (e + 2 >= lower.size() || (lower[e + 2] != ' ' && lower[e + 2] != '>')) continue;
      const size_t gt = shapeXml.find('>', e);
      if (gt == std::string::npos || shapeXml[gt - 1] == '/') continue;
      const size_t lt = shapeXml.find('<', gt + 1);
      names.push_back(elementtext::StoredSlice(shapeXml, gt + 1, (lt == std::string::npos ? shapeXml.size() : lt) - gt - 1));
    }
  }
  return names;
}

Textures FindTextures(const std::string& shapeXml, const Shape& shape) {
  Textures t;
  for (const std::string& name : TextureNames(shapeXml)) {
    std::string path = ResolveTexturePath(name, shape.folder, shape.path);
    if (!FileExists(path)) {
      path = ResolveTexturePath(XmlTextShown(name), shape.folder, shape.path);
      if (!FileExists(path)) {
        t.missing.push_back(path);
        continue;
      }
    }
    t.found.push_back(path);
    // Variant endings replace the extension: walls.TgPcDx is tested as walls_Wi.tgpcdx, and so on.
    // A texture named twice is listed twice.
    const std::string base = path.substr(0, path.rfind('.'));
    for (const Variant& v : kVariants)
      if (FileExists(base + v.tested)) t.found.push_back(base + v.listed);
  }
  return t;
}

std::string NewGeometryId(const std::string& folder, const std::string& assetsFolder, const std::string& markerTail) {
  const std::string prefix = cp1252::Lower(assetsFolder) + "\\";
  // The prefix's final "\" keeps a sibling such as Assets2 out; the size test refuses the Assets
  // folder itself.
  if (folder.size() <= prefix.size() || cp1252::Lower(folder.substr(0, prefix.size())) != prefix) return {};
  return TypedTextForXml(folder.substr(prefix.size())) + "\\" + markerTail;
}

std::optional<std::string> CopyLine(const std::string& from, const std::string& to) {
  const std::optional<std::string> a = batch::QuotedPath(from);
  const std::optional<std::string> b = batch::QuotedPath(to);
  if (!a || !b) return std::nullopt;
  return "Copy " + *a + " " + *b + "\r\n";
}

}  // namespace assets::reskin
