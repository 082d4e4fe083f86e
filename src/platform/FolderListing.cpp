#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>

#include "platform/Cp1252.h"
#include "platform/FolderEntries.h"

namespace fileops {
namespace {

bool ReadOnlyFor(uint32_t uid, uint32_t gid, uint32_t mode, uint32_t user, uint32_t group) {
  if (uid == user) return (mode & S_IWUSR) == 0;
  if (gid == group) return (mode & S_IWGRP) == 0;
  return (mode & S_IWOTH) == 0;
}

bool ReadOnlyFor(uint32_t uid, uint32_t gid, uint32_t mode) {
  return ReadOnlyFor(uid, gid, mode, ::geteuid(), ::getegid());
}

// A file time as a date (days since 30 Dec 1899), cut to the minute; 0 for no time.
double DateOf(const struct statx_timestamp& t) {
  if (t.tv_sec == 0 && t.tv_nsec == 0) return 0;
  const long long minutes = t.tv_sec >= 0 ? t.tv_sec / 60 : -((-t.tv_sec + 59) / 60);
  return static_cast<double>(minutes) / 1440.0 + 25569.0;
}

}  // namespace

std::string NameFromNative(std::string_view native) {
  for (unsigned char c : native)
    if (c >= 0x80) return cp1252::FromUtf8(std::string(native));
  return std::string(native);
}

bool IsReadOnly(const std::string& native) {
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return false;
  return ReadOnlyFor(st.st_uid, st.st_gid, st.st_mode);
}

bool MarkedReadOnly(const std::string& native) {
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

struct timespec LookStarted() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

int64_t FolderClockTick(const std::string& native) {
  constexpr int64_t kSlowTick = 2'000'000'000;
  struct statfs fs {};
  if (::statfs(native.empty() ? "." : native.c_str(), &fs) != 0) return kSlowTick;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlay (stamps by the file system below)
    case 0xF2F52010:  // F2FS
      break;
    default:
      return kSlowTick;
  }
  struct timespec step {};
  if (::clock_getres(CLOCK_REALTIME_COARSE, &step) != 0) return kSlowTick;
  // At least a millisecond: a change stamped finer than the coarse clock still lies
  // within one step of it.
  return std::max<int64_t>(static_cast<int64_t>(step.tv_sec) * 1'000'000'000 + step.tv_nsec, 1'000'000);
}

bool LookOutlastsChange(const struct timespec& changed, const struct timespec& started, int64_t tickNs) {
  const auto ns = [](const struct timespec& t) {
    return static_cast<__int128>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  return ns(changed) + tickNs < ns(started);
}

bool LookOutlastsChange(const std::string& native, const struct timespec& changed, const struct timespec& started) {
  // A change that lies well before the look is settled on every file system.
  if (LookOutlastsChange(changed, started, 2'000'000'000)) return true;
  return LookOutlastsChange(changed, started, FolderClockTick(native));
}

std::optional<FolderId> FolderIdOf(const std::string& native) {
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return std::nullopt;
  return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {

// Entries read from a folder at a time (the size the C library's own reader takes).
constexpr std::size_t kReadBytes = 32 * 1024;

// A listing's room for its entries, kept by its thread for the next one: a walk lists
// thousands of folders, and a block this size made and freed for each has the heap
// grown and given back around it (a call to the system each time, on a thread of its
// own a wait for the whole process's map of memory).
thread_local std::unique_ptr<char[]> spareRead;

}  // namespace

FolderListing::FolderListing(const std::string& native)
    : FolderListing(::open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

FolderListing::FolderListing(int fd) : fd_(fd < 0 ? -1 : fd) {}

FolderListing::~FolderListing() {
  if (fd_ >= 0) ::close(fd_);
  if (read_ && !spareRead) spareRead = std::move(read_);
}

const char* FolderListing::Next(EntryKind& kind) {
  if (fd_ < 0) return nullptr;
  if (at_ >= filled_) {
    // Left unset: each read fills what it hands out.
    if (!read_) read_ = spareRead ? std::move(spareRead) : std::unique_ptr<char[]>(new char[kReadBytes]);
    // The end of the folder, or a folder that can no longer be read, ends the listing.
    const ssize_t got = paths::ReadFolderBlock(fd_, read_.get(), kReadBytes);
    if (got <= 0) {
      filled_ = at_ = 0;
      return nullptr;
    }
    filled_ = static_cast<std::size_t>(got);
    at_ = 0;
  }
  const auto* e = reinterpret_cast<const struct dirent64*>(read_.get() + at_);
  at_ += e->d_reclen;
  switch (e->d_type) {
    case DT_DIR: kind = EntryKind::Folder; break;
    case DT_REG: kind = EntryKind::File; break;
    case DT_LNK: kind = EntryKind::Link; break;
    case DT_UNKNOWN: kind = EntryKind::Unknown; break;
    default: kind = EntryKind::Other; break;
  }
  return e->d_name;
}

std::optional<FolderId> FolderListing::Id() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool FolderListing::Facts(const char* name, EntryFacts& facts) const {
  struct statx st {};
  // Links are followed: a link to a file counts as that file.
  if (fd_ < 0 || ::statx(fd_, name, AT_STATX_SYNC_AS_STAT,
                         STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE | STATX_ATIME |
                             STATX_MTIME | STATX_BTIME,
                         &st) != 0)
    return false;
  facts.folder = S_ISDIR(st.stx_mode);
  facts.special = !facts.folder && !S_ISREG(st.stx_mode);
  if (!userAndGroup_) userAndGroup_.emplace(::geteuid(), ::getegid());
  facts.readOnly = ReadOnlyFor(st.stx_uid, st.stx_gid, st.stx_mode, userAndGroup_->first, userAndGroup_->second);
  facts.size = st.stx_size;
  facts.lastWrite = DateOf(st.stx_mtime);
  facts.lastWriteSeconds = st.stx_mtime.tv_sec;
  facts.lastAccess = DateOf(st.stx_atime);
  facts.creation = (st.stx_mask & STATX_BTIME) ? DateOf(st.stx_btime) : 0;
  return true;
}

}  // namespace fileops
