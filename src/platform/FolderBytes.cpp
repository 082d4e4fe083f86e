/*
 * Adds up file sizes by walking a folder tree depth first, each subfolder opened relative to its
 * parent's descriptor, so no path is built below the top. The callbacks serve the top level only;
 * deeper levels recurse without them. The walk and the single look share one conversion from stat.
 */
#include "platform/FolderBytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/FolderListing.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"

namespace fileops {

namespace {

FileLook LookOf(const struct stat& st) {
  return {.regular = S_ISREG(st.st_mode), .size = static_cast<uint64_t>(st.st_size),
          .lastWriteSeconds = static_cast<int64_t>(st.st_mtime)};
}

// BytesBelowFolder for the folder open as `fd`, which is closed; -1 when it is not open.
long long BytesBelowOpenFolder(int fd, const std::function<std::optional<long long>(const char* name)>& seen,
                               const std::function<void(const char* name, const FileLook& look)>& looked) {
  // The listing owns the descriptor and closes it on return, so a walk holds one open per level of
  // depth.
  FolderListing listing(fd);
  if (!listing.IsOpen()) return -1;
  long long total = 0;
  EntryKind kind;
  while (const char* name = listing.Next(kind)) {
    // Entering "." would recurse without end, and ".." would climb out of the tree.
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    bool folder = kind == EntryKind::Folder;
    if (kind == EntryKind::Unknown) {
      struct stat own {};
      folder = ::fstatat(listing.Fd(), name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
    }
    if (folder) {
      const long long below =
          BytesBelowOpenFolder(::openat(listing.Fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), {}, {});
      // A subfolder that did not open gives -1, which would otherwise take a byte off the total.
      if (below > 0) total += below;
      continue;
    }
    // An answer of 0 is still an answer: it skips both the stat and `looked`.
    if (seen)
      if (const std::optional<long long> bytes = seen(name)) {
        total += *bytes;
        continue;
      }
    struct stat st {};
    // Links are followed here, so a dangling one fails and is passed over.
    if (::fstatat(listing.Fd(), name, &st, 0) != 0) continue;
    if (S_ISREG(st.st_mode)) total += st.st_size;
    if (looked) looked(name, LookOf(st));
  }
  return total;
}

}  // namespace

long long BytesBelowFolder(const std::string& internal,
                           const std::function<std::optional<long long>(const char* name)>& seen,
                           const std::function<void(const char* name, const FileLook& look)>& looked) {
  return BytesBelowOpenFolder(paths::OpenFolderAsWritten(internal), seen, looked);
}

std::optional<FileLook> LookAtFile(const std::string& internal) {
  struct stat st {};
  if (::stat(paths::ToNative(internal).c_str(), &st) != 0) return std::nullopt;
  return LookOf(st);
}

}  // namespace fileops
