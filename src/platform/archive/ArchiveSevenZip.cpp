#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/archive/ArchiveBackends.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/archive/SevenZipListing.h"
#include "platform/StagedTree.h"

namespace fs = std::filesystem;

namespace archive {

namespace {

// ---- 7-Zip: the installed command line, listing and extracting into a staging folder ----
//
// An extraction is one run on the caller's thread: the entries are planned (Archive.cpp:
// refusals, places, the questions), then 7-Zip writes the planned ones into a private
// staging folder in the target (in the extraction's work folder, StagedTree.h), then each
// is put in its place from there. A stop is asked while 7-Zip runs (it is ended) and
// between the steps; what is left in the work folder after a stop is removed on the
// shared pool, so the stop is answered at once (Close, the next extraction and the
// reader's end wait for that removal). 7-Zip ends with the program (Process.h), and what
// a run that was killed left is removed by the next run that writes in that folder.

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

// The error lines of 7-Zip's text, for a message.
std::string Reason(const process::RunResult& r, const std::string& fallback) {
  if (!r.started) return "7-Zip (7za) is not installed";
  if (r.cancelled) return kCancelledReason;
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

// What `7za x` said (its last 64 KB, as the program's 1252 text): each file it reported
// an error for ("ERROR: CRC Failed : Assets/a.bin"), by the name it gave, with its
// reason. 7-Zip ends with the number of files it reported ("Sub items Errors: 2"): when
// fewer were read (a text cut at its start), not every file in error is known.
class ExtractionOutput {
 public:
  explicit ExtractionOutput(std::string_view text = {}) {
    size_t start = 0;
    for (size_t end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      Line(text.substr(start, end - start));
    }
  }

  // The files named in an error (their names in 1252), each with 7-Zip's reason.
  const std::unordered_map<std::string, std::string>& FileErrors() const { return fileErrors_; }
  // Whether 7-Zip counted more files in error than it named here.
  bool SomeUnnamed() const { return counted_ > fileErrors_.size(); }
  // The system's error number that ended 7-Zip ("System ERROR:", then "errno=28 : No
  // space left on device" on a full disk), 0 for none: the file it was writing then is
  // short, and it wrote none after it.
  int SystemError() const { return systemError_; }

 private:
  void Line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) return;
    // Its reasons never hold " : "; the name follows the first one.
    constexpr std::string_view kError = "ERROR: ", kCount = "Sub items Errors: ";
    if (line.starts_with(kError)) {
      const size_t cut = line.find(" : ", kError.size());
      if (cut != std::string_view::npos) {
        fileErrors_.emplace(std::string(line.substr(cut + 3)), std::string(line.substr(kError.size(), cut - kError.size())));
        return;
      }
    }
    if (line.starts_with(kCount)) counted_ = std::max<size_t>(counted_, ListedNumber(line.substr(kCount.size())));
    constexpr std::string_view kSystem = "System ERROR:", kErrno = "errno=";
    if (afterSystemError_ && line.starts_with(kErrno))
      systemError_ = static_cast<int>(std::min<uint64_t>(ListedNumber(line.substr(kErrno.size())), 4095));
    afterSystemError_ = line == kSystem;
  }

  std::unordered_map<std::string, std::string> fileErrors_;
  size_t counted_ = 0;
  int systemError_ = 0;
  bool afterSystemError_ = false;
};

// The number of entries the end record of the zip file at `native` gives, at most one
// for each 46 bytes of the file (the least a central directory entry takes); 0 when it
// has no such record (or one of the 64-bit form).
size_t EntriesInEndRecord(const fs::path& native) {
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  std::string tail;
  if (::fstat(fd, &st) == 0 && st.st_size >= 22) {
    tail.resize(static_cast<size_t>(std::min<off_t>(st.st_size, 22 + 65535)));
    if (::pread(fd, tail.data(), tail.size(), st.st_size - static_cast<off_t>(tail.size())) !=
        static_cast<ssize_t>(tail.size()))
      tail.clear();
  }
  ::close(fd);
  for (size_t at = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; at-- > 0;) {
    if (tail.compare(at, 4, "PK\x05\x06") != 0) continue;
    const auto* p = reinterpret_cast<const unsigned char*>(tail.data() + at);
    const size_t count = p[10] | (p[11] << 8);
    return count == 0xFFFF ? 0 : std::min(count, static_cast<size_t>(st.st_size / 46));
  }
  return 0;
}

// One run of 7-Zip into a staging folder.
struct Run {
  process::RunResult result;
  ExtractionOutput said;
  std::string problem;  // why it could not start
};

class SevenZipArchive : public Archive {
 public:
  ~SevenZipArchive() override { leftovers_.WaitForAll(); }

  bool Open(const std::string& path, std::string& reason) override {
    Close();
    if (!fs::is_regular_file(paths::ToNative(path))) {
      reason = "the file does not exist";
      return false;
    }
    // The listing is read as 7-Zip writes it, each piece parsed while it writes the next.
    ListingReader reader;
    reader.Reserve(EntriesInEndRecord(paths::ToNative(path)));
    process::Options options{.letEventsRun = false, .captureOutput = true, .environment = kSevenZipEnvironment};
    options.outputPieces = [&reader](std::string_view piece) { reader.Add(piece); };
    const process::RunResult r = process::Run("7za l -slt -scsUTF-8 " + Quoted(path), options);
    if (!r.started || r.exitCode != 0) {
      reason = Reason(r, "7-Zip could not read it (exit code " + std::to_string(r.exitCode) + ")");
      return false;
    }
    std::vector<Entry> entries = reader.Finish();
    // 7-Zip reads other kinds too (7z, tar …); an archive here is a zip file, as the
    // library reads it.
    if (!reader.Type().empty() && reader.Type() != "zip") {
      reason = "Not a zip archive (7-Zip reads it as a " + reader.Type() + " archive)";
      return false;
    }
    TakeControlCharacters(paths::ToNative(path), entries);
    SetListing(path, std::move(entries));
    return true;
  }

  void Close() override {
    leftovers_.WaitForAll();
    ClearListing();
  }

 protected:
  // 7-Zip writes the planned entries into a staging folder of its own in the target
  // folder; each is then moved into place from there.
  void WriteFiles(const std::string& base, const std::vector<Job>& jobs, const ExtractOptions& options,
                  const std::function<bool(size_t, const std::string&)>& done) override {
    if (jobs.empty()) return;
    leftovers_.WaitForAll();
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
    staged::WorkFolder work = staged::WorkFolder::In(paths::ToNative(base));
    if (!work.Made()) {
      const int why = errno;
      fail("its work folder cannot be made in " + paths::DisplayText(base) + ": " + ErrnoText(why));
      return;
    }
    const Run run = RunInto(base, work, wanted, wantedCount, options.cancelled);
    bool stopped = run.result.cancelled;
    if (!run.problem.empty()) {
      fail(run.problem);
    } else if (!run.result.started || run.result.cancelled) {
      fail(Reason(run.result, "7-Zip did not run"));
    } else {
      stopped = PlaceStaged(work.Out(), jobs, run, options, done);
    }
    leftovers_.Remove(std::move(work), stopped);
  }

 private:
  // Puts each staged file of `jobs` in its place, reporting each to `done`; true when
  // the run was stopped. A file 7-Zip reported an error for, or one that is not as the
  // listing gives it, is not placed.
  bool PlaceStaged(const fs::path& staging, const std::vector<Job>& jobs, const Run& run, const ExtractOptions& options,
                   const std::function<bool(size_t, const std::string&)>& done) {
    const std::function<bool()> stopped = [&options] { return options.cancelled && options.cancelled(); };
    // Each step through every file asks for a stop every few hundred files.
    staged::FileStops stops(stopped);
    const std::function<bool()> eachFile = stops.EachFile();
    const auto stop = [&] {
      if (!jobs.empty()) done(0, kCancelledReason);
      return true;
    };
    if (stops.Ask()) return stop();
    // Where 7-Zip put each file, and why it may not be placed (empty: it may).
    std::vector<std::string> staged(jobs.size());
    std::vector<std::string> reasons(jobs.size());
    std::vector<std::string_view> targets(jobs.size());
    for (size_t k = 0; k < jobs.size(); ++k) {
      if (stops.Passed()) return stop();
      staged[k] = NativeChild(staging, jobs[k].entry->stored);
      targets[k] = jobs[k].native;
    }
    if (!TakeErrors(jobs, run, reasons, stops)) return stop();
    std::vector<struct stat> status(jobs.size());
    std::vector<char> there(jobs.size(), 0), known(jobs.size(), 0);
    // The staged trees of the new folders are read whole, with the status of their
    // files; the other files are asked about one by one.
    staged::NewFolders fresh(staging.native(), targets, staged);
    if (!fresh.Find(eachFile) || !fresh.Survey(status, there, known, stopped) ||
        !staged::StatusOfStaged(staged, status, there, known, stopped, eachFile))
      return stop();
    // A system error (a full disk) is told in the system's words, as the library
    // back-end tells it, for the file it cut short and those it did not write.
    const int systemError = run.said.SystemError();
    const std::string problem = systemError != 0       ? ErrnoText(systemError)
                                : run.result.exitCode == 0 ? ""
                                                           : Reason(run.result, "7-Zip reported an error");
    for (size_t k = 0; k < jobs.size(); ++k) {
      if (stops.Passed()) return stop();
      const Job& job = jobs[k];
      struct stat& st = status[k];
      // 7-Zip on Linux splits names at "/" only; on Windows at "\" too.
      if (!there[k] && !known[k] && job.entry->stored.find('\\') != std::string::npos) {
        std::string alt = job.entry->stored;
        std::replace(alt.begin(), alt.end(), '\\', '/');
        staged[k] = NativeChild(staging, alt);
        there[k] = ::lstat(staged[k].c_str(), &st) == 0;
      }
      if (!there[k]) st = {};
      if (!reasons[k].empty()) continue;
      if (!S_ISREG(st.st_mode)) {
        reasons[k] = problem.empty() ? "7-Zip did not write it" : problem;
      } else if (systemError != 0 && static_cast<uint64_t>(st.st_size) < job.entry->size) {
        reasons[k] = problem;
      } else if (static_cast<uint64_t>(st.st_size) != job.entry->size) {
        reasons[k] = static_cast<uint64_t>(st.st_size) > job.entry->size
                         ? "it holds more than the " + std::to_string(job.entry->size) + " bytes its listing gives"
                         : "7-Zip wrote " + std::to_string(st.st_size) + " of the " + std::to_string(job.entry->size) +
                               " bytes its listing gives";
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
        // The files a folder's move placed that are not taken back are named as written.
        for (const size_t j : fresh.AfterStop(k, reasons)) done(j, {});
        return true;
      }
    }
    return false;
  }

  // The reasons 7-Zip gave for files it reported errors for, in `reasons`. A file error
  // that names none of the files asked for (a name 7-Zip shows otherwise), or one it
  // counted and did not name, leaves no file to be trusted: every file then fails.
  // False when stopped.
  static bool TakeErrors(const std::vector<Job>& jobs, const Run& run, std::vector<std::string>& reasons,
                         staged::FileStops& stops) {
    const auto& errors = run.said.FileErrors();
    if (run.said.SomeUnnamed()) {
      for (std::string& reason : reasons) reason = "7-Zip reported errors for files it did not all name";
      return true;
    }
    if (errors.empty()) return true;
    std::unordered_set<std::string_view> claimed;
    for (size_t k = 0; k < jobs.size(); ++k) {
      if (stops.Passed()) return false;
      const std::string stored = cp1252::FromUtf8(jobs[k].entry->stored);
      auto found = errors.find(stored);
      if (found == errors.end() && stored.find('\\') != std::string::npos) {
        std::string alt = stored;
        std::replace(alt.begin(), alt.end(), '\\', '/');
        found = errors.find(alt);
      }
      if (found == errors.end()) continue;
      reasons[k] = "7-Zip reported \"" + found->second + "\" for it";
      claimed.insert(found->first);
    }
    for (const auto& [name, why] : errors) {
      if (claimed.count(name)) continue;
      for (std::string& reason : reasons)
        if (reason.empty()) reason = "7-Zip reported \"" + why + "\" for " + name;
      return true;
    }
    return true;
  }

  // Runs 7-Zip on the entries marked in `wanted` (`count` of them) into the work
  // folder's staging folder, through a list of names written in the work folder,
  // reading what it says as it runs.
  Run RunInto(const std::string& base, const staged::WorkFolder& work, const std::vector<char>& wanted, size_t count,
              const std::function<bool()>& cancelled) const {
    Run run;
    const std::string names = paths::ToInternal(work.Names()), staging = paths::ToInternal(work.Out());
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
        run.problem = "its list of names cannot be written beside " + paths::DisplayText(base);
        list.close();
        fileops::DeleteFile(names);
        return run;
      }
    }
    // Its messages come on its output with the rest (-bse1), kept; it shows no progress
    // (-bsp0), so what it says is its errors and its summary.
    const process::Options options{.letEventsRun = false, .cancelled = cancelled, .captureOutput = true,
                                   .environment = kSevenZipEnvironment};
    std::string line = "7za x -y -spd -bse1 -bsp0 -scsUTF-8 " + Quoted("-o" + staging) + " " + Quoted(Path()) + " " +
                       Quoted((most ? "-x@" : "-i@") + names);
    for (const std::string& name : blankEnded) line += " " + Quoted((most ? "-x!" : "-i!") + name);
    run.result = process::Run(line, options);
    run.said = ExtractionOutput(run.result.output);
    fileops::DeleteFile(names);
    return run;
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

  staged::Leftovers leftovers_;
};

}  // namespace

std::unique_ptr<Archive> MakeSevenZipArchive() { return std::make_unique<SevenZipArchive>(); }

}  // namespace archive
