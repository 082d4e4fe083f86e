#pragma once
// A new file reaches the disk before it takes the place of the file it replaces, and its
// folder's new entry after it, so a power cut leaves the old file or the new one, never
// an empty or half-written file under the name: the writers of platform/FileOps.h,
// platform/FileCopy.h and the converter's replacements call these around their rename.
//
// A file that replaces another is flushed before its rename, always; a command that
// replaces many stages them ahead (on the worker pool, several at once), each flushed as
// it is staged, so the flushes of its files run together and are done before they are
// put in place. What a power cut can only lose whole waits for the end of the command's
// batch: a new file that replaced nothing, and the folders whose entries a rename
// changed. While a SyncBatch is open these are noted, and they are flushed together
// (the files, then their folders) when the command asks (FlushNoted, which names every
// flush that failed for its closing message) or when the last open batch ends.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fileops {

// The complete new file open as `fd`, to be put at `placed` over the file there: flushed
// to the disk now; 0 or the system's reason.
int SyncBeforePlacing(int fd, const std::filesystem::path& placed);
// The same for a new file that lies whole at `staged`, to be put at `placed`.
int SyncBeforePlacingAt(const std::filesystem::path& staged, const std::filesystem::path& placed);
// The folder of `placed`, whose entry a rename has just made or changed: flushed now, or,
// for `oneOfMany` while a batch is open, noted for the batch.
void SyncFolderOf(const std::filesystem::path& placed, bool oneOfMany);
// A new file put at `placed` where it replaced nothing (a power cut can lose only the new
// file itself): flushed with its folder with the open batch's noted files, if there is
// a batch, else left to the system.
void NoteNewFile(const std::filesystem::path& placed);

// A batch opened and ended by hand (a command's busy guard holds one for its life): the
// noted files are flushed when the last open batch ends, if the command has not flushed
// them itself.
void BeginSyncBatch();
void EndSyncBatch();

// While one lives (on any thread), the new files of many-file writers are flushed at the
// end of the last one open. Scopes nest.
class SyncBatch {
 public:
  SyncBatch() { BeginSyncBatch(); }
  ~SyncBatch() { EndSyncBatch(); }
  SyncBatch(const SyncBatch&) = delete;
  SyncBatch& operator=(const SyncBatch&) = delete;
};

// A flush that failed: the file or folder, and the system's reason.
struct FlushFailure {
  std::filesystem::path path;
  int err = 0;
};
// Flushes the files and folders noted so far, now, and waits for them: the files
// together, then their folders. What failed, with what failed in the flushes of batches
// that ended since the last call: for the command's closing message.
std::vector<FlushFailure> FlushNoted();
// The closing message's lines for `failures`: each file or folder and why it may not
// be on the disk.
std::string FlushFailureLines(const std::vector<FlushFailure>& failures);

// Waits until the flushes of the batches that have ended are done.
void FinishSyncs();

// For tests: how many files and folders have been flushed since the program started.
struct SyncCounts {
  long files = 0, folders = 0;
};
SyncCounts SyncedSoFar();
// For tests: `flush` is asked at each flush of a file or folder (`folder`) at `path` (the
// name the file takes, or has taken): a reason makes the flush fail with it, 0 lets it go
// to the disk. None: every flush goes to the disk.
void SetFlushSeamForTests(std::function<int(const std::filesystem::path& path, bool folder)> flush);

}  // namespace fileops
