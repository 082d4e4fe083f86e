#include "platform/Archive.h"

#include <zip.h>

#include <QUuid>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/FolderListing.h"
#include "platform/Like.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/Process.h"
#include "platform/RuntimeError.h"
#include "platform/Worker.h"

namespace fs = std::filesystem;

namespace archive {

namespace {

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
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// ---- listing and finding ----------------------------------------------------------------

void Archive::SetListing(const std::string& path, std::vector<Entry> entries) {
  entries_ = std::move(entries);
  linkPrefixes_.clear();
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

namespace {

// The native path of `name` (UTF-8) in the native folder `folder`, made as a plain string:
// extraction names every file this way, and a path object per file costs more than
// the rest of its bookkeeping.
std::string NativeChild(const fs::path& folder, std::string_view name) {
  std::string native;
  native.reserve(folder.native().size() + 1 + name.size());
  native = folder.native();
  if (native.empty() || native.back() != '/') native += '/';
  native += name;
  return native;
}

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

std::string ErrnoText(int err) { return RuntimeError(fileops::ErrorNumberOfErrno(err)).Description(); }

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
  // A new file where nothing stands; else a whole new file beside the old one (or the
  // link), which keeps its place until the new one is complete.
  fs::path written = native;
  int fd = -1;
  if (!replacing) {
    fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } else {
    std::string pattern = (native.parent_path() / ("." + native.filename().string() + ".XXXXXX")).string();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    written = pattern;
    if (fd >= 0) {
      const mode_t umask = ::umask(0);
      ::umask(umask);
      ::fchmod(fd, S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : 0666 & ~umask);
    }
  }
  if (fd < 0) return ErrnoText(errno);
  std::string reason = fill(fd);
  if (reason.empty()) SetModified(fd, *job.entry);
  if (::close(fd) != 0 && reason.empty()) reason = ErrnoText(errno);
  if (reason.empty() && replacing && ::rename(written.c_str(), native.c_str()) != 0) reason = ErrnoText(errno);
  if (!reason.empty()) {
    ::unlink(written.c_str());
    return reason;
  }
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
  if (replacing && S_ISREG(existing.st_mode)) ::chmod(staged.c_str(), existing.st_mode & 07777);
  // A rename never follows a link in the target's place: it takes that place itself; a
  // new file never replaces what appeared meanwhile.
  const int renamed = replacing ? ::rename(staged.c_str(), native.c_str())
                                : ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, native.c_str(), RENAME_NOREPLACE);
  if (renamed == 0) {
    paths::NoteMade(native, before);
    return {};
  }
  if (errno != EXDEV) return ErrnoText(errno);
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

ExtractResult Archive::Extract(const std::vector<long>& indexes, const std::string& folder,
                               const ExtractOptions& options) {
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
  // What a back-end begins meanwhile is dropped at every end before the plan is freed
  // (a stop is answered first).
  WriteAhead(folder, indexes, options);
  struct DropAtEnd {
    Archive& archive;
    const ExtractResult& result;
    ~DropAtEnd() { archive.DropAhead(result.cancelled); }
  } dropAtEnd{*this, result};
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
    const std::string refusal = Refusal(e);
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

  WriteFiles(folder, jobs, options, [&](size_t k, const std::string& reason) {
    const Job& job = jobs[k];
    if (reason.empty()) {
      ++result.written;
      result.writtenFiles.push_back(job.target);
    } else if (reason != kCancelledReason) {
      result.failed.push_back({job.entry->index, job.entry->name, reason});
    }
    if (reason != kCancelledReason && heard(*job.entry) && !stopped()) return true;
    result.cancelled = true;
    return false;
  });
  if (stopped()) result.cancelled = true;
  return result;
}

// ---- libzip ------------------------------------------------------------------------------------

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

class ZipLibraryArchive : public Archive {
 public:
  ~ZipLibraryArchive() override { Close(); }

  bool Open(const std::string& path, std::string& reason) override {
    Close();
    int error = 0;
    const fs::path native = paths::ToNative(path);
    zip_t* z = zip_open(native.c_str(), ZIP_RDONLY, &error);
    if (!z) {
      zip_error_t e;
      zip_error_init_with_code(&e, error);
      reason = zip_error_strerror(&e);
      zip_error_fini(&e);
      return false;
    }
    zip_.reset(z);
    const zip_int64_t n = zip_get_num_entries(z, 0);
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(std::max<zip_int64_t>(n, 0)));
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      Entry e;
      e.index = static_cast<long>(i);
      if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) == 0) {
        if (st.valid & ZIP_STAT_NAME) e.stored = st.name;
        if (st.valid & ZIP_STAT_SIZE) e.size = st.size;
        if (st.valid & ZIP_STAT_COMP_SIZE) e.packedSize = st.comp_size;
        if (st.valid & ZIP_STAT_MTIME) {
          e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
          e.modifiedSeconds = st.mtime;
        }
      }
      zip_uint8_t system = 0;
      zip_uint32_t attributes = 0;
      if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
          system == ZIP_OPSYS_UNIX)
        e.link = ((attributes >> 16) & 0170000) == 0120000;
      e.name = InternalName(e.stored);
      entries.push_back(std::move(e));
    }
    SetListing(path, std::move(entries));
    return true;
  }

  void Close() override {
    zip_.reset();
    ClearListing();
  }

 protected:
  void WriteFiles(const std::string&, const std::vector<Job>& jobs, const ExtractOptions& options,
                  const std::function<bool(size_t, const std::string&)>& done) override {
    std::vector<char> buffer(1 << 16);
    for (size_t k = 0; k < jobs.size(); ++k) {
      const Job& job = jobs[k];
      std::string reason;
      zip_file_t* in = zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(job.entry->index), 0);
      if (!in) {
        reason = zip_error_strerror(zip_get_error(zip_.get()));
      } else {
        reason = PutFile(job, [&](int fd) -> std::string {
          uint64_t total = 0;
          for (;;) {
            if (options.cancelled && options.cancelled()) return kCancelledReason;
            const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
            if (got < 0) return zip_error_strerror(zip_file_get_error(in));
            if (got == 0) return {};
            // The listing's size is what the questions were asked on: no more is written.
            total += static_cast<uint64_t>(got);
            if (total > job.entry->size) return "it holds more than the " + std::to_string(job.entry->size) +
                                                 " bytes its listing gives";
            for (const char* p = buffer.data(); p < buffer.data() + got;) {
              const ssize_t put = ::write(fd, p, static_cast<size_t>(buffer.data() + got - p));
              if (put < 0 && errno == EINTR) continue;
              if (put <= 0) return RuntimeError(fileops::ErrorNumberOfErrno(put < 0 ? errno : EIO)).Description();
              p += put;
            }
          }
        });
        zip_fclose(in);
      }
      if (!done(k, reason)) return;
    }
  }

 private:
  std::unique_ptr<zip_t, ZipCloser> zip_;
};

// ---- 7-Zip ------------------------------------------------------------------------------------

// 7-Zip runs with names read and written in UTF-8 whatever the user's locale. Without a
// time zone named in its environment the C library looks at the system's zone file again
// for each local time it makes, several times an entry (most of a large listing's time):
// the same zone is named as that file, which is then read once.
const std::vector<std::pair<std::string, std::string>> kSevenZipEnvironment = [] {
  std::vector<std::pair<std::string, std::string>> environment{{"LC_ALL", "C.UTF-8"}};
  if (!std::getenv("TZ")) environment.emplace_back("TZ", ":/etc/localtime");
  return environment;
}();

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The last lines of 7-Zip's error text, for a message.
std::string Reason(const process::RunResult& r, const std::string& fallback) {
  if (!r.started) return "7-Zip (7za) is not installed";
  if (r.cancelled) return "cancelled";
  std::string text;
  size_t start = 0;
  while (start < r.output.size()) {
    size_t end = r.output.find('\n', start);
    if (end == std::string::npos) end = r.output.size();
    std::string line = r.output.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.rfind("ERROR", 0) == 0 || line.find("rror:") != std::string::npos || line.rfind("Can not", 0) == 0 ||
        line.rfind("Is not archive", 0) == 0 || line.rfind("Open ERROR", 0) == 0) {
      if (!text.empty()) text += " ";
      text += line;
    }
    start = end + 1;
  }
  return text.empty() ? fallback : text;
}

class SevenZipArchive : public Archive {
 public:
  ~SevenZipArchive() override {
    DropAhead();
    WaitForRemovals();
  }

  bool Open(const std::string& path, std::string& reason) override {
    Close();
    if (!fs::is_regular_file(paths::ToNative(path))) {
      reason = "the file does not exist";
      return false;
    }
    // The listing is read as 7-Zip writes it, each piece parsed while it writes the next.
    ListingReader reader;
    process::Options options{.letEventsRun = false, .captureOutput = true, .environment = kSevenZipEnvironment};
    options.outputPieces = [&reader](std::string_view piece) { reader.Add(piece); };
    const process::RunResult r = process::Run("7za l -slt -scsUTF-8 " + Quoted(path), options);
    if (!r.started || r.exitCode != 0) {
      reason = Reason(r, "7-Zip could not read it (exit code " + std::to_string(r.exitCode) + ")");
      return false;
    }
    std::vector<Entry> entries = reader.Finish();
    TakeControlCharacters(paths::ToNative(path), entries);
    SetListing(path, std::move(entries));
    return true;
  }

  void Close() override {
    WaitForRemovals();
    ClearListing();
  }

 protected:
  // 7-Zip is started on the entries that would be written were every question answered
  // yes while the entries are planned; the planned ones are then found in its staging
  // folder. Not when some of them expand far (nothing is written before that question).
  void WriteAhead(const std::string& base, const std::vector<long>& indexes, const ExtractOptions& options) override {
    DropAhead();
    WaitForRemovals();
    auto ahead = std::make_shared<Ahead>();
    ahead->staging = WorkFile(base, "out");
    ahead->thread = std::thread([this, ahead, base, indexes, ratio = options.expansionRatio,
                                 bytes = options.expansionBytes] {
      ahead->wanted.assign(static_cast<size_t>(EntryCount()), 0);
      uint64_t far = 0;
      for (const long i : indexes) {
        if (ahead->drop) break;
        if (i < 0 || i >= EntryCount()) continue;
        const Entry& e = Entries()[static_cast<size_t>(i)];
        if (e.folder || ahead->wanted[static_cast<size_t>(i)] || !Refusal(e).empty()) continue;
        ahead->wanted[static_cast<size_t>(i)] = 1;
        ++ahead->wantedCount;
        if (e.size / ratio > std::max<uint64_t>(e.packedSize, 1)) far += e.size;
      }
      if (far <= bytes && ahead->wantedCount > 0 && !ahead->drop) {
        ahead->ran = true;
        RunInto(base, ahead->staging, ahead->wanted, ahead->wantedCount, [&drop = ahead->drop] { return drop.load(); },
                ahead->result, ahead->problem);
      }
      const std::lock_guard<std::mutex> hold(ahead->lock);
      ahead->finished = true;
      ahead->ended.notify_all();
    });
    ahead_ = std::move(ahead);
  }

  void DropAhead(bool afterStop = false) override {
    if (!ahead_) return;
    const std::shared_ptr<Ahead> ahead = std::move(ahead_);
    ahead->drop = true;
    ahead->thread.join();
    DropStaging(paths::ToNative(ahead->staging), afterStop);
  }

  void WriteFiles(const std::string& base, const std::vector<Job>& jobs, const ExtractOptions& options,
                  const std::function<bool(size_t, const std::string&)>& done) override {
    if (jobs.empty()) {
      DropAhead();
      return;
    }
    // 7-Zip writes the chosen entries into a staging folder of its own in the target
    // folder; each is then moved into place from there.
    auto fail = [&](const std::string& reason) {
      for (size_t k = 0; k < jobs.size(); ++k)
        if (!done(k, reason)) break;
    };
    // Whole archives are taken with the rest left out; a few entries by name.
    std::vector<char> wanted(static_cast<size_t>(EntryCount()), 0);
    size_t wantedCount = 0;
    for (const Job& j : jobs)
      if (j.entry->index >= 0 && j.entry->index < EntryCount() && !wanted[static_cast<size_t>(j.entry->index)]++)
        ++wantedCount;
    std::string staging;
    process::RunResult r;
    std::string listProblem;
    // The run started ahead serves when it took every entry planned (the ones it took
    // beyond them stay in its staging folder, removed with it).
    bool served = false;
    if (ahead_) {
      const std::shared_ptr<Ahead> ahead = ahead_;
      {
        // Its end is waited for here, where the caller's stop may be asked.
        std::unique_lock<std::mutex> hold(ahead->lock);
        while (!ahead->finished) {
          if (options.cancelled && options.cancelled()) ahead->drop = true;
          ahead->ended.wait_for(hold, std::chrono::milliseconds(10));
        }
      }
      bool covers = ahead->ran;
      for (size_t i = 0; covers && i < wanted.size(); ++i) covers = !wanted[i] || ahead->wanted[i];
      if (covers) {
        ahead->thread.join();
        ahead_.reset();
        served = true;
        staging = ahead->staging;
        r = ahead->result;
        listProblem = ahead->problem;
        if (ahead->drop) r.cancelled = true;
      } else {
        DropAhead(options.cancelled && options.cancelled());
      }
    }
    if (!served) {
      staging = WorkFile(base, "out");
      RunInto(base, staging, wanted, wantedCount, options.cancelled, r, listProblem);
    }
    if (!listProblem.empty()) {
      fail(listProblem);
      return;
    }
    const fs::path stagingNative = paths::ToNative(staging);
    bool stopped = r.cancelled;
    if (!r.started || r.cancelled) {
      fail(Reason(r, "7-Zip did not run"));
    } else {
      const std::string problem = r.exitCode == 0 ? "" : Reason(r, "7-Zip reported an error");
      // Where 7-Zip put each file, and why it may not be placed (empty: it may).
      std::vector<std::string> staged(jobs.size());
      std::vector<std::string> reasons(jobs.size());
      const std::string& stagingDir = stagingNative.native();
      for (size_t k = 0; k < jobs.size(); ++k) staged[k] = NativeChild(stagingNative, jobs[k].entry->stored);
      std::vector<struct stat> status(jobs.size());
      std::vector<char> there(jobs.size(), 0), known(jobs.size(), 0);
      // The staged trees of the new folders are read whole, with the status of their
      // files; the other files are asked about one by one.
      NewFolders fresh(stagingDir, jobs, staged);
      fresh.Survey(status, there, known);
      StatusOfStaged(staged, status, there, known);
      for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& job = jobs[k];
        struct stat& st = status[k];
        // 7-Zip on Linux splits names at "/" only; on Windows at "\" too.
        if (!there[k] && !known[k] && job.entry->stored.find('\\') != std::string::npos) {
          std::string alt = job.entry->stored;
          std::replace(alt.begin(), alt.end(), '\\', '/');
          staged[k] = NativeChild(stagingNative, alt);
          there[k] = ::lstat(staged[k].c_str(), &st) == 0;
        }
        if (!there[k]) st = {};
        if (!S_ISREG(st.st_mode)) {
          reasons[k] = problem.empty() ? "7-Zip did not write it" : problem;
        } else if (static_cast<uint64_t>(st.st_size) > job.entry->size) {
          reasons[k] = "it holds more than the " + std::to_string(job.entry->size) + " bytes its listing gives";
        } else if (job.entry->modified.isValid() &&
                   (st.st_mtim.tv_sec != static_cast<time_t>(job.entry->modifiedSeconds) || st.st_mtim.tv_nsec != 0)) {
          const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(job.entry->modifiedSeconds), 0}};
          ::utimensat(AT_FDCWD, staged[k].c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
      }
      for (size_t k = 0; k < jobs.size(); ++k) {
        std::string reason = reasons[k];
        if (!fresh.Placed(k, reasons) && reason.empty()) reason = MoveFile(jobs[k], staged[k]);
        if (!done(k, reason)) {
          fresh.TakeBackAfter(k, reasons);
          stopped = true;
          break;
        }
      }
    }
    DropStaging(stagingNative, stopped);
  }

 private:
  // Calls `take(name, type)` for each entry of the open folder (its d_type; "." and
  // ".." left out) while it returns true; false when the folder cannot be listed or
  // `take` said no. Read straight from the system: a staged tree has a folder per few
  // files.
  template <class Take>
  static bool EachEntry(int fd, Take take) {
    alignas(struct dirent64) char buffer[16384];
    for (;;) {
      const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
      if (got <= 0) return got == 0;
      for (ssize_t at = 0; at < got;) {
        const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += d->d_reclen;
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (!take(name, d->d_type)) return false;
      }
    }
  }

  // Removes a staging folder with everything in it (what a stopped run wrote can be
  // many files). Each folder is read from its open handle and its entries removed by name
  // in it: the system looks up one name for each, not its whole path again. A large tree
  // is shared out on the pool by its folders a few levels down.
  static void RemoveStaging(const fs::path& staging) {
    const size_t pieces = PiecesOfTree();
    std::vector<std::string> waiting;
    FoldersToShare(staging.native(), pieces, waiting, [](int fd, const std::string&, std::vector<std::string>& below) {
      if (fd >= 0) below = TakeFiles(fd);
      return true;
    });
    RunPieces(
        waiting.size() < 2 ? 1 : pieces,
        [&](size_t piece) {
          for (size_t i = piece; i < waiting.size(); i += pieces) {
            const int fd = ::open(waiting[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) RemoveBelow(fd);
            ::rmdir(waiting[i].c_str());
          }
          return true;
        },
        [](bool) {});
    // The folders above the shared ones, and anything the system would not let go above.
    std::error_code ec;
    fs::remove_all(staging, ec);
  }

  // Removes a staging folder; after a stop on a thread of its own, so that what the
  // stopped run wrote (thousands of files) goes while the stop is answered. The next
  // extraction, Close and the end of the reader wait until it is gone.
  void DropStaging(const fs::path& staging, bool afterStop) {
    if (afterStop) {
      try {
        removing_.emplace_back([staging] { RemoveStaging(staging); });
        return;
      } catch (const std::exception&) {  // no thread to be had: removed here
      }
    }
    RemoveStaging(staging);
  }
  void WaitForRemovals() {
    for (std::thread& removal : removing_) removal.join();
    removing_.clear();
  }
  std::vector<std::thread> removing_;

  // How many pool threads share out the work on a large staged tree.
  static size_t PiecesOfTree() { return std::min<size_t>(work::Pool::Shared().Size(), 4); }

  // The folders of the tree `top` to share out between `pieces` threads: the folders at
  // its top are read level by level (`read(fd, folder, below)` names a folder's own
  // folders in `below`, `fd` -1 when it cannot be opened; false gives up) until twice as
  // many wait as there are pieces, at most three levels down. False when a read gave up.
  template <class Read>
  static bool FoldersToShare(const std::string& top, size_t pieces, std::vector<std::string>& waiting, Read read) {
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

  // Runs `piece(p)` for each of `pieces` at once on the shared pool (a single one here),
  // handing their results to `take` in order; none is dropped.
  template <class Piece, class Take>
  static void RunPieces(size_t pieces, const Piece& piece, const Take& take) {
    using R = std::invoke_result_t<const Piece&, size_t>;
    if (pieces < 2) {
      take(piece(0));
      return;
    }
    work::InOrder<R> running(pieces, work::WholePass{});
    for (size_t p = 0; p < pieces; ++p) running.Add([&piece, p](const work::StopFlag&) { return piece(p); });
    running.TakeAll(take);
  }

  // Removes the entries of the folder open as `fd` that are not folders; the names of
  // its folders.
  static std::vector<std::string> TakeFiles(int fd) {
    std::vector<std::string> files, folders;
    EachEntry(fd, [&](const char* name, unsigned char type) {
      (type == DT_DIR ? folders : files).emplace_back(name);
      return true;
    });
    for (const std::string& name : files)
      if (::unlinkat(fd, name.c_str(), 0) != 0 && errno == EISDIR) folders.push_back(name);
    return folders;
  }

  // Removes everything in the folder open as `fd`; closes `fd`.
  static void RemoveBelow(int fd) {
    for (const std::string& name : TakeFiles(fd)) {
      const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner >= 0) RemoveBelow(inner);
      ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
  }

  // A run of 7-Zip started ahead of the planning, on its own thread.
  struct Ahead {
    std::string staging;
    std::vector<char> wanted;  // the entries given to it (by index)
    size_t wantedCount = 0;
    std::atomic<bool> drop{false};  // asks the run to stop
    bool ran = false;               // 7-Zip was started
    process::RunResult result;
    std::string problem;  // why it could not start
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    std::thread thread;
  };
  std::shared_ptr<Ahead> ahead_;

  // Runs 7-Zip on the entries marked in `wanted` (`count` of them) into `staging`,
  // through a list of names written beside it; `problem` says why it could not start.
  void RunInto(const std::string& base, const std::string& staging, const std::vector<char>& wanted, size_t count,
               const std::function<bool()>& cancelled, process::RunResult& r, std::string& problem) const {
    const std::string names = WorkFile(base, "names");
    const bool most = count * 2 > static_cast<size_t>(EntryCount());
    std::vector<std::string> blankEnded;
    {
      std::ofstream list(paths::ToNative(names), std::ios::binary | std::ios::trunc);
      // The names left out (most entries) or the names taken (a few); a name 7-Zip lists
      // for two entries is never left out when one of them is taken.
      std::vector<const Entry*> listed;
      for (const Entry& e : Entries()) {
        const bool isWanted = e.index >= 0 && e.index < EntryCount() && wanted[static_cast<size_t>(e.index)];
        if (!e.folder && isWanted != most) listed.push_back(&e);
      }
      std::unordered_set<std::string_view> taken;
      if (most && !listed.empty())
        for (const Entry& e : Entries())
          if (e.index >= 0 && e.index < EntryCount() && wanted[static_cast<size_t>(e.index)]) taken.insert(e.stored);
      for (const Entry* e : listed) {
        if (taken.count(e->stored)) continue;
        // 7-Zip trims the blanks around a listed name: such a name goes on the command
        // line (one holding a quote cannot, and is never a usable name).
        const std::string& name = e->stored;
        if (!name.empty() && (name.front() == ' ' || name.back() == ' ') && name.find('"') == std::string::npos)
          blankEnded.push_back(name);
        else
          list << name << "\n";
      }
      if (!list) {
        problem = "its list of names cannot be written beside " + paths::DisplayText(base);
        list.close();
        fileops::DeleteFile(names);
        return;
      }
    }
    process::Options run{.letEventsRun = false, .cancelled = cancelled, .captureOutput = true,
                         .environment = kSevenZipEnvironment};
    std::string line = "7za x -y -spd -scsUTF-8 " + Quoted("-o" + staging) + " " + Quoted(Path()) + " " +
                       Quoted((most ? "-x@" : "-i@") + names);
    for (const std::string& name : blankEnded) line += " " + Quoted((most ? "-x!" : "-i!") + name);
    r = process::Run(line, run);
    fileops::DeleteFile(names);
  }

  // The status of each staged file not `known` yet (lstat) in `status`, `there` false
  // where nothing is. Each is asked of its folder, opened once for all its files: the
  // system looks up the file's own name only, not every folder of its path again, and an
  // archive whose entries take turns between folders has each folder opened once all
  // the same.
  static void StatusOfStaged(const std::vector<std::string>& paths, std::vector<struct stat>& status,
                             std::vector<char>& there, const std::vector<char>& known) {
    // The files of each folder together (their folders sorted), each folder opened once.
    std::vector<size_t> order;
    std::vector<size_t> cutOf(paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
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
    for (size_t i = 0; i < order.size();) {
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
  }

  // The folders an extraction makes new in the target, each moved from the staging
  // folder whole, with every file below it, in one rename: the target's folder is
  // resolved once for all its files, and no staged tree is left to remove. A folder is
  // moved so only where its staged copy holds exactly the files of this extraction that
  // go below it, under the same names, and nothing has taken its place meanwhile; the
  // files of any other are moved one by one.
  class NewFolders {
   public:
    NewFolders(const std::string& staging, const std::vector<Job>& jobs, const std::vector<std::string>& staged)
        : jobs_(jobs), staged_(staged), groupOf_(jobs.size(), -1) {
      const std::string inside = staging + "/";
      std::unordered_map<std::string_view, std::string> topOf;  // a file's folder: the new folder it lies in
      std::unordered_map<std::string, int> groups;                // a new folder: its group
      std::unordered_map<std::string, Seen> seen;                 // what TopNewFolder found so far
      // The files of one folder come one after another: their folder is looked up once.
      std::string_view lastFolder;
      const std::string* top = nullptr;
      int group = -1;
      for (size_t k = 0; k < jobs.size(); ++k) {
        const std::string& native = jobs[k].native;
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
        const std::string_view below = std::string_view(native).substr(g.target.size());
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
    }

    // Reads the staged copy of each new folder whole: it must hold exactly the files of
    // its jobs and the folders on their way (else the folder is not moved whole, and its
    // files are placed one by one). The status of each file found is taken on the way,
    // asked of its open folder (`there` set, `known` set for every job of a folder so
    // read). Each staged folder is opened from its parent's handle: the system looks up
    // one name per folder and per file.
    void Survey(std::vector<struct stat>& status, std::vector<char>& there, std::vector<char>& known) {
      for (Group& g : groups_) {
        if (!g.usable) continue;
        g.usable = SurveyGroup(g, status, there);
        for (size_t k : g.jobs) {
          known[k] = g.usable;
          if (!g.usable) there[k] = 0;
        }
      }
    }

    // Whether the file of job `k` was placed by its folder's move (made now when it is
    // the first of its folder): true also for a file that failed (`reasons`), which is
    // then not placed.
    bool Placed(size_t k, const std::vector<std::string>& reasons) {
      if (groupOf_[k] < 0) return false;
      Group& group = groups_[static_cast<size_t>(groupOf_[k])];
      if (!group.tried) {
        group.tried = true;
        group.moved = group.usable && Move(group, reasons);
      }
      return group.moved;
    }

    // The run stopped after job `k`: the files placed by a folder's move that were not
    // reported yet are taken away again, with the folders they leave empty.
    void TakeBackAfter(size_t k, const std::vector<std::string>& reasons) {
      std::vector<std::string> folders;
      for (size_t j = k + 1; j < jobs_.size(); ++j) {
        if (groupOf_[j] < 0 || !groups_[static_cast<size_t>(groupOf_[j])].moved || !reasons[j].empty()) continue;
        ::unlink(jobs_[j].native.c_str());
        const std::string& top = groups_[static_cast<size_t>(groupOf_[j])].target;
        std::string_view f(jobs_[j].native);
        for (size_t cut = f.rfind('/'); cut != std::string_view::npos && cut >= top.size(); cut = f.rfind('/')) {
          f = f.substr(0, cut);
          folders.emplace_back(f);
        }
      }
      if (folders.empty()) return;
      std::sort(folders.begin(), folders.end(),
                [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
      folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
      for (const std::string& f : folders) ::rmdir(f.c_str());
      paths::ClearCache();
    }

   private:
    // A staged copy of fewer files is read on the caller's thread alone.
    static constexpr size_t kFilesToShare = 4096;

    struct Group {
      std::string target;  // the new folder
      std::string source;  // its staged copy
      std::vector<size_t> jobs;
      std::vector<std::string> read;  // the staged folders its survey read
      bool usable = true, tried = false, moved = false;
    };

    // The topmost folder on the way to `folder` that does not exist yet (the folder
    // itself or one above it, its parent existing), or empty when `folder` exists. The
    // way is followed from the top, so that the folders below a missing one are never
    // asked about; each folder is asked about once (`seen`: what the system said of each
    // so far).
    enum class Seen { There, Missing, Unusable };
    static std::string TopNewFolder(const std::string& folder, std::unordered_map<std::string, Seen>& seen) {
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

    // What a read of staged folders expects: the staged files (their job) and the
    // staged folders on their way. Only read while the folders are read.
    struct Expected {
      std::unordered_map<std::string_view, size_t> files;
      std::unordered_set<std::string_view> folders;
    };

    // Reads the staged copy of the group (see Survey); false when it holds anything else.
    // A large copy is read on the shared pool, its folders a few levels down shared out
    // between the pieces.
    bool SurveyGroup(Group& g, std::vector<struct stat>& status, std::vector<char>& there) {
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
                            if (fd < 0 || !ReadFolder(fd, folder, expected, status, there, below)) return false;
                            g.read.push_back(folder);
                            return true;
                          }))
        return false;
      // Each piece reads every `pieces`th waiting folder and the tree below it.
      struct Read {
        bool ok = true;
        std::vector<std::string> folders;
      };
      auto readPiece = [&](size_t piece) {
        Read read;
        for (size_t i = piece; read.ok && i < waiting.size(); i += pieces) {
          const int fd = ::open(waiting[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          std::string path = waiting[i];
          read.ok = fd >= 0 && ReadTree(fd, path, expected, status, there, read.folders);
        }
        return read;
      };
      bool ok = true;
      auto take = [&](Read&& read) {
        ok = ok && read.ok;
        g.read.insert(g.read.end(), std::make_move_iterator(read.folders.begin()),
                      std::make_move_iterator(read.folders.end()));
      };
      RunPieces(pieces == 1 || waiting.size() < 2 ? 1 : pieces, readPiece, take);
      return ok;
    }

    // Reads the staged folder open as `fd` (its path in `path`, given back as it came)
    // and the folders below it, noting each in `read`; closes `fd`.
    static bool ReadTree(int fd, std::string& path, const Expected& expected, std::vector<struct stat>& status,
                         std::vector<char>& there, std::vector<std::string>& read) {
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
        ok = ReadTree(inner, path, expected, status, there, read);
        path.resize(length);
      }
      ::close(fd);
      return ok;
    }

    // Reads the entries of the staged folder open as `fd` (its path `path`): each file
    // expected has its status taken, each folder expected is named in `below`; false at
    // anything else.
    static bool ReadFolder(int fd, const std::string& folder, const Expected& expected,
                           std::vector<struct stat>& status, std::vector<char>& there,
                           std::vector<std::string>& below) {
      std::string path = folder;
      return EachEntry(fd, [&](const char* name, unsigned char type) {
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
    bool Move(const Group& group, const std::vector<std::string>& reasons) {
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
      if (::renameat2(AT_FDCWD, group.source.c_str(), AT_FDCWD, group.target.c_str(), RENAME_NOREPLACE) != 0)
        return false;
      paths::NoteMade(target, before);
      return true;
    }

    const std::vector<Job>& jobs_;
    const std::vector<std::string>& staged_;
    std::vector<int> groupOf_;  // each job's group, -1 when its folder exists
    std::vector<Group> groups_;
  };

  // A private work file or folder name beside the targets (never a user's name).
  static std::string WorkFile(const std::string& folder, const std::string& what) {
    return paths::Join(folder, ".veldane-7za-" + what + "-" +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
  }

  // 7-Zip lists a name with a line break or another control character under another
  // name (the character made "_"), which may be another entry's. Where the archive is a
  // zip file that the library reads too, with the same entries, such names are taken as
  // stored, so that they are refused for what they hold.
  static void TakeControlCharacters(const fs::path& native, std::vector<Entry>& entries) {
    const bool suspect = std::any_of(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.stored.find('_') != std::string::npos; });
    if (!suspect) return;
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(native.c_str(), ZIP_RDONLY, &error));
    if (!zip || zip_get_num_entries(zip.get(), 0) != static_cast<zip_int64_t>(entries.size())) return;
    for (size_t i = 0; i < entries.size(); ++i) {
      const char* stored = zip_get_name(zip.get(), i, ZIP_FL_ENC_GUESS);
      if (!stored) continue;
      const std::string name(stored);
      std::string shown = name;
      for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = '_';
      if (shown != name && shown == entries[i].stored) entries[i].name = InternalName(name);
    }
  }

  // Local dates and times "yyyy-MM-dd HH:mm:ss" as moments. The system's time-zone step
  // (which looks at the zone's file each time) runs once per hour of the calendar met:
  // the offset it gives holds for the whole hour, as every zone's changes fall on an
  // hour's start.
  class LocalTimes {
   public:
    void Read(std::string_view text, Entry& e) {
      // Many entries share a moment (packed together): the last one read is kept.
      if (text == std::string_view(last_, sizeof last_)) {
        e.modified = lastModified_;
        e.modifiedSeconds = lastSeconds_;
        return;
      }
      const auto field = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t k = at; k < at + n; ++k) {
          if (text[k] < '0' || text[k] > '9') return -1;
          v = v * 10 + (text[k] - '0');
        }
        return v;
      };
      const QDate date(field(0, 4), field(5, 2), field(8, 2));
      const QTime time(field(11, 2), field(14, 2), field(17, 2));
      if (!date.isValid() || !time.isValid() || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
          text[13] != ':' || text[16] != ':')
        return;
      const int64_t asUtc = (date.toJulianDay() - kJulianDayOf1970) * 86400 + time.msecsSinceStartOfDay() / 1000;
      const int64_t hour = asUtc - asUtc % 3600;
      auto found = offsets_.find(hour);
      if (found == offsets_.end()) {
        const QDateTime local(date, QTime(time.hour(), 0), Qt::LocalTime);
        if (!local.isValid()) return;
        found = offsets_.emplace(hour, static_cast<int>(hour - local.toSecsSinceEpoch())).first;
      }
      e.modified = QDateTime(date, time, Qt::OffsetFromUTC, found->second);
      e.modifiedSeconds = asUtc - found->second;
      std::memcpy(last_, text.data(), sizeof last_);
      lastModified_ = e.modified;
      lastSeconds_ = e.modifiedSeconds;
    }

   private:
    static constexpr int64_t kJulianDayOf1970 = 2440588;
    std::unordered_map<int64_t, int> offsets_;  // the local hour read as UTC: seconds ahead of UTC
    char last_[19] = {};  // the text of the last moment read (none yet: never matched)
    QDateTime lastModified_;
    int64_t lastSeconds_ = 0;
  };

  // Entries of `7za l -slt`: one block of "Key = value" lines per entry after the
  // "----------" line. A name with line breaks runs on over the lines after its "Path"
  // line up to the "Folder" line that follows it in every entry of a zip archive; it is
  // kept whole (and refused for its line break). The text comes in pieces that may end
  // anywhere; the whole lines of each are read at once, the rest waits for the next.
  class ListingReader {
   public:
    void Add(std::string_view piece) {
      if (rest_.empty()) {
        piece.remove_prefix(ReadLines(piece));
        rest_.assign(piece);
      } else {
        rest_.append(piece);
        rest_.erase(0, ReadLines(rest_));
      }
    }

    std::vector<Entry> Finish() {
      if (!rest_.empty()) {
        rest_ += '\n';
        ReadLines(rest_);
        rest_.clear();
      }
      FinishEntry();
      return std::move(entries_);
    }

   private:
    // Reads the whole lines of `text`; the length read.
    size_t ReadLines(std::string_view text) {
      const char* const begin = text.data();
      const char* const end = begin + text.size();
      const char* at = begin;
      while (at < end) {
        const char* const lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (!lineEnd) break;
        std::string_view line(at, static_cast<size_t>(lineEnd - at));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line(line);
        at = lineEnd + 1;
      }
      return static_cast<size_t>(at - begin);
    }

    void Line(std::string_view line) {
      if (!listed_) {
        // The archive's own block comes first; the entries follow the "----------" line
        // (never the first line).
        listed_ = !first_ && line.starts_with("----------");
        first_ = false;
        return;
      }
      if (inName_) {
        if (!line.starts_with("Folder = ")) {
          current_.stored += '\n';
          current_.stored += line;
          return;
        }
        inName_ = false;
      }
      if (line.empty()) {
        FinishEntry();
        return;
      }
      // The first " = " ends the key (no key holds "=").
      size_t eq = line.find('=');
      if (eq == std::string_view::npos) return;
      if (eq == 0 || eq + 1 >= line.size() || line[eq - 1] != ' ' || line[eq + 1] != ' ') {
        eq = line.find(" = ");
        if (eq == std::string_view::npos) return;
      } else {
        --eq;
      }
      const std::string_view key = line.substr(0, eq), value = line.substr(eq + 3);
      switch (key.size()) {
        case 4:
          if (key == "Path") {
            FinishEntry();
            current_.stored.assign(value);
            inEntry_ = inName_ = true;
          } else if (inEntry_ && key == "Size") {
            current_.size = Number(value);
          }
          break;
        case 6:
          if (inEntry_ && key == "Folder") current_.folder = value == "+";
          break;
        case 8:
          if (inEntry_ && key == "Modified" && value.size() >= 19) times_.Read(value.substr(0, 19), current_);
          break;
        case 10:
          if (inEntry_ && key == "Attributes") {
            // "D drwxr-xr-x", " lrwxrwxrwx": the Unix mode after the Windows letters.
            const size_t blank = value.find(' ');
            const std::string_view mode = blank == std::string::npos ? std::string_view() : value.substr(blank + 1);
            current_.link = !mode.empty() && mode[0] == 'l';
            if (!mode.empty() && mode[0] == 'd') current_.folder = true;
          }
          break;
        case 11:
          if (inEntry_ && key == "Packed Size") current_.packedSize = Number(value);
          break;
        default:
          break;
      }
    }

    void FinishEntry() {
      if (!inEntry_) return;
      current_.index = static_cast<long>(entries_.size());
      current_.name = InternalName(current_.stored);
      entries_.push_back(std::move(current_));
      current_ = Entry{};
      inEntry_ = inName_ = false;
    }

    std::vector<Entry> entries_;
    std::string rest_;  // the start of a line the next piece ends
    Entry current_;
    bool first_ = true, listed_ = false, inEntry_ = false, inName_ = false;
    LocalTimes times_;
  };

  static uint64_t Number(std::string_view digits) {
    uint64_t n = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') break;
      n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
  }

};

}  // namespace

std::unique_ptr<Archive> Archive::Create(Backend backend) {
  if (backend == Backend::SevenZip) return std::make_unique<SevenZipArchive>();
  return std::make_unique<ZipLibraryArchive>();
}

}  // namespace archive
