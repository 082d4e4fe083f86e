#include "platform/Paths.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/FolderEntries.h"
#include "platform/FolderNames.h"
#include "platform/InternalPath.h"
#include "platform/PathAsWritten.h"
#include "platform/ResolvedName.h"

namespace fs = std::filesystem;

namespace paths {
namespace {

struct Listing {
  struct timespec mtime {};
  bool read = false;
  // The native names of one lower-case 1252 name: the first the system listed (the one
  // a look-up finds), then its other case variants in the order listed.
  struct Names {
    std::string first;
    std::vector<std::string> others;
    // A variant the program added or put back beside another: where the system lists
    // it among them is not known, so a look-up of the name reads the folder again.
    bool orderUnknown = false;
  };
  std::unordered_map<std::string, Names> names;
};

std::unordered_map<std::string, Listing>& Cache() {
  static std::unordered_map<std::string, Listing> cache;
  return cache;
}
// Workers resolve paths too (a file parsed off the user-interface thread): the cache is
// used under this lock.
std::mutex& CacheLock() {
  static std::mutex lock;
  return lock;
}
std::atomic<long long> listingsRead{0};
std::atomic<long long> questionsAsked{0};

// What the commands alive (paths::CommandLookups) have learnt, shared by every thread.
// An answer is kept only when nothing the program changed was noted while it was being
// found (`generation` unchanged), so no answer from before a change outlives it.
struct Learnt {
  std::shared_mutex lock;
  unsigned long long generation = 0;
  struct Native {
    std::string path;
    bool whole = false;  // every name found (the path exists)
    // Every name but the last found: the path's folder exists, spelt as `path` has it up
    // to its last "/", and another name in it is looked up there alone.
    bool folderWhole = false;
  };
  std::unordered_map<std::string, Native> natives;       // internal path → ToNative's answer
  std::unordered_map<std::string, bool> exists;          // native path → there (not followed)
  std::unordered_map<std::string, bool> files;           // internal path → IsReadableFile's answer
  std::unordered_set<std::string> currentFolders;        // native folders whose cached listing is theirs

  // Every answer forgotten, and none being found now kept (the caller holds `lock`).
  void ForgetAll() {
    ++generation;
    natives.clear();
    exists.clear();
    files.clear();
    currentFolders.clear();
  }
};
std::atomic<int> scopesAlive{0};
Learnt& Learned() {
  static Learnt learnt;
  return learnt;
}
bool Learning() { return scopesAlive.load(std::memory_order_acquire) > 0; }

// The answer kept in `map` for `key`, else `find()`'s, kept for the next asking.
template <typename Map, typename Find>
typename Map::mapped_type Remembered(Map Learnt::*map, const typename Map::key_type& key, Find&& find) {
  if (!Learning()) return find();
  Learnt& l = Learned();
  unsigned long long generation = 0;
  {
    const std::shared_lock<std::shared_mutex> guard(l.lock);
    const auto it = (l.*map).find(key);
    if (it != (l.*map).end()) return it->second;
    generation = l.generation;
  }
  typename Map::mapped_type answer = find();
  const std::unique_lock<std::shared_mutex> guard(l.lock);
  if (l.generation == generation && Learning()) (l.*map).emplace(key, answer);
  return answer;
}

// The program changed something: answers it may have made wrong go. A file or folder
// made can only turn a "not there" into "there" (and its folder's listing is another);
// anything else (a removal, a rename, a tree copied) forgets all.
void Unlearn(const std::string* madeInFolder) {
  if (!Learning()) return;
  Learnt& l = Learned();
  const std::unique_lock<std::shared_mutex> guard(l.lock);
  if (!madeInFolder) return l.ForgetAll();
  ++l.generation;
  std::erase_if(l.natives, [](const auto& kv) { return !kv.second.whole; });
  std::erase_if(l.exists, [](const auto& kv) { return !kv.second; });
  std::erase_if(l.files, [](const auto& kv) { return !kv.second; });
  l.currentFolders.erase(*madeInFolder);
}

bool Exists(const std::string& native) {
  return Remembered(&Learnt::exists, native, [&native] {
    ++questionsAsked;
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
  });
}

// Whether a command alive has found `dir`'s cached listing to be the folder's.
bool KnownCurrent(const std::string& dir) {
  if (!Learning()) return false;
  Learnt& l = Learned();
  const std::shared_lock<std::shared_mutex> guard(l.lock);
  return l.currentFolders.contains(dir);
}
void LearnCurrent(const std::string& dir, unsigned long long generation) {
  if (!Learning()) return;
  Learnt& l = Learned();
  const std::unique_lock<std::shared_mutex> guard(l.lock);
  if (l.generation == generation && Learning()) l.currentFolders.insert(dir);
}
unsigned long long Generation() {
  Learnt& l = Learned();
  const std::shared_lock<std::shared_mutex> guard(l.lock);
  return l.generation;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The answer of a listing for a lower-case name: its native name (empty when absent);
// nothing when the listing cannot tell which of its case variants the system lists first.
std::optional<std::string> Look(const Listing& l, const std::string& lower) {
  const auto found = l.names.find(lower);
  if (found == l.names.end()) return std::string();
  if (found->second.orderUnknown) return std::nullopt;
  return found->second.first;
}

// Finds `name` in folder `dir` without regard to case; empty when absent, nothing when the
// folder cannot be read.
std::optional<std::string> FindNoCase(const std::string& dir, const std::string& name1252) {
  const char* folder = dir.empty() ? "." : dir.c_str();
  const auto current = [](const Listing& l, const struct stat& st) { return l.read && SameTime(l.mtime, st.st_mtim); };
  const std::string lower = cp1252::Lower(name1252);
  // A command alive that has found the listing to be the folder's asks no more of it.
  const unsigned long long generation = Learning() ? Generation() : 0;
  if (KnownCurrent(dir)) {
    const std::lock_guard<std::mutex> guard(CacheLock());
    const auto it = Cache().find(dir);
    if (it != Cache().end() && it->second.read)
      if (const std::optional<std::string> found = Look(it->second, lower)) return *found;
  }
  bool cached = false;
  {
    const std::lock_guard<std::mutex> guard(CacheLock());
    cached = Cache().contains(dir);
  }
  struct stat st;
  if (cached) {
    // A listing kept from before answers while the folder's time says it is the folder's.
    ++questionsAsked;
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    const std::lock_guard<std::mutex> guard(CacheLock());
    const auto it = Cache().find(dir);
    if (it != Cache().end() && current(it->second, st))
      if (const std::optional<std::string> found = Look(it->second, lower)) {
        LearnCurrent(dir, generation);
        return *found;
      }
  }
  // The folder is listed outside the lock, so workers resolving names in other folders
  // do not wait for it; the listing carries the folder's time from before it was read (a
  // change meanwhile has it read again at its next use). Its time is asked of the folder
  // as opened, the one it lists.
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Listing fresh;
  bool listed = ::fstat(fd, &st) == 0;
  fresh.mtime = st.st_mtim;
  fresh.read = true;
  if (listed)
    listed = ListOpenFolder(fd, [&fresh](std::string_view native) {
      const auto [names, added] = fresh.names.try_emplace(cp1252::Lower(cp1252::FromUtf8(std::string(native))));
      if (added) names->second.first = native;
      else names->second.others.emplace_back(native);
    });
  ::close(fd);
  ++questionsAsked;
  // A folder that could not be read to its end is not kept: what it holds is not known.
  if (!listed) return std::nullopt;
  ++listingsRead;
  std::optional<std::string> found;
  {
    const std::lock_guard<std::mutex> guard(CacheLock());
    Listing& l = Cache()[dir];
    if (!current(l, st) || !Look(l, lower)) l = std::move(fresh);
    found = Look(l, lower);
  }
  if (found) LearnCurrent(dir, generation);
  return found.value_or(std::string());
}

// Whether `dir`'s listing, found by a command alive to be the folder's, lacks `name1252`
// in every letter case: the name is not there, and the disk need not be asked.
bool ListedAbsent(const std::string& dir, std::string_view name1252) {
  if (name1252 == "." || name1252 == ".." || !KnownCurrent(dir)) return false;
  const std::string lower = cp1252::Lower(std::string(name1252));
  const std::lock_guard<std::mutex> guard(CacheLock());
  const auto it = Cache().find(dir);
  return it != Cache().end() && it->second.read && !it->second.names.contains(lower);
}

// Takes a made or removed native `name` into a listing; false when the listing cannot
// have been the folder's (a removed name it does not hold).
bool Take(Listing& l, const std::string& name, bool made) {
  const std::string lower = cp1252::Lower(cp1252::FromUtf8(name));
  const auto entry = l.names.find(lower);
  if (made) {
    if (entry == l.names.end()) {
      l.names[lower].first = name;
      return true;
    }
    Listing::Names& n = entry->second;
    if (n.first != name && std::find(n.others.begin(), n.others.end(), name) == n.others.end())
      n.others.push_back(name);
    // A new variant, or one a rename put back, takes a place among the others that only
    // the system knows.
    if (!n.others.empty()) n.orderUnknown = true;
    return true;
  }
  if (entry == l.names.end()) return false;
  Listing::Names& n = entry->second;
  if (n.first == name) {
    if (n.others.empty()) {
      l.names.erase(entry);
      return true;
    }
    n.first = std::move(n.others.front());
    n.others.erase(n.others.begin());
  } else {
    const auto other = std::find(n.others.begin(), n.others.end(), name);
    if (other == n.others.end()) return false;
    n.others.erase(other);
  }
  // The variants left keep the order the system lists them in.
  if (n.others.empty()) n.orderUnknown = false;
  return true;
}

// The cached listing of `dir` after this program changed the names given (made or
// removed, in that order): kept when it was up to date before the change, else dropped.
void Note(const std::string& dir, FolderStamp before,
          std::initializer_list<std::pair<std::string, bool>> changes) {
  const auto upToDate = [&before](const Listing& l) {
    return l.read && l.mtime.tv_sec == before.seconds && l.mtime.tv_nsec == before.nanoseconds;
  };
  {
    const std::lock_guard<std::mutex> guard(CacheLock());
    const auto it = Cache().find(dir);
    if (it == Cache().end()) return;
    if (!upToDate(it->second)) {
      Cache().erase(it);
      return;
    }
  }
  // The folder's time after the change is asked outside the lock, so workers noting
  // changes in other folders do not wait for it; the listing is then taken only when no
  // other change was noted in it meanwhile.
  struct stat st;
  const bool stamped = ::stat(dir.empty() ? "." : dir.c_str(), &st) == 0;
  const std::lock_guard<std::mutex> guard(CacheLock());
  const auto it = Cache().find(dir);
  if (it == Cache().end()) return;
  Listing& l = it->second;
  bool taken = stamped && upToDate(l);
  for (const auto& [name, made] : changes) taken = taken && !name.empty() && Take(l, name, made);
  if (!taken) {
    Cache().erase(it);
    return;
  }
  l.mtime = st.st_mtim;
}

std::string DriveRoot(char letter) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (letter == 'z') return "";
  const char* prefix = std::getenv("WINEPREFIX");
  std::string base = prefix && *prefix ? prefix : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.wine";
  std::error_code ec;
  fs::path link = fs::path(base) / "dosdevices" / (std::string(1, letter) + ":");
  fs::path target = fs::canonical(link, ec);
  if (ec) return "/" + std::string(1, letter) + ":";  // no such drive: a name that won't exist
  std::string t = target.string();
  if (t == "/") return "";
  return t;
}

std::string& ProgramFolderOverride() {
  static std::string value;
  return value;
}

}  // namespace

namespace {

// An internal path taken apart: the native root of its drive, and the native form of each
// of its names as written, joined (`exact`) with where each name ends in it. Its names
// are views of the path it was made from.
struct Spelling {
  bool absolute = false;
  std::string root;   // native prefix without trailing slash ("" is the file-system root)
  std::string exact;  // every name as written
  std::vector<size_t> ends;
  std::vector<std::string_view> names;  // each name as written (1252), in the path taken apart
};

Spelling Spell(std::string_view internal) {
  Spelling sp;
  std::string_view s = internal;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    sp.root = DriveRoot(s[0]);
    s.remove_prefix(2);
    sp.absolute = true;
  } else if (!s.empty() && (s[0] == '\\' || s[0] == '/')) {
    sp.absolute = true;
  }
  if (sp.absolute) sp.exact = sp.root;
  // Room for the whole spelling and every name at once: a path is spelt for each file a
  // command looks at, and growing its parts name by name costs more than the spelling.
  sp.exact.reserve(sp.exact.size() + s.size() + 1);
  const size_t names = static_cast<size_t>(std::count(s.begin(), s.end(), '\\') + std::count(s.begin(), s.end(), '/')) + 1;
  sp.ends.reserve(names);
  sp.names.reserve(names);
  for (size_t at = 0; at < s.size();) {
    size_t end = at;
    while (end < s.size() && s[end] != '\\' && s[end] != '/') ++end;
    if (end > at) {
      if (!sp.ends.empty() || sp.absolute) sp.exact += '/';
      const std::string_view name = s.substr(at, end - at);
      sp.names.push_back(name);
      if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        sp.exact += name;
      else
        sp.exact += cp1252::ToUtf8(name);
      sp.ends.push_back(sp.exact.size());
    }
    at = end + 1;
  }
  if (sp.absolute && sp.ends.empty()) sp.exact = sp.root.empty() ? "/" : sp.root;
  return sp;
}

}  // namespace

fs::path AsWritten(std::string_view internal) { return fs::path(Spell(internal).exact); }

int OpenFolderAsWritten(std::string_view internal) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int fd = ::open(AsWritten(internal).c_str(), kFlags);
  return fd >= 0 ? fd : ::open(ToNative(internal).c_str(), kFlags);
}

namespace {
Learnt::Native Resolve(const Spelling& sp, bool missingAsWritten);
// The native path of `name` in the native folder `dir` ("/" for the root).
std::string InNativeFolder(const std::string& dir, const std::string& name) {
  return dir + (dir.ends_with('/') ? "" : "/") + name;
}
Learnt::Native Resolve(std::string_view internal) { return Resolve(Spell(internal), false); }

// ToNative's answer, with how far its names were found.
Learnt::Native NativeOf(std::string_view internal) {
  if (!Learning()) return Resolve(internal);
  return Remembered(&Learnt::natives, std::string(internal), [internal] { return Resolve(internal); });
}
}  // namespace

fs::path ToNative(std::string_view internal) { return fs::path(NativeOf(internal).path); }

namespace {

// ToNative's answer for a path spelt `sp`, and whether every name of it was found.
// `missingAsWritten`: the caller has just found the whole spelling not there.
Learnt::Native Resolve(const Spelling& sp, bool missingAsWritten) {
  const std::string& exact = sp.exact;
  const std::vector<size_t>& ends = sp.ends;
  // Fast path: the exact spelling exists.
  if (exact.empty()) return {exact, false, false};
  // A missing file in a folder the command has listed (a report's many missing files,
  // each named once) is answered by the listing, as the look-up below would answer it.
  if (ends.size() >= 2 && ListedAbsent(exact.substr(0, ends[ends.size() - 2]), sp.names.back()))
    return {exact, false, true};
  if (!missingAsWritten && Exists(exact)) return {exact, true, true};

  // The longest leading part spelt exactly as it exists (most often every folder: a file
  // still to be made) needs no name-by-name look-up: every name in it exists as written.
  size_t known = 0;
  for (size_t k = ends.empty() ? 0 : ends.size() - 1; k > 0; --k)
    if (Exists(exact.substr(0, ends[k - 1]))) {
      known = k;
      break;
    }

  // Resolve the rest name by name; once a name is missing in every case keep the rest as
  // written.
  std::string out = known > 0 ? exact.substr(0, ends[known - 1]) : sp.absolute ? sp.root : std::string();
  bool resolving = true;
  bool folderWhole = true;
  for (size_t i = known; i < ends.size(); ++i) {
    if (i + 1 == ends.size()) folderWhole = resolving;
    const std::string dir = out.empty() && sp.absolute ? "/" : out;
    const size_t begin = i == 0 ? (sp.absolute ? sp.root.size() + 1 : 0) : ends[i - 1] + 1;
    std::string name = exact.substr(begin, ends[i] - begin);
    if (resolving && name != "." && name != "..") {
      const std::string candidate = (out.empty() && !sp.absolute) ? name : InNativeFolder(dir, name);
      // The whole path spelt as written was asked about above: a file still to be made
      // in a folder spelt exactly is not asked about twice.
      if (candidate == exact || !Exists(candidate)) {
        const std::string found = FindNoCase(dir, std::string(sp.names[i])).value_or(std::string());
        if (!found.empty()) name = found;
        else resolving = false;
      }
    }
    if (i > 0 || sp.absolute) out += "/";
    out += name;
  }
  return {out, resolving, folderWhole && !ends.empty()};
}

}  // namespace

std::string SpeltAsOnDisk(std::string_view internal) {
  const Spelling sp = Spell(internal);
  const std::string native = ToNative(internal).native();
  if (native == sp.exact) return std::string(internal);
  // The native names after the drive's root, one for each name of the internal path.
  std::vector<std::string_view> found;
  std::string_view rest(native);
  if (sp.absolute) {
    if (!rest.starts_with(sp.root)) return std::string(internal);
    rest.remove_prefix(sp.root.size());
  }
  for (size_t at = 0; at < rest.size();) {
    const size_t end = std::min(rest.find('/', at), rest.size());
    if (end > at) found.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  if (found.size() != sp.names.size()) return std::string(internal);
  std::string out;
  size_t copied = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    const size_t begin = static_cast<size_t>(sp.names[i].data() - internal.data());
    out.append(internal.substr(copied, begin - copied));
    out += cp1252::FromUtf8(std::string(found[i]));
    copied = begin + sp.names[i].size();
  }
  out.append(internal.substr(copied));
  return out;
}

QString ToNativeQ(std::string_view internal) {
  return QString::fromStdString(ToNative(internal).string());
}

std::string ToInternal(const fs::path& native) {
  std::string n = native.string();
  std::string out;
  if (!n.empty() && n[0] == '/') out = "Z:";
  for (char c : n) out.push_back(c == '/' ? '\\' : c);
  while (out.size() > 3 && out.back() == '\\') out.pop_back();
  return cp1252::FromUtf8(out);
}

// Through the 1252 form: a byte of a native name that is no UTF-8, which Display shows
// as a character of its own, comes back as that byte.
std::string ToInternal(const QString& native) {
  return ToInternal(fs::path(cp1252::ToUtf8(cp1252::FromQString(native))));
}

QString Display(std::string_view internal) { return cp1252::ToQString(DisplayText(internal)); }

std::string DisplayText(std::string_view internal) { return cp1252::FromUtf8(ToNative(internal).native()); }

namespace {

// The shown form of the paths of one text, folder by folder. A report names the files of
// a folder line after line (each missing texture of a blueprint, each shape calling it):
// a folder is spelt once, by the first path in it, and each other file in it is then
// the one name looked up there, as the walk of its whole path would look it up last. It
// serves while a command's look-ups are alive, whose answers hold for the command, and
// forgets its folders when the program changes something meanwhile.
class ShownPaths {
 public:
  void Append(std::string& out, std::string_view path);

 private:
  struct Folder {
    std::string native;  // as the disk spells it ("" for the root)
    std::string shown;   // the same as 1252 text
    bool whole = false;  // every name of it found: a name in it is looked up there
  };
  // The spelling of one name in `folder`, as the walk of a whole path spells its last.
  static std::string NameIn(const Folder& folder, std::string_view name);

  std::unordered_map<std::string_view, Folder> folders_;  // keyed by the text's own folder parts
  unsigned long long generation_ = 0;
};

void ShownPaths::Append(std::string& out, std::string_view path) {
  const size_t cut = path.rfind('\\');
  const std::string_view name = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
  // A last name the walk takes otherwise ("." and "..", a "/" in it) has its path spelt whole.
  if (!Learning() || name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    out += DisplayText(path);
    return;
  }
  if (const unsigned long long now = Generation(); now != generation_) {
    folders_.clear();
    generation_ = now;
  }
  const std::string_view folderText = path.substr(0, cut);
  if (const auto known = folders_.find(folderText); known != folders_.end()) {
    out += known->second.shown;
    out += '/';
    out += cp1252::FromUtf8(NameIn(known->second, name));
    return;
  }
  const Learnt::Native native = NativeOf(path);
  out += cp1252::FromUtf8(native.path);
  const size_t slash = native.path.rfind('/');
  if (slash == std::string::npos) return;
  Folder folder{native.path.substr(0, slash), {}, native.folderWhole};
  folder.shown = cp1252::FromUtf8(folder.native);
  folders_.emplace(folderText, std::move(folder));
}

std::string ShownPaths::NameIn(const Folder& folder, std::string_view name) {
  std::string written = cp1252::ToUtf8(name);
  if (!folder.whole) return written;  // the walk kept the rest as written
  const std::string dir = folder.native.empty() ? "/" : folder.native;
  if (ListedAbsent(dir, name) || Exists(InNativeFolder(dir, written))) return written;
  std::string found = FindNoCase(dir, std::string(name)).value_or(std::string());
  return found.empty() ? written : found;
}

}  // namespace

std::string DisplayTextIn(std::string_view text) {
  // A drive, ":" and "\" not inside a word: no name of a path holds a ":", so a second
  // path on the line ("<file> Called by <blueprint>") starts where the first one ends.
  const auto startsPath = [text](size_t i) {
    return i + 2 < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) && text[i + 1] == ':' &&
           text[i + 2] == '\\' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
  };
  // The first path starting at `from` or after it, before `limit`; npos when none does.
  const auto nextPath = [&](size_t from, size_t limit) {
    for (size_t colon = from + 1; (colon = text.find(":\\", colon)) != std::string_view::npos && colon <= limit; ++colon)
      if (startsPath(colon - 1)) return colon - 1;
    return std::string_view::npos;
  };
  ShownPaths paths;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = nextPath(i, text.size());
    out.append(text.substr(i, start == std::string_view::npos ? std::string_view::npos : start - i));
    if (start == std::string_view::npos) break;
    size_t end = start + 3;
    while (end < text.size() && text[end] != '\t' && text[end] != '\r' && text[end] != '\n' && text[end] != '"') ++end;
    end = std::min(end, nextPath(start + 3, end));
    paths.Append(out, text.substr(start, end - start));
    i = end;
  }
  return out;
}

std::string FromDisplayText(std::string_view text) {
#ifdef _WIN32
  return std::string(text);
#else
  if (text.empty() || text[0] != '/') return std::string(text);
  return ToInternal(fs::path(cp1252::ToUtf8(text)));
#endif
}

std::string Join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!out.empty() && out.back() == '\\') out.pop_back();
  size_t i = 0;
  while (i < name.size() && name[i] == '\\') ++i;
  out += "\\";
  out += name.substr(i);
  return out;
}

std::string FolderOf(std::string_view internal) {
  const size_t p = internal.find_last_of('\\');
  return p == std::string_view::npos ? std::string() : std::string(internal.substr(0, p));
}

std::string NameOf(std::string_view internal) {
  const size_t p = internal.find_last_of('\\');
  return std::string(p == std::string_view::npos ? internal : internal.substr(p + 1));
}

namespace {
// A native path's folder and last name, as parent_path() and filename() give them, read
// off its text: a copy into a folder of thousands of files notes each file made, and
// taking a long path apart into its names each time costs more than the note itself.
std::string FolderOfNative(const fs::path& native) {
  const std::string& s = native.native();
  const size_t cut = s.rfind('/');
  if (cut == std::string::npos) return {};
  size_t end = cut;
  while (end > 0 && s[end - 1] == '/') --end;
  return end == 0 ? std::string("/") : s.substr(0, end);
}
std::string NameOfNative(const fs::path& native) {
  const std::string& s = native.native();
  const size_t cut = s.rfind('/');
  return cut == std::string::npos ? s : s.substr(cut + 1);
}
}  // namespace

FolderStamp StampOfFolder(const fs::path& native) {
  const std::string dir = FolderOfNative(native);
  {
    // A folder without a listing has none to keep: no need to ask the system.
    const std::lock_guard<std::mutex> guard(CacheLock());
    if (!Cache().contains(dir)) return {};
  }
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return {};
  return {static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
}
std::optional<FolderStamp> CachedStampOfFolder(const fs::path& folder) {
  const std::lock_guard<std::mutex> guard(CacheLock());
  const auto it = Cache().find(folder.native());
  if (it == Cache().end() || !it->second.read) return std::nullopt;
  return FolderStamp{static_cast<long long>(it->second.mtime.tv_sec), static_cast<long long>(it->second.mtime.tv_nsec)};
}
void NoteMade(const fs::path& native, FolderStamp before) {
  const std::string folder = FolderOfNative(native);
  Unlearn(&folder);
  Note(folder, before, {{NameOfNative(native), true}});
}
void NoteRemoved(const fs::path& native, FolderStamp before) {
  Unlearn(nullptr);
  Note(FolderOfNative(native), before, {{NameOfNative(native), false}});
}
void NoteMoved(const fs::path& from, const fs::path& to, FolderStamp beforeFrom, FolderStamp beforeTo) {
  Unlearn(nullptr);
  if (const std::string folder = FolderOfNative(from); folder == FolderOfNative(to)) {
    Note(folder, beforeFrom, {{NameOfNative(from), false}, {NameOfNative(to), true}});
    return;
  }
  NoteRemoved(from, beforeFrom);
  NoteMade(to, beforeTo);
}
long long ListingsRead() { return listingsRead; }

fs::path NameOfOpen(int fd) {
  char name[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(self.c_str(), name, sizeof name);
  const std::string_view text(name, n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0 && static_cast<size_t>(n) < sizeof name && text.front() == '/' && !text.ends_with(" (deleted)"))
    return fs::path(std::string(text));
  return {};
}

fs::path Resolved(const fs::path& native, std::error_code& ec) {
  ec.clear();
  const int fd = ::open(native.c_str(), O_PATH | O_CLOEXEC);
  if (fd >= 0) {
    fs::path name = NameOfOpen(fd);
    ::close(fd);
    if (!name.empty()) return name;
  }
  return fs::weakly_canonical(native, ec);
}

namespace {

// Resolved(ToNative(internal)) with the path as written opened first: where it opens (the
// usual case) it is what ToNative gives, and the one opening answers both. `identity`,
// when given, is set to which file that is (nothing when it cannot be reached).
fs::path ResolvedInternal(std::string_view internal, std::error_code& ec,
                          std::optional<InternalPath::DiskIdentity>* identity = nullptr) {
  ec.clear();
  if (identity) identity->reset();
  if (const fs::path written = AsWritten(internal); !written.empty()) {
    if (const int fd = ::open(written.c_str(), O_PATH | O_CLOEXEC); fd >= 0) {
      fs::path name = NameOfOpen(fd);
      struct stat st {};
      if (!name.empty() && identity && ::fstat(fd, &st) == 0)
        *identity = InternalPath::DiskIdentity{static_cast<unsigned long long>(st.st_dev),
                                               static_cast<unsigned long long>(st.st_ino)};
      ::close(fd);
      if (!name.empty()) return name;
    }
  }
  const fs::path native = ToNative(internal);
  fs::path resolved = Resolved(native, ec);
  if (identity) *identity = InternalPath(std::string(internal)).Identity();
  return resolved;
}

}  // namespace

namespace {

// The folder a path must lie within, resolved; empty when it cannot be.
fs::path ResolvedBase(std::string_view folder) {
  std::error_code ec;
  fs::path base = Resolved(ToNative(folder), ec);
  return ec ? fs::path() : base;
}

// Whether the resolved path `target` lies below `base` (or is it, with `folderItself`).
bool ResolvedBelow(const fs::path& target, const fs::path& base, bool folderItself) {
  auto b = base.begin();
  auto t = target.begin();
  for (; b != base.end(); ++b, ++t) {
    if (b->empty()) continue;  // a trailing separator
    if (t == target.end() || *t != *b) return false;
  }
  for (; t != target.end(); ++t)
    if (!t->empty()) return true;
  return folderItself;  // the folder itself
}

bool Below(std::string_view internal, const fs::path& base, bool folderItself,
           std::optional<InternalPath::DiskIdentity>* identity = nullptr) {
  if (identity) identity->reset();
  if (base.empty()) return false;
  std::error_code ec;
  const fs::path target = ResolvedInternal(internal, ec, identity);
  const bool below = !ec && ResolvedBelow(target, base, folderItself);
  if (!below && identity) identity->reset();
  return below;
}

bool ResolvesBelow(std::string_view internal, std::string_view folder, bool folderItself) {
  return Below(internal, ResolvedBase(folder), folderItself);
}

}  // namespace

InsideFolder::InsideFolder(std::string_view folder) : base_(ResolvedBase(folder)) {}

bool InsideFolder::Holds(std::string_view internal) const { return Below(internal, base_, false); }

bool InsideFolder::Holds(std::string_view internal, std::optional<InternalPath::DiskIdentity>& identity) const {
  return Below(internal, base_, false, &identity);
}

InsideFolder::OpenFile::OpenFile(OpenFile&& other) noexcept : inside(other.inside), fd(other.fd) { other.fd = -1; }

InsideFolder::OpenFile::~OpenFile() {
  if (fd >= 0) ::close(fd);
}

InsideFolder::OpenFile InsideFolder::Open(std::string_view internal) const {
  OpenFile file;
  if (base_.empty()) return file;
  const fs::path written = AsWritten(internal);
  if (written.empty()) return file;
  // No wait on a pipe or device named like a file: a plain file reads the same.
  const int fd = ::open(written.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return file;
  const fs::path name = NameOfOpen(fd);
  if (name.empty()) {
    ::close(fd);
    return file;
  }
  file.inside = ResolvedBelow(name, base_, false);
  if (file.inside) file.fd = fd;
  else ::close(fd);
  file.opened = true;
  return file;
}

std::string NameInFolder(const std::filesystem::path& folder, std::string_view name) {
  return FindNoCase(folder.string(), std::string(name)).value_or(std::string());
}

std::optional<std::string> NameInReadableFolder(const std::filesystem::path& folder, std::string_view name) {
  return FindNoCase(folder.string(), std::string(name));
}

std::optional<std::string> NameInFolderAt(const std::filesystem::path& folder, std::string_view name,
                                          FolderStamp seen) {
  const std::string lower = cp1252::Lower(name);
  const std::lock_guard<std::mutex> guard(CacheLock());
  const auto it = Cache().find(folder.native());
  if (it == Cache().end() || !it->second.read || it->second.mtime.tv_sec != seen.seconds ||
      it->second.mtime.tv_nsec != seen.nanoseconds)
    return std::nullopt;
  return Look(it->second, lower);
}

bool ResolvesInside(std::string_view internal, std::string_view folder) {
  return ResolvesBelow(internal, folder, false);
}

// The path value's step, beside the rule it shares.
bool InternalPath::LiesWithin(const InternalPath& folder) const { return ResolvesBelow(text_, folder.text_, true); }

void ClearCache() {
  Unlearn(nullptr);
  const std::lock_guard<std::mutex> guard(CacheLock());
  Cache().clear();
}

CommandLookups::CommandLookups() { scopesAlive.fetch_add(1, std::memory_order_acq_rel); }

CommandLookups::~CommandLookups() {
  Learnt& l = Learned();
  const std::unique_lock<std::shared_mutex> guard(l.lock);
  if (scopesAlive.fetch_sub(1, std::memory_order_acq_rel) == 1) l.ForgetAll();
}

namespace {
// An answer found outside the look-ups that ask it, kept in `map` while nothing the
// program changed was noted since `generation`.
template <typename Map>
void Learn(Map Learnt::*map, const typename Map::key_type& key, const typename Map::mapped_type& answer,
           unsigned long long generation) {
  if (!Learning()) return;
  Learnt& l = Learned();
  const std::unique_lock<std::shared_mutex> guard(l.lock);
  if (l.generation == generation && Learning()) (l.*map).try_emplace(key, answer);
}

// A path there as written is its own native spelling (every name found).
void LearnNative(std::string_view internal, const std::string& written, unsigned long long generation) {
  Learn(&Learnt::natives, std::string(internal), Learnt::Native{written, true, true}, generation);
}

// Whether the native path opens for reading and is no folder: one question asked.
bool OpensForReading(const fs::path& native) {
  ++questionsAsked;
  return fileops::OpensAsFile(native);
}
}  // namespace

bool IsReadableFile(std::string_view internal) {
  return Remembered(&Learnt::files, std::string(internal), [internal] {
    // The spelling as written, kept as text: nothing here needs it taken apart.
    const Spelling sp = Spell(internal);
    const std::string& written = sp.exact;
    if (written.empty()) return false;
    const unsigned long long generation = Learning() ? Generation() : 0;
    // The name itself is asked first (a link is then followed): whether it is there as
    // written is what ToNative asks next, of a name there (a read of it) or not (a
    // look-up in any letter case).
    ++questionsAsked;
    struct stat st {};
    const bool there = ::lstat(written.c_str(), &st) == 0;
    const int missing = errno;
    if (there || missing == ENOENT || missing == ENOTDIR) Learn(&Learnt::exists, written, there, generation);
    if (there) {
      LearnNative(internal, written, generation);
      if (S_ISLNK(st.st_mode)) {
        ++questionsAsked;
        if (::stat(written.c_str(), &st) != 0) return false;  // a link to nothing opens nothing
      }
      if (S_ISDIR(st.st_mode)) return false;
      // The user's own file that the owner may read opens: nothing more to ask.
      static const uid_t self = ::geteuid();  // the program never changes whose it runs as
      if (S_ISREG(st.st_mode) && st.st_uid == self && (st.st_mode & S_IRUSR)) return true;
      return OpensForReading(fs::path(written));
    }
    if (missing != ENOENT && missing != ENOTDIR) return false;
    // Not there as written: its names in any letter case. Only this question's answer is
    // kept, not the spelling besides: a check of thousands of references asks of each
    // missing one once, and what its folders hold is learnt all the same.
    const std::string native = Resolve(sp, true).path;
    return native != written && OpensForReading(fs::path(native));
  });
}

long long QuestionsAsked() { return questionsAsked; }

std::string ProgramFile(std::string_view name) { return Join(ProgramFolder(), name); }

std::string ProgramFolder() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  if (const char* home = std::getenv("VELDANE_HOME"); home && *home)
    return ToInternal(fs::absolute(fs::path(home)).lexically_normal());
  if (QCoreApplication::instance())
    return ToInternal(QCoreApplication::applicationDirPath());
  std::error_code ec;
  return ToInternal(fs::current_path(ec));
}

void SetProgramFolder(std::string_view internal) { ProgramFolderOverride() = std::string(internal); }

}  // namespace paths
