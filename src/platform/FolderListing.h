#pragma once
// Reading folders for the scanners: the entries of one folder with what the listing
// tells of them, the facts of one entry when asked (links followed), and the identity
// of a folder (so a link loop is entered once). The operating-system calls stay here.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <time.h>

namespace fileops {

// A native (UTF-8) file name as 1252 text; plain ASCII names are taken as they are.
std::string NameFromNative(std::string_view native);
// Whether this user may not write to the file or folder (its owner, group and other
// write bits as they apply to this user); false when it cannot be examined.
bool IsReadOnly(const std::string& native);
// Whether the file is marked read-only: its owner's write permission is off (the mark a
// person sets, whoever looks); false when it cannot be examined.
bool MarkedReadOnly(const std::string& native);

// What the folder listing tells of an entry without asking further.
enum class EntryKind { Folder, File, Link, Other, Unknown };

// The identity of a folder on its device.
struct FolderId {
  uint64_t device = 0, node = 0;
  bool operator==(const FolderId&) const = default;
};
struct FolderIdHash {
  size_t operator()(const FolderId& d) const { return std::hash<uint64_t>()(d.node * 31 + d.device); }
};
// The identity of the folder a path names (links followed); none when it cannot be read.
std::optional<FolderId> FolderIdOf(const std::string& native);

// The facts of one entry, a link followed to what it names.
struct EntryFacts {
  bool folder = false;
  bool special = false;   // neither a plain file nor a folder
  bool readOnly = false;  // for this user
  uint64_t size = 0;
  // Dates as days since 30 Dec 1899, cut to the minute; 0 for no time.
  double lastWrite = 0, lastAccess = 0, creation = 0;
  int64_t lastWriteSeconds = 0;  // the last write as the system keeps it: seconds since 1970, UTC
};

// Keeping what a look into a folder found (its listing, or whether a name is there) for
// as long as the folder's time of last change stays the same. A change stamps the folder
// with the system's coarse clock, rounded to its file system's tick: a change made in
// the same tick as the one before it leaves the time as it was. So an answer is kept only
// when the folder's last change lies more than one tick before the look began; any
// change after the look then stamps a later time.
//
// The moment a look begins, on the clock the system stamps files with; taken before
// the folder is asked anything.
struct timespec LookStarted();
// One tick of the clock that stamps the folder's changes, in nanoseconds: the coarse
// clock's step on Linux's own file systems, 2 seconds on any other (FAT keeps even
// seconds; a network share may round as its server does).
int64_t FolderClockTick(const std::string& native);
// Whether a look that began at `started` may be kept while the folder's time of last
// change stays `changed`, its clock stepping by `tickNs`.
bool LookOutlastsChange(const struct timespec& changed, const struct timespec& started, int64_t tickNs);
// The same for the folder `native`, its tick asked of its file system.
bool LookOutlastsChange(const std::string& native, const struct timespec& changed, const struct timespec& started);

class FolderListing {
 public:
  // Opens the folder for listing (the current folder for an empty path).
  explicit FolderListing(const std::string& native);
  // Lists the folder already open as `fd` and closes it at the end (nothing for a
  // negative `fd`).
  explicit FolderListing(int fd);
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The open folder, for looks relative to it; -1 when not open.
  int Fd() const { return fd_; }
  // The next entry's native name ("." and ".." included) and kind; nullptr at the end.
  const char* Next(EntryKind& kind);
  // The listed folder's identity.
  std::optional<FolderId> Id() const;
  // The facts of an entry of this folder; false for a dangling link or an entry that
  // vanished.
  bool Facts(const char* name, EntryFacts& facts) const;

 private:
  int fd_ = -1;
  // The entries read from the folder in one go, not all of them handed out yet: the
  // folder is read straight, with no further look at it to set up a reader.
  std::unique_ptr<char[]> read_;
  std::size_t filled_ = 0, at_ = 0;
  // Whom the program runs as, asked once a folder (at its first entry's facts) rather
  // than once an entry.
  mutable std::optional<std::pair<uint32_t, uint32_t>> userAndGroup_;
};

}  // namespace fileops
