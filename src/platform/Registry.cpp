/*
 * Answers registry queries from the text files of a Wine prefix, which are only read. A query
 * takes the lock, picks the prefix, loads the hive file through a cache that parses it again when
 * its size or time changes, and looks the key up by its lower-case path. The parser first joins
 * continued lines, then turns headers into keys and the lines under them into typed bytes, with
 * texts brought to 1252. The caller gets a copy of the values, with drive paths rewritten when the
 * prefix is not the path layer's own.
 */
#include "platform/Registry.h"

#include <QString>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include "platform/Cp1252.h"

namespace fs = std::filesystem;

namespace registry {
namespace {

// The simulator's application number in Steam.
constexpr const char* kSimulatorAppId = "24010";

// Appends a code point as 1252 text (a letter the code page lacks as its escape).
void PutChar(std::string& out, char32_t cp) { cp1252::AppendCodePoint(out, cp); }

// Gives -1 for a character that is no hex digit, which the callers use as their test for the end
// of a number or for a separator.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 letter at s[i] (a byte that starts none as the character it is);
// advances i past it.
char32_t NextUtf8(const std::string& s, size_t& i) {
  size_t length = 1;
  const std::optional<char32_t> letter = cp1252::Utf8At(s, i, length);
  const char32_t cp = letter ? *letter : static_cast<unsigned char>(s[i]);
  i += length;
  return cp;
}

// Reads a quoted text starting at s[i] == '"' with Wine's escapes; i ends after the
// closing quote. The text comes back in 1252.
std::string ReadQuoted(const std::string& s, size_t& i) {
  std::string out;
  ++i;  // opening quote
  while (i < s.size() && s[i] != '"') {
    if (s[i] != '\\') {
      PutChar(out, NextUtf8(s, i));
      continue;
    }
    ++i;
    // A lone backslash at the very end has nothing to escape and is dropped; the loop must stop
    // before s[i] is read.
    if (i >= s.size()) break;
    const char c = s[i];
    switch (c) {
      case 'n': out.push_back('\n'); ++i; break;
      case 'r': out.push_back('\r'); ++i; break;
      case 't': out.push_back('\t'); ++i; break;
      case 'a': out.push_back('\a'); ++i; break;
      case 'b': out.push_back('\b'); ++i; break;
      case 'e': out.push_back('\x1b'); ++i; break;
      case 'f': out.push_back('\f'); ++i; break;
      case 'v': out.push_back('\v'); ++i; break;
      case 'x': {
        ++i;
        char32_t cp = 0;
        int n = 0;
        // At most four digits belong to the escape, so "\x00411" is the code point 0x41 followed
        // by the plain character "1".
        while (n < 4 && i < s.size() && HexDigit(s[i]) >= 0) {
          cp = cp * 16 + static_cast<char32_t>(HexDigit(s[i++]));
          ++n;
        }
        PutChar(out, cp);
        break;
      }
      default:
        // An octal escape takes up to three digits: "\101" is 1*64 + 0*8 + 1 = 65, the letter "A".
        // "\0" gives the zero that separates texts inside a REG_MULTI_SZ.
        if (c >= '0' && c <= '7') {
          char32_t cp = 0;
          int n = 0;
          while (n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7') {
            cp = cp * 8 + static_cast<char32_t>(s[i++] - '0');
            ++n;
          }
          PutChar(out, cp);
        } else {
          PutChar(out, NextUtf8(s, i));  // \\ and \" and anything else: the character
        }
    }
  }
  // When the closing quote is missing, i stays at s.size(), so a caller that goes on from i must
  // check the range first.
  if (i < s.size()) ++i;  // closing quote
  return out;
}

// Reads bytes from position i to the end of the text. A comma ends a byte even after one digit, so
// "a,0b" gives 0x0a and 0x0b; blanks and other characters are skipped. An i at the end gives no
// bytes.
std::vector<uint8_t> ReadHexBytes(const std::string& s, size_t i) {
  std::vector<uint8_t> out;
  int hi = -1;
  for (; i < s.size(); ++i) {
    const int d = HexDigit(s[i]);
    if (d >= 0) {
      if (hi < 0) {
        hi = d;
      } else {
        out.push_back(static_cast<uint8_t>(hi * 16 + d));
        hi = -1;
      }
    } else if (s[i] == ',') {
      if (hi >= 0) out.push_back(static_cast<uint8_t>(hi));
      hi = -1;
    }
  }
  if (hi >= 0) out.push_back(static_cast<uint8_t>(hi));
  return out;
}

// UTF-16LE text bytes (as hex(2) and hex(7) store them) in their ANSI (1252) form.
std::vector<uint8_t> WideToAnsi(const std::vector<uint8_t>& wide) {
  std::vector<uint8_t> out;
  // Each 16-bit unit gives one byte, low byte first: 41 00 42 00 00 00 becomes "A", "B" and the
  // stored zero. An odd last byte has no partner and is left out.
  for (size_t k = 0; k + 1 < wide.size(); k += 2) {
    const char32_t unit = static_cast<char32_t>(wide[k] | (wide[k + 1] << 8));
    out.push_back(cp1252::FromUnicode(unit));
  }
  return out;
}

// Reads one joined line of the form name=data. On false, v may already hold a name or a type, so
// the caller must throw it away.
bool ParseValue(const std::string& line, Value& v) {
  size_t i = 0;
  if (line[0] == '@') {
    // The default value keeps the empty name that Value starts with.
    i = 1;
  } else if (line[0] == '"') {
    v.name = ReadQuoted(line, i);
  } else {
    return false;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size() || line[i] != '=') return false;
  ++i;
  while (i < line.size() && line[i] == ' ') ++i;
  const std::string rest = line.substr(i);
  // Texts are stored with their terminating zero, which the file leaves out (a
  // REG_MULTI_SZ text so ends with its last zero plus this one).
  auto text = [&](uint32_t type, size_t quote) {
    v.type = type;
    size_t j = quote;
    std::string t = ReadQuoted(rest, j);
    t.push_back('\0');
    v.data.assign(t.begin(), t.end());
  };
  if (rest.starts_with("\"")) {
    text(REG_SZ, 0);
  } else if (rest.starts_with("str(")) {
    // In str(2):"x" the "):" is found at 5, so the quote must stand at 7, and the type between the
    // brackets is a hex number.
    const size_t close = rest.find("):");
    if (close == std::string::npos) return false;
    const uint32_t type = static_cast<uint32_t>(std::strtoul(rest.c_str() + 4, nullptr, 16));
    if (close + 2 >= rest.size() || rest[close + 2] != '"') return false;
    text(type, close + 2);
  } else if (rest.starts_with("dword:")) {
    const uint32_t n = static_cast<uint32_t>(std::strtoul(rest.c_str() + 6, nullptr, 16));
    v.type = REG_DWORD;
    // Stored low byte first, as Windows keeps a DWORD in memory: dword:00000102 becomes 02 01 00
    // 00.
    v.data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
              static_cast<uint8_t>(n >> 24)};
  } else if (rest.starts_with("hex:")) {
    v.type = REG_BINARY;
    v.data = ReadHexBytes(rest, 4);
  } else if (rest.starts_with("hex(")) {
    const size_t close = rest.find("):");
    if (close == std::string::npos) return false;
    // The type is in hex: hex(b) is 11, REG_QWORD. Just the three text types below are converted
    // from UTF-16; the others keep their bytes as stored.
    v.type = static_cast<uint32_t>(std::strtoul(rest.c_str() + 4, nullptr, 16));
    v.data = ReadHexBytes(rest, close + 2);
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ)
      v.data = WideToAnsi(v.data);
  } else {
    return false;
  }
  return true;
}

// The index holds positions in keys, so both must be rebuilt together whenever keys is replaced.
struct Hive {
  std::vector<Key> keys;
  std::map<std::string, size_t> index;  // lower-case path -> key
};

// One parsed file with the size and time it had when read. No real file has size -1, so a new
// entry is parsed on its first use.
struct CachedHive {
  struct timespec mtime {};
  off_t size = -1;
  Hive hive;
};

// Keyed by the file's full path, so hives of different prefixes do not mix. A std::map keeps its
// entries in place when others are added, so a hive pointer survives the loading of a second hive.
std::map<std::string, CachedHive>& HiveCache() {
  static std::map<std::string, CachedHive> cache;
  return cache;
}
// A worker may read the registry too: the cache (and the hives it hands out, used until
// the read ends) is used under this lock.
std::mutex& HiveLock() {
  static std::mutex lock;
  return lock;
}

// Call with HiveLock held; the pointer leads into the cache and is good until the file is parsed
// again or the cache is cleared. Gives nullptr when the file is missing or is no regular file.
const Hive* LoadHive(const fs::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  CachedHive& c = HiveCache()[file.string()];
  if (c.size != st.st_size || c.mtime.tv_sec != st.st_mtim.tv_sec ||
      c.mtime.tv_nsec != st.st_mtim.tv_nsec) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    c.hive.keys = ParseRegFile(ss.str());
    c.hive.index.clear();
    // When two headers differ only in case or are the same, the later one is the one found.
    for (size_t k = 0; k < c.hive.keys.size(); ++k) c.hive.index[cp1252::Lower(c.hive.keys[k].path)] = k;
    // These come from the stat made before reading, so a file rewritten in between with another
    // size or time is parsed again on the next call.
    c.size = st.st_size;
    c.mtime = st.st_mtim;
  }
  return &c.hive;
}

// Accepts a null hive, so callers can pass LoadHive's result straight on. Backslashes at either
// end of the path do not count.
const Key* FindKey(const Hive* hive, const std::string& path) {
  if (!hive) return nullptr;
  std::string p = path;
  while (!p.empty() && p.back() == '\\') p.pop_back();
  while (!p.empty() && p.front() == '\\') p.erase(p.begin());
  const auto it = hive->index.find(cp1252::Lower(p));
  return it == hive->index.end() ? nullptr : &hive->keys[it->second];
}

bool HasRegistry(const fs::path& prefix) {
  std::error_code ec;
  return fs::is_regular_file(prefix / "system.reg", ec) || fs::is_regular_file(prefix / "user.reg", ec);
}

// The prefix whose drive letters the path layer resolves (WINEPREFIX, else ~/.wine).
fs::path PathLayerPrefix() {
  if (const char* p = std::getenv("WINEPREFIX"); p && *p) return fs::path(p);
  const char* home = std::getenv("HOME");
  return home && *home ? fs::path(home) / ".wine" : fs::path();
}

// A folder path read from another prefix than the path layer's ("C:\Program Files\...")
// names that prefix's drive: it is given in the internal Z: form so the rest of the
// program finds it. Other texts stay as they are.
void AdaptDrivePath(const fs::path& prefix, Value& v) {
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return;
  // The shortest drive path is four bytes: letter, colon, backslash and the terminating zero.
  if (v.data.size() < 4 || v.data[1] != ':' || v.data[2] != '\\') return;
  const char letter = static_cast<char>(std::tolower(v.data[0]));
  // Z is left out because a Z: path already has the internal form.
  if (letter < 'a' || letter > 'y') return;
  std::error_code ec;
  // The drive is a link in dosdevices; following it gives the real folder. If it leads nowhere,
  // the value stays as written.
  const fs::path root = fs::canonical(prefix / "dosdevices" / (std::string(1, letter) + ":"), ec);
  if (ec) return;
  std::string text(v.data.begin(), v.data.end() - 1);  // without the terminating zero
  std::string internal = "Z:" + cp1252::FromUtf8(root.string());
  for (char& c : internal)
    if (c == '/') c = '\\';
  while (internal.size() > 2 && internal.back() == '\\') internal.pop_back();
  internal += text.substr(2);
  internal.push_back('\0');
  v.data.assign(internal.begin(), internal.end());
}

}  // namespace

std::vector<Key> ParseRegFile(const std::string& raw) {
  std::vector<Key> keys;
  // Join continued lines ("\" at the end) and drop CRs.
  std::vector<std::string> lines;
  std::string cur;
  bool continued = false;
  size_t start = 0;
  while (start <= raw.size()) {
    size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (continued) {
      size_t k = 0;
      while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
      cur += line.substr(k);
    } else {
      cur = line;
    }
    continued = !cur.empty() && cur.back() == '\\' && cur.find('=') != std::string::npos &&
                cur.front() != '[';
    if (continued) {
      cur.pop_back();
    } else {
      lines.push_back(cur);
    }
    if (end == raw.size()) break;
    start = end + 1;
  }
  // The text ended right after a continuation mark; what was gathered so far still counts as a
  // line.
  if (continued) lines.push_back(cur);

  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // The last bracket is taken because a key name may itself hold "]"; what follows it, such as
      // the time Wine writes there, is ignored.
      const size_t close = line.rfind(']');
      if (close == std::string::npos) continue;
      // Key names escape "\" as "\\"; the quoted-text reader undoes that.
      std::string quoted = "\"" + line.substr(1, close - 1) + "\"";
      size_t i = 0;
      keys.push_back({ReadQuoted(quoted, i), {}});
      continue;
    }
    // Lines before the first header, such as the file's version line, belong to no key.
    if (keys.empty()) continue;
    Value v;
    // A line that cannot be read is skipped alone; the key keeps its other values.
    if (ParseValue(line, v)) keys.back().values.push_back(std::move(v));
  }
  return keys;
}

// Worked out anew on each call, so a change of environment or a newly made prefix is noticed
// without clearing the cache.
fs::path PrefixFolder() {
  std::vector<fs::path> candidates;
  if (const char* p = std::getenv("WINEPREFIX"); p && *p) candidates.emplace_back(p);
  const char* home = std::getenv("HOME");
  if (home && *home) {
    candidates.emplace_back(fs::path(home) / ".wine");
    for (const char* root : {".steam/steam", ".local/share/Steam"})
      candidates.push_back(fs::path(home) / root / "steamapps" / "compatdata" / kSimulatorAppId / "pfx");
  }
  for (const fs::path& c : candidates)
    if (HasRegistry(c)) return c;
  return {};
}

// Taking the lock keeps the hives alive until a read in another thread has copied its values.
void ClearCache() {
  const std::lock_guard<std::mutex> guard(HiveLock());
  HiveCache().clear();
}

// A key that exists but has no values gives an empty list, not nullopt.
std::optional<std::vector<Value>> ReadKey(int32_t root, const std::string& path) {
  const std::lock_guard<std::mutex> guard(HiveLock());
  const fs::path prefix = PrefixFolder();
  if (prefix.empty()) return std::nullopt;
  const Key* key = nullptr;
  switch (root) {
    case HKEY_LOCAL_MACHINE: {
      const Hive* machine = LoadHive(prefix / "system.reg");
      key = FindKey(machine, path);
      if (!key) {
        std::string p = path;
        while (!p.empty() && p.front() == '\\') p.erase(p.begin());
        const std::string lower = cp1252::Lower(p);
        // "software\" is 9 characters long, so "Software\Foo" is tried as
        // "Software\Wow6432Node\Foo". A path already under Wow6432Node is not redirected again.
        if (lower.starts_with("software\\") && !lower.starts_with("software\\wow6432node"))
          key = FindKey(machine, "Software\\Wow6432Node\\" + p.substr(9));
      }
      break;
    }
    case HKEY_CURRENT_USER:
      key = FindKey(LoadHive(prefix / "user.reg"), path);
      break;
    case HKEY_CLASSES_ROOT: {
      const std::string sub = path.empty() ? "Software\\Classes" : "Software\\Classes\\" + path;
      key = FindKey(LoadHive(prefix / "user.reg"), sub);
      // The machine's key is used only when the user has none; the values of the two are not
      // merged.
      if (!key) key = FindKey(LoadHive(prefix / "system.reg"), sub);
      break;
    }
    // Other roots, HKEY_USERS among them, read as missing.
    default:
      break;
  }
  if (!key) return std::nullopt;
  // A copy, so that the drive paths changed below do not alter the cached hive and the result
  // outlives the lock.
  std::vector<Value> values = key->values;
  std::error_code ec;
  // The comparison is by the folder itself, not its spelling, so links to one prefix count as
  // equal. If the path layer's prefix does not exist, the call gives false and the paths are
  // adapted.
  if (!fs::equivalent(prefix, PathLayerPrefix(), ec))
    for (Value& v : values) AdaptDrivePath(prefix, v);
  return values;
}

}  // namespace registry
