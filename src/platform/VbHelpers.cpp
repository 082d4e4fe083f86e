#include "platform/VbHelpers.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"

namespace vb {
namespace {

// The lower case of every byte, looked up in the text compares (which run over whole
// converted files) instead of worked out per character. Made at first use, as text
// compares may run while other files' statics are made.
const std::array<unsigned char, 256>& LowerTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = cp1252::ToLower(static_cast<unsigned char>(c));
    return t;
  }();
  return table;
}

unsigned char Lower(char c) { return LowerTable()[static_cast<unsigned char>(c)]; }

// For every byte, whether it is the only byte whose lower case is its own (no letter
// case pairs it with another: "<", a digit, a space), so a text compare may look for it
// as it is written.
const std::array<bool, 256>& CaselessTable() {
  static const std::array<bool, 256> table = [] {
    const std::array<unsigned char, 256>& lower = LowerTable();
    std::array<int, 256> sharing{};
    for (int c = 0; c < 256; ++c) ++sharing[lower[static_cast<std::size_t>(c)]];
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
      t[static_cast<std::size_t>(c)] = lower[static_cast<std::size_t>(c)] == c && sharing[static_cast<std::size_t>(c)] == 1;
    return t;
  }();
  return table;
}

bool Same(char a, char b, Compare mode) {
  if (mode == Compare::Binary) return a == b;
  return Lower(a) == Lower(b);
}

// Where `find` (8 to 255 bytes: "<BlueprintID d:type", "<Product") first is in `text`,
// as written. A converted file holds a "<" every few bytes: rather than stopping at
// each, the word's window steps on by how far the byte under its last place lies from
// the word's end (Horspool's search), most often the word's whole length.
size_t FindLongWord(std::string_view text, std::string_view find) {
  const size_t m = find.size();
  std::array<unsigned char, 256> step;
  step.fill(static_cast<unsigned char>(m));
  for (size_t i = 0; i + 1 < m; ++i) step[static_cast<unsigned char>(find[i])] = static_cast<unsigned char>(m - 1 - i);
  const char last = find[m - 1];
  const std::string_view head = find.substr(0, m - 1);
  for (size_t p = 0; p + m <= text.size(); p += step[static_cast<unsigned char>(text[p + m - 1])])
    if (text[p + m - 1] == last && text.substr(p, m - 1) == head) return p;
  return std::string_view::npos;
}

bool MatchAt(std::string_view text, size_t pos, std::string_view find, Compare mode) {
  if (pos + find.size() > text.size()) return false;
  for (size_t k = 0; k < find.size(); ++k)
    if (!Same(text[pos + k], find[k], mode)) return false;
  return true;
}

}  // namespace

long InStr(long start, std::string_view text, std::string_view find, Compare mode) {
  if (start < 1) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long len = static_cast<long>(text.size());
  if (start > len) return find.empty() && start == len + 1 ? start : 0;
  if (find.empty()) return start;
  if (mode == Compare::Binary) {
    if (find.size() >= 8 && find.size() < 256) {
      const size_t at = FindLongWord(text.substr(static_cast<size_t>(start - 1)), find);
      return at == std::string_view::npos ? 0 : start + static_cast<long>(at);
    }
    const size_t p = text.find(find, static_cast<size_t>(start - 1));
    return p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
  }
  if (find.size() > text.size()) return 0;
  const std::array<unsigned char, 256>& lower = LowerTable();
  const auto folded = [&lower](char c) { return lower[static_cast<unsigned char>(c)]; };
  // A candidate whose first byte matched: the rest compared through the table.
  const auto matchesAt = [&](size_t p) {
    for (size_t k = 1; k < find.size(); ++k)
      if (folded(text[p + k]) != folded(find[k])) return false;
    return true;
  };
  const size_t last = text.size() - find.size();  // the last place a match can start
  if (CaselessTable()[static_cast<unsigned char>(find[0])]) {
    // A first byte without letter case is found as written, the rest compared without case
    // (the usual "<Tag" looked for through a whole converted file).
    const char* const base = text.data();
    for (size_t p = static_cast<size_t>(start - 1); p <= last;) {
      const void* hit = std::memchr(base + p, find[0], last - p + 1);
      if (!hit) return 0;
      p = static_cast<size_t>(static_cast<const char*>(hit) - base);
      if (matchesAt(p)) return static_cast<long>(p) + 1;
      ++p;
    }
    return 0;
  }
  const unsigned char first = folded(find[0]);
  for (size_t p = static_cast<size_t>(start - 1); p <= last; ++p)
    if (folded(text[p]) == first && matchesAt(p)) return static_cast<long>(p) + 1;
  return 0;
}

std::vector<long> FirstOpenings(std::string_view text, const std::vector<std::string_view>& openings,
                                Compare mode) {
  const std::array<unsigned char, 256>& lower = LowerTable();
  const bool blind = mode == Compare::Text;
  const auto folded = [&](char c) { return blind ? lower[static_cast<unsigned char>(c)] : static_cast<unsigned char>(c); };
  // Most elements begin with a letter no opening asked for does: the letter after "<"
  // rules them out at once.
  std::array<bool, 256> asked{};
  bool sieve = true;
  for (const std::string_view o : openings) {
    if (o.size() > 1) asked[folded(o[1])] = true;
    else sieve = false;
  }
  std::vector<long> at(openings.size(), 0);
  size_t left = openings.size();
  const char* const begin = text.data();
  const size_t size = text.size();
  for (size_t p = 0; left > 0 && p < size; ++p) {
    const void* hit = std::memchr(begin + p, '<', size - p);
    if (!hit) break;
    p = static_cast<size_t>(static_cast<const char*>(hit) - begin);
    if (sieve && p + 1 < size && !asked[folded(begin[p + 1])]) continue;
    for (size_t i = 0; i < openings.size(); ++i) {
      const std::string_view o = openings[i];
      if (at[i] != 0 || o.size() > size - p) continue;
      size_t k = 1;
      while (k < o.size() && folded(begin[p + k]) == folded(o[k])) ++k;
      if (k == o.size()) {
        at[i] = static_cast<long>(p) + 1;
        --left;
      }
    }
  }
  return at;
}

long InStrRev(std::string_view text, std::string_view find, long start, Compare mode) {
  const long len = static_cast<long>(text.size());
  if (start == -1) start = len;
  if (start < 1 || start > len) return 0;
  if (find.empty()) return start;
  const long flen = static_cast<long>(find.size());
  if (start < flen) return 0;
  if (mode == Compare::Binary) {
    // Back to each earlier place of the first byte, the rest compared there only.
    const std::string_view rest = find.substr(1);
    for (long p = start - flen; p >= 0; --p)
      if (text[static_cast<size_t>(p)] == find[0] && text.substr(static_cast<size_t>(p) + 1, rest.size()) == rest)
        return p + 1;
    return 0;
  }
  for (long p = start - flen; p >= 0; --p)
    if (MatchAt(text, static_cast<size_t>(p), find, mode)) return p + 1;
  return 0;
}

std::string Mid(std::string_view text, long start, long length) {
  if (start < 1) throw RuntimeError(errnum::kInvalidProcedureCall);
  if (static_cast<size_t>(start) > text.size()) return {};
  const size_t from = static_cast<size_t>(start - 1);
  if (length < 0) return std::string(text.substr(from));
  return std::string(text.substr(from, static_cast<size_t>(length)));
}

std::string Left(std::string_view text, long length) {
  if (length < 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  return std::string(text.substr(0, static_cast<size_t>(length)));
}

std::string Right(std::string_view text, long length) {
  if (length < 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  const size_t n = static_cast<size_t>(length);
  return n >= text.size() ? std::string(text) : std::string(text.substr(text.size() - n));
}

std::string LTrim(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

std::string RTrim(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

std::string Replace(std::string_view text, std::string_view find, std::string_view with,
                    Compare mode) {
  if (find.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (MatchAt(text, i, find, mode)) {
      out.append(with);
      i += find.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

double Val(std::string_view text) {
  // Collect the characters of the number, skipping blanks, tabs and line feeds.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s.push_back(c);
  if (s.size() >= 2 && s[0] == '&') {
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
    const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (base) {
      long long v = 0;
      for (size_t i = 2; i < s.size(); ++i) {
        const int d = std::isdigit(static_cast<unsigned char>(s[i]))
                          ? s[i] - '0'
                          : (base == 16 && std::isxdigit(static_cast<unsigned char>(s[i])))
                                ? std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 10
                                : -1;
        if (d < 0 || d >= base) break;
        // More digits than a number holds: the largest number, never wrapped round.
        if (v > (std::numeric_limits<long long>::max() - d) / base) return static_cast<double>(std::numeric_limits<long long>::max());
        v = v * base + d;
      }
      return static_cast<double>(v);
    }
  }
  size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
  bool digits = false, dot = false;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
      num.push_back(c);
    } else if (c == '.' && !dot) {
      dot = true;
      num.push_back(c);
    } else {
      break;
    }
    ++i;
  }
  if (!digits) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::string ex = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex.push_back(s[j++]);
    bool exDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      ex.push_back(s[j++]);
      exDigits = true;
    }
    if (exDigits) num += ex;
  }
  return std::strtod(num.c_str(), nullptr);
}

double BankersRound(double value) {
  const double fl = std::floor(value);
  const double diff = value - fl;
  if (diff > 0.5) return fl + 1.0;
  if (diff < 0.5) return fl;
  return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

int16_t CInt(double value) {
  const double r = BankersRound(value);
  if (std::isnan(r) || r < -32768.0 || r > 32767.0) throw RuntimeError(errnum::kOverflow);
  return static_cast<int16_t>(r);
}

int32_t CLng(double value) {
  const double r = BankersRound(value);
  if (std::isnan(r) || r < -2147483648.0 || r > 2147483647.0) throw RuntimeError(errnum::kOverflow);
  return static_cast<int32_t>(r);
}

std::string ZeroPad(long long value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", digits, value);
  return buf;
}

std::string InputFields::Field::Value() const {
  if (quoted) return text;
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  return text.substr(0, n);
}

std::optional<InputFields::Field> InputFields::Next() {
  const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
  while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  if (AtEnd()) return std::nullopt;
  Field field;
  field.quoted = s_[p_] == '"';
  if (field.quoted) {
    ++p_;  // the opening quote
    const size_t close = s_.find('"', p_);
    field.closed = close != std::string::npos;
    const size_t end = field.closed ? close : s_.size();
    field.text = s_.substr(p_, end - p_);
    p_ = field.closed ? close + 1 : s_.size();
  }
  const size_t start = p_;
  while (p_ < s_.size() && s_[p_] != ',' && !lineEnd(s_[p_])) ++p_;
  if (!field.quoted) field.text = s_.substr(start, p_ - start);
  if (p_ < s_.size()) {
    if (s_[p_] == '\r' && p_ + 1 < s_.size() && s_[p_ + 1] == '\n') ++p_;
    ++p_;
  }
  return field;
}

}  // namespace vb
