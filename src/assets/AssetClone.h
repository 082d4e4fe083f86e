#pragma once
// The rules of the asset editor's clones ("Clone Selected rolling-stock", "Clone
// selected Asset"): which folder a clone copies, the folder offered for it, where its
// blueprint goes, how the folder the user typed is checked, and how the blueprint's
// references to its own folders are pointed at the clone's. Paths are internal
// (Windows form, "\" separated); nothing here touches a file.
#include <functional>
#include <string>

class RuntimeError;

namespace assets::clones {

// Rolling stock copies the folder that holds the blueprint's own folder (the vehicle
// folder); an asset copies the blueprint's own folder.
enum class Kind { Asset, RollingStock };

// What a clone derives from the source blueprint's path. For ...\A\B\C\x.bin:
struct Source {
  std::string blueprintFolder;      // ...\A\B\C
  std::string blueprintFolderName;  // C
  std::string vehicleFolder;        // ...\A\B
  std::string oldRelative;          // B\C
  std::string oldUpper;             // \B\ (backslash)
  std::string copied;               // the folder copied: C's (asset) or B's (rolling stock)
  std::string offered;              // the folder offered: ...\A\B (asset) or ...\A (rolling stock)
};
Source SourceOf(Kind kind, const std::string& blueprintPath);

// The clone's relative from the folder as typed (a trailing "\" kept): an asset takes
// the folder's last two components (...\A\B\D gives B\D, ...\A\B\D\ gives D\), rolling
// stock its last component and the blueprint folder's name (...\A\E gives E\C).
std::string NewRelative(Kind kind, const std::string& typedFolder, const std::string& blueprintFolderName);
// "\", the first component of a relative, "\" (E\C gives \E\).
std::string Upper(const std::string& relative);
// The typed folder without one trailing "\".
std::string WithoutTrailingSlash(const std::string& typedFolder);
// Makes the clone's folder when it is missing: every missing level, or only the last
// one, where a missing parent is reported under `module` (the copy then makes the
// chain). True when the folder was missing. A failure to make every level is thrown.
bool MakeCloneFolder(const std::string& folder, bool everyMissingLevel, const std::string& module);
// The same, a missing parent's failure handed to `report` (a job reports it on the
// window's thread).
bool MakeCloneFolder(const std::string& folder, bool everyMissingLevel,
                     const std::function<void(const RuntimeError&)>& report);
// Where the clone's blueprint goes: the folder itself (asset) or the folder and the
// blueprint folder's name (rolling stock).
std::string TargetFolder(Kind kind, const std::string& folder, const std::string& blueprintFolderName);
// The product folder <assets>\Provider\Product that holds `folder`, or "" when none.
std::string ProductFolderOf(const std::string& folder, const std::string& assetsFolder);

// Why the clone's answer cannot be used, or "" when it can: the file name must be one
// plain name; the folder (one trailing "\" aside) must lie inside a product folder below
// `assetsFolder` with plain names only, must not be the folder copied nor lie inside
// it, and must be one a batch line can carry.
std::string Refusal(const std::string& fileName, const std::string& typedFolder, const std::string& copiedFolder,
                    const std::string& assetsFolder);

// Points the blueprint's references to its own folders at the clone's, inside element
// values only: the old relative becomes the new one, then the old upper the new upper,
// each matched as whole folder names (B\C, never B\CC or AB\C) without regard to case,
// left to right, never searching what it put in; then "\\" becomes "\". Answers how many
// replacements were made.
int RepointReferences(std::string& xml, const std::string& oldRelative, const std::string& newRelative,
                      const std::string& oldUpper, const std::string& newUpper);

// RepointReferences for the references of one product only: a value inside a reference
// that names its provider and product (the BlueprintSetID beside its BlueprintID) is
// re-pointed when they are `provider` and `product`, letter case aside; a value outside
// any such reference belongs to the blueprint's own product and is re-pointed as well.
int RepointOwnReferences(std::string& xml, const std::string& provider, const std::string& product,
                         const std::string& oldRelative, const std::string& newRelative, const std::string& oldUpper,
                         const std::string& newUpper);

}  // namespace assets::clones
