#include "platform/OpenFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Cp1252.h"
#include "platform/FileOpsSync.h"
#include "platform/FolderEntries.h"
#include "platform/LargeBlocks.h"
#include "platform/RenameNoReplace.h"

namespace fileops {

using paths::ResolvedPath;

namespace {

// Writes the whole of `bytes` to the file open as `fd`, and gives it the permission bits
// `modes` unless negative; false when a step fails.
bool WriteAll(int fd, std::string_view bytes, int modes) {
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  return ok && (modes < 0 || ::fchmod(fd, static_cast<mode_t>(modes)) == 0);
}

// What a test makes the system answer (SetUnnamedRefusal).
std::atomic<int> refuseMake{0}, refuseLink{0};
// Set once the link of an unnamed file was refused where a named file could be made.
std::atomic<bool> linksRefused{false};
// Unnamed files held open now: each holds a descriptor until its turn, and a run that
// stages far ahead leaves the program most of its descriptors.
std::atomic<int> unnamedOpen{0};
int UnnamedAtMost() {
  static const int most = [] {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
    return static_cast<int>(std::min<rlim_t>(256, limit.rlim_cur / 4));
  }();
  return most;
}

}  // namespace

OpenFolder::OpenFolder(const ResolvedPath& file) {
  const std::string folder = file.Native().parent_path().string();
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int OpenFolder::Fd() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }

std::string OpenFolder::Name(const ResolvedPath& p) const {
  return fd_ >= 0 ? p.Native().filename().string() : p.Native().string();
}

bool OpenFolder::List(std::unordered_set<std::string>& lower) const {
  lower.clear();
  if (fd_ < 0 || (listed_ && ::lseek(fd_, 0, SEEK_SET) != 0)) return false;
  listed_ = true;
  return paths::ListOpenFolder(fd_, [&lower](std::string_view name) {
    lower.insert(cp1252::Lower(cp1252::FromUtf8(std::string(name))));
  });
}

EntryLook OpenFolder::Look(const ResolvedPath& p) const {
  EntryLook look;
  const std::string name = Name(p);
  struct stat st {};
  if (name.empty() || ::fstatat(Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return look;
  look.there = true;
  look.link = S_ISLNK(st.st_mode);
  // The bits of what a link leads to, as ResolvedPath::TakeModesOf gives them.
  if (look.link && ::fstatat(Fd(), name.c_str(), &st, 0) != 0) st = {};
  look.modes = S_ISREG(st.st_mode) ? static_cast<int>(st.st_mode & 07777) : -1;
  look.markedReadOnly = S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
  return look;
}

int OpenFolder::WriteNewFile(const ResolvedPath& p, std::string_view bytes, int modes) const {
  const int fd = ::openat(Fd(), Name(p).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  bool ok = WriteAll(fd, bytes, modes);
  if (::close(fd) != 0) ok = false;
  return ok ? 0 : -1;
}

int NewFileInPieces::Make(const OpenFolder& folder, const ResolvedPath& p) {
  Close();
  fd_ = ::openat(folder.Fd(), folder.Name(p).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ok_ = fd_ >= 0;
  return fd_ >= 0 ? 0 : errno;
}

bool NewFileInPieces::WriteAt(std::string_view bytes, std::uint64_t offset) {
  bool ok = ok_ && fd_ >= 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (!ok) ok_ = false;
  return ok;
}

bool NewFileInPieces::Close() {
  if (fd_ < 0) return false;
  if (::close(fd_) != 0) ok_ = false;
  fd_ = -1;
  return ok_;
}

int OpenFolder::Rename(const ResolvedPath& from, const ResolvedPath& to) const {
  return ::renameat(Fd(), Name(from).c_str(), Fd(), Name(to).c_str()) == 0 ? 0 : errno;
}

int OpenFolder::RenameNoReplace(const ResolvedPath& from, const ResolvedPath& to) const {
  return fileops::RenameNoReplace(Fd(), Name(from).c_str(), Fd(), Name(to).c_str());
}

UnnamedFile::UnnamedFile(int fd) : fd_(fd) { ++unnamedOpen; }

UnnamedFile::~UnnamedFile() { Close(); }

void UnnamedFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  --unnamedOpen;
}

void UnnamedFile::NoteLinksRefused() { linksRefused = true; }

void SetUnnamedRefusal(int make, int link) {
  refuseMake = make;
  refuseLink = link;
  linksRefused = false;
}

std::shared_ptr<UnnamedFile> UnnamedFile::Make(const OpenFolder& folder, const ResolvedPath& p, std::string_view bytes,
                                               int modes) {
  if (linksRefused || unnamedOpen.load() >= UnnamedAtMost() || refuseMake.load() != 0) return nullptr;
  const std::string where = folder.Opened() ? std::string(".") : p.Native().parent_path().string();
  const int fd = ::openat(folder.Fd(), where.empty() ? "." : where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  auto file = std::make_shared<UnnamedFile>(fd);
  if (!WriteAll(fd, bytes, modes)) return nullptr;
  return file;
}

int UnnamedFile::Link(const OpenFolder& folder, const ResolvedPath& at) const {
  if (const int refused = refuseLink.load()) return refused;
  // Set once the system refused a link by descriptor alone (it asks a right the program
  // lacks): the next files go through /proc at once.
  static std::atomic<bool> throughProc{false};
  const std::string name = folder.Name(at);
  if (!throughProc) {
    if (::linkat(fd_, "", folder.Fd(), name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
  }
  const std::string byName = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, byName.c_str(), folder.Fd(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
  throughProc = true;
  return 0;
}

int UnnamedFile::Sync(const std::filesystem::path& placed) const {
  return fd_ < 0 ? EBADF : SyncBeforePlacing(fd_, placed);
}

bool UnnamedFile::ReadBack(std::string& bytes, int& modes) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  modes = static_cast<int>(st.st_mode & 07777);
  bytes.assign(static_cast<size_t>(st.st_size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

namespace {

// `bytes` made `size` long for a read to fill: the new room is not cleared first (every
// byte of it is read into, or cut off, before it is used), and a room of many megabytes
// is backed with large pages, not faulted in a small page at a time.
void RoomToRead(std::string& bytes, size_t size) {
  if (size > bytes.capacity()) {
    bytes.reserve(size);
    if (size >= (size_t{4} << 20)) platform::AdviseLargePagesWithin(bytes.data(), bytes.capacity());
  }
#ifdef __cpp_lib_string_resize_and_overwrite
  bytes.resize_and_overwrite(size, [](char*, size_t n) { return n; });
#else
  bytes.resize(size);
#endif
}

}  // namespace

bool ReadWholeFrom(int fd, std::string& bytes, FileStamp* read) {
  bytes.clear();
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  if (ok && read)
    *read = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
             static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
             static_cast<long long>(st.st_mtim.tv_nsec)};
  const size_t size = ok && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  size_t have = 0;
  if (ok) RoomToRead(bytes, size > 0 ? size : 4096);
  while (ok && (size == 0 || have < size)) {
    if (have == bytes.size()) RoomToRead(bytes, bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else have += static_cast<size_t>(n);
  }
  if (size > 0 && have != size) ok = false;  // cut short while it was read
  bytes.resize(ok ? have : 0);
  return ok;
}

bool ReadWholeAt(const std::filesystem::path& native, std::string& bytes, FileStamp* read) {
  bytes.clear();
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ReadWholeFrom(fd, bytes, read);
  ::close(fd);
  return ok;
}

void NamesIn(const std::filesystem::path& native, const std::function<void(std::string_view)>& take) {
  const int fd = ::open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  paths::ListOpenFolder(fd, take);
  ::close(fd);
}

}  // namespace fileops
