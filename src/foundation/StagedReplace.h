#pragma once
// A new binary staged beside the file it replaces and put in place in one step, for a
// command that writes many files (foundation/Converter.h has the steps one by one).
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Converter.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"

namespace fileops {
class UnnamedFile;
}  // namespace fileops

namespace converter {

using fileops::UnnamedFile;

// StageBinary and then ReplaceWithBackup (keepBackup) or ReplaceWithoutBackup of the
// staged file in one step, for a command that writes many files: the original resolved
// once and its folder held open (every later call names its file relative to it), the
// backup taken with MoveToFreeBackup, the staged file (this call's own, written whole)
// not measured again. What each
// half gave, as those calls give it: a file with no free backup name keeps its staged
// file (noBackupName), for ReplaceWithBackupOrAsk in its turn. An original marked
// read-only is replaced as any other (and stays marked): whether it may be is the
// caller's to decide, as the two below do.
struct Placed {
  Result stage;
  ReplaceResult replace;
};
Placed StageAndReplace(const std::string& binary, const std::string& original, bool keepBackup = true);
// StageAndReplace for one of the files a command that writes many puts in place: an
// original marked read-only is left as it was and nothing is staged (`stage` ok,
// `replace` refused: "It is marked read-only.", for the command's closing message).
Placed StageAndReplaceOneOfMany(const std::string& binary, const std::string& original, bool keepBackup = true);

// The existing file `target` (resolved) renamed to the first free backup name of
// `original`, the file as the user named it (.bak, then .bak1 to .bak50, as
// NextBackupName forms them), in `form`. A name is free when no entry of the folder
// bears it in any letter case (the folder's cached listing answers, or the folder is
// listed here when it has none), and the rename itself never replaces an entry: a name
// made meanwhile by anyone is passed over for the next one. Moved: `name` is the
// backup's name (the original's folder and written name with its ending) and `at` where
// it lies. Not moved: `noFreeName` when every name is taken, else `ec` says why.
struct MovedToBackup {
  std::string name;
  paths::ResolvedPath at;
  bool noFreeName = false;
  std::error_code ec;
  bool Moved() const { return !name.empty(); }
};
MovedToBackup MoveToFreeBackup(const paths::ResolvedPath& target, const std::string& original,
                               BackupName form = BackupName::AppendBak);

// StageAndReplace in two halves, for a command whose files are staged ahead of their
// turn (on the worker pool, several at once) and put in place one after the other in
// their turn: StageBeside writes the new binary beside `original` (nothing there when it
// fails: `stage` says why); in the file's turn PutStaged renames it into place with its
// backup (keepBackup), as StageAndReplace's second half does; a file with no free backup
// name keeps its staged file (noBackupName) for ReplaceWithBackupOrAsk; an original
// marked read-only in its turn is left as it was and its staged file goes ("It is marked
// read-only."). A staged file whose turn never comes (the command ended before it) is removed with DropStaged.
// The new file is made with no name in the original's folder (held open, the folder
// shows no entry of it) where the system makes such files, and linked under the
// original's name in its turn: a run that ends early, or stops on a crash, leaves
// nothing behind. Elsewhere, or with too many held open at once, it is written under
// the staging name (StagingName) and renamed into place. A file with no free backup
// name gets the staging name either way. A new file that will replace an original is
// flushed to the disk as it is staged (platform/FileOpsSync.h): a command that stages its
// files ahead has them all on the disk before it puts the first in place.
struct Staging {
  Result stage;
  paths::ResolvedPath target, staged;  // the original and its staging name, resolved once
  bool existed = false;                // the original was there when its new file was staged
  bool flushed = false;                // the new file was flushed to the disk as it was staged
  std::error_code flush;               // why it could not be (`stage` failed)
  std::shared_ptr<UnnamedFile> unnamed;  // the new file while it has no name; none: at `staged`
};
Staging StageBeside(const std::string& binary, const std::string& original);
// How a command tells a new file that could not be flushed to the disk before it was to
// take its original's place (which it then did not): the system's reason in brackets.
std::string NotFlushedText(const std::error_code& ec);
ReplaceResult PutStaged(const Staging& staging, const std::string& original, bool keepBackup = true);
void DropStaged(const Staging& staging);

// The backup names a command's run of PutStaged finds taken, for a run that puts many
// files of one folder in place while new files are still being staged there: each folder
// is listed once, at its first file, and every backup the run makes is added (the shared
// listing of a folder that changes on several threads at once would be read again for
// each file). A name is taken when it is in that listing or made by the run, in any
// letter case, or there as written (which the rename itself finds).
class BackupsTaken {
 public:
  // In the folder's listing (in any letter case) or made by the run; a name there as
  // written since the listing is left to the rename, which refuses to replace it.
  bool Listed(const paths::ResolvedPath& name);
  void Add(const paths::ResolvedPath& name);

 private:
  friend ReplaceResult PutStaged(const Staging& staging, const std::string& original, BackupsTaken& taken);
  // The names of the native `folder`, listed at its first use.
  std::unordered_set<std::string>& Names(const std::string& folder);
  std::unordered_map<std::string, std::unordered_set<std::string>> folders_;  // lower-case names
};
// PutStaged with a backup, its name chosen with `taken`: the original is renamed to the
// first name not Listed with a rename that replaces nothing, so a name taken as written
// since the folder was listed is passed over as the rename meets it (and added to
// `taken`); the same rename tells an original no longer there, which then gets no backup.
ReplaceResult PutStaged(const Staging& staging, const std::string& original, BackupsTaken& taken);

// For tests: the error the system is made to give when a new file is made with no name
// (`make`) or linked under a name (`link`); 0 leaves the answer to the system. A file
// system that has no unnamed files refuses the first, a system that lets no program link
// one by its descriptor the second.
struct UnnamedRefusal {
  int make = 0, link = 0;
};
void SetUnnamedRefusal(UnnamedRefusal refusal);

// ToXmlText with the built-in codec, for a command that reads many files ahead of their
// turn and must know in the turn whether a file changed since: `read` is the file's
// stamp as it was opened (fileops::StampOf's form; empty when it could not be opened).
Result ToXmlTextAsRead(const std::string& binPath, std::string& xml, fileops::FileStamp& read);

// WriteXml for a command that writes the XML of many files into one folder it has just
// made empty, several at once: the file `name` in `folder` (resolved once by the caller),
// the name taken as written, not looked up in any letter case (the caller gives no two
// names alike but for case): no cached listing of the folder is asked.
bool WriteXmlIn(std::string_view xml, const paths::ResolvedPath& folder, const std::string& name);

// StageAndReplace with a backup for a file the user saves: an original marked read-only
// is asked about first as ReplaceWithBackupOrAsk asks; a file with no free backup name is
// then handled as ReplaceWithBackupOrAsk handles its staged file (`ask` answers whether it is replaced
// without one; No leaves the original and removes the staged file).
Placed StageAndReplaceOrAsk(const std::string& binary, const std::string& original, const Ask& ask);

}  // namespace converter
