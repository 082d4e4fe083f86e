#pragma once
// Folder scanner: walks a folder tree and raises an event for every folder and file
// that passes its filters (name masks or extensions, attributes, size limits, a date
// range). A window sets the options, hooks the events, calls StartScan and does its
// work in the handlers.
//
// The walk (listing folders, asking the file system, testing the filters) runs on a
// worker thread and hands the entries it found back in batches; StartScan raises their
// events on the calling (user-interface) thread in the order of the walk. Under the
// command's ui::BusyScope it lets pending window events run every few milliseconds
// meanwhile, so the window stays painted and a Stop button can end the scan through
// StopScan (or the scope's Abort); with no scope open it runs none. Events stop at once; what the handlers took in stays. Before
// the walk opens a folder, every event found so far has been raised, so a handler
// that changes the tree (deletes a folder just reported) is seen by the walk as before.
//
// Names and paths reach the handlers as 1252 text; the path is the internal
// (Windows-form) folder holding the entry, ending with "\".
// On Linux an entry is hidden when its name starts with a dot, read-only when the user
// has no write permission on it, and "system" when it is neither a file nor a folder
// (devices, sockets, pipes). A plain file carries the normal attribute.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FolderListing.h"

class cScanPath {
 public:
  // Attribute bits as the events report them.
  static constexpr int32_t kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kDirectory = 0x10,
                           kArchive = 0x20, kNormal = 0x80, kCompressed = 0x800;

  // The entry being examined. Times are dates (days since 30 Dec 1899, UTC, to the
  // minute); a time the file system does not keep is 0.
  struct FindRecord {
    int32_t attributes = 0;
    double creationTime = 0, lastAccessTime = 0, lastWriteTime = 0;
    int64_t lastWriteSeconds = 0;  // the last write to the second (since 1970, UTC) when looked at
    uint64_t size = 0;
    std::string name;  // 1252
  };

  // ---- events --------------------------------------------------------------------
  std::function<void(const std::string& name, const std::string& path)> DirMatch;
  std::function<void(const std::string& name, const std::string& path)> FileMatch;
  std::function<void(const std::string& name, const std::string& path, const int32_t& attributes,
                     const std::string& lastWrite, const std::string& creation,
                     const std::string& lastAccess)>
      DirMatchEx;
  std::function<void(const std::string& name, const std::string& path, const int32_t& size,
                     const int32_t& attributes, const std::string& lastWrite,
                     const std::string& creation, const std::string& lastAccess)>
      FileMatchEx;

  // ---- properties ----------------------------------------------------------------
  bool Archive() const { return archive_; }
  void SetArchive(bool v) { archive_ = v; }
  bool Compressed() const { return compressed_; }
  void SetCompressed(bool v) { compressed_ = v; }
  int32_t DateType() const { return dateType_; }
  void SetDateType(int32_t v) { dateType_ = v; }
  int32_t DirCount() const { return dirCount_; }
  int32_t FileCount() const { return fileCount_; }
  // Setting trims blanks at both ends; reading drops a trailing ";".
  std::string Filter() const;
  void SetFilter(const std::string& v);
  bool Folder() const { return folder_; }
  void SetFolder(bool v) { folder_ = v; }
  double FromDate() const { return fromDate_; }
  void SetFromDate(double v) { fromDate_ = v; }
  bool Hidden() const { return hidden_; }
  void SetHidden(bool v) { hidden_ = v; }
  int32_t MaximumSize() const { return maximumSize_; }
  void SetMaximumSize(int32_t v) { maximumSize_ = v; }
  int32_t MinimumSize() const { return minimumSize_; }
  void SetMinimumSize(int32_t v) { minimumSize_ = v; }
  bool Normal() const { return normal_; }
  void SetNormal(bool v) { normal_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool System() const { return system_; }
  void SetSystem(bool v) { system_ = v; }
  double ToDate() const { return toDate_; }
  void SetToDate(double v) { toDate_ = v; }
  // The record of the entry now being reported, for handlers of the extended events.
  const FindRecord* WFDPointer() const { return &record_; }

  // ---- operations ----------------------------------------------------------------
  // Runs the whole scan; returns when it is finished or stopped. `folder` (internal
  // form) gets a trailing "\" when it has none, in the caller's variable too. Every scan
  // walks breadth first, each folder's entries as listed: `sorted` is taken and has no
  // effect (no command asks for a sorted walk).
  void StartScan(std::string& folder, bool& subFolders, bool& sorted, bool& wildcardMasks,
                 bool& extendedEvents);
  void StopScan() { stop_ = true; }
  // Whether the walk may list the next folders before the events of the ones it has
  // found have run. Off, each folder is listed only after every entry found before it
  // was reported, so a handler that adds or removes files sees the walk take it in; a
  // scan whose handlers only read turns it on and saves two thread switches per folder.
  bool WalksAhead() const { return walksAhead_; }
  void SetWalksAhead(bool v) { walksAhead_ = v; }
  // A first look at each file that passed the name filter, before the file system is
  // asked about it: `path` is the holding folder (internal, ending with "\"), `name` the
  // file's 1252 name. A file it refuses is neither examined nor reported (nor counted),
  // so a scan whose handler takes only some of the files it is shown (one blueprint, the
  // files below folders of one name) asks nothing about the others. It runs on the
  // walk's thread while the events run: it may use only what it holds itself.
  using FileTest = std::function<bool(const std::string& path, const std::string& name)>;
  void SetFileTest(FileTest test) { fileTest_ = std::move(test); }

  // What a scan makes of a found file before its event, off the user-interface thread.
  struct Prepared {
    virtual ~Prepared() = default;
  };
  // Work on each file that passed every filter, done on the walk's thread (on one of
  // them when the walk has several): `walker` numbers that thread (below WalkThreads()),
  // `name` is the file's 1252 name and `path` its holding folder (internal, ending with
  // "\"). It puts its work in `work`, which goes with the file to FileMatchPrepared; that
  // then runs instead of FileMatch, in the walk's order as ever. `work` may come holding
  // what the handler left of an earlier file's work (a walk of several threads uses its
  // entries again, so a large tree is not a heap block made and freed a file): fill it
  // again, replace it, or empty it for a file with no work. It may use only what it holds
  // itself, or what it keeps apart for each walker; so the window's thread keeps only what
  // must be done there (a grid's rows, a message box) while the walk makes the rest.
  using FilePrepare = std::function<void(std::size_t walker, const std::string& name, const std::string& path,
                                         std::unique_ptr<Prepared>& work)>;
  void SetFilePrepare(FilePrepare prepare) { filePrepare_ = std::move(prepare); }
  std::function<void(const std::string& name, const std::string& path, std::unique_ptr<Prepared>& prepared)>
      FileMatchPrepared;
  // How many threads walk the tree: with more than one, the folders are listed and
  // their entries examined (a query to the file system each once the name passed) on
  // that many threads at once, and their entries handed over in exactly the order of a
  // single walk (breadth first, each folder's entries as listed), so the events, the
  // counts and a folder linked twice come out the same. Only a
  // scan that walks ahead (SetWalksAhead) with no file test uses them; any other walks
  // on one thread.
  std::size_t WalkThreads() const { return walkThreads_; }
  void SetWalkThreads(std::size_t n) { walkThreads_ = n < 1 ? 1 : n; }

  // The date text of a file time as the extended events pass it ("" for time 0).
  static std::string FileTimeToText(double date);

 private:
  // An entry the walk found, waiting for its event.
  struct Found {
    enum Kind : uint8_t { kFile, kDir };  // each counted, then reported
    Kind kind = kFile;
    // The holding folder, internal, ending with "\": one text for all the entries of a
    // folder. Set on a batch's first entry; on a later one, empty when it lies in the
    // folder of the entry before it.
    std::shared_ptr<const std::string> path;
    FindRecord record;
    std::unique_ptr<Prepared> prepared;  // kFile, when the scan prepares its files
  };
  // The entry a walker is examining, and where it lies.
  struct Probe {
    FindRecord found;
    const fileops::FolderListing* folder = nullptr;
    const char* native = nullptr;
    const std::string* path = nullptr;  // its holding folder, internal
    bool statDone = false;
  };
  bool walksAhead_ = false;
  class Feed;  // the hand-over between the walk and the events
  struct FolderJob;     // a folder waiting to be listed
  struct ListedFolder;  // a folder listed, waiting to be taken in
  struct WalkState;     // the walk's folders, shared by its walkers
  struct WalkerRoom;    // what one walker keeps from folder to folder

  // Raises the events of what the walk hands over until it ends or is stopped.
  void RaiseFound(Feed& feed);
  void Raise(Found& found, const std::string& path);
  // The walk (worker threads).
  void Walk(const std::string& start, const std::string& native, bool subFolders);
  void RunWalker(WalkState& walk, std::size_t walker);
  bool TakeInTurn(WalkState& walk);
  void ListFolder(std::size_t walker, const FolderJob& job, bool subFolders, WalkerRoom& room,
                  ListedFolder& out);
  bool TakeIn(WalkState& walk, ListedFolder& item);
  static void EndWalk(WalkState& walk, std::exception_ptr failure);
  // Tests the entry in the probe's record against the filters.
  bool MatchEntry(Probe& probe) const;
  // The file's prepared work, when the scan prepares its files.
  void Prepare(std::size_t walker, const FindRecord& found, const std::string& path,
               std::unique_ptr<Prepared>& work) const;
  // Fills the probe's record for `name` in the open folder; false when it cannot be
  // examined.
  static bool Examine(Probe& probe, const fileops::FolderListing& folder, const char* nativeName,
                      fileops::EntryKind kind, bool* isDir, bool* isLinkedFolder);
  // Examines a listed entry and tests it against the filters; false for "." and "..",
  // for an entry that cannot be examined and for one the filters refuse.
  bool Passes(Probe& probe, const fileops::FolderListing& folder, const char* nativeName, fileops::EntryKind kind,
              bool* isDir, bool* isLinkedFolder) const;
  static bool StatCurrent(Probe& probe);
  static void SetAttributes(FindRecord& found, bool dir, bool special, bool readOnly);
  bool NeedsStat() const;
  void RaiseDir(const std::string& path);
  void RaiseFile(const std::string& path, std::unique_ptr<Prepared>& prepared);

  FindRecord record_;  // the entry being reported (user-interface thread)
  double fromDate_ = 0, toDate_ = 0;
  int32_t maximumSize_ = 0, minimumSize_ = 0;
  bool archive_ = true, compressed_ = true, folder_ = true, hidden_ = false, normal_ = true,
       readOnly_ = true, system_ = false;
  std::string filter_;
  int32_t dirCount_ = 0, fileCount_ = 0, dateType_ = 0;
  int16_t dateMode_ = 0, sizeMode_ = 0;
  std::atomic<bool> stop_{false};
  bool extended_ = false, wildcard_ = false;
  std::vector<std::string> masks_;
  Feed* feed_ = nullptr;    // while a scan runs
  FileTest fileTest_;
  FilePrepare filePrepare_;
  std::size_t walkThreads_ = 1;
};
