#pragma once
// Zip archives (.ap, .zip): one interface, two back-ends.
//  - ZipLibrary: libzip, in-process.
//  - SevenZip: the installed 7-Zip command line (process::Find7za()), through
//    process::Run, with names in UTF-8 and the time zone named in its environment (else
//    it reads the zone's file again for every time it shows): `7za l -slt` for the
//    listing, parsed in the pieces it is read in while 7-Zip still writes (an archive of
//    another kind is refused: "Not a zip archive"); `7za x` into a private staging
//    folder for extraction (names with blanks at their ends on its command line, as its
//    list files trim them), from which each entry is moved into place here: a new
//    folder whole in one rename, the others file by file. A file 7-Zip reports an error
//    for is not placed; it fails with 7-Zip's reason.
// Both give the same data: the entries in the archive's own order, numbered from 0,
// with "\"-separated names (a name stored with "\" separators, as 7-Zip on Linux writes
// it, has its folders too).
// Both write the same files of an archive and give the same reasons: of a name the
// archive holds twice the last is written and the earlier one refused, and once the disk
// is full (7-Zip ends there) no file after it is written, each failing with the system's
// word for a full disk.
//
// No entry is ever written outside its target folder: a name with a ".." part, an
// absolute or drive name, a line break, a link entry and a name that runs through a link
// entry are refused (listed with the reason) and the other entries go on. The target
// folder is resolved once; every folder an entry is written into is resolved with its
// links followed and must lie inside it (an entry whose folder is a link leading out is
// refused and named), and a link standing where a file is to go is replaced by the file,
// never written through. An existing file in the target is replaced only when the caller
// says so or when the `ask` callback answers Yes (or Yes to all); it keeps its bytes until
// the new ones are whole. Entries that expand far beyond what they take in the archive
// are written only when the caller agrees. Nothing here shows a message or touches a
// widget: the work may run on a worker thread (work::Run, or a job with the archive
// window's options, archives/ExtractJob.h); the callbacks are called on that thread.
//
// An extraction is one run on the caller's thread: the entries are planned (refusals,
// places, the questions, the large expansion), then written (7-Zip into its staging
// folder), then placed. A stop is answered at once at every step: 7-Zip is ended; the
// files a new folder's move placed and not yet reported are taken back when few, else
// kept and named as written; what a stop leaves staged is removed on the shared pool
// (Close, the next extraction and the reader's end wait for that). A large plan is
// freed on the pool.
#include <QDateTime>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace archive {

enum class Backend { ZipLibrary, SevenZip };

struct Entry {
  long index = 0;
  std::string name;        // path inside the archive, 1252, folders separated by "\"
  bool folder = false;     // a folder entry (its name ends with "\")
  bool link = false;       // a symbolic link entry
  uint64_t size = 0;       // unpacked size in bytes
  uint64_t packedSize = 0; // size inside the archive
  QDateTime modified;      // local time as stored
  int64_t modifiedSeconds = 0;  // the same moment in seconds since 1970 (UTC)
  std::string stored;      // the name as the back-end reads it (UTF-8), for its own use
};

// Answers of the overwrite question, as a message box answers (ui::vbYes, ui::vbNo,
// ui::vbCancel) plus Yes to all.
constexpr int kAnswerYes = 6, kAnswerNo = 7, kAnswerCancel = 2, kAnswerYesToAll = 8;

// An entry expands far when it unpacks to more than this many times its packed size
// (the simulator's content packs to a tenth at best); an extraction asks before writing
// more than this many bytes of such entries.
constexpr uint64_t kExpansionRatio = 100;
constexpr uint64_t kExpansionBytes = 100ull << 20;

struct ExtractOptions {
  bool keepPaths = true;          // false: each file under its bare name
  bool replaceExisting = false;   // true (work folders): replace without asking
  // Asked once per existing file unless replaceExisting or an earlier Yes to all:
  // "<path>" exists; answers kAnswerYes, kAnswerYesToAll, kAnswerNo or kAnswerCancel.
  // Without one an existing file is kept (counted as kept).
  std::function<int(const std::string& existingPath)> askReplace{};
  // Hears each entry as its turn comes (written, kept, refused or failed); false stops
  // the extraction after it (a Cancel that keeps what was done).
  std::function<bool(const Entry& entry)> progress{};
  // Asked between entries, while an entry's bytes are written and while 7-Zip runs;
  // true ends the extraction at once (what was written stays, the entry being written
  // is removed).
  std::function<bool()> cancelled{};
  // Entries that expand more than `expansionRatio` times their packed size count as
  // expanding far; when those to be written come to more than `expansionBytes`, this is
  // asked once, before anything is written (the text names the archive, the sizes and
  // the ratio); true writes them. Without one they are refused.
  std::function<bool(const std::string& question)> askLargeExpansion{};
  uint64_t expansionRatio = kExpansionRatio;
  uint64_t expansionBytes = kExpansionBytes;
};

struct Problem {
  long index = 0;
  std::string name;    // the entry's name
  std::string reason;  // why it was not written
};

struct ExtractResult {
  long written = 0;               // files and folders written
  std::vector<Problem> refused;   // unsafe names, never written
  std::vector<Problem> failed;    // could not be read or written
  long kept = 0;                  // existing files the answer kept
  bool cancelled = false;         // stopped by progress, Cancel or the back-end's cancel
  std::vector<std::string> writtenFiles;  // internal paths of the files written, in order
  // Every entry asked for was written.
  bool Complete() const { return refused.empty() && failed.empty() && kept == 0 && !cancelled; }
};

// A folder an extraction writes into, resolved inside its target folder.
struct TargetFolder {
  std::filesystem::path native;  // with its links followed, inside the target
  bool exists = false;           // false: made when its first file is written
  std::string problem;           // why nothing may be written in it (empty: it may)
};

// The reason a back-end gives for a file it stopped writing at the caller's cancel.
inline const std::string kCancelledReason = "cancelled";

class Archive {
 public:
  static std::unique_ptr<Archive> Create(Backend backend);
  virtual ~Archive() = default;

  // Opens (and lists) the archive at the internal path, closing the one open first.
  // False with the library's reason in `reason` when it cannot be read.
  virtual bool Open(const std::string& path, std::string& reason) = 0;
  virtual void Close() = 0;
  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }

  const std::vector<Entry>& Entries() const { return entries_; }
  long EntryCount() const { return static_cast<long>(entries_.size()); }
  long FileCount() const;
  long FolderCount() const;

  // The index of the entry with this name (case ignored, "\" and "/" alike, a folder's
  // trailing separator optional), the first at or after `from`; -1 when none.
  long FindName(const std::string& name, long from = 0) const;
  // The indexes of the entries whose names match the pattern (vb::Like, case ignored),
  // at or after `from`, in order. An invalid pattern raises error 93.
  std::vector<long> FindPattern(const std::string& pattern, long from = 0) const;

  // Writes the entries named by `indexes` into `folder` (internal path, created when
  // missing). Indexes out of range are failures.
  ExtractResult Extract(const std::vector<long>& indexes, const std::string& folder,
                        const ExtractOptions& options);

  // Why the entry may not be written (empty when it may): a link, an absolute or drive
  // name, a ".." or empty part, a path through a link entry of the archive.
  std::string Refusal(const Entry& entry) const;
  // The entry's path below the target folder ("\"-separated): its whole name, or its
  // bare name (the part after the last "\" or "/"); empty for a folder entry written
  // without paths.
  static std::string TargetName(const Entry& entry, bool keepPaths);

 protected:
  // One file to write: where, and what stands there now.
  struct Job {
    const Entry* entry = nullptr;
    std::string target;            // internal path of the file to write (for the caller)
    TargetFolder* folder = nullptr;  // the folder it goes into
    std::string native;            // the file itself: its folder's native path, "/" and its name
    enum class Existing { None, File, Link } existing = Existing::None;
  };
  // Writes the files of `jobs` (in order) below `folder`, calling `done(i, reason)`
  // after each one (reason empty when written); `done` returns false to stop. A file
  // placed that cannot be taken back after the stop is still told to `done` (as
  // written): it is named, not heard.
  virtual void WriteFiles(const std::string& folder, const std::vector<Job>& jobs, const ExtractOptions& options,
                          const std::function<bool(size_t, const std::string&)>& done) = 0;
  // Puts a job's file in place: `fill` writes the bytes into the open descriptor (empty
  // when written, else why not; it may also end with "cancelled"). A new file is made
  // where nothing stands (a link that appeared meanwhile is never followed); an existing
  // file or link is replaced by a whole new file beside it, renamed over it, the file's
  // permissions kept. Empty when done, else why not (nothing of the new file is left).
  static std::string PutFile(const Job& job, const std::function<std::string(int fd)>& fill);
  // Puts the file `staged` (a plain file in the same file system) in a job's place the
  // same way, by renaming it; copied when it cannot be renamed.
  static std::string MoveFile(const Job& job, const std::string& staged);
  void SetListing(const std::string& path, std::vector<Entry> entries);
  void ClearListing();

 private:
  // Whether the entry is a file whose stored name a later file of the archive has: an
  // extraction refuses it, so that either back-end writes the last of a name.
  bool NameComesAgain(const Entry& entry) const;

  std::vector<Entry> entries_;
  std::vector<std::string> linkPrefixes_;  // "<link name>\" in upper case
  // By entry: a file whose stored name a later file has; found when first asked.
  mutable std::vector<char> repeated_;
  std::string path_;
  bool open_ = false;
};

// Builds an internal entry name from a stored one: "/" becomes "\".
std::string InternalName(const std::string& storedUtf8);

// The seconds local time is ahead of UTC at a moment (seconds since 1970), in the zone as
// it was last read (tzset): its file is not looked at again, as each conversion through
// the system's time-zone step (mktime, QDateTime in local time) does. None when the
// system gives none.
std::optional<int> LocalAheadAt(int64_t moment);

// A moment as the local date and time it is, with the offset above; as
// QDateTime::fromSecsSinceEpoch gives it when the system gives no offset.
QDateTime LocalMoment(int64_t moment);

// For tests: called as an extraction (Archive::Extract) starts, on the thread that runs
// it. Empty: none.
void SetExtractWatchForTests(std::function<void()> watch);

}  // namespace archive
