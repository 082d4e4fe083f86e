#pragma once
// The packaging windows' shared values: the state objects of the asset packager
// (frmFolder3) and the reskin packager (frmFolder4), which live for the whole run, and the
// work folder the packagers keep their batch files in.
#include <string>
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

struct frmFolder3State {
  std::string SourcePath;    // the folder last clicked
  std::string RelativePath;  // SourcePath from the simulator folder's name down; empty outside Assets
  std::vector<PackageEntry> Entries;  // the list, in the order added (emptied as the window opens)

  bool operator==(const frmFolder3State&) const = default;
};
inline void ChangeValue(frmFolder3State& s) { s.SourcePath += "changed"; }

// One file of the reskin's base tree: its name and its folder below the Assets folder.
struct BaseFile {
  std::string name;
  std::string folder;
  bool operator==(const BaseFile&) const = default;
};

struct frmFolder4State {
  std::string ReskinPath;    // the reskin folder last clicked
  std::string RelativePath;  // ReskinPath from the simulator folder's name down
  std::string ReskinText;    // the reskin folder Process works on
  std::string PackagePath;   // <program folder>\<PackageFolder>, set by Process
  std::string AssetsRoot;    // <SimulatorPath>\Assets, set as the window opens
  std::vector<BaseFile> BaseFiles;  // the base tree, rebuilt by every Process
  std::string CopyLines;            // the InstallMe.bat lines of one Process

  bool operator==(const frmFolder4State&) const = default;
};
inline void ChangeValue(frmFolder4State& s) { s.ReskinPath += "changed"; }

VELDANE_SHARED_LIST(PackagingValues)
VELDANE_SHARED_STATE(PackagingValues, frmFolder3State, AssetPackageWindow);
VELDANE_SHARED_STATE(PackagingValues, frmFolder4State, ReskinPackageWindow);
