/*
 * Walks a folder tree for archives, keeps those below the simulator's Assets or Content folder,
 * and notes whether each is already unpacked. FindArchives sets up the scanner and its callback;
 * for each file JudgeFoundArchive decides from the path and asks a FolderProbe for the folders
 * beside it. Kept files are appended to the shared list at FoundArchiveCount. RenameSplitVolumes
 * stands apart and renumbers the parts of a split archive.
 */
#include "archives/ArchiveFinder.h"

#include <cstdio>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/FolderListing.h"
#include "platform/InternalPath.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

namespace archives {

void UseFileScanSettings(cScanPath& scanner, const std::string& filter) {
  scanner.SetArchive(true);
  scanner.SetCompressed(true);
  scanner.SetNormal(true);
  scanner.SetHidden(false);
  scanner.SetReadOnly(false);
  scanner.SetSystem(false);
  scanner.SetFilter(filter);
}

namespace {

bool Contains(const std::string& upperText, const char* upperWord) {
  return upperText.find(upperWord) != std::string::npos;
}

}  // namespace

FinderVerdict JudgeFoundArchive(const std::string& path, const std::string& simulatorPath,
                                const FinderFilters& filters,
                                const std::function<bool(const std::string&)>& folderExists) {
  FinderVerdict verdict;
  if (path.empty()) return verdict;
  std::string root = simulatorPath;
  while (!root.empty() && root.back() == '\\') root.pop_back();
  // The length test comes first, so the character after the root can be read. That character must
  // be "\": with the root "C:\Sim", a file in "C:\Simulator" is not taken for one below it.
  if (root.empty() || path.size() <= root.size() + 1 || path[root.size()] != '\\' ||
      !cp1252::EqualsNoCase(path.substr(0, root.size()), root))
    return verdict;
  // The cut keeps the leading "\", so "\ASSETS\" also matches directly below the root.
  const std::string below = cp1252::Upper(path.substr(root.size()));  // "\ASSETS\…"
  const bool underAssets = Contains(below, "\\ASSETS\\");
  if (!underAssets && !Contains(below, "\\CONTENT\\")) return verdict;
  if (filters.skipMainContent && Contains(below, "MAINCONTENT.AP")) return verdict;
  if (filters.assetsOnly && !underAssets) return verdict;
  verdict.kept = true;
  // The folder keeps its closing "\", so a name can be appended as it is.
  const std::string folder = path.substr(0, path.rfind('\\') + 1);
  bool unpacked = false;
  if (underAssets) {
    // Every folder is tested, as the finders always did.
    for (const char* beside : {"Audio", "RailVehicles", "Scenery", "Elloks"})
      if (folderExists(folder + beside)) unpacked = true;
  } else {
    unpacked = folderExists(folder + "MixMap");
  }
  // One of the folders is enough to count as unpacked.
  verdict.state = unpacked ? "Unpacked" : "Not unpacked";
  return verdict;
}

FolderProbe::FolderProbe(std::function<bool(const std::string&)> usable) : usable_(std::move(usable)) {
  if (!usable_)
    usable_ = [](const std::string& folder) { return fileops::FolderWritable(paths::ToNative(folder)); };
}

// Tells whether a path names a usable folder by looking it up in a kept listing of its parent.
// While the parent stays the same the listing is not read again, so a folder made in between goes
// unnoticed.
bool FolderProbe::operator()(const std::string& path) {
  const size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return false;
  const std::string parent = path.substr(0, cut);
  // listed_ marks that a listing has been read at all, which an empty parent_ could not tell from
  // a parent path that is itself empty.
  if (!listed_ || parent != parent_) {
    // The archives of one folder come one after another in a walk: its listing serves
    // them all.
    parent_ = parent;
    listed_ = true;
    folders_.clear();
    // Only the folders are kept: a link (or an entry the listing does not type) counts
    // when what it names is a folder.
    fileops::FolderListing listing(paths::OpenFolderAsWritten(parent));
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      bool folder = kind == fileops::EntryKind::Folder;
      // Only these two kinds cost a further query; if it fails, the entry is left out.
      if (kind == fileops::EntryKind::Link || kind == fileops::EntryKind::Unknown) {
        fileops::EntryFacts facts;
        folder = listing.Facts(n, facts) && facts.folder;
      }
      if (!folder) continue;
      std::string name = fileops::NameFromNative(n);
      // std::move only casts here: the upper-case key is finished before the name is moved into
      // the map.
      folders_.emplace(cp1252::Upper(name), std::move(name));
    }
  }
  // A name in any letter case; of several spellings the first usable one counts.
  const auto [first, last] = folders_.equal_range(cp1252::Upper(path.substr(cut + 1)));
  for (auto it = first; it != last; ++it)
    if (usable_(parent + "\\" + it->second)) return true;
  return false;
}

FinderOutcome FindArchives(
    const std::string& start, const std::string& pattern, const FinderFilters& filters, const std::string& module,
    const std::function<void(const std::string& path, uint64_t size, int64_t lastWriteSeconds)>& kept) {
  FinderOutcome outcome;
  if (start.empty()) return outcome;
  cScanPath SP;
  RunStep(module, [&] { UseFileScanSettings(SP, pattern); });
  SP.SetWalksAhead(true);
  FolderProbe folderExists;
  SP.FileMatch = [&](const std::string& name, const std::string& folder) {
    RunStep(module, [&] {
      const std::string path = folder + name;
      // std::ref hands over the probe itself. A plain copy would go into the std::function, and
      // the listing it reads would be lost after each file.
      const FinderVerdict verdict = JudgeFoundArchive(path, SimulatorPath, filters, std::ref(folderExists));
      if (!verdict.kept) return;
      // The count doubles as the next free index, so the entry is stored before it is raised. It
      // is not reset here: a second call appends, while outcome.found covers one call alone.
      StoreFoundArchive(FoundArchiveCount, path, verdict.state);
      ++FoundArchiveCount;
      ++outcome.found;
      // Each file the walk keeps was looked at for its attributes (MatchEntry).
      if (kept) kept(path, SP.WFDPointer()->size, SP.WFDPointer()->lastWriteSeconds);
    });
  };
  std::string folder = start;
  bool subFolders = true, sorted = false, masks = true, extended = false;
  RunStep(module, [&] { SP.StartScan(folder, subFolders, sorted, masks, extended); });
  // Without a current busy scope there is nobody to ask, and `stopped` keeps its initial value.
  if (ui::BusyScope* busy = ui::BusyScope::Current()) outcome.stopped = busy->AbortRequested();
  return outcome;
}

// Renames the volumes z01, z02 and so on beside `path` to 000, 001 and so on, and returns how many
// were done. A failure ends the loop with its text in `problem`; volumes renamed before it keep
// their new names.
int RenameSplitVolumes(const std::string& path, std::string& problem) {
  problem.clear();
  const size_t cut = path.rfind('\\');
  const std::string folder = path.substr(0, cut == std::string::npos ? 0 : cut + 1);
  const std::string name = path.substr(folder.size());
  if (name.size() <= 3) return 0;  // no stem to number
  // The last three characters are taken as the extension: "x.zip" leaves "x.", which gives "x.z01"
  // and "x.000".
  const std::string stem = folder + name.substr(0, name.size() - 3);
  auto two = [](int n) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return std::string(digits);
  };
  int renamed = 0;
  for (int n = 1; n <= 99; ++n) {
    const std::string from = stem + "z" + two(n);
    // The first missing number ends the series, so volumes after a gap are left alone.
    if (!FileExists(from)) break;
    // Numbering starts one lower: z01 becomes 000 and z99 would become 098.
    const std::string to = stem + "0" + two(n - 1);
    // The target is tested before the rename, so that a file already bearing the name is reported
    // and left in place.
    if (paths::InternalPath(to).Exists()) {
      problem = "The split volume " + paths::DisplayText(from) + " was not renamed: " + paths::DisplayText(to) +
                " exists already.";
      break;
    }
    try {
      fileops::RenameFile(from, to);
      ++renamed;
    } catch (const RuntimeError& e) {
      problem = "The split volume " + paths::DisplayText(from) + " could not be renamed to " +
                paths::DisplayText(to) + ": " + e.Description();
      break;
    }
  }
  return renamed;
}

}  // namespace archives
