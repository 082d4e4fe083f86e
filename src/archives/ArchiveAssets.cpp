/*
 * Decides by text alone which archive entries are listed and turns extracted files into
 * tab-separated grid rows. An entry name is tested first by extension and then by folder and
 * words; provider and product are cut from the path after its last "Assets\" and reach the row
 * builders in a RowKey. The functions keep no state: the running number and the category filter
 * belong to the caller and are changed through references, so the order of the calls sets the
 * numbering.
 */
#include "archives/ArchiveAssets.h"

#include <algorithm>

#include "assets/AssetScan.h"
#include "platform/Cp1252.h"
#include "platform/VbHelpers.h"

namespace archives {
namespace {

// An empty word counts as not held, whatever the search itself would answer for it.
bool Holds(const std::string& text, const std::string& word) {
  return !word.empty() && vb::InStr(1, text, word, vb::Compare::Text) > 0;
}

// The start (0-based) of the text after the last "Assets\" (letter case aside), or npos.
size_t AfterLastAssets(const std::string& path) {
  // The position found in the lowered copy is used on the original text, so lowering must leave
  // every byte in its place.
  const std::string lower = cp1252::Lower(path);
  const size_t at = lower.rfind("assets\\");
  return at == std::string::npos ? at : at + 7;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) row += '\t';
    row += fields[i];
  }
  return row;
}

}  // namespace

// 7 becomes " 7" and -3 stays "-3".
std::string Spaced(long value) { return value >= 0 ? " " + std::to_string(value) : std::to_string(value); }

std::string FilterExtension(const std::string& filterText) {
  return filterText.size() > 2 ? filterText.substr(2) : std::string();
}

std::string EntryExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

bool PassesRollingStockFilter(const std::string& name) {
  // The asset list's words, and "bogie" in every spelling besides "Bogies" and "Bogeys".
  return assets::InDefaultRollingStockFolder(name) && !assets::HoldsExcludedWord(name, false) &&
         !Holds(name, "bogie");
}

bool ListsEntry(const std::string& name, const std::string& filterExtension, bool rollingStockOnly) {
  // The extension is tested first, so an entry below "Interactive\" needs the right one too.
  if (!cp1252::EqualsNoCase(EntryExtension(name), filterExtension)) return false;
  if (Holds(name, "Interactive\\")) return true;
  return !rollingStockOnly || PassesRollingStockFilter(name);
}

ProviderProduct FromListedFolder(const std::string& folder) {
  ProviderProduct p;
  // The added "\" lets a folder that itself ends in "Assets" match. For "C:\Assets" the start is
  // then 10, past the folder's 9 characters, and the next test returns before substr could throw.
  const size_t start = AfterLastAssets(folder + "\\");
  if (start == std::string::npos || start >= folder.size()) return p;
  const std::string rest = folder.substr(start);
  const size_t slash = rest.find('\\');
  p.provider = rest.substr(0, slash);
  if (slash != std::string::npos) p.product = rest.substr(slash + 1);
  return p;
}

ProviderProduct FromArchivePath(const std::string& archivePath) {
  ProviderProduct p;
  const size_t start = AfterLastAssets(archivePath);
  if (start == std::string::npos) return p;
  const std::string rest = archivePath.substr(start);
  const size_t slash = rest.find('\\');
  p.provider = rest.substr(0, slash);
  if (slash == std::string::npos) return p;
  const std::string after = rest.substr(slash + 1);
  // "Assets\P\Q\x.ap" gives the product "Q"; "Assets\P\x.ap" has no further "\", so its product is
  // "x.ap".
  p.product = after.substr(0, after.find('\\'));
  return p;
}

std::string EntryPathFor(const std::string& fileName, const std::vector<std::string>& extractedNames) {
  std::string path;
  for (const std::string& name : extractedNames) {
    const size_t slash = name.rfind('\\');
    const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    // The loop goes on after a hit, which is how the last of several equal file names wins.
    if (cp1252::EqualsNoCase(bare, fileName)) path = name;
  }
  return path;
}

std::string EntryPathAt(const std::string& relativePath, const std::vector<std::string>& extractedNames) {
  const auto normal = [](std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    while (!text.empty() && text.front() == '\\') text.erase(0, 1);
    return cp1252::Lower(text);
  };
  const std::string wanted = normal(relativePath);
  // Walking backwards lets the last match win, as in EntryPathFor. The entry is returned in its
  // own spelling, not in the normalised one.
  for (auto name = extractedNames.rbegin(); name != extractedNames.rend(); ++name)
    if (!name->empty() && normal(*name) == wanted) return *name;
  const size_t slash = relativePath.find_last_of("\\/");
  return EntryPathFor(slash == std::string::npos ? relativePath : relativePath.substr(slash + 1), extractedNames);
}

std::string ThreeFieldRow(const RowKey& key) { return Join({key.provider, key.product, key.entryPath}); }

std::string OtherFileRow(const RowKey& key, int32_t& matchCounter) {
  // The number is raised before it is written: a caller's 4 gives a row ending in " 5".
  ++matchCounter;
  return Join({key.provider, key.product, key.entryPath, "", "", "", "", Spaced(matchCounter)});
}

// The tests run from the XML to the finished row, and each return before the counter's step leaves
// the running number as it was.
std::string BlueprintRow(const std::string& xml, const RowKey& key, const std::string& language,
                         std::string& categoryFilter, int32_t& matchCounter) {
  if (xml.empty()) return {};
  std::string name;
  assets::GetName(xml, name, language);
  if (name == "No Name") return {};
  // Commas are dropped from the shown name: "Wagon, red" becomes "Wagon red".
  std::string shown;
  for (char c : name)
    if (c != ',') shown += c;

  const std::string blueprintClass = assets::BlueprintClass(xml);
  assets::Classification c = assets::Classify(xml);
  // A Category element with nothing in it marks no usable blueprint here.
  if (vb::InStr(1, xml, "<Category", vb::Compare::Text) > 0 && c.category.empty()) return {};
  // The caller's own filter is rewritten, so its later calls already compare with "Freight Wagon".
  // An empty filter lets every category through.
  if (cp1252::EqualsNoCase(categoryFilter, "Freight")) categoryFilter = "Freight Wagon";
  if (!categoryFilter.empty() && !cp1252::EqualsNoCase(categoryFilter, c.category)) return {};
  if (c.inScene.empty()) c.inScene = "No";

  ++matchCounter;
  const std::string row = Join({key.provider, key.product, key.entryPath, shown, c.inScene, c.category,
                                blueprintClass, Spaced(matchCounter)});
  // The whole joined row is searched, not just the entry path. The number is already used up by
  // now: if row 7 is dropped here, the next one carries 8 and the grid shows a gap.
  if (Holds(row, "\\Simulation")) return {};  // simulation blueprints are parts of another
  return row;
}

std::string IndexLine(const std::string& archivePath) {
  const size_t slash = archivePath.rfind('\\');
  if (slash == std::string::npos) return "," + archivePath + "\r\n";
  return archivePath.substr(0, slash) + "," + archivePath.substr(slash + 1) + "\r\n";
}

}  // namespace archives
