#pragma once
// The packaging windows' shared values: the folder each packager window last took, which
// outlives the window (the next opening finds it as this one left it), and the work folder
// the packagers keep their batch files in. Each window's own state is its member.
#include <string>

#include "foundation/SharedList.h"

// The packagers' work folder below TempFiles (workfolder::): do_read.bat and its kind.
inline constexpr char kPackagingWorkFolder[] = "Packaging";

// The folder a packager window took last: it outlives the window, so a later opening
// finds it as this one left it.
struct PackagerFolder {
  std::string path;      // the folder last clicked
  std::string relative;  // path from the simulator folder's name down; empty outside Assets
  bool operator==(const PackagerFolder&) const = default;
};
inline void ChangeValue(PackagerFolder& f) { f.path += "changed"; }

VELDANE_SHARED_LIST(PackagingValues)
// The asset folder and the reskin folder last clicked in the two packagers.
VELDANE_SHARED(PackagingValues, PackagerFolder, AssetPackageFolder);
VELDANE_SHARED(PackagingValues, PackagerFolder, ReskinPackageFolder);
