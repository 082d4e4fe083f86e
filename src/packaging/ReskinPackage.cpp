/*
 * Finds the reskin files that equal a base file byte for byte, deletes their copies from the
 * package and writes an install line that makes each one again from the user's base. ListBaseTree
 * runs first, and its BaseTree is what DropUnchanged looks names up in. The reskin and base
 * folders are only read; deletions happen in the package's mirror of the reskin folder. Failures
 * are added to the caller's list while the walk goes on, and `stop` ends a walk with what it has
 * so far.
 */
#include "packaging/ReskinPackage.h"

#include <algorithm>
#include <fstream>

#include "foundation/ErrorModule.h"
#include "packaging/PackageText.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/TreeWalk.h"

namespace packaging {

namespace {

// A fixed order matters beyond looks: among base files of the same name the first one listed is
// the one compared, and the install lines follow the walk's order.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return cp1252::CompareNoCase(a, b) < 0; });
  return names;
}

// `path` below `folder` without the leading "\" (empty for the folder itself).
std::string Below(const std::string& path, const std::string& folder) {
  // Expects `path` to be `folder` or below it, and `folder` to have no "\" at its end; neither is
  // checked. "C:\Sim\Assets\Kuju" below "C:\Sim\Assets" drops 13 + 1 characters and gives "Kuju".
  return path.size() > folder.size() ? path.substr(folder.size() + 1) : std::string();
}

// Both walks go through the one tree walk that never follows a link: a link in the base
// or the reskin folder (to a folder elsewhere, or back up the tree) is passed over.
void Sort(paths::WalkedFolder& folder) {
  folder.files = Sorted(std::move(folder.files));
  folder.folders = Sorted(std::move(folder.folders));
}

void WalkBase(const paths::InternalPath& root, const std::string& assetsRoot, const std::atomic<bool>& stop,
              BaseTree& tree) {
  paths::WalkTree(root, [&](paths::WalkedFolder& folder) {
    if (stop) return false;
    Sort(folder);
    for (const std::string& name : folder.files) {
      // The size before the push is the index the new entry gets, so this line must stay above the
      // push. try_emplace leaves an existing name alone: with Cab.TgPcDx in both Spare and
      // Textures, the name leads to Spare's, and the other is listed but not found by name.
      tree.firstByName.try_emplace(cp1252::Lower(name), tree.files.size());
      tree.files.push_back({name, Below(folder.path.Text(), assetsRoot)});
    }
    return true;
  });
}

bool AlwaysKept(const std::string& name) {
  return cp1252::EqualsNoCase(name, "Description.html") || cp1252::EqualsNoCase(name, "image.png");
}

void WalkReskin(const paths::InternalPath& root, const ReskinWalk& walk, const BaseTree& base,
                const std::atomic<bool>& stop, std::vector<WalkFailure>& failures, ReskinResult& result) {
  const std::string reskinBelowAssets = Below(walk.reskin, walk.assetsRoot);
  const paths::InternalPath reskinMirror = paths::InternalPath(walk.packageAssets) / reskinBelowAssets;
  // A failing step is kept, under the procedure the window reports it for, and the walk
  // goes on.
  const auto keptFor = [&failures](const char* procedure) {
    return [&failures, procedure](const RuntimeError& e) { failures.push_back({procedure, e.Number(), e.Description()}); };
  };
  paths::WalkTree(root, [&](paths::WalkedFolder& folder) {
    if (stop) return false;
    Sort(folder);
    const std::string sub = Below(folder.path.Text(), walk.reskin);
    const std::string mirror = (sub.empty() ? reskinMirror : reskinMirror / sub).Text();
    // Done for each folder walked, even one without files, so that empty subfolders exist in the
    // package as well.
    RunStepWith(keptFor("WorkWithOrigFolders"), [&] { fileops::MakeFolder(mirror); });
    for (const std::string& name : folder.files) {
      if (stop) return false;
      if (AlwaysKept(name)) continue;
      // Matched by file name alone, letter case ignored: the base file may lie in a different
      // subfolder from the reskin's.
      const auto found = base.firstByName.find(cp1252::Lower(name));
      if (found == base.firstByName.end()) continue;
      const BaseFile& entry = base.files[found->second];
      const std::string reskinFile = (folder.path / name).Text();
      const std::string baseFile = paths::Join(paths::Join(walk.assetsRoot, entry.folder), entry.name);
      bool same = false;
      if (!RunStepWith(keptFor("GetCRC"), [&] {
            // The cheapest test comes first, and each later one runs only if the earlier ones
            // agree. Equal checksums do not prove equal files, so the bytes decide. If a read
            // throws, the file stays in the package.
            same = fileops::FileLength(reskinFile) == fileops::FileLength(baseFile) &&
                   ChecksumText(reskinFile) == ChecksumText(baseFile) && SameBytes(reskinFile, baseFile);
          }) ||
          !same)
        continue;
      // The base's spelling of the name is used for both source and target, so a reskin's
      // "wagon.geopcdx" is installed as "Wagon.GeoPcDx".
      const std::optional<std::string> line = InstallCopyLine(entry.folder, entry.name, reskinBelowAssets, sub);
      // Without a line the installer could not make the file again, so its copy must stay in the
      // package.
      if (!line) {
        result.kept.push_back(reskinFile);
        continue;
      }
      const std::string copy = paths::Join(mirror, name);
      RunStepWith(keptFor("WorkWithOrigFolders"), [&] {
        // Deleting comes first: if it throws, neither the line nor the `dropped` entry is added,
        // and both go on matching what the package really lacks.
        fileops::DeleteFile(copy);
        result.copyLines += *line;
        result.dropped.push_back(reskinFile);
      });
    }
    return true;
  });
}

}  // namespace

BaseTree ListBaseTree(const std::string& baseFolder, const std::string& assetsRoot, const std::atomic<bool>& stop,
                      std::vector<WalkFailure>& failures) {
  BaseTree tree;
  const paths::InternalPath folder(baseFolder);
  if (!folder.IsFolder()) {
    // The empty tree returned here makes every lookup in DropUnchanged miss, so nothing is dropped
    // from the package.
    failures.push_back({"WorkWithSubFolders", errnum::kPathNotFound, RuntimeError::StandardText(errnum::kPathNotFound)});
    return tree;
  }
  WalkBase(folder, assetsRoot, stop, tree);
  return tree;
}

ReskinResult DropUnchanged(const ReskinWalk& walk, const BaseTree& base, const std::atomic<bool>& stop,
                           std::vector<WalkFailure>& failures) {
  ReskinResult result;
  const paths::InternalPath folder(walk.reskin);
  if (!folder.IsFolder()) {
    failures.push_back({"WorkWithOrigFolders", errnum::kPathNotFound, RuntimeError::StandardText(errnum::kPathNotFound)});
    return result;
  }
  WalkReskin(folder, walk, base, stop, failures, result);
  return result;
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(paths::ToNative(a), std::ios::binary), fb(paths::ToNative(b), std::ios::binary);
  // A file that cannot be opened counts as different, which keeps the reskin's copy in the
  // package.
  if (!fa || !fb) return false;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  while (true) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    const std::streamsize na = fa.gcount(), nb = fb.gcount();
    if (na != nb || !std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
    // Equality needs both files to end here without a read error. Two equal files of 70000 bytes
    // read 65536, then 4464 and the end: true. At exactly 65536 bytes the first read does not meet
    // the end, so a second one of 0 bytes settles it. Two empty files are equal at once.
    if (na == 0 || !fa || !fb) return fa.eof() && fb.eof() && (!fa.bad() && !fb.bad());
  }
}

}  // namespace packaging
