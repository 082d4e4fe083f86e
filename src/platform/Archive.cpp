#include "platform/Archive.h"

#include <zip.h>

#include <QFile>
#include <QUuid>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <unordered_map>

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Like.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/Process.h"
#include "platform/RuntimeError.h"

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

// The parts of a name between separators.
std::vector<std::string> Parts(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (IsSeparator(c)) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

void SetModified(const fs::path& native, const QDateTime& when) {
  if (!when.isValid()) return;
  QFile file(QString::fromStdString(native.string()));
  if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
    file.setFileTime(when, QFileDevice::FileModificationTime);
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
  if (IsSeparator(name.front())) return "its name is an absolute path";
  if (name.size() >= 2 && name[1] == ':') return "its name starts with a drive";
  std::vector<std::string> parts = Parts(name);
  if (entry.folder && parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (const std::string& part : parts) {
    std::string trimmed = part;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '.')) trimmed.pop_back();
    if (trimmed.empty() && !part.empty()) return "its name has a \"..\" part";
    if (!paths::IsPlainName(part)) return "its name has an empty or unusable part (\"" + part + "\")";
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

ExtractResult Archive::Extract(const std::vector<long>& indexes, const std::string& folder,
                               const ExtractOptions& options) {
  ExtractResult result;
  auto heard = [&](const Entry& e) { return !options.progress || options.progress(e); };
  if (!open_) {
    for (long i : indexes) result.failed.push_back({i, "", "no archive is open"});
    return result;
  }
  try {
    fileops::MakeFolder(folder);
  } catch (const RuntimeError& e) {
    for (long i : indexes)
      result.failed.push_back({i, (i >= 0 && i < EntryCount()) ? entries_[static_cast<size_t>(i)].name : "",
                               "the folder " + paths::DisplayText(folder) + " cannot be made: " + e.Description()});
    return result;
  }

  // First what is written where: refusals, folders and the questions, in entry order.
  std::vector<Job> jobs;
  std::set<std::string> planned;  // targets of this extraction, upper case
  bool replaceAll = options.replaceExisting;
  for (long i : indexes) {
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
    const fs::path native = paths::ToNative(target);
    std::error_code ec;
    if (e.folder) {
      fs::create_directories(native, ec);
      if (fs::is_directory(native, ec)) {
        ++result.written;
      } else {
        result.failed.push_back({i, e.name, "the folder " + paths::DisplayText(target) + " cannot be made"});
      }
      if (!heard(e)) { result.cancelled = true; return result; }
      continue;
    }
    if (fs::is_directory(native, ec)) {
      result.failed.push_back({i, e.name, "a folder " + paths::DisplayText(target) + " is in its place"});
      if (!heard(e)) { result.cancelled = true; return result; }
      continue;
    }
    const bool exists = planned.count(cp1252::Upper(target)) > 0 || fs::exists(fs::symlink_status(native, ec));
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
    planned.insert(cp1252::Upper(target));
    jobs.push_back({&e, target});
  }

  WriteFiles(folder, jobs, options, [&](size_t k, const std::string& reason) {
    const Job& job = jobs[k];
    if (reason.empty()) {
      ++result.written;
      result.writtenFiles.push_back(job.target);
      SetModified(paths::ToNative(job.target), job.entry->modified);
    } else {
      result.failed.push_back({job.entry->index, job.entry->name, reason});
    }
    if (heard(*job.entry)) return true;
    result.cancelled = true;
    return false;
  });
  if (options.cancelled && options.cancelled()) result.cancelled = true;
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
        if (st.valid & ZIP_STAT_MTIME) e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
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
  void WriteFiles(const std::string&, const std::vector<Job>& jobs, const ExtractOptions&,
                  const std::function<bool(size_t, const std::string&)>& done) override {
    std::vector<char> buffer(1 << 16);
    for (size_t k = 0; k < jobs.size(); ++k) {
      const Job& job = jobs[k];
      std::string reason;
      zip_file_t* in = zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(job.entry->index), 0);
      if (!in) {
        reason = zip_error_strerror(zip_get_error(zip_.get()));
      } else {
        const fs::path native = paths::ToNative(job.target);
        try {
          std::error_code ec;
          fs::create_directories(native.parent_path(), ec);
          fileops::ReplaceFile(native, [&](const fs::path& out) {
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            if (!file) throw RuntimeError(errnum::kPathFileAccess);
            for (;;) {
              const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
              if (got < 0) throw RuntimeError(errnum::kPathFileAccess, zip_error_strerror(zip_file_get_error(in)));
              if (got == 0) break;
              file.write(buffer.data(), got);
            }
            file.close();
            if (!file) throw RuntimeError(errnum::kPathFileAccess);
          });
        } catch (const RuntimeError& e) {
          reason = e.Description();
        }
        zip_fclose(in);
      }
      if (!done(k, reason)) return;
    }
  }

 private:
  std::unique_ptr<zip_t, ZipCloser> zip_;
};

// ---- 7-Zip ------------------------------------------------------------------------------------

// 7-Zip reads and writes names in UTF-8 whatever the user's locale.
const std::vector<std::pair<std::string, std::string>> kUtf8Locale{{"LC_ALL", "C.UTF-8"}};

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
  bool Open(const std::string& path, std::string& reason) override {
    Close();
    if (!fs::is_regular_file(paths::ToNative(path))) {
      reason = "the file does not exist";
      return false;
    }
    const std::string listing = WorkFile(paths::FolderOf(path), "list");
    process::Options options{.letEventsRun = false, .captureOutput = true, .environment = kUtf8Locale};
    options.outputFile = listing;
    const process::RunResult r =
        process::Run("7za l -slt -scsUTF-8 " + Quoted(path), options);
    std::string text;
    if (const auto bytes = fileops::ReadFileBytes(listing)) text = *bytes;
    fileops::DeleteFile(listing);
    if (!r.started || r.exitCode != 0) {
      reason = Reason(r, "7-Zip could not read it (exit code " + std::to_string(r.exitCode) + ")");
      return false;
    }
    SetListing(path, Parse(text));
    return true;
  }

  void Close() override { ClearListing(); }

 protected:
  void WriteFiles(const std::string& base, const std::vector<Job>& jobs, const ExtractOptions& options,
                  const std::function<bool(size_t, const std::string&)>& done) override {
    if (jobs.empty()) return;
    // 7-Zip writes the chosen entries into a staging folder of its own in the target
    // folder; each is then moved into place from there.
    const std::string staging = WorkFile(base, "out");
    const std::string names = WorkFile(base, "names");
    std::error_code ec;
    auto fail = [&](const std::string& reason) {
      for (size_t k = 0; k < jobs.size(); ++k)
        if (!done(k, reason)) break;
    };
    // Whole archives are taken with the rest left out; a few entries by name.
    std::set<long> wanted;
    for (const Job& j : jobs) wanted.insert(j.entry->index);
    const bool most = wanted.size() * 2 > static_cast<size_t>(EntryCount());
    {
      std::ofstream list(paths::ToNative(names), std::ios::binary | std::ios::trunc);
      // The names left out (most entries) or the names taken (a few).
      for (const Entry& e : Entries())
        if (!e.folder && (wanted.count(e.index) > 0) != most) list << e.stored << "\n";
      if (!list) {
        fail("its list of names cannot be written beside " + paths::DisplayText(base));
        return;
      }
    }
    process::Options run{.letEventsRun = false, .cancelled = options.cancelled, .captureOutput = true,
                         .environment = kUtf8Locale};
    const std::string line = "7za x -y -spd -scsUTF-8 " + Quoted("-o" + staging) + " " + Quoted(Path()) + " " +
                             Quoted((most ? "-x@" : "-i@") + names);
    const process::RunResult r = process::Run(line, run);
    fileops::DeleteFile(names);
    const fs::path stagingNative = paths::ToNative(staging);
    if (!r.started || r.cancelled) {
      fail(Reason(r, "7-Zip did not run"));
    } else {
      const std::string problem = r.exitCode == 0 ? "" : Reason(r, "7-Zip reported an error");
      for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& job = jobs[k];
        // 7-Zip on Linux splits names at "/" only; on Windows at "\" too.
        fs::path staged = stagingNative / fs::path(job.entry->stored);
        if (!fs::exists(fs::symlink_status(staged, ec))) {
          std::string alt = job.entry->stored;
          std::replace(alt.begin(), alt.end(), '\\', '/');
          staged = stagingNative / fs::path(alt);
        }
        std::string reason;
        if (!fs::is_regular_file(fs::symlink_status(staged, ec))) {
          reason = problem.empty() ? "7-Zip did not write it" : problem;
        } else {
          const fs::path native = paths::ToNative(job.target);
          fs::create_directories(native.parent_path(), ec);
          try {
            fileops::ReplaceFile(native, [&](const fs::path& out) {
              std::error_code moveError;
              fs::rename(staged, out, moveError);
              if (moveError) {
                fs::copy_file(staged, out, fs::copy_options::overwrite_existing, moveError);
                if (moveError) throw RuntimeError(errnum::kPathFileAccess, moveError.message());
              }
            });
          } catch (const RuntimeError& e) {
            reason = e.Description();
          }
        }
        if (!done(k, reason)) break;
      }
    }
    fs::remove_all(stagingNative, ec);
  }

 private:
  // A private work file or folder name beside the targets (never a user's name).
  static std::string WorkFile(const std::string& folder, const std::string& what) {
    return paths::Join(folder, ".veldane-7za-" + what + "-" +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
  }

  // Entries of `7za l -slt`: one block of "Key = value" lines per entry after the
  // "----------" line.
  static std::vector<Entry> Parse(const std::string& text) {
    std::vector<Entry> entries;
    size_t pos = text.find("\n----------");
    if (pos == std::string::npos) return entries;
    pos = text.find('\n', pos + 1);
    Entry current;
    bool inEntry = false;
    auto finish = [&] {
      if (!inEntry) return;
      current.index = static_cast<long>(entries.size());
      current.name = InternalName(current.stored);
      entries.push_back(std::move(current));
      current = Entry{};
      inEntry = false;
    };
    while (pos != std::string::npos && pos < text.size()) {
      const size_t start = pos + 1;
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pos = end < text.size() ? end : std::string::npos;
      const size_t eq = line.find(" = ");
      if (line.empty() || eq == std::string::npos) {
        if (line.empty()) finish();
        continue;
      }
      const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
      if (key == "Path") {
        finish();
        current.stored = value;
        inEntry = true;
      } else if (!inEntry) {
        continue;
      } else if (key == "Folder") {
        current.folder = value == "+";
      } else if (key == "Size") {
        current.size = std::strtoull(value.c_str(), nullptr, 10);
      } else if (key == "Packed Size") {
        current.packedSize = std::strtoull(value.c_str(), nullptr, 10);
      } else if (key == "Modified" && value.size() >= 19) {
        current.modified = QDateTime::fromString(QString::fromStdString(value.substr(0, 19)), "yyyy-MM-dd HH:mm:ss");
      } else if (key == "Attributes") {
        // "D drwxr-xr-x", " lrwxrwxrwx": the Unix mode after the Windows letters.
        const size_t blank = value.find(' ');
        const std::string mode = blank == std::string::npos ? "" : value.substr(blank + 1);
        current.link = !mode.empty() && mode[0] == 'l';
        if (!mode.empty() && mode[0] == 'd') current.folder = true;
      }
    }
    finish();
    return entries;
  }
};

}  // namespace

std::unique_ptr<Archive> Archive::Create(Backend backend) {
  if (backend == Backend::SevenZip) return std::make_unique<SevenZipArchive>();
  return std::make_unique<ZipLibraryArchive>();
}

}  // namespace archive
