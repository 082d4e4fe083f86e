#pragma once
// The widget-free steps of finding and opening archives, shared by the archive windows
// and the main window's archive finders.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class cScanPath;

namespace archives {

// The folder scanner as the archive windows set it: files with the archive, compressed
// or normal attribute (hidden, read-only and system ones left out), names tested
// against `filter` ("*.ap").
void UseFileScanSettings(cScanPath& scanner, const std::string& filter);

// The path filters of a finder run.
struct FinderFilters {
  bool assetsOnly = false;       // keep only archives below Assets
  bool skipMainContent = false;  // drop every MainContent.ap
};

struct FinderVerdict {
  bool kept = false;
  std::string state;  // "Unpacked" or "Not unpacked" when kept
};

// Whether a finder keeps the archive at `path` (internal, full) and its state. The path
// is read below `simulatorPath` only, so a simulator folder that itself lies in a folder
// named Assets or Content judges its archives as any other: an archive below Assets
// counts as unpacked when one of the folders Audio, RailVehicles, Scenery or Elloks
// stands beside it, one below Content when MixMap does. Archives outside the simulator
// folder, or neither below Assets nor Content, are not kept. Names compare without
// regard to case. `folderExists` tests a folder (internal path).
FinderVerdict JudgeFoundArchive(const std::string& path, const std::string& simulatorPath,
                                const FinderFilters& filters,
                                const std::function<bool(const std::string&)>& folderExists);

// The folder test a finder hands JudgeFoundArchive: a folder named (internal path) is
// there when its parent's listing holds a folder of that name in any letter case (a link
// to a folder counts) that `usable` accepts; by default one this user may create files
// in, as FolderExists asks. The parent is listed once for every name asked in it in a
// row, so the four names tested beside each archive of a folder cost one listing.
class FolderProbe {
 public:
  explicit FolderProbe(std::function<bool(const std::string& folder)> usable = {});
  bool operator()(const std::string& path);

 private:
  std::function<bool(const std::string&)> usable_;
  bool listed_ = false;
  std::string parent_;
  std::unordered_multimap<std::string, std::string> folders_;  // upper-case name -> name
};

// What one walk for archives found.
struct FinderOutcome {
  long found = 0;        // archives stored by this walk
  bool stopped = false;  // the walk was stopped: the list is not complete
};

// Walks `start` and all its subfolders for the files whose names match `pattern`
// (letter case ignored) and that are neither hidden, read-only nor system files; each
// one JudgeFoundArchive keeps is stored with its state through StoreFoundArchive, after
// the entries the lists hold already. The whole folder is walked, however large; the
// walk ends early on the open busy scope's Abort. An empty `start` walks nothing. A
// failure at one file is reported under `module` and the walk goes on. `kept`, when
// given, is shown each archive stored, as it is stored, with the size and last write
// the walk's look at it found.
FinderOutcome FindArchives(
    const std::string& start, const std::string& pattern, const FinderFilters& filters, const std::string& module,
    const std::function<void(const std::string& path, uint64_t size, int64_t lastWriteSeconds)>& kept = {});

// Renames the split volumes of the archive at `path`: <stem>z01, <stem>z02 … (stem: the
// file name less its last three characters) become <stem>000, <stem>001 …, up to the
// first missing number. A name that is taken already stops the renaming and is named in
// `problem` (nothing is replaced); so does a rename that fails. The number renamed.
int RenameSplitVolumes(const std::string& path, std::string& problem);

}  // namespace archives
