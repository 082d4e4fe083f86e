#pragma once
// A path inside the program, as a value: the Windows-form 1252 text the program keeps
// and writes into simulator files, batch files and reports ("Z:\RW\Assets\Kuju"), with
// the operations the layers above need, so that none of them joins with "\" by hand or
// calls the operating system's file functions itself.
//
//   const InternalPath blueprint = InternalPath(SimulatorPath) / "Assets" / provider / name;
//   if (!blueprint.Exists()) ...;                  // a name in any letter case counts
//   blueprint.CopyTo(work / blueprint.FileName());
//   ui::MsgBox("Not found:\r\n" + blueprint.Display());     // the native form, for people
//   WriteTextFile(batch, "DEL " + blueprint.Text());        // the Windows form, for files
//
// Names are found without regard to letter case, as Windows finds them (paths::ToNative).
// Failures are the classic run-time errors (RuntimeError): 53 when a source is missing,
// 58 when a move's target exists, 70 when access is refused, 75 for any other failure.
#include <filesystem>
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace paths {

class ResolvedPath;

class InternalPath {
 public:
  InternalPath() = default;
  InternalPath(std::string internal) : text_(std::move(internal)) {}  // NOLINT: a path's text is a path
  InternalPath(const char* internal) : text_(internal ? internal : "") {}  // NOLINT
  // The internal form of a native path (dialogs, folder walks).
  static InternalPath FromNative(const std::filesystem::path& native);

  // The Windows form, as written into files and kept in settings.
  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }

  // `name` below this path, with exactly one "\" between them (a name of several parts,
  // "Networks\Loft Tiles", is joined as it stands). An empty path gives the name alone.
  InternalPath operator/(std::string_view name) const;
  // The folder holding this path (without a trailing "\"); empty for a name alone.
  InternalPath Parent() const;
  // The last name ("loco.bin"), its extension from the last "." on (".bin"; empty when
  // there is none) and the name without it ("loco").
  std::string FileName() const;
  std::string Extension() const;
  std::string Stem() const;

  bool Exists() const;    // a file, folder or link of that name
  bool IsFile() const;    // a file (a link is followed)
  bool IsFolder() const;  // a folder (a link is followed)
  // The file's size in bytes; -1 when it is no file (or cannot be read).
  long long Size() const;
  // The names of the files, or of the folders, in this folder (links followed, hidden
  // ones too), in the order the system lists them; none when it is no folder or cannot
  // be read.
  std::vector<std::string> FileNames() const;
  std::vector<std::string> FolderNames() const;
  // Everything in this folder, files, folders and links alike (hidden ones too), in the
  // order the system lists them: each name, whether it is a folder (a link to one counts)
  // and whether it is a link. `ec` is the system's reason when it is no folder or cannot
  // be read; a failure part way ends the list there.
  struct Entry {
    std::string name;
    bool folder = false;
    bool link = false;
  };
  std::vector<Entry> Entries(std::error_code& ec) const;
  // The bytes of the files in this folder and every folder below it (a link to a folder
  // is not followed; a folder or file this user may not read passes over); -1 when it is
  // no folder or cannot be opened.
  long long BytesBelow() const;
  // The bytes of the files this folder's tree holds itself: a link, to a file or to a
  // folder, is neither counted nor followed; -1 when it is no folder (a link to one
  // neither) or a folder of the tree cannot be read.
  long long OwnBytesBelow() const;
  // Whether this and `other` name one file: the same text in any letter case, or the
  // same file on the disk (a link, or another name of it).
  bool SameFileAs(const InternalPath& other) const;
  // Whether this path, every link on its way followed (a missing end as written), is
  // `folder` itself or lies inside it.
  bool LiesWithin(const InternalPath& folder) const;
  // Which file or folder on the disk this names (links followed): the same for every
  // path that reaches it, whatever its spelling; nothing when it cannot be reached.
  struct DiskIdentity {
    unsigned long long device = 0, node = 0;
    auto operator<=>(const DiskIdentity&) const = default;
  };
  std::optional<DiskIdentity> Identity() const;
  // True when this is a folder strictly below `base` (not `base` itself), named without
  // "." or "..", and no name on the way from `base` to it (this one included) is a link,
  // so a delete of it stays inside `base`.
  bool IsFolderBelow(const InternalPath& base) const;

  // Copies this file to `to`, replacing a file there.
  void CopyTo(const InternalPath& to) const;
  // The same in one step of the system, which names its own failure in `ec` (a link is
  // followed, a folder refused); false when nothing was copied.
  bool CopyTo(const InternalPath& to, std::error_code& ec) const;
  // Moves (renames) this file or folder to `to`, which must not exist.
  void MoveTo(const InternalPath& to) const;
  // Moves (renames) this file to `to` in one step, replacing a file there (a backup put
  // back in place of the new file that followed it).
  void MoveOver(const InternalPath& to) const;
  // The same in one step of the system, which names its own failure in `ec`.
  void MoveOver(const InternalPath& to, std::error_code& ec) const;
  // Removes the file (or empty folder); false when there was nothing to remove.
  bool Remove() const;
  // The same in one step of the system, which names its own failure in `ec`: false when
  // nothing was removed (nothing was there, or the removal failed).
  bool Remove(std::error_code& ec) const;
  // Removes this folder with everything in it, as far as the system lets it (a
  // read-only folder first made writable, what cannot be removed left); a link inside is
  // removed, never followed. A link named itself, a file and the root of the file system
  // are left alone. True when nothing of the folder is left.
  bool RemoveTree() const;
  // Makes this folder (its parent must exist); false when something of that name is
  // there already or the folder cannot be made.
  bool CreateFolder() const;
  // The same, with the system's reason in `ec` when it failed (a file of that name is a
  // failure, a folder of that name is not).
  bool CreateFolder(std::error_code& ec) const;
  // Makes this a link to `target` (its whole path, so the link leads there from
  // anywhere); false when it cannot be made.
  bool MakeLinkTo(const InternalPath& target) const;
  // Whether this user may write to the file or folder, and making it read-only or
  // writable again (the owner's write permission).
  bool Writable() const;
  void SetWritable(bool writable) const;
  // This folder and every folder below it made fully usable by their owner (read, write
  // and open), so that everything inside can be removed; a link inside is not followed.
  void OpenFoldersBelow() const;

  // The operating system's path, every existing name resolved without regard to case.
  std::filesystem::path Native() const;
  // The same, held for a run of steps on one file that each stay one system call.
  ResolvedPath Resolve() const;
  // The system's folder for temporary files.
  static InternalPath SystemTempFolder();
  // The native form to show a person ("/home/me/RailWorks/Assets"), as 1252 text.
  std::string Display() const;

  bool operator==(const InternalPath&) const = default;

 private:
  std::string text_;
};

// A path resolved to the system's form once, for a run of steps on one file where each
// step stays one system call (the converter's work files and its staged replace, on the
// speed paths of the stock edits and the asset scan). It is not resolved again: a name
// made afterwards in another letter case is not found through it.
class ResolvedPath {
 public:
  ResolvedPath() = default;
  explicit ResolvedPath(std::filesystem::path native) : native_(std::move(native)) {}

  const std::filesystem::path& Native() const { return native_; }
  // The same name with `suffix` added ("loco.bin" and ".new" give "loco.bin.new").
  ResolvedPath WithSuffix(std::string_view suffix) const;

  // The entry `name` (as written) in the same folder.
  ResolvedPath Beside(std::string_view name) const;

  bool Exists() const;  // a file, folder or link of that name
  // Whether an entry of its folder bears its name in any letter case (the folder's cached
  // listing asked when the name as written is missing).
  bool ExistsInAnyCase() const;
  // The file's size in bytes; -1 when it is no file (a link is followed).
  long long Size() const;
  // Whether this and `other` are one file on the disk (both must exist).
  bool SameFileAs(const ResolvedPath& other) const;

  // Removes the file (or empty folder); false when nothing was removed, `ec` the
  // system's reason when it failed.
  bool Remove(std::error_code& ec) const;
  // Copies this file to `to`, replacing a file there; false with the system's reason
  // when nothing was copied.
  bool CopyTo(const ResolvedPath& to, std::error_code& ec) const;
  // Renames this to `to` in one step, replacing a file there.
  void MoveOver(const ResolvedPath& to, std::error_code& ec) const;
  // Gives this file the permission bits of `model` when that is a plain file (a
  // private file's replacement stays private, a read-only one's read-only).
  void TakeModesOf(const ResolvedPath& model) const;

  bool operator==(const ResolvedPath&) const = default;

 private:
  std::filesystem::path native_;
};

}  // namespace paths
