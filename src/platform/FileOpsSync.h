#pragma once
// A new file reaches the disk before it takes the place of the file it replaces, and its
// folder's new entry after it, so a power cut leaves the old file or the new one, never
// an empty or half-written file under the name: the writers of platform/FileOps.h,
// platform/FileCopy.h and the converter's replacements call these around their rename.
//
// A file the user saves over another is flushed at once. A command that writes many files (a backup,
// a package, an edit of many blueprints) flushes them together at its end: while a
// SyncBatch is open, each new file of one of many is only noted, and when the last open
// batch ends every noted file and folder is flushed, several at once (which costs the
// disk one wait instead of one per file), on a thread of its own, so the command that
// ended goes on at once; the program waits for the flushes as it ends.
#include <filesystem>

namespace fileops {

// The complete new file open as `fd`, to be put at `placed`: flushed to the disk now (0
// or the system's reason), or, for `oneOfMany` while a batch is open, noted for the
// batch's end (0).
int SyncBeforePlacing(int fd, const std::filesystem::path& placed, bool oneOfMany);
// The same for a new file that lies whole at `staged`, to be put at `placed`.
int SyncBeforePlacingAt(const std::filesystem::path& staged, const std::filesystem::path& placed, bool oneOfMany);
// The folder of `placed`, whose entry a rename has just made or changed: flushed now, or
// noted for the batch's end.
void SyncFolderOf(const std::filesystem::path& placed, bool oneOfMany);
// A new file put at `placed` where it replaced nothing (a power cut can lose only the new
// file itself): flushed with its folder at the end of the open batch, if there is one,
// else left to the system.
void NoteNewFile(const std::filesystem::path& placed);

// A batch opened and ended by hand (a command's busy guard holds one for its life): the
// new files of many-file writers are flushed when the last open batch ends.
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

// Waits until the flushes of the batches that have ended are done.
void FinishSyncs();

// For tests: how many files and folders have been flushed since the program started.
struct SyncCounts {
  long files = 0, folders = 0;
};
SyncCounts SyncedSoFar();

}  // namespace fileops
