#pragma once
// The names in a folder held open, read straight from the system in blocks, for a caller
// that lists a folder once and looks many names up in what it got.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace paths {

// The names in the open folder `fd` (from where its reading stands), "." and ".." aside,
// each handed to `take`; false when it cannot be read to its end. One system call per
// block of entries, nothing else.
template <typename Take>
bool ListOpenFolder(int fd, Take&& take) {
  alignas(8) char block[32768];
  for (;;) {
    const ssize_t n = ::getdents64(fd, block, sizeof block);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(block + at);
      at += e->d_reclen;
      const std::string_view name(e->d_name);
      if (name != "." && name != "..") take(name);
    }
  }
}

}  // namespace paths
