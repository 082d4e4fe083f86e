#include "platform/WorkFolder.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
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

std::string Ensure(std::string_view owner) {
  const std::string folder = Path(owner);
  const fs::path native = paths::ToNative(folder);
  std::error_code ec;
  fs::create_directories(native, ec);
  if (!fs::is_directory(native, ec)) throw RuntimeError(errnum::kPathFileAccess);
  return folder;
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

std::string FreshAtOnce(std::string_view owner) {
  const std::string folder = Path(owner);
  const std::string temp = paths::ProgramFile("TempFiles");
  const fs::path native = paths::ToNative(folder);
  std::error_code ec;
  if (fs::is_symlink(paths::ToNative(temp), ec)) return Ensure(owner);
  static std::atomic<unsigned> counter{0};
  const std::string prefix = std::string(owner) + "~";
  std::vector<std::string> aside;
  {
    const std::lock_guard<std::mutex> hold(g_asideLock);
    // Folders an earlier run moved aside and did not see removed.
    for (const auto& entry : fs::directory_iterator(paths::ToNative(temp), ec)) {
      const std::string name = entry.path().filename().string();
      std::error_code ec2;
      if (name.rfind(prefix, 0) != 0 || !fs::is_directory(fs::symlink_status(entry.path(), ec2))) continue;
      const std::string left = paths::Join(temp, name);
      if (g_beingRemoved.insert(left).second) aside.push_back(left);
    }
    if (fs::is_directory(fs::symlink_status(native, ec))) {
      const std::string name = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
      const std::string moved = paths::Join(temp, name);
      std::error_code renamed;
      fs::rename(native, paths::ToNative(moved), renamed);
      if (renamed) {
        // Not moved (a name taken, a system that refuses): emptied here, as Fresh does.
        for (const std::string& left : aside) g_beingRemoved.erase(left);
        aside.clear();
        return Fresh(owner);
      }
      g_beingRemoved.insert(moved);
      aside.push_back(moved);
    } else {
      fs::remove(native, ec);  // a file or link of that name is no work folder
    }
  }
  const std::string made = Ensure(owner);
  if (!aside.empty()) RemoveOnAJob(std::move(aside));
  return made;
}

}  // namespace workfolder
