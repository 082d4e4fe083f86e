#include "foundation/cScanPath.h"

#include <pthread.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Like.h"
#include "platform/Paths.h"

namespace {

// How often the events of a running scan let window events run.
constexpr std::chrono::milliseconds kEventsEvery{15};
// Entries the walk collects before it hands them over.
constexpr size_t kBatch = 64;
// Empty batches kept for the walk to fill again.
constexpr size_t kSpareBatches = 64;

// A lock held for a moment at a time (a folder taken or handed in): a thread finding it
// held tries again a little while before it sleeps, as sleeping and being woken cost the
// walkers far more than the wait.
class BriefLock {
 public:
  BriefLock() {
    pthread_mutexattr_t kind;
    pthread_mutexattr_init(&kind);
    pthread_mutexattr_settype(&kind, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &kind);
    pthread_mutexattr_destroy(&kind);
  }
  ~BriefLock() { pthread_mutex_destroy(&mutex_); }
  BriefLock(const BriefLock&) = delete;
  BriefLock& operator=(const BriefLock&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace

// The hand-over between the walk (worker) and the events (user-interface thread): the
// walk hands entries over in batches; before it opens a folder it waits until every
// entry handed over has been reported. A batch is handed over whole and, once its
// events ran, given back empty for the walk to fill again: however far the walk runs
// ahead, no entry is moved twice and no list grows by copying what it holds.
class cScanPath::Feed {
 public:
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::vector<Found>> handed;  // batches handed over, not yet taken, in order
  std::vector<std::vector<Found>> spare;   // batches given back, to be emptied by the walk
  // How many batches `spare` holds, set under the lock: read without it, a walk that
  // finds none given back passes the lock by.
  std::atomic<std::size_t> spareCount{0};
  uint64_t handedCount = 0;   // entries handed over so far
  uint64_t raisedCount = 0;   // taken and reported (or passed by after a stop)
  bool done = false;          // the walk has ended
  std::exception_ptr failure;
  std::vector<Found> batch;  // the walk's own, not yet handed over

  // Under the lock: the spare batches but the newest few, taken out to be let go.
  void TakeSpare(std::vector<std::vector<Found>>& out) {
    const std::size_t keep = std::min(spare.size(), kSpareBatches / 2);
    for (std::size_t i = keep; i < spare.size(); ++i) out.push_back(std::move(spare[i]));
    spare.resize(keep);
    spareCount.store(keep, std::memory_order_relaxed);
  }

  // Walk side.
  void Flush() {
    if (batch.empty()) return;
    std::vector<Found> next;
    std::vector<std::vector<Found>> extra;
    {
      const std::lock_guard<std::mutex> hold(lock);
      handedCount += batch.size();
      handed.push_back(std::move(batch));
      if (!spare.empty()) {
        next = std::move(spare.back());
        spare.pop_back();
        spareCount.store(spare.size(), std::memory_order_relaxed);
      }
      if (spare.size() > kSpareBatches) TakeSpare(extra);
    }
    next.clear();
    batch = std::move(next);
    if (batch.capacity() == 0) batch.reserve(kBatch);
    changed.notify_all();
  }
  // Walk side: a whole list of entries handed over as one batch, after those before it.
  void HandAll(std::vector<Found>&& entries) {
    Flush();
    if (entries.empty()) return;
    {
      const std::lock_guard<std::mutex> hold(lock);
      handedCount += entries.size();
      handed.push_back(std::move(entries));
    }
    changed.notify_all();
  }
  // Walk side: the batches given back so far, added to `pool` as they are, their entries
  // to be filled again (their names' room and their prepared work used again); a batch
  // given back empty goes to `lists` to hold a folder's entries again.
  void TakeGiven(std::vector<std::vector<Found>>& pool, std::vector<std::vector<Found>>& lists) {
    // Nothing given back: the lock the events and the other walkers take is left alone.
    if (spareCount.load(std::memory_order_relaxed) == 0) return;
    // The list of batches given back changes places with this walker's own, emptied:
    // neither is freed on a thread that did not make it.
    thread_local std::vector<std::vector<Found>> given;
    given.clear();
    {
      const std::lock_guard<std::mutex> hold(lock);
      given.swap(spare);
      spareCount.store(0, std::memory_order_relaxed);
    }
    for (std::vector<Found>& b : given) {
      if (!b.empty()) pool.push_back(std::move(b));
      else if (lists.size() < kSpareBatches) lists.push_back(std::move(b));
    }
  }
  // Event side: the batches taken, their events run (or passed by), given back as they
  // are: what their entries hold is let go on the walk's side, not between events.
  void GiveBack(std::vector<std::vector<Found>>& taken, uint64_t entries) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      raisedCount += entries;
      for (std::vector<Found>& b : taken) spare.push_back(std::move(b));
      spareCount.store(spare.size(), std::memory_order_relaxed);
    }
    taken.clear();
    changed.notify_all();
  }
  bool walksAhead = false;  // the walk goes on without waiting for the events

  // Waits until everything handed over has been reported, or the scan is stopped.
  void WaitReported(const std::atomic<bool>& stop) {
    Flush();
    if (walksAhead) return;
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return raisedCount == handedCount || stop; });
  }
  void Finish(std::exception_ptr error) {
    Flush();
    {
      const std::lock_guard<std::mutex> hold(lock);
      done = true;
      failure = std::move(error);
    }
    changed.notify_all();
  }
};

std::string cScanPath::Filter() const {
  if (!filter_.empty() && filter_.back() == ';') return filter_.substr(0, filter_.size() - 1);
  return filter_;
}

void cScanPath::SetFilter(const std::string& v) {
  size_t a = 0, b = v.size();
  while (a < b && v[a] == ' ') ++a;
  while (b > a && v[b - 1] == ' ') --b;
  filter_ = v.substr(a, b - a);
}

std::string cScanPath::FileTimeToText(double date) {
  if (date == 0) return {};
  const qint64 secs = static_cast<qint64>((date - 25569.0) * 86400.0 + (date >= 25569.0 ? 0.5 : -0.5));
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
  if (!dt.isValid()) return {};
  const QLocale locale = QLocale::system();
  return cp1252::FromQString(locale.toString(dt.date(), QLocale::ShortFormat) + " " +
                             locale.toString(dt.time(), QLocale::ShortFormat));
}

void cScanPath::StartScan(std::string& folder, bool& subFolders, bool& sorted,
                          bool& wildcardMasks, bool& extendedEvents) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  dirCount_ = 0;
  fileCount_ = 0;
  wildcard_ = wildcardMasks;
  extended_ = extendedEvents;
  sorted_ = sorted;

  if (filter_.empty()) {
    masks_.assign(1, std::string());
    filter_ = "*.*";
  } else if (filter_ != "*.*") {
    filter_ = cp1252::Upper(filter_) + ";";
    masks_.clear();
    const std::string list = filter_.substr(0, filter_.size() - 1);
    size_t start = 0;
    while (true) {
      const size_t semi = list.find(';', start);
      masks_.push_back(list.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }

  const bool minOn = minimumSize_ >= 1, maxOn = maximumSize_ >= 1;
  sizeMode_ = minOn && maxOn ? 3 : maxOn ? 2 : minOn ? 1 : 0;
  dateMode_ = fromDate_ > 0 && toDate_ > 0 ? 3 : toDate_ > 0 ? 2 : fromDate_ > 0 ? 1 : 0;

  stop_ = false;
  visits_ = 0;
  limitScan_ = LimitScan;
  limitReached_ = false;
  record_ = FindRecord();
  probe_ = Probe();

  Feed feed;
  feed.walksAhead = walksAhead_;
  feed_ = &feed;
  const std::string native = paths::ToNative(folder).string();
  std::thread walker([this, &feed, start = folder, native, sub = subFolders] {
    std::exception_ptr error;
    try {
      Walk(start, native, sub);
    } catch (...) {
      error = std::current_exception();
    }
    feed.Finish(error);
  });
  // The walk ends (at its next entry when stopped) before the scan returns, also when a
  // handler throws.
  struct Join {
    cScanPath& self;
    Feed& feed;
    std::thread& walker;
    ~Join() {
      {
        const std::lock_guard<std::mutex> hold(feed.lock);
        if (!feed.done) self.stop_ = true;
      }
      feed.changed.notify_all();
      walker.join();
      self.feed_ = nullptr;
    }
  } join{*this, feed, walker};
  RaiseFound(feed);
  const std::lock_guard<std::mutex> hold(feed.lock);
  if (feed.failure) std::rethrow_exception(feed.failure);
}

void cScanPath::RaiseFound(Feed& feed) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastEvents{};  // never: the window is painted as the scan begins
  // Lets window events run through the command's busy guard when the last time is long
  // enough ago (at once as the scan begins); a Stop button or the guard's Abort then ends
  // the scan. Without a guard the scan runs no events: only the command that started it
  // may let them run.
  auto letEventsRun = [&] {  // events: between the found files raised in walk order, at most every kEventsEvery
    ui::BusyScope* busy = ui::BusyScope::Current();
    if (!busy || Clock::now() - lastEvents < kEventsEvery) return;
    busy->LetEventsRun();
    lastEvents = Clock::now();
  };
  auto stopped = [&] {
    if (const ui::BusyScope* busy = ui::BusyScope::Current(); busy && busy->AbortRequested()) stop_ = true;
    return stop_.load();
  };
  std::vector<std::vector<Found>> taken;
  while (true) {
    bool ended;
    {
      std::unique_lock<std::mutex> hold(feed.lock);
      // Under a guard, until the next events run is due at the latest: what the walk
      // hands over meanwhile never puts that run a whole turn further off.
      const Clock::time_point due = ui::BusyScope::Current() ? lastEvents + kEventsEvery : Clock::now() + kEventsEvery;
      feed.changed.wait_until(hold, due, [&] { return !feed.handed.empty() || feed.done; });
      taken.swap(feed.handed);
      ended = feed.done && taken.empty();
    }
    uint64_t entries = 0;
    for (std::vector<Found>& batch : taken) {
      entries += batch.size();
      const std::string* path = nullptr;  // an entry with none lies in the folder of the one before
      for (Found& f : batch) {
        if (stopped()) break;
        if (f.path) path = f.path.get();
        Raise(f, *path);
        letEventsRun();
      }
    }
    if (!taken.empty()) feed.GiveBack(taken, entries);
    if (stopped() || ended) return;
    letEventsRun();
  }
}

void cScanPath::Raise(Found& found, const std::string& path) {
  // The record reported before goes back with the batch, let go on the walk's side.
  std::swap(record_, found.record);
  switch (found.kind) {
    case Found::kFile:
      ++fileCount_;
      RaiseFile(path, found.prepared);
      break;
    case Found::kDirCounted:
      ++dirCount_;
      RaiseDir(path);
      break;
    case Found::kDirThenCount:
      RaiseDir(path);
      ++dirCount_;
      break;
    case Found::kDirUncounted:
      RaiseDir(path);
      break;
  }
}

void cScanPath::Hand(Found::Kind kind, const std::shared_ptr<const std::string>& path) {
  // The record goes with the entry: the walk fills it afresh for the next one, so its
  // name is made once an entry rather than made and then copied.
  feed_->batch.push_back({kind, path, std::move(probe_.found), nullptr});
  if (kind == Found::kFile) Prepare(0, feed_->batch.back().record, *path, feed_->batch.back().prepared);
  if (feed_->batch.size() >= kBatch) feed_->Flush();
}

void cScanPath::Walk(const std::string& start, const std::string& native, bool subFolders) {
  if (sorted_) ScanFolderSorted(start, native, subFolders);
  else if (walkThreads_ > 1 && walksAhead_ && !fileTest_) ScanFolderParallel(start, native, subFolders);
  else ScanFolderQueue(start, native, subFolders);
}

bool cScanPath::NeedsStat() const {
  return !readOnly_ || sizeMode_ != 0 || dateMode_ != 0 || extended_;
}

// Takes in the entry's name and what the folder listing tells of it; the file system
// is asked for more only for links and unknown types here, and otherwise only once the
// name has passed (MatchEntry), so a scan for "*.ap" stats only the ".ap" files.
bool cScanPath::Examine(Probe& probe, const fileops::FolderListing& folder, const char* nativeName,
                        fileops::EntryKind kind, bool* isDir, bool* isLinkedFolder) {
  using fileops::EntryKind;
  FindRecord& found = probe.found;
  // A plain name goes into the room the record has (NameFromNative's text for it).
  bool plain = true;
  for (const char* c = nativeName; *c && plain; ++c) plain = static_cast<unsigned char>(*c) < 0x80;
  if (plain) found.name.assign(nativeName);
  else found.name = fileops::NameFromNative(nativeName);
  found.size = 0;
  found.creationTime = found.lastAccessTime = found.lastWriteTime = 0;
  found.lastWriteSeconds = 0;
  probe.folder = &folder;
  probe.native = nativeName;
  probe.statDone = false;
  SetAttributes(found, kind == EntryKind::Folder, kind == EntryKind::Other, false);
  if ((kind == EntryKind::Link || kind == EntryKind::Unknown) && !StatCurrent(probe)) return false;
  *isDir = (found.attributes & kDirectory) != 0;
  *isLinkedFolder = kind == EntryKind::Link && *isDir;
  return true;
}

void cScanPath::SetAttributes(FindRecord& found, bool dir, bool special, bool readOnly) {
  int32_t attr = 0;
  if (dir) attr |= kDirectory;
  if (!found.name.empty() && found.name[0] == '.') attr |= kHidden;
  if (readOnly) attr |= kReadOnly;
  if (special) attr |= kSystem;
  if (attr == 0) attr = kNormal;
  found.attributes = attr;
}

bool cScanPath::StatCurrent(Probe& probe) {
  probe.statDone = true;
  fileops::EntryFacts facts;
  // Links are followed: a link to a file counts as that file. A dangling link or an
  // entry that vanished has nothing to report.
  if (!probe.folder || !probe.folder->Facts(probe.native, facts)) return false;
  FindRecord& found = probe.found;
  SetAttributes(found, facts.folder, facts.special, facts.readOnly);
  found.size = facts.size;
  found.lastWriteTime = facts.lastWrite;
  found.lastWriteSeconds = facts.lastWriteSeconds;
  found.lastAccessTime = facts.lastAccess;
  found.creationTime = facts.creation;
  return true;
}

bool cScanPath::Passes(Probe& probe, const fileops::FolderListing& folder, const char* nativeName,
                       fileops::EntryKind kind, bool* isDir, bool* isLinkedFolder) const {
  const char* n = nativeName;
  const bool dots = n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
  return !dots && Examine(probe, folder, n, kind, isDir, isLinkedFolder) && MatchEntry(probe);
}

void cScanPath::Prepare(std::size_t walker, const FindRecord& found, const std::string& path,
                        std::unique_ptr<Prepared>& work) const {
  if (filePrepare_) filePrepare_(walker, found.name, path, work);
  else work.reset();
}

bool cScanPath::MatchEntry(Probe& probe) const {
  const FindRecord& found = probe.found;
  const bool isDir = (found.attributes & kDirectory) != 0;
  // Name
  if (!isDir && filter_ != "*.*") {
    const std::string upper = cp1252::Upper(found.name);
    bool pass = false;
    if (wildcard_) {
      for (const std::string& mask : masks_)
        if (vb::Like(upper, mask)) {
          pass = true;
          break;
        }
    } else {
      const size_t dot = upper.rfind('.');
      if (dot != std::string::npos)
        pass = filter_.find(upper.substr(dot + 1) + ";") != std::string::npos;
    }
    if (!pass) return false;
  }
  if (!isDir && fileTest_ && !fileTest_(*probe.path, found.name)) return false;
  if (NeedsStat() && !probe.statDone && !StatCurrent(probe)) return false;
  // Attributes
  const int32_t a = found.attributes;
  if ((a & kArchive) && !archive_) return false;
  if ((a & kCompressed) && !compressed_) return false;
  if ((a & kDirectory) && !folder_) return false;
  if ((a & kHidden) && !hidden_) return false;
  if ((a & kNormal) && !normal_) return false;
  if ((a & kReadOnly) && !readOnly_) return false;
  if ((a & kSystem) && !system_) return false;
  if (isDir) return true;
  // Size, the low 32 bits read as a signed number
  if (sizeMode_ != 0) {
    const auto size = static_cast<int32_t>(static_cast<uint32_t>(found.size & 0xFFFFFFFFu));
    if ((sizeMode_ == 1 || sizeMode_ == 3) && size < minimumSize_) return false;
    if ((sizeMode_ == 2 || sizeMode_ == 3) && size > maximumSize_) return false;
  }
  // Date
  if (dateMode_ != 0) {
    const double date = dateType_ == 0   ? found.lastWriteTime
                        : dateType_ == 1 ? found.creationTime
                        : dateType_ == 2 ? found.lastAccessTime
                                         : 0.0;
    if ((dateMode_ == 1 || dateMode_ == 3) && date < fromDate_) return false;
    if ((dateMode_ == 2 || dateMode_ == 3) && date > toDate_) return false;
  }
  return true;
}

void cScanPath::RaiseDir(const std::string& path) {
  if (extended_) {
    if (DirMatchEx)
      DirMatchEx(record_.name, path, record_.attributes, FileTimeToText(record_.lastWriteTime),
                 FileTimeToText(record_.creationTime), FileTimeToText(record_.lastAccessTime));
  } else if (DirMatch) {
    DirMatch(record_.name, path);
  }
}

void cScanPath::RaiseFile(const std::string& path, std::unique_ptr<Prepared>& prepared) {
  if (extended_) {
    if (FileMatchEx) {
      const auto size = static_cast<int32_t>(static_cast<uint32_t>(record_.size & 0xFFFFFFFFu));
      FileMatchEx(record_.name, path, size, record_.attributes,
                  FileTimeToText(record_.lastWriteTime), FileTimeToText(record_.creationTime),
                  FileTimeToText(record_.lastAccessTime));
    }
  } else if (FileMatchPrepared) {
    FileMatchPrepared(record_.name, path, prepared);
  } else if (FileMatch) {
    FileMatch(record_.name, path);
  }
}

// Counts one visited entry; true when the walk is to end now: at once when the scan was
// stopped, at the next tenth entry once the limit of visits is passed.
bool cScanPath::CountVisit(bool applyLimit) {
  ++visits_;
  if (applyLimit && limitScan_ && visits_ > 60000) limitReached_ = true;
  if (stop_) return true;
  return limitReached_ && visits_ % 10 == 0;
}

// Breadth-first: each entry is tested and reported while its folder is listed; only
// folder paths wait in the queue.
void cScanPath::ScanFolderQueue(const std::string& start, const std::string& native, bool subFolders) {
  struct Queued {
    std::string folder;  // internal, ending with "\"
    std::string native;
  };
  std::deque<Queued> queue;
  queue.push_back({start, native});
  std::unordered_set<fileops::FolderId, fileops::FolderIdHash> entered;

  while (!stop_ && !limitReached_ && !queue.empty()) {
    Queued current = std::move(queue.front());
    queue.pop_front();
    feed_->WaitReported(stop_);
    if (stop_) return;
    fileops::FolderListing listing(current.native);
    // A folder that cannot be listed is passed over; the rest of the tree is still
    // scanned.
    if (!listing.IsOpen()) continue;
    if (const std::optional<fileops::FolderId> self = listing.Id()) entered.insert(*self);
    probe_.path = &current.folder;
    const auto path = std::make_shared<const std::string>(current.folder);

    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      bool isDir = false;
      bool linkedFolder = false;
      if (Passes(probe_, listing, n, kind, &isDir, &linkedFolder)) {
        if (isDir) {
          if (subFolders) {
            bool loop = false;
            if (linkedFolder) {
              // A link to a folder: enter it unless that folder was entered already.
              if (const std::optional<fileops::FolderId> target = fileops::FolderIdOf(current.native + "/" + n))
                loop = entered.count(*target) != 0;
            }
            if (!loop) {
              std::string sub = current.folder;
              sub += probe_.found.name;
              sub += '\\';
              queue.push_back({std::move(sub), current.native + "/" + n});
            }
          }
          Hand(Found::kDirCounted, path);
        } else {
          Hand(Found::kFile, path);
        }
      }
      if (CountVisit(true)) return;
    }
  }
}

// The walk on several threads. Folders wait in the queue of the single walk, numbered
// in its order; any walker lists and examines the next one waiting, and what it found
// is taken in strictly by number: the folder's entries handed over as one batch, its
// subfolders queued after all the folders before them, its visits counted towards the
// limit, a linked folder checked against the folders entered before it. So the walk
// comes out as the single walk's, entry for entry, only with the file system asked on
// several threads at once.
struct cScanPath::Parallel {
  struct Job {
    uint64_t number = 0;
    std::string folder;  // internal, ending with "\"
    std::string native;
  };
  struct Sub {
    std::string folder, native;
    bool linked = false;
    std::optional<fileops::FolderId> target;  // a linked folder's
  };
  // A folder listed and examined, waiting to be taken in.
  struct Listed {
    bool open = false;
    std::optional<fileops::FolderId> self;
    std::vector<Found> entries;  // the passing entries, as listed
    std::vector<uint32_t> visit;  // each one's place among all the names listed (from 1)
    std::vector<int32_t> sub;     // each one's subfolder in `subs`, or -1
    std::vector<Sub> subs;
    uint32_t visits = 0;  // names listed ("." and ".." too)
  };
  using ListedMap = std::map<uint64_t, Listed>;
  // A listed folder with its place in `listed`: those taken in are kept (`spareNodes`)
  // and the next folders listed into them, so a folder's lists are no blocks made on
  // one thread and freed on another (each such free waits for the lock of the maker's
  // heap, which the maker's own work keeps taking).
  using ListedNode = ListedMap::node_type;
  static ListedNode NewNode() {
    ListedMap made;
    made.try_emplace(0);
    return made.extract(made.begin());
  }
  // Emptied for the next folder, the room of its lists kept.
  static void Reset(Listed& item) {
    item.open = false;
    item.self.reset();
    item.entries.clear();
    item.visit.clear();
    item.sub.clear();
    item.subs.clear();
    item.visits = 0;
  }
  BriefLock lock;
  std::condition_variable_any changed;
  std::deque<Job> waiting;
  ListedMap listed;
  std::vector<ListedNode> spareNodes;
  uint64_t numbered = 0;  // folders queued so far
  uint64_t next = 0;      // the folder to take in next
  std::size_t listing = 0;  // folders being listed
  bool taking = false;      // a walker is taking folders in
  bool ended = false;
  std::exception_ptr failure;
  std::unordered_set<fileops::FolderId, fileops::FolderIdHash> entered;  // the taker's
};

void cScanPath::ScanFolderParallel(const std::string& start, const std::string& native, bool subFolders) {
  Parallel par;
  par.waiting.push_back({par.numbered++, start, native});

  // Lists and examines one folder (any walker, at the same time as others).
  auto list = [&](std::size_t walker, const Parallel::Job& job, std::vector<std::vector<Found>>& pool,
                  std::vector<std::vector<Found>>& lists, std::vector<std::string>& texts, Parallel::Listed& out) {
    Parallel::Reset(out);
    if (lists.empty()) feed_->TakeGiven(pool, lists);
    if (!lists.empty()) {
      // The roomiest: a large folder's entries then fill it without moving it to a larger
      // block (freeing one the events' thread or another walker made).
      auto roomiest = lists.begin();
      for (auto l = lists.begin(); l != lists.end(); ++l)
        if (l->capacity() > roomiest->capacity()) roomiest = l;
      out.entries = std::move(*roomiest);
      *roomiest = std::move(lists.back());
      lists.pop_back();
    }
    // Room for as many entries as the list holds (a folder's worth, as a rule): the
    // folder's lists grow no block at a time, each freed on a thread that did not make it.
    const std::size_t room = std::max<std::size_t>(out.entries.capacity(), kBatch);
    out.entries.reserve(room);
    out.visit.reserve(room);
    out.sub.reserve(room);
    // Entries given back are looked for once a folder when the walker has none left:
    // a folder listed while the events have given none back takes new ones.
    bool lookedForGiven = false;
    fileops::FolderListing listing(job.native);
    // A folder that cannot be listed is passed over; the rest of the tree is still
    // scanned.
    if (!listing.IsOpen()) return;
    out.open = true;
    out.self = listing.Id();
    Probe probe;
    probe.path = &job.folder;
    const auto path = std::make_shared<const std::string>(job.folder);
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      ++out.visits;
      if (stop_) break;
      bool isDir = false;
      bool linkedFolder = false;
      if (!Passes(probe, listing, n, kind, &isDir, &linkedFolder)) continue;
      int32_t sub = -1;
      if (pool.empty() && !lookedForGiven) {
        feed_->TakeGiven(pool, lists);
        lookedForGiven = true;
      }
      Found entry;
      if (!pool.empty()) {
        // From the last batch given back; emptied, it holds a folder's entries next.
        std::vector<Found>& from = pool.back();
        entry = std::move(from.back());
        from.pop_back();
        if (from.empty()) {
          if (lists.size() < kSpareBatches) lists.push_back(std::move(from));
          pool.pop_back();
        }
      }
      entry.kind = isDir ? Found::kDirCounted : Found::kFile;
      // The folder's first entry holds its path, the others none: no count shared by the
      // walkers is changed a file (the entries given back are any walker's).
      if (out.entries.empty()) entry.path = path;
      else entry.path.reset();
      // The probe takes the old record's room for the next entry.
      std::swap(entry.record, probe.found);
      if (isDir) {
        if (subFolders) {
          Parallel::Sub s;
          // Paths in the room of those of folders this walker listed before.
          if (texts.size() >= 2) {
            s.folder = std::move(texts.back());
            texts.pop_back();
            s.native = std::move(texts.back());
            texts.pop_back();
          }
          s.folder.clear();
          s.folder.reserve(job.folder.size() + entry.record.name.size() + 1);
          s.folder.append(job.folder).append(entry.record.name) += '\\';
          s.native.clear();
          s.native.append(job.native).append("/").append(n);
          s.linked = linkedFolder;
          if (linkedFolder) s.target = fileops::FolderIdOf(s.native);
          sub = static_cast<int32_t>(out.subs.size());
          out.subs.push_back(std::move(s));
        }
      } else {
        Prepare(walker, entry.record, job.folder, entry.prepared);
      }
      out.entries.push_back(std::move(entry));
      out.visit.push_back(out.visits);
      out.sub.push_back(sub);
    }
  };

  // Takes one listed folder in, in its turn (one walker at a time): false when the walk
  // ends with it.
  auto takeIn = [&](Parallel::Listed& item) {
    if (!item.open) return true;
    if (item.self) par.entered.insert(*item.self);
    // The visits counted as the single walk counts them: with the limit on, it ends after
    // the first tenth visit past the limit.
    uint32_t counted = item.visits;
    bool endsHere = false;
    if (limitScan_) {
      for (uint32_t j = 1; j <= item.visits; ++j) {
        const long v = visits_ + static_cast<long>(j);
        if (v > 60000 && v % 10 == 0) {
          counted = j;
          endsHere = true;
          break;
        }
      }
    }
    std::vector<Parallel::Job> queued;
    std::size_t keep = item.entries.size();
    for (std::size_t i = 0; i < item.entries.size(); ++i) {
      if (item.visit[i] > counted) {
        keep = i;
        break;
      }
      if (item.sub[i] < 0) continue;
      Parallel::Sub& s = item.subs[static_cast<std::size_t>(item.sub[i])];
      // A link to a folder: entered unless that folder was entered already.
      if (s.linked && s.target && par.entered.count(*s.target) != 0) continue;
      queued.push_back({0, std::move(s.folder), std::move(s.native)});
    }
    item.entries.erase(item.entries.begin() + static_cast<std::ptrdiff_t>(keep), item.entries.end());
    visits_ += static_cast<long>(counted);
    if (limitScan_ && visits_ > 60000) limitReached_ = true;
    feed_->HandAll(std::move(item.entries));
    if (endsHere || limitReached_ || stop_) return false;
    if (!queued.empty()) {
      {
        const std::lock_guard<BriefLock> hold(par.lock);
        for (Parallel::Job& job : queued) {
          job.number = par.numbered++;
          par.waiting.push_back(std::move(job));
        }
      }
      par.changed.notify_all();
    }
    return true;
  };

  auto end = [&](std::exception_ptr failure) {
    {
      const std::lock_guard<BriefLock> hold(par.lock);
      par.ended = true;
      if (failure && !par.failure) par.failure = failure;
    }
    par.changed.notify_all();
  };

  auto walk = [&](std::size_t walker) {
    std::vector<std::vector<Found>> pool;  // batches given back, their entries to be filled again
    std::vector<std::vector<Found>> lists;  // batches given back, to hold entries again
    // The paths of folders listed, their room kept for the paths of subfolders found: a
    // block freed on the thread that did not make it waits on the maker's heap.
    std::vector<std::string> texts;
    constexpr std::size_t kKeptTexts = 256;
    Parallel::Job job;
    Parallel::ListedNode out;
    // Under the lock: the next folder waiting, and a listed one's place to list it into.
    auto takeJob = [&] {
      job = std::move(par.waiting.front());
      par.waiting.pop_front();
      ++par.listing;
      if (!par.spareNodes.empty()) {
        out = std::move(par.spareNodes.back());
        par.spareNodes.pop_back();
      }
    };
    try {
      bool haveJob = false;  // taken as the last folder listed was handed in
      while (true) {
        if (!haveJob) {
          std::unique_lock<BriefLock> hold(par.lock);
          // The stop flag is set without this lock: it is looked at every few ms.
          while (!par.ended && !stop_ && par.waiting.empty())
            par.changed.wait_for(hold, std::chrono::milliseconds(5));
          if (par.ended || stop_) return;
          takeJob();
        }
        haveJob = false;
        if (!out) out = Parallel::NewNode();
        list(walker, job, pool, lists, texts, out.mapped());
        out.key() = job.number;
        if (texts.size() < kKeptTexts) {
          texts.push_back(std::move(job.native));
          texts.push_back(std::move(job.folder));
        }
        {
          const std::lock_guard<BriefLock> hold(par.lock);
          --par.listing;
          par.listed.insert(std::move(out));
          if (par.taking) {
            // Another walker takes it in: this one lists the next folder waiting, taken
            // under the same lock.
            if (!par.ended && !stop_ && !par.waiting.empty()) {
              takeJob();
              haveJob = true;
            }
            continue;
          }
          par.taking = true;
        }
        // This walker takes in every folder whose turn has come.
        Parallel::ListedNode item;
        while (true) {
          {
            const std::lock_guard<BriefLock> hold(par.lock);
            if (item) par.spareNodes.push_back(std::move(item));  // emptied as it is listed into
            const auto turn = par.listed.find(par.next);
            if (par.ended || turn == par.listed.end()) {
              par.taking = false;
              if (!par.ended && par.waiting.empty() && par.listing == 0 && par.listed.empty()) {
                par.ended = true;
                par.changed.notify_all();
              }
              break;
            }
            item = par.listed.extract(turn);
            ++par.next;
          }
          if (stop_ || !takeIn(item.mapped())) {
            end(nullptr);
            return;
          }
        }
      }
    } catch (...) {
      end(std::current_exception());
    }
  };

  std::vector<std::thread> helpers;
  for (std::size_t w = 1; w < walkThreads_; ++w) helpers.emplace_back(walk, w);
  walk(0);
  for (std::thread& t : helpers) t.join();
  if (par.failure) std::rethrow_exception(par.failure);
}

// Depth-first, one call per folder: the folder's passing entries are collected, sorted
// (files before folders, each by name without regard to case) and reported, and each
// folder is scanned as soon as it has been reported.
void cScanPath::ScanFolderSorted(const std::string& folder, const std::string& native,
                                 bool subFolders) {
  feed_->WaitReported(stop_);
  if (stop_) return;
  std::vector<SortedEntry> entries;
  {
    fileops::FolderListing listing(native);
    probe_.path = &folder;
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      bool isDir = false;
      bool linkedFolder = false;
      if (Passes(probe_, listing, n, kind, &isDir, &linkedFolder))
        entries.push_back({(isDir ? "1" : "0") + probe_.found.name, n, probe_.found});
      if (CountVisit(false)) break;
    }
  }

  SortEntries(entries, 0, static_cast<long>(entries.size()) - 1);

  const auto path = std::make_shared<const std::string>(folder);
  for (const SortedEntry& e : entries) {
    if (stop_) return;
    probe_.found = e.record;
    if (e.key[0] == '0') {
      Hand(Found::kFile, path);
    } else if (subFolders) {
      Hand(Found::kDirThenCount, path);
      ScanFolderSorted(folder + e.record.name + "\\", native + "/" + e.native, subFolders);
    } else {
      Hand(Found::kDirUncounted, path);
    }
    if (stop_) return;
  }
}

void cScanPath::SwapEntries(std::vector<SortedEntry>& list, long a, long b) {
  std::swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]);
}

void cScanPath::SortEntries(std::vector<SortedEntry>& list, long low, long high) {
  if (low >= high) return;
  // Middle index, halves going to the even neighbour.
  const long sum = low + high;
  long mid = sum / 2;
  if (sum % 2 != 0 && mid % 2 != 0) mid += 1;
  SwapEntries(list, low, mid);
  long last = low;
  for (long i = low + 1; i <= high; ++i) {
    if (cp1252::CompareNoCase(list[static_cast<size_t>(i)].key, list[static_cast<size_t>(low)].key) < 0) {
      ++last;
      SwapEntries(list, last, i);
    }
  }
  SwapEntries(list, low, last);
  SortEntries(list, low, last - 1);
  SortEntries(list, last + 1, high);
}
