#include "platform/Paths.h"

#include <QCoreApplication>
#include <cstdlib>
#include <mutex>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/InternalPath.h"

namespace fs = std::filesystem;

namespace paths {
namespace {

struct Listing {
  struct timespec mtime {};
  bool read = false;
  // Lower-case 1252 name -> the native name first listed with it.
  std::unordered_map<std::string, std::string> names;
  // The lower-case names listed (or made) in more than one case.
  std::unordered_set<std::string> variants;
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

bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

// Finds `name` in folder `dir` without regard to case; empty when absent.
std::string FindNoCase(const std::string& dir, const std::string& name1252) {
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  const auto current = [&st](const Listing& l) {
    return l.read && l.mtime.tv_sec == st.st_mtim.tv_sec && l.mtime.tv_nsec == st.st_mtim.tv_nsec;
  };
  const std::string lower = cp1252::Lower(name1252);
  const auto look = [&lower](const Listing& l) {
    const auto found = l.names.find(lower);
    return found == l.names.end() ? std::string() : found->second;
  };
  {
    const std::lock_guard<std::mutex> guard(CacheLock());
    const auto it = Cache().find(dir);
    if (it != Cache().end() && current(it->second)) return look(it->second);
  }
  // The folder is listed outside the lock, so workers resolving names in other folders
  // do not wait for it; the listing carries the folder's time from before it was read (a
  // change meanwhile has it read again at its next use).
  Listing fresh;
  fresh.mtime = st.st_mtim;
  fresh.read = true;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir.empty() ? "." : dir, ec)) {
    const std::string n = e.path().filename().string();
    std::string lower = cp1252::Lower(cp1252::FromUtf8(n));
    if (!fresh.names.emplace(lower, n).second) fresh.variants.insert(std::move(lower));
  }
  const std::lock_guard<std::mutex> guard(CacheLock());
  Listing& l = Cache()[dir];
  if (!current(l)) l = std::move(fresh);
  return look(l);
}

// The cached listing of the folder holding `native` after this program made or removed
// that entry: kept when it was up to date before the change, else dropped.
void Note(const fs::path& native, FolderStamp before, bool made) {
  const std::string dir = native.parent_path().string();
  const std::string name = native.filename().string();
  const std::lock_guard<std::mutex> guard(CacheLock());
  const auto it = Cache().find(dir);
  if (it == Cache().end()) return;
  Listing& l = it->second;
  struct stat st;
  const std::string lower = cp1252::Lower(cp1252::FromUtf8(name));
  const auto entry = l.names.find(lower);
  const bool sameCase = entry != l.names.end() && entry->second == name;
  // A removed name that stood for case variants could uncover another one: read again.
  const bool upToDate = l.read && l.mtime.tv_sec == before.seconds && l.mtime.tv_nsec == before.nanoseconds;
  if (!upToDate || name.empty() || ::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 ||
      (!made && sameCase && l.variants.count(lower) > 0)) {
    Cache().erase(it);
    return;
  }
  if (made && entry == l.names.end()) l.names.emplace(lower, name);
  else if (made && !sameCase) l.variants.insert(lower);
  else if (!made && sameCase) l.names.erase(entry);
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

fs::path ToNative(std::string_view internal) {
  std::string s(internal);
  std::string root;  // native prefix without trailing slash ("" is the file-system root)
  bool absolute = false;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    root = DriveRoot(s[0]);
    s = s.substr(2);
    absolute = true;
  } else if (!s.empty() && (s[0] == '\\' || s[0] == '/')) {
    absolute = true;
  }
  // Split into names.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);

  // Fast path: the exact spelling exists.
  std::string exact = absolute ? root : std::string();
  std::vector<size_t> ends(parts.size());  // where each name ends in `exact`
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 || absolute) exact += "/";
    exact += cp1252::ToUtf8(parts[i]);
    ends[i] = exact.size();
  }
  if (absolute && parts.empty()) exact = root.empty() ? "/" : root;
  if (exact.empty() || Exists(exact)) return fs::path(exact);

  // The longest leading part spelt exactly as it exists (most often every folder: a file
  // still to be made) needs no name-by-name look-up: every name in it exists as written.
  size_t known = 0;
  for (size_t k = parts.empty() ? 0 : parts.size() - 1; k > 0; --k)
    if (Exists(exact.substr(0, ends[k - 1]))) {
      known = k;
      break;
    }

  // Resolve the rest name by name; once a name is missing in every case keep the rest as
  // written.
  std::string out = known > 0 ? exact.substr(0, ends[known - 1]) : absolute ? root : std::string();
  bool resolving = true;
  for (size_t i = known; i < parts.size(); ++i) {
    const std::string dir = out.empty() && absolute ? "/" : out;
    std::string name = cp1252::ToUtf8(parts[i]);
    if (resolving && parts[i] != "." && parts[i] != "..") {
      const std::string candidate = (out.empty() && !absolute) ? name : dir + (dir.ends_with('/') ? "" : "/") + name;
      if (!Exists(candidate)) {
        const std::string found = FindNoCase(dir, parts[i]);
        if (!found.empty()) name = found;
        else resolving = false;
      }
    }
    if (i > 0 || absolute) out += "/";
    out += name;
  }
  return fs::path(out);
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

std::string ToInternal(const QString& native) { return ToInternal(fs::path(native.toStdString())); }

QString Display(std::string_view internal) { return ToNativeQ(internal); }

std::string DisplayText(std::string_view internal) { return cp1252::FromQString(Display(internal)); }

std::string DisplayTextIn(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const bool startsPath = i + 2 < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) &&
                            text[i + 1] == ':' && text[i + 2] == '\\' &&
                            (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
    if (!startsPath) {
      out.push_back(text[i++]);
      continue;
    }
    size_t end = text.find_first_of("\t\r\n\"", i);
    if (end == std::string_view::npos) end = text.size();
    out += DisplayText(text.substr(i, end - i));
    i = end;
  }
  return out;
}

std::string FromDisplayText(std::string_view text) {
#ifdef _WIN32
  return std::string(text);
#else
  if (text.empty() || text[0] != '/') return std::string(text);
  return ToInternal(cp1252::ToQString(std::string(text)));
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

FolderStamp StampOfFolder(const fs::path& native) {
  const std::string dir = native.parent_path().string();
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return {};
  return {static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
}
void NoteMade(const fs::path& native, FolderStamp before) { Note(native, before, true); }
void NoteRemoved(const fs::path& native, FolderStamp before) { Note(native, before, false); }

namespace {

// The path with every link, "." and ".." followed. An existing path is asked of the
// system once (the name it has for the opened file) instead of link by link; the rest
// is resolved as far as it exists.
fs::path Resolved(const fs::path& native, std::error_code& ec) {
  ec.clear();
  const int fd = ::open(native.c_str(), O_PATH | O_CLOEXEC);
  if (fd >= 0) {
    char name[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), name, sizeof name);
    ::close(fd);
    const std::string_view text(name, n > 0 ? static_cast<size_t>(n) : 0);
    // Only a whole absolute name of a file still in place is taken as it is.
    if (n > 0 && static_cast<size_t>(n) < sizeof name && text.front() == '/' && !text.ends_with(" (deleted)"))
      return fs::path(std::string(text));
  }
  return fs::weakly_canonical(native, ec);
}

}  // namespace

namespace {

bool ResolvesBelow(std::string_view internal, std::string_view folder, bool folderItself) {
  std::error_code ec;
  const fs::path base = Resolved(ToNative(folder), ec);
  if (ec || base.empty()) return false;
  const fs::path target = Resolved(ToNative(internal), ec);
  if (ec) return false;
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

}  // namespace

bool ResolvesInside(std::string_view internal, std::string_view folder) {
  return ResolvesBelow(internal, folder, false);
}

// The path value's step, beside the rule it shares.
bool InternalPath::LiesWithin(const InternalPath& folder) const { return ResolvesBelow(text_, folder.text_, true); }

void ClearCache() {
  const std::lock_guard<std::mutex> guard(CacheLock());
  Cache().clear();
}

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
