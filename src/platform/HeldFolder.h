#pragma once
// A folder held open while many of its entries are looked at by name: each look names the
// entry relative to the open folder (fstatat), so the system walks the folder's path once,
// not once for every entry and look. The folder is opened at the first look; one that
// cannot be opened is looked in by whole paths, as before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace fileops {

class HeldFolder {
 public:
  explicit HeldFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_; }

  // The status of `entry`, links followed when `follow`: named relative to the open folder
  // where `entry` lies directly in it, else by its whole path. False when there is nothing
  // of that name (or it cannot be looked at).
  bool Stat(const std::filesystem::path& entry, struct stat& st, bool follow = true) const {
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    const std::string& whole = entry.native();
    const std::string& folder = folder_.native();
    const bool inFolder = whole.size() > folder.size() + 1 && whole.compare(0, folder.size(), folder) == 0 &&
                          (whole[folder.size()] == '/' || folder.ends_with('/')) &&
                          whole.find('/', folder.size() + 1) == std::string::npos;
    if (inFolder && Fd() >= 0) {
      const size_t name = folder.ends_with('/') ? folder.size() : folder.size() + 1;
      return ::fstatat(fd_, whole.c_str() + name, &st, flags) == 0;
    }
    return ::fstatat(AT_FDCWD, whole.c_str(), &st, flags) == 0;
  }

 private:
  int Fd() const {
    if (fd_ == kNotOpened) fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_;
  }
  static constexpr int kNotOpened = -2;
  std::filesystem::path folder_;
  mutable int fd_ = kNotOpened;  // -1: could not be opened
};

}  // namespace fileops
