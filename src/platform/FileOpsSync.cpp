#include "platform/FileOpsSync.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Cp1252.h"

namespace fs = std::filesystem;

namespace fileops {

namespace {

std::mutex gLock;
int gOpen = 0;                       // batches open
std::vector<std::string> gFiles;     // noted new files, by the name they took
std::set<std::string> gFolders;      // and the folders whose entries changed
std::vector<FlushFailure> gFailed;   // failures of flushes at a batch's end, not yet told
std::atomic<long> gFilesSynced{0}, gFoldersSynced{0};

std::mutex gSeamLock;
std::function<int(const fs::path&, bool)> gSeam;

// The reason a test's seam gives the flush of `path`; 0 lets the flush go to the disk.
int SeamSays(const fs::path& path, bool folder) {
  const std::lock_guard<std::mutex> lock(gSeamLock);
  return gSeam ? gSeam(path, folder) : 0;
}

// Flushes the open file `fd`, known as `path`: 0 or the system's reason.
int FlushOpen(int fd, const fs::path& path, bool folder) {
  (folder ? gFoldersSynced : gFilesSynced)++;
  if (const int refused = SeamSays(path, folder)) return refused;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// Flushes the file or folder at `path` (no link followed): 0 or the system's reason. One
// no longer there (a later step of the command removed or moved it) has nothing to flush.
int SyncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  const int err = FlushOpen(fd, path, folder);
  ::close(fd);
  return err;
}

// Flushes every path of `paths`, several at once (the disk takes the waits of files
// flushed together as one); what failed is added to `failed`.
void SyncAll(const std::vector<std::string>& paths, bool folders, std::vector<FlushFailure>& failed) {
  if (paths.empty()) return;
  const size_t threads = std::min<size_t>(8, (paths.size() + 15) / 16);
  std::atomic<size_t> next{0};
  std::mutex failedLock;
  const auto work = [&] {
    for (size_t i; (i = next++) < paths.size();) {
      if (const int err = SyncPath(paths[i], folders); err != 0) {
        const std::lock_guard<std::mutex> lock(failedLock);
        failed.push_back({paths[i], err});
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
}

// So many files that one flush of each file system they lie on (which takes their
// folders with them) costs less than a flush of each.
constexpr size_t kWholeSystemFrom = 32;

// The files of `files` and then the folders of `folders` flushed: for many files one
// flush of each file system they lie on, each file then asked of the seam; a file system
// whose flush fails has each of its files flushed alone, so that the failures name them.
std::vector<FlushFailure> FlushTogether(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  std::vector<FlushFailure> failed;
  if (files.size() < kWholeSystemFrom) {
    SyncAll(files, false, failed);
    SyncAll(folders, true, failed);
    return failed;
  }
  // One open folder for each file system (by its device), the folders listed under it.
  // A noted file's folder is noted with it, and a file lies on its folder's file system:
  // the folders are looked at, not each file.
  std::unordered_map<dev_t, int> systems;
  std::unordered_map<std::string, dev_t> deviceOf;  // each folder that is there
  for (const std::string& folder : folders) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) continue;
    deviceOf.emplace(folder, st.st_dev);
    if (!systems.contains(st.st_dev)) {
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) systems.emplace(st.st_dev, fd);
    }
  }
  std::unordered_map<dev_t, std::vector<std::string>> filesOn;
  std::vector<std::string> alone;
  for (const std::string& file : files) {
    const size_t slash = file.rfind('/');
    const auto known = deviceOf.find(slash == std::string::npos ? std::string(".") : file.substr(0, slash));
    dev_t device = 0;
    if (known != deviceOf.end()) {
      device = known->second;
    } else {
      struct stat st {};
      if (::lstat(file.c_str(), &st) != 0) continue;  // gone since: nothing to flush
      device = st.st_dev;
    }
    if (!systems.contains(device)) alone.push_back(file);
    else filesOn[device].push_back(file);
  }
  std::vector<std::string> foldersAlone;
  for (const auto& [device, fd] : systems) {
    std::vector<std::string>& on = filesOn[device];
    int err = ::syncfs(fd) == 0 ? 0 : errno;
    gFilesSynced += static_cast<long>(on.size());
    for (const std::string& file : on)
      if (const int refused = SeamSays(file, false)) failed.push_back({file, refused});
    ::close(fd);
    if (err != 0) alone.insert(alone.end(), on.begin(), on.end());
  }
  SyncAll(alone, false, failed);
  for (const std::string& folder : folders) {
    const auto known = deviceOf.find(folder);
    if (known == deviceOf.end() || !systems.contains(known->second) || !alone.empty()) foldersAlone.push_back(folder);
    else gFoldersSynced++;
  }
  SyncAll(foldersAlone, true, failed);
  return failed;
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

// The noted files and folders, taken from the notes.
void TakeNoted(std::vector<std::string>& files, std::vector<std::string>& folders) {
  files.swap(gFiles);
  folders.assign(gFolders.begin(), gFolders.end());
  gFolders.clear();
}

}  // namespace

int SyncBeforePlacing(int fd, const fs::path& placed) { return FlushOpen(fd, placed, false); }

int SyncBeforePlacingAt(const fs::path& staged, const fs::path& placed) {
  const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = FlushOpen(fd, placed, false);
  ::close(fd);
  return err;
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

std::vector<FlushFailure> FlushNoted() {
  std::vector<std::string> files, folders;
  {
    const std::lock_guard<std::mutex> lock(gLock);
    TakeNoted(files, folders);
  }
  std::vector<FlushFailure> failed = FlushTogether(files, folders);
  FinishSyncs();
  const std::lock_guard<std::mutex> lock(gLock);
  failed.insert(failed.begin(), gFailed.begin(), gFailed.end());
  gFailed.clear();
  return failed;
}

std::string FlushFailureLines(const std::vector<FlushFailure>& failures) {
  std::string lines;
  for (const FlushFailure& failure : failures)
    lines += "Not flushed to the disk: " + cp1252::FromUtf8(failure.path.string()) + " (" +
             std::strerror(failure.err) + ")\r\n";
  return lines;
}

namespace {

// Flushes under way at a batch's end, each on a thread of its own: the command that ended
// is not held up by the disk, and the program waits for them as it ends.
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
    TakeNoted(files, folders);
  }
  if (files.empty() && folders.empty()) return;
  {
    const std::lock_guard<std::mutex> lock(gFlushLock);
    ++gFlushing;
  }
  std::thread([files = std::move(files), folders = std::move(folders)] {
    std::vector<FlushFailure> failed = FlushTogether(files, folders);
    {
      const std::lock_guard<std::mutex> lock(gLock);
      gFailed.insert(gFailed.end(), failed.begin(), failed.end());
    }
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

void SetFlushSeamForTests(std::function<int(const fs::path& path, bool folder)> flush) {
  const std::lock_guard<std::mutex> lock(gSeamLock);
  gSeam = std::move(flush);
}

}  // namespace fileops
