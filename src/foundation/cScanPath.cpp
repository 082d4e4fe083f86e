#include "foundation/cScanPath.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Like.h"
#include "platform/Paths.h"
#include "platform/Ui.h"

namespace {

// Most names are plain ASCII; only others need the code-page conversion.
std::string NameFrom(const char* native) {
  for (const char* p = native; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return cp1252::FromUtf8(native);
  return std::string(native);
}

// A file time as a date (days since 30 Dec 1899), cut to the minute; 0 for no time.
double DateOf(const struct statx_timestamp& t) {
  if (t.tv_sec == 0 && t.tv_nsec == 0) return 0;
  const long long minutes = t.tv_sec >= 0 ? t.tv_sec / 60 : -((-t.tv_sec + 59) / 60);
  return static_cast<double>(minutes) / 1440.0 + 25569.0;
}

bool ReadOnlyFor(const struct statx& st) {
  if (st.stx_uid == ::geteuid()) return (st.stx_mode & S_IWUSR) == 0;
  if (st.stx_gid == ::getegid()) return (st.stx_mode & S_IWGRP) == 0;
  return (st.stx_mode & S_IWOTH) == 0;
}

struct DirId {
  uint64_t dev, ino;
  bool operator==(const DirId&) const = default;
};
struct DirIdHash {
  size_t operator()(const DirId& d) const { return std::hash<uint64_t>()(d.ino * 31 + d.dev); }
};

// Opens a folder for listing (the current folder for an empty path); null when it
// cannot be listed. `fd` is the listing's descriptor, closed with the listing.
DIR* OpenListing(const std::string& native, int& fd) {
  fd = ::open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (!dir) ::close(fd);
  return dir;
}

}  // namespace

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
  record_ = FindRecord();
  if (sorted_) ScanFolderSorted(folder, paths::ToNative(folder).string(), subFolders);
  else ScanFolderQueue(folder, subFolders);
}

bool cScanPath::NeedsStat() const {
  return !readOnly_ || sizeMode_ != 0 || dateMode_ != 0 || extended_;
}

// Takes in the entry's name and what the folder listing tells of it; the file system
// is asked for more only for links and unknown types here, and otherwise only once the
// name has passed (MatchEntry), so a scan for "*.ap" stats only the ".ap" files.
bool cScanPath::Examine(int dirFd, const char* nativeName, unsigned char dType, bool* isDir,
                        bool* isLinkedFolder) {
  record_.name = NameFrom(nativeName);
  record_.size = 0;
  record_.creationTime = record_.lastAccessTime = record_.lastWriteTime = 0;
  curFd_ = dirFd;
  curNative_ = nativeName;
  statDone_ = false;
  const bool dir = dType == DT_DIR;
  const bool special = dType != DT_DIR && dType != DT_REG && dType != DT_LNK && dType != DT_UNKNOWN;
  SetAttributes(dir, special, false);
  if ((dType == DT_LNK || dType == DT_UNKNOWN) && !StatCurrent()) return false;
  *isDir = (record_.attributes & kDirectory) != 0;
  *isLinkedFolder = dType == DT_LNK && *isDir;
  return true;
}

void cScanPath::SetAttributes(bool dir, bool special, bool readOnly) {
  int32_t attr = 0;
  if (dir) attr |= kDirectory;
  if (!record_.name.empty() && record_.name[0] == '.') attr |= kHidden;
  if (readOnly) attr |= kReadOnly;
  if (special) attr |= kSystem;
  if (attr == 0) attr = kNormal;
  record_.attributes = attr;
}

bool cScanPath::StatCurrent() {
  statDone_ = true;
  struct statx st {};
  // Links are followed: a link to a file counts as that file.
  if (::statx(curFd_, curNative_, AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE | STATX_ATIME |
                  STATX_MTIME | STATX_BTIME,
              &st) != 0)
    return false;  // a dangling link or an entry that vanished: nothing to report
  const bool dir = S_ISDIR(st.stx_mode);
  SetAttributes(dir, !dir && !S_ISREG(st.stx_mode), ReadOnlyFor(st));
  record_.size = st.stx_size;
  record_.lastWriteTime = DateOf(st.stx_mtime);
  record_.lastAccessTime = DateOf(st.stx_atime);
  record_.creationTime = (st.stx_mask & STATX_BTIME) ? DateOf(st.stx_btime) : 0;
  return true;
}

bool cScanPath::Passes(int dirFd, const char* nativeName, unsigned char dType, bool* isDir,
                       bool* isLinkedFolder) {
  const char* n = nativeName;
  const bool dots = n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
  return !dots && Examine(dirFd, n, dType, isDir, isLinkedFolder) && MatchEntry();
}

bool cScanPath::MatchEntry() {
  const bool isDir = (record_.attributes & kDirectory) != 0;
  // 1. name
  if (!isDir && filter_ != "*.*") {
    const std::string upper = cp1252::Upper(record_.name);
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
  if (NeedsStat() && !statDone_ && !StatCurrent()) return false;
  // 2. attributes
  const int32_t a = record_.attributes;
  if ((a & kArchive) && !archive_) return false;
  if ((a & kCompressed) && !compressed_) return false;
  if ((a & kDirectory) && !folder_) return false;
  if ((a & kHidden) && !hidden_) return false;
  if ((a & kNormal) && !normal_) return false;
  if ((a & kReadOnly) && !readOnly_) return false;
  if ((a & kSystem) && !system_) return false;
  if (isDir) return true;
  // 3. size, the low 32 bits read as a signed number
  if (sizeMode_ != 0) {
    const auto size = static_cast<int32_t>(static_cast<uint32_t>(record_.size & 0xFFFFFFFFu));
    if ((sizeMode_ == 1 || sizeMode_ == 3) && size < minimumSize_) return false;
    if ((sizeMode_ == 2 || sizeMode_ == 3) && size > maximumSize_) return false;
  }
  // 4. date
  if (dateMode_ != 0) {
    const double date = dateType_ == 0   ? record_.lastWriteTime
                        : dateType_ == 1 ? record_.creationTime
                        : dateType_ == 2 ? record_.lastAccessTime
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

// Counts one visited entry; true when the scan is to end now.
bool cScanPath::CountVisit(bool applyLimit) {
  ++visits_;
  if (applyLimit && LimitScan && visits_ > 60000) stop_ = true;
  if (visits_ % 10 == 0) {
    ui::DoEvents();
    if (stop_) return true;
  }
  return false;
}

// Breadth-first: each entry is tested and reported while its folder is listed; only
// folder paths wait in the queue.
void cScanPath::ScanFolderQueue(const std::string& start, bool subFolders) {
  struct Queued {
    std::string folder;  // internal, ending with "\"
    std::string native;
  };
  std::deque<Queued> queue;
  queue.push_back({start, paths::ToNative(start).string()});
  std::unordered_set<DirId, DirIdHash> entered;

  while (!stop_ && !queue.empty()) {
    Queued current = std::move(queue.front());
    queue.pop_front();
    int fd = -1;
    DIR* dir = OpenListing(current.native, fd);
    // A folder that cannot be listed is passed over; the rest of the tree is still
    // scanned.
    if (!dir) continue;
    struct stat self {};
    if (::fstat(fd, &self) == 0) entered.insert({static_cast<uint64_t>(self.st_dev), self.st_ino});

    while (struct dirent* e = ::readdir(dir)) {
      const char* n = e->d_name;
      bool isDir = false;
      bool linkedFolder = false;
      if (Passes(fd, n, e->d_type, &isDir, &linkedFolder)) {
        if (isDir) {
          if (subFolders) {
            bool loop = false;
            if (linkedFolder) {
              // A link to a folder: enter it unless that folder was entered already.
              struct stat st {};
              const std::string target = current.native + "/" + n;
              if (::stat(target.c_str(), &st) == 0)
                loop = entered.count({static_cast<uint64_t>(st.st_dev), st.st_ino}) != 0;
            }
            if (!loop) {
              std::string sub = current.folder;
              sub += record_.name;
              sub += '\\';
              queue.push_back({std::move(sub), current.native + "/" + n});
            }
          }
          ++dirCount_;
          RaiseDir(current.folder);
        } else {
          ++fileCount_;
          RaiseFile(current.folder);
        }
      }
      if (CountVisit(true)) {
        ::closedir(dir);
        return;
      }
    }
    ::closedir(dir);
  }
}

// Depth-first, one call per folder: the folder's passing entries are collected, sorted
// (files before folders, each by name without regard to case) and reported, and each
// folder is scanned as soon as it has been reported.
void cScanPath::ScanFolderSorted(const std::string& folder, const std::string& native,
                                 bool subFolders) {
  if (stop_) return;
  std::vector<SortedEntry> entries;
  int fd = -1;
  if (DIR* dir = OpenListing(native, fd)) {
    while (struct dirent* e = ::readdir(dir)) {
      bool isDir = false;
      bool linkedFolder = false;
      if (Passes(fd, e->d_name, e->d_type, &isDir, &linkedFolder))
        entries.push_back({(isDir ? "1" : "0") + record_.name, e->d_name, record_});
      if (CountVisit(false)) break;
    }
    ::closedir(dir);
  }

  SortEntries(entries, 0, static_cast<long>(entries.size()) - 1);

  for (const SortedEntry& e : entries) {
    if (stop_) return;
    record_ = e.record;
    if (e.key[0] == '0') {
      ++fileCount_;
      RaiseFile(folder);
    } else {
      RaiseDir(folder);
      if (subFolders) {
        ++dirCount_;
        ScanFolderSorted(folder + e.record.name + "\\", native + "/" + e.native, subFolders);
      }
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
