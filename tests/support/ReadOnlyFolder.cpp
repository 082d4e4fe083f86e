#include "support/ReadOnlyFolder.h"

#include <unistd.h>

namespace fs = std::filesystem;

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  if (::geteuid() == 0 && ::seteuid(65534) == 0) droppedRoot_ = true;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (droppedRoot_ && ::seteuid(0) != 0) return;
  std::error_code ec;
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
}
