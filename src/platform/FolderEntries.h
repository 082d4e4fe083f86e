#pragma once
// The names in a folder held open, read straight from the system in blocks, for a caller
// that lists a folder once and looks many names up in what it got.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace paths {

// Reads the next block of entries of the open folder `fd` into `block` (at least 8-byte
// aligned): the bytes read, each entry a dirent64 record; 0 at the folder's end, -1 when
// it cannot be read. A read interrupted is read again.
inline ssize_t ReadFolderBlock(int fd, char* block, std::size_t size) {
  for (;;) {
    const ssize_t n = ::getdents64(fd, block, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Each entry of the open folder `fd` (from where its reading stands), "." and ".."
// aside, handed to `take(name, type)` with the kind the listing tells (a dirent d_type,
// DT_UNKNOWN where the file system does not say) while `take` returns true; false when
// the folder cannot be read to its end or `take` said no. One system call per block of
// entries, nothing else.
template <typename Take>
bool ListOpenFolderWithKinds(int fd, Take&& take) {
  alignas(8) char block[32768];
  for (;;) {
    const ssize_t n = ReadFolderBlock(fd, block, sizeof block);
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(block + at);
      at += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      if (!take(name, e->d_type)) return false;
    }
  }
}

// The names in the open folder `fd`, each handed to `take`; false when it cannot be
// read to its end.
template <typename Take>
bool ListOpenFolder(int fd, Take&& take) {
  return ListOpenFolderWithKinds(fd, [&take](const char* name, unsigned char) {
    take(std::string_view(name));
    return true;
  });
}

}  // namespace paths
