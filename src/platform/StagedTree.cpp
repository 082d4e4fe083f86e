#include "platform/StagedTree.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/FolderEntries.h"
#include "platform/Paths.h"
#include "platform/RenameNoReplace.h"
#include "platform/StagedFile.h"
#include "platform/Worker.h"

namespace fs = std::filesystem;

namespace archive::staged {

namespace {

// How many pool threads share out the work on a large staged tree.
size_t PiecesOfTree() { return std::min<size_t>(work::Pool::Shared().Size(), 4); }

// The folders of the tree `top` to share out between `pieces` threads: the folders at
// its top are read level by level (`read(fd, folder, below)` names a folder's own
// folders in `below`, `fd` -1 when it cannot be opened; false gives up) until twice as
// many wait as there are pieces, at most three levels down. False when a read gave up.
template <class Read>
bool FoldersToShare(const std::string& top, size_t pieces, std::vector<std::string>& waiting, Read read) {
  waiting.assign(1, top);
  for (int level = 0; level < 3 && !waiting.empty() && waiting.size() < 2 * pieces; ++level) {
    std::vector<std::string> next;
    for (const std::string& folder : waiting) {
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      std::vector<std::string> below;
      const bool ok = read(fd, folder, below);
      if (fd >= 0) ::close(fd);
      if (!ok) return false;
      for (const std::string& name : below) next.push_back(folder + "/" + name);
    }
    waiting = std::move(next);
  }
  return true;
}

// Whether this thread runs a pool's piece of ShareOut; and what a test watches each
// staged folder's read with.
thread_local bool tPoolPiece = false;
std::atomic<bool> gWatching{false};
std::mutex gWatchLock;
std::function<void(bool)>& SurveyWatch() {
  static std::function<void(bool)> watch;
  return watch;
}
std::atomic<bool> gWatchingStops{false};
std::function<void(size_t)>& FileStopsWatch() {
  static std::function<void(size_t)> watch;
  return watch;
}
void WatchFolder() {
  if (!gWatching) return;
  std::function<void(bool)> watch;
  {
    const std::lock_guard<std::mutex> hold(gWatchLock);
    watch = SurveyWatch();
  }
  if (watch) watch(!tPoolPiece);
}

// Shares `count` items out between the caller's thread and `pieces` - 1 threads of the
// shared pool: each takes the next item no one has taken (`work(i, stopped)`) until none
// is left. A stop is the caller's to ask (`stopped`, on its own thread only): through the
// `stopped` its own items are handed, and every few milliseconds while it waits for the
// pool's pieces to end; once asked it is a flag that the pool's pieces read as theirs,
// so every thread sees it within a folder's read. Returns once every item begun has
// ended (a piece the pool begins later finds nothing to do); false when stopped.
bool ShareOut(size_t count, size_t pieces, const std::function<void(size_t, const std::function<bool()>&)>& work,
              const std::function<bool()>& stopped) {
  struct Shared {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    bool closed = false;  // the caller has left: a piece begun now does nothing
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
  };
  const auto shared = std::make_shared<Shared>();
  const std::function<bool()> flag = [&s = *shared] { return s.stop.load(); };
  const std::function<bool()> here = [&s = *shared, &stopped] {
    if (!s.stop && stopped && stopped()) s.stop = true;
    return s.stop.load();
  };
  const auto take = [&work, count](Shared& s, const std::function<bool()>& asked) {
    for (size_t i; !asked() && (i = s.next++) < count;) work(i, asked);
  };
  for (size_t p = 1; p < pieces && p < count; ++p)
    work::Pool::Shared().Post([shared, &take, &flag] {
      {
        const std::lock_guard<std::mutex> hold(shared->lock);
        if (shared->closed) return;
        ++shared->running;
      }
      tPoolPiece = true;
      take(*shared, flag);
      tPoolPiece = false;
      const std::lock_guard<std::mutex> hold(shared->lock);
      --shared->running;
      shared->ended.notify_all();
    });
  take(*shared, here);
  std::unique_lock<std::mutex> hold(shared->lock);
  shared->closed = true;
  while (shared->running > 0) {
    if (shared->ended.wait_for(hold, std::chrono::milliseconds(5)) == std::cv_status::timeout) {
      hold.unlock();
      here();
      hold.lock();
    }
  }
  hold.unlock();
  return !here();
}

// Removes the entries of the folder open as `fd` that are not folders; the names of
// its folders.
std::vector<std::string> TakeFiles(int fd) {
  std::vector<std::string> files, folders;
  paths::ListOpenFolderWithKinds(fd, [&](const char* name, unsigned char type) {
    (type == DT_DIR ? folders : files).emplace_back(name);
    return true;
  });
  for (const std::string& name : files)
    if (::unlinkat(fd, name.c_str(), 0) != 0 && errno == EISDIR) folders.push_back(name);
  return folders;
}

// Removes everything in the folder open as `fd`; closes `fd`.
void RemoveBelow(int fd) {
  for (const std::string& name : TakeFiles(fd)) {
    const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) RemoveBelow(inner);
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
  ::close(fd);
}

}  // namespace

void SetFileStopsWatchForTests(std::function<void(size_t)> watch) {
  const std::lock_guard<std::mutex> hold(gWatchLock);
  FileStopsWatch() = std::move(watch);
  gWatchingStops = static_cast<bool>(FileStopsWatch());
}

bool FileStops::Ask() {
  if (gWatchingStops) {
    std::function<void(size_t)> watch;
    {
      const std::lock_guard<std::mutex> hold(gWatchLock);
      watch = FileStopsWatch();
    }
    if (watch) watch(passed_);
  }
  return stopped_ && stopped_();
}

bool StatusOfStaged(const std::vector<std::string>& paths, std::vector<struct stat>& status, std::vector<char>& there,
                    const std::vector<char>& known, const std::function<bool()>& stopped,
                    const std::function<bool()>& eachFile) {
  // The files of each folder together (their folders sorted), each folder opened once.
  std::vector<size_t> order;
  std::vector<size_t> cutOf(paths.size());
  for (size_t k = 0; k < paths.size(); ++k) {
    if (eachFile && eachFile()) return false;
    if (known[k]) continue;
    const size_t cut = paths[k].rfind('/');
    if (cut == std::string::npos || cut == 0) {
      there[k] = ::lstat(paths[k].c_str(), &status[k]) == 0;
      continue;
    }
    cutOf[k] = cut;
    order.push_back(k);
  }
  const auto folderOf = [&](size_t k) { return std::string_view(paths[k].data(), cutOf[k]); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return folderOf(a) < folderOf(b); });
  if (stopped && stopped()) return false;
  for (size_t i = 0; i < order.size();) {
    if (stopped && stopped()) return false;
    const std::string_view folder = folderOf(order[i]);
    size_t end = i + 1;
    while (end < order.size() && folderOf(order[end]) == folder) ++end;
    // Its folders followed as a path's are (only the file itself is not).
    const int fd = ::open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      for (; i < end; ++i) {
        const size_t k = order[i];
        there[k] = ::fstatat(fd, paths[k].c_str() + cutOf[k] + 1, &status[k], AT_SYMLINK_NOFOLLOW) == 0;
      }
      ::close(fd);
    }
    i = end;
  }
  return true;
}

// ---- new folders moved whole ------------------------------------------------------------

bool NewFolders::Find(const std::function<bool()>& eachFile) {
  const std::vector<std::string_view>& targets = targets_;
  const std::vector<std::string>& staged = staged_;
  const std::string inside = staging_ + "/";
  std::unordered_map<std::string_view, std::string> topOf;  // a file's folder: the new folder it lies in
  std::unordered_map<std::string, int> groups;                // a new folder: its group
  std::unordered_map<std::string, Seen> seen;                 // what TopNewFolder found so far
  // The files of one folder come one after another: their folder is looked up once.
  std::string_view lastFolder;
  const std::string* top = nullptr;
  int group = -1;
  for (size_t k = 0; k < targets.size(); ++k) {
    if (eachFile && eachFile()) return false;
    const std::string_view native = targets[k];
    const size_t cut = native.rfind('/');
    if (cut == std::string::npos) continue;
    const std::string_view folder(native.data(), cut);
    if (!top || folder != lastFolder) {
      lastFolder = folder;
      auto found = topOf.find(folder);
      if (found == topOf.end()) found = topOf.emplace(folder, TopNewFolder(std::string(folder), seen)).first;
      top = &found->second;
      group = -1;
      if (!top->empty()) {
        auto g = groups.find(*top);
        if (g == groups.end()) {
          g = groups.emplace(*top, static_cast<int>(groups_.size())).first;
          groups_.emplace_back();
          groups_.back().target = *top;
        }
        group = g->second;
      }
    }
    if (group < 0) continue;
    Group& g = groups_[static_cast<size_t>(group)];
    groupOf_[k] = group;
    g.jobs.push_back(k);
    // The file's place below the new folder must be its place below the staged one.
    const std::string_view below = native.substr(g.target.size());
    const std::string& from = staged[k];
    const bool same = below.size() > 1 && below.front() == '/' && from.size() > below.size() &&
                      std::string_view(from).ends_with(below);
    const std::string_view source =
        same ? std::string_view(from).substr(0, from.size() - below.size()) : std::string_view();
    if (!same || source.size() <= inside.size() || !source.starts_with(inside) ||
        (g.jobs.size() > 1 && g.source != source))
      g.usable = false;
    if (g.jobs.size() == 1) g.source = source;
  }
  return true;
}

bool NewFolders::Survey(std::vector<struct stat>& status, std::vector<char>& there, std::vector<char>& known,
                        const std::function<bool()>& stopped) {
  for (Group& g : groups_) {
    if (stopped && stopped()) return false;
    if (!g.usable) continue;
    g.usable = SurveyGroup(g, status, there, stopped);
    for (size_t k : g.jobs) {
      known[k] = g.usable;
      if (!g.usable) there[k] = 0;
    }
  }
  return !(stopped && stopped());
}

bool NewFolders::Placed(size_t k, const std::vector<std::string>& reasons) {
  if (groupOf_[k] < 0) return false;
  Group& group = groups_[static_cast<size_t>(groupOf_[k])];
  if (!group.tried) {
    group.tried = true;
    group.moved = group.usable && Move(group, reasons);
  }
  return group.moved;
}

std::vector<size_t> NewFolders::AfterStop(size_t k, const std::vector<std::string>& reasons) {
  std::vector<size_t> placed;
  for (size_t j = k + 1; j < targets_.size(); ++j)
    if (groupOf_[j] >= 0 && groups_[static_cast<size_t>(groupOf_[j])].moved && reasons[j].empty()) placed.push_back(j);
  if (placed.empty() || placed.size() > kTakeBackAtMost) return placed;
  std::vector<std::string> folders;
  for (const size_t j : placed) {
    const std::string path(targets_[j]);
    ::unlink(path.c_str());
    const std::string& top = groups_[static_cast<size_t>(groupOf_[j])].target;
    std::string_view f(targets_[j]);
    for (size_t cut = f.rfind('/'); cut != std::string_view::npos && cut >= top.size(); cut = f.rfind('/')) {
      f = f.substr(0, cut);
      folders.emplace_back(f);
    }
  }
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& f : folders) ::rmdir(f.c_str());
  paths::ClearCache();
  return {};
}


// The topmost folder on the way to `folder` that does not exist yet (the folder
// itself or one above it, its parent existing), or empty when `folder` exists. The
// way is followed from the top, so that the folders below a missing one are never
// asked about; each folder is asked about once (`seen`: what the system said of each
// so far).
std::string NewFolders::TopNewFolder(const std::string& folder, std::unordered_map<std::string, Seen>& seen) {
  auto look = [&](const std::string& f) {
    if (const auto found = seen.find(f); found != seen.end()) return found->second;
    struct stat st {};
    const Seen said = ::lstat(f.c_str(), &st) == 0 ? (S_ISDIR(st.st_mode) ? Seen::There : Seen::Unusable)
                      : errno == ENOENT             ? Seen::Missing
                                                    : Seen::Unusable;
    seen.emplace(f, said);
    return said;
  };
  if (folder.empty() || folder.front() != '/') return {};
  std::string way;
  for (size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
    way.assign(folder, 0, cut);
    const Seen said = look(way);
    // A folder directly in the root is never made new whole.
    if (said == Seen::Missing) return way.rfind('/') == 0 ? std::string() : way;
    if (said == Seen::Unusable || cut == std::string::npos) return {};
  }
}

// Reads the staged copy of the group (see Survey); false when it holds anything else.
// A large copy is read on the shared pool, its folders a few levels down shared out
// between the pieces.
bool NewFolders::SurveyGroup(Group& g, std::vector<struct stat>& status, std::vector<char>& there,
                             const std::function<bool()>& stopped) {
  Expected expected;
  expected.files.reserve(g.jobs.size());
  for (size_t k : g.jobs) {
    const std::string_view file(staged_[k]);
    // Two jobs of one staged file are two entries of one name: placed one by one.
    if (!expected.files.emplace(file, k).second) return false;
    for (size_t cut = file.rfind('/'); cut != std::string_view::npos && cut >= g.source.size();
         cut = file.rfind('/', cut - 1))
      if (!expected.folders.insert(file.substr(0, cut)).second || cut == 0) break;
  }
  // The top folders are read here, level by level, until enough folders wait to be
  // shared out (their paths: each is opened again by its piece).
  const size_t pieces = g.jobs.size() < kFilesToShare ? 1 : PiecesOfTree();
  std::vector<std::string> waiting{g.source};
  if (pieces > 1 &&
      !FoldersToShare(g.source, pieces, waiting,
                      [&](int fd, const std::string& folder, std::vector<std::string>& below) {
                        if (fd < 0 || (stopped && stopped())) return false;
                        WatchFolder();
                        if (!ReadFolder(fd, folder, expected, status, there, below)) return false;
                        g.read.push_back(folder);
                        return true;
                      }))
    return false;
  // Each waiting folder is read with the tree below it by the next thread free; the
  // caller's stop reaches every one of them.
  struct Read {
    bool ok = true;
    std::vector<std::string> folders;
  };
  std::vector<Read> reads(waiting.size());
  std::atomic<bool> failed{false};
  const bool all = ShareOut(
      waiting.size(), pieces,
      [&](size_t i, const std::function<bool()>& asked) {
        if (failed) return;
        Read& read = reads[i];
        const int fd = ::open(waiting[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        std::string path = waiting[i];
        read.ok = fd >= 0 && ReadTree(fd, path, expected, status, there, read.folders, asked);
        if (!read.ok) failed = true;
      },
      stopped);
  if (!all || failed) return false;
  for (Read& read : reads)
    g.read.insert(g.read.end(), std::make_move_iterator(read.folders.begin()),
                  std::make_move_iterator(read.folders.end()));
  return true;
}

// Reads the staged folder open as `fd` (its path in `path`, given back as it came)
// and the folders below it, noting each in `read`; closes `fd`. False also when
// `stopped` (when given) says yes, asked before each folder.
bool NewFolders::ReadTree(int fd, std::string& path, const Expected& expected, std::vector<struct stat>& status,
                          std::vector<char>& there, std::vector<std::string>& read, const std::function<bool()>& stopped) {
  if (stopped && stopped()) {
    ::close(fd);
    return false;
  }
  WatchFolder();
  read.push_back(path);
  std::vector<std::string> below;
  bool ok = ReadFolder(fd, path, expected, status, there, below);
  const size_t length = path.size();
  for (size_t i = 0; ok && i < below.size(); ++i) {
    const int inner = ::openat(fd, below[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) {
      ok = false;
      break;
    }
    path.append("/").append(below[i]);
    ok = ReadTree(inner, path, expected, status, there, read, stopped);
    path.resize(length);
  }
  ::close(fd);
  return ok;
}

// Reads the entries of the staged folder open as `fd` (its path `path`): each file
// expected has its status taken, each folder expected is named in `below`; false at
// anything else.
bool NewFolders::ReadFolder(int fd, const std::string& folder, const Expected& expected,
                            std::vector<struct stat>& status, std::vector<char>& there,
                            std::vector<std::string>& below) {
  std::string path = folder;
  return paths::ListOpenFolderWithKinds(fd, [&](const char* name, unsigned char type) {
    path.resize(folder.size());
    path.append("/").append(name);
    struct stat st {};
    if (type == DT_UNKNOWN) {
      if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      if (!expected.folders.count(path)) return false;
      below.emplace_back(name);
      return true;
    }
    if (type != DT_REG) return false;
    const auto found = expected.files.find(path);
    if (found == expected.files.end()) return false;
    struct stat& file = status[found->second];
    const bool fine = ::fstatat(fd, name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode);
    there[found->second] = fine;
    return fine;
  });
}

// Moves the group's staged copy into its place, its surveyed tree checked: the files
// that failed are taken out first, and a folder that would be left empty by them
// keeps the whole folder from moving.
bool NewFolders::Move(const Group& group, const std::vector<std::string>& reasons) {
  const bool anyFailed =
      std::any_of(group.jobs.begin(), group.jobs.end(), [&](size_t k) { return !reasons[k].empty(); });
  if (anyFailed) {
    std::unordered_set<std::string_view> holding;  // the folders with a file to place below them
    for (size_t k : group.jobs) {
      if (!reasons[k].empty()) continue;
      const std::string_view file(staged_[k]);
      for (size_t cut = file.rfind('/'); cut != std::string_view::npos && cut >= group.source.size();
           cut = file.rfind('/', cut - 1))
        if (!holding.insert(file.substr(0, cut)).second || cut == 0) break;
    }
    for (const std::string& folder : group.read)
      if (!holding.count(folder)) return false;
    for (size_t k : group.jobs)
      if (!reasons[k].empty()) ::unlink(staged_[k].c_str());
  }
  const fs::path target = group.target;
  const paths::FolderStamp before = paths::StampOfFolder(target);
  if (fileops::RenameNoReplace(AT_FDCWD, group.source.c_str(), AT_FDCWD, group.target.c_str()) != 0) return false;
  paths::NoteMade(target, before);
  return true;
}

// ---- removing a staging folder -------------------------------------------------------------

// Removes a staging folder with everything in it (what a stopped run wrote can be
// many files). Each folder is read from its open handle and its entries removed by name
// in it: the system looks up one name for each, not its whole path again. A large tree
// is shared out on the pool by its folders a few levels down.
void RemoveStaging(const fs::path& staging) {
  const size_t pieces = PiecesOfTree();
  std::vector<std::string> waiting;
  FoldersToShare(staging.native(), pieces, waiting, [](int fd, const std::string&, std::vector<std::string>& below) {
    if (fd >= 0) below = TakeFiles(fd);
    return true;
  });
  ShareOut(
      waiting.size(), waiting.size() < 2 ? 1 : pieces,
      [&waiting](size_t i, const std::function<bool()>&) {
        const int fd = ::open(waiting[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) RemoveBelow(fd);
        ::rmdir(waiting[i].c_str());
      },
      {});
  // The folders above the shared ones, and anything the system would not let go above.
  std::error_code ec;
  fs::remove_all(staging, ec);
}

void SetSurveyWatchForTests(std::function<void(bool callersThread)> watch) {
  const std::lock_guard<std::mutex> hold(gWatchLock);
  gWatching = static_cast<bool>(watch);
  SurveyWatch() = std::move(watch);
}

WorkFolder WorkFolder::In(const fs::path& folder) {
  const fs::path shown = folder / ".veldane-7za";
  fileops::ClearLeftoversBeside(shown);
  WorkFolder made;
  if (const int err = fileops::MakeStagedFolder(shown, made.path_); err != 0) {  // made for this user alone
    errno = err;
    return made;
  }
  made.lock_ = ::open(made.path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const bool held = made.lock_ >= 0 && ::flock(made.lock_, LOCK_EX | LOCK_NB) == 0;
  const int why = errno;
  if (!held || ::mkdir(made.Out().c_str(), 0700) != 0) {
    const int failed = held ? errno : why;
    made = WorkFolder();
    errno = failed;
  }
  return made;
}

WorkFolder::~WorkFolder() {
  if (!path_.empty()) RemoveStaging(path_);
  if (lock_ >= 0) ::close(lock_);
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), lock_(std::exchange(other.lock_, -1)) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
  if (this != &other) {
    WorkFolder gone(std::move(*this));
    path_ = std::exchange(other.path_, {});
    lock_ = std::exchange(other.lock_, -1);
  }
  return *this;
}

Leftovers::Leftovers() : pending_(std::make_shared<Pending>()) {}

void Leftovers::Remove(WorkFolder work, bool later) {
  if (!later) return;  // removed as `work` ends
  {
    const std::lock_guard<std::mutex> hold(pending_->lock);
    ++pending_->running;
  }
  work::Pool::Shared().Post([held = std::make_shared<WorkFolder>(std::move(work)), pending = pending_] {
    *held = WorkFolder();
    const std::lock_guard<std::mutex> hold(pending->lock);
    --pending->running;
    pending->done.notify_all();
  });
}

void Leftovers::WaitForAll() {
  std::unique_lock<std::mutex> hold(pending_->lock);
  pending_->done.wait(hold, [this] { return pending_->running == 0; });
}

}  // namespace archive::staged
