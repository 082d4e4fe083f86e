#include "foundation/cScanPath.h"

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
// Entries a folder's list has room for at first.
constexpr size_t kBatch = 64;
// Empty batches a walker keeps to hold folders' entries again.
constexpr size_t kSpareBatches = 64;

}  // namespace

// The hand-over between the walk (worker) and the events (user-interface thread): the
// walk hands each folder's entries over as one batch; a walk that does not walk ahead
// waits, before it lists a folder, until every entry handed over has been reported. A
// batch is handed over whole and, once its events ran, given back for the walk to fill
// again: however far the walk runs ahead, no entry is moved twice and no list grows by
// copying what it holds.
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
  bool walksAhead = false;    // the walk goes on without waiting for the events
  std::exception_ptr failure;

  // Walk side: a folder's entries handed over as one batch, after those before it.
  void Hand(std::vector<Found>&& entries) {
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
  // Waits until everything handed over has been reported, or the scan is stopped.
  void WaitReported(const std::atomic<bool>& stop) {
    if (walksAhead) return;
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return raisedCount == handedCount || stop; });
  }
  void Finish(std::exception_ptr error) {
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
  (void)sorted;  // every scan walks breadth first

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
  record_ = FindRecord();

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
    case Found::kDir:
      ++dirCount_;
      RaiseDir(path);
      break;
  }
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

// ---- the walk ----------------------------------------------------------------------
// Breadth first from the start folder. Folders wait in a queue, numbered in the order
// they were found; a walker lists and examines the next one waiting (ListFolder), and
// what it found is taken in strictly by number (TakeIn): the folder's entries handed
// over as one batch, its subfolders queued after all the folders before them, a linked
// folder checked against the folders entered before it, so a loop of links is walked
// once. With several walkers the file system is asked
// on several threads at once and the events come out the same, entry for entry.

struct cScanPath::FolderJob {
  uint64_t number = 0;
  std::string folder;  // internal, ending with "\"
  std::string native;
};

// A folder listed and examined, waiting to be taken in.
struct cScanPath::ListedFolder {
  struct Sub {
    std::string folder, native;
    bool linked = false;
    std::optional<fileops::FolderId> target;  // a linked folder's
  };
  bool open = false;
  std::optional<fileops::FolderId> self;
  std::vector<Found> entries;  // the passing entries, as listed
  std::vector<int32_t> sub;    // each one's subfolder in `subs`, or -1
  std::vector<Sub> subs;

  // Emptied for the next folder, the room of its lists kept.
  void Reset() {
    open = false;
    self.reset();
    entries.clear();
    sub.clear();
    subs.clear();
  }
};

struct cScanPath::WalkState {
  using ListedMap = std::map<uint64_t, ListedFolder>;
  // A listed folder with its place in `listed`: those taken in are kept (`spareNodes`)
  // and the next folders listed into them, so a folder's lists are no blocks made on
  // one thread and freed on another (each such free waits for the lock of the maker's
  // heap, which the maker's own work keeps taking).
  using Node = ListedMap::node_type;
  static Node NewNode() {
    ListedMap made;
    made.try_emplace(0);
    return made.extract(made.begin());
  }
  bool subFolders = true;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<FolderJob> waiting;
  ListedMap listed;
  std::vector<Node> spareNodes;
  uint64_t numbered = 0;    // folders queued so far
  uint64_t next = 0;        // the folder to take in next
  std::size_t listing = 0;  // folders being listed
  bool taking = false;      // a walker is taking folders in
  bool ended = false;
  std::exception_ptr failure;
  std::unordered_set<fileops::FolderId, fileops::FolderIdHash> entered;  // the taker's
};

// What one walker keeps from folder to folder, so a large tree is not a heap block made
// and freed a file, nor one freed on a thread that did not make it (such a free waits
// on the maker's heap).
struct cScanPath::WalkerRoom {
  std::vector<std::vector<Found>> pool;   // batches given back, their entries to be filled again
  std::vector<std::vector<Found>> lists;  // batches given back empty, to hold a folder's entries
  std::vector<std::string> texts;         // paths of folders listed, room for subfolders' paths
  static constexpr std::size_t kKeptTexts = 256;
};

void cScanPath::Walk(const std::string& start, const std::string& native, bool subFolders) {
  WalkState walk;
  walk.subFolders = subFolders;
  walk.waiting.push_back({walk.numbered++, start, native});
  // Several walkers only for a scan whose handlers only read, with no file test (which
  // may use only what it holds itself, from one thread).
  const std::size_t walkers = walksAhead_ && !fileTest_ ? walkThreads_ : 1;
  std::vector<std::thread> helpers;
  for (std::size_t w = 1; w < walkers; ++w) helpers.emplace_back([this, &walk, w] { RunWalker(walk, w); });
  RunWalker(walk, 0);
  for (std::thread& t : helpers) t.join();
  if (walk.failure) std::rethrow_exception(walk.failure);
}

void cScanPath::EndWalk(WalkState& walk, std::exception_ptr failure) {
  {
    const std::lock_guard<std::mutex> hold(walk.lock);
    walk.ended = true;
    if (failure && !walk.failure) walk.failure = failure;
  }
  walk.changed.notify_all();
}

void cScanPath::RunWalker(WalkState& walk, std::size_t walker) {
  WalkerRoom room;
  FolderJob job;
  WalkState::Node out;
  // Under the lock: the next folder waiting, and a listed one's place to list it into.
  auto takeJob = [&] {
    job = std::move(walk.waiting.front());
    walk.waiting.pop_front();
    ++walk.listing;
    if (!walk.spareNodes.empty()) {
      out = std::move(walk.spareNodes.back());
      walk.spareNodes.pop_back();
    }
  };
  try {
    bool haveJob = false;  // taken as the last folder listed was handed in
    while (true) {
      if (!haveJob) {
        std::unique_lock<std::mutex> hold(walk.lock);
        // The stop flag is set without this lock: it is looked at every few ms.
        while (!walk.ended && !stop_ && walk.waiting.empty())
          walk.changed.wait_for(hold, std::chrono::milliseconds(5));
        if (walk.ended || stop_) return;
        takeJob();
      }
      haveJob = false;
      // A walk that does not go ahead (one walker) lists a folder only once every entry
      // found before it was reported: a handler that changed the tree is seen.
      feed_->WaitReported(stop_);
      if (stop_) return;
      if (!out) out = WalkState::NewNode();
      ListFolder(walker, job, walk.subFolders, room, out.mapped());
      out.key() = job.number;
      if (room.texts.size() < WalkerRoom::kKeptTexts) {
        room.texts.push_back(std::move(job.native));
        room.texts.push_back(std::move(job.folder));
      }
      {
        const std::lock_guard<std::mutex> hold(walk.lock);
        --walk.listing;
        walk.listed.insert(std::move(out));
        if (walk.taking) {
          // Another walker takes it in: this one lists the next folder waiting, taken
          // under the same lock.
          if (!walk.ended && !stop_ && !walk.waiting.empty()) {
            takeJob();
            haveJob = true;
          }
          continue;
        }
        walk.taking = true;
      }
      if (!TakeInTurn(walk)) return;
    }
  } catch (...) {
    EndWalk(walk, std::current_exception());
  }
}

// This walker takes in every listed folder whose turn has come, one walker at a time.
bool cScanPath::TakeInTurn(WalkState& walk) {
  WalkState::Node item;
  while (true) {
    {
      const std::lock_guard<std::mutex> hold(walk.lock);
      if (item) walk.spareNodes.push_back(std::move(item));  // emptied as it is listed into
      const auto turn = walk.listed.find(walk.next);
      if (walk.ended || turn == walk.listed.end()) {
        walk.taking = false;
        if (!walk.ended && walk.waiting.empty() && walk.listing == 0 && walk.listed.empty()) {
          walk.ended = true;
          walk.changed.notify_all();
        }
        return true;
      }
      item = walk.listed.extract(turn);
      ++walk.next;
    }
    if (stop_ || !TakeIn(walk, item.mapped())) {
      EndWalk(walk, nullptr);
      return false;
    }
  }
}

// Lists and examines one folder (any walker, at the same time as others).
void cScanPath::ListFolder(std::size_t walker, const FolderJob& job, bool subFolders, WalkerRoom& room,
                           ListedFolder& out) {
  out.Reset();
  if (room.lists.empty()) feed_->TakeGiven(room.pool, room.lists);
  if (!room.lists.empty()) {
    // The roomiest: a large folder's entries then fill it without moving it to a larger
    // block (freeing one the events' thread or another walker made).
    auto roomiest = room.lists.begin();
    for (auto l = room.lists.begin(); l != room.lists.end(); ++l)
      if (l->capacity() > roomiest->capacity()) roomiest = l;
    out.entries = std::move(*roomiest);
    *roomiest = std::move(room.lists.back());
    room.lists.pop_back();
  }
  // Room for as many entries as the list holds (a folder's worth, as a rule): the
  // folder's lists grow no block at a time, each freed on a thread that did not make it.
  const std::size_t capacity = std::max<std::size_t>(out.entries.capacity(), kBatch);
  out.entries.reserve(capacity);
  out.sub.reserve(capacity);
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
    if (stop_) break;
    bool isDir = false;
    bool linkedFolder = false;
    if (!Passes(probe, listing, n, kind, &isDir, &linkedFolder)) continue;
    if (room.pool.empty() && !lookedForGiven) {
      feed_->TakeGiven(room.pool, room.lists);
      lookedForGiven = true;
    }
    Found entry;
    if (!room.pool.empty()) {
      // From the last batch given back; emptied, it holds a folder's entries next.
      std::vector<Found>& from = room.pool.back();
      entry = std::move(from.back());
      from.pop_back();
      if (from.empty()) {
        if (room.lists.size() < kSpareBatches) room.lists.push_back(std::move(from));
        room.pool.pop_back();
      }
    }
    entry.kind = isDir ? Found::kDir : Found::kFile;
    // The folder's first entry holds its path, the others none: no count shared by the
    // walkers is changed a file (the entries given back are any walker's).
    if (out.entries.empty()) entry.path = path;
    else entry.path.reset();
    // The probe takes the old record's room for the next entry.
    std::swap(entry.record, probe.found);
    int32_t sub = -1;
    if (isDir && subFolders) {
      ListedFolder::Sub s;
      // Paths in the room of those of folders this walker listed before.
      if (room.texts.size() >= 2) {
        s.folder = std::move(room.texts.back());
        room.texts.pop_back();
        s.native = std::move(room.texts.back());
        room.texts.pop_back();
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
    } else if (!isDir) {
      Prepare(walker, entry.record, job.folder, entry.prepared);
    }
    out.entries.push_back(std::move(entry));
    out.sub.push_back(sub);
  }
}

// Takes one listed folder in, in its turn (one walker at a time): false when the walk
// ends with it.
bool cScanPath::TakeIn(WalkState& walk, ListedFolder& item) {
  if (!item.open) return true;
  if (item.self) walk.entered.insert(*item.self);
  std::vector<FolderJob> queued;
  for (std::size_t i = 0; i < item.entries.size(); ++i) {
    if (item.sub[i] < 0) continue;
    ListedFolder::Sub& s = item.subs[static_cast<std::size_t>(item.sub[i])];
    // A link to a folder: entered unless that folder was entered already.
    if (s.linked && s.target && walk.entered.count(*s.target) != 0) continue;
    queued.push_back({0, std::move(s.folder), std::move(s.native)});
  }
  feed_->Hand(std::move(item.entries));
  if (stop_) return false;
  if (!queued.empty()) {
    {
      const std::lock_guard<std::mutex> hold(walk.lock);
      for (FolderJob& job : queued) {
        job.number = walk.numbered++;
        walk.waiting.push_back(std::move(job));
      }
    }
    walk.changed.notify_all();
  }
  return true;
}
