#pragma once
// The text rules of the route check, with no widget: how a shape's texture reference
// becomes candidate files (the "..\" depth, the folder-name rule, the seasonal codes),
// the line-by-line reading of converted shapes and cross sections, the decal and
// terrain names, the distinct asset list and the safe report name. RouteCheck converts
// the files, tests what exists and shows the lists.
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace routescan {

// The number of leading "..\" of a reference, the longest run of five tested first; a
// reference with none keeps `depth`.
int CheckAliasDepth(const std::string& reference, int depth);

// Removes a "[xx]" seasonal code from `reference` (the four characters from the first
// "[") and returns the two characters after "["; empty when there is none.
std::string TakeSeasonCode(std::string& reference);

// The folder a reference of the shape `shapePath` is read from (ending in "\"). A
// reference starting "..\" loses its leading run; one to two levels go up the shape's
// folder; three to five look for the reference's first folder name in the shape's
// folder (letter case ignored) and take what lies before it, else go up that many
// levels. An empty result stands for the shape's own folder.
std::string ReferencePrefix(const std::string& shapePath, std::string& reference);

// The candidate texture files of a resolved reference for a seasonal code ("00", "08",
// "09", "0c", "0d"; any other code or none gives the base file alone).
std::vector<std::string> TextureCandidates(const std::string& prefix, const std::string& reference,
                                           const std::string& code);

// The references in the blocks of a converted shape (`open` "<TextureByName", close
// "</TextureByName", letter case ignored) or cross section ("<Texture>", "</Texture>",
// case counting), read line by line up to the line holding "<d:blob". Each is the text
// between a line's first ">" and the "<" after it. A block ends at its closing line or
// at a line without "<e".
std::vector<std::string> ReadTextureReferences(std::istream& lines, const std::string& open, const std::string& close,
                                               bool ignoreCase);

// The <TextureID> value of a decal's XML; false when the text holds none.
bool ReadDecalTexture(const std::string& xml, std::string& reference);

// The terrain blueprint a route's properties name; false without <TerrainBlueprint>.
struct TerrainBlueprint {
  std::string provider, product, blueprintId;
};
bool ReadTerrainBlueprint(const std::string& routeProperties, TerrainBlueprint& out);

// The five base texture names of every "<cMixTexDescriptor" (letter case ignored), in
// order (base, spring, summer, autumn, winter; empty ones left out). A descriptor that
// lacks one of the five names ends the list there.
std::vector<std::string> ReadTerrainTextureNames(const std::string& terrainXml);

// The distinct asset list: sorted ignoring letter case, repeats removed only when equal
// letter for letter; empty entries dropped.
std::vector<std::string> DistinctPaths(std::vector<std::string> paths);
// The same of paths kept elsewhere (read where they are; only the distinct ones copied).
std::vector<std::string> DistinctPathsOf(const std::vector<std::string_view>& paths);

// A route's display name as a file name inside Reports: characters a Windows file name
// cannot hold (\ / : * ? " < > | and control characters) become "-", and a name of dots
// or blanks only becomes "-", so the name never leaves the Reports folder.
std::string SafeReportName(const std::string& displayName);

}  // namespace routescan
