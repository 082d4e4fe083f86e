#include "routetools/PackUsage.h"

#include <cstring>
#include <deque>

#include "platform/BatchRunner.h"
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

std::vector<std::string> ProductFiles(const std::string& folder) {
  const work::StopFlag never{false};
  return ProductFiles(folder, never);
}

std::vector<std::string> ProductFiles(const std::string& folder, const work::StopFlag& stop) {
  std::vector<std::string> files;
  struct Queued {
    std::string folder;  // internal
    std::string native;
  };
  std::deque<Queued> queue;
  queue.push_back({folder, paths::ToNative(folder).string()});
  while (!queue.empty() && !stop) {
    const Queued current = std::move(queue.front());
    queue.pop_front();
    fileops::FolderListing listing(current.native);
    if (!listing.IsOpen()) continue;
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
      bool isFolder = kind == fileops::EntryKind::Folder;
      bool isFile = kind == fileops::EntryKind::File;
      if (kind == fileops::EntryKind::Link || kind == fileops::EntryKind::Unknown) {
        // A link counts as the file it names; a linked folder is not entered, so the
        // list never reaches outside the pack or runs round a loop.
        fileops::EntryFacts facts;
        if (!listing.Facts(n, facts)) continue;
        isFile = !facts.folder && !facts.special;
        isFolder = kind == fileops::EntryKind::Unknown && facts.folder;
      }
      const std::string path = paths::Join(current.folder, fileops::NameFromNative(n));
      if (isFile) files.push_back(path);
      else if (isFolder) queue.push_back({path, current.native + "/" + n});
    }
  }
  return files;
}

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
    if (line.empty()) out.leftOut.push_back(f);
    else out.rows.push_back(std::move(line));
  }
  return out;
}

bool RouteFolderDeletable(const std::string& folderName) { return paths::IsPlainName(folderName); }

}  // namespace packusage
