#pragma once
// The reskin packager's two walks, without widgets (they run on a worker): the base
// folder's files listed by name, and the reskin's copy in the package thinned out — every
// reskin file whose bytes equal its base file's (same name, letter case ignored; first
// such file of the base walk) is deleted from the package and gets an InstallMe.bat line
// that makes it again from the user's own base file at install time.
//
// Walk order: a folder's files, then its subfolders, each by name with letter case
// ignored (the order the folder lists show).
#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

// One file of the reskin's base tree: its name and its folder below the Assets folder.
struct BaseFile {
  std::string name;
  std::string folder;
  bool operator==(const BaseFile&) const = default;
};

namespace packaging {

// A failure met on the way, for the central error reporter.
struct WalkFailure {
  std::string procedure;
  int number = 0;
  std::string description;
};

// The base folder's tree: every file's name and its folder below `assetsRoot`, in walk
// order, and the first entry of each case-folded name.
struct BaseTree {
  std::vector<BaseFile> files;
  std::unordered_map<std::string, size_t> firstByName;
};
BaseTree ListBaseTree(const std::string& baseFolder, const std::string& assetsRoot, const std::atomic<bool>& stop,
                      std::vector<WalkFailure>& failures);

struct ReskinWalk {
  std::string reskin;        // the reskin folder (internal path)
  std::string assetsRoot;    // <SimulatorPath>\Assets
  std::string packageAssets; // <package>\<simulator folder's name>\Assets: the reskin's copy lies below it
};
struct ReskinResult {
  std::string copyLines;            // the InstallMe.bat lines, each ending in CR LF
  std::vector<std::string> dropped;  // reskin files taken out of the package (internal paths)
  std::vector<std::string> kept;     // equal files kept because no batch line can name them
};
// Mirrors every folder of the reskin tree below `packageAssets` (empty ones too), and
// takes out the unchanged files. A file is unchanged only when its size, its CRC-32 and
// then its bytes equal the base file's, so a checksum collision never loses a change.
// "Description.html" and "image.png" always stay.
ReskinResult DropUnchanged(const ReskinWalk& walk, const BaseTree& base, const std::atomic<bool>& stop,
                           std::vector<WalkFailure>& failures);

// True when the two files hold the same bytes (both there and readable).
bool SameBytes(const std::string& a, const std::string& b);

}  // namespace packaging
