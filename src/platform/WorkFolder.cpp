#include "platform/WorkFolder.h"
#include "platform/RunWorkFolders.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/Worker.h"

namespace fs = std::filesystem;

namespace workfolder {

std::string Path(std::string_view owner) {
  // A name that is no plain name would reach outside TempFiles: refused by the program's
  // own fault, never guessed at.
  if (!paths::IsPlainName(owner)) throw RuntimeError(errnum::kBadFileName);
  return paths::Join(paths::ProgramFile("TempFiles"), owner);
}

namespace {

// The work folders this run made or used, each held open with a shared lock for the run:
// a copy of the program that ends takes the folder's lock alone before it removes it, so
// it never removes one another running copy holds. Only the folders below the TempFiles
// in use now are kept (a test that changes the program folder leaves its old ones).
struct HeldWorkFolder {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
};
std::mutex g_heldLock;
std::map<std::string, HeldWorkFolder> g_held;  // by internal path
std::string g_heldBelow;                       // the TempFiles they lie in

void Release(HeldWorkFolder& held) {
  if (held.fd >= 0) ::close(held.fd);
  held.fd = -1;
}

// Holds `folder` (just made or found) for this run; again when it was removed and made
// anew meanwhile (Clear Temp Files removes TempFiles as a whole). False when the folder
// went while it was taken (another copy that ended removed it): it is to be made again.
bool Hold(const std::string& folder, const fs::path& native) {
  const std::lock_guard<std::mutex> hold(g_heldLock);
  const std::string below = paths::ProgramFile("TempFiles");
  if (below != g_heldBelow) {
    for (auto& [path, held] : g_held) Release(held);
    g_held.clear();
    g_heldBelow = below;
  }
  struct stat now {};
  if (::stat(native.c_str(), &now) != 0) return false;
  HeldWorkFolder& held = g_held[folder];
  if (held.fd >= 0 && held.device == now.st_dev && held.inode == now.st_ino) return true;
  Release(held);
  const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // not to be held: used as it is
  // Waits only while another copy that ends removes it; then it is looked at again.
  ::flock(fd, LOCK_SH);
  struct stat taken {};
  if (::fstat(fd, &taken) != 0 || ::stat(native.c_str(), &now) != 0 || taken.st_dev != now.st_dev ||
      taken.st_ino != now.st_ino) {
    ::close(fd);
    return false;
  }
  held = {fd, now.st_dev, now.st_ino};
  return true;
}

}  // namespace

std::string Ensure(std::string_view owner) {
  const std::string folder = Path(owner);
  const fs::path native = paths::ToNative(folder);
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::error_code ec;
    fs::create_directories(native, ec);
    if (!fs::is_directory(native, ec)) throw RuntimeError(errnum::kPathFileAccess);
    if (Hold(folder, native)) break;
  }
  return folder;
}

void RemoveThisRunsFolders() {
  std::map<std::string, HeldWorkFolder> held;
  {
    const std::lock_guard<std::mutex> hold(g_heldLock);
    held.swap(g_held);
    g_heldBelow.clear();
  }
  std::error_code ec;
  const bool linked = fs::is_symlink(paths::ToNative(paths::ProgramFile("TempFiles")), ec);
  for (auto& [folder, h] : held) {
    Release(h);
    if (linked) continue;
    const fs::path native = paths::ToNative(folder);
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;  // gone already, or no folder
    // Taken alone: no other running copy holds it, and none takes it while it goes.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      paths::InternalPath(folder).OpenFoldersBelow();
      fs::remove_all(native, ec);
    }
    ::close(fd);
  }
}

std::string Fresh(std::string_view owner) {
  const std::string folder = Path(owner);
  const fs::path native = paths::ToNative(folder);
  std::error_code ec;
  // TempFiles made a link to a folder elsewhere holds files that are not the program's
  // own: nothing there is deleted.
  if (fs::is_symlink(paths::ToNative(paths::ProgramFile("TempFiles")), ec)) return Ensure(owner);
  if (fs::is_directory(fs::symlink_status(native, ec))) {
    // Read-only folders go too: every folder below is made writable first. A link inside
    // is removed as a link; what it names stays.
    paths::InternalPath(folder).OpenFoldersBelow();
    for (const auto& entry : fs::directory_iterator(native, ec)) {
      std::error_code ec2;
      fs::remove_all(entry.path(), ec2);
    }
  } else {
    fs::remove(native, ec);  // a file or link of that name is no work folder
  }
  return Ensure(owner);
}

namespace {

// The folders moved aside whose removal runs now (each removed by one job).
std::mutex g_asideLock;
std::set<std::string> g_beingRemoved;

// Removes the folders `aside` (internal paths) on a job thread, counted among the jobs
// the program's end waits for.
void RemoveOnAJob(std::vector<std::string> aside) {
  work::jobsleft::LetGo();
  work::StartJob([aside]() -> std::function<void()> {
    for (const std::string& folder : aside) paths::InternalPath(folder).RemoveTree();
    return [aside] {
      {
        const std::lock_guard<std::mutex> hold(g_asideLock);
        for (const std::string& folder : aside) g_beingRemoved.erase(folder);
      }
      work::jobsleft::Ended(nullptr);
    };
  });
}

}  // namespace

namespace {

// "<leaf>~<digits>-<digits>": a folder moved aside from `leaf` by this program (the
// process number and a count), never a folder a user named otherwise.
bool IsAsideName(std::string_view name, std::string_view leaf) {
  if (name.size() < leaf.size() + 4 || name.substr(0, leaf.size()) != leaf || name[leaf.size()] != '~') return false;
  const std::string_view rest = name.substr(leaf.size() + 1);
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return false;
  const auto digits = [](std::string_view part) {
    for (const char c : part)
      if (c < '0' || c > '9') return false;
    return true;
  };
  return digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

}  // namespace

bool MoveAsideToRemove(const std::string& folder) {
  const fs::path native = paths::ToNative(folder);
  const fs::path parent = native.parent_path();
  const std::string leaf = native.filename().string();
  if (leaf.empty() || parent == native) return false;
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  std::vector<std::string> aside;
  bool moved = true;
  {
    const std::lock_guard<std::mutex> hold(g_asideLock);
    // Folders an earlier run moved aside and did not see removed.
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
      const std::string name = entry.path().filename().string();
      std::error_code ec2;
      if (!IsAsideName(name, leaf) || !fs::is_directory(fs::symlink_status(entry.path(), ec2))) continue;
      const std::string left = paths::ToInternal(entry.path());
      if (g_beingRemoved.insert(left).second) aside.push_back(left);
    }
    const fs::file_status status = fs::symlink_status(native, ec);
    if (fs::is_directory(status)) {
      const std::string name = leaf + "~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
      std::error_code renamed;
      fs::rename(native, parent / name, renamed);
      if (renamed) {
        moved = false;  // a name taken, a system that refuses: the caller removes it in place
      } else {
        const std::string left = paths::ToInternal(parent / name);
        g_beingRemoved.insert(left);
        aside.push_back(left);
      }
    } else if (fs::exists(status)) {
      moved = false;  // a file or a link of that name: the caller's to deal with
    }
  }
  if (!aside.empty()) RemoveOnAJob(std::move(aside));
  return moved;
}

std::string FreshAtOnce(std::string_view owner) {
  const std::string folder = Path(owner);
  std::error_code ec;
  if (fs::is_symlink(paths::ToNative(paths::ProgramFile("TempFiles")), ec)) return Ensure(owner);
  // Not moved (a name taken, a system that refuses, a file or link of that name): done
  // in place, as Fresh does.
  if (!MoveAsideToRemove(folder)) return Fresh(owner);
  return Ensure(owner);
}

}  // namespace workfolder
