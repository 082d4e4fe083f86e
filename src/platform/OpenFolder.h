#pragma once
// The file steps of a command that stages and puts many new files in place (the
// converter's StageAndReplace and its halves): a file's folder held open while its file
// is staged and put in place, each step naming the file relative to it, and a new file
// made with no name in that folder until it is linked under one.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/FileOps.h"
#include "platform/InternalPath.h"

namespace fileops {

// What an entry of a folder is, looked at once: whether it is there, whether it is a link,
// and the permission bits of the plain file it is (or a link leads to); -1 for anything
// else. `markedReadOnly`: that plain file is marked read-only, as MarkedReadOnly tells.
struct EntryLook {
  bool there = false;
  bool link = false;
  int modes = -1;
  bool markedReadOnly = false;
};

// The folder of a file held open: each call names the file relative to it, so the system
// walks the folder's path once instead of at every call. One that could not be opened
// (or none asked for) names the file by its whole path.
class OpenFolder {
 public:
  OpenFolder() = default;
  explicit OpenFolder(const paths::ResolvedPath& file);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  bool Opened() const { return fd_ >= 0; }
  // How a call names `p`, a file of this folder.
  std::string Name(const paths::ResolvedPath& p) const;
  // The names the folder holds now, lower-case (1252 text), read from the open folder;
  // false when it cannot be read to its end.
  bool List(std::unordered_set<std::string>& lower) const;
  // The entry `p` (a file of this folder), looked at once.
  EntryLook Look(const paths::ResolvedPath& p) const;
  // `bytes` written as a new file `p`, made by this call alone, with the permission bits
  // `modes` unless negative: 0; the system's reason when nothing was made (EEXIST: the
  // name is taken); -1 when the file was made but a step failed, its closing included
  // (the file is then left for the caller to remove).
  int WriteNewFile(const paths::ResolvedPath& p, std::string_view bytes, int modes) const;
  // Renames `from` to `to`, both files of this folder, replacing an entry at `to`: 0 or
  // the system's reason.
  int Rename(const paths::ResolvedPath& from, const paths::ResolvedPath& to) const;
  // The same, never replacing an entry at `to` (EEXIST: the name is taken).
  int RenameNoReplace(const paths::ResolvedPath& from, const paths::ResolvedPath& to) const;

 private:
  friend class UnnamedFile;
  friend class NewFileInPieces;
  int Fd() const;
  int fd_ = -1;
  mutable bool listed_ = false;  // read before: the next listing starts again at its beginning
};

// A new file made as WriteNewFile makes one, written in pieces as they are made (a
// large text that is never held whole). Make: 0, or the system's reason when nothing was
// made (EEXIST: the name is taken). WriteAt: a piece at its place in the file, `offset`
// bytes from its start; false once a write failed (later pieces are not written). Two
// threads may write pieces that do not overlap at once, between Make and Close.
// Close: false when any step failed, its closing included; the file is then left for the
// caller to remove.
class NewFileInPieces {
 public:
  NewFileInPieces() = default;
  ~NewFileInPieces() { Close(); }
  NewFileInPieces(const NewFileInPieces&) = delete;
  NewFileInPieces& operator=(const NewFileInPieces&) = delete;

  int Make(const OpenFolder& folder, const paths::ResolvedPath& p);
  bool WriteAt(std::string_view bytes, std::uint64_t offset);
  bool Close();

 private:
  int fd_ = -1;
  std::atomic<bool> ok_{true};
};

// A new file with no name in its folder, held open until it is linked under its name or
// let go of (it is then gone). The file systems that make them (ext4, XFS, Btrfs, tmpfs)
// take the room of each write as it is made, so a full disk is told by the write itself,
// before the file has a name.
class UnnamedFile {
 public:
  // `bytes` written as a new file with no name in the folder of `p` (`folder`, when held
  // open), with the permission bits `modes` unless negative; none when the system makes
  // no such file there, too many are held open (a quarter of the program's descriptors,
  // 256 at most), or a step fails: the caller then writes the file under a name.
  static std::shared_ptr<UnnamedFile> Make(const OpenFolder& folder, const paths::ResolvedPath& p,
                                           std::string_view bytes, int modes);
  ~UnnamedFile();
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;
  // Links the file under the free name `at` (a file of `folder`): 0, else the system's
  // reason (EEXIST: the name is taken). The descriptor is linked as it is where the
  // system allows it, else through its name in /proc.
  int Link(const OpenFolder& folder, const paths::ResolvedPath& at) const;
  // What the file holds and its permission bits; false when it cannot be read.
  bool ReadBack(std::string& bytes, int& modes) const;
  // Flushed to the disk before it takes the name `placed`, as FileOpsSync.h tells: 0 or
  // the system's reason.
  int Sync(const std::filesystem::path& placed) const;
  // Done with: linked under its name, or let go of.
  void Close();
  // Set once the system let no file be linked by its descriptor where a named file could
  // be made: later files are then not made unnamed.
  static void NoteLinksRefused();

  explicit UnnamedFile(int fd);

 private:
  int fd_;
};

// For tests: the error the system is made to give when a new file is made with no name
// (`make`) or linked under a name (`link`); 0 leaves the answer to the system. Forgets
// that links were refused.
void SetUnnamedRefusal(int make, int link);

// The whole file open as `fd` (left open), read from where it stands; false when it
// cannot be read (or was cut short while it was read). Its size is asked of the open
// file; one that gives none (a system file) is read to its end. `read`, when given,
// takes the file's stamp as it was opened (StampOf's form).
bool ReadWholeFrom(int fd, std::string& bytes, FileStamp* read = nullptr);
// The same of the file at `native`, opened here.
bool ReadWholeAt(const std::filesystem::path& native, std::string& bytes, FileStamp* read = nullptr);

// The names the folder `native` holds now, each handed to `take` (a folder that cannot
// be read gives none).
void NamesIn(const std::filesystem::path& native, const std::function<void(std::string_view)>& take);

}  // namespace fileops
