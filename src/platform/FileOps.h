#pragma once
// Single-file operations on internal (Windows-form) paths, with the classic run-time
// errors on failure: 53 "File not found" when the source is missing, 75 "Path/File
// access error" when the operation itself fails.
#include <QDateTime>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/RuntimeError.h"

namespace fileops {

// Copies `source` to `destination`, replacing it as CopyReplacing does (made whole
// beside it, then renamed over it; a link in the way replaced, never written through).
void CopyFile(const std::string& source, const std::string& destination);
// Throws the error CopyFile gives for a missing source (53, naming it) when `path` is no
// file; a reader that copies nothing checks its source the same way.
void RequireFile(const std::string& path);
// The error CopyFile throws when its copy to `destination` fails for `why` (75, naming
// the destination, and why); a reader that copies nothing and cannot read its source
// fails the same way.
RuntimeError CopyFailure(const std::string& destination, const std::error_code& why);
// Why the file cannot be opened for reading; empty when it can.
std::error_code ReadFailure(const std::string& path);
// Deletes the file when it exists (no error when it does not).
void DeleteFile(const std::string& path);
// Renames (moves) a file; `to` must not exist.
void RenameFile(const std::string& from, const std::string& to);
// The whole file, byte for byte; nothing when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path);
// The whole regular file at `path` spelt as written, byte for byte: one open, one look at
// its size, reads to its end. Nothing when no regular file opens so (not there as
// written, a folder, a pipe or device, not readable), for the caller to look further as
// it would have; a read that fails after the open throws (error 57).
std::optional<std::string> ReadRegularFileAsWritten(const std::string& path);
// Length in bytes (error 53 when the file is missing).
int64_t FileLength(const std::string& path);
// Last modification time (error 53 when the file is missing).
QDateTime FileDateTime(const std::string& path);
// The classic run-time error number for an operating-system error code (errno).
int ErrorNumberOfErrno(int err);

// The one way every writer replaces a file: the target is looked at once, through a
// descriptor; `write` makes the complete new file at the path it is given (throwing
// RuntimeError on failure), a name in a private folder beside `native` that no one else
// may put a link in; only then does that file take the name, with the old file's
// permission bits. So a save that fails part way leaves the old file as it was, and a new
// file that fails is removed. A file this user may not write to, or one marked read-only
// (its owner's write permission off, whoever writes), is refused (70). One with
// other hard links is rewritten in place, through the descriptor it was looked at with,
// once the new file is whole and flushed (as is one beside which nothing can be made, the
// new file then made in the system's folder for temporary files), its old bytes put back
// when that fails. A link in the way is replaced, never written through.
void ReplaceFile(const std::filesystem::path& native,
                 const std::function<void(const std::filesystem::path& target)>& write);
// ReplaceFile with exactly these bytes.
// The new file is written through the descriptor it was made with, never reopened.
void ReplaceFileBytes(const std::filesystem::path& native, const std::string& bytes);
// Adds `bytes` at the end of the file (a link is followed); where there is none it is
// made as ReplaceFileBytes makes a new file. Bytes that cannot all be added (a full disk)
// are taken away again: the file keeps its old length. 0 or the system's reason.
int AppendBytes(const std::filesystem::path& native, const std::string& bytes);
// For tests: `hook` runs between the steps of every replace: "looked" (the target looked
// at, `path` the target) and "written" (the new file whole, `path` its staged name),
// before the new file takes the name. None: nothing runs.
void SetReplaceStepHook(std::function<void(std::string_view step, const std::filesystem::path& path)> hook);

// What the file at `path` is at one moment (a link is followed): the file it is on its
// device, its size and its time of change. Two equal stamps taken apart say the file was
// neither replaced nor rewritten between them (as far as the file system's clock tells);
// a missing file gives the empty stamp.
struct FileStamp {
  unsigned long long device = 0, number = 0;
  long long size = -1, seconds = 0, nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// Whether the file can be opened for reading and is no folder (a link is followed; a
// pipe or device named like a file is not waited on).
bool OpensAsFile(const std::filesystem::path& native);
// Whether the folder exists and this user may create files in it (nothing is written).
bool FolderWritable(const std::filesystem::path& native);

// Deletes the folder `native` with everything in it, whole or not at all where the file
// system allows: every folder of the tree is first checked to be one this user may
// empty (writable, or the user's own and so made writable), then the folder is moved
// aside under a new name in its parent and deleted there; what a delete that still
// fails part way leaves is moved back under its name. A link is never followed (a link
// named itself is refused). Empty when the folder is gone, else why it is (still) there.
std::string DeleteFolderWhole(const std::filesystem::path& native);

// A plain file that is there but that this user may not read (told apart from a
// missing one).
bool ExistsUnreadable(const std::string& path);

// Creates the folder (and its parents) when missing.
void MakeFolder(const std::string& path);

// A date and time as the general date format shows it: the short date, then the time
// with seconds.
std::string GeneralDate(const QDateTime& when);

}  // namespace fileops
