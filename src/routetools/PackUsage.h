#pragma once
// What a route takes from one asset pack (Assets\<provider>\<product>) and what it leaves:
// the provider and product pairs a route's properties preload, every file under a pack's
// folder, and the pack's files that are not in a list of used files, plain or as "DEL "
// lines for a batch file. No widget is touched; the route window's commands
// (RouteWindowPacks.cpp) show the results.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Worker.h"

namespace packusage {

// The provider and product of every "<Provider " element after the route's
// "<RBlueprintSetPreLoad>", up to the end of the text, in text order. A text without that
// marker declares no pairs.
std::vector<std::pair<std::string, std::string>> PreloadPairs(const std::string& routeProperties);

// The blueprint identifiers of the pack `provider`/`product` (letter case counting, as the
// tile scan compares them) that a text names whole: every
// "<iBlueprintLibrary-cAbsoluteBlueprintID>" block whose own Provider, Product and
// BlueprintID elements are there, in text order. The route's properties name so its
// terrain, its weather and its template: files the route uses though no tile places them.
std::vector<std::string> NamedBlueprints(const std::string& text, const std::string& provider,
                                         const std::string& product);

// Every file below `folder` (internal form), breadth first: the folder's own files, then
// those of its subfolders level by level, each folder's files in the order the file system
// lists them. Links to folders are not followed. A missing folder gives no files. With
// `stop`, the walk ends between two folders once it is set, keeping what it found.
std::vector<std::string> ProductFiles(const std::string& folder);
std::vector<std::string> ProductFiles(const std::string& folder, const work::StopFlag& stop);

// The used list as a set of upper-cased paths, so a file is looked up once whatever the
// letter case of either side.
class UsedSet {
 public:
  void Add(const std::string& path);
  bool Contains(const std::string& path) const;
  std::size_t Size() const { return paths_.size(); }

 private:
  std::unordered_set<std::string> paths_;
};

// True when provider and product are plain names (paths::IsPlainName), so the pack
// folder is one folder two levels below Assets.
bool PlainPackName(const std::string& provider, const std::string& product);

// The pack's files that are not used, in the order given. With `asBatch` each becomes
// DEL "<path>" (quoted, so blanks and "&" name exactly that file); a path that holds a
// double quote, a "%" or a line break cannot be written safely and goes to `leftOut`
// instead.
struct UnusedList {
  std::vector<std::string> rows;
  std::vector<std::string> leftOut;
};
UnusedList UnusedFiles(const std::vector<std::string>& files, const UsedSet& used, bool asBatch);

// The "DEL" row for one file, or "" when the path holds what no batch line can carry (a
// double quote, a line break, NUL).
std::string DeleteLine(const std::string& path);

// True when `folderName` may name a route folder directly under Content\Routes: one plain
// name (paths::IsPlainName).
bool RouteFolderDeletable(const std::string& folderName);

}  // namespace packusage
