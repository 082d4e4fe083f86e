#pragma once
// The packaging windows' values: the state objects of the asset packager (frmFolder3) and
// the reskin packager (frmFolder4), each its window's own; the folder each packager window
// last took, which outlives the window (the next opening finds it as this one left it);
// and the work folder the packagers keep their batch files in.
#include <string>
#include <utility>
#include <vector>

#include "foundation/SharedList.h"

// The packagers' work folder below TempFiles (workfolder::): do_read.bat and its kind.
inline constexpr char kPackagingWorkFolder[] = "Packaging";

// One folder added to an asset package: what the list shows and the copy line that
// copies it at Process.
struct PackageEntry {
  std::string relative;  // the folder from the simulator folder's name down
  std::string line;      // its copy line, ending in CR LF
  bool operator==(const PackageEntry&) const = default;
};

// The folder a packager window took last: it outlives the window, so a later opening
// finds it as this one left it.
struct PackagerFolder {
  std::string path;      // the folder last clicked
  std::string relative;  // path from the simulator folder's name down; empty outside Assets
  bool operator==(const PackagerFolder&) const = default;
};
inline void ChangeValue(PackagerFolder& f) { f.path += "changed"; }

// One opening of the asset packager: what it adds to its package.
struct frmFolder3State {
  std::vector<PackageEntry> Entries;  // the list, in the order added (emptied as the window opens)
  std::string Package;                // the package's name, from the first folder added after the window opened

  bool operator==(const frmFolder3State&) const = default;
};

// One file of the reskin's base tree: its name and its folder below the Assets folder.
struct BaseFile {
  std::string name;
  std::string folder;
  bool operator==(const BaseFile&) const = default;
};

// One opening of the reskin packager.
struct frmFolder4State {
  std::string ReskinText;    // the reskin folder Process works on
  std::string Package;       // the package's name, from the first Process after the window opened
  std::string PackagePath;   // <program folder>\<Package>, set by Process
  std::string AssetsRoot;    // <SimulatorPath>\Assets, set as the window opens
  std::vector<BaseFile> BaseFiles;  // the base tree, rebuilt by every Process
  std::string CopyLines;            // the InstallMe.bat lines of one Process
  // Each reskin processed into the package since the window opened, with its copy lines
  // of its last Process: what InstallMe.bat holds.
  std::vector<std::pair<std::string, std::string>> PackagedReskins;

  bool operator==(const frmFolder4State&) const = default;
};

VELDANE_SHARED_LIST(PackagingValues)
// The asset folder and the reskin folder last clicked in the two packagers.
VELDANE_SHARED(PackagingValues, PackagerFolder, AssetPackageFolder);
VELDANE_SHARED(PackagingValues, PackagerFolder, ReskinPackageFolder);
