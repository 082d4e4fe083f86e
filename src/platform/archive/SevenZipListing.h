#pragma once
// Reading 7-Zip's technical listing (`7za l -slt`) of a zip archive into the archive
// layer's entries (Archive.h), in the pieces the listing comes in while 7-Zip writes it.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/archive/Archive.h"

namespace archive {

// The number at the start of a listed value ("123"); 0 when none.
inline uint64_t ListedNumber(std::string_view digits) {
  uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

// Local dates and times "yyyy-MM-dd HH:mm:ss" as moments. Each day of the calendar met is
// asked once whether the zone's offset holds all through it: the offset the system gives
// at the moments its first and its last second are (converting a moment to local time,
// which reads the zone as it was last read, never its file again). Where both agree, no
// change of the offset falls on that day and the offset holds for all of it. On a day of
// a change the system's time-zone step (slow: it looks at the zone's file each time)
// runs once per hour met, the offset then holding for the whole hour, as every zone's
// changes fall on an hour's start. Archives packed over years of files meet thousands of
// days and hours, and a day holds many of them.
class LocalTimes {
 public:
  // The zone read as it is now, once for the listing.
  LocalTimes() { ::tzset(); }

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
    const std::optional<int> ahead = Ahead(date, time.hour(), asUtc);
    if (!ahead) return;
    e.modified = QDateTime(date, time, Qt::OffsetFromUTC, *ahead);
    e.modifiedSeconds = asUtc - *ahead;
    std::memcpy(last_, text.data(), sizeof last_);
    lastModified_ = e.modified;
    lastSeconds_ = e.modifiedSeconds;
  }

  // How many times the system's time-zone step ran (the cost that matters).
  size_t ZoneSteps() const { return hours_.size(); }

 private:
  // The seconds local time is ahead of UTC at an hour of `date` (`asUtc`: a moment of
  // that hour, read as UTC); none when the hour does not exist there.
  std::optional<int> Ahead(QDate date, int hour, int64_t asUtc) {
    const int64_t day = StartOf(asUtc, 86400);
    auto found = days_.find(day);
    if (found == days_.end()) found = days_.emplace(day, SteadyAhead(day).value_or(kChanging)).first;
    if (found->second != kChanging) return found->second;
    return AheadAtHour(date, hour, StartOf(asUtc, 3600));
  }

  // The seconds local time is ahead of UTC all through the local day starting at `day`
  // (its midnight read as UTC); none when the offset changes on that day (or the system
  // gives none).
  static std::optional<int> SteadyAhead(int64_t day) {
    const std::optional<int> ahead = LocalAheadAt(day);
    if (!ahead || LocalAheadAt(day - *ahead) != ahead || LocalAheadAt(day + 86399 - *ahead) != ahead)
      return std::nullopt;
    return ahead;
  }

  // The start of the day or hour (`length` seconds) holding the moment, also before 1970.
  static int64_t StartOf(int64_t moment, int64_t length) { return moment - ((moment % length) + length) % length; }

  std::optional<int> AheadAtHour(QDate date, int hour, int64_t hourAsUtc) {
    auto found = hours_.find(hourAsUtc);
    if (found == hours_.end()) {
      const QDateTime local(date, QTime(hour, 0), Qt::LocalTime);
      found = hours_.emplace(hourAsUtc, local.isValid() ? std::optional<int>(static_cast<int>(
                                                              hourAsUtc - local.toSecsSinceEpoch()))
                                                        : std::nullopt)
                  .first;
    }
    return found->second;
  }

  static constexpr int64_t kJulianDayOf1970 = 2440588;
  static constexpr int kChanging = INT_MIN;  // a day whose offset changes: read by the hour
  // The local day or hour read as UTC: seconds ahead of UTC.
  std::unordered_map<int64_t, int> days_;
  std::unordered_map<int64_t, std::optional<int>> hours_;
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
    if (!rest_.empty()) {
      // Only the line begun in the last piece is put together; the rest of this one is
      // read where it lies.
      const void* lineEnd = std::memchr(piece.data(), '\n', piece.size());
      if (!lineEnd) {
        rest_.append(piece);
        return;
      }
      const size_t length = static_cast<size_t>(static_cast<const char*>(lineEnd) - piece.data()) + 1;
      rest_.append(piece.substr(0, length));
      ReadLines(rest_);
      rest_.clear();
      piece.remove_prefix(length);
    }
    piece.remove_prefix(ReadLines(piece));
    rest_.assign(piece);
  }

  // Room for `count` entries, made before the first: a listing of tens of thousands of
  // entries grown entry by entry moved each one several times.
  void Reserve(size_t count) { entries_.reserve(count); }

  // The archive's kind as 7-Zip names it ("zip", "7z" …); empty when it named none.
  const std::string& Type() const { return type_; }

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
      // The archive's own block comes first (its kind in "Type = "); the entries follow
      // the "----------" line (never the first line). Only a zip archive's entries are
      // read: their blocks are known to end a name at the "Folder" line.
      if (line.starts_with("Type = ") && type_.empty()) type_.assign(line.substr(7));
      listed_ = !first_ && line.starts_with("----------");
      first_ = false;
      if (listed_ && !type_.empty() && type_ != "zip") ignored_ = true;
      return;
    }
    if (ignored_) return;
    if (inName_) {
      if (!line.starts_with("Folder = ")) {
        entries_.back().stored += '\n';
        entries_.back().stored += line;
        return;
      }
      inName_ = false;
    }
    if (line.empty()) {
      FinishEntry();
      return;
    }
    // Only the keys read here are looked for, each whole with its " = " (no key holds
    // "="), told apart by their first letter: most lines of a block are passed over.
    std::string_view value;
    switch (line[0]) {
      case 'P':
        if (Keyed(line, "Path = ", value)) {
          FinishEntry();
          entries_.emplace_back().stored.assign(value);
          inEntry_ = inName_ = true;
        } else if (inEntry_ && Keyed(line, "Packed Size = ", value)) {
          entries_.back().packedSize = ListedNumber(value);
        }
        break;
      case 'S':
        if (inEntry_ && Keyed(line, "Size = ", value)) entries_.back().size = ListedNumber(value);
        break;
      case 'F':
        if (inEntry_ && Keyed(line, "Folder = ", value)) entries_.back().folder = value == "+";
        break;
      case 'M':
        if (inEntry_ && Keyed(line, "Modified = ", value) && value.size() >= 19)
          times_.Read(value.substr(0, 19), entries_.back());
        break;
      case 'A':
        if (inEntry_ && Keyed(line, "Attributes = ", value)) {
          // "D drwxr-xr-x", " lrwxrwxrwx": the Unix mode after the Windows letters.
          const size_t blank = value.find(' ');
          const std::string_view mode = blank == std::string::npos ? std::string_view() : value.substr(blank + 1);
          entries_.back().link = !mode.empty() && mode[0] == 'l';
          if (!mode.empty() && mode[0] == 'd') entries_.back().folder = true;
        }
        break;
      default:
        break;
    }
  }

  // Whether the line is "<key> = <value>" of this key (given with its " = "); its value
  // in `value`.
  static bool Keyed(std::string_view line, std::string_view keyed, std::string_view& value) {
    if (!line.starts_with(keyed)) return false;
    value = line.substr(keyed.size());
    return true;
  }

  void FinishEntry() {
    if (!inEntry_) return;
    Entry& e = entries_.back();
    e.index = static_cast<long>(entries_.size() - 1);
    e.name = InternalName(e.stored);
    inEntry_ = inName_ = false;
  }

  std::vector<Entry> entries_;
  std::string rest_;  // the start of a line the next piece ends
  std::string type_;
  bool first_ = true, listed_ = false, inEntry_ = false, inName_ = false, ignored_ = false;
  LocalTimes times_;
};

}  // namespace archive
