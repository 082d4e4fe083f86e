#include "platform/archive/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/archive/ArchiveBackends.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Like.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/FileOpsSync.h"
#include "platform/RenameNoReplace.h"
#include "platform/RuntimeError.h"
#include "platform/StagedFile.h"
#include "platform/TestWatch.h"
#include "platform/Worker.h"

namespace fs = std::filesystem;

namespace archive {

namespace {

platform::TestWatch& ExtractWatch() {
  static platform::TestWatch watch;
  return watch;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The name with "/" as "\" and in upper case, without a trailing separator: the key
// that FindName compares.
std::string NameKey(std::string_view name) {
  std::string key = cp1252::Upper(name);
  std::replace(key.begin(), key.end(), '/', '\\');
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

// The parts of a name between separators (views into the name).
std::vector<std::string_view> Parts(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i)
    if (IsSeparator(name[i])) {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  parts.push_back(name.substr(start));
  return parts;
}

}  // namespace

std::string InternalName(const std::string& storedUtf8) {
  std::string name = cp1252::FromUtf8(storedUtf8);
  // From one separator to the next (a listing's every name comes here).
  for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1)) name[at] = '\\';
  return name;
}

std::optional<int> LocalAheadAt(int64_t moment) {
  const time_t seconds = static_cast<time_t>(moment);
  struct tm local {};
  if (static_cast<int64_t>(seconds) != moment || !::localtime_r(&seconds, &local)) return std::nullopt;
  return static_cast<int>(local.tm_gmtoff);
}

QDateTime LocalMoment(int64_t moment) {
  const std::optional<int> ahead = LocalAheadAt(moment);
  return ahead ? QDateTime::fromSecsSinceEpoch(moment, Qt::OffsetFromUTC, *ahead) : QDateTime::fromSecsSinceEpoch(moment);
}

// ---- listing and finding ----------------------------------------------------------------

void Archive::SetListing(const std::string& path, std::vector<Entry> entries) {
  entries_ = std::move(entries);
  linkPrefixes_.clear();
  repeated_.clear();
  for (Entry& e : entries_) {
    if (!e.name.empty() && IsSeparator(e.name.back())) e.folder = true;
    if (e.folder && !e.name.empty() && e.name.back() != '\\') e.name += '\\';
    if (e.link) linkPrefixes_.push_back(NameKey(e.name) + "\\");
  }
  path_ = path;
  open_ = true;
}

void Archive::ClearListing() {
  entries_.clear();
  linkPrefixes_.clear();
  repeated_.clear();
  open_ = false;
}

long Archive::FileCount() const {
  return static_cast<long>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.folder; }));
}

long Archive::FolderCount() const { return EntryCount() - FileCount(); }

long Archive::FindName(const std::string& name, long from) const {
  const std::string key = NameKey(name);
  if (key.empty()) return -1;
  for (long i = std::max(0L, from); i < EntryCount(); ++i)
    if (NameKey(entries_[static_cast<size_t>(i)].name) == key) return i;
  return -1;
}

std::vector<long> Archive::FindPattern(const std::string& pattern, long from) const {
  std::vector<long> found;
  for (long i = std::max(0L, from); i < EntryCount(); ++i)
    if (vb::Like(entries_[static_cast<size_t>(i)].name, pattern, vb::Compare::Text)) found.push_back(i);
  return found;
}

// ---- what may be written where -------------------------------------------------------------

std::string Archive::Refusal(const Entry& entry) const {
  const std::string& name = entry.name;
  if (entry.link) return "it is a link";
  if (name.empty()) return "it has no name";
  if (name.find_first_of("\r\n") != std::string::npos) return "its name has a line break";
  if (IsSeparator(name.front())) return "its name is an absolute path";
  if (name.size() >= 2 && name[1] == ':') return "its name starts with a drive";
  std::vector<std::string_view> parts = Parts(name);
  if (entry.folder && parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (const std::string_view part : parts) {
    if (!part.empty() && part.find_last_not_of(" .") == std::string_view::npos) return "its name has a \"..\" part";
    if (!paths::IsPlainName(part))
      return "its name has an empty or unusable part (\"" + std::string(part) + "\")";
  }
  const std::string key = NameKey(name) + "\\";
  for (const std::string& link : linkPrefixes_)
    if (key.size() > link.size() && key.compare(0, link.size(), link) == 0) return "its path runs through a link entry";
  return {};
}

bool Archive::NameComesAgain(const Entry& entry) const {
  // 7-Zip takes entries by name and writes each of a name in turn over the one before:
  // only the last of a name can be written.
  if (entry.folder || entry.index < 0 || static_cast<size_t>(entry.index) >= entries_.size()) return false;
  if (repeated_.empty()) {
    repeated_.assign(entries_.size(), 0);
    std::unordered_set<std::string_view> seen;
    seen.reserve(entries_.size());
    for (size_t i = entries_.size(); i-- > 0;)
      if (!entries_[i].folder && !seen.insert(entries_[i].stored).second) repeated_[i] = 1;
  }
  return repeated_[static_cast<size_t>(entry.index)] != 0;
}

std::string Archive::TargetName(const Entry& entry, bool keepPaths) {
  std::string name = entry.name;
  std::replace(name.begin(), name.end(), '/', '\\');
  while (!name.empty() && name.back() == '\\') name.pop_back();
  if (keepPaths) return name;
  if (entry.folder) return {};
  const size_t cut = name.find_last_of('\\');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// ---- extraction ------------------------------------------------------------------------------

std::string NativeChild(const fs::path& folder, std::string_view name) {
  std::string native;
  native.reserve(folder.native().size() + 1 + name.size());
  native = folder.native();
  if (native.empty() || native.back() != '/') native += '/';
  native += name;
  return native;
}

std::string ErrnoText(int err) { return RuntimeError(fileops::ErrorNumberOfErrno(err)).Description(); }

namespace {

// The folders of one extraction, each resolved once: "" is the target folder itself,
// the others are keyed by their relative name in upper case, "\"-separated.
class Places {
 public:
  explicit Places(fs::path base, std::string shownTarget) : shownTarget_(std::move(shownTarget)) {
    TargetFolder& root = places_[""];
    root.native = std::move(base);
    root.exists = true;
    base_ = root.native;
  }

  // The folder `relative` ("A\B", "" for the target), made when `make` (a folder entry).
  TargetFolder& Folder(const std::string& relative) {
    const std::string key = cp1252::Upper(relative);
    if (const auto found = places_.find(key); found != places_.end()) return found->second;
    const size_t cut = relative.find_last_of('\\');
    TargetFolder& parent = Folder(cut == std::string::npos ? std::string() : relative.substr(0, cut));
    const std::string name = cut == std::string::npos ? relative : relative.substr(cut + 1);
    TargetFolder place;
    if (!parent.problem.empty()) {
      place.problem = parent.problem;
    } else {
      struct stat st {};
      const fs::path native = Child(parent, name, st);
      if (native.empty()) {
        place.native = parent.native / cp1252::ToUtf8(name);
      } else if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path followed = fs::canonical(native, ec);
        if (ec || !Inside(followed) || !fs::is_directory(followed, ec)) {
          place.problem = "its folder " + paths::DisplayText(paths::ToInternal(native)) +
                          " is a link that leads out of " + shownTarget_;
        } else {
          place.native = followed;
          place.exists = true;
        }
      } else if (S_ISDIR(st.st_mode)) {
        place.native = native;
        place.exists = true;
      } else {
        place.problem = "a file " + paths::DisplayText(paths::ToInternal(native)) + " is in the place of its folder";
      }
    }
    return places_.emplace(key, std::move(place)).first->second;
  }

  // The entry `name` of the folder (its name as the disk has it, in any letter case), its
  // status in `st` (a link not followed); empty when there is none (or the folder is
  // still to be made).
  static std::string Child(const TargetFolder& folder, const std::string& name, struct stat& st) {
    if (!folder.exists) return {};
    std::string native = NativeChild(folder.native, cp1252::ToUtf8(name));
    if (::lstat(native.c_str(), &st) == 0) return native;
    const std::string found = paths::NameInFolder(folder.native, name);
    if (found.empty()) return {};
    native = NativeChild(folder.native, found);
    return ::lstat(native.c_str(), &st) == 0 ? native : std::string();
  }

  // Makes a folder still to be made (and the ones above it); empty when it is there.
  static std::string Make(TargetFolder& place) {
    if (place.exists) return {};
    std::error_code ec;
    fs::create_directories(place.native, ec);
    struct stat st {};
    if (::lstat(place.native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return "the folder " + paths::DisplayText(paths::ToInternal(place.native)) + " cannot be made" +
             (ec ? " (" + ec.message() + ")" : std::string());
    place.exists = true;
    return {};
  }

 private:
  bool Inside(const fs::path& resolved) const {
    auto b = base_.begin();
    auto r = resolved.begin();
    for (; b != base_.end(); ++b, ++r) {
      if (b->empty()) continue;
      if (r == resolved.end() || *r != *b) return false;
    }
    return true;
  }

  fs::path base_;
  std::string shownTarget_;
  std::unordered_map<std::string, TargetFolder> places_;
};

std::string Megabytes(uint64_t bytes) {
  if (bytes < (1u << 20)) return std::to_string((bytes + 1023) / 1024) + " KB";
  return std::to_string((bytes + (1u << 19)) >> 20) + " MB";
}

// Sets the file's times to the entry's date, when it has one.
void SetModified(int fd, const Entry& e) {
  if (!e.modified.isValid()) return;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(e.modifiedSeconds), 0}};
  ::futimens(fd, times);
}

// Why an entry cannot take the place of what stands at `native` (a folder, or a file the
// user may not write), or empty.
std::string RefusedTarget(const fs::path& native, bool replacing, const struct stat& existing) {
  if (!replacing) return {};
  if (S_ISDIR(existing.st_mode)) return ErrnoText(EISDIR);
  if (S_ISREG(existing.st_mode) && ::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) != 0) return ErrnoText(errno);
  return {};
}

}  // namespace

std::string Archive::PutFile(const Job& job, const std::function<std::string(int fd)>& fill) {
  if (std::string made = Places::Make(*job.folder); !made.empty()) return made;
  const fs::path native = job.native;
  const paths::FolderStamp before = paths::StampOfFolder(native);
  struct stat existing {};
  const bool replacing = ::lstat(native.c_str(), &existing) == 0;
  if (std::string refused = RefusedTarget(native, replacing, existing); !refused.empty()) return refused;
  // A whole new file beside the old one (or the link), which keeps its place until the
  // new one is complete, or beside the name where nothing stands: staged under the
  // program's own form of name, so a run that ends before the rename leaves nothing that
  // the next write there would not remove. A new file takes its name with a rename that
  // never replaces what appeared there meanwhile.
  fileops::StagedFile staged = fileops::StagedFile::Beside(native);
  const int fd = staged.Fd();
  if (fd < 0) return ErrnoText(errno);
  if (replacing) {
    // A file written over keeps its owner, group and permission bits.
    if (S_ISREG(existing.st_mode)) fileops::KeepOwnerOf(fd, existing);
    const mode_t umask = ::umask(0);
    ::umask(umask);
    ::fchmod(fd, S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : 0666 & ~umask);
  }
  std::string reason = fill(fd);
  if (reason.empty()) {
    SetModified(fd, *job.entry);
    if (const int err = replacing ? fileops::SyncBeforePlacing(fd, native) : 0; err != 0) reason = ErrnoText(err);
  }
  if (reason.empty()) {
    // Renamed only while the staged name still holds what was written; the staged file
    // goes with `staged` when it does not take its place.
    const int renamed = replacing ? staged.RenameTo(native) : staged.PlaceNew(native);
    if (renamed != 0) reason = ErrnoText(renamed);
    else if (replacing) fileops::SyncFolderOf(native, true);
    else fileops::NoteNewFile(native);
  }
  if (!reason.empty()) return reason;
  paths::NoteMade(native, before);
  return {};
}

std::string Archive::MoveFile(const Job& job, const std::string& staged) {
  if (std::string made = Places::Make(*job.folder); !made.empty()) return made;
  const fs::path native = job.native;
  const paths::FolderStamp before = paths::StampOfFolder(native);
  struct stat existing {};
  const bool replacing = ::lstat(native.c_str(), &existing) == 0;
  if (std::string refused = RefusedTarget(native, replacing, existing); !refused.empty()) return refused;
  if (replacing) {
    // The file written over keeps its owner, group and permission bits, and the new one
    // is on the disk before it takes the name.
    const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ErrnoText(errno);
    if (S_ISREG(existing.st_mode)) {
      fileops::KeepOwnerOf(fd, existing);
      ::fchmod(fd, existing.st_mode & 07777);
    }
    const int flushed = fileops::SyncBeforePlacing(fd, native);
    ::close(fd);
    if (flushed != 0) return ErrnoText(flushed);
  }
  // A rename never follows a link in the target's place: it takes that place itself; a
  // new file never replaces what appeared meanwhile.
  const int renamed = replacing ? (::rename(staged.c_str(), native.c_str()) == 0 ? 0 : errno)
                                : fileops::RenameNoReplace(AT_FDCWD, staged.c_str(), AT_FDCWD, native.c_str());
  if (renamed == 0) {
    if (replacing) fileops::SyncFolderOf(native, true);
    else fileops::NoteNewFile(native);
    paths::NoteMade(native, before);
    return {};
  }
  if (renamed != EXDEV) return ErrnoText(renamed);
  // Another file system (a folder linked to a mount inside the target): copied.
  return PutFile(job, [&](int out) -> std::string {
    const int in = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ErrnoText(errno);
    std::vector<char> buffer(1 << 16);
    std::string reason;
    for (;;) {
      const ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got < 0) reason = ErrnoText(errno);
      if (got <= 0) break;
      if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) {
        reason = ErrnoText(errno ? errno : EIO);
        break;
      }
    }
    ::close(in);
    return reason;
  });
}

void SetExtractWatchForTests(std::function<void()> watch) { ExtractWatch().Set(std::move(watch)); }

ExtractResult Archive::Extract(const std::vector<long>& indexes, const std::string& folder,
                               const ExtractOptions& options) {
  ExtractWatch().Reached();
  // The files extracted reach the disk together when the extraction ends.
  const fileops::SyncBatch sync;
  ExtractResult result;
  auto heard = [&](const Entry& e) { return !options.progress || options.progress(e); };
  auto stopped = [&] { return options.cancelled && options.cancelled(); };
  if (!open_) {
    for (long i : indexes) result.failed.push_back({i, "", "no archive is open"});
    return result;
  }
  // The target folder, made and resolved once; every place below is found from it.
  fs::path base;
  try {
    fileops::MakeFolder(folder);
    std::error_code ec;
    base = fs::canonical(paths::ToNative(folder), ec);
    if (ec || !fs::is_directory(base, ec)) throw RuntimeError(errnum::kPathNotFound);
  } catch (const RuntimeError& e) {
    for (long i : indexes)
      result.failed.push_back({i, (i >= 0 && i < EntryCount()) ? entries_[static_cast<size_t>(i)].name : "",
                               "the folder " + paths::DisplayText(folder) + " cannot be made: " + e.Description()});
    return result;
  }
  Places places(base, paths::DisplayText(folder));

  // First what is written where: refusals, folders and the questions, in entry order.
  // A large plan is some small blocks an entry: it is let go on the shared pool, so that
  // neither a stop nor the end waits for them to be freed.
  struct Plan {
    std::vector<Job> jobs;
    std::unordered_map<std::string, size_t> planned;  // targets of this extraction (their job), by their upper case
    ~Plan() {
      if (jobs.size() >= 2048) work::LetGoOnPool(std::move(jobs), std::move(planned));
    }
  } plan;
  std::vector<Job>& jobs = plan.jobs;
  std::unordered_map<std::string, size_t>& planned = plan.planned;
  jobs.reserve(indexes.size());
  bool replaceAll = options.replaceExisting;
  for (long i : indexes) {
    if (stopped()) {
      result.cancelled = true;
      return result;
    }
    if (i < 0 || i >= EntryCount()) {
      result.failed.push_back({i, "", "there is no entry " + std::to_string(i)});
      continue;
    }
    const Entry& e = entries_[static_cast<size_t>(i)];
    std::string refusal = Refusal(e);
    if (refusal.empty() && NameComesAgain(e)) refusal = "a later entry of the archive has the same name";
    if (!refusal.empty()) {
      result.refused.push_back({i, e.name, refusal});
      if (!heard(e)) { result.cancelled = true; return result; }
      continue;
    }
    const std::string relative = TargetName(e, options.keepPaths);
    if (relative.empty()) {  // a folder entry extracted without its folders
      if (!heard(e)) { result.cancelled = true; return result; }
      continue;
    }
    const std::string target = paths::Join(folder, relative);
    if (e.folder) {
      TargetFolder& place = places.Folder(relative);
      if (!place.problem.empty()) {
        result.refused.push_back({i, e.name, place.problem});
      } else if (const std::string why = Places::Make(place); why.empty()) {
        ++result.written;
      } else {
        result.failed.push_back({i, e.name, why});
      }
      if (!heard(e)) { result.cancelled = true; return result; }
      continue;
    }
    const size_t cut = relative.find_last_of('\\');
    TargetFolder& place = places.Folder(cut == std::string::npos ? std::string() : relative.substr(0, cut));
    if (!place.problem.empty()) {
      result.refused.push_back({i, e.name, place.problem});
      if (!heard(e)) { result.cancelled = true; return result; }
      continue;
    }
    const std::string name = cut == std::string::npos ? relative : relative.substr(cut + 1);
    Job job{&e, target, &place, {}, Job::Existing::None};
    struct stat st {};
    job.native = Places::Child(place, name, st);
    if (job.native.empty()) {
      job.native = NativeChild(place.native, cp1252::ToUtf8(name));
    } else if (S_ISDIR(st.st_mode)) {
      result.failed.push_back({i, e.name, "a folder " + paths::DisplayText(target) + " is in its place"});
      if (!heard(e)) { result.cancelled = true; return result; }
      continue;
    } else {
      job.existing = S_ISLNK(st.st_mode) ? Job::Existing::Link : Job::Existing::File;
    }
    // A name this extraction writes already (in any letter case) is that same file.
    std::string key = cp1252::Upper(cp1252::FromUtf8(job.native));
    const auto earlier = planned.find(key);
    if (earlier != planned.end()) job.native = jobs[earlier->second].native;
    const bool exists = job.existing != Job::Existing::None || earlier != planned.end();
    if (exists && !replaceAll) {
      const int answer = options.askReplace ? options.askReplace(target) : kAnswerNo;
      if (answer == kAnswerCancel) {
        result.cancelled = true;
        break;
      }
      if (answer == kAnswerYesToAll) replaceAll = true;
      if (answer != kAnswerYes && answer != kAnswerYesToAll) {
        ++result.kept;
        if (!heard(e)) { result.cancelled = true; return result; }
        continue;
      }
    }
    planned.emplace(std::move(key), jobs.size());
    jobs.push_back(std::move(job));
  }
  if (result.cancelled) return result;

  // Entries that expand far: asked once, before any of them is written.
  uint64_t far = 0, farPacked = 0;
  auto expandsFar = [&](const Entry& e) { return e.size / options.expansionRatio > std::max<uint64_t>(e.packedSize, 1); };
  for (const Job& job : jobs)
    if (expandsFar(*job.entry)) far += job.entry->size, farPacked += job.entry->packedSize;
  if (far > options.expansionBytes) {
    const uint64_t ratio = far / std::max<uint64_t>(farPacked, 1);
    const std::string question =
        paths::DisplayText(path_) + " would write " + Megabytes(far) + " from " + Megabytes(farPacked) +
        " in the archive (" + std::to_string(ratio) + " times as much) into " + paths::DisplayText(folder) +
        ".\r\nAn archive made to expand this far can fill the disk.\r\nWrite these files?";
    if (!options.askLargeExpansion || !options.askLargeExpansion(question)) {
      std::vector<Job> kept;
      for (Job& job : jobs) {
        if (!expandsFar(*job.entry)) {
          kept.push_back(std::move(job));
          continue;
        }
        const Entry& e = *job.entry;
        result.refused.push_back({e.index, e.name,
                                  "it would expand to " + Megabytes(e.size) + ", " +
                                      std::to_string(e.size / std::max<uint64_t>(e.packedSize, 1)) +
                                      " times its size in the archive"});
        if (!heard(e)) {
          result.cancelled = true;
          return result;
        }
      }
      jobs = std::move(kept);
    }
  }
  if (stopped()) {
    result.cancelled = true;
    return result;
  }

  result.writtenFiles.reserve(jobs.size());
  WriteFiles(folder, jobs, options, [&](size_t k, const std::string& reason) {
    const Job& job = jobs[k];
    if (reason.empty()) {
      ++result.written;
      result.writtenFiles.push_back(job.target);
    } else if (reason != kCancelledReason && !result.cancelled) {
      result.failed.push_back({job.entry->index, job.entry->name, reason});
    }
    // A file a back-end placed after the stop and could not take back: named, not heard.
    if (result.cancelled) return false;
    if (reason != kCancelledReason && heard(*job.entry) && !stopped()) return true;
    result.cancelled = true;
    return false;
  });
  if (stopped()) result.cancelled = true;
  return result;
}

std::unique_ptr<Archive> Archive::Create(Backend backend) {
  if (backend == Backend::SevenZip) return MakeSevenZipArchive();
  return MakeZipLibraryArchive();
}

}  // namespace archive
