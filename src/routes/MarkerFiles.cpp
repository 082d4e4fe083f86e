#include "routes/MarkerFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "foundation/ChunkedFile.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/WorkFolder.h"

namespace markers {

namespace {

constexpr std::string::size_type npos = std::string::npos;
const std::string kCrLf = "\r\n";

// Spaces (only spaces) off both ends.
std::string TrimSpaces(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The bytes the readers' searches ran over on this thread (BytesSearched).
thread_local std::size_t gBytesSearched = 0;

// Lower case of each 1252 byte, read inline by the searches below (one table look-up a
// character instead of a call).
const std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = cp1252::ToLower(static_cast<unsigned char>(c));
  return t;
}();

// A text searched without regard to case, in place: each needle is found by one of its
// characters that has no other case (looked for byte by byte nearby, by memchr further
// on), and the text around it compared folded (as one 8-byte word for a
// short needle), so a large file is neither copied nor folded. Every search runs forward and every cut
// is taken from the text itself. Each needle's last search is kept: a search from a
// place between where that one started and what it found has the same answer, so
// readers that look for the next tag at each point (and for a tag that is not there
// again and again) read the text once. A needle's length and the character it is found
// by are worked out once, when it is first kept, not at each search.
struct Folded {
  std::string_view text;
  explicit Folded(std::string_view t) : text(t) {}
  // Another text (the next window of a file read in pieces): no kept search holds for it.
  void Rebase(std::string_view t) {
    text = t;
    for (Last& l : last_) l.searched = false;
  }
  // `needle` is given in lower case.
  std::string::size_type Find(const char* needle, std::string::size_type from) const {
    if (from > text.size()) return npos;
    Last& last = LastOf(needle);
    if (last.searched && from >= last.from && (last.at == npos || from <= last.at)) return last.at;
    last.searched = true;
    last.from = from;
    last.at = Search(last, from);
    gBytesSearched += (last.at == npos ? text.size() : last.at) - from;
    return last.at;
  }
  std::string_view Cut(std::string::size_type from, std::string::size_type to) const {
    if (from >= text.size() || to <= from) return {};
    return text.substr(from, to - from);
  }

 private:
  struct Last {
    const char* needle = nullptr;
    std::string_view folded;
    std::string::size_type key = 0;  // where in the needle its first character without case stands
    bool keyed = false;              // whether it has one (below 0x80)
    // A needle of at most 8 characters, each with only the cases c or c and c less 0x20,
    // is compared as one word: (8 text bytes | caseBits) & used == folded.
    bool word = false;
    std::uint64_t caseBits = 0, used = 0, wordFolded = 0;
    bool searched = false;
    std::string::size_type from = 0, at = npos;
  };
  static void Keep(Last& l, const char* needle) {
    l = {};
    l.needle = needle;
    l.folded = needle;
    while (l.key < l.folded.size() && std::isalpha(static_cast<unsigned char>(l.folded[l.key]))) ++l.key;
    l.keyed = l.key < l.folded.size() && static_cast<unsigned char>(l.folded[l.key]) < 0x80;
    KeepWord(l);
  }
  // Which bytes fold to c: 1 if only c itself, 2 if only c and c less 0x20, 0 otherwise.
  static int CasesOf(unsigned char c) {
    bool self = true, two = (c & 0x20) != 0;
    for (int b = 0; b < 256; ++b) {
      const bool folds = kFold[b] == c;
      self = self && folds == (b == c);
      two = two && folds == (b == c || b == (c ^ 0x20));
    }
    return self ? 1 : two ? 2 : 0;
  }
  static void KeepWord(Last& l) {
    if (l.folded.empty() || l.folded.size() > 8) return;
    std::array<unsigned char, 8> bits{}, mask{}, folded{};
    for (std::string::size_type i = 0; i < l.folded.size(); ++i) {
      const auto c = static_cast<unsigned char>(l.folded[i]);
      const int cases = CasesOf(c);
      if (cases == 0) return;
      bits[i] = cases == 2 ? 0x20 : 0;
      mask[i] = 0xFF;
      folded[i] = c;
    }
    std::memcpy(&l.caseBits, bits.data(), 8);
    std::memcpy(&l.used, mask.data(), 8);
    std::memcpy(&l.wordFolded, folded.data(), 8);
    l.word = true;
  }
  Last& LastOf(const char* needle) const {
    for (Last& l : last_)  // a needle is nearly always the same literal as before
      if (l.needle == needle) return l;
    for (Last& l : last_) {
      if (!l.needle) {
        Keep(l, needle);
        return l;
      }
      if (std::strcmp(l.needle, needle) == 0) return l;
    }
    Last& l = last_[std::strlen(needle) % last_.size()];  // more needles than kept: one is searched afresh
    Keep(l, needle);
    return l;
  }
  bool MatchesAt(const Last& l, std::string::size_type at) const {
    const std::string_view needle = l.folded;
    if (at + needle.size() > text.size()) return false;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data()) + at;
    if (l.word && at + 8 <= text.size()) {
      std::uint64_t w;
      std::memcpy(&w, t, 8);
      return ((w | l.caseBits) & l.used) == l.wordFolded;
    }
    for (std::string::size_type i = 0; i < needle.size(); ++i)
      if (kFold[t[i]] != static_cast<unsigned char>(needle[i])) return false;
    return true;
  }
  std::string::size_type Search(const Last& l, std::string::size_type from) const {
    const std::string_view needle = l.folded;
    if (needle.empty()) return from;
    if (!l.keyed) {  // no character without case: compare at each place
      for (std::string::size_type at = from; at + needle.size() <= text.size(); ++at)
        if (MatchesAt(l, at)) return at;
      return npos;
    }
    const std::string::size_type k = l.key;
    const char* base = text.data();
    std::string::size_type at = from + k;
    // The next few bytes looked at one by one (in markup the key is often near, where a
    // call costs more than the look), then memchr to the next key further on.
    constexpr std::string::size_type kNear = 64;
    const char key = needle[k];
    while (at < text.size()) {
      const std::string::size_type near = std::min(text.size(), at + kNear);
      for (; at < near; ++at)
        if (base[at] == key && MatchesAt(l, at - k)) return at - k;
      if (at >= text.size()) break;
      const void* hit = std::memchr(base + at, key, text.size() - at);
      if (!hit) return npos;
      at = static_cast<std::string::size_type>(static_cast<const char*>(hit) - base);
    }
    return npos;
  }
  mutable std::array<Last, 12> last_{};
};

// Appends the pieces to a row text, without a temporary per point.
void AppendRow(std::string& rows, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) rows.append(piece);
  rows.append(kCrLf);
}

// Lines of a text ending at CR, CR LF or LF; a final empty line is not one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    const auto end = text.find_first_of("\r\n", start);
    if (end == npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

// The points of a line's coordinates text: "x,y,0 " triples; the text before each ",0 "
// is a row as it stands. A last triple without a space after it is not taken.
void CutLine(std::string_view coordinates, Rows& rows) {
  rows.text.reserve(rows.text.size() + coordinates.size());  // a row is never longer than its triple
  std::string::size_type pos = 0;
  for (auto end = coordinates.find(",0 ", pos); end != npos; end = coordinates.find(",0 ", pos)) {
    AppendRow(rows.text, {coordinates.substr(pos, end - pos)});
    pos = end + 3;
  }
}

// The coordinates text of an element whose opening tag starts at `tag`: from `skip`
// characters after the tag's start up to the first "</coor" at or after two characters
// past that.
std::string_view CoordinatesText(const Folded& f, std::string::size_type tag, std::string::size_type skip) {
  const auto start = tag + skip;
  auto end = f.Find("</coor", start + 2);
  if (end == npos) end = f.text.size();
  return f.Cut(start, end);
}

// A GPX point's attributes inside its tag [p, tagEnd): the first "lat=" from p, the first
// "lon=" from there, the first quote from each value's start, with lat's quote not past
// lon=. A point without all four in its tag (found == false) is left out: a quote or an
// attribute looked for past the tag's end would stand past it. A usual point costs a few
// scans of its own tag.
struct TagPoint {
  bool found = false;
  std::string::size_type lat = 0, lon = 0, latEnd = 0, lonEnd = 0;
};

TagPoint PointInTag(std::string_view text, std::string::size_type p, std::string::size_type tagEnd) {
  const char* base = text.data();
  const auto inTag = [&](char c, std::string::size_type from) {
    if (from >= tagEnd) return npos;
    const void* hit = std::memchr(base + from, c, tagEnd - from);
    return hit ? static_cast<std::string::size_type>(static_cast<const char*>(hit) - base) : npos;
  };
  // The first "<name>=" starting at `from` or after, folded.
  const auto attribute = [&](const char* name, std::string::size_type from) {
    for (auto e = inTag('=', from + 3); e != npos; e = inTag('=', e + 1)) {
      const auto* t = reinterpret_cast<const unsigned char*>(base + e - 3);
      if (kFold[t[0]] == name[0] && kFold[t[1]] == name[1] && kFold[t[2]] == name[2]) return e - 3;
    }
    return npos;
  };
  TagPoint t;
  t.lat = attribute("lat", p);
  if (t.lat == npos) return t;
  t.lon = attribute("lon", t.lat);
  if (t.lon == npos) return t;
  t.latEnd = inTag('"', t.lat + 5);
  t.lonEnd = inTag('"', t.lon + 5);
  t.found = t.latEnd != npos && t.lonEnd != npos && t.latEnd <= t.lon;
  return t;
}

// Where a GPX text's bytes come from: a piece at a time, from any place in it.
class GpxSource {
 public:
  virtual ~GpxSource() = default;
  // Up to `n` bytes from `at` into `into`; fewer only at the text's end.
  virtual size_t Read(size_t at, char* into, size_t n) = 0;
  virtual size_t Size() const = 0;
};

class TextSource final : public GpxSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  size_t Read(size_t at, char* into, size_t n) override {
    if (at >= text_.size()) return 0;
    n = std::min(n, text_.size() - at);
    std::memcpy(into, text_.data() + at, n);
    return n;
  }
  size_t Size() const override { return text_.size(); }

 private:
  std::string_view text_;
};

class FileSource final : public GpxSource {
 public:
  explicit FileSource(ChunkedFile& file) : file_(file) {}
  size_t Read(size_t at, char* into, size_t n) override { return file_.Read(at, into, n); }
  size_t Size() const override { return static_cast<size_t>(file_.Size()); }

 private:
  ChunkedFile& file_;
};

// A GPX text as its reader sees it: the whole text in place, or a window of a source held
// in one reused buffer and moved on a piece at a time as the searches run. Places are
// counted from the text's start. A search drops what lies before the place it looks at
// (before `keep`, when the caller still needs the text from there on); a search from a
// place already dropped reads the source again from there.
class GpxWindow {
 public:
  static constexpr size_t kKeepNothing = npos;
  explicit GpxWindow(std::string_view whole) : folded_(whole), size_(whole.size()), atEnd_(true) {}
  GpxWindow(GpxSource& source, size_t piece)
      : folded_({}), source_(&source), piece_(std::max<size_t>(piece, 1)), size_(source.Size()) {}

  // The text's size as its source gave it at the start (the rows' reservation).
  size_t SizeHint() const { return size_; }
  // The first `needle` (given in lower case, found in any case) at or after `from`, or npos.
  template <size_t N>
  size_t Find(const char (&needle)[N], size_t from, size_t keep = kKeepNothing) {
    if (from < base_) Load(from);
    constexpr size_t length = N - 1;
    for (;;) {
      const size_t end = End();
      if (from <= end) {
        const size_t at = folded_.Find(needle, from - base_);
        if (at != npos) return base_ + at;
      }
      if (atEnd_) return npos;
      // A match may start in the last bytes and run on into the next piece.
      const size_t resume = std::max(from, end - std::min(end, length - 1));
      Load(std::min(resume, keep));
      from = resume;
    }
  }
  // The end of what the window holds: the text's end once the source has no more.
  size_t End() const { return base_ + folded_.text.size(); }
  // The text [from, to), `from` inside the window (empty when `to` is not past it).
  std::string_view Cut(size_t from, size_t to) const { return folded_.Cut(from - base_, to - base_); }
  // The window's text and where it starts.
  std::string_view Text() const { return folded_.text; }
  size_t Base() const { return base_; }

 private:
  // Keeps the text from `keepFrom` (what the window holds of it) and reads the next piece
  // after it; from `keepFrom` itself when the window holds none of it.
  void Load(size_t keepFrom) {
    const size_t end = End();
    size_t used = 0;
    if (keepFrom >= base_ && keepFrom < end) {
      used = end - keepFrom;
      std::memmove(buffer_.data(), buffer_.data() + (keepFrom - base_), used);
    }
    base_ = keepFrom;
    if (buffer_.size() < used + piece_) buffer_.resize(std::max(2 * buffer_.size(), used + piece_));
    const size_t got = source_->Read(base_ + used, buffer_.data() + used, piece_);
    atEnd_ = got < piece_;
    folded_.Rebase(std::string_view(buffer_.data(), used + got));
  }

  Folded folded_;
  GpxSource* source_ = nullptr;
  size_t piece_ = 0;
  size_t size_ = 0;
  std::vector<char> buffer_;
  size_t base_ = 0;  // the place of the window's first byte in the text
  bool atEnd_ = false;
};

// Track points, then the waypoints after them, as ReadGpx gives them. A point's row is
// cut from its own tag: its first "lat=" with a quoted value, then the first "lon=" after
// that with one, inside the tag (a point without them is left out and counted). The
// track's points are looked for until none is left; the waypoints from there on.
Rows ReadGpxIn(GpxWindow& w, bool& ok) {
  Rows rows;
  rows.text.reserve(w.SizeHint() / 2);  // a point's row is shorter than half its element
  std::string::size_type start = w.Find("<trkseg>", 0);
  if (start == npos) {
    const auto wpt = w.Find("<wpt", 0);
    ok = wpt != npos;
    if (!ok) return rows;
    start = wpt == 0 ? 0 : wpt - 1;
  }
  ok = true;
  bool trackPoints = true;  // whether a "<trkpt" may still follow `start`
  while (true) {
    auto p = trackPoints ? w.Find("<trkpt", start) : npos;
    if (p == npos) {
      trackPoints = false;
      p = w.Find("<wpt", start);
    }
    if (p == npos) break;
    // The tag stays in the window while its end is looked for.
    auto tagEnd = w.Find(">", p, p);
    if (tagEnd == npos) tagEnd = w.End();
    const size_t base = w.Base();
    if (const TagPoint t = PointInTag(w.Text(), p - base, tagEnd - base); t.found) {
      AppendRow(rows.text, {w.Cut(base + t.lon + 5, base + t.lonEnd), ",", w.Cut(base + t.lat + 5, base + t.latEnd)});
      start = base + t.lonEnd;
    } else {
      ++rows.skipped;
      start = tagEnd;
    }
  }
  return rows;
}

// A GPX file is read a quarter of a megabyte at a time.
constexpr size_t kGpxPiece = 256 * 1024;

using cp1252::EndsWithNoCase;

}  // namespace

// ---- readers ------------------------------------------------------------------------

KmlKind KindOfKml(std::string_view text, Run run) {
  const Folded f(text);
  const char* tag = "<linestring>";
  auto first = f.Find(tag, 0);
  if (first == npos && run == Run::Direct) {
    tag = "<linearring>";
    first = f.Find(tag, 0);
  }
  if (first == npos) return KmlKind::Placemarks;
  return f.Find(tag, first + 5) == npos ? KmlKind::SingleLine : KmlKind::SeveralLines;
}

Rows ReadKmlPlacemarks(std::string_view text) {
  const Folded f(text);
  Rows rows;
  rows.names = true;
  std::string::size_type pos = 0;
  for (auto p = f.Find("<placemark>", pos); p != npos; p = f.Find("<placemark>", pos)) {
    std::string name = "NoName";
    std::string::size_type after = p;
    if (const auto n = f.Find("name>", p); n != npos) {
      const auto lt = f.Find("<", n + 5);
      if (lt == npos) {  // a name that never ends: nothing further to read
        ++rows.skipped;
        break;
      }
      // The KML's letters and entities: the row holds the name as a user reads it.
      name = XmlTextShown(TrimSpaces(std::string(f.Cut(n + 5, lt))));
      for (char& c : name)
        if (c == ' ') c = '_';
      after = lt;
    }
    const auto q = f.Find("<coordinates>", after);
    if (q == npos) {  // a placemark without coordinates, and none after it
      ++rows.skipped;
      break;
    }
    // The point must stand inside its element as longitude,latitude,altitude.
    const auto close = f.Find("<", q + 13);
    const auto comma1 = f.Find(",", q + 1);
    const auto comma2 = comma1 == npos ? npos : f.Find(",", comma1 + 1);
    if (comma2 == npos || (close != npos && comma2 > close)) {
      ++rows.skipped;
      pos = close == npos ? f.text.size() : close;
      continue;
    }
    AppendRow(rows.text, {f.Cut(q + 13, comma1), ",", f.Cut(comma1 + 1, comma2), ",", name});
    pos = comma2;
  }
  return rows;
}

bool ReadKmlSingleLine(std::string_view text, Run run, Rows& rows) {
  const Folded f(text);
  rows = {};
  std::string::size_type q;
  if (run == Run::Csv) {
    q = f.Find("<coordinates>", 0);
  } else {
    auto line = f.Find("<linestring>", 0);
    if (line == npos) line = f.Find("<linearring>", 0);
    q = line == npos ? npos : f.Find("<coordinates>", line);
  }
  if (q == npos) return false;
  CutLine(CoordinatesText(f, q, run == Run::Csv ? 14 : 13), rows);
  return true;
}

std::vector<Rows> ReadKmlLines(std::string_view text, Run run) {
  const Folded f(text);
  std::vector<Rows> lines;
  for (auto q = f.Find("<coordinates>", 0); q != npos; q = f.Find("<coordinates>", q + 1)) {
    std::string_view coordinates = CoordinatesText(f, q, 14);
    // An element with one character between its tags: the search for its end has run
    // into the next element, whose own text follows that element's opening tag.
    if (run == Run::Direct && cp1252::Lower(coordinates.substr(0, 7)) == "</coord") {
      const auto inner = cp1252::Lower(coordinates).find("<coordinates>");
      coordinates = inner == npos ? std::string_view() : coordinates.substr(inner + 13);
    }
    Rows rows;
    CutLine(coordinates, rows);
    lines.push_back(std::move(rows));
  }
  return lines;
}

std::size_t BytesSearched() { return gBytesSearched; }

Rows ReadGpx(std::string_view text, bool& ok, size_t piece) {
  if (piece == 0) {
    GpxWindow whole(text);
    return ReadGpxIn(whole, ok);
  }
  TextSource source(text);
  GpxWindow pieces(source, piece);
  return ReadGpxIn(pieces, ok);
}

Rows ReadWpt(const std::string& text) {
  Rows rows;
  bool points = false;
  for (const std::string& line : Lines(text)) {
    if (!points) {
      if (line.find("1,1,") == npos) continue;
      points = true;
    }
    if (TrimSpaces(line).empty()) continue;
    const auto c1 = line.find(',');
    const auto c2 = c1 == npos ? npos : line.find(',', c1 + 1);
    if (c2 == npos) {
      ++rows.skipped;
      continue;
    }
    const std::string rest = TrimSpaces(line.substr(c2 + 1));
    const auto a = rest.find(',');
    if (a == npos) {
      ++rows.skipped;
      continue;
    }
    const auto b = rest.find(',', a + 1);
    rows.text += rest.substr(a + 1, b == npos ? npos : b - a - 1) + "," + rest.substr(0, a) + kCrLf;
  }
  return rows;
}

Rows ReadMkr(const std::string& original) {
  // Every two spaces become one, in one pass from left to right.
  std::string text;
  text.reserve(original.size());
  for (std::string::size_type i = 0; i < original.size(); ++i) {
    text += original[i];
    if (original[i] == ' ' && i + 1 < original.size() && original[i + 1] == ' ') ++i;
  }
  const Folded f(text);
  Rows rows;
  for (auto m = f.Find("marker (", 0); m != npos; m = f.Find("marker (", m + 5)) {
    const auto close = f.Find(")", m);
    if (close == npos || close < m + 11) {
      ++rows.skipped;
      continue;
    }
    // The record without its last one-character field, the space before ")" and ")".
    std::string record(f.Cut(m, close - 2));
    record = TrimSpaces(record.substr(record.find('(') + 2));
    const auto s1 = record.find(' ');
    if (s1 == npos) {
      ++rows.skipped;
      continue;
    }
    auto s2 = record.find(' ', s1 + 1);
    if (s2 == npos) s2 = record.find('\t', s1 + 1);
    const std::string first = TrimSpaces(record.substr(0, s1));
    const std::string second = TrimSpaces(record.substr(s1 + 1, s2 == npos ? npos : s2 - s1 - 1));
    const std::string name = s2 == npos ? std::string() : TrimSpaces(record.substr(s2 + 1));
    if (name.size() > 1) rows.names = true;
    rows.text += first + "," + second + "," + name + kCrLf;
  }
  return rows;
}

Rows ReadMarkerCsv(const std::string& text) {
  Rows rows;
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) return rows;
  int commas = 0;
  for (std::string::size_type i = 1; i < lines[0].size(); ++i) commas += lines[0][i] == ',';
  rows.names = commas == 2;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    const auto c1 = line.find(',');
    const auto c2 = c1 == npos ? npos : line.find(',', c1 + 1);
    if (c1 == npos || (rows.names && c2 == npos)) {
      ++rows.skipped;
      continue;
    }
    rows.text += line + kCrLf;  // x, y and the name are the line's own fields, as they stand
  }
  return rows;
}

bool IsMarkerFile(const std::string& path, Run run) {
  for (const char* ext : {".kml", ".gpx", ".wpt", ".mkr"})
    if (EndsWithNoCase(path, ext)) return true;
  return run == Run::Direct && EndsWithNoCase(path, ".csv");
}

std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('\\') + 1);
  return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

namespace {

// A KML file's rows from its text.
void ReadKmlText(std::string_view text, Run run, FileRows& file) {
  switch (KindOfKml(text, run)) {
    case KmlKind::Placemarks:
      file.lines.push_back(ReadKmlPlacemarks(text));
      break;
    case KmlKind::SingleLine: {
      Rows rows;
      if (ReadKmlSingleLine(text, run, rows))
        file.lines.push_back(std::move(rows));
      else
        file.endsRun = true;
      break;
    }
    case KmlKind::SeveralLines:
      file.lines = ReadKmlLines(text, run);
      file.severalLines = true;
      file.endsRun = true;
      break;
  }
}

// A GPX file's rows, read in pieces through one buffer (a track of many megabytes is
// never held whole). A missing file gives no points and no problem, an empty one the
// problem of a read of nothing, as a whole read gives them.
void ReadGpxFile(const std::string& path, FileRows& file) {
  if (!FileExists(path)) {
    file.lines.push_back({});
    return;
  }
  try {
    ChunkedFile chunks(path);
    char first = 0;
    if (chunks.Read(0, &first, 1) == 0) throw RuntimeError(errnum::kInputPastEnd);
    FileSource source(chunks);
    GpxWindow window(source, kGpxPiece);
    bool ok = false;
    Rows rows = ReadGpxIn(window, ok);
    if (ok)
      file.lines.push_back(std::move(rows));
    else
      file.problem = "holds neither a track (<trkseg>) nor waypoints (<wpt)";
  } catch (const std::exception& e) {
    file.problem = std::string("could not be read: ") + e.what();
  }
}

}  // namespace

FileRows ReadMarkerFile(const std::string& path, Run run) {
  FileRows file;
  if (EndsWithNoCase(path, ".gpx")) {
    ReadGpxFile(path, file);
    return file;
  }
  const bool kml = EndsWithNoCase(path, ".kml");
  const bool whole = !EndsWithNoCase(path, ".wpt") && !EndsWithNoCase(path, ".csv");
  if (!whole && !FileExists(path)) {
    file.problem = "could not be found";
    return file;
  }
  std::string text;
  try {
    ReadTextFile(path, text);  // a missing file reads as an empty text
  } catch (const std::exception& e) {
    file.problem = std::string("could not be read: ") + e.what();
    return file;
  }
  if (kml) {
    ReadKmlText(text, run, file);
  } else if (EndsWithNoCase(path, ".wpt")) {
    file.lines.push_back(ReadWpt(text));
  } else if (EndsWithNoCase(path, ".mkr")) {
    Rows rows = ReadMkr(text);
    if (run == Run::Csv) rows.names = false;  // the .csv conversion writes the rows only
    file.lines.push_back(std::move(rows));
  } else if (run == Run::Direct && EndsWithNoCase(path, ".csv")) {
    file.lines.push_back(ReadMarkerCsv(text));
  }
  return file;
}

// ---- the .csv conversion's output ---------------------------------------------------

CsvWritten WriteMarkerCsv(const std::string& destination, const std::string& name, const Rows& rows) {
  CsvWritten out;
  out.path = paths::Join(destination, name + ".csv");
  if (rows.text.empty()) {
    out.problem = "was not written: the file gave no points";
    return out;
  }
  const std::string staged = converter::StagingName(out.path);
  bool written = false;
  const std::string problem = WriteTextFileProblem(staged, rows.text, written);
  if (!written) {
    RunQuietly([&] { paths::InternalPath(staged).Remove(); });
    out.problem = "could not be written: " + problem;
    return out;
  }
  const converter::ReplaceResult put = converter::ReplaceOneOfManyOrAsk(out.path, staged);
  RunQuietly([&] { paths::InternalPath(staged).Remove(); });
  out.written = put.replaced;
  out.hadOld = !put.backupPath.empty();
  if (!put.replaced) {
    // The window closes the sentence: the reason's own full stop goes.
    const std::string why = put.problem.ends_with('.') ? put.problem.substr(0, put.problem.size() - 1) : put.problem;
    out.problem = "was not written. " + why;
  }
  return out;
}

// ---- the route-marker build ---------------------------------------------------------

Templates Templates::Read() {
  Templates t;
  const std::string folder = paths::ProgramFile("Templates");
  ReadTextFile(paths::Join(folder, "DCSVHeader.txt"), t.header);
  ReadTextFile(paths::Join(folder, "DCSVBody.txt"), t.body);
  ReadTextFile(paths::Join(folder, "routemarker.txt"), t.blueprint);
  return t;
}

std::string Fraction(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.4f", value / 255.0);
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';  // a full stop whatever the C locale says
  return s;
}

std::string ReferenceInAssets(const std::string& destination) {
  const auto at = cp1252::Lower(destination).find("assets\\");
  return at == npos ? std::string() : destination.substr(at + 7);
}

std::string FillPlaceholders(const std::string& text, const std::vector<std::pair<std::string, std::string>>& pairs) {
  const std::string lower = cp1252::Lower(text);
  std::string out;
  out.reserve(text.size());
  for (std::string::size_type i = 0; i < text.size();) {
    bool matched = false;
    for (const auto& [placeholder, value] : pairs) {
      if (lower.compare(i, placeholder.size(), placeholder) == 0) {
        out += value;
        i += placeholder.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

std::string ItemText(BuildRun& run, const std::string& row, bool names) {
  const auto c1 = row.find(',');
  std::string x = row.substr(0, c1);
  std::string y, name;
  if (c1 != npos) {
    const auto c2 = names ? row.find(',', c1 + 1) : npos;
    y = row.substr(c1 + 1, c2 == npos ? npos : c2 - c1 - 1);
    if (c2 != npos) name = row.substr(c2 + 1);
  }
  if (!x.empty() && x[0] == '\n') x.erase(0, 1);
  if (!y.empty() && y[0] == '\n') y.erase(0, 1);
  ++run.itemNumber;
  // The name as a user reads it (typed, or from a KML, CSV or MKR file) goes into the
  // list's XML encoded once, so "Smith & Co <halt>" leaves the list well-formed.
  return FillPlaceholders(run.templates.body, {{"ccccc", std::to_string(run.itemNumber)},
                                               {"aaaa", x},
                                               {"bbbb", y},
                                               {"ddddd", TypedTextForXml(name)}});
}

std::string MarkerListText(BuildRun& run, const std::string& rows, bool names) {
  std::string text = run.templates.header;
  if (run.listWritten) text += kCrLf;
  std::string::size_type pos = 0;
  for (auto end = rows.find(kCrLf, pos); end != npos; end = rows.find(kCrLf, pos)) {
    const std::string row = rows.substr(pos, end - pos);
    pos = end + 2;
    // A row without a comma has no point: it is left out.
    if (row.find(',') == npos) continue;
    text += ItemText(run, row, names) + kCrLf;
  }
  return text + "\t</CSVItem>\r\n</cCSVArray>\r\n";
}

namespace {
// Text as the converter's XML form holds it in an element.
std::string XmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}
}  // namespace

std::string BlueprintText(const std::string& templateText, const std::string& stem, const std::string& reference,
                          bool names, const Colour& colour) {
  const std::string list = XmlEscaped(reference + "\\" + stem);
  const std::string zero = "0.0000";
  return FillPlaceholders(templateText, {{"aaaa", XmlEscaped(stem)},
                                         {"bbbb", names ? list : std::string()},
                                         {"dddd", names ? zero : colour.red},
                                         {"eeee", names ? zero : colour.green},
                                         {"ffff", names ? zero : colour.blue},
                                         {"gggg", zero},
                                         {"cccc", names ? std::string() : list}});
}

BuildResult Build(BuildRun& run, const Rows& rows, const std::string& destination, const std::string& base,
                  const std::string& stem, const std::string& reference, const Colour& colour) {
  BuildResult result;
  // The marker list, staged beside its place and put there after the old one's backup.
  const std::string list = paths::Join(destination, stem + ".dcsv");
  const std::string staged = converter::StagingName(list);
  bool written = false;
  const std::string writeProblem = WriteTextFileProblem(staged, MarkerListText(run, rows.text, rows.names), written);
  run.listWritten = true;
  if (!written) {
    RunQuietly([&] { paths::InternalPath(staged).Remove(); });
    result.problem = paths::DisplayText(list) + " could not be written: " + writeProblem;
    return result;
  }
  const converter::ReplaceResult putList = converter::ReplaceOneOfManyOrAsk(list, staged);
  RunQuietly([&] { paths::InternalPath(staged).Remove(); });
  if (!putList) {
    result.problem = paths::DisplayText(list) + " was not replaced: " + putList.problem;
    return result;
  }

  // The blueprint, through the work files of this marker file.
  const std::string work = workfolder::Ensure(markers::kWorkFolder);
  const std::string xml = paths::Join(work, base + ".xml");
  const std::string bin = paths::Join(work, base + ".bin");
  const std::string bpText = BlueprintText(run.templates.blueprint, stem, reference, rows.names, colour);
  bool xmlWritten = false;
  WriteTextFileProblem(xml, bpText, xmlWritten);
  const converter::Result converted =
      xmlWritten ? converter::ToBin(xml, bin) : converter::Result{.problem = "the blueprint template is empty"};
  if (!converted) {
    result.endsRun = true;
    result.problem = "Serz.exe could not convert file " + base + ".bin\r\n" +
                     "This is a limitation of Serz.exe and out of my control.\r\n" + converted.Details();
    return result;
  }
  const converter::ReplaceResult putBin = converter::ReplaceOneOfManyOrAsk(paths::Join(destination, stem + ".bin"), bin);
  if (!putBin) {
    result.problem = paths::DisplayText(paths::Join(destination, stem + ".bin")) + " was not replaced: " + putBin.problem;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace markers
