#include "platform/RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
  if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No such rename here (an older kernel, some network file systems): a file is linked
  // under the new name, which never replaces an entry, and its old name removed.
  if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
    ::unlinkat(fromFolder, from, 0);
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  // A folder, or a file system without hard links: look first. A name taken between the
  // look and the rename is the one case left to chance.
  struct stat st {};
  if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

}  // namespace fileops
