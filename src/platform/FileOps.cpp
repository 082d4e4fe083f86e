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
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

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

RuntimeError ErrorFromErrno(int err) { return RuntimeError(ErrorNumberOfErrno(err)); }

// A failure that names its file and, when the system gave one, its reason:
// "Path/File access error: /home/me/RailWorks/x.bin (Permission denied)".
RuntimeError FileError(int number, const fs::path& file, const std::error_code& ec = {}) {
  std::string text = RuntimeError::StandardText(number) + ": " + cp1252::FromUtf8(file.string());
  if (ec) text += " (" + ec.message() + ")";
  return RuntimeError(number, text);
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

// A new empty file beside `native`, for the replacement that will take its name; empty
// when nothing can be made there (a folder this user may not write to).
fs::path StagedBeside(const fs::path& native) {
  std::string pattern = native.string() + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return fs::path(pattern);
}

// The file `native`, which has other hard links (every name of it must see the new
// bytes), rewritten in place with the complete, flushed file `staged`. Its old bytes are
// kept until the new ones are all written and flushed; when that fails part way (a full
// disk) they are put back and the failure is thrown.
void RewriteInPlace(const fs::path& native, const fs::path& staged) {
  const std::optional<std::string> old = ReadNativeBytes(native);
  if (!old) throw ErrorFromErrno(errno ? errno : EIO);
  const int in = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw ErrorFromErrno(errno);
  if (::fsync(in) != 0) {
    const int err = errno;
    ::close(in);
    throw ErrorFromErrno(err);
  }
  const int out = ::open(native.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    throw ErrorFromErrno(err);
  }
  // Written over from the start, then cut to the new length: the old bytes stay where
  // they were until each is overwritten, so putting them back needs no new room.
  int err = CopyBytes(in, out);
  ::close(in);
  if (err == 0) {
    const off_t length = ::lseek(out, 0, SEEK_CUR);
    if (length < 0 || ::ftruncate(out, length) != 0 || ::fsync(out) != 0) err = errno ? errno : EIO;
  }
  if (err != 0) {
    int kept = WriteAt(out, old->data(), old->size(), 0);
    if (kept == 0 && ::ftruncate(out, static_cast<off_t>(old->size())) != 0) kept = errno;
    if (kept == 0) ::fsync(out);
  }
  ::close(out);
  if (err != 0) throw ErrorFromErrno(err);
}

// `write` run on `native` itself, where no file can be made beside it: its old bytes are
// kept and put back when the write fails.
void WriteInPlaceKeepingOld(const fs::path& native, const std::function<void(const fs::path&)>& write) {
  const std::optional<std::string> old = ReadNativeBytes(native);
  if (!old) throw ErrorFromErrno(errno ? errno : EIO);
  try {
    write(native);
  } catch (...) {
    const int fd = ::open(native.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
      if (WriteAt(fd, old->data(), old->size(), 0) == 0) ::fsync(fd);
      ::close(fd);
    }
    throw;
  }
}

// The replacement itself: beside the file, then renamed over it.
void ReplaceFileAt(const fs::path& native, const std::function<void(const fs::path&)>& write) {
  struct stat existing {};
  const bool exists = ::stat(native.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw ErrorFromErrno(EISDIR);
  if (exists && ::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) != 0) throw ErrorFromErrno(errno);
  if (!exists) {
    // Nothing to keep: a new file that fails part way is removed again.
    try {
      write(native);
    } catch (...) {
      ::unlink(native.c_str());
      throw;
    }
    return;
  }
  if (!S_ISREG(existing.st_mode)) return write(native);

  const fs::path staged = StagedBeside(native);
  if (staged.empty()) return WriteInPlaceKeepingOld(native, write);
  try {
    // The new file takes the old one's permissions (and its owner, where that is allowed).
    ::chmod(staged.c_str(), existing.st_mode & 07777);
    if (::geteuid() == 0) {
      const int owned = ::chown(staged.c_str(), existing.st_uid, existing.st_gid);
      (void)owned;  // when it fails the file stays this user's, as a new file would be
    }
    write(staged);
    if (existing.st_nlink > 1) {
      RewriteInPlace(native, staged);
      ::unlink(staged.c_str());
      return;
    }
  } catch (...) {
    ::unlink(staged.c_str());
    throw;
  }
  // A writer that replaced the staged file (rather than writing into it) lost its mode.
  ::chmod(staged.c_str(), existing.st_mode & 07777);
  if (::rename(staged.c_str(), native.c_str()) != 0) {
    const int err = errno;
    ::unlink(staged.c_str());
    throw ErrorFromErrno(err);
  }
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

// Copies the open file `in` (of status `source`) into the open, empty file `out`, with
// the source's permissions, and with the time of last change `changed` when one is
// given; then closes `out`. 0 or the system's reason.
int CopyAndClose(int in, const struct stat& source, int out, const struct timespec* changed) {
  // The mode is set only where the file did not get it when made (a mask or a folder's
  // default rights took something away, or the file was there before): asking costs
  // less than the change, which the system writes to the file's record each time.
  struct stat made {};
  if (::fstat(out, &made) != 0 || (made.st_mode & 07777) != (source.st_mode & 07777))
    ::fchmod(out, source.st_mode & 07777);
  int err = CopyOpenFile(in, out, source.st_size);
  if (err == 0 && changed) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, *changed};
    ::futimens(out, times);
  }
  if (::close(out) != 0 && err == 0) err = errno;
  return err;
}

// Copies the open file `in` (of status `source`) into the file at `target` (made or
// emptied), and with the time of last change `changed` when one is given.
void CopyInto(int in, const struct stat& source, const fs::path& target, const struct timespec* changed = nullptr) {
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, source.st_mode & 07777);
  if (out < 0) throw ErrorFromErrno(errno);
  if (const int err = CopyAndClose(in, source, out, changed); err != 0) throw ErrorFromErrno(err);
}

// Copies the open file `in` (of status `source`) into a new file at `target`, with the
// source's time when `keepTime`: false, with nothing done, when something (a file, a
// folder, a link) has that name, so nothing is ever written through a link put there.
// A new file that fails part way is removed again.
bool CopyIntoNew(int in, const struct stat& source, const fs::path& target, bool keepTime) {
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.st_mode & 07777);
  if (out < 0) {
    if (errno == EEXIST) return false;
    throw ErrorFromErrno(errno);
  }
  if (const int err = CopyAndClose(in, source, out, keepTime ? &source.st_mtim : nullptr); err != 0) {
    ::unlink(target.c_str());
    throw ErrorFromErrno(err);
  }
  return true;
}

}  // namespace

void ReplaceFile(const fs::path& requested, const std::function<void(const fs::path&)>& write) {
  std::error_code ec;
  fs::path native = requested;
  if (fs::is_symlink(native, ec)) native = fs::weakly_canonical(native, ec);  // the file it names
  // The folder's cached listing takes the file (its staged name came and went).
  const paths::FolderStamp before = paths::StampOfFolder(native);
  ReplaceFileAt(native, write);
  paths::NoteMade(native, before);
}

void ReplaceFileBytes(const fs::path& native, const std::string& bytes) {
  ReplaceFile(native, [&bytes](const fs::path& target) {
    errno = 0;
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) throw ErrorFromErrno(errno);
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int writeErr = errno;
    const bool closed = std::fclose(f) == 0;
    if (written != bytes.size()) throw ErrorFromErrno(writeErr ? writeErr : EIO);
    if (!closed) throw ErrorFromErrno(errno ? errno : EIO);
  });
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
  } catch (const RuntimeError&) {
    paths::ClearCache();
    throw;
  }
  paths::NoteMade(to, before);
  return true;
}

void CopyReplacing(const fs::path& from, const fs::path& to, bool keepTime, bool foundNothing) {
  const CopySource opened(from);
  const int in = opened.fd;
  const struct stat& source = opened.status;
  const paths::FolderStamp before = paths::StampOfFolder(to);
  try {
    // Where nothing has the name (as the caller found, or as it is found here) the copy
    // is made there as a new file, its time set before it is closed; a name taken in the
    // meantime is dealt with as the entry it now is.
    struct stat target {};
    bool made = foundNothing && CopyIntoNew(in, source, to, keepTime);
    if (!made && ::lstat(to.c_str(), &target) != 0) {
      made = CopyIntoNew(in, source, to, keepTime);
      if (!made && ::lstat(to.c_str(), &target) != 0) throw ErrorFromErrno(errno);
    }
    if (made) {
      keepTime = false;
    } else if (S_ISLNK(target.st_mode)) {
      // The link itself gives way to the copy; what it leads to is left alone.
      const fs::path staged = StagedBeside(to);
      if (staged.empty()) throw ErrorFromErrno(EACCES);
      try {
        CopyInto(in, source, staged);
        if (::rename(staged.c_str(), to.c_str()) != 0) throw ErrorFromErrno(errno);
      } catch (...) {
        ::unlink(staged.c_str());
        throw;
      }
    } else {
      ReplaceFileAt(to, [&](const fs::path& staged) { CopyInto(in, source, staged); });
      // A copy carries the source's permissions, as the system's copy does (a file with
      // other names keeps its own).
      if (target.st_nlink <= 1) ::chmod(to.c_str(), source.st_mode & 07777);
    }
  } catch (const RuntimeError&) {
    paths::ClearCache();
    throw;
  }
  if (keepTime) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
  }
  paths::NoteMade(to, before);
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
  std::error_code ec;
  const paths::FolderStamp before = paths::StampOfFolder(to);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    paths::ClearCache();
    throw CopyFailure(destination, ec);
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

std::optional<std::string> ReadFileBytes(const std::string& path) { return ReadNativeBytes(paths::ToNative(path)); }

std::optional<std::string> ReadNativeBytes(const fs::path& native) {
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // One allocation of the size the file has now, read straight into place; a file that
  // grows meanwhile is read to its end all the same, what it grew by through a buffer of
  // its own, so that no room is made and cleared past the end a file has (for a small
  // file, many times its size). What cannot be read (a folder) ends the bytes there.
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  char more[16384];
  for (;;) {
    const bool inPlace = got < bytes.size();
    const ssize_t n = inPlace ? ::read(fd, bytes.data() + got, bytes.size() - got) : ::read(fd, more, sizeof more);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!inPlace) bytes.append(more, static_cast<size_t>(n));  // `got` was the whole of `bytes`
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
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
  std::FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  const bool regular = ::fstat(::fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
  std::fclose(f);
  return regular;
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
