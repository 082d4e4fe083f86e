/*
 * Finds what a route names of an asset pack and which of the pack's files are left over, using
 * plain text searches instead of an XML parser. PreloadPairs and NamedBlueprints read names from
 * the route's properties, ProductFiles walks a pack's folder, and UnusedFiles takes the used set
 * away from such a list while keeping its order. The functions share no state; the caller carries
 * results from one to the next. File paths are compared without regard to letter case, provider
 * and product names exactly.
 */
#include "routetools/PackUsage.h"

#include <cstring>
#include <deque>

#include "foundation/ElementText.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "routetools/RouteClone.h"
#include "routetools/RouteText.h"

namespace packusage {

std::vector<std::pair<std::string, std::string>> PreloadPairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::size_t marker = text.find("<RBlueprintSetPreLoad>");
  if (marker == std::string::npos) return pairs;
  std::size_t start = marker;
  while (start < text.size()) {
    const std::size_t p = text.find("<Provider ", start);
    if (p == std::string::npos) break;
    // GetDetail counts positions from 1 and find from 0, so a match at 20 is passed as 21. It
    // moves pos forward, and a pos of 0 or less ends the walk with the pairs found so far. The 10
    // added below is the length of "</Product>".
    int32_t pos = static_cast<int32_t>(p) + 1;
    std::string provider, product;
    routetext::GetDetail(text, pos, "Provider", provider);
    if (pos <= 0) break;
    routetext::GetDetail(text, pos, "Product", product);
    if (pos <= 0) break;
    pairs.emplace_back(provider, product);
    // Past the product's closing tag; the next pair starts after it.
    start = static_cast<std::size_t>(pos - 1) + 10;
  }
  return pairs;
}

namespace {

// The text of the first element `tag` (the name followed by a blank or ">") in
// text[from, to); false when there is none or it does not close before `to`.
bool ElementIn(const std::string& text, std::size_t from, std::size_t to, const std::string& tag, std::string& value) {
  const std::string open = "<" + tag;
  for (std::size_t at = text.find(open, from); at != std::string::npos && at < to; at = text.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    // Without this test "<Product" would also match a longer name such as "<ProductList>".
    if (after >= to || (text[after] != '>' && text[after] != ' ')) continue;
    const std::size_t gt = text.find('>', after);
    const std::size_t close = gt == std::string::npos ? gt : text.find("</" + tag + ">", gt);
    // The bound keeps an unclosed element from taking its value out of the next block.
    if (close == std::string::npos || close >= to) return false;
    // For "<Provider>Kuju</Provider>" at 0, gt is 9 and close is 14, so the slice starts at 10 and
    // is 14 - 9 - 1 = 4 long.
    value = elementtext::StoredSlice(text, gt + 1, close - gt - 1);
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> NamedBlueprints(const std::string& text, const std::string& provider,
                                         const std::string& product) {
  static const std::string kOpen = "<iBlueprintLibrary-cAbsoluteBlueprintID>";
  static const std::string kClose = "</iBlueprintLibrary-cAbsoluteBlueprintID>";
  std::vector<std::string> ids;
  for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at + kOpen.size())) {
    const std::size_t end = text.find(kClose, at);
    if (end == std::string::npos) break;
    std::string p, q, id;
    // A block lacking one of the elements is passed over, and an identifier named twice is listed
    // twice.
    if (ElementIn(text, at, end, "Provider", p) && ElementIn(text, at, end, "Product", q) &&
        ElementIn(text, at, end, "BlueprintID", id) && p == provider && q == product && !id.empty())
      ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> ProductFiles(const std::string& folder) {
  // Nobody sets this flag, so the walk runs to its end.
  const work::StopFlag never{false};
  return ProductFiles(folder, never);
}

std::vector<std::string> ProductFiles(const std::string& folder, const work::StopFlag& stop) {
  std::vector<std::string> files;
  struct Queued {
    std::string folder;  // internal
    // Built from names as the file system lists them, so opening a subfolder needs no conversion
    // back from the internal form.
    std::string native;
  };
  std::deque<Queued> queue;
  queue.push_back({folder, paths::ToNative(folder).string()});
  // Taking from the front and adding at the back gives the level-by-level order.
  while (!queue.empty() && !stop) {
    const Queued current = std::move(queue.front());
    queue.pop_front();
    fileops::FolderListing listing(current.native);
    if (!listing.IsOpen()) continue;
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      // Following these entries would queue the same folders endlessly.
      if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
      bool isFolder = kind == fileops::EntryKind::Folder;
      bool isFile = kind == fileops::EntryKind::File;
      if (kind == fileops::EntryKind::Link || kind == fileops::EntryKind::Unknown) {
        // A link counts as the file it names; a linked folder is not entered, so the
        // list never reaches outside the pack or runs round a loop.
        fileops::EntryFacts facts;
        if (!listing.Facts(n, facts)) continue;
        isFile = !facts.folder && !facts.special;
        // A link to a folder sets neither flag and so drops out; a folder the listing could not
        // classify is still entered.
        isFolder = kind == fileops::EntryKind::Unknown && facts.folder;
      }
      const std::string path = paths::Join(current.folder, fileops::NameFromNative(n));
      if (isFile) files.push_back(path);
      else if (isFolder) queue.push_back({path, current.native + "/" + n});
    }
  }
  return files;
}

// Must fold letter case exactly as Contains does, or lookups would miss.
void UsedSet::Add(const std::string& path) { paths_.insert(cp1252::Upper(path)); }

bool UsedSet::Contains(const std::string& path) const { return paths_.count(cp1252::Upper(path)) != 0; }

bool PlainPackName(const std::string& provider, const std::string& product) {
  return paths::IsPlainName(provider) && paths::IsPlainName(product);
}

std::string DeleteLine(const std::string& path) {
  // The row shows the path as it is; the batch file written from the list quotes it
  // for its line (frmListRS::BatchDeleteLine).
  if (!batch::QuotedPath(path)) return {};
  return "DEL \"" + path + "\"";
}

UnusedList UnusedFiles(const std::vector<std::string>& files, const UsedSet& used, bool asBatch) {
  UnusedList out;
  for (const std::string& f : files) {
    if (used.Contains(f)) continue;
    if (!asBatch) {
      out.rows.push_back(f);
      continue;
    }
    std::string line = DeleteLine(f);
    // Empty means the path was refused; a real line is never empty, as it starts with DEL.
    if (line.empty()) out.leftOut.push_back(f);
    else out.rows.push_back(std::move(line));
  }
  return out;
}

bool RouteFolderDeletable(const std::string& folderName) { return paths::IsPlainName(folderName); }

}  // namespace packusage
