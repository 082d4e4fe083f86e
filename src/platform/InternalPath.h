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
#include <string>
#include <string_view>
#include <vector>

namespace paths {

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
  bool IsLink() const;    // a link itself (not followed), whatever it leads to
  // The file's size in bytes; -1 when it is no file (or cannot be read).
  long long Size() const;
  // The names of the files, or of the folders, in this folder (links followed, hidden
  // ones too), in the order the system lists them; none when it is no folder or cannot
  // be read.
  std::vector<std::string> FileNames() const;
  std::vector<std::string> FolderNames() const;
  // The names of everything in this folder (files, folders, links, also broken ones).
  std::vector<std::string> Names() const;
  // The bytes of the files in this folder and every folder below it (a link to a folder
  // is not followed; a folder or file this user may not read passes over); -1 when it is
  // no folder or cannot be opened.
  long long BytesBelow() const;
  // Whether this and `other` name one file: the same text in any letter case, or the
  // same file on the disk (a link, or another name of it).
  bool SameFileAs(const InternalPath& other) const;
  // True when this is a folder strictly below `base` (not `base` itself), named without
  // "." or "..", and no name on the way from `base` to it (this one included) is a link,
  // so a delete of it stays inside `base`.
  bool IsFolderBelow(const InternalPath& base) const;

  // Copies this file to `to`, replacing a file there.
  void CopyTo(const InternalPath& to) const;
  // Moves (renames) this file or folder to `to`, which must not exist.
  void MoveTo(const InternalPath& to) const;
  // Moves (renames) this file to `to` in one step, replacing a file there (a backup put
  // back in place of the new file that followed it).
  void MoveOver(const InternalPath& to) const;
  // Removes the file (or empty folder); false when there was nothing to remove.
  bool Remove() const;
  // Makes this folder (its parent must exist); false when something of that name is
  // there already or the folder cannot be made.
  bool CreateFolder() const;
  // Whether this user may write to the file or folder, and making it read-only or
  // writable again (the owner's write permission).
  bool Writable() const;
  void SetWritable(bool writable) const;
  // This folder and every folder below it made fully usable by their owner (read, write
  // and open), so that everything inside can be removed; a link inside is not followed.
  void OpenFoldersBelow() const;

  // The operating system's path, every existing name resolved without regard to case.
  std::filesystem::path Native() const;
  // The native form to show a person ("/home/me/RailWorks/Assets"), as 1252 text.
  std::string Display() const;

  bool operator==(const InternalPath&) const = default;

 private:
  std::string text_;
};

}  // namespace paths
