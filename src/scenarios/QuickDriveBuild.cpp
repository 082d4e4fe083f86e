/*
 * Turns blueprint text into binaries inside a PreLoad folder and lists the fragments that are
 * already there. Both builds share one routine: it checks the name, converts the text in a work
 * folder and only then replaces the target, and a problem text from any step stops the ones after
 * it. The listing goes through the folder tree and, where a name does not settle the matter,
 * decodes a file in memory to read its blueprint class. No state is kept between calls.
 */
#include "scenarios/QuickDriveBuild.h"

#include <algorithm>
#include <optional>

#include "foundation/Converter.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/codec/SerzCodec.h"
#include "platform/TreeWalk.h"
#include "platform/WorkFolder.h"
#include "scenarios/QuickDriveCheck.h"

namespace quickdrive {

namespace {

// The text converted into <work folder>\<name>.bin; the problem, empty when it converted.
std::string Convert(const std::string& name, const std::string& text, std::string& bin) {
  std::string work;
  // Build reports failures as text, so the exception is turned into a problem here instead of
  // passing through it.
  try {
    work = workfolder::Ensure(kWorkFolder);
  } catch (const RuntimeError& failure) {
    return "The work folder could not be made.\r\n" + failure.Description();
  }
  const std::string xml = paths::Join(work, name + ".xml");
  bin = paths::Join(work, name + ".bin");
  bool written = false;
  // The flag `written` decides, not the text: a problem reported beside a successful write does
  // not stop the conversion, and a failed write without a text still gets a message.
  if (std::string problem = WriteTextFileProblem(xml, text, written); !written)
    return problem.empty() ? "The text could not be written." : problem;
  const converter::Result result = converter::ToBin(xml, bin);
  if (!result) return "The converter refused the blueprint.\r\n" + result.Details();
  return {};
}

// The name becomes part of paths in both the work folder and the PreLoad folder, so it is checked
// before either path is joined. `file` is filled in before the conversion, so a failed build can
// carry a path too; `ok` alone tells success.
Built Build(const std::string& preloadFolder, const std::string& name, const std::string& text, bool backup) {
  Built built;
  if (std::string problem = NameProblem(name); !problem.empty()) {
    built.problem = problem;
    return built;
  }
  built.file = paths::Join(preloadFolder, name + ".bin");
  std::string bin;
  if (std::string problem = Convert(name, text, bin); !problem.empty()) {
    built.problem = problem;
    return built;
  }
  const converter::ReplaceResult placed =
      backup ? converter::ReplaceWithBackup(built.file, bin, converter::BackupName::ReplaceExtension)
             : converter::ReplaceWithoutBackup(built.file, bin);
  if (!placed) {
    built.problem = placed.noBackupName ? "Its earlier blueprint has no free backup name (.bak to .bak50)."
                                        : placed.problem;
    return built;
  }
  built.ok = true;
  built.backupPath = placed.backupPath;
  return built;
}

}  // namespace

// For C:\RW\Assets\Acme\Pack\PreLoad the parent is the folder Pack and its parent Acme, giving
// provider "Acme" and product "Pack".
PreloadOwner OwnerOf(const std::string& preloadFolder) {
  const paths::InternalPath folder(preloadFolder);
  const paths::InternalPath product = folder.Parent();
  return {product.Parent().FileName(), product.FileName()};
}

std::vector<Entry> FragmentRows(const std::string& preloadFolder) {
  const paths::InternalPath root(preloadFolder);
  const PreloadOwner owner = OwnerOf(preloadFolder);
  // Names that differ only in letter case compare as equal, and the stable sort leaves them in the
  // order they were received.
  auto byName = [](std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return cp1252::CompareNoCase(a, b) < 0; });
  };
  std::vector<Entry> rows;
  auto add = [&](const std::string& below) {
    rows.push_back({owner.provider, owner.product, FragmentBlueprintId(below), "eFalse"});
  };
  // The folder's own files: by their name, or by their blueprint.
  std::vector<std::string> names = root.FileNames();
  byName(names);
  // The name is tested first, so a file whose name already qualifies is not opened.
  for (const std::string& name : names)
    if (IsFragmentFile(name) || HoldsFragmentBlueprint(root / name)) add(name);
  // The folders below it, in name order, by their blueprints alone; a link met there is
  // neither followed nor read.
  paths::WalkTree(root, [&](paths::WalkedFolder& folder) {
    byName(folder.folders);
    // The root's own files have their rows already; going on here would list its fragments twice.
    if (folder.path == root) return true;
    // What is left after the root's length is cut off is the path below it: "\frag_loco", then
    // "frag_loco" once the leading separator is gone. The smaller of the two sizes keeps substr
    // within the text.
    std::string below = folder.path.Text().substr(std::min(root.Text().size(), folder.path.Text().size()));
    while (!below.empty() && below.front() == '\\') below.erase(0, 1);
    byName(folder.files);
    for (const std::string& name : folder.files)
      if (HoldsFragmentBlueprint(folder.path / name)) add(below + "\\" + name);
    return true;
  });
  return rows;
}

// The tests run from cheap to costly: extension, binary signature, a byte search for the class
// name, and only then decoding. A file that cannot be read or decoded counts as holding no
// fragment.
bool HoldsFragmentBlueprint(const paths::InternalPath& file) {
  if (!cp1252::EqualsNoCase(file.Extension(), ".bin")) return false;
  const std::optional<std::string> bytes = fileops::ReadFileBytes(file.Text());
  if (!bytes || !serz::IsBinary(*bytes)) return false;
  // A binary spells each name in full where it is first used, so a file whose bytes never
  // spell the fragment's class holds no fragment and is passed over undecoded.
  const std::string fragmentClass = std::string("c") + qdcheck::ClassOf(qdcheck::Kind::Fragments);
  if (bytes->find(fragmentClass) == std::string::npos) return false;
  std::string xml;
  return converter::DecodeInMemory(*bytes, xml) &&
         qdcheck::BlueprintClass(xml) == qdcheck::ClassOf(qdcheck::Kind::Fragments);
}

std::string NameProblem(const std::string& name) {
  // The name becomes <name>.bin and a work file <name>.xml: one plain file name.
  if (paths::IsPlainName(name) && paths::IsPlainName(name + ".bin")) return {};
  return "The name \"" + name +
         "\" cannot be a file name: it must not be empty nor hold any of \\ / : * ? \" < > |.";
}

// Neither NameProblem nor BuildFragment looks for the word, so a caller that insists on it has to
// ask here as well.
bool HasFragmentWord(const std::string& name) { return IsFragmentFile(name); }

Built BuildConsist(const std::string& preloadFolder, const std::string& name, const std::string& text) {
  return Build(preloadFolder, name, text, true);
}

Built BuildFragment(const std::string& preloadFolder, const std::string& name, const std::string& text) {
  return Build(preloadFolder, name, text, false);
}

}  // namespace quickdrive
