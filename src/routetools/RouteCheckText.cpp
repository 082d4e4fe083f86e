/*
 * Turns text already in memory or on a stream into what the route check needs: texture references,
 * the file names to try for them, terrain names, sorted path lists and a usable report name. No
 * function here opens a file. For a shape's texture, TakeSeasonCode and ReferencePrefix both
 * shorten the reference in place, and TextureCandidates then joins prefix, shortened reference and
 * season suffix, so it must come last. The XML readers share ValueAt, which moves a position
 * forward from one element to the next.
 */
#include "routetools/RouteCheckText.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "foundation/ElementText.h"
#include "platform/Cp1252.h"

namespace routescan {

namespace {

bool Holds(const std::string& line, const std::string& what, bool ignoreCase) {
  return ignoreCase ? cp1252::Lower(line).find(cp1252::Lower(what)) != std::string::npos : line.find(what) != std::string::npos;
}

// The value of the first `<tag` at or after `from`: the text after the ">" that ends its
// opening tag up to the next "</tag". `next` becomes the index of that closing text;
// false (nothing moved) when the element is not complete there.
bool ValueAt(const std::string& text, std::size_t from, const std::string& tag, std::string& value,
             std::size_t& next) {
  // The name is searched without its ">", so an opening tag with attributes matches too.
  const std::size_t open = text.find("<" + tag, from);
  if (open == std::string::npos) return false;
  const std::size_t gt = text.find('>', open);
  if (gt == std::string::npos) return false;
  const std::size_t close = text.find("</" + tag, gt);
  if (close == std::string::npos) return false;
  value = elementtext::StoredSlice(text, gt + 1, close - gt - 1);
  // `from` is a copy, so callers may pass one variable as both `from` and `next` to read elements
  // in sequence.
  next = close;
  return true;
}

}  // namespace

// Tries the longest run first, because "..\..\" also begins with "..\". Six or more steps count as
// five; with none, the caller's `depth` comes back.
int CheckAliasDepth(const std::string& reference, int depth) {
  for (int n = 5; n >= 1; --n) {
    std::string run;
    for (int i = 0; i < n; ++i) run += "..\\";
    if (reference.rfind(run, 0) == 0) return n;
  }
  return depth;
}

// Cuts four characters from the first "[": "brick[09]" gives "09" and leaves "brick". Without a
// "[" the reference stays as it is and the code is empty.
std::string TakeSeasonCode(std::string& reference) {
  const std::size_t b = reference.find('[');
  if (b == std::string::npos) return {};
  const std::string code = reference.substr(b + 1, 2);
  // The size test keeps substr from throwing when the text ends inside the brackets.
  reference = reference.substr(0, b) + (b + 4 < reference.size() ? reference.substr(b + 4) : std::string());
  return code;
}

std::string ReferencePrefix(const std::string& shapePath, std::string& reference) {
  const std::size_t last = shapePath.rfind('\\');
  const std::string folder = last == std::string::npos ? std::string() : shapePath.substr(0, last + 1);
  std::string prefix = folder;
  if (reference.rfind("..\\", 0) == 0) {
    const int depth = CheckAliasDepth(reference, 0);
    reference = reference.substr(static_cast<std::size_t>(3 * depth));
    bool named = false;
    // From three steps up, the reference's first folder is looked for in the shape's own path,
    // ignoring case. Shape folder "Assets\P\Q\Scenery\" with "..\..\..\Q\t" gives the prefix
    // "Assets\P\" and the reference "Q\t".
    if (depth >= 3) {
      const std::size_t slash = reference.find('\\');
      const std::string first = slash == std::string::npos ? std::string() : reference.substr(0, slash + 1);
      const std::size_t at = first.empty() ? std::string::npos : cp1252::Lower(folder).find(cp1252::Lower(first));
      if (at != std::string::npos) {
        prefix = folder.substr(0, at);
        named = true;
      }
    }
    if (!named) {
      // Up `depth` folders from the shape's own folder.
      std::size_t q = last;
      // At index 0 the climb must end: q - 1 would wrap round and search the whole path again. For
      // "A\B\C\s.x" and one step, q goes from 5 to 3 and the prefix is "A\B\".
      for (int i = 0; i < depth && q != std::string::npos; ++i) q = q == 0 ? std::string::npos : shapePath.rfind('\\', q - 1);
      prefix = q == std::string::npos ? std::string() : folder.substr(0, q + 1);
    }
  }
  // A climb past the top of the path leaves the prefix empty, and the shape's own folder is used
  // instead.
  return prefix.empty() ? folder : prefix;
}

std::vector<std::string> TextureCandidates(const std::string& prefix, const std::string& reference,
                                           const std::string& code) {
  // The plain name comes first for every code, and is the only one for a code not listed, an empty
  // one included. Code "09" with "wall" gives wall, wall_SP and wall_WI, each with the extension.
  std::vector<std::string> suffixes{""};
  if (code == "08") suffixes = {"", "_WI"};
  else if (code == "09") suffixes = {"", "_SP", "_WI"};
  else if (code == "0c") suffixes = {"", "_AU", "_WI"};
  else if (code == "0d") suffixes = {"", "_SP", "_AU", "_WI"};
  std::vector<std::string> out;
  for (const std::string& s : suffixes) out.push_back(prefix + reference + s + ".TgPcDx");
  return out;
}

// Reads line by line: the line holding `open` only starts a block, and each following "<e" line
// gives one reference. The block ends at `close` or at the first line without "<e"; later blocks
// are read too.
std::vector<std::string> ReadTextureReferences(std::istream& lines, const std::string& open, const std::string& close,
                                               bool ignoreCase) {
  std::vector<std::string> refs;
  std::string line;
  bool inBlock = false;
  while (std::getline(lines, line)) {
    // getline removes only the LF; a CR left behind would end up in a value that has no "<" after
    // it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Holds(line, "<d:blob", true)) break;
    if (!inBlock) {
      if (Holds(line, open, ignoreCase)) inBlock = true;
      continue;
    }
    if (Holds(line, close, ignoreCase) || !Holds(line, "<e", ignoreCase)) {
      inBlock = false;
      continue;
    }
    const std::size_t gt = line.find('>');
    if (gt == std::string::npos) {
      // An entry line without ">" still adds an empty reference, so callers must expect empty
      // strings.
      refs.emplace_back();
      continue;
    }
    const std::size_t lt = line.find('<', gt + 1);
    refs.push_back(elementtext::StoredSlice(line, gt + 1, lt == std::string::npos ? std::string::npos : lt - gt - 1));
  }
  return refs;
}

bool ReadDecalTexture(const std::string& xml, std::string& reference) {
  std::size_t next = 0;
  return ValueAt(xml, 0, "TextureID", reference, next);
}

bool ReadTerrainBlueprint(const std::string& routeProperties, TerrainBlueprint& out) {
  const std::size_t at = routeProperties.find("<TerrainBlueprint>");
  if (at == std::string::npos) return false;
  std::size_t pos = at;
  // Each search starts where the last value ended, so the three elements must come in this order.
  // On false, the fields read before the gap are already overwritten.
  for (std::string* field : {&out.provider, &out.product, &out.blueprintId}) {
    static const char* const kTags[] = {"Provider", "Product", "BlueprintID"};
    const char* tag = kTags[field == &out.provider ? 0 : field == &out.product ? 1 : 2];
    if (!ValueAt(routeProperties, pos, tag, *field, pos)) return false;
  }
  return true;
}

std::vector<std::string> ReadTerrainTextureNames(const std::string& terrainXml) {
  static const char* const kNames[] = {"BaseTextureName", "BaseSpringTextureName", "BaseSummerTextureName",
                                       "BaseAutumnTextureName", "BaseWinterTextureName"};
  // Used only to find where descriptors start; its offsets are applied to the original text, so
  // folding must not change the length.
  const std::string lower = cp1252::Lower(terrainXml);
  std::vector<std::string> out;
  std::size_t pos = lower.find("<cmixtexdescriptor");
  while (pos != std::string::npos) {
    const std::size_t end = lower.find("<cmixtexdescriptor", pos + 1);
    // The descriptor's own text: a name missing from it is never taken from the next one.
    const std::string own = elementtext::StoredSlice(terrainXml, pos, end == std::string::npos ? std::string::npos : end - pos);
    std::size_t at = 0;
    std::vector<std::string> names;
    for (const char* tag : kNames) {
      std::string value;
      // All five elements must be present, in the order of kNames, though they may be empty. An
      // incomplete descriptor ends the reading: its own names are dropped, those of earlier
      // descriptors are returned.
      if (!ValueAt(own, at, tag, value, at)) return out;
      if (!value.empty()) names.push_back(value);
    }
    out.insert(out.end(), names.begin(), names.end());
    pos = end;
  }
  return out;
}

// Repeats are dropped by exact spelling, so paths differing only in case both stay, side by side:
// "b", "A", "", "b", "a" gives "A", "a", "b". The viewed strings must outlive the call; the result
// holds copies.
std::vector<std::string> DistinctPathsOf(const std::vector<std::string_view>& paths) {
  // A route names the same few hundred blueprints tens of thousands of times: the
  // repeats go first, looked at where they are kept, then each distinct path's sort key
  // is folded once and only the distinct paths are copied.
  std::unordered_set<std::string_view> seen;
  std::vector<std::pair<std::string, std::string_view>> keyed;  // (key, path)
  for (const std::string_view p : paths)
    if (!p.empty() && seen.insert(p).second) keyed.emplace_back(cp1252::Lower(std::string(p)), p);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> out;
  out.reserve(keyed.size());
  for (const auto& [key, path] : keyed) out.emplace_back(path);
  return out;
}

std::vector<std::string> DistinctPaths(std::vector<std::string> paths) {
  // The views point into `paths`, which lives until this function returns.
  return DistinctPathsOf(std::vector<std::string_view>(paths.begin(), paths.end()));
}

std::string SafeReportName(const std::string& displayName) {
  std::string out = displayName;
  for (char& c : out) {
    // Unsigned, since a cp1252 letter above 127 could be negative as a plain char and pass for a
    // control character.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || std::string("\\/:*?\"<>|").find(c) != std::string::npos) c = '-';
  }
  // An empty name, or one of only dots and spaces such as "..", becomes "-".
  if (out.find_first_not_of(". ") == std::string::npos) out = "-";
  return out;
}

}  // namespace routescan
