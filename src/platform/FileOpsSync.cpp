#include "platform/FileOpsSync.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fileops {

namespace {

std::mutex gLock;
int gOpen = 0;                       // batches open
std::vector<std::string> gFiles;     // noted new files, by the name they took
std::set<std::string> gFolders;      // and their folders
std::atomic<long> gFilesSynced{0}, gFoldersSynced{0};

// Flushes the file or folder at `path` (no link followed): 0 or the system's reason.
int SyncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return errno;
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  (folder ? gFoldersSynced : gFilesSynced)++;
  return err;
}

// Flushes every path of `paths`, several at once: the disk takes the waits of files
// flushed together as one.
void SyncAll(const std::vector<std::string>& paths, bool folders) {
  if (paths.empty()) return;
  const size_t threads = std::min<size_t>(8, (paths.size() + 15) / 16);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < paths.size();) SyncPath(paths[i], folders);
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
}

// Whether a file of one of many is noted for the batch's end (a batch is open); notes it.
bool Noted(const fs::path& placed, bool oneOfMany, bool folderOnly) {
  if (!oneOfMany) return false;
  const std::lock_guard<std::mutex> lock(gLock);
  if (gOpen == 0) return false;
  if (!folderOnly) gFiles.push_back(placed.native());
  gFolders.insert(placed.parent_path().empty() ? std::string(".") : placed.parent_path().native());
  return true;
}

}  // namespace

int SyncBeforePlacing(int fd, const fs::path& placed, bool oneOfMany) {
  if (Noted(placed, oneOfMany, false)) return 0;
  gFilesSynced++;
  return ::fsync(fd) == 0 ? 0 : errno;
}

int SyncBeforePlacingAt(const fs::path& staged, const fs::path& placed, bool oneOfMany) {
  if (Noted(placed, oneOfMany, false)) return 0;
  return SyncPath(staged.native(), false);
}

void SyncFolderOf(const fs::path& placed, bool oneOfMany) {
  if (Noted(placed, oneOfMany, true)) return;
  SyncPath(placed.parent_path().empty() ? std::string(".") : placed.parent_path().native(), true);
}

void NoteNewFile(const fs::path& placed) { Noted(placed, true, false); }

void BeginSyncBatch() {
  const std::lock_guard<std::mutex> lock(gLock);
  ++gOpen;
}

namespace {

// Flushes under way, each on a thread of its own: the command that ended is not held up
// by the disk, and the program waits for them as it ends.
std::mutex gFlushLock;
std::condition_variable gFlushed;
int gFlushing = 0;

struct WaitAtExit {
  ~WaitAtExit() { FinishSyncs(); }
} gWaitAtExit;

}  // namespace

void EndSyncBatch() {
  std::vector<std::string> files, folders;
  {
    const std::lock_guard<std::mutex> lock(gLock);
    if (--gOpen > 0) return;
    files.swap(gFiles);
    folders.assign(gFolders.begin(), gFolders.end());
    gFolders.clear();
  }
  if (files.empty() && folders.empty()) return;
  {
    const std::lock_guard<std::mutex> lock(gFlushLock);
    ++gFlushing;
  }
  std::thread([files = std::move(files), folders = std::move(folders)] {
    // The files first, then the folders that name them.
    SyncAll(files, false);
    SyncAll(folders, true);
    const std::lock_guard<std::mutex> lock(gFlushLock);
    --gFlushing;
    gFlushed.notify_all();
  }).detach();
}

void FinishSyncs() {
  std::unique_lock<std::mutex> lock(gFlushLock);
  gFlushed.wait(lock, [] { return gFlushing == 0; });
}

SyncCounts SyncedSoFar() { return {gFilesSynced.load(), gFoldersSynced.load()}; }

}  // namespace fileops
