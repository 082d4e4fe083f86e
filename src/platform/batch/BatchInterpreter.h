#pragma once
// The interpreter of the batch runner (platform/BatchRunner.h), shared by the files that
// hold its commands: the lines and calls (BatchLines.cpp), the loops (BatchLoops.cpp), the
// folder and attribute commands (BatchFolderCommands.cpp) and the copies
// (BatchCopyCommands.cpp). Only those files include it.
#include "platform/batch/BatchRunner.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/batch/Process.h"
#include "platform/FileOps.h"
#include "platform/FileCopy.h"
#include "platform/FolderListing.h"
#include "platform/FolderNames.h"
#include "platform/HeldFolder.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"

extern char** environ;

namespace fs = std::filesystem;

namespace batch::detail {

constexpr int kMaxNesting = 32;

// What the outermost run and every run nested in it (a call, or a program line that is
// itself a batch run) may spend together; set when the outermost run starts.
struct Budget {
  long calls = 0, lines = 0;
  long maxCalls = 0, maxLines = 0;
  int timeLimitMs = 0;
  std::chrono::steady_clock::time_point start;
  std::string spent;  // why the run stopped; empty while it may go on
  bool reported = false;
};
inline thread_local Budget gBudget;

// ---- text helpers ---------------------------------------------------------------------

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a text is empty or blanks only.
inline bool AllBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

inline std::string TrimLeft(std::string_view s) {
  size_t a = 0;
  while (a < s.size() && IsBlank(s[a])) ++a;
  return std::string(s.substr(a));
}

inline std::string TrimBlanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// Native names are UTF-8; most are plain ASCII and need no conversion.
inline std::string NameFromNative(const std::string& native) { return fileops::NameFromNative(native); }
inline std::string NativeFromName(const std::string& name) {
  for (unsigned char c : name)
    if (c >= 0x80) return cp1252::ToUtf8(name);
  return name;
}

inline bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The name a copy gets from a destination mask ("*.*", "*", "Name*", "*.bak"), as the
// interpreter builds it: literal characters replace, "?" keeps one character, "*" keeps
// the rest up to the mask's next literal character.
inline std::string ApplyMask(const std::string& source, const std::string& mask) {
  if (mask == "*" || mask == "*.*") return source;
  std::string out;
  size_t s = 0;
  for (size_t m = 0; m < mask.size(); ++m) {
    const char c = mask[m];
    if (c == '*') {
      if (m + 1 >= mask.size()) {
        out += source.substr(std::min(s, source.size()));
        s = source.size();
      } else {
        const size_t stop = source.rfind(mask[m + 1]);
        const size_t end = stop == std::string::npos || stop < s ? source.size() : stop;
        out += source.substr(std::min(s, source.size()), end - std::min(s, end));
        s = end;
      }
    } else if (c == '?') {
      if (s < source.size() && source[s] != '.') out.push_back(source[s++]);
    } else if (c == '.') {
      while (s < source.size() && source[s] != '.') ++s;
      if (s < source.size()) ++s;
      out.push_back('.');
    } else {
      out.push_back(c);
      if (s < source.size()) ++s;
    }
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// ---- arguments ------------------------------------------------------------------------

struct Arg {
  std::string text;   // quotes removed
  bool isSwitch = false;
  bool quoted = false;
};

// Splits the arguments of a command: blanks separate, double quotes group, and outside
// quotes a "/" starts a switch ("/s/y" gives two, as does "\"x\"/s").
inline std::vector<Arg> SplitArgs(std::string_view s) {
  std::vector<Arg> args;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size()) break;
    Arg a;
    if (s[i] == '/') {
      a.isSwitch = true;
      const size_t from = ++i;
      while (i < s.size() && !IsBlank(s[i]) && s[i] != '/' && s[i] != '"') ++i;
      a.text.assign(s.substr(from, i - from));
      args.push_back(std::move(a));
      continue;
    }
    // Taken in runs up to the next quote: a quoted path is one run.
    bool inQuote = false;
    while (i < s.size()) {
      if (s[i] == '"') {
        inQuote = !inQuote;
        a.quoted = true;
        ++i;
        continue;
      }
      const size_t from = i;
      if (inQuote) {
        i = std::min(s.find('"', i), s.size());
      } else {
        while (i < s.size() && !IsBlank(s[i]) && s[i] != '/' && s[i] != '"') ++i;
      }
      a.text.append(s.substr(from, i - from));
      if (!inQuote && i < s.size() && s[i] != '"') break;
    }
    args.push_back(std::move(a));
  }
  return args;
}

// ---- the interpreter ------------------------------------------------------------------

class Interpreter {
 public:
  // A question for the user through the caller's callback; without one the answer is No.
  int Ask(const std::string& prompt, int style) const {
    return options_.ask ? options_.ask(prompt, style) : ui::vbNo;
  }

  Interpreter(const Options& options, Result& result) : options_(options), result_(result) {
    for (char** e = environ; e && *e; ++e) {
      const std::string kv = cp1252::FromUtf8(*e);
      const size_t eq = kv.find('=');
      if (eq != std::string::npos && eq > 0) env_[cp1252::Lower(kv.substr(0, eq))] = kv.substr(eq + 1);
    }
    std::string start = options.workingFolder;
    if (start.empty()) {
      std::error_code ec;
      start = paths::ToInternal(fs::current_path(ec));
    }
    cwd_ = Normalize(start);
    for (const std::string& folder : options.changeableFolders.empty() ? std::vector<std::string>{cwd_}
                                                                        : options.changeableFolders) {
      std::error_code ec;
      const fs::path resolved = fs::weakly_canonical(Native(Normalize(folder)), ec);
      if (!ec && !resolved.empty() && resolved != resolved.root_path()) trees_.push_back(resolved);
    }
  }

  // Runs one batch file; false when it could not be read.
  bool RunFile(const std::string& internalPath, const std::vector<std::string>& args, int depth) {
    const std::optional<std::string> bytes = fileops::ReadFileBytes(Absolute(internalPath));
    if (!bytes) return false;
    RunText(*bytes, internalPath, args, depth);
    return true;
  }

  // Runs the lines of `text` as the batch file `path` would run them.
  void RunText(const std::string& text, const std::string& path, const std::vector<std::string>& args, int depth);

  // The caller asked the run to end (checked after each line and each loop turn).
  bool Stopped() const {
    if (!result_.stopped && options_.stopped && options_.stopped()) result_.stopped = true;
    return result_.stopped;
  }

  int ErrorLevel() const { return errorLevel_; }
  // A line run as a run of its own starts with ERRORLEVEL 0.
  void ClearErrorLevel() { errorLevel_ = 0; }

  // Counts one line (or one call) against the run's budget; false, with the reason
  // reported once, when the budget is spent and the run must stop.
  bool Spend(const std::string& line, bool call);

  void LetEventsRun() const {
    if (options_.letEventsRun) options_.letEventsRun();
  }

 private:
  struct Frame {
    std::string path;
    std::vector<std::string> args;
  };

  struct Redirect {
    std::string target;  // as written
    bool append = false;
  };

  // Where a command's output goes. `outMade`: the line's ">" file was made before a
  // program started writing into it.
  struct Streams {
    std::string out, err;
    bool outMade = false;
  };

  // ---- paths ----

  char CurrentDrive() const { return cwd_.empty() ? 'Z' : cwd_[0]; }

  // True when `path` is already what Normalize makes of it: a drive letter in capitals,
  // then names each after one "\", none empty, "." or "..", and none ending in "." or a
  // blank (whose meaning needs a look at the disk). Every path Normalize has made is so,
  // and a long list of copy lines names such paths over and over.
  static bool IsNormal(std::string_view path) {
    if (path.size() < 3 || path[0] < 'A' || path[0] > 'Z' || path[1] != ':' || path[2] != '\\') return false;
    if (path.size() == 3) return true;  // "D:\"
    if (path.find('/', 3) != std::string_view::npos) return false;
    size_t start = 3;
    for (;;) {
      const size_t separator = path.find('\\', start);
      const size_t end = separator == std::string_view::npos ? path.size() : separator;
      // (A name ending in "." is also "." or "..".)
      if (end == start || path[end - 1] == '.' || path[end - 1] == ' ') return false;
      if (separator == std::string_view::npos) return true;
      start = separator + 1;
    }
  }

  // "D:\a\..\b\" -> "D:\b"; the root stays "D:\".
  static std::string Normalize(const std::string& path) {
    if (IsNormal(path)) return path;
    // A folder written with its closing "\" ("D:\a\b\") is the folder.
    if (path.size() > 4 && path.back() == '\\' && IsNormal(std::string_view(path).substr(0, path.size() - 1)))
      return path.substr(0, path.size() - 1);
    std::string drive = "Z:";
    std::string rest = path;
    if (path.size() >= 2 && path[1] == ':') {
      drive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) + ":";
      rest = path.substr(2);
    }
    std::vector<std::string> parts;
    std::string cur;
    auto flush = [&] {
      if (cur.empty() || cur == ".") {
      } else if (cur == "..") {
        if (!parts.empty()) parts.pop_back();
      } else {
        // Trailing dots and blanks of a name mean nothing to Windows; in a wildcard mask
        // a final "." means "no extension" and stays. A name that exists here as written,
        // dots and all, is that entry.
        if (!HasWildcard(cur) && (cur.back() == '.' || cur.back() == ' ')) {
          std::string asWritten = drive + "\\";
          for (const std::string& part : parts) asWritten += part + "\\";
          asWritten += cur;
          std::error_code ec;
          if (!fs::exists(fs::symlink_status(paths::ToNative(asWritten), ec)))
            while (!cur.empty() && (cur.back() == '.' || cur.back() == ' ')) cur.pop_back();
        }
        if (!cur.empty()) parts.push_back(cur);
      }
      cur.clear();
    };
    for (char c : rest) {
      if (c == '\\' || c == '/') flush();
      else cur.push_back(c);
    }
    flush();
    std::string out = drive + "\\";
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k) out += "\\";
      out += parts[k];
    }
    return out;
  }

  // Absolute internal path of a path written in the batch file.
  std::string Absolute(const std::string& written) const {
    std::string p = written;
    if (p.size() >= 2 && p[1] == ':') {
      const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
      std::string rest = p.substr(2);
      if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) return Normalize(p);
      std::string base;
      if (drive == CurrentDrive()) base = cwd_;
      else if (auto it = driveCwd_.find(drive); it != driveCwd_.end()) base = it->second;
      else base = std::string(1, drive) + ":\\";
      return Normalize(base + "\\" + rest);
    }
    if (!p.empty() && (p[0] == '\\' || p[0] == '/')) return Normalize(std::string(1, CurrentDrive()) + ":" + p);
    return Normalize(cwd_ + "\\" + p);
  }

  static fs::path Native(const std::string& internal) { return paths::ToNative(internal); }

  // A drive's root folder ("D:\"), whatever way the line wrote it.
  static bool IsDriveRoot(const std::string& absolute) {
    return (IsNormal(absolute) ? absolute.size() : Normalize(absolute).size()) <= 3;
  }
  // The folder of a path Normalize has made, as Normalize makes it.
  static std::string FolderOfNormal(const std::string& normal) {
    std::string folder = paths::FolderOf(normal);
    return IsNormal(folder) ? folder : Normalize(folder + "\\");
  }

  // What a path leads to (links followed): its device, node and time of birth where the
  // system keeps one; nothing when it leads nowhere.
  struct Identity {
    uint64_t device = 0, node = 0;
    int64_t bornSeconds = 0;
    uint32_t bornNanoseconds = 0;
    bool folder = false;
    bool operator==(const Identity&) const = default;
  };
  // (`changed`, when asked: its time of last change, as paths::StampOfFolder gives it.)
  static std::optional<Identity> IdentityOf(const fs::path& native, paths::FolderStamp* changed = nullptr) {
    struct statx st {};
    const unsigned mask = STATX_TYPE | STATX_INO | STATX_BTIME | (changed ? STATX_MTIME : 0u);
    if (::statx(AT_FDCWD, native.c_str(), AT_STATX_SYNC_AS_STAT, mask, &st) != 0) return std::nullopt;
    Identity id{(static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor, st.stx_ino};
    id.folder = (st.stx_mask & STATX_TYPE) && S_ISDIR(st.stx_mode);
    if (st.stx_mask & STATX_BTIME) {
      id.bornSeconds = st.stx_btime.tv_sec;
      id.bornNanoseconds = st.stx_btime.tv_nsec;
    }
    if (changed)
      *changed = (st.stx_mask & STATX_MTIME) ? paths::FolderStamp{st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec}
                                             : paths::FolderStamp{};
    return id;
  }
  // Whether a command may delete or change `absolute` (the path itself with `followLast`,
  // else the entry named in its folder, a link itself): not a drive's root, and inside
  // the run's tree once links are followed. Empty when it may, else why not. Each line
  // asks again: a folder moved out of the tree with a link left in its place leads to
  // the same folder as before, now outside.
  std::string Unchangeable(const std::string& absolute, bool followLast) const;
  // The same for a path whose native form is known; `folder` (when asked, with
  // `followLast`) tells whether the path was found to lead to a folder. `seen`: what the
  // caller has just found the path to lead to, when it has looked.
  std::string Unchangeable(const fs::path& native, bool followLast, bool* folder = nullptr,
                           const std::optional<Identity>* seen = nullptr) const;
  std::string ResolvedUnchangeable(const fs::path& native, bool followLast) const;

  // A name that came out empty (an unset variable in quotes) names no file: the
  // interpreter refuses the line instead of taking the current folder.
  bool RefuseEmptyNames(const std::vector<std::string>& names, Streams& s) {
    for (const std::string& n : names)
      if (AllBlank(n)) {
        s.err += "The filename, directory name, or volume label syntax is incorrect.\r\n";
        errorLevel_ = 1;
        return true;
      }
    return false;
  }

  static bool IsDir(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  // paths::AsWritten of a folder, remembered for the next line: a long list of copy lines
  // names the same source and destination folders line after line. (`slot`: which of the
  // line's folders, so the two do not push each other out.)
  const fs::path& WrittenFolder(const std::string& internal, size_t slot) {
    auto& [text, native] = written_[slot];
    if (native.empty() || text != internal) {
      native = paths::AsWritten(internal);
      text = internal;
    }
    return native;
  }
  // Whether the folder `inner` is `outer` or lies below it, both as Normalize gives them,
  // without regard to case.
  static bool InFolderNoCase(std::string_view inner, std::string_view outer) {
    if (inner.size() < outer.size() || !cp1252::EqualsNoCase(inner.substr(0, outer.size()), outer)) return false;
    return inner.size() == outer.size() || outer.ends_with('\\') || inner[outer.size()] == '\\';
  }
  // Whether an absolute path names a folder (links followed), its names in any case: as
  // written first, else the last name looked up in the cached listing of its folder as
  // written, else name by name.
  static bool IsFolderInAnyCase(const std::string& absolute) {
    const fs::path written = paths::AsWritten(absolute);
    struct stat st;
    if (::stat(written.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno == ENOENT && written.has_parent_path()) {
      const std::optional<std::string> found =
          paths::NameInReadableFolder(written.parent_path(), paths::NameOf(absolute));
      if (found) return !found->empty() && IsDir(written.parent_path() / *found);
    }
    return IsDir(Native(absolute));
  }
  static bool IsFile(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  struct Entry {
    std::string name;    // 1252
    fs::path native;     // full native path
    bool dir = false;
    bool link = false;   // a symbolic link (to a folder when `dir`)
  };

  // Entries of a folder whose names match `mask` (exact names also when hidden). A name
  // without wildcards names one entry: the one of exactly that name when there is one,
  // else the first that differs only in case.
  static std::vector<Entry> List(const fs::path& folder, const std::string& mask) {
    return Matching(folder, Read(folder), mask);
  }

  // An entry as the folder's listing gives it; its full path is made only for the
  // entries a command takes.
  struct Listed {
    std::string name;        // 1252
    std::string nativeName;  // as on disk
    bool dir = false;
    bool link = false;
  };

  // Every entry of a folder ("." and ".." left out), with whether it is a folder (a link
  // followed) and whether it is a link.
  static std::vector<Listed> Read(const fs::path& folder) {
    std::vector<Listed> all;
    fileops::FolderListing listing(folder.string());
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      const std::string_view nativeName(n);
      if (nativeName == "." || nativeName == "..") continue;
      Listed e{NameFromNative(std::string(nativeName)), std::string(nativeName)};
      if (kind == fileops::EntryKind::Unknown) {
        struct stat st;
        if (::lstat((folder / e.nativeName).c_str(), &st) == 0)
          kind = S_ISLNK(st.st_mode) ? fileops::EntryKind::Link
                 : S_ISDIR(st.st_mode) ? fileops::EntryKind::Folder
                                       : fileops::EntryKind::Other;
      }
      e.link = kind == fileops::EntryKind::Link;
      e.dir = kind == fileops::EntryKind::Folder;
      if (e.link) {
        fileops::EntryFacts facts;
        e.dir = listing.Facts(n, facts) && facts.folder;
      }
      all.push_back(std::move(e));
    }
    return all;
  }

  // The entries of a folder's listing that List gives for `mask`.
  static std::vector<Entry> Matching(const fs::path& folder, const std::vector<Listed>& all, const std::string& mask) {
    std::vector<Entry> out;
    const bool wild = HasWildcard(mask);
    for (const Listed& e : all) {
      const std::string& name = e.name;
      if (wild && !name.empty() && name[0] == '.') continue;
      if (wild ? !MatchesMask(name, mask) : !cp1252::EqualsNoCase(name, mask)) continue;
      out.push_back({e.name, folder / e.nativeName, e.dir, e.link});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
      const int c = cp1252::CompareNoCase(a.name, b.name);
      return c != 0 ? c < 0 : a.name < b.name;
    });
    if (!wild && out.size() > 1) {
      auto exact = std::find_if(out.begin(), out.end(), [&](const Entry& e) { return e.name == mask; });
      Entry kept = std::move(exact != out.end() ? *exact : out.front());
      out.clear();
      out.push_back(std::move(kept));
    }
    return out;
  }

  // Subfolders of a folder that are not hidden, for the /s walks: a link to a folder is
  // never walked through (its target may be anywhere, or the walk's own folder).
  static std::vector<Entry> SubFolders(const fs::path& folder) { return SubFolders(folder, Read(folder)); }
  static std::vector<Entry> SubFolders(const fs::path& folder, const std::vector<Listed>& all) {
    std::vector<Listed> folders;
    for (const Listed& e : all)
      if (e.dir && !e.link) folders.push_back(e);
    return Matching(folder, folders, "*");
  }

  // A source folder's listing, kept for later lines and later runs: a batch of thousands
  // of lines copying files out of the same folders lists each folder once, and so do the
  // several batches of one packaging. It is used again only while the folder is unchanged
  // (its identity and time), and kept only when its last change lies more than a tick of
  // its clock before the listing (fileops::LookOutlastsChange), so a change within the
  // same tick is never missed.
  struct KeptListing {
    std::vector<Listed> all;
    std::unordered_map<std::string, std::vector<size_t>> byName;  // lower-case name: its entries
    std::vector<Entry> subFolders;                                // SubFolders of the listing
    struct timespec mtime {};
    dev_t device = 0;
    ino_t node = 0;
  };
  std::shared_ptr<const KeptListing> Kept(const fs::path& folder) {
    const struct timespec started = fileops::LookStarted();
    struct stat st;
    const bool known = ::stat(folder.c_str(), &st) == 0;
    const auto same = [&](const KeptListing& k) {
      return known && k.device == st.st_dev && k.node == st.st_ino && k.mtime.tv_sec == st.st_mtim.tv_sec &&
             k.mtime.tv_nsec == st.st_mtim.tv_nsec;
    };
    KeptListings& kept = SharedKept();
    {
      const std::lock_guard<std::mutex> guard(kept.lock);
      if (const auto it = kept.byFolder.find(folder.native()); it != kept.byFolder.end()) {
        if (same(*it->second)) return it->second;
        kept.entries -= it->second->all.size();
        kept.byFolder.erase(it);
      }
    }
    auto k = std::make_shared<KeptListing>();
    k->all = Read(folder);
    for (size_t i = 0; i < k->all.size(); ++i) k->byName[cp1252::Lower(k->all[i].name)].push_back(i);
    k->subFolders = SubFolders(folder, k->all);
    if (known) {
      k->mtime = st.st_mtim;
      k->device = st.st_dev;
      k->node = st.st_ino;
      if (fileops::LookOutlastsChange(folder.native(), st.st_mtim, started)) {
        const std::lock_guard<std::mutex> guard(kept.lock);
        // What is kept stays bounded: past the limit everything kept so far is let go.
        if (kept.entries + k->all.size() > KeptListings::kMaxEntries) {
          kept.byFolder.clear();
          kept.entries = 0;
        }
        auto& slot = kept.byFolder[folder.native()];
        if (slot) kept.entries -= slot->all.size();
        slot = k;
        kept.entries += k->all.size();
      }
    }
    return k;
  }
  struct KeptListings {
    static constexpr size_t kMaxEntries = 250000;
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const KeptListing>> byFolder;  // by native path
    size_t entries = 0;  // of the listings kept
  };
  // (Never destroyed: a run still going on a worker while the program ends may use it.)
  static KeptListings& SharedKept() {
    static KeptListings* const kept = new KeptListings;
    return *kept;
  }
  // What Matching gives for a name without wildcards, from a kept listing: the entry of
  // exactly that name, else the first in order of those differing only in case.
  static std::vector<Entry> Named(const fs::path& folder, const KeptListing& listing, const std::string& name) {
    const auto it = listing.byName.find(cp1252::Lower(name));
    if (it == listing.byName.end()) return {};
    const Listed* best = nullptr;
    for (const size_t i : it->second) {
      const Listed& e = listing.all[i];
      if (e.name == name) {
        best = &e;
        break;
      }
      if (!best || e.name < best->name) best = &e;
    }
    std::vector<Entry> named;
    named.push_back(Entry{best->name, Child(folder, best->nativeName), best->dir, best->link});
    return named;
  }
  // `folder`/`nativeName`, made from the text at once: appending to a copy of a long
  // path costs more than taking the whole text apart.
  static fs::path Child(const fs::path& folder, std::string_view nativeName) {
    std::string path;
    path.reserve(folder.native().size() + 1 + nativeName.size());
    path.append(folder.native());
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(nativeName);
    return fs::path(std::move(path));
  }

  // A destination folder: finds names in it without regard to case, creating it when
  // asked. Names are looked up in the folder's cached listing (paths::NameInFolder),
  // which takes each file a copy makes, so a folder that fills with thousands of copies
  // is listed once, not once per line.
  //
  // A folder whose time the caller has just asked (`seen`) is looked in through its cached
  // listing without asking again, and a name found free there is taken as free: the copy
  // made to it is an exclusive create (fileops::CopyToFreeName), which finds out whether
  // anything has taken the name since.
  class DestFolder {
   public:
    explicit DestFolder(fs::path native, std::optional<paths::FolderStamp> seen = std::nullopt)
        : native_(std::move(native)), seen_(seen), held_(native_) {}
    const fs::path& NativePath() const { return native_; }
    // The status of `child` (an entry Child gave), links followed: the look Child took at
    // it where that found a plain entry, else one look now, relative to the open folder.
    bool StatOf(const fs::path& child, struct stat& st) const {
      if (looked_ && child == lookedAt_ && !S_ISLNK(look_.st_mode)) {
        st = look_;
        return true;
      }
      return held_.Stat(child, st);
    }
    bool Ensure() {
      std::error_code ec;
      if (IsDir(native_)) return true;
      seen_.reset();
      fs::create_directories(native_, ec);
      return IsDir(native_);
    }
    // Native path of `name` in the folder: the existing entry of that name in any case,
    // else the name as given. An entry of exactly that name is taken without a listing.
    fs::path Child(const std::string& name) const {
      bool there = false;
      return Child(name, there);
    }
    // The same, `there` telling whether the folder holds such an entry (a link counts).
    fs::path Child(const std::string& name, bool& there) const {
      fs::path exact = Interpreter::Child(native_, NativeFromName(name));
      looked_ = false;
      if (seen_) {
        if (const std::optional<std::string> found = paths::NameInFolderAt(native_, name, *seen_)) {
          there = !found->empty();
          // Of several case variants the one of exactly that name is the entry.
          if (!there || *found == exact.filename().native() || Look(exact)) return exact;
          return native_ / *found;
        }
      }
      there = true;
      if (Look(exact)) return exact;
      const std::string found = paths::NameInFolder(native_, name);
      there = !found.empty();
      return found.empty() ? exact : native_ / found;
    }
    // The folder's stamp for a change about to be made to `child` in it: its time as the
    // caller asked it while nothing has been changed there since, else asked now. Every
    // change made there is announced so (the time seen is then spent).
    paths::FolderStamp BeforeChange(const fs::path& child) {
      const std::optional<paths::FolderStamp> seen = std::exchange(seen_, std::nullopt);
      return seen ? *seen : paths::StampOfFolder(child);
    }
    void Changing() { seen_.reset(); }
    // A new file was just made in the folder and noted in its cached listing: the time the
    // note asked of the system stands as seen, so the next name is looked up in that
    // listing without asking again (its copy is an exclusive create all the same).
    void Made() { seen_ = paths::CachedStampOfFolder(native_); }

   private:
    // Looks at `child` itself (a link not followed), kept for StatOf; false when nothing
    // has that name.
    bool Look(const fs::path& child) const {
      looked_ = held_.Stat(child, look_, false);
      if (looked_) lookedAt_ = child;
      return looked_;
    }

    fs::path native_;
    std::optional<paths::FolderStamp> seen_;
    fileops::HeldFolder held_;  // (after native_, which it is made from)
    mutable bool looked_ = false;
    mutable fs::path lookedAt_;
    mutable struct stat look_ {};
  };

  static std::string Shown(const fs::path& native) { return paths::ToInternal(native); }
  // The same as a person reads it on this system, for the questions the run asks.
  static std::string ShownToPerson(const fs::path& native) { return paths::DisplayText(Shown(native)); }

  // ---- line handling ----

  void Unsupported(const std::string& line, const std::string& reason) {
    result_.unsupported.push_back(TrimBlanks(line) + ": " + reason);
    errorLevel_ = 1;
    refused_ = true;
  }

  // %-expansion of one line as a batch file does it; false (with `reason`) for forms
  // the runner does not know.
  bool Expand(const std::string& line, const Frame& frame, std::string& out, std::string& reason);

  std::string Variable(const std::string& name) const {
    const std::string key = cp1252::Lower(name);
    if (auto it = env_.find(key); it != env_.end()) return it->second;
    if (key == "errorlevel") return std::to_string(errorLevel_);
    if (key == "cd") return cwd_;
    return {};
  }

  // Takes the redirections out of a command; false (with `reason`) for pipes, command
  // chains and input redirection.
  static bool SplitRedirections(const std::string& in, std::string& command,
                                std::optional<Redirect>& out, std::optional<Redirect>& err,
                                std::string& reason);

  static bool IsNul(const std::string& target) {
    std::string t = cp1252::Lower(TrimBlanks(target));
    while (!t.empty() && t.back() == ':') t.pop_back();
    return t == "nul";
  }

  // Writes a command's output to its redirection (">" replaces the file whole, ">>" adds
  // to it), or to the run's output without one; a file that cannot be written whole is
  // left as it was, and the failure told in the run's output with ERRORLEVEL 1.
  void Deliver(const std::optional<Redirect>& r, const std::string& text);

  void RunLine(const std::string& rawLine, Frame& frame, int depth);

  // ---- for loops ----
  // "for [/r [root]] [/d] %%X in (set) do command": the command runs once for each
  // value of the set, with %%X and %%~<d p n x f>X replaced in its raw text before the
  // line is expanded as any other (a "%" of a value is doubled, so it comes out as
  // written). Without a switch the set's wildcard items are the files they match; /d
  // makes them the folders; /r takes each item in the root folder (the current folder
  // when none is named) and in every folder below it, links not followed, a wildcard
  // item giving the files it matches there and a plain item that folder's path with it.
  void ForLoop(const std::string& line, Frame& frame, int depth);

  static std::string Unquoted(const std::string& text) {
    std::string out;
    for (char c : text)
      if (c != '"') out.push_back(c);
    return out;
  }

  // The body of a loop with %%X and %%~<modifiers>X replaced by the value (its "%"
  // doubled); any other "%%" stays as written.
  std::string WithLoopValue(const std::string& body, char letter, const std::string& value) const;

  // %~<modifiers>X of a value: f the full path, d its drive, p its folder (ending in
  // "\"), n its name without the extension, x the extension; several in that order.
  std::string Modified(const std::string& value, const std::string& mods) const;

  // The command word: up to a blank, a quote, "/" or (for echo and cd) "." / "\".
  static std::string CommandWord(const std::string& command, size_t& rest) {
    size_t i = 0;
    if (!command.empty() && command[0] == '"') {
      const size_t close = command.find('"', 1);
      rest = close == std::string::npos ? command.size() : close + 1;
      return command.substr(1, (close == std::string::npos ? command.size() : close) - 1);
    }
    while (i < command.size() && !IsBlank(command[i]) && command[i] != '/' && command[i] != '"') {
      const char c = command[i];
      if (c == '.' || c == ',' || c == '\\') {
        const std::string so_far = cp1252::Lower(command.substr(0, i));
        if ((so_far == "echo" && (c == '.' || c == ',')) || ((so_far == "cd" || so_far == "chdir") && (c == '.' || c == '\\')))
          break;
      }
      ++i;
    }
    rest = i;
    return command.substr(0, i);
  }

  void Execute(const std::string& line, const std::string& command, Frame& frame, int depth,
               Streams& s, const std::optional<Redirect>& out);

  static bool IsInterpreterCommand(const std::string& verb) {
    for (const char* c : {"set", "if", "for", "goto", "shift", "setlocal", "endlocal", "pushd",
                          "popd", "ren", "rename", "move", "type", "dir", "cls", "title",
                          "color", "exit", "start", "verify", "vol", "path", "prompt", "mklink",
                          "assoc", "ftype", "date", "time", "break"})
      if (verb == c) return true;
    return false;
  }

  static bool IsBatchName(const std::string& word) {
    const std::string l = cp1252::Lower(word);
    return l.ends_with(".bat") || l.ends_with(".cmd");
  }

  // A bare name that is a batch file in the current folder ("do_read" for do_read.bat).
  // The answer is kept for the run while the folder it is looked for in is unchanged
  // since (and was last changed more than a tick of its clock before it was looked in,
  // fileops::LookOutlastsChange, so that a change in the same tick is not missed):
  // "call xcopy" lines ask it once per line, in the folder their batch file was just
  // written to.
  std::optional<std::string> FindBatch(const std::string& word) const;

  void CallBatch(const std::string& line, const std::string& command, int depth, bool returns);

  // The installed 7-Zip command line program, in internal form; empty when missing.
  static std::string Installed7za() {
    const std::string found = process::Find7za();
    return found.empty() ? std::string() : paths::ToInternal(found);
  }

  void RunProgram(const std::string& command, const std::string& word,
                  const std::optional<Redirect>& out, Streams& s);

  // ---- commands ----

  // A switch a command understands: given, it sets `*flag` to `value`; a switch with
  // no flag is accepted and changes nothing here.
  struct Switch {
    const char* name;  // lower case, without the "/"
    bool* flag = nullptr;
    bool value = true;
  };

  // What a command makes of an argument that is not a switch: `taken` when the command
  // used it itself, a refusal when the line cannot run; otherwise it is a name.
  using OtherArg = std::function<std::string(const Arg&, bool& taken)>;

  // Sorts a command's arguments, in order, into the names and the switches in `known`.
  // Returns why the line cannot run (an unknown switch, or what `other` refuses),
  // empty when every argument is understood.
  static std::string SortArgs(const char* command, const std::string& rest,
                              std::initializer_list<Switch> known, std::vector<std::string>& names,
                              const OtherArg& other = {}) {
    for (Arg& a : SplitArgs(rest)) {
      if (a.isSwitch) {
        const std::string sw = cp1252::Lower(a.text);
        bool found = false;
        for (const Switch& k : known) {
          if (sw != k.name) continue;
          found = true;
          if (k.flag) *k.flag = k.value;
        }
        if (!found) return "the switch /" + a.text + " of " + command + " is not supported";
        continue;
      }
      if (other) {
        bool taken = false;
        std::string refusal = other(a, taken);
        if (!refusal.empty()) return refusal;
        if (taken) continue;
      }
      names.push_back(std::move(a.text));
    }
    return {};
  }

  void SyntaxError(Streams& s) {
    s.err += "The syntax of the command is incorrect.\r\n";
    errorLevel_ = 1;
  }

  void Echo(const std::string& rest, Streams& s);

  void Chcp(const std::string& line, const std::string& rest, Streams& s);

  void Cd(const std::string& line, const std::string& rest, Streams& s);

  void Md(const std::string& line, const std::string& rest, Streams& s);

  // Makes a tree deletable: folders need write permission to lose their entries.
  static void AllowWrites(const fs::path& root) {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_write | fs::perms::owner_exec, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code ec2;
      if (it->is_directory(ec2) && !it->is_symlink(ec2))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec2);
    }
  }

  void Rd(const std::string& line, const std::string& rest, Streams& s);

  // (`there`: false when `to` was just found to hold nothing.) `why`, when given, takes
  // the failure naming the file and the system's reason (empty: a read-only target).
  static bool CopyOneFile(const fs::path& from, const fs::path& to, bool there = true, std::string* why = nullptr);

  // A link met by a copy's wildcard or /s walk is not copied: what it leads to may lie
  // anywhere, even outside the simulator's tree. It is named once the run has ended.
  void LinkNotCopied(const std::string& line, const fs::path& link) {
    result_.unsupported.push_back(TrimBlanks(line) + ": not copied: " + ShownToPerson(link) + " is a link");
  }

  // xcopy /m: `to` is a copy of `from` made earlier, of the same size and time (the
  // copy keeps the source's time), so `from` has not changed since. (Both as looked at,
  // links followed.)
  static bool SameCopy(const struct stat& from, const struct stat& to) {
    return S_ISREG(to.st_mode) && !S_ISDIR(from.st_mode) && from.st_size == to.st_size &&
           from.st_mtim.tv_sec == to.st_mtim.tv_sec && from.st_mtim.tv_nsec == to.st_mtim.tv_nsec;
  }

  static bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
  }

  // Splits a written source into its folder and name mask; a folder stands for "*".
  void SourceParts(const std::string& written, std::string& folder, std::string& mask) const {
    const std::string abs = Absolute(written);
    if (!HasWildcard(paths::NameOf(abs)) && IsDir(Native(abs))) {
      folder = abs;
      mask = "*";
      return;
    }
    folder = Normalize(paths::FolderOf(abs) + "\\");
    mask = paths::NameOf(abs);
  }

  void Copy(const std::string& line, const std::string& rest, Streams& s);

  // Overwrite question of xcopy without /y; answers true to copy. Only Yes replaces: a
  // question closed or left with Escape keeps the file.
  bool AskOverwrite(const fs::path& target) {
    const int answer = Ask("Overwrite " + ShownToPerson(target) + "?\r\n\r\n"
                                  "Yes: replace this file.  No: keep it.",
                                  ui::vbYesNo + ui::vbQuestion);
    return answer == ui::vbYes;
  }

  // The source of an xcopy line, looked at once: its folder and name mask, whether it
  // names one file, the folder the walk starts in and, where the name was seen in that
  // folder's kept listing, the listing and what it gives for the name.
  struct XcopySource {
    std::string folder, mask;
    bool singleFile = false;
    fs::path native;
    std::shared_ptr<const KeptListing> listing;
    std::vector<Entry> named;
  };
  // The source written as `written`, split as SourceParts does; false, with the line's
  // output and error level, when there is nothing to copy.
  bool FindXcopySource(const std::string& written, bool sub, XcopySource& source, Streams& s);

  void Xcopy(const std::string& line, const std::string& rest, Streams& s);

  static bool ReadOnly(const fs::path& p) { return fileops::IsReadOnly(p.string()); }

  void Del(const std::string& line, const std::string& rest, Streams& s);

  void Attrib(const std::string& line, const std::string& rest, Streams& s);

  const Options& options_;
  Result& result_;
  std::map<std::string, std::string> env_;
  std::string cwd_;
  std::pair<std::string, fs::path> written_[2];  // WrittenFolder's last folders
  std::vector<fs::path> trees_;  // where files may be deleted or changed, links resolved
  // FindBatch's answers, by the word's absolute path in lower case, with the folder
  // (native) they were looked for in and its identity and time then.
  struct BatchName {
    std::optional<std::string> found;
    std::string folder;
    dev_t device = 0;
    ino_t node = 0;
    struct timespec mtime {};
  };
  mutable std::unordered_map<std::string, BatchName> batchNames_;
  std::map<char, std::string> driveCwd_;
  int errorLevel_ = 0;
  int codePage_ = 1252;
  bool echoOn_ = true;
  bool chained_ = false;
  bool refused_ = false;  // the line running now was refused (Unsupported)
};

}  // namespace batch::detail
