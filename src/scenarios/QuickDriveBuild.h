#pragma once
// The Quick Drive builder's work on disk, without a widget: the fragments of the PreLoad
// folder as consist rows, the names a build accepts, and the two builds.
//
// A build writes nothing into the PreLoad folder until its blueprint is verified: the
// text goes through the converter in the work folder TempFiles\QuickDrive, and only a
// binary that converted cleanly is put in place. A consist's earlier <name>.bin becomes
// <name>.bak (or the first free <name>.bak1 … <name>.bak50); a fragment replaces its
// earlier file without a backup, but only once the new one is there. A failed build
// leaves the PreLoad folder as it was and says why.
#include <string>
#include <vector>

#include "platform/InternalPath.h"
#include "scenarios/QuickDriveText.h"

namespace quickdrive {

// The work folder below TempFiles.
inline constexpr const char* kWorkFolder = "QuickDrive";

// The provider and product of a PreLoad folder <...>\<provider>\<product>\<PreLoad>:
// the names of the two folders above it.
struct PreloadOwner {
  std::string provider, product;
};
PreloadOwner OwnerOf(const std::string& preloadFolder);

// One consist row per fragment file of the PreLoad folder, in name order: the folder's
// provider and product, "PreLoad\<name less its last three characters>xml", "eFalse".
// A file of the folder itself is one when its name holds "Fragment" (any case, whatever
// its extension) or its blueprint is a consist fragment; then come the folders below it,
// each in name order after its parent's files, whose .bin files are listed by their
// blueprint alone ("PreLoad\frag_loco\<name>xml"), as users keep their fragments in
// folders of their own and name them as they like.
std::vector<Entry> FragmentRows(const std::string& preloadFolder);
// Whether `file` is a simulator binary (.bin, any case) whose blueprint is a consist
// fragment (its class, as the checker reads it). Only a binary that spells the class is
// decoded.
bool HoldsFragmentBlueprint(const paths::InternalPath& file);

// Why a typed name cannot be a blueprint's file name; empty when it can. A fragment's
// name must also hold the word "Fragment" (any case).
std::string NameProblem(const std::string& name);
bool HasFragmentWord(const std::string& name);

struct Built {
  bool ok = false;
  std::string file;        // the blueprint in the PreLoad folder
  std::string backupPath;  // where the consist's earlier blueprint went; empty when none
  std::string problem;     // why nothing was built, for the user
};
// Converts `text` and puts it in place as <preloadFolder>\<name>.bin.
Built BuildConsist(const std::string& preloadFolder, const std::string& name, const std::string& text);
Built BuildFragment(const std::string& preloadFolder, const std::string& name, const std::string& text);

}  // namespace quickdrive
