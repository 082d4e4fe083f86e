#include "platform/FileOps.h"
#include "platform/FileCopy.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QLocale>
#include <filesystem>
#include <system_error>
#include <optional>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/FileOpsSync.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/RenameNoReplace.h"
#include "platform/StagedFile.h"

namespace fs = std::filesystem;

namespace fileops {

int ErrorNumberOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return errnum::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return errnum::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return 61;  // Disk full
    case EMFILE:
    case ENFILE:
      return 67;  // Too many files
    case EIO:
      return errnum::kDeviceIoError;
    default:
      return errnum::kPathFileAccess;
  }
}

namespace {

// A failure that names its file and, when the system gave one, its reason:
// "Path/File access error: /home/me/RailWorks/x.bin (Permission denied)".
RuntimeError FileError(int number, const fs::path& file, const std::error_code& ec = {}) {
  std::string text = RuntimeError::StandardText(number) + ": " + cp1252::FromUtf8(file.string());
  if (ec) text += " (" + ec.message() + ")";
  return RuntimeError(number, text);
}

// The failure of a write to `file` for the system's reason `err`, naming both.
RuntimeError WriteError(const fs::path& file, int err) {
  return FileError(ErrorNumberOfErrno(err), file, {err, std::generic_category()});
}

// The bytes of the open file `in` from `at` (whatever its offset) appended to the open
// file `out`, to its end or, when `upTo` is over 0, until `upTo`; 0 or the system's reason.
int CopyBytes(int in, int out, off_t at = 0, off_t upTo = 0) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::pread(in, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      if (put == 0) return EIO;
      done += put;
    }
    at += got;
    if (upTo > 0 && at >= upTo) return 0;
  }
}

// Writes all of `bytes` at `offset` of the open file; 0 or the system's reason.
int WriteAt(int fd, const char* bytes, size_t size, off_t offset) {
  for (size_t done = 0; done < size;) {
    const ssize_t put = ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    done += static_cast<size_t>(put);
  }
  return 0;
}

// A failure of the system inside a replace, with its reason; each public call tells it
// in its own way (a copy names its destination).
struct SystemFailure {
  int err;
};
[[noreturn]] void Fail(int err) { throw SystemFailure{err != 0 ? err : EIO}; }

// Closes a descriptor at the end of its scope.
struct Closing {
  int fd;
  ~Closing() {
    if (fd >= 0) ::close(fd);
  }
};

// What a test runs between the steps of a replace.
std::function<void(std::string_view, const fs::path&)>& StepHook() {
  static std::function<void(std::string_view, const fs::path&)> hook;
  return hook;
}
void Step(std::string_view step, const fs::path& staged) {
  if (StepHook()) StepHook()(step, staged);
}

// The entry a replace finds at its target, looked at once, through a descriptor: nothing
// is asked of its name again. A file there is held open for reading and writing (a file
// this user may not write to, or one marked read-only, is refused), so a file of several names is rewritten
// through the very descriptor it was looked at with; a link there is replaced, so it is
// never opened.
struct Target {
  int fd = -1;
  struct stat st {};
  bool exists = false;
  explicit Target(const fs::path& native) {
    fd = ::open(native.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return;
      if (errno != ELOOP) Fail(errno);  // a folder, or a file not to be written
      exists = true;                     // a link: it gives way to the new file
      st.st_mode = S_IFLNK;
      return;
    }
    exists = true;
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      fd = -1;
      Fail(err);
    }
    // A file marked read-only is refused whoever writes (the system lets an administrator
    // open it for writing all the same).
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
      ::close(fd);
      fd = -1;
      Fail(EACCES);
    }
  }
  ~Target() {
    if (fd >= 0) ::close(fd);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  bool PlainFile() const { return fd >= 0 && S_ISREG(st.st_mode); }
  // A file whose every name must see the new bytes.
  bool SeveralNames() const { return PlainFile() && st.st_nlink > 1; }
};

// The whole of the open file `fd`, read from its start; false when it cannot be read.
bool ReadAllOf(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

// The file open as `out` (the target, looked at once), which has other hard links or
// beside which nothing could be made, rewritten in place with the complete file open as
// `in`. Its old bytes are kept until the new ones are all written and flushed; when that
// fails part way (a full disk) they are put back and the failure is thrown.
void RewriteInPlace(int out, int in) {
  std::string old;
  if (!ReadAllOf(out, old)) Fail(errno);
  if (::fsync(in) != 0) Fail(errno);
  // Written over from the start, then cut to the new length: the old bytes stay where
  // they were until each is overwritten, so putting them back needs no new room.
  constexpr off_t kFirstBlock = 1 << 16;
  int err = ::lseek(out, 0, SEEK_SET) == 0 ? CopyBytes(in, out, 0, kFirstBlock) : errno;
  if (err == 0) {
    Step("rewriting", {});
    if (::lseek(out, 0, SEEK_CUR) >= kFirstBlock) err = CopyBytes(in, out, kFirstBlock);
  }
  if (err == 0) {
    const off_t length = ::lseek(out, 0, SEEK_CUR);
    if (length < 0 || ::ftruncate(out, length) != 0 || ::fsync(out) != 0) err = errno ? errno : EIO;
  }
  if (err == 0) return;
  int kept = WriteAt(out, old.data(), old.size(), 0);
  if (kept == 0 && ::ftruncate(out, static_cast<off_t>(old.size())) != 0) kept = errno;
  if (kept == 0) ::fsync(out);
  Fail(err);
}

// What the new file takes besides its bytes: the permission bits `modes` (none: those
// of the file it replaces, or a new file's; with `modesIfNew` only a new file takes
// them, a file replaced keeps its own), the time of last change `changed`. A file that
// replaces another is flushed to the disk before it takes its name; `oneOfMany`: a file
// of a command that writes many, whose folder is flushed with the others at the end of
// the command's batch (FileOpsSync.h).
struct NewFile {
  std::optional<mode_t> modes;
  const struct timespec* changed = nullptr;
  bool modesIfNew = false;
  bool oneOfMany = false;
};

// The new file open as `fd`, complete, given what `made` says before it takes the name
// `placed`, and where it replaces something (`replacing`) flushed to the disk first (or
// noted for its batch's end); `replaced`: the plain file it replaces, whose permission
// bits (unless `made` gives others) and owner it takes. The owner is given first: a
// change of owner clears the set-user-ID and set-group-ID bits that the permission bits
// then give back. `staged`: the staged file open as `fd`, told the status looked at here.
void Finish(int fd, const NewFile& made, const fs::path& placed, const struct stat* replaced, bool replacing,
            StagedFile* staged = nullptr) {
  const std::optional<mode_t> modes = made.modes && !(made.modesIfNew && replaced) ? made.modes
                                      : replaced ? std::optional<mode_t>(replaced->st_mode & 07777)
                                                 : std::nullopt;
  if (replaced) KeepOwnerOf(fd, *replaced);
  struct stat now {};
  const bool asked = ::fstat(fd, &now) == 0;
  if (asked && staged) staged->Learn(now);  // its rename's check need not ask again
  if (modes && (!asked || (now.st_mode & 07777) != *modes)) ::fchmod(fd, *modes);
  if (made.changed) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, *made.changed};
    ::futimens(fd, times);
  }
  if (!replacing) return;
  if (const int err = SyncBeforePlacing(fd, placed); err != 0) Fail(err);
}

// The complete new file open as `fd`, at its staged name `staged` beside `native`, kept
// for a rewrite of `native` in place: flushed, renamed (never over an entry) to
// "<name>.veldane-saved" (or with a number after it), a name no leftover rule removes,
// and that name flushed. Its path, or empty when it cannot be kept so (the rewrite goes
// on: its old bytes are put back when it fails).
fs::path KeepWholeCopy(int fd, const fs::path& staged, const fs::path& native) {
  if (::fsync(fd) != 0) return {};
  struct stat mine {}, named {};
  if (::fstat(fd, &mine) != 0 || ::lstat(staged.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
      mine.st_ino != named.st_ino)
    return {};
  for (int n = 1; n <= 10; ++n) {
    fs::path copy = native;
    copy += std::string(kSavedCopyEnding) + (n > 1 ? std::to_string(n) : "");
    const int err = RenameNoReplace(AT_FDCWD, staged.c_str(), AT_FDCWD, copy.c_str());
    if (err == 0) {
      SyncFolderOf(native, false);
      return copy;
    }
    if (err != EEXIST) return {};
  }
  return {};
}

// The complete new file, open as `fd`, takes the place of what `target` looked at:
// rewritten into a file of several names (every name sees the new bytes) or where no
// name could be made beside it (`rename` empty); else given its permission bits and
// renamed over the entry by `rename` (0 or the system's reason).
void PutInPlace(Target& target, int fd, const NewFile& made, const fs::path& native,
                const std::function<int()>& rename, const fs::path& staged = {}) {
  if (target.SeveralNames() || !rename) {
    if (!target.PlainFile()) Fail(EACCES);
    // The whole new file stays beside it under a name of its own until the rewrite is
    // done: a rewrite ended part way (a kill) leaves it, and no leftover rule removes it.
    const fs::path copy = rename && !staged.empty() ? KeepWholeCopy(fd, staged, native) : fs::path();
    try {
      RewriteInPlace(target.fd, fd);
    } catch (...) {
      if (!copy.empty()) ::unlink(copy.c_str());
      throw;
    }
    if (!copy.empty()) ::unlink(copy.c_str());
    if (made.changed) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, *made.changed};
      ::futimens(target.fd, times);
    }
    return;
  }
  // The new file takes the old one's permissions and owner (where that is allowed), or
  // a copy's source's permissions.
  Finish(fd, made, native, target.PlainFile() ? &target.st : nullptr, true);
  if (const int err = rename(); err != 0) Fail(err);
  SyncFolderOf(native, made.oneOfMany);
}

// A new file made whole under a staged name beside `native`, where nothing had its name
// when it was looked at, takes that name with a rename that never replaces; a name taken
// since is replaced as what it now is.
void PlaceNew(StagedFile& staged, const fs::path& native, const NewFile& made) {
  Finish(staged.Fd(), made, native, nullptr, false, &staged);
  const int err = staged.PlaceNew(native);
  if (err == 0) {
    NoteNewFile(native);
    return;
  }
  if (err != EEXIST) Fail(err);
  Target now(native);
  Step("looked", native);
  PutInPlace(now, staged.Fd(), made, native, [&] { return staged.RenameTo(native); }, staged.Path());
}

// The replacement of `native` with the new file `fill` writes into the empty file open as
// its descriptor (throwing on failure): made beside it under a staged name, then renamed
// over it, or into a name nothing had with a rename that never replaces (so a new file
// never has its name before it is whole, and one a run that was ended left part way
// lies under a staged name, which the next write there removes). A link in the way is
// replaced, never written through; a file of several names is rewritten in place once
// the new file is whole; with no room beside it the new file is made in the system's
// folder for temporary files and written in place.
void ReplaceFileAt(const fs::path& native, const std::function<void(int)>& fill, const NewFile& made = {}) {
  ClearLeftoversBeside(native);
  Target target(native);
  Step("looked", native);
  StagedFile staged = StagedFile::Beside(native);
  const bool beside = staged.Made();
  if (!beside) {
    if (!target.PlainFile()) Fail(errno);
    staged = StagedFile::Unnamed(native);
    if (!staged.Made()) Fail(errno);
  }
  // The new bytes of a file are shown to no more people than the file's own, even where a
  // kill leaves them staged.
  if (target.PlainFile()) ::fchmod(staged.Fd(), target.st.st_mode & 0777);
  fill(staged.Fd());
  Step("written", staged.Path());
  if (!target.exists) return PlaceNew(staged, native, made);
  PutInPlace(target, staged.Fd(), made, native,
             beside ? std::function<int()>([&] { return staged.RenameTo(native); }) : std::function<int()>(),
             staged.Path());
}

// The same for a writer that is handed a name to write (a library that opens its own
// file): the name lies in a private folder beside the target (or in the system's folder
// for temporary files, with no room beside it), which no one else may put a link in.
void ReplaceFileNamed(const fs::path& native, const std::function<void(const fs::path&)>& write) {
  Target target(native);
  Step("looked", native);
  StagedFolder staged = StagedFolder::Beside(native);
  const bool beside = staged.Made();
  if (!beside) {
    if (!target.PlainFile()) Fail(errno);
    staged = StagedFolder::Beside(native, true);
    if (!staged.Made()) Fail(errno);
  }
  write(staged.Path());
  const int fd = ::open(staged.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail(errno);
  const Closing closing{fd};
  Step("written", staged.Path());
  // Only the file written is renamed into place: its name must still hold it.
  const auto rename = [&] {
    struct stat mine {}, named {};
    if (::fstat(fd, &mine) != 0 || ::lstat(staged.Path().c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
        mine.st_ino != named.st_ino)
      return ESTALE;
    return ::rename(staged.Path().c_str(), native.c_str()) == 0 ? 0 : errno;
  };
  PutInPlace(target, fd, {}, native, beside ? std::function<int()>(rename) : std::function<int()>(), staged.Path());
}

// The open regular file `in`, from its start whatever its offset, appended to the open
// file `out`: its first `size` bytes (its size when it was opened) through the system's
// own copy in one call where the file system offers one, read and written otherwise; a
// file whose size says nothing (0, as the system's own status files give) is read to its
// end. 0 or the system's reason.
int CopyOpenFile(int in, int out, off_t size) {
  off_t at = 0;
  bool direct = size > 0;
  while (direct && at < size) {
    const ssize_t put = ::copy_file_range(in, &at, out, nullptr, static_cast<size_t>(size - at), 0);
    if (put > 0) continue;  // `at` has moved on
    if (put == 0) return 0;  // the file got shorter since
    if (errno == EINTR) continue;
    // Only a copy the system cannot make here falls back to reading; a full disk fails.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) return errno;
    direct = false;
  }
  if (direct) return 0;
  return CopyBytes(in, out, at, size);
}

// Copies the open file `in` (of status `source`) into a new file at `target`, with the
// source's permissions, and its time when `keepTime`: made whole under a staged name
// beside it and renamed into place with a rename that never replaces; false, with
// nothing left, when something (a file, a folder, a link) has that name, so nothing is
// ever written through a link put there. It is flushed to the disk with the open batch
// (FileOpsSync.h).
bool CopyIntoNew(int in, const struct stat& source, const fs::path& target, bool keepTime) {
  StagedFile staged = StagedFile::Beside(target);
  if (!staged.Made()) Fail(errno);
  if (const int err = CopyOpenFile(in, staged.Fd(), source.st_size); err != 0) Fail(err);
  Step("written", staged.Path());
  Finish(staged.Fd(), {source.st_mode & 07777, keepTime ? &source.st_mtim : nullptr}, target, nullptr, false,
         &staged);
  const int err = staged.PlaceNew(target);
  if (err == EEXIST) return false;
  if (err != 0) Fail(err);
  NoteNewFile(target);
  return true;
}

}  // namespace

void SetReplaceStepHook(std::function<void(std::string_view step, const fs::path& path)> hook) {
  StepHook() = std::move(hook);
}

void ReplaceFile(const fs::path& native, const std::function<void(const fs::path&)>& write) {
  // The folder's cached listing takes the file (its staged name came and went).
  const paths::FolderStamp before = paths::StampOfFolder(native);
  try {
    ReplaceFileNamed(native, write);
  } catch (const SystemFailure& failure) {
    paths::ClearCache();
    throw WriteError(native, failure.err);
  } catch (...) {
    paths::ClearCache();
    throw;
  }
  paths::NoteMade(native, before);
}

namespace {

// ReplaceFileBytes: 0 or the system's reason.
int PutBytes(const fs::path& native, const std::string& bytes) {
  const paths::FolderStamp before = paths::StampOfFolder(native);
  try {
    ReplaceFileAt(native, [&bytes](int fd) {
      if (const int err = WriteAt(fd, bytes.data(), bytes.size(), 0); err != 0) Fail(err);
    });
  } catch (const SystemFailure& failure) {
    paths::ClearCache();
    return failure.err;
  }
  paths::NoteMade(native, before);
  return 0;
}

}  // namespace

void ReplaceFileBytes(const fs::path& native, const std::string& bytes) {
  if (const int err = PutBytes(native, bytes); err != 0) throw WriteError(native, err);
}

int AppendBytes(const fs::path& native, const std::string& bytes) {
  const int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? PutBytes(native, bytes) : errno;
  const Closing closing{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int err = put < 0 ? errno : EIO;
      const int cut = S_ISREG(st.st_mode) ? ::ftruncate(fd, st.st_size) : 0;
      (void)cut;  // what cannot be cut back is told by the failure all the same
      return err;
    }
    done += static_cast<size_t>(put);
  }
  return 0;
}

namespace {

// The source of a copy, open, with its status: a regular file, else the copy's failure
// is thrown.
struct CopySource {
  int fd = -1;
  struct stat status {};
  explicit CopySource(const fs::path& from) : fd(::open(from.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd < 0) {
      const int err = errno;
      throw FileError(err == ENOENT ? errnum::kFileNotFound : ErrorNumberOfErrno(err), from,
                      {err, std::generic_category()});
    }
    if (::fstat(fd, &status) != 0) {
      const int err = errno;
      ::close(fd);
      throw FileError(ErrorNumberOfErrno(err), from, {err, std::generic_category()});
    }
    if (!S_ISREG(status.st_mode)) {
      ::close(fd);
      throw FileError(errnum::kPermissionDenied, from);
    }
  }
  ~CopySource() { ::close(fd); }
  CopySource(const CopySource&) = delete;
  CopySource& operator=(const CopySource&) = delete;
};

}  // namespace

bool CopyToFreeName(const fs::path& from, const fs::path& to, bool keepTime, paths::FolderStamp before) {
  const CopySource source(from);
  try {
    if (!CopyIntoNew(source.fd, source.status, to, keepTime)) return false;
  } catch (const SystemFailure& failure) {
    paths::ClearCache();
    throw WriteError(to, failure.err);
  }
  paths::NoteMade(to, before);
  return true;
}

namespace {

// CopyReplacing from the open source; a failure of the system is thrown as SystemFailure.
// `oneOfMany`: a copy of a command that copies many files (its folder flushed with its
// batch). A file it replaces keeps its own permissions, owner and group, as a copy over a
// file does on this system: a private file stays private.
void CopyReplacingFrom(const CopySource& opened, const fs::path& to, bool keepTime, bool foundNothing,
                       bool oneOfMany = true) {
  const int in = opened.fd;
  const struct stat& source = opened.status;
  // Where nothing has the name (as the caller found) the copy is made there as a new
  // file, its time set before it is closed; a name taken in the meantime is dealt with as
  // the entry it now is: the copy made whole beside it and renamed over it (a link
  // replaced), a file of several names rewritten once the copy is whole (its own
  // permissions kept).
  if (foundNothing && CopyIntoNew(in, source, to, keepTime)) return;
  ReplaceFileAt(
      to,
      [&](int out) {
        if (const int err = CopyOpenFile(in, out, source.st_size); err != 0) Fail(err);
      },
      {source.st_mode & 07777, keepTime ? &source.st_mtim : nullptr, true, oneOfMany});
}

}  // namespace

void CopyReplacing(const fs::path& from, const fs::path& to, bool keepTime, bool foundNothing) {
  const CopySource opened(from);
  const paths::FolderStamp before = paths::StampOfFolder(to);
  try {
    CopyReplacingFrom(opened, to, keepTime, foundNothing);
  } catch (const SystemFailure& failure) {
    paths::ClearCache();
    throw WriteError(to, failure.err);
  } catch (const RuntimeError&) {
    paths::ClearCache();
    throw;
  }
  paths::NoteMade(to, before);
}

bool CopyReplacing(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
  std::optional<CopySource> opened;
  try {
    opened.emplace(from);
  } catch (const RuntimeError&) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    ec.assign(fd < 0 ? errno : EISDIR, std::generic_category());
    return false;
  }
  const paths::FolderStamp before = paths::StampOfFolder(to);
  try {
    CopyReplacingFrom(*opened, to, false, false);
  } catch (const SystemFailure& failure) {
    paths::ClearCache();
    ec.assign(failure.err, std::generic_category());
    return false;
  }
  paths::NoteMade(to, before);
  return true;
}

void RequireFile(const std::string& path) {
  const fs::path native = paths::ToNative(path);
  std::error_code ec;
  if (!fs::is_regular_file(native, ec)) throw FileError(errnum::kFileNotFound, native);
}

RuntimeError CopyFailure(const std::string& destination, const std::error_code& why) {
  return FileError(errnum::kPathFileAccess, paths::ToNative(destination), why);
}

std::error_code ReadFailure(const std::string& path) {
  const int fd = ::open(paths::ToNative(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  return {};
}

void CopyFile(const std::string& source, const std::string& destination) {
  RequireFile(source);
  const fs::path from = paths::ToNative(source);
  const fs::path to = paths::ToNative(destination);
  // A source that cannot be read fails as the copy of it would.
  std::optional<CopySource> opened;
  try {
    opened.emplace(from);
  } catch (const RuntimeError&) {
    throw CopyFailure(destination, ReadFailure(source));
  }
  const paths::FolderStamp before = paths::StampOfFolder(to);
  try {
    CopyReplacingFrom(*opened, to, false, false, false);
  } catch (const SystemFailure& failure) {
    paths::ClearCache();
    throw CopyFailure(destination, {failure.err, std::generic_category()});
  }
  paths::NoteMade(to, before);
}

void DeleteFile(const std::string& path) {
  std::error_code ec;
  const fs::path p = paths::ToNative(path);
  if (!fs::exists(fs::symlink_status(p, ec))) return;
  const paths::FolderStamp before = paths::StampOfFolder(p);
  if (!fs::remove(p, ec) || ec) {
    paths::ClearCache();
    throw FileError(errnum::kPathFileAccess, p, ec);
  }
  paths::NoteRemoved(p, before);
}

void RenameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  const fs::path a = paths::ToNative(from);
  const fs::path b = paths::ToNative(to);
  if (!fs::is_regular_file(a, ec)) throw FileError(errnum::kFileNotFound, a);
  if (fs::exists(b, ec)) throw FileError(errnum::kFileAlreadyExists, b);  // File already exists
  const paths::FolderStamp beforeA = paths::StampOfFolder(a), beforeB = paths::StampOfFolder(b);
  fs::rename(a, b, ec);
  if (ec) throw FileError(errnum::kPathFileAccess, b, ec);
  paths::NoteMoved(a, b, beforeA, beforeB);
}

namespace {

// Reads the file open at `fd` to its end into `bytes`: `size` bytes (the size the file
// has now) in one allocation, read straight into place; a file that grows meanwhile is
// read to its end all the same, what it grew by through a buffer of its own, so that no
// room is made and cleared past the end a file has (for a small file, many times its
// size). False when a read fails (what cannot be read, a folder, ends the bytes there).
bool ReadToEnd(int fd, size_t size, std::string& bytes) {
  bytes.resize(size);
  size_t got = 0;
  bool failed = false;
  char more[16384];
  for (;;) {
    const bool inPlace = got < bytes.size();
    const ssize_t n = inPlace ? ::read(fd, bytes.data() + got, bytes.size() - got) : ::read(fd, more, sizeof more);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0;
      break;
    }
    if (!inPlace) bytes.append(more, static_cast<size_t>(n));  // `got` was the whole of `bytes`
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return !failed;
}

// The bytes of the file open at `fd` (closed here); none when `fd` is -1.
std::optional<std::string> ReadOpened(int fd) {
  if (fd < 0) return std::nullopt;
  std::string bytes;
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  ReadToEnd(fd, sized ? static_cast<size_t>(st.st_size) : 0, bytes);
  ::close(fd);
  return bytes;
}

}  // namespace

std::optional<std::string> ReadRegularFileAsWritten(const std::string& path) {
  // Not waiting on a pipe named like a file; a regular file reads the same.
  const int fd = ::open(paths::AsWritten(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  const bool read = ReadToEnd(fd, st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0, bytes);
  ::close(fd);
  if (!read) throw RuntimeError(errnum::kDeviceIoError);
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  // Opened as written first: a file there (most often a name a listing gave) is read
  // without ToNative's look at the whole path before the open, which for a small file
  // cost as much as the open; one in another letter case is found as ToNative finds it.
  int fd = ::open(paths::AsWritten(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = ::open(paths::ToNative(path).c_str(), O_RDONLY | O_CLOEXEC);
  return ReadOpened(fd);
}

std::optional<std::string> ReadNativeBytes(const fs::path& native) {
  return ReadOpened(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
}

int64_t FileLength(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(paths::ToNative(path), ec);
  if (ec) throw RuntimeError(errnum::kFileNotFound);
  return static_cast<int64_t>(size);
}

QDateTime FileDateTime(const std::string& path) {
  const QFileInfo info(paths::ToNativeQ(path));
  if (!info.exists()) throw RuntimeError(errnum::kFileNotFound);
  return info.lastModified();
}

void MakeFolder(const std::string& path) {
  std::error_code ec;
  const fs::path p = paths::ToNative(path);
  if (fs::is_directory(p, ec)) return;
  // The first folder made is the one new name in a folder that may have a cached listing.
  fs::path first = p;
  while (first.has_relative_path() && first.has_parent_path() && first.parent_path() != first &&
         !fs::exists(first.parent_path(), ec))
    first = first.parent_path();
  const paths::FolderStamp before = paths::StampOfFolder(first);
  fs::create_directories(p, ec);
  if (ec) throw RuntimeError(errnum::kPathFileAccess);
  paths::NoteMade(first, before);
}

std::string GeneralDate(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  const QString text = locale.toString(when.date(), QLocale::ShortFormat) + ' ' +
                       when.time().toString("HH:mm:ss");
  return cp1252::FromQString(text);
}

bool ExistsUnreadable(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path native = paths::ToNative(path);
  return std::filesystem::is_regular_file(native, ec) && ::faccessat(AT_FDCWD, native.c_str(), R_OK, AT_EACCESS) != 0;
}

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(paths::ToNative(path).c_str(), &st) != 0) return {};
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
          static_cast<long long>(st.st_mtim.tv_nsec)};
}

bool OpensAsFile(const std::filesystem::path& native) {
  // A pipe or device named like a file is not waited on.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  const bool file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return file;
}

bool FolderWritable(const std::filesystem::path& native) {
  std::error_code ec;
  return std::filesystem::is_directory(native, ec) &&
         ::faccessat(AT_FDCWD, native.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

namespace {

// Whether this user may remove the entries of folder `dir` (after making it writable
// where it is the user's own).
bool MayEmpty(const std::filesystem::path& dir) {
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
  struct stat st;
  return ::lstat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

}  // namespace

std::string DeleteFolderWhole(const std::filesystem::path& native) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(native, ec);
  if (ec || !fs::exists(status)) return "It is not there.";
  if (fs::is_symlink(status) || !fs::is_directory(status)) return "It is no folder (or a link to one).";
  const fs::path parent = native.parent_path();
  if (::faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return "You may not change the folder it lies in: " + cp1252::FromUtf8(parent.string());
  // Every folder of the tree must be one whose entries can go, before anything goes.
  std::vector<fs::path> folders{native};
  for (fs::recursive_directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && !it->is_symlink(typeError)) folders.push_back(it->path());
  }
  if (ec) return "Its contents could not be read: " + ec.message();
  for (const fs::path& folder : folders)
    if (!MayEmpty(folder)) return "You may not change its folder " + cp1252::FromUtf8(folder.string());

  // Moved aside first: from here it is gone from its place, whole.
  fs::path aside;
  for (int n = 0; n < 100 && aside.empty(); ++n) {
    fs::path candidate = parent / ("." + native.filename().string() + ".deleting" + (n ? std::to_string(n) : ""));
    if (!fs::exists(fs::symlink_status(candidate, ec))) aside = candidate;
  }
  if (aside.empty()) return "No name was free to move it aside.";
  fs::rename(native, aside, ec);
  if (ec) return "It could not be moved aside: " + ec.message();
  for (const fs::path& folder : folders) {
    const fs::path moved = aside / folder.lexically_relative(native);
    std::error_code permError;
    fs::permissions(moved, fs::perms::owner_all, fs::perm_options::add, permError);
  }
  fs::remove_all(aside, ec);
  if (!ec) return {};
  const std::string why = ec.message();
  std::error_code back;
  fs::rename(aside, native, back);
  return "It could be deleted only in part (" + why + ")" +
         (back ? "; what is left lies in " + cp1252::FromUtf8(aside.string()) : "") + ".";
}

}  // namespace fileops
