#include "platform/BatchRunner.h"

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
#include "platform/Process.h"
#include "platform/FileOps.h"
#include "platform/FileCopy.h"
#include "platform/FolderListing.h"
#include "platform/FolderNames.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"

extern char** environ;

namespace fs = std::filesystem;

namespace batch {
namespace {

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
thread_local Budget gBudget;

// ---- text helpers ---------------------------------------------------------------------

std::string Lower(std::string_view s) { return cp1252::Lower(s); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a text is empty or blanks only.
bool AllBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::string TrimLeft(std::string_view s) {
  size_t a = 0;
  while (a < s.size() && IsBlank(s[a])) ++a;
  return std::string(s.substr(a));
}

std::string TrimBlanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// Native names are UTF-8; most are plain ASCII and need no conversion.
std::string NameFromNative(const std::string& native) { return fileops::NameFromNative(native); }
std::string NativeFromName(const std::string& name) {
  for (unsigned char c : name)
    if (c >= 0x80) return cp1252::ToUtf8(name);
  return name;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  // A mask ending in "." ("*.", "x*.") names only names without a dot.
  if (mask.size() > 1 && mask.back() == '.' && mask[mask.size() - 2] != '.') {
    if (name.find('.') != std::string_view::npos) return false;
    mask.remove_suffix(1);
  }
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = ++m;
      starN = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || cp1252::ToLower(static_cast<unsigned char>(mask[m])) ==
                                      cp1252::ToLower(static_cast<unsigned char>(name[n])))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && (mask[m] == '*' || mask[m] == '?' || mask[m] == '.')) ++m;
  return m == mask.size();
}

namespace {

// The name a copy gets from a destination mask ("*.*", "*", "Name*", "*.bak"), as the
// interpreter builds it: literal characters replace, "?" keeps one character, "*" keeps
// the rest up to the mask's next literal character.
std::string ApplyMask(const std::string& source, const std::string& mask) {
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
std::vector<Arg> SplitArgs(std::string_view s) {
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
      if (eq != std::string::npos && eq > 0) env_[Lower(kv.substr(0, eq))] = kv.substr(eq + 1);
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
  void RunText(const std::string& text, const std::string& path, const std::vector<std::string>& args, int depth) {
    Frame frame{path, args};
    size_t start = 0;
    while (start < text.size() && gBudget.spent.empty() && !Stopped()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start = end + 1;
      if (!Spend(line, false)) break;
      if (depth == 0 && options_.lineStarted) options_.lineStarted(line);
      RunLine(line, frame, depth);
      if (depth == 0 && options_.lineEnded) options_.lineEnded(line, errorLevel_);
      LetEventsRun();
      if (chained_) {  // a batch file named without "call" replaced this one
        chained_ = false;
        break;
      }
    }
  }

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
  bool Spend(const std::string& line, bool call) {
    Budget& b = gBudget;
    if (b.spent.empty()) {
      if (call && ++b.calls > b.maxCalls)
        b.spent = "the batch run was stopped: it called batch files more than " + std::to_string(b.maxCalls) + " times";
      else if (!call && ++b.lines > b.maxLines)
        b.spent = "the batch run was stopped: it ran more than " + std::to_string(b.maxLines) + " lines";
      else if (b.timeLimitMs > 0 &&
               std::chrono::steady_clock::now() - b.start > std::chrono::milliseconds(b.timeLimitMs))
        b.spent = "the batch run was stopped: it ran longer than its time limit of " +
                  std::to_string(b.timeLimitMs / 1000) + " seconds";
    }
    if (b.spent.empty()) return true;
    if (!b.reported) {
      b.reported = true;
      Unsupported(line, b.spent);
    }
    return false;
  }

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

  // Where a command's output goes.
  struct Streams {
    std::string out, err;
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
  std::string Unchangeable(const std::string& absolute, bool followLast) const {
    if (IsDriveRoot(absolute)) return "it names the root folder of a drive, which a batch run may not change";
    return Unchangeable(Native(absolute), followLast);
  }
  // The same for a path whose native form is known; `folder` (when asked, with
  // `followLast`) tells whether the path was found to lead to a folder. `seen`: what the
  // caller has just found the path to lead to, when it has looked.
  std::string Unchangeable(const fs::path& native, bool followLast, bool* folder = nullptr,
                           const std::optional<Identity>* seen = nullptr) const {
    if (folder) {
      const std::optional<Identity> found = seen ? *seen : IdentityOf(native);
      *folder = followLast && found && found->folder;
    }
    return ResolvedUnchangeable(native, followLast);
  }
  std::string ResolvedUnchangeable(const fs::path& native, bool followLast) const {
    std::error_code ec;
    fs::path resolved = followLast ? fs::weakly_canonical(native, ec)
                                   : fs::weakly_canonical(native.parent_path(), ec) / native.filename();
    if (ec || resolved == resolved.root_path())
      return "it names the root folder of a drive, which a batch run may not change";
    for (const fs::path& tree : trees_) {
      auto t = tree.begin();
      auto r = resolved.begin();
      for (; t != tree.end() && r != resolved.end() && *t == *r; ++t, ++r) {
      }
      if (t == tree.end()) return {};
    }
    return "it lies outside the folders this batch run may change (" + ShownToPerson(native) + ")";
  }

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
    if (inner.size() < outer.size()) return false;
    for (size_t i = 0; i < outer.size(); ++i)
      if (cp1252::ToLower(static_cast<unsigned char>(inner[i])) != cp1252::ToLower(static_cast<unsigned char>(outer[i])))
        return false;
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
    for (size_t i = 0; i < k->all.size(); ++i) k->byName[Lower(k->all[i].name)].push_back(i);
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
    const auto it = listing.byName.find(Lower(name));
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
        : native_(std::move(native)), seen_(seen) {}
    const fs::path& NativePath() const { return native_; }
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
      struct stat st;
      if (seen_) {
        if (const std::optional<std::string> found = paths::NameInFolderAt(native_, name, *seen_)) {
          there = !found->empty();
          // Of several case variants the one of exactly that name is the entry.
          if (!there || *found == exact.filename().native() || ::lstat(exact.c_str(), &st) == 0) return exact;
          return native_ / *found;
        }
      }
      there = true;
      if (::lstat(exact.c_str(), &st) == 0) return exact;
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

   private:
    fs::path native_;
    std::optional<paths::FolderStamp> seen_;
  };

  static std::string Shown(const fs::path& native) { return paths::ToInternal(native); }
  // The same as a person reads it on this system, for the questions the run asks.
  static std::string ShownToPerson(const fs::path& native) { return paths::DisplayText(Shown(native)); }

  // ---- line handling ----

  void Unsupported(const std::string& line, const std::string& reason) {
    result_.unsupported.push_back(TrimBlanks(line) + ": " + reason);
    errorLevel_ = 1;
  }

  // %-expansion of one line as a batch file does it; false (with `reason`) for forms
  // the runner does not know.
  bool Expand(const std::string& line, const Frame& frame, std::string& out, std::string& reason) {
    out.clear();
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '%') {
        // The text up to the next "%" as it stands.
        const size_t next = std::min(line.find('%', i), line.size());
        out.append(line, i, next - i);
        i = next - 1;
        continue;
      }
      if (i + 1 >= line.size()) break;  // a lone "%" at the end is dropped
      const char n = line[i + 1];
      if (n == '%') {
        out.push_back('%');
        ++i;
      } else if (n >= '0' && n <= '9') {
        const size_t k = static_cast<size_t>(n - '0');
        if (k == 0) out += frame.path;
        else if (k <= frame.args.size()) out += frame.args[k - 1];
        ++i;
      } else if (n == '*') {
        for (size_t k = 0; k < frame.args.size(); ++k) out += (k ? " " : "") + frame.args[k];
        ++i;
      } else if (n == '~') {
        reason = "the %~ argument forms are not supported";
        return false;
      } else {
        const size_t close = line.find('%', i + 1);
        if (close == std::string::npos) break;  // no closing "%": the rest is dropped
        const std::string name = line.substr(i + 1, close - i - 1);
        if (name.find(':') != std::string::npos) {
          reason = "variable substrings and substitutions are not supported";
          return false;
        }
        out += Variable(name);
        i = close;
      }
    }
    return true;
  }

  std::string Variable(const std::string& name) const {
    const std::string key = Lower(name);
    if (auto it = env_.find(key); it != env_.end()) return it->second;
    if (key == "errorlevel") return std::to_string(errorLevel_);
    if (key == "cd") return cwd_;
    return {};
  }

  // Takes the redirections out of a command; false (with `reason`) for pipes, command
  // chains and input redirection.
  static bool SplitRedirections(const std::string& in, std::string& command,
                                std::optional<Redirect>& out, std::optional<Redirect>& err,
                                std::string& reason) {
    command.clear();
    bool quote = false;
    for (size_t i = 0; i < in.size(); ++i) {
      const char c = in[i];
      if (c == '"') {
        quote = !quote;
        command.push_back(c);
        continue;
      }
      if (quote) {
        command.push_back(c);
        continue;
      }
      if (c == '^' && i + 1 < in.size()) {
        command.push_back(in[++i]);
        continue;
      }
      if (c == '|' || c == '&' || c == '<') {
        reason = std::string("\"") + c + "\" (pipes, command chains, input redirection) is not supported";
        return false;
      }
      if (c == '>') {
        bool toErr = false;
        if (!command.empty() && (command.back() == '1' || command.back() == '2') &&
            (command.size() == 1 || IsBlank(command[command.size() - 2]))) {
          toErr = command.back() == '2';
          command.pop_back();
        }
        Redirect r;
        if (i + 1 < in.size() && in[i + 1] == '>') {
          r.append = true;
          ++i;
        }
        if (i + 1 < in.size() && in[i + 1] == '&') {
          reason = "redirection to another stream (>&) is not supported";
          return false;
        }
        ++i;
        while (i < in.size() && IsBlank(in[i])) ++i;
        bool q = false;
        while (i < in.size() && (q || (!IsBlank(in[i]) && in[i] != '>'))) {
          if (in[i] == '"') q = !q;
          else r.target.push_back(in[i]);
          ++i;
        }
        --i;
        if (r.target.empty()) {
          reason = "a redirection without a file";
          return false;
        }
        (toErr ? err : out) = r;
        continue;
      }
      command.push_back(c);
    }
    return true;
  }

  static bool IsNul(const std::string& target) {
    std::string t = Lower(TrimBlanks(target));
    while (!t.empty() && t.back() == ':') t.pop_back();
    return t == "nul";
  }

  void Deliver(const std::optional<Redirect>& r, const std::string& text) {
    if (!r) {
      result_.output += text;
      return;
    }
    if (IsNul(r->target)) return;
    const fs::path p = Native(Absolute(r->target));
    std::ofstream f(p, std::ios::binary | (r->append ? std::ios::app : std::ios::trunc));
    if (!f) {
      result_.output += "The system cannot find the path specified.\r\n";
      errorLevel_ = 1;
      return;
    }
    f << text;
  }

  void RunLine(const std::string& rawLine, Frame& frame, int depth) {
    // Blanks at the end stay: echo writes them, as the interpreter does.
    std::string trimmed;  // made only when the line starts with blanks or "@"
    const bool plain = !rawLine.empty() && !IsBlank(rawLine[0]) && rawLine[0] != '@';
    if (!plain) {
      trimmed = TrimLeft(rawLine);
      while (!trimmed.empty() && trimmed[0] == '@') trimmed = TrimLeft(trimmed.substr(1));
    }
    const std::string& line = plain ? rawLine : trimmed;
    if (AllBlank(line) || line[0] == ':') return;  // labels and "::" remarks
    {
      // (The tests below look at the first four characters only.)
      const std::string lower = Lower(std::string_view(line).substr(0, 4));
      if (lower == "rem" || lower.starts_with("rem ") || lower.starts_with("rem\t")) return;
      if (lower.starts_with("for ") || lower.starts_with("for\t")) return ForLoop(line, frame, depth);
    }
    std::string expanded, reason;
    if (!Expand(line, frame, expanded, reason)) {
      Unsupported(line, reason);
      return;
    }
    // A NUL byte would cut a name short at the system's door (a name of nothing is the
    // current folder): such a line names nothing and is refused.
    if (expanded.find('\0') != std::string::npos) {
      result_.output += "The filename, directory name, or volume label syntax is incorrect.\r\n";
      errorLevel_ = 1;
      return;
    }
    std::string command;
    std::optional<Redirect> out, err;
    // Most lines hold none of these: the command is the line as it stands.
    if (expanded.find_first_of("^|&<>") == std::string::npos) {
      command = std::move(expanded);
    } else if (!SplitRedirections(expanded, command, out, err, reason)) {
      Unsupported(line, reason);
      return;
    }
    command.erase(0, std::min(command.find_first_not_of(" \t"), command.size()));
    while (!command.empty() && command[0] == '@') command = TrimLeft(command.substr(1));
    if (AllBlank(command)) {
      // A line that only redirects still creates its file.
      Deliver(out, "");
      return;
    }
    // Output goes only into files the run may change.
    for (const std::optional<Redirect>* r : {&out, &err}) {
      if (!*r || IsNul((*r)->target)) continue;
      if (const std::string why = Unchangeable(Absolute((*r)->target), true); !why.empty())
        return Unsupported(line, "the output file: " + why);
    }
    // Redirection files are created before the command runs.
    if (out && !IsNul(out->target) && !out->append) Deliver(out, "");
    if (err && !IsNul(err->target) && !err->append) Deliver(err, "");
    if (out) out->append = true;
    if (err) err->append = true;

    Streams s;
    Execute(line, command, frame, depth, s, out);
    Deliver(out, s.out);
    Deliver(err, s.err);
  }

  // ---- for loops ----
  // "for [/r [root]] [/d] %%X in (set) do command": the command runs once for each
  // value of the set, with %%X and %%~<d p n x f>X replaced in its raw text before the
  // line is expanded as any other (a "%" of a value is doubled, so it comes out as
  // written). Without a switch the set's wildcard items are the files they match; /d
  // makes them the folders; /r takes each item in the root folder (the current folder
  // when none is named) and in every folder below it, links not followed, a wildcard
  // item giving the files it matches there and a plain item that folder's path with it.
  void ForLoop(const std::string& line, Frame& frame, int depth) {
    size_t i = 3;
    auto skipBlanks = [&] {
      while (i < line.size() && IsBlank(line[i])) ++i;
    };
    // A word or a quoted text, as written (quotes kept).
    auto word = [&] {
      const size_t from = i;
      bool quote = false;
      while (i < line.size() && (quote || !IsBlank(line[i]))) {
        if (line[i] == '"') quote = !quote;
        ++i;
      }
      return line.substr(from, i - from);
    };
    bool recursive = false, folders = false;
    std::string root, reason;
    skipBlanks();
    while (i < line.size() && line[i] == '/') {
      const std::string sw = Lower(word());
      if (sw == "/r") {
        recursive = true;
        skipBlanks();
        if (i < line.size() && line[i] != '%' && line[i] != '/') {
          if (!Expand(Unquoted(word()), frame, root, reason)) return Unsupported(line, reason);
        }
      } else if (sw == "/d") {
        folders = true;
      } else {
        return Unsupported(line, "the switch " + sw + " of for is not supported");
      }
      skipBlanks();
    }
    if (recursive && folders) return Unsupported(line, "for /r /d together is not supported");
    if (i + 2 >= line.size() || line[i] != '%' || line[i + 1] != '%' ||
        !std::isalpha(static_cast<unsigned char>(line[i + 2])) ||
        (i + 3 < line.size() && !IsBlank(line[i + 3])))
      return Unsupported(line, "a for loop needs its variable written %%X");
    const char letter = line[i + 2];
    i += 3;
    skipBlanks();
    if (Lower(word()) != "in") return Unsupported(line, "a for loop needs \"in (set)\"");
    skipBlanks();
    if (i >= line.size() || line[i] != '(') return Unsupported(line, "a for loop needs \"in (set)\"");
    size_t close = i + 1;
    for (bool quote = false; close < line.size() && (quote || line[close] != ')'); ++close)
      if (line[close] == '"') quote = !quote;
    if (close >= line.size()) return Unsupported(line, "the set of a for loop has no \")\"");
    std::string set;
    if (!Expand(line.substr(i + 1, close - i - 1), frame, set, reason)) return Unsupported(line, reason);
    i = close + 1;
    skipBlanks();
    if (Lower(word()) != "do") return Unsupported(line, "a for loop needs \"do\" before its command");
    skipBlanks();
    const std::string body = line.substr(i);
    if (TrimBlanks(body).empty()) return Unsupported(line, "a for loop needs a command after \"do\"");

    // The set's items, split at blanks, commas and semicolons outside quotes.
    std::vector<std::string> items;
    {
      std::string item;
      bool quote = false, any = false;
      for (char c : set + " ") {
        if (c == '"') {
          quote = !quote;
          any = true;
        } else if (!quote && (IsBlank(c) || c == ',' || c == ';')) {
          if (any) items.push_back(item);
          item.clear();
          any = false;
        } else {
          item.push_back(c);
          any = true;
        }
      }
    }
    errorLevel_ = 0;
    // Runs the body for one value; false when the run must end.
    auto turn = [&](const std::string& value) {
      if (value.find_first_of("\"\r\n") != std::string::npos) {
        Unsupported(line, "the name " + value + " cannot be handed to a command");
        return !Stopped();
      }
      // Each turn counts against the run's budget as a line does.
      if (!Spend(line, false)) return false;
      RunLine(WithLoopValue(body, letter, value), frame, depth);
      LetEventsRun();
      return !chained_ && !Stopped();
    };
    auto matches = [&](const std::string& folder, const std::string& mask, bool wantFolders) {
      std::vector<std::string> names;
      const fs::path native = Native(folder);
      if (!IsDir(native)) return names;
      for (const Entry& e : List(native, mask))
        if (e.dir == wantFolders) names.push_back(e.name);
      return names;
    };
    if (!recursive) {
      for (const std::string& item : items) {
        if (!HasWildcard(item)) {
          if (!turn(item)) return;
          continue;
        }
        // The folder part as written, and the folder it names.
        const size_t cut = item.find_last_of("\\/:");
        const std::string written = cut == std::string::npos ? "" : item.substr(0, cut + 1);
        const std::string mask = item.substr(written.size());
        const std::string folder = written.empty() ? cwd_ : Absolute(written);
        for (const std::string& name : matches(folder, mask, folders))
          if (!turn(written + name)) return;
      }
      return;
    }
    const std::string start = root.empty() ? cwd_ : Absolute(root);
    std::function<bool(const std::string&)> walk = [&](const std::string& folder) {
      for (const std::string& item : items) {
        if (!HasWildcard(item)) {
          if (!turn(paths::Join(folder, item))) return false;
          continue;
        }
        for (const std::string& name : matches(folder, item, false))
          if (!turn(paths::Join(folder, name))) return false;
      }
      for (const Entry& sub : SubFolders(Native(folder)))
        if (!walk(paths::Join(folder, sub.name))) return false;
      return true;
    };
    if (IsDir(Native(start))) walk(start);
  }

  static std::string Unquoted(const std::string& text) {
    std::string out;
    for (char c : text)
      if (c != '"') out.push_back(c);
    return out;
  }

  // The body of a loop with %%X and %%~<modifiers>X replaced by the value (its "%"
  // doubled); any other "%%" stays as written.
  std::string WithLoopValue(const std::string& body, char letter, const std::string& value) const {
    std::string out;
    auto put = [&](const std::string& text) {
      for (char c : text) {
        if (c == '%') out += '%';
        out += c;
      }
    };
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] != '%' || i + 2 >= body.size() || body[i + 1] != '%') {
        out.push_back(body[i]);
        continue;
      }
      const size_t at = i + 2;
      if (at < body.size() && body[at] == letter) {
        put(value);
        i = at;
        continue;
      }
      if (at < body.size() && body[at] == '~') {
        size_t k = at + 1;
        std::string mods;
        while (k < body.size() && std::string_view("dpnxfDPNXF").find(body[k]) != std::string_view::npos)
          mods += static_cast<char>(std::tolower(static_cast<unsigned char>(body[k++])));
        std::optional<std::string> used;
        if (k < body.size() && body[k] == letter) {
          used = mods;
        } else if (!mods.empty() && body[k - 1] == letter) {
          used = mods.substr(0, mods.size() - 1);
          --k;
        }
        if (used) {
          put(Modified(value, *used));
          i = k;
          continue;
        }
      }
      out += "%%";
      ++i;
    }
    return out;
  }

  // %~<modifiers>X of a value: f the full path, d its drive, p its folder (ending in
  // "\"), n its name without the extension, x the extension; several in that order.
  std::string Modified(const std::string& value, const std::string& mods) const {
    std::string v = Unquoted(value);
    if (mods.empty()) return v;
    const std::string full = Absolute(v);
    const bool d = mods.find('d') != std::string::npos, p = mods.find('p') != std::string::npos,
               n = mods.find('n') != std::string::npos, x = mods.find('x') != std::string::npos;
    if (!d && !p && !n && !x) return full;
    const std::string name = paths::NameOf(full);
    const size_t dot = name.find_last_of('.');
    std::string out;
    if (d) out += full.substr(0, 2);
    if (p) {
      std::string folder = paths::FolderOf(full).substr(2);
      if (folder.empty() || folder.back() != '\\') folder += '\\';
      out += folder;
    }
    if (n) out += dot == std::string::npos ? name : name.substr(0, dot);
    if (x && dot != std::string::npos) out += name.substr(dot);
    return out;
  }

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
        const std::string so_far = Lower(command.substr(0, i));
        if ((so_far == "echo" && (c == '.' || c == ',')) || ((so_far == "cd" || so_far == "chdir") && (c == '.' || c == '\\')))
          break;
      }
      ++i;
    }
    rest = i;
    return command.substr(0, i);
  }

  void Execute(const std::string& line, const std::string& command, Frame& frame, int depth,
               Streams& s, const std::optional<Redirect>& out) {
    size_t restAt = 0;
    const std::string word = CommandWord(command, restAt);
    const std::string verb = Lower(word);
    std::string rest = command.substr(restAt);
    const bool quotedWord = !command.empty() && command[0] == '"';

    if (!quotedWord) {
      if (verb == "echo") return Echo(rest, s);
      if (verb == "chcp") return Chcp(line, rest, s);
      if (verb == "cd" || verb == "chdir") return Cd(line, rest, s);
      if (verb == "md" || verb == "mkdir") return Md(line, rest, s);
      if (verb == "rd" || verb == "rmdir") return Rd(line, rest, s);
      if (verb == "copy") return Copy(line, rest, s);
      if (verb == "xcopy") return Xcopy(line, rest, s);
      if (verb == "del" || verb == "erase") return Del(line, rest, s);
      if (verb == "attrib") return Attrib(line, rest, s);
      if (verb == "pause") {
        s.out += "Press any key to continue . . . \r\n";
        return;
      }
      if (verb == "call") {
        const std::string inner = TrimBlanks(rest);
        if (inner.empty()) return;
        if (inner[0] == ':') return Unsupported(line, "calling a label is not supported");
        size_t innerRest = 0;
        const std::string innerWord = CommandWord(inner, innerRest);
        if (IsBatchName(innerWord) || FindBatch(innerWord))
          return CallBatch(line, inner, depth, true);
        return Execute(line, inner, frame, depth, s, out);
      }
      if (IsInterpreterCommand(verb))
        return Unsupported(line, "the command \"" + word + "\" is not supported");
    }
    const std::string program = Lower(paths::NameOf(word));
    for (const char* tool : {"regsvr32", "regsvr32.exe", "regedit", "regedit.exe", "regedt32",
                             "regedt32.exe", "reg", "reg.exe", "rundll32", "rundll32.exe",
                             "msiexec", "msiexec.exe"})
      if (program == tool)
        return Unsupported(line, "\"" + word + "\" changes the Windows system and is not supported");
    if (IsBatchName(word) || FindBatch(word)) return CallBatch(line, command, depth, false);
    RunProgram(command, word, out, s);
  }

  static bool IsInterpreterCommand(const std::string& verb) {
    for (const char* c : {"set", "if", "for", "goto", "shift", "setlocal", "endlocal", "pushd",
                          "popd", "ren", "rename", "move", "type", "dir", "cls", "title",
                          "color", "exit", "start", "verify", "vol", "path", "prompt", "mklink",
                          "assoc", "ftype", "date", "time", "break"})
      if (verb == c) return true;
    return false;
  }

  static bool IsBatchName(const std::string& word) {
    const std::string l = Lower(word);
    return l.ends_with(".bat") || l.ends_with(".cmd");
  }

  // A bare name that is a batch file in the current folder ("do_read" for do_read.bat).
  // The answer is kept for the run while the folder it is looked for in is unchanged
  // since (and was last changed more than a tick of its clock before it was looked in,
  // fileops::LookOutlastsChange, so that a change in the same tick is not missed):
  // "call xcopy" lines ask it once per line, in the folder their batch file was just
  // written to.
  std::optional<std::string> FindBatch(const std::string& word) const {
    if (word.empty() || HasWildcard(word) || word.find('.') != std::string::npos) return std::nullopt;
    const std::string key = Lower(Absolute(word));
    struct stat st {};
    const auto same = [&](const BatchName& b) {
      return ::stat(b.folder.c_str(), &st) == 0 && b.device == st.st_dev && b.node == st.st_ino &&
             b.mtime.tv_sec == st.st_mtim.tv_sec && b.mtime.tv_nsec == st.st_mtim.tv_nsec;
    };
    if (const auto known = batchNames_.find(key); known != batchNames_.end()) {
      if (same(known->second)) return known->second.found;
      batchNames_.erase(known);
    }
    const struct timespec started = fileops::LookStarted();
    BatchName b;
    b.folder = Native(paths::FolderOf(Absolute(word))).native();
    const bool stamped = ::stat(b.folder.c_str(), &st) == 0;
    for (const char* ext : {".bat", ".cmd"}) {
      const std::string candidate = Absolute(word + ext);
      if (IsFile(Native(candidate))) {
        b.found = candidate;
        break;
      }
    }
    if (stamped && S_ISDIR(st.st_mode) && fileops::LookOutlastsChange(b.folder, st.st_mtim, started)) {
      b.device = st.st_dev;
      b.node = st.st_ino;
      b.mtime = st.st_mtim;
      batchNames_.emplace(key, b);
    }
    return b.found;
  }

  void CallBatch(const std::string& line, const std::string& command, int depth, bool returns) {
    if (!Spend(line, true)) return;
    size_t restAt = 0;
    std::string word = CommandWord(command, restAt);
    std::string path;
    if (IsBatchName(word)) path = Absolute(word);
    else path = *FindBatch(word);
    // A batch file's arguments keep their quotes, as %1 ... %9 give them back.
    std::vector<std::string> args;
    const std::string rest = command.substr(restAt);
    for (size_t i = 0; i < rest.size();) {
      while (i < rest.size() && IsBlank(rest[i])) ++i;
      if (i >= rest.size()) break;
      std::string a;
      bool quote = false;
      while (i < rest.size() && (quote || !IsBlank(rest[i]))) {
        if (rest[i] == '"') quote = !quote;
        a.push_back(rest[i++]);
      }
      args.push_back(a);
    }
    // Past the nesting limit the whole run stops, as the command interpreter's does.
    if (depth + 1 > kMaxNesting) {
      if (gBudget.spent.empty()) gBudget.spent = "batch files call each other too deeply";
      Spend(line, true);
      return;
    }
    if (!IsFile(Native(path))) {
      result_.output += "The system cannot find the path specified.\r\n";
      errorLevel_ = 1;
      return;
    }
    RunFile(path, args, depth + 1);
    if (!returns) chained_ = true;
  }

  // The installed 7-Zip command line program, in internal form; empty when missing.
  static std::string Installed7za() {
    const std::string found = process::Find7za();
    return found.empty() ? std::string() : paths::ToInternal(found);
  }

  void RunProgram(const std::string& command, const std::string& word,
                  const std::optional<Redirect>& out, Streams& s) {
    // What the program does to the folders is not known: their batch files are looked
    // for again.
    batchNames_.clear();
    ProgramCall call;
    call.commandLine = TrimBlanks(command);
    // The batch files call 7-Zip as "7za" or "<program folder>\7za.exe"; where no such
    // file exists the installed 7-Zip takes its place.
    const std::string program = Lower(paths::NameOf(word));
    if ((program == "7za" || program == "7za.exe") && !IsFile(Native(Absolute(word))) &&
        !IsFile(Native(Absolute(word + ".exe")))) {
      const std::string installed = Installed7za();
      if (!installed.empty()) {
        size_t restAt = 0;
        CommandWord(call.commandLine, restAt);
        call.commandLine = "\"" + installed + "\"" + call.commandLine.substr(restAt);
      }
    }
    call.workingFolder = cwd_;
    if (out) {
      call.outputFile = IsNul(out->target) ? std::string("NUL") : Absolute(out->target);
      call.appendOutput = true;  // the file was made when the line began
    }
    const int code = options_.runProgram ? options_.runProgram(call) : -1;
    if (code < 0) {
      s.err += "'" + word + "' is not recognized as an internal or external command,\r\n"
               "operable program or batch file.\r\n";
      errorLevel_ = 9009;
      return;
    }
    errorLevel_ = code;
  }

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
        const std::string sw = Lower(a.text);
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

  void Echo(const std::string& rest, Streams& s) {
    if (rest.empty()) {
      s.out += std::string("ECHO is ") + (echoOn_ ? "on" : "off") + ".\r\n";
      return;
    }
    if (rest[0] == '.' || rest[0] == ',') {
      s.out += rest.substr(1) + "\r\n";
      return;
    }
    const std::string text = rest.substr(1);  // the one separator after "echo"
    const std::string t = Lower(TrimBlanks(text));
    if (t == "off") {
      echoOn_ = false;
      return;
    }
    if (t == "on") {
      echoOn_ = true;
      return;
    }
    if (TrimBlanks(text).empty()) {
      s.out += std::string("ECHO is ") + (echoOn_ ? "on" : "off") + ".\r\n";
      return;
    }
    s.out += text + "\r\n";
  }

  void Chcp(const std::string& line, const std::string& rest, Streams& s) {
    const std::string arg = TrimBlanks(rest);
    if (arg.empty()) {
      s.out += "Active code page: " + std::to_string(codePage_) + "\r\n";
      return;
    }
    if (!std::all_of(arg.begin(), arg.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      s.err += "Parameter format not correct - " + arg + "\r\n";
      errorLevel_ = 1;
      return;
    }
    // Batch text and names are 1252 throughout; another code page would change how the
    // interpreter reads the following lines, which the runner does not do.
    if (arg != "1252" && arg != "437" && arg != "850")
      return Unsupported(line, "code page " + arg + " is not supported");
    codePage_ = std::atoi(arg.c_str());
    s.out += "Active code page: " + arg + "\r\n";
    errorLevel_ = 0;
  }

  void Cd(const std::string& line, const std::string& rest, Streams& s) {
    std::string arg = TrimBlanks(rest);
    bool changeDrive = false;
    if (Lower(arg).starts_with("/d") && (arg.size() == 2 || IsBlank(arg[2]) || arg[2] == '"')) {
      changeDrive = true;
      arg = TrimBlanks(arg.substr(2));
    } else if (!arg.empty() && arg[0] == '/') {
      return Unsupported(line, "the switch " + arg + " of cd is not supported");
    }
    arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
    arg = TrimBlanks(arg);
    if (arg.empty()) {
      s.out += cwd_ + "\r\n";
      return;
    }
    if (arg.size() == 2 && arg[1] == ':' && !changeDrive) {
      const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
      s.out += (d == CurrentDrive() ? cwd_ : (driveCwd_.count(d) ? driveCwd_.at(d) : std::string(1, d) + ":\\")) + "\r\n";
      return;
    }
    const std::string target = Absolute(arg);
    if (!IsDir(Native(target))) {
      s.err += "The system cannot find the path specified.\r\n";
      errorLevel_ = 1;
      return;
    }
    // On the Z: drive the folder is named as the disk spells it.
    const std::string spelled = target[0] == 'Z' ? Normalize(paths::ToInternal(Native(target))) : target;
    const char drive = target[0];
    if (drive == CurrentDrive() || changeDrive) {
      if (drive != CurrentDrive()) driveCwd_[CurrentDrive()] = cwd_;
      cwd_ = spelled;
    } else {
      driveCwd_[drive] = spelled;
    }
    errorLevel_ = 0;
  }

  void Md(const std::string& line, const std::string& rest, Streams& s) {
    const std::vector<Arg> args = SplitArgs(rest);
    if (args.empty()) return SyntaxError(s);
    errorLevel_ = 0;
    for (const Arg& a : args) {
      if (a.isSwitch) return Unsupported(line, "the switch /" + a.text + " of md is not supported");
    }
    for (const Arg& a : args)
      if (const std::string why = Unchangeable(Absolute(a.text), true); !why.empty())
        return Unsupported(line, "no folder was made: " + why);
    for (const Arg& a : args) {
      const fs::path p = Native(Absolute(a.text));
      std::error_code ec;
      if (fs::exists(p, ec)) {
        s.err += "A subdirectory or file " + a.text + " already exists.\r\n";
        errorLevel_ = 1;
        continue;
      }
      fs::create_directories(p, ec);
      if (ec || !IsDir(p)) {
        s.err += "Access is denied.\r\n";
        errorLevel_ = 1;
      }
    }
  }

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

  void Rd(const std::string& line, const std::string& rest, Streams& s) {
    bool sub = false, quiet = false;
    std::vector<std::string> targets;
    if (const std::string refusal = SortArgs("rd", rest, {{"s", &sub}, {"q", &quiet}}, targets); !refusal.empty())
      return Unsupported(line, refusal);
    if (targets.empty()) return SyntaxError(s);
    if (sub && !quiet)
      return Unsupported(line, "rd /s without /q asks for a confirmation that a batch run cannot give");
    if (RefuseEmptyNames(targets, s)) return;
    for (const std::string& t : targets) {
      if (IsDriveRoot(Absolute(t))) return Unsupported(line, "removing a whole drive is refused");
      std::error_code ec;
      const bool link = fs::is_symlink(Native(Absolute(t)), ec);
      if (const std::string why = Unchangeable(Absolute(t), !link); !why.empty())
        return Unsupported(line, "nothing was removed: " + why);
    }
    errorLevel_ = 0;
    for (const std::string& t : targets) {
      const fs::path p = Native(Absolute(t));
      if (!IsDir(p)) {
        s.err += IsFile(p) ? "The directory name is invalid.\r\n" : "The system cannot find the file specified.\r\n";
        errorLevel_ = 2;
        continue;
      }
      if (Normalize(Absolute(t)) == cwd_ || cwd_.starts_with(Normalize(Absolute(t)) + "\\")) {
        s.err += "The process cannot access the file because it is being used by another process.\r\n";
        errorLevel_ = 32;
        continue;
      }
      std::error_code ec;
      if (fs::is_symlink(p, ec)) {
        // A link to a folder goes by itself; what it points at is left as it is.
        fs::remove(p, ec);
      } else if (sub) {
        AllowWrites(p);
        fs::remove_all(p, ec);
      } else if (!fs::is_empty(p, ec)) {
        s.err += "The directory is not empty.\r\n";
        errorLevel_ = 145;
        continue;
      } else {
        fs::remove(p, ec);
      }
      if (ec) {
        s.err += "Access is denied.\r\n";
        errorLevel_ = 5;
      }
    }
  }

  // (`there`: false when `to` was just found to hold nothing.)
  static bool CopyOneFile(const fs::path& from, const fs::path& to, bool there = true) {
    // A read-only target (no write permission for anyone, as attrib +r leaves it) stays
    // in place, as on Windows, also where this user's rights would let the copy through.
    struct stat st;
    if (there && ::stat(to.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) return false;
    // A file it replaces takes the copy only once it is whole (a full disk leaves it as
    // it was), and a link in the way is replaced, never written through. The copy keeps
    // the source's time. The folder's cached listing (paths::ToNative) takes the new
    // name, so the next line naming a file there is not resolved by listing the folder
    // again. Where nothing was found the copy is made as a new file without a second look.
    try {
      fileops::CopyReplacing(from, to, true, !there);
    } catch (const RuntimeError&) {
      return false;
    }
    return true;
  }

  // A link met by a copy's wildcard or /s walk is not copied: what it leads to may lie
  // anywhere, even outside the simulator's tree. It is named once the run has ended.
  void LinkNotCopied(const std::string& line, const fs::path& link) {
    result_.unsupported.push_back(TrimBlanks(line) + ": not copied: " + ShownToPerson(link) + " is a link");
  }

  // xcopy /m: `to` is a copy of `from` made earlier, of the same size and time (the
  // copy keeps the source's time), so `from` has not changed since.
  static bool SameCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(to, ec)) return false;
    const auto size = fs::file_size(from, ec);
    if (ec || fs::file_size(to, ec) != size || ec) return false;
    const auto time = fs::last_write_time(from, ec);
    if (ec) return false;
    return fs::last_write_time(to, ec) == time && !ec;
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

  void Copy(const std::string& line, const std::string& rest, Streams& s) {
    std::vector<std::string> names;
    const std::string refusal =
        SortArgs("copy", rest, {{"y"}, {"-y"}, {"b"}, {"a"}, {"v"}}, names, [](const Arg& a, bool&) {
          const bool joins = a.text == "+" || (!a.quoted && a.text.find('+') != std::string::npos);
          return std::string(joins ? "joining files with + is not supported" : "");
        });
    if (!refusal.empty()) return Unsupported(line, refusal);
    if (names.empty() || names.size() > 2) return SyntaxError(s);
    if (RefuseEmptyNames(names, s)) return;
    std::string srcFolder, mask;
    SourceParts(names[0], srcFolder, mask);
    std::vector<Entry> files;
    for (Entry& e : List(Native(srcFolder), mask)) {
      if (e.dir) continue;
      if (e.link && HasWildcard(mask)) LinkNotCopied(line, e.native);
      else files.push_back(std::move(e));
    }
    if (files.empty()) {
      s.err += "The system cannot find the file specified.\r\n";
      s.out += "        0 file(s) copied.\r\n";
      errorLevel_ = 1;
      return;
    }
    // Destination: a folder (existing, or written with a final "\"), a mask, or a file.
    const std::string destWritten = names.size() > 1 ? names[1] : std::string();
    std::string destFolder, destMask;
    if (destWritten.empty() || destWritten.back() == '\\') {
      destFolder = destWritten.empty() ? cwd_ : Absolute(destWritten);
      destMask = "*";
    } else {
      SourceParts(destWritten, destFolder, destMask);
    }
    if (const std::string why = Unchangeable(destFolder, true); !why.empty())
      return Unsupported(line, "nothing was copied: " + why);
    DestFolder dest(Native(destFolder));
    if (!IsDir(dest.NativePath())) {
      s.err += "The system cannot find the path specified.\r\n";
      s.out += "        0 file(s) copied.\r\n";
      errorLevel_ = 1;
      return;
    }
    if (files.size() > 1 && !HasWildcard(destMask))
      return Unsupported(line, "copying several files into one file is not supported");
    int copied = 0;
    errorLevel_ = 0;
    for (const Entry& f : files) {
      const fs::path to = dest.Child(HasWildcard(destMask) ? ApplyMask(f.name, destMask) : destMask);
      if (SameFile(f.native, to)) {
        s.err += "The file cannot be copied onto itself.\r\n";
        errorLevel_ = 1;
        continue;
      }
      if (files.size() > 1 || HasWildcard(mask)) s.out += f.name + "\r\n";
      if (CopyOneFile(f.native, to)) ++copied;
      else {
        s.err += "Access is denied.\r\n";
        errorLevel_ = 1;
      }
    }
    s.out += "        " + std::to_string(copied) + " file(s) copied.\r\n";
  }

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
  bool FindXcopySource(const std::string& written, bool sub, XcopySource& source, Streams& s) {
    // The source split as SourceParts does, the written name looked at once.
    const std::string srcAbs = Absolute(written);
    std::string& mask = source.mask;
    mask = paths::NameOf(srcAbs);
    struct stat srcStat {};
    // (The name as written is looked at first: only one not there so is looked up in any
    // case.)
    // A plain file is seen in its folder's kept listing, which the copy reads anyway.
    fs::path srcAbsNative;
    bool srcThere = false;
    const fs::path* srcNamedIn = nullptr;  // the folder the name was found in
    if (!HasWildcard(mask)) {
      const fs::path& folder = WrittenFolder(paths::FolderOf(srcAbs), 0);
      source.listing = Kept(folder);
      source.named = Named(folder, *source.listing, mask);
      if (source.named.size() == 1 && !source.named.front().dir && !source.named.front().link) {
        srcNamedIn = &folder;  // (srcAbsNative is not needed then)
        srcThere = true;
        srcStat.st_mode = S_IFREG;
      } else {
        source.listing.reset();
      }
    }
    if (!HasWildcard(mask) && !srcThere) {
      srcAbsNative = paths::AsWritten(srcAbs);
      srcThere = ::stat(srcAbsNative.c_str(), &srcStat) == 0;
      if (!srcThere) {
        srcAbsNative = Native(srcAbs);
        srcThere = ::stat(srcAbsNative.c_str(), &srcStat) == 0;
      }
    }
    if (srcThere && S_ISDIR(srcStat.st_mode)) {
      source.folder = srcAbs;
      mask = "*";
    } else {
      source.folder = FolderOfNormal(srcAbs);
    }
    const bool singleFile = source.singleFile = srcThere && !S_ISDIR(srcStat.st_mode);
    // A file the line names lies in the folder its own path was resolved through, which
    // is then known to be there.
    source.native = srcNamedIn ? *srcNamedIn : singleFile ? srcAbsNative.parent_path() : Native(source.folder);
    if ((!singleFile && !IsDir(source.native)) || (!HasWildcard(mask) && !singleFile && !sub)) {
      s.err += "File not found - " + paths::NameOf(srcAbs) + "\r\n";
      s.out += "0 File(s) copied\r\n";
      errorLevel_ = 4;
      return false;
    }
    return true;
  }

  void Xcopy(const std::string& line, const std::string& rest, Streams& s) {
    bool sub = false, empty = false, overwrite = false, goOn = false,
         quiet = false, full = false, changedOnly = false;
    std::vector<std::string> names;
    const std::string refusal = SortArgs("xcopy", rest,
                                         {{"s", &sub},
                                          {"e", &empty},
                                          {"e", &sub},
                                          {"y", &overwrite},
                                          {"-y", &overwrite, false},
                                          {"i"},  // several files always go into a folder here
                                          {"c", &goOn},
                                          {"q", &quiet},
                                          {"f", &full},
                                          {"m", &changedOnly}},
                                         names);
    if (!refusal.empty()) return Unsupported(line, refusal);
    if (names.empty() || names.size() > 2) {
      s.err += "Invalid number of parameters\r\n";
      errorLevel_ = 4;
      return;
    }
    if (RefuseEmptyNames(names, s)) {
      errorLevel_ = 4;
      return;
    }
    XcopySource source;
    if (!FindXcopySource(names[0], sub, source, s)) return;
    const std::string& srcFolder = source.folder;
    std::string& mask = source.mask;
    const bool singleFile = source.singleFile;
    const fs::path& srcNative = source.native;
    std::shared_ptr<const KeptListing>& srcListing = source.listing;
    std::vector<Entry>& srcNamed = source.named;

    // Destination folder and name mask. A written "\" at the end or an existing folder
    // is a folder; a last name with wildcards is a name mask. Otherwise one named file
    // copies to that file name, and several files (with or without /i) go into a
    // folder of that name: the interpreter would ask which is meant, and a batch run
    // cannot answer.
    std::string destFolder, destMask = "*";
    bool destIsFile = false;
    if (names.size() < 2) {
      destFolder = cwd_;
    } else {
      const std::string abs = Absolute(names[1]);
      const std::string last = paths::NameOf(abs);
      // (A name with wildcards names no folder.)
      if (names[1].back() == '\\' || (!HasWildcard(last) && IsFolderInAnyCase(abs))) {
        destFolder = abs;
      } else if (HasWildcard(last)) {
        destFolder = FolderOfNormal(abs);
        destMask = last;
      } else if (singleFile) {
        destFolder = FolderOfNormal(abs);
        destMask = last;
        destIsFile = true;
      } else {
        destFolder = abs;
      }
    }
    if (destIsFile) sub = empty = false;  // everything would land on the one file
    if (IsDriveRoot(destFolder))
      return Unsupported(line, "nothing was copied: it names the root folder of a drive, which a batch run may not change");
    // The destination as written is looked at first, as the source is.
    // (Its time, asked with it, lets the copies look in its cached listing without asking.)
    fs::path destNative = WrittenFolder(destFolder, 1);
    paths::FolderStamp destStamp;
    std::optional<Identity> destIdentity = IdentityOf(destNative, &destStamp);
    if (!destIdentity) {
      destNative = Native(destFolder);
      destIdentity = IdentityOf(destNative, &destStamp);
    }
    bool destSeen = false;  // the destination was just found to be a folder (links followed)
    if (const std::string why = Unchangeable(destNative, true, &destSeen, &destIdentity); !why.empty())
      return Unsupported(line, "nothing was copied: " + why);
    // (Both folders are as Normalize makes them.)
    if (sub && InFolderNoCase(destFolder, srcFolder)) {
      s.err += "Cannot perform a cyclic copy\r\n";
      s.out += "0 File(s) copied\r\n";
      errorLevel_ = 4;
      return;
    }

    int copied = 0;
    bool failed = false;
    // Records a failure; true when it ends the copy (no /c).
    auto fails = [&](const std::string& message) {
      s.err += message;
      errorLevel_ = 4;
      if (!goOn) failed = true;
      return !goOn;
    };
    // Walks one source folder into one destination folder.
    // (`toNative`: the destination's native path when known, else empty.)
    bool atTop = true;
    std::function<void(const fs::path&, const std::string&, const std::string&, fs::path)> walk =
        [&](const fs::path& from, const std::string& fromInternal, const std::string& toInternal,
            fs::path toNative) {
          const bool top = std::exchange(atTop, false);
          if (failed) return;
          // One listing gives the files to copy and the folders to walk next: the copies
          // go elsewhere (a copy into its own source is refused above).
          const std::shared_ptr<const KeptListing> listing = top && srcListing ? srcListing : Kept(from);
          std::vector<Entry> files;
          for (Entry& e : HasWildcard(mask)      ? Matching(from, listing->all, mask)
                          : top && srcListing ? std::move(srcNamed)
                                              : Named(from, *listing, mask)) {
            if (e.dir) continue;
            // A file the line names itself is copied; a link a wildcard or the walk
            // below the named folder meets is not.
            if (e.link && (HasWildcard(mask) || from != srcNative)) LinkNotCopied(line, e.native);
            else files.push_back(std::move(e));
          }
          std::optional<DestFolder> dest;
          if (!files.empty() || empty) {
            const bool seen = top && destSeen && destStamp.seconds >= 0;
            dest.emplace(toNative.empty() ? Native(toInternal) : std::move(toNative),
                         seen ? std::optional<paths::FolderStamp>(destStamp) : std::nullopt);
            if (!(top && destSeen) && !dest->Ensure()) {
              fails("Unable to create directory - " + toInternal + "\r\n");
              return;
            }
          }
          for (const Entry& f : files) {
            // Nothing there yet: no copy onto itself, nothing to ask about or compare; the
            // copy is made as a new file, unless something has taken the name since.
            bool there = false;
            fs::path to = dest->Child(HasWildcard(destMask) ? ApplyMask(f.name, destMask) : destMask, there);
            const auto tell = [&] {
              if (quiet) return;
              const std::string src = paths::Join(fromInternal, f.name);
              s.out += full ? src + " -> " + Shown(to) + "\r\n" : src + "\r\n";
            };
            if (!there) {
              bool made = false;
              try {
                made = fileops::CopyToFreeName(f.native, to, true, dest->BeforeChange(to));
                there = !made;
              } catch (const RuntimeError&) {
                tell();
                if (fails("Access denied\r\n")) return;
                continue;
              }
              if (made) {
                tell();
                ++copied;
                if (copied % 50 == 0) {
                  LetEventsRun();
                  if (Stopped()) {
                    failed = true;
                    return;
                  }
                }
                continue;
              }
            }
            dest->Changing();
            if (there && SameFile(f.native, to)) {
              if (fails("File cannot be copied onto itself\r\n")) return;
              continue;
            }
            if (there && changedOnly && SameCopy(f.native, to)) continue;
            if (there && IsFile(to) && !overwrite && !AskOverwrite(to)) continue;
            tell();
            if (CopyOneFile(f.native, to, there)) ++copied;
            else if (fails("Access denied\r\n")) return;
            if (copied % 50 == 0) {
              LetEventsRun();
              if (Stopped()) {
                failed = true;
                return;
              }
            }
          }
          if (!sub) return;
          for (const Entry& d : listing->subFolders)
            walk(d.native, paths::Join(fromInternal, d.name), paths::Join(toInternal, d.name), fs::path());
        };
    errorLevel_ = 0;
    walk(srcNative, srcFolder, destFolder, std::move(destNative));
    s.out += std::to_string(copied) + " File(s) copied\r\n";
    if (copied == 0 && errorLevel_ == 0 && !singleFile) {
      s.err += "File not found - " + mask + "\r\n";
      errorLevel_ = 1;
    }
  }

  static bool ReadOnly(const fs::path& p) { return fileops::IsReadOnly(p.string()); }

  void Del(const std::string& line, const std::string& rest, Streams& s) {
    bool sub = false, quiet = false, force = false, prompt = false;
    std::vector<std::string> names;
    const std::string refusal =
        SortArgs("del", rest, {{"s", &sub}, {"q", &quiet}, {"f", &force}, {"p", &prompt}}, names);
    if (!refusal.empty()) return Unsupported(line, refusal);
    if (names.empty()) return SyntaxError(s);
    if (RefuseEmptyNames(names, s)) return;
    errorLevel_ = 0;
    for (const std::string& name : names) {
      std::string folder, mask;
      SourceParts(name, folder, mask);
      if (sub && IsDriveRoot(folder)) {
        Unsupported(line, "deleting files through a whole drive is refused");
        continue;
      }
      if (const std::string why = Unchangeable(folder, true); !why.empty()) {
        Unsupported(line, "nothing was deleted: " + why);
        continue;
      }
      const bool everything = mask == "*" || mask == "*.*";
      if (everything && !quiet && !prompt) {
        const int answer = Ask(paths::DisplayText(paths::Join(folder, mask)) + ", Are you sure (Y/N)?",
                                      ui::vbYesNo + ui::vbQuestion);
        if (answer != ui::vbYes) continue;
      }
      int deleted = 0, matched = 0;
      std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir,
                                                                          const std::string& internal) {
        for (const Entry& e : List(dir, mask)) {
          if (e.dir) continue;
          ++matched;
          const std::string shown = paths::Join(internal, e.name);
          if (prompt && Ask(shown + ", Delete (Y/N)?", ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
            continue;
          if (ReadOnly(e.native) && !force) {
            s.err += "Access is denied - " + shown + "\r\n";
            continue;
          }
          std::error_code ec;
          if (fs::remove(e.native, ec)) {
            ++deleted;
            if (sub && !quiet) s.out += "Deleted file - " + shown + "\r\n";
          } else {
            s.err += "Access is denied - " + shown + "\r\n";
          }
        }
        if (sub)
          for (const Entry& d : SubFolders(dir)) walk(d.native, paths::Join(internal, d.name));
      };
      const fs::path root = Native(folder);
      if (IsDir(root)) walk(root, Normalize(folder));
      if (matched == 0) s.err += "Could Not Find " + paths::Join(Normalize(folder), mask) + "\r\n";
    }
  }

  void Attrib(const std::string& line, const std::string& rest, Streams& s) {
    bool sub = false, dirs = false;
    int readOnly = 0;  // +1 set, -1 clear
    std::vector<std::string> names;
    const std::string refusal =
        SortArgs("attrib", rest, {{"s", &sub}, {"d", &dirs}}, names, [&](const Arg& a, bool& taken) {
          if (a.quoted || (a.text[0] != '+' && a.text[0] != '-')) return std::string();
          const std::string at = Lower(a.text);
          taken = true;
          if (at == "+r") readOnly = 1;
          else if (at == "-r") readOnly = -1;
          else return "the attribute " + a.text + " is not supported";
          return std::string();
        });
    if (!refusal.empty()) return Unsupported(line, refusal);
    if (readOnly == 0) return Unsupported(line, "showing attributes is not supported");
    if (names.empty()) names.push_back("*");
    errorLevel_ = 0;
    for (const std::string& name : names) {
      std::string folder, mask;
      const std::string abs = Absolute(name);
      // A folder named itself is matched by its name in its parent.
      folder = Normalize(paths::FolderOf(abs) + "\\");
      mask = paths::NameOf(abs);
      if (mask.empty()) {
        folder = abs;
        mask = "*";
      }
      if (const std::string why = Unchangeable(folder, true); !why.empty()) {
        Unsupported(line, "no attribute was changed: " + why);
        continue;
      }
      int changed = 0;
      std::function<void(const fs::path&)> walk = [&](const fs::path& dir) {
        for (const Entry& e : List(dir, mask)) {
          if (e.dir && !dirs) continue;
          // A link is left alone: a change through it would reach what it leads to,
          // which may lie outside the folders the run may change.
          if (e.link) continue;
          std::error_code ec;
          if (readOnly < 0) fs::permissions(e.native, fs::perms::owner_write, fs::perm_options::add, ec);
          else fs::permissions(e.native, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                               fs::perm_options::remove, ec);
          if (!ec) ++changed;
        }
        if (sub)
          for (const Entry& d : SubFolders(dir)) walk(d.native);
      };
      const fs::path root = Native(folder);
      if (IsDir(root)) walk(root);
      if (changed == 0) {
        s.err += "File not found - " + abs + "\r\n";
        errorLevel_ = 1;
      }
    }
  }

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
};

}  // namespace

bool IsBatchCommandLine(const std::string& commandLine) {
  std::string word;
  const std::string line = TrimBlanks(commandLine);
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    word = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    word = line.substr(0, line.find_first_of(" \t"));
  }
  const std::string l = Lower(word);
  return l.ends_with(".bat") || l.ends_with(".cmd");
}

namespace {
// Batch runs inside batch runs (a program line that is itself a batch run) count
// towards the same limit as calls inside one run.
thread_local int gNestedRuns = 0;
}  // namespace

namespace {

// One run, nested or outermost: the outermost run sets the budget every run nested in it
// spends.
struct NestedRun {
  explicit NestedRun(const Options& options) {
    if (gNestedRuns++ > 0) return;
    gBudget = Budget{};
    gBudget.maxCalls = options.maxCalls;
    gBudget.maxLines = options.maxLines;
    gBudget.timeLimitMs = options.timeLimitMs;
    gBudget.start = std::chrono::steady_clock::now();
  }
  ~NestedRun() { --gNestedRuns; }
  NestedRun(const NestedRun&) = delete;
  NestedRun& operator=(const NestedRun&) = delete;
};

}  // namespace

Result RunBatchFile(const std::string& internalPath, const Options& options) {
  Result result;
  if (gNestedRuns >= kMaxNesting) {
    // The runs around this one stop too; this one tells why.
    gBudget.spent = "batch files call each other too deeply";
    gBudget.reported = true;
    result.started = true;
    result.exitCode = 1;
    result.unsupported.push_back(internalPath + ": batch files call each other too deeply");
    if (options.showUnsupported && options.ask) options.ask(UnsupportedMessage(result), ui::vbOKOnly + ui::vbExclamation);
    return result;
  }
  const NestedRun nested(options);
  Interpreter interpreter(options, result);
  result.started = interpreter.RunFile(internalPath, options.arguments, 0);
  result.exitCode = interpreter.ErrorLevel();
  if (result.started && !result.unsupported.empty() && options.showUnsupported && options.ask)
    options.ask(UnsupportedMessage(result), ui::vbOKOnly + ui::vbExclamation);
  return result;
}

Result RunCommandLine(const std::string& commandLine, const Options& options) {
  Result result;
  const NestedRun nested(options);
  Interpreter interpreter(options, result);
  interpreter.RunText(commandLine, "", {}, 0);
  result.started = true;
  result.exitCode = interpreter.ErrorLevel();
  if (!result.unsupported.empty() && options.showUnsupported && options.ask)
    options.ask(UnsupportedMessage(result), ui::vbOKOnly + ui::vbExclamation);
  return result;
}

void RunCommandLines(const std::vector<std::string>& lines, const Options& options,
                     const std::function<void(size_t index, const Result& result)>& each) {
  Result whole;
  const NestedRun nested(options);
  Interpreter interpreter(options, whole);
  Result line;
  line.started = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (whole.stopped || interpreter.Stopped()) break;
    whole.output.clear();
    whole.unsupported.clear();
    interpreter.ClearErrorLevel();
    interpreter.RunText(lines[i], "", {}, 0);
    line.exitCode = interpreter.ErrorLevel();
    line.output.swap(whole.output);
    line.unsupported.swap(whole.unsupported);
    line.stopped = whole.stopped;
    each(i, line);
  }
}

std::string UnsupportedMessage(const Result& result) {
  std::string text = "These lines of the batch file were not run:";
  for (const std::string& u : result.unsupported) text += "\r\n" + u;
  return text;
}

std::optional<std::string> QuotedPath(std::string_view path) {
  const std::optional<std::string> text = paths::BatchPathText(path);
  if (path.empty() || !text) return std::nullopt;
  return "\"" + *text + "\"";
}

}  // namespace batch
