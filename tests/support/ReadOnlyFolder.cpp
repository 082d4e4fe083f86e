/*
 * Changes the folder's mode before giving up root and again only after regaining it, so both
 * changes run with the caller's own rights.
 */
#include "support/ReadOnlyFolder.h"

#include <unistd.h>

namespace fs = std::filesystem;

void GiveTreeToUnprivilegedUser(const fs::path& root) {
  std::error_code ec;
  if (::chown(root.c_str(), 65534, 65534) != 0) return;
  // lchown changes a symbolic link itself, not the file it points to.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (::lchown(it->path().c_str(), 65534, 65534) != 0) return;
}

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Only the effective id changes; the saved one lets the destructor return to root.
  if (::geteuid() == 0 && ::seteuid(65534) == 0) droppedRoot_ = true;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (droppedRoot_ && ::seteuid(0) != 0) return;
  std::error_code ec;
  // With `ec`, a folder already deleted does not throw out of the destructor.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
}
