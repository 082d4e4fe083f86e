#include "foundation/cScanPath.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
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
  std::vector<std::vector<Found>> spare;   // batches given back empty
  uint64_t handedCount = 0;   // entries handed over so far
  uint64_t raisedCount = 0;   // taken and reported (or passed by after a stop)
  bool done = false;          // the walk has ended
  std::exception_ptr failure;
  std::vector<Found> batch;  // the walk's own, not yet handed over

  // Walk side.
  void Flush() {
    if (batch.empty()) return;
    std::vector<Found> next;
    {
      const std::lock_guard<std::mutex> hold(lock);
      handedCount += batch.size();
      handed.push_back(std::move(batch));
      if (!spare.empty()) {
        next = std::move(spare.back());
        spare.pop_back();
      }
    }
    batch = std::move(next);
    if (batch.capacity() == 0) batch.reserve(kBatch);
    changed.notify_all();
  }
  // Event side: the batches taken, their events run (or passed by), given back.
  void GiveBack(std::vector<std::vector<Found>>& taken, uint64_t entries) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      raisedCount += entries;
      for (std::vector<Found>& b : taken) {
        if (spare.size() >= kSpareBatches) break;
        b.clear();
        spare.push_back(std::move(b));
      }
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
  found_ = FindRecord();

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
  auto letEventsRun = [&] {
    ui::BusyScope* busy = ui::BusyScope::Current();
    if (!busy || Clock::now() - lastEvents < kEventsEvery) return;
    busy->LetEventsRun();  // events: between the found files raised in walk order, at most every kEventsEvery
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
      for (Found& f : batch) {
        if (stopped()) break;
        Raise(f);
        letEventsRun();
      }
    }
    if (!taken.empty()) feed.GiveBack(taken, entries);
    if (stopped() || ended) return;
    letEventsRun();
  }
}

void cScanPath::Raise(Found& found) {
  record_ = std::move(found.record);
  const std::string& path = *found.path;
  switch (found.kind) {
    case Found::kFile:
      ++fileCount_;
      RaiseFile(path);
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
  feed_->batch.push_back({kind, path, std::move(found_)});
  if (feed_->batch.size() >= kBatch) feed_->Flush();
}

void cScanPath::Walk(const std::string& start, const std::string& native, bool subFolders) {
  if (sorted_) ScanFolderSorted(start, native, subFolders);
  else ScanFolderQueue(start, native, subFolders);
}

bool cScanPath::NeedsStat() const {
  return !readOnly_ || sizeMode_ != 0 || dateMode_ != 0 || extended_;
}

// Takes in the entry's name and what the folder listing tells of it; the file system
// is asked for more only for links and unknown types here, and otherwise only once the
// name has passed (MatchEntry), so a scan for "*.ap" stats only the ".ap" files.
bool cScanPath::Examine(const fileops::FolderListing& folder, const char* nativeName, fileops::EntryKind kind,
                        bool* isDir, bool* isLinkedFolder) {
  using fileops::EntryKind;
  found_.name = fileops::NameFromNative(nativeName);
  found_.size = 0;
  found_.creationTime = found_.lastAccessTime = found_.lastWriteTime = 0;
  found_.lastWriteSeconds = 0;
  curFolder_ = &folder;
  curNative_ = nativeName;
  statDone_ = false;
  SetAttributes(kind == EntryKind::Folder, kind == EntryKind::Other, false);
  if ((kind == EntryKind::Link || kind == EntryKind::Unknown) && !StatCurrent()) return false;
  *isDir = (found_.attributes & kDirectory) != 0;
  *isLinkedFolder = kind == EntryKind::Link && *isDir;
  return true;
}

void cScanPath::SetAttributes(bool dir, bool special, bool readOnly) {
  int32_t attr = 0;
  if (dir) attr |= kDirectory;
  if (!found_.name.empty() && found_.name[0] == '.') attr |= kHidden;
  if (readOnly) attr |= kReadOnly;
  if (special) attr |= kSystem;
  if (attr == 0) attr = kNormal;
  found_.attributes = attr;
}

bool cScanPath::StatCurrent() {
  statDone_ = true;
  fileops::EntryFacts facts;
  // Links are followed: a link to a file counts as that file. A dangling link or an
  // entry that vanished has nothing to report.
  if (!curFolder_ || !curFolder_->Facts(curNative_, facts)) return false;
  SetAttributes(facts.folder, facts.special, facts.readOnly);
  found_.size = facts.size;
  found_.lastWriteTime = facts.lastWrite;
  found_.lastWriteSeconds = facts.lastWriteSeconds;
  found_.lastAccessTime = facts.lastAccess;
  found_.creationTime = facts.creation;
  return true;
}

bool cScanPath::Passes(const fileops::FolderListing& folder, const char* nativeName, fileops::EntryKind kind,
                       bool* isDir, bool* isLinkedFolder) {
  const char* n = nativeName;
  const bool dots = n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
  return !dots && Examine(folder, n, kind, isDir, isLinkedFolder) && MatchEntry();
}

bool cScanPath::MatchEntry() {
  const bool isDir = (found_.attributes & kDirectory) != 0;
  // Name
  if (!isDir && filter_ != "*.*") {
    const std::string upper = cp1252::Upper(found_.name);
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
  if (!isDir && fileTest_ && !fileTest_(*curPath_, found_.name)) return false;
  if (NeedsStat() && !statDone_ && !StatCurrent()) return false;
  // Attributes
  const int32_t a = found_.attributes;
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
    const auto size = static_cast<int32_t>(static_cast<uint32_t>(found_.size & 0xFFFFFFFFu));
    if ((sizeMode_ == 1 || sizeMode_ == 3) && size < minimumSize_) return false;
    if ((sizeMode_ == 2 || sizeMode_ == 3) && size > maximumSize_) return false;
  }
  // Date
  if (dateMode_ != 0) {
    const double date = dateType_ == 0   ? found_.lastWriteTime
                        : dateType_ == 1 ? found_.creationTime
                        : dateType_ == 2 ? found_.lastAccessTime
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

void cScanPath::RaiseFile(const std::string& path) {
  if (extended_) {
    if (FileMatchEx) {
      const auto size = static_cast<int32_t>(static_cast<uint32_t>(record_.size & 0xFFFFFFFFu));
      FileMatchEx(record_.name, path, size, record_.attributes,
                  FileTimeToText(record_.lastWriteTime), FileTimeToText(record_.creationTime),
                  FileTimeToText(record_.lastAccessTime));
    }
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
    curPath_ = &current.folder;
    const auto path = std::make_shared<const std::string>(current.folder);

    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      bool isDir = false;
      bool linkedFolder = false;
      if (Passes(listing, n, kind, &isDir, &linkedFolder)) {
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
              sub += found_.name;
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
    curPath_ = &folder;
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      bool isDir = false;
      bool linkedFolder = false;
      if (Passes(listing, n, kind, &isDir, &linkedFolder))
        entries.push_back({(isDir ? "1" : "0") + found_.name, n, found_});
      if (CountVisit(false)) break;
    }
  }

  SortEntries(entries, 0, static_cast<long>(entries.size()) - 1);

  const auto path = std::make_shared<const std::string>(folder);
  for (const SortedEntry& e : entries) {
    if (stop_) return;
    found_ = e.record;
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
