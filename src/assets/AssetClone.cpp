/*
 * Turns the path of a source blueprint and the folder a user typed into the names a clone needs,
 * then rewrites the blueprint's XML to match. SourceOf yields the old names, NewRelative and Upper
 * the new ones, and the two pairs go together into RepointReferences or RepointOwnReferences,
 * which edit the XML in place and return a count. Refusal answers with a message instead of
 * throwing, and MakeCloneFolder is where a folder gets created. Nothing is kept between calls, so
 * a caller passes the results along itself.
 */
#include "assets/AssetClone.h"

#include <string_view>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"

namespace assets::clones {
namespace {

// Empty names are kept: "A\\B" gives "A", "", "B", and a trailing "\" gives a last "". Refusal
// needs them so that its check of each name sees them.
std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('\\', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

std::string Before(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
std::string After(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when `path` is `folder` or lies inside it, letter case aside.
bool AtOrInside(const std::string& path, const std::string& folder) {
  const std::string p = cp1252::Lower(path), f = cp1252::Lower(folder);
  // The "\" test keeps a sibling such as Assets2 from counting as inside Assets. The size test
  // comes first so that p[f.size()] exists.
  return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '\\');
}

// Replaces every `from` in `value`, letter case aside, left to right; with `wholeNames`
// only where it stands as whole folder names (a "\", a "]" or the value's start before
// it, a "\" or the value's end after it).
int ReplaceIn(std::string& value, const std::string& from, const std::string& to, bool wholeNames) {
  // An empty `from` would match everywhere without moving `i`, and the loop would never end.
  if (from.empty()) return 0;
  const std::string lowerFrom = cp1252::Lower(from);
  std::string out;
  int count = 0;
  size_t i = 0;
  while (i < value.size()) {
    const bool match = value.size() - i >= from.size() && cp1252::Lower(value.substr(i, from.size())) == lowerFrom;
    // Looked at only after a match, so the character after it lies within the value.
    const bool whole = match && (!wholeNames ||
                                 ((i == 0 || value[i - 1] == '\\' || value[i - 1] == ']') &&
                                  (i + from.size() == value.size() || value[i + from.size()] == '\\')));
    if (match && whole) {
      out += to;
      // Steps over the match in the old text. What went into `out` is not searched again, so a
      // `to` that contains `from` cannot repeat.
      i += from.size();
      ++count;
    } else {
      out += value[i++];
    }
  }
  if (count > 0) value = out;
  return count;
}

}  // namespace

// Peels one level at a time off the end of the path. It expects at least two folders above the
// file; with fewer, Before returns "" and the old relative begins with "\".
Source SourceOf(Kind kind, const std::string& blueprintPath) {
  Source s;
  s.blueprintFolder = Before(blueprintPath);
  s.blueprintFolderName = After(s.blueprintFolder);
  s.vehicleFolder = Before(s.blueprintFolder);
  const std::string upperName = After(s.vehicleFolder);
  s.oldRelative = upperName + "\\" + s.blueprintFolderName;
  s.oldUpper = "\\" + upperName + "\\";
  s.copied = kind == Kind::Asset ? s.blueprintFolder : s.vehicleFolder;
  s.offered = kind == Kind::Asset ? s.vehicleFolder : Before(s.vehicleFolder);
  return s;
}

// The rolling-stock clone keeps the blueprint folder's name, as TargetFolder does, because the
// folder copied is the one above it. For an asset the typed folder takes that folder's place, so
// the name is not used.
std::string NewRelative(Kind kind, const std::string& typedFolder, const std::string& blueprintFolderName) {
  if (kind == Kind::RollingStock) return After(typedFolder) + "\\" + blueprintFolderName;
  return After(Before(typedFolder)) + "\\" + After(typedFolder);
}

// A relative without "\" is taken whole, as find then gives npos: "E" gives "\E\".
std::string Upper(const std::string& relative) { return "\\" + relative.substr(0, relative.find('\\')) + "\\"; }

std::string WithoutTrailingSlash(const std::string& typedFolder) {
  if (!typedFolder.empty() && typedFolder.back() == '\\') return typedFolder.substr(0, typedFolder.size() - 1);
  return typedFolder;
}

bool MakeCloneFolder(const std::string& folder, bool everyMissingLevel, const std::string& module) {
  return MakeCloneFolder(folder, everyMissingLevel, [&module](const RuntimeError& e) { ReportError(module, e); });
}

// False means the folder was already there, not that something failed. True is returned even after
// a failure went to `report`, so it does not prove that the folder now exists.
bool MakeCloneFolder(const std::string& folder, bool everyMissingLevel,
                     const std::function<void(const RuntimeError&)>& report) {
  if (paths::InternalPath(folder).IsFolder()) return false;
  if (everyMissingLevel) {
    MakeFolderPath(folder);
  } else if (!paths::InternalPath(folder).CreateFolder()) {
    report(RuntimeError(errnum::kPathNotFound));
  }
  return true;
}

std::string TargetFolder(Kind kind, const std::string& folder, const std::string& blueprintFolderName) {
  return kind == Kind::Asset ? folder : paths::Join(folder, blueprintFolderName);
}

std::string ProductFolderOf(const std::string& folder, const std::string& assetsFolder) {
  // The size test shuts out the assets folder itself, where the substr below would start past the
  // end and throw.
  if (!AtOrInside(folder, assetsFolder) || folder.size() <= assetsFolder.size()) return {};
  const std::vector<std::string> parts = Parts(folder.substr(assetsFolder.size() + 1));
  if (parts.size() < 2) return {};
  return paths::Join(paths::Join(assetsFolder, parts[0]), parts[1]);
}

std::string Refusal(const std::string& fileName, const std::string& typedFolder, const std::string& copiedFolder,
                    const std::string& assetsFolder) {
  if (!paths::IsPlainName(fileName))
    return "\"" + fileName +
           "\" cannot be the clone's file name: give one plain file name, without a folder or any of the "
           "characters \\ / : * ? \" < > |.";
  const std::string folder = WithoutTrailingSlash(typedFolder);
  bool plain = AtOrInside(folder, assetsFolder) && folder.size() > assetsFolder.size();
  if (plain) {
    const std::vector<std::string> parts = Parts(folder.substr(assetsFolder.size() + 1));
    // Provider and product are both required: below the assets folder, "P" alone is refused and
    // "P\Q\X" goes on to the check of its names.
    plain = parts.size() >= 2;
    for (const std::string& part : parts) plain = plain && paths::IsPlainFileName(part);
  }
  if (!plain)
    return "The clone's folder must lie inside a product folder below\r\n" + paths::DisplayText(assetsFolder) +
           "\r\nand name each of its folders plainly (no \"..\", no empty name):\r\n" + paths::DisplayText(typedFolder);
  // Otherwise the copy would be writing into the very folder it reads from.
  if (AtOrInside(folder, copiedFolder))
    return "The clone's folder cannot be the folder it is copied from, nor lie inside it:\r\n" +
           paths::DisplayText(copiedFolder);
  if (!paths::BatchPathText(folder))
    return "The clone's folder cannot be written into the copy's batch file (it holds a quote or a line break).";
  return {};
}

int RepointReferences(std::string& xml, const std::string& oldRelative, const std::string& newRelative,
                      const std::string& oldUpper, const std::string& newUpper) {
  int count = 0;
  std::string out;
  out.reserve(xml.size() + 64);
  size_t i = 0;
  while (i < xml.size()) {
    const size_t open = xml.find('<', i);
    const size_t end = open == std::string::npos ? xml.size() : open;
    // Text before a tag is an element value (or the blanks between elements); a tag,
    // its attributes included, is copied as it is.
    std::string value = xml.substr(i, end - i);
    // The old names from SourceOf both contain a "\", so a value without one cannot match.
    if (value.find('\\') != std::string::npos) {
      count += ReplaceIn(value, oldRelative, newRelative, true);
      count += ReplaceIn(value, oldUpper, newUpper, false);  // its own "\" bound it
      // A folder typed with a trailing "\" gives a relative such as "D\", which turns "B\C\x" into
      // "D\\x"; this makes it "D\x". These replacements are counted too, so the count can exceed
      // the references changed.
      count += ReplaceIn(value, "\\\\", "\\", false);
    }
    out += value;
    if (open == std::string::npos) break;
    const size_t close = xml.find('>', open);
    // A tag that is never closed is copied through to the end of the text.
    const size_t tagEnd = close == std::string::npos ? xml.size() : close + 1;
    out.append(xml, open, tagEnd - open);
    i = tagEnd;
  }
  if (count > 0) xml = std::move(out);
  return count;
}

}  // namespace assets::clones

namespace assets::clones {

// Two passes are needed because a value may stand before the BlueprintSetID that decides whose it
// is. `xml` stays unchanged until the end, since the first pass records offsets into it.
int RepointOwnReferences(std::string& xml, const std::string& provider, const std::string& product,
                         const std::string& oldRelative, const std::string& newRelative, const std::string& oldUpper,
                         const std::string& newUpper) {
  // One pass finds the elements, which reference each BlueprintSetID names (its parent
  // element, the one that also holds the BlueprintID) and the values that hold a "\";
  // the second re-points the values whose nearest naming reference is this product's,
  // or that lie in none.
  struct Element {
    std::string name;
    // An index into `elements`, -1 at the top level. Indices stay valid as the vector grows, where
    // pointers would not.
    int parent = -1;
    std::string provider, product;
    bool names = false;  // a reference naming a provider and product
  };
  struct Value {
    size_t start = 0, end = 0;
    int element = -1;
  };
  std::vector<Element> elements;
  // The stack of elements not yet closed, innermost last, as indices into `elements`.
  std::vector<int> open;
  std::vector<Value> values;
  size_t i = 0;
  while (i < xml.size()) {
    const size_t lt = xml.find('<', i);
    const size_t end = lt == std::string::npos ? xml.size() : lt;
    if (end > i && !open.empty()) {
      const int at = open.back();
      const std::string_view text(xml.data() + i, end - i);
      if (text.find('\\') != std::string_view::npos) values.push_back({i, end, at});
      const bool isProvider = cp1252::EqualsNoCase(elements[at].name, "Provider");
      if (isProvider || cp1252::EqualsNoCase(elements[at].name, "Product")) {
        // Climbs from the innermost open element to the nearest BlueprintSetID and stores the name
        // on that element's parent, so that a BlueprintID beside the set finds it through its own
        // parent.
        for (size_t k = open.size(); k-- > 0;) {
          if (!cp1252::EqualsNoCase(elements[open[k]].name, "BlueprintSetID")) continue;
          if (const int owner = elements[open[k]].parent; owner >= 0) {
            std::string name = XmlTextShown(text);
            (isProvider ? elements[owner].provider : elements[owner].product) = std::move(name);
            // Set as soon as either name is read; the other stays empty until its own element
            // comes, and both must match in the second pass.
            elements[owner].names = true;
          }
          break;
        }
      }
    }
    if (lt == std::string::npos) break;
    const size_t gt = xml.find('>', lt);
    // An unfinished tag ends the scan, but the values gathered so far are still handled.
    if (gt == std::string::npos) break;
    const char first = lt + 1 < xml.size() ? xml[lt + 1] : '>';
    if (first == '/') {
      // Closes the innermost element without comparing names, so the parents are right only when
      // the tags are properly nested.
      if (!open.empty()) open.pop_back();
    } else if (first != '?' && first != '!' && xml[gt - 1] != '/') {
      size_t nameEnd = lt + 1;
      while (nameEnd < gt && xml[nameEnd] != ' ' && xml[nameEnd] != '\t' && xml[nameEnd] != '\r' &&
             xml[nameEnd] != '\n')
        ++nameEnd;
      elements.push_back({xml.substr(lt + 1, nameEnd - lt - 1), open.empty() ? -1 : open.back(), {}, {}, false});
      open.push_back(static_cast<int>(elements.size()) - 1);
    }
    i = gt + 1;
  }

  int count = 0;
  std::string out;
  size_t copied = 0;
  for (const Value& v : values) {
    int e = v.element;
    while (e >= 0 && !elements[e].names) e = elements[e].parent;
    // With no naming element above it, `e` is -1 and the value counts as the blueprint's own.
    if (e >= 0 && !(cp1252::EqualsNoCase(elements[e].provider, provider) &&
                    cp1252::EqualsNoCase(elements[e].product, product)))
      continue;
    std::string value = xml.substr(v.start, v.end - v.start);
    int changed = ReplaceIn(value, oldRelative, newRelative, true);
    changed += ReplaceIn(value, oldUpper, newUpper, false);  // its own "\" bound it
    changed += ReplaceIn(value, "\\\\", "\\", false);
    if (changed == 0) continue;
    // Copies the untouched text since the last changed value. The values are in document order, so
    // `copied` never lies beyond `v.start`.
    out.append(xml, copied, v.start - copied);
    out += value;
    copied = v.end;
    count += changed;
  }
  if (count > 0) {
    // Adds what follows the last changed value; without it the document would be cut off there.
    out.append(xml, copied, std::string::npos);
    xml = std::move(out);
  }
  return count;
}

}  // namespace assets::clones
