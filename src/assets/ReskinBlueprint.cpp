/*
 * Finds the textures that belong to one asset's geometry and produces the texts for a reskin of
 * it: the filled blueprint template, the new texture reference and the related file names.
 * ScanOwnTextures reads the geometry's XML and checks the disk, while the other functions only
 * work on the strings they are given. They share no state, so the caller carries results from one
 * to the next.
 */
#include "assets/ReskinBlueprint.h"

#include <string_view>

#include "assets/BlueprintFieldEdits.h"
#include "assets/ReskinClone.h"
#include "assets/TextureListers.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"

namespace assets::reskinbp {
namespace {

constexpr size_t npos = std::string::npos;

// `needle` in `text` from `from` on, without regard to case.
size_t Find(const std::string& text, std::string_view needle, size_t from = 0) {
  // The needle is lowered once and the text character by character, so the position returned is
  // valid in the unchanged text.
  const std::string lowerNeedle = cp1252::Lower(needle);
  for (size_t at = from; at + lowerNeedle.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < lowerNeedle.size() && cp1252::ToLower(static_cast<unsigned char>(text[at + i])) ==
                                         static_cast<unsigned char>(lowerNeedle[i]))
      ++i;
    if (i == lowerNeedle.size()) return at;
  }
  return npos;
}

bool Has(const std::string& text, std::string_view needle) { return Find(text, needle) != npos; }

// A texture the asset shares with others: in a "Common" folder below Assets, or one of
// the number textures.
bool Shared(const std::string& path) {
  const size_t assets = Find(path, "\\Assets");
  return (assets != npos && Find(path, "Common", assets) != npos) || Has(path, "numbers");
}

}  // namespace

OwnTextures ScanOwnTextures(const std::string& geometryXml, const std::string& geometryFolder,
                            const std::string& geometryPath) {
  OwnTextures found;
  size_t at = Find(geometryXml, "<TextureByName>");
  if (at == npos) return found;
  // The blank in "<e " keeps longer tag names such as "<Element" from matching.
  while ((at = Find(geometryXml, "<e ", at)) != npos) {
    const size_t gt = geometryXml.find('>', at);
    if (gt == npos) break;
    const size_t lt = geometryXml.find('<', gt + 1);
    const std::string name = elementtext::StoredSlice(geometryXml, gt + 1, (lt == npos ? geometryXml.size() : lt) - gt - 1);
    at = lt == npos ? geometryXml.size() : lt;
    if (name.empty() || Has(name, "common")) continue;

    std::string path = ResolveTexturePath(name, geometryFolder, geometryPath);
    if (!FileExists(path)) {
      // The name is tried as stored first, then with its XML escapes turned back into characters.
      // Only when both fail is the second path noted as missing, and the scan goes on.
      path = ResolveTexturePath(XmlTextShown(name), geometryFolder, geometryPath);
      if (!FileExists(path)) {
        found.missing.push_back(path);
        continue;
      }
    }
    if (Shared(path)) continue;
    if (!found.list.empty()) {
      // The texture named again by another material is still the one texture.
      if (cp1252::Lower(path) == cp1252::Lower(found.list.front())) continue;
      // A second texture of its own ends the scan at once, so `list` then holds just the first
      // texture with its variants, and `missing` only what was met so far.
      found.moreThanOne = true;
      return found;
    }
    found.list.push_back(path);
    const std::string base = path.substr(0, path.rfind('.'));
    // The name tested on disk and the name listed can differ, so the list may hold a name that was
    // not itself checked.
    for (const reskin::Variant& v : reskin::kVariants)
      if (FileExists(base + v.tested)) found.list.push_back(base + v.listed);
  }
  return found;
}

std::string FillTemplate(const std::string& templateText, const Values& values) {
  const std::pair<const char*, std::string> placeholders[] = {
      {"aaaaaa", values.fileName},
      {"bbbbbb", values.internalName},
      {"cccccc", values.internalName},
      {"dddddd", "e" + values.category},
      {"eeeeee", values.provider},
      {"ffffff", values.product},
      {"gggggg", values.path},
      {"hhhhhh", values.identifier},
      {"iiiiii", values.textureStem},
      {"jjjjjj", values.newTexture},
  };
  std::string out;
  out.reserve(templateText.size() + 256);
  size_t from = 0;
  // Each round takes the placeholder nearest to `from` and copies the text before it. Filled
  // values are never searched again, so a product name containing "bbbbbb" stays as typed, which
  // replacing one placeholder after another would not ensure.
  for (;;) {
    size_t next = npos;
    const std::string* value = nullptr;
    for (const auto& [placeholder, text] : placeholders) {
      const size_t at = Find(templateText, placeholder, from);
      if (at < next) next = at, value = &text;
    }
    if (next == npos) break;
    out.append(templateText, from, next - from);
    out += TypedTextForXml(*value);
    // Each placeholder is six characters long; one of another length would need its own step here.
    from = next + 6;
  }
  out.append(templateText, from, npos);
  return out;
}

std::string NewTextureReference(const std::string& folder, const std::string& assetsFolder,
                                const std::string& textureStem) {
  const std::string prefix = cp1252::Lower(assetsFolder) + "\\";
  // The "\" in the prefix keeps a folder such as "AssetsOld" out. With assets "C:\R\Assets",
  // folder "C:\R\Assets\P\Tex" and stem "Body" the result is "P\Tex\[00]Body"; the Assets folder
  // itself or one outside it gives empty.
  if (folder.size() <= prefix.size() || cp1252::Lower(folder.substr(0, prefix.size())) != prefix) return {};
  return folder.substr(prefix.size()) + "\\[00]" + textureStem;
}

std::string XmlPath(const std::string& path) {
  // Swaps the last three characters without looking for a dot: "Body.bin" becomes "Body.xml".
  return path.size() < 3 ? "xml" : path.substr(0, path.size() - 3) + "xml";
}

std::string TextureStem(const std::string& texturePath) {
  const std::string name = paths::NameOf(texturePath);
  // Cuts a fixed seven characters, so an 11-character name keeps its first four and a name of
  // seven or fewer gives empty.
  return name.size() <= 7 ? std::string() : name.substr(0, name.size() - 7);
}

}  // namespace assets::reskinbp
