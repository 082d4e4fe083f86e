#include "platform/SerzCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace serz {
namespace {

// ---- value types -----------------------------------------------------------------------

enum class Type : std::uint8_t {
  kBool, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kInt64, kUInt64,
  kFloat32, kFloat64, kString, kNone
};

struct TypeInfo {
  std::string_view name;
  std::size_t size;  // payload bytes; 0 for strings
};

constexpr std::array<TypeInfo, 12> kTypes{{
    {"bool", 1}, {"sInt8", 1}, {"sUInt8", 1}, {"sInt16", 2}, {"sUInt16", 2}, {"sInt32", 4},
    {"sUInt32", 4}, {"sInt64", 8}, {"sUInt64", 8}, {"sFloat32", 4}, {"sFloat64", 8},
    {"cDeltaString", 0},
}};

const TypeInfo& Info(Type t) { return kTypes[static_cast<std::size_t>(t)]; }

Type TypeNamed(std::string_view name) {
  // Told apart by their length and a letter: then one comparison confirms the name.
  Type t = Type::kNone;
  switch (name.size()) {
    case 4: t = Type::kBool; break;
    case 5: t = Type::kInt8; break;
    case 6: t = name[1] == 'U' ? Type::kUInt8 : name[4] == '1' ? Type::kInt16 : name[4] == '3' ? Type::kInt32 : Type::kInt64; break;
    case 7: t = name[5] == '1' ? Type::kUInt16 : name[5] == '3' ? Type::kUInt32 : Type::kUInt64; break;
    case 8: t = name[6] == '3' ? Type::kFloat32 : Type::kFloat64; break;
    case 12: t = Type::kString; break;
    default: return Type::kNone;
  }
  return name == kTypes[static_cast<std::size_t>(t)].name ? t : Type::kNone;
}

bool IsFloat(Type t) { return t == Type::kFloat32 || t == Type::kFloat64; }

// ---- records ---------------------------------------------------------------------------

// One record as both sides see it. Views point into the binary, the string table or the
// XML reader's own storage and stay valid until the next record.
struct Record {
  char kind = 0;  // 'P' open, 'p' close, 'V' value, 'A' vector, 'N' nil, 'R' reference,
                  // 'B' blob, 'C' control
  std::string_view name;  // binary form ("::" kept, may be empty)
  std::uint32_t nameId = 0;      // the XML reader's number of the name (XML only), from 1
  std::uint64_t definition = 0;  // the number of the definition it uses (binary only)
  Type type = Type::kNone;
  std::int64_t id = 0;         // P: d:id; R: the reference
  std::uint32_t count = 0;     // P: child count (from the binary; at the close from XML)
                               // A: element count
  std::string_view bytes;      // V/A numbers: raw little-endian payload; B: blob; C: payload
  std::vector<std::string_view> strings;  // V/A of cDeltaString
};

template <typename T>
T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // the format and every supported host are little-endian
  return v;
}

template <typename T, typename Out>
void Store(Out& out, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  out.append(b, sizeof v);
}

// Length of the UTF-8 sequence starting with `lead`, or 0 when it cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

// Number of characters of valid UTF-8 `s`; -1 when it is not valid UTF-8.
std::int64_t CountUtf8(std::string_view s) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      ++n;
      continue;
    }
    const int len = SequenceLength(c);
    if (len == 0 || i + len > s.size()) return -1;
    std::uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return -1;
    i += len;
    ++n;
  }
  return n;
}

// Whether two texts of `n` bytes are the same, compared in place (short names and strings).
// The last `n` (below 8) bytes at `p` as one number, read in at most two loads that may
// overlap (never past p + n).
[[gnu::always_inline]] inline std::uint64_t Tail(const char* p, std::size_t n) {
  if (n >= 4) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return lo | static_cast<std::uint64_t>(hi) << 32;
  }
  if (n == 0) return 0;
  const auto b = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
  return b(0) | b(n / 2) << 8 | b(n - 1) << 16;
}

[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  return Tail(a, n) == Tail(b, n);
}
[[gnu::always_inline]] inline bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// A hash of a short text, eight bytes at a time (the tables of names and strings).
inline std::uint64_t HashBytes(std::string_view s) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  if (n > 0) h = (h ^ Tail(p, n)) * 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// ---- binary reader ---------------------------------------------------------------------

// The payload of a control record.
constexpr std::size_t kControlSize = 5;

// Strings, names and open elements are kept as places in the data, not as views, so the
// reader can also follow a binary that is still being written (Follow): each record's
// views point into the data as it stands when the record is read.
class BinaryReader {
 public:
  explicit BinaryReader(std::string_view data) : data_(data) {
    if (data.size() < 4 || data.substr(0, 4) != kMagic.substr(0, 4))
      throw FormatError("not a SERZ binary file (wrong magic)", 0);
    if (data.size() < 8) throw FormatError("file ends inside the header", data.size());
    if (data.substr(4, 4) != kMagic.substr(4, 4))
      throw FormatError("unknown header version bytes", 4);
    pos_ = 8;
  }

  std::uint64_t offset() const { return recordStart_; }
  // Where the last record read ends.
  std::size_t end() const { return pos_; }

  // The same binary after more was appended to it (and counts patched before `end()`).
  void Follow(std::string_view data) { data_ = data; }

  // The next record; false at a correct end of file.
  [[gnu::always_inline]] bool Next(Record& r) {
    recordStart_ = pos_;
    if (pos_ == data_.size()) {
      if (!open_.empty())
        throw FormatError("file ends with element <" + std::string(Text(open_.back())) + "> still open",
                          pos_);
      if (!rootSeen_) throw FormatError("file holds no root element", pos_);
      return false;
    }
    const unsigned char lead = U8();
    const Definition* def;
    if (lead == 0xFF) {
      Definition& slot = slots_[defined_ % 255];
      ++defined_;
      slot = Definition{};
      slot.number = defined_ - 1;
      slot.kind = static_cast<char>(U8());
      switch (slot.kind) {
        case 'P': case 'p': case 'R':
          slot.name = String();
          break;
        case 'V': case 'A': {
          slot.name = String();
          const std::uint64_t at = pos_;
          const std::string_view typeName = Text(String());
          slot.type = TypeNamed(typeName);
          if (slot.type == Type::kNone)
            throw FormatError("unknown value type \"" + std::string(typeName) + "\"", at);
          break;
        }
        case 'N': case 'B': case 'C':
          break;
        default:
          slot.kind = 0;
          throw FormatError("unknown record kind", pos_ - 1);
      }
      def = &slot;
    } else {
      def = &slots_[lead];
      if (def->kind == 0) throw FormatError("record names an empty cache slot", recordStart_);
    }

    r.kind = def->kind;
    r.name = Text(def->name);
    r.definition = def->number;
    r.type = def->type;
    r.id = 0;
    r.count = 0;
    r.bytes = {};
    r.strings.clear();
    if (r.kind != 'C' && r.kind != 'P' && r.kind != 'p' && open_.empty())
      throw FormatError(rootSeen_ ? "record after the root element" : "value before the root element",
                        recordStart_);
    switch (r.kind) {
      case 'P':
        if (open_.empty() && rootSeen_)
          throw FormatError("a second root element", recordStart_);
        r.id = Load<std::int32_t>(Take(4));
        r.count = Load<std::uint32_t>(Take(4));
        open_.push_back(def->name);
        rootSeen_ = true;
        break;
      case 'p':
        if (open_.empty()) throw FormatError("close record with no open element", recordStart_);
        if ((open_.back().at != def->name.at || open_.back().size != def->name.size) &&
            Text(open_.back()) != r.name)
          throw FormatError("close record </" + std::string(r.name) + "> does not match <" +
                                std::string(Text(open_.back())) + ">",
                            recordStart_);
        open_.pop_back();
        break;
      case 'V':
        if (r.type == Type::kString) r.strings.push_back(Text(String()));
        else r.bytes = std::string_view(Take(Info(r.type).size), Info(r.type).size);
        break;
      case 'A': {
        r.count = U8();
        if (r.type == Type::kString) {
          for (std::uint32_t i = 0; i < r.count; ++i) r.strings.push_back(Text(String()));
        } else {
          const std::size_t n = r.count * Info(r.type).size;
          r.bytes = std::string_view(Take(n), n);
        }
        break;
      }
      case 'R':
        r.id = Load<std::int32_t>(Take(4));
        break;
      case 'B': {
        const std::uint32_t n = Load<std::uint32_t>(Take(4));
        r.bytes = std::string_view(Take(n), n);
        break;
      }
      case 'C':
        r.bytes = std::string_view(Take(kControlSize), kControlSize);
        break;
      default:
        break;
    }
    return true;
  }

 private:
  // A string of the data: where it starts and how many bytes it has.
  struct Place {
    std::size_t at = 0, size = 0;
  };
  struct Definition {
    std::uint64_t number = 0;  // definitions in the order they appear, from 0
    char kind = 0;
    Place name;
    Type type = Type::kNone;
  };

  std::string_view Text(Place p) const { return {data_.data() + p.at, p.size}; }

  [[gnu::always_inline]] const char* Take(std::size_t n) {
    if (data_.size() - pos_ < n) throw FormatError("file ends inside a record", data_.size());
    const char* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  [[gnu::always_inline]] unsigned char U8() { return static_cast<unsigned char>(*Take(1)); }

  Place String() {
    const std::uint64_t at = pos_;
    const std::uint16_t index = Load<std::uint16_t>(Take(2));
    if (index != 0xFFFF) {
      if (index >= strings_.size()) throw FormatError("string index not yet defined", at);
      return strings_[index];
    }
    const std::uint32_t chars = Load<std::uint32_t>(Take(4));
    const std::size_t start = pos_;
    for (std::uint32_t i = 0; i < chars; ++i) {
      if (pos_ >= data_.size()) throw FormatError("file ends inside a string", data_.size());
      const int len = SequenceLength(static_cast<unsigned char>(data_[pos_]));
      if (len == 0) throw FormatError("string is not valid UTF-8", pos_);
      Take(static_cast<std::size_t>(len));
    }
    const Place s{start, pos_ - start};
    if (CountUtf8(Text(s)) < 0) throw FormatError("string is not valid UTF-8", start);
    if (strings_.size() >= 0xFFFF) throw FormatError("more than 65,535 strings", at);
    strings_.push_back(s);
    return s;
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  std::uint64_t recordStart_ = 0;
  std::vector<Place> strings_;
  std::array<Definition, 255> slots_{};
  std::uint64_t defined_ = 0;
  std::vector<Place> open_;
  bool rootSeen_ = false;
};

// ---- text forms of values --------------------------------------------------------------

// The decoder's output buffer: appends are inline copies into room made ahead (the XML
// is written in pieces of a few bytes, and std::string's out-of-line append with its
// checks was a third of decoding).
class XmlOut {
 public:
  explicit XmlOut(std::size_t room) { Grow(room); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_.get(), size_}; }

  [[gnu::always_inline]] void append(const char* p, std::size_t n) {
    if (n > cap_ - size_) Grow(n);
    char* to = data_.get() + size_;
    // Most pieces are short: two overlapping fixed-size copies instead of a call.
    if (n > 16 && n <= 64) {
      std::memcpy(to, p, 16);
      if (n > 32) {
        std::memcpy(to + 16, p + 16, 16);
        if (n > 48) std::memcpy(to + 32, p + 32, 16);
      }
      std::memcpy(to + n - 16, p + n - 16, 16);
    } else if (n >= 8 && n <= 16) {
      std::memcpy(to, p, 8);
      std::memcpy(to + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, p, 4);
      std::memcpy(to + n - 4, p + n - 4, 4);
    } else {
      std::memcpy(to, p, n);
    }
    size_ += n;
  }
  [[gnu::always_inline]] void append(const char* first, const char* last) { append(first, static_cast<std::size_t>(last - first)); }
  [[gnu::always_inline]] void append(std::string_view s) { append(s.data(), s.size()); }
  void append(std::size_t n, char c) {
    if (n > cap_ - size_) Grow(n);
    std::memset(data_.get() + size_, c, n);
    size_ += n;
  }
  // Room for up to `most` bytes at the end; End(p) makes `p` the end.
  [[gnu::always_inline]] char* Room(std::size_t most) {
    if (most > cap_ - size_) Grow(most);
    return data_.get() + size_;
  }
  [[gnu::always_inline]] void End(char* p) { size_ = static_cast<std::size_t>(p - data_.get()); }

  [[gnu::always_inline]] XmlOut& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  [[gnu::always_inline]] XmlOut& operator+=(const char* s) { return *this += std::string_view(s); }
  [[gnu::always_inline]] XmlOut& operator+=(char c) {
    if (size_ == cap_) Grow(1);
    data_[size_++] = c;
    return *this;
  }

 private:
  void Grow(std::size_t n) {
    const std::size_t cap = std::max(cap_ * 2, size_ + n);
    std::unique_ptr<char[]> bigger(new char[cap]);
    if (size_) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    cap_ = cap;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, cap_ = 0;
};

// Text made in place at the end of the output: Room gives up to `most` bytes, End ends
// the output where the text ends.
[[gnu::always_inline]] inline char* Room(XmlOut& out, std::size_t most) { return out.Room(most); }
[[gnu::always_inline]] inline void End(XmlOut& out, char* end) { out.End(end); }
inline char* Room(std::string& out, std::size_t most) {
  out.resize(out.size() + most);
  return out.data() + out.size() - most;
}
inline void End(std::string& out, char* end) { out.resize(static_cast<std::size_t>(end - out.data())); }

// A finite double as m * 2^e, m < 2^53.
[[gnu::always_inline]] inline void SplitDouble(double v, std::uint64_t& m, int& e) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  m = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0) {
    e = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    e = field - 1075;
  }
}

constexpr std::uint64_t kPow10[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000,
                                    10000000000000000,
                                    100000000000000000,
                                    1000000000000000000,
                                    10000000000000000000u};

[[gnu::always_inline]] inline int DigitCount(std::uint64_t q) {
  if (q < 10) return 1;
  // log10 from the bit length (1233 / 4096 is just above log10(2)), then one correction.
  const int guess = ((64 - __builtin_clzll(q)) * 1233) >> 12;
  return guess + (q >= kPow10[guess]);
}

// m * 2^e * 10^k (k in 0..9, e < 0) rounded to an integer as printf rounds: to nearest,
// ties to even, on the exact product. The caller keeps the result below 2^64.
[[gnu::always_inline]] inline std::uint64_t ScaledRound(std::uint64_t m, int e, int k) {
  if (m == 0) return 0;
  // Without the trailing zero bits (a single widened has 29 of them) the product
  // mostly fits in 64 bits.
  const int zeros = __builtin_ctzll(m);
  m >>= zeros;
  e += zeros;
  if (e >= 0) return (m << e) * kPow10[k];  // an integer: exact
  if (m < (std::uint64_t{1} << 34) && e > -64) {
    const std::uint64_t p = m * kPow10[k];
    const int shift = -e;
    const std::uint64_t whole = p >> shift, rest = p & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    std::uint64_t q = whole;
    if (rest > half || (rest == half && (q & 1))) ++q;
    return q;
  }
  const unsigned __int128 p = static_cast<unsigned __int128>(m) * kPow10[k];  // < 2^83
  const int shift = -e;
  if (shift >= 100) return 0;  // below 2^-17: rounds to 0
  const unsigned __int128 whole = p >> shift, rest = p - (whole << shift);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  auto q = static_cast<std::uint64_t>(whole);
  if (rest > half || (rest == half && (q & 1))) ++q;
  return q;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `q` ending at `end`, at least `minDigits` of them; returns the
// first.
[[gnu::always_inline]] inline char* PutDigits(char* end, std::uint64_t q, int minDigits) {
  char* at = end;
  while (q >= 100) {
    const std::size_t pair = static_cast<std::size_t>(q % 100) * 2;
    q /= 100;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  }
  if (q >= 10) {
    *--at = kDigitPairs[q * 2 + 1];
    *--at = kDigitPairs[q * 2];
  } else {
    *--at = static_cast<char>('0' + q);
  }
  while (end - at < minDigits) *--at = '0';
  return at;
}

// An integer in decimal, a minus sign before a negative one.
template <typename T>
[[gnu::always_inline]] inline void AppendInt(auto& out, T v) {
  char* at = Room(out, 24);
  auto u = static_cast<std::make_unsigned_t<T>>(v);
  if constexpr (std::is_signed_v<T>) {
    if (v < 0) {
      *at++ = '-';
      u = static_cast<std::make_unsigned_t<T>>(0) - u;
    }
  }
  char* const end = at + DigitCount(u);
  PutDigits(end, u, 1);
  End(out, end);
}

// printf("%g") of a double: 6 significant digits, trailing zeros removed.
void AppendShortFloat(auto& out, double v) {
  // Values from 0.0001 up to 999999 are written without an exponent: made here in
  // integers, with printf's rounding. The rest (and 0, NaN, infinities) go through
  // to_chars.
  const double a = std::fabs(v);
  if (a >= 1e-4 && a < 999999.0) {
    std::uint64_t m;
    int e;
    SplitDouble(a, m, e);
    // The exponent X of the rounded value (10^X <= it < 10^(X+1)): a first guess,
    // corrected on the rounded digits; k = 5 - X decimals give 6 significant digits.
    int k = 9;
    for (double limit = 1e-4; k > 0 && a >= limit * 10; limit *= 10) --k;
    std::uint64_t q = ScaledRound(m, e, k);
    while (true) {
      if (q >= 1000000 && k > 0) q = ScaledRound(m, e, --k);
      else if (q < 100000 && k < 9) q = ScaledRound(m, e, ++k);
      else break;
    }
    if (q >= 100000 && q < 1000000) {
      std::uint64_t whole = q / kPow10[k], frac = q % kPow10[k];
      int decimals = k;
      while (decimals > 0 && frac % 10 == 0) {
        frac /= 10;
        --decimals;
      }
      const bool minus = std::signbit(v);
      char* const start = Room(out, 24);
      char* const end = start + minus + DigitCount(whole) + (decimals > 0 ? decimals + 1 : 0);
      char* at = end;
      if (decimals > 0) {
        at = PutDigits(end, frac, decimals);
        *--at = '.';
      }
      PutDigits(at, whole, 1);
      if (minus) *start = '-';
      End(out, end);
      return;
    }
  }
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  out.append(buf, r.ptr);
}

// printf("%.7f") of a double.
void AppendFixedFloat(auto& out, double v) {
  // Made in integers, with printf's rounding, when the value times 10^7 fits; otherwise
  // (and for NaN and infinities) through to_chars.
  if (std::fabs(v) < 1e11) {  // false for NaN
    std::uint64_t m;
    int e;
    SplitDouble(std::fabs(v), m, e);  // e < 0: the value is below 2^37
    const std::uint64_t q = ScaledRound(m, e, 7), whole = q / 10000000;
    const auto fraction = static_cast<std::uint32_t>(q - whole * 10000000);
    char* at = Room(out, 32);
    if (std::signbit(v)) *at++ = '-';
    if (whole < 10) {
      *at++ = static_cast<char>('0' + whole);
    } else {
      at += DigitCount(whole);
      PutDigits(at, whole, 1);
    }
    *at = '.';
    // Seven decimals: three pairs and a digit.
    const std::uint32_t high = fraction / 1000, low = fraction % 1000;
    std::memcpy(at + 1, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(at + 3, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(at + 5, kDigitPairs + 2 * (low / 10), 2);
    at[7] = static_cast<char>('0' + low % 10);
    End(out, at + 8);
    return;
  }
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 7);
  out.append(buf, r.ptr);
}

double FloatAt(Type t, const char* p) {
  return t == Type::kFloat32 ? static_cast<double>(Load<float>(p)) : Load<double>(p);
}

// The value at `p` as a double; a single's NaN payload moves into the double as the
// hardware widening does.
void AppendNumber(auto& out, Type t, const char* p, bool inVector) {
  switch (t) {
    case Type::kBool: out += (*p != 0) ? '1' : '0'; break;
    case Type::kInt8: AppendInt(out, static_cast<int>(Load<std::int8_t>(p))); break;
    case Type::kUInt8: AppendInt(out, static_cast<unsigned>(Load<std::uint8_t>(p))); break;
    case Type::kInt16: AppendInt(out, static_cast<int>(Load<std::int16_t>(p))); break;
    case Type::kUInt16: AppendInt(out, static_cast<unsigned>(Load<std::uint16_t>(p))); break;
    case Type::kInt32: AppendInt(out, Load<std::int32_t>(p)); break;
    case Type::kUInt32: AppendInt(out, Load<std::uint32_t>(p)); break;
    case Type::kInt64: AppendInt(out, Load<std::int64_t>(p)); break;
    case Type::kUInt64: AppendInt(out, Load<std::uint64_t>(p)); break;
    case Type::kFloat32:
    case Type::kFloat64:
      if (inVector) AppendFixedFloat(out, FloatAt(t, p));
      else AppendShortFloat(out, FloatAt(t, p));
      break;
    default: break;
  }
}

constexpr char kHex[] = "0123456789ABCDEF";

// Every byte's two upper-case hex digits, side by side.
constexpr std::array<char, 512> kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (std::size_t b = 0; b < 256; ++b) {
    pairs[2 * b] = kHex[b >> 4];
    pairs[2 * b + 1] = kHex[b & 15];
  }
  return pairs;
}();

void AppendHexByte(auto& out, unsigned char b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// Element text: the converter's three escapes, plus character references for what an
// XML reader would drop or normalise (CR) or refuse (other control characters).
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int c = 0; c < 0x20; ++c) escaped[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
  escaped['&'] = escaped['<'] = escaped['>'] = true;
  return escaped;
}();

void AppendEscaped(auto& out, std::string_view s) {
  using namespace std::string_view_literals;
  // Plain stretches go in one piece, each escape as a text of known length.
  const char* plain = s.data();
  const char* const end = s.data() + s.size();
  for (const char* p = plain; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!kEscaped[c]) continue;
    out.append(plain, static_cast<std::size_t>(p - plain));
    plain = p + 1;
    if (c == '&') {
      out.append("&amp;"sv);
    } else if (c == '<') {
      out.append("&lt;"sv);
    } else if (c == '>') {
      out.append("&gt;"sv);
    } else {
      char reference[5] = {'&', '#'};  // "&#1;" … "&#31;"
      std::size_t n = 2;
      if (c >= 10) reference[n++] = static_cast<char>('0' + c / 10);
      reference[n++] = static_cast<char>('0' + c % 10);
      reference[n++] = ';';
      out.append(reference, n);
    }
  }
  out.append(plain, static_cast<std::size_t>(end - plain));
}

// A binary name in XML: "::" becomes "-", the empty name "e". Names that would not come
// back the same way ("e", "d:nil", "d:blob", a '-'), or are no XML name, are refused
// both ways: a name holds letters, digits, '_', '.', ':' and non-ASCII characters and
// does not start with a digit, '.' or "::".
bool KeepsInXml(std::string_view name) {
  if (name.empty()) return true;
  auto nameChar = [](unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == ':';
  };
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (name == "e" || name == "d:nil" || name == "d:blob" || (first >= '0' && first <= '9') || first == '.' ||
      name.substr(0, 2) == "::")
    return false;
  for (char c : name)
    if (!nameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

void AppendName(std::string& out, std::string_view name, std::uint64_t offset) {
  if (name.empty()) {
    out += 'e';
    return;
  }
  if (!KeepsInXml(name))
    throw FormatError("element name \"" + std::string(name) + "\" cannot be kept in XML", offset);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '-';
      ++i;
    } else {
      out += name[i];
    }
  }
}

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
constexpr std::string_view kRootAttributes =
    " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"";

class XmlWriter {
 public:
  explicit XmlWriter(Sink& sink) : sink_(sink), out_(kFlush + 4096) {
    out_ += kDeclaration;
  }

  void Put(const Record& r, std::uint64_t offset) {
    using namespace std::string_view_literals;
    if (r.kind == 'C') return;
    if (r.kind == 'p' && pending_) {  // an element with no children: one line
      WriteOpen(true, pendingOffset_);
      return;
    }
    FlushPending(offset);
    switch (r.kind) {
      case 'P':
        pending_ = true;
        pendingName_ = r.name;
        pendingDefinition_ = r.definition;
        pendingId_ = r.id;
        pendingOffset_ = offset;
        return;  // written when the next record shows whether it has children
      case 'p': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        --depth_;
        Indent();
        out_ += f.close;
        break;
      }
      case 'V': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        Indent();
        out_ += f.open;
        if (IsFloat(r.type)) {
          const double v = FloatAt(r.type, r.bytes.data());
          unsigned char bytes[8];
          std::memcpy(bytes, &v, sizeof bytes);
          char* const hex = out_.Room(16);
#pragma GCC unroll 8
          for (int i = 0; i < 8; ++i) std::memcpy(hex + 2 * i, kHexPairs.data() + 2 * bytes[i], 2);
          out_.End(hex + 16);
          out_ += f.middle;
        }
        if (r.type == Type::kString) AppendEscaped(out_, r.strings[0]);
        else AppendNumber(out_, r.type, r.bytes.data(), false);
        out_ += f.close;
        break;
      }
      case 'A': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        Indent();
        out_ += f.open;
        AppendInt(out_, r.count);
        out_ += f.middle;
        if (IsFloat(r.type)) {  // most vectors: rows of matrices
          const std::size_t size = Info(r.type).size;
          for (std::uint32_t i = 0; i < r.count; ++i) {
            if (i) out_ += ' ';
            AppendFixedFloat(out_, FloatAt(r.type, r.bytes.data() + i * size));
          }
          out_ += f.close;
          break;
        }
        for (std::uint32_t i = 0; i < r.count; ++i) {
          if (i) out_ += ' ';
          if (r.type == Type::kString) {
            const std::string_view s = r.strings[i];
            bool splittable = s.empty();
            for (char c : s) splittable |= (c == ' ' || c == '\t' || c == '\r' || c == '\n');
            if (splittable)
              throw FormatError("a string vector item that is empty or holds a blank", offset);
            AppendEscaped(out_, s);
          } else {
            AppendNumber(out_, r.type, r.bytes.data() + i * Info(r.type).size, true);
          }
        }
        out_ += f.close;
        break;
      }
      case 'N':
        Indent();
        out_ += "<d:nil/>\r\n"sv;
        break;
      case 'R': {
        const Forms& f = FormsOf(r.kind, r.name, r.type, r.definition, offset);
        Indent();
        out_ += f.open;
        AppendInt(out_, r.id);
        out_ += f.close;
        break;
      }
      case 'B': {
        Indent();
        out_ += "<d:blob d:size=\""sv;
        AppendInt(out_, r.bytes.size());
        out_ += "\">"sv;
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
          if (i && i % 8 == 0) out_ += (i % 32 == 0) ? "\r\n"sv : " "sv;
          AppendHexByte(out_, static_cast<unsigned char>(r.bytes[i]));
        }
        out_ += "</d:blob>\r\n"sv;
        break;
      }
      default:
        break;
    }
    if (out_.size() >= kFlush) Flush();
  }

  void Finish() { Flush(); }

 private:
  static constexpr std::size_t kFlush = 1 << 16;

  [[gnu::always_inline]] void Indent() {
    // Up to 32 tabs: a fixed copy of 32, the end put after the first `depth_`.
    static constexpr char kTabs[32] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
    const auto n = static_cast<std::size_t>(depth_);
    if (n > sizeof kTabs) {
      out_.append(n, '\t');
      return;
    }
    char* const at = out_.Room(sizeof kTabs);
    std::memcpy(at, kTabs, sizeof kTabs);
    out_.End(at + n);
  }

  // The fixed text of the records of one definition, made (and its name checked) once:
  // `open` up to the first value ("<Name d:type=\"sInt32\">"; a float's up to its alt
  // encoding, a vector's up to its count; an element's "<Name"), `middle` after a
  // float's alt encoding or a vector's count, `close` after the values ("</Name>\r\n").
  // A name that cannot be kept is never stored and throws at each use, with the offset
  // of the record that uses it.
  struct Forms {
    std::uint64_t definition = ~std::uint64_t{0};
    std::string open, middle, close;
  };

  [[gnu::always_inline]] const Forms& FormsOf(char kind, std::string_view name, Type type,
                                              std::uint64_t definition, std::uint64_t offset) {
    Forms& f = forms_[definition % forms_.size()];
    if (f.definition == definition) return f;
    return MakeForms(f, kind, name, type, definition, offset);
  }

  const Forms& MakeForms(Forms& f, char kind, std::string_view name, Type type, std::uint64_t definition,
                         std::uint64_t offset) {
    f.definition = ~std::uint64_t{0};
    std::string xmlName;
    AppendName(xmlName, name, offset);
    f.open = "<" + xmlName;
    f.middle.clear();
    f.close = "</" + xmlName + ">\r\n";
    const std::string_view typeName = type == Type::kNone ? std::string_view() : Info(type).name;
    if (kind == 'V') {
      f.open += " d:type=\"";
      f.open += typeName;
      if (IsFloat(type)) {
        f.open += "\" d:alt_encoding=\"";
        f.middle = "\" d:precision=\"string\">";
      } else {
        f.open += "\">";
      }
    } else if (kind == 'A') {
      f.open += " d:numElements=\"";
      f.middle = "\" d:elementType=\"";
      f.middle += typeName;
      f.middle += "\" d:precision=\"string\">";
    } else if (kind == 'R') {
      f.open += " d:type=\"ref\">";
    }
    f.definition = definition;
    return f;
  }

  void FlushPending(std::uint64_t) {
    if (pending_) WriteOpen(false, pendingOffset_);
  }

  void WriteOpen(bool empty, std::uint64_t offset) {
    using namespace std::string_view_literals;
    pending_ = false;
    Indent();
    out_ += FormsOf('P', pendingName_, Type::kNone, pendingDefinition_, offset).open;
    if (!rootWritten_) {
      out_ += kRootAttributes;
      rootWritten_ = true;
    }
    if (pendingId_ != 0) {
      out_ += " d:id=\""sv;
      AppendInt(out_, pendingId_);
      out_ += '"';
    }
    if (empty) {
      out_ += "/>\r\n"sv;
    } else {
      out_ += ">\r\n"sv;
      ++depth_;
    }
  }

  void Flush() {
    if (!out_.empty()) sink_.Write(out_.view());
    out_.clear();
  }

  Sink& sink_;
  XmlOut out_;
  int depth_ = 0;
  bool pending_ = false;
  bool rootWritten_ = false;
  std::string_view pendingName_;
  std::uint64_t pendingDefinition_ = 0;
  std::array<Forms, 255> forms_;  // by definition slot
  std::int64_t pendingId_ = 0;
  std::uint64_t pendingOffset_ = 0;
};

// ---- binary writer ---------------------------------------------------------------------

// Bytes as they are written (a binary, a value's payload): a buffer grown ahead of the
// writing, so that putting a byte or a number is a copy, with none of a string's checks.
class ByteOut {
 public:
  void assign(std::string_view s) {
    used_ = 0;
    append(s);
  }
  void operator+=(char c) {
    *Room(1) = c;
    ++used_;
  }
  void append(const char* p, std::size_t n) {
    char* const to = Room(n);
    if (n > 0) std::memcpy(to, p, n);
    used_ += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  std::size_t size() const { return used_; }
  char* data() { return buffer_.data(); }
  void clear() { used_ = 0; }
  void reserve(std::size_t n) {
    if (n > buffer_.size()) buffer_.resize(n);
  }
  std::string_view View() const { return {buffer_.data(), used_}; }
  std::string Take() {
    buffer_.resize(used_);
    used_ = 0;
    return std::move(buffer_);
  }

 private:
  char* Room(std::size_t n) {
    if (buffer_.size() - used_ < n) [[unlikely]]
      Grow(n);
    return buffer_.data() + used_;
  }
  [[gnu::noinline]] void Grow(std::size_t n) { buffer_.resize(std::max(buffer_.size() * 2, used_ + n + 4096)); }

  std::string buffer_;
  std::size_t used_ = 0;
};

class BinaryWriter {
 public:
  BinaryWriter() {
    out_.assign(kMagic);
    slotOwner_.fill(Owner{});
    slots_.emplace_back();
    slots_.back().fill(-1);
  }

  // `offset` is the XML position the record came from, for errors. A named record (open,
  // close, value, vector, reference) carries the number of its name (Record::nameId),
  // under which its definitions are kept: no key is made or hashed per record.
  void Put(const Record& r, std::uint64_t offset) {
    const bool named = r.kind == 'p' || r.kind == 'P' || r.kind == 'R' || r.kind == 'V' || r.kind == 'A';
    const std::uint32_t nameId = named ? r.nameId : 0;
    if (nameId >= slots_.size()) {
      const std::size_t from = slots_.size();
      slots_.resize(std::max<std::size_t>(nameId + 1, from * 2));
      for (std::size_t i = from; i < slots_.size(); ++i) slots_[i].fill(-1);
    }
    const int key = KeyOf(r.kind, r.type);
    std::int16_t& slot = slots_[nameId][static_cast<std::size_t>(key)];
    if (slot >= 0) {
      out_ += static_cast<char>(slot);
    } else {
      const auto free = static_cast<std::size_t>(defined_ % 255);
      ++defined_;
      Owner& owner = slotOwner_[free];
      if (owner.key >= 0) slots_[owner.nameId][static_cast<std::size_t>(owner.key)] = -1;
      owner = Owner{nameId, key};
      slots_[nameId][static_cast<std::size_t>(key)] = static_cast<std::int16_t>(free);
      char head[2] = {'\xFF', r.kind};
      out_.append(head, 2);
      if (named) {
        NameString(r, offset);
        if (r.kind == 'V' || r.kind == 'A') TypeString(r.type, offset);
      }
    }
    switch (r.kind) {
      case 'P':
        Store(out_, static_cast<std::int32_t>(r.id));
        countAt_.push_back(out_.size());
        Store(out_, std::uint32_t{0});  // patched at the close
        break;
      case 'p': {
        const std::uint32_t n = r.count;
        std::memcpy(out_.data() + countAt_.back(), &n, sizeof n);
        countAt_.pop_back();
        break;
      }
      case 'V':
        if (r.type == Type::kString) String(r.strings[0], offset);
        else out_.append(r.bytes);
        break;
      case 'A':
        out_ += static_cast<char>(r.count);
        if (r.type == Type::kString)
          for (std::string_view s : r.strings) String(s, offset);
        else out_.append(r.bytes);
        break;
      case 'R':
        Store(out_, static_cast<std::int32_t>(r.id));
        break;
      case 'B':
        Store(out_, static_cast<std::uint32_t>(r.bytes.size()));
        out_.append(r.bytes);
        break;
      case 'C':
        out_.append(r.bytes);
        break;
      default:
        break;
    }
  }

  // The control records a decode kept, written first as they were read.
  void PutKept(const Kept& kept) {
    if (kept.control.size() % kControlSize != 0)
      throw FormatError("a kept control record is not " + std::to_string(kControlSize) + " bytes", 0);
    Record r;
    r.kind = 'C';
    for (std::size_t at = 0; at < kept.control.size(); at += kControlSize) {
      r.bytes = std::string_view(kept.control).substr(at, kControlSize);
      Put(r, 0);
    }
  }

  // Room for a binary of about `bytes` (taken up only as it is written).
  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::string Take() { return out_.Take(); }
  std::string_view View() const { return out_.View(); }

 private:
  // A definition's place among its name's: open, close, reference, a value or a vector
  // of each type, and the unnamed nil, blob and control.
  static constexpr int kKeys = 3 + 2 * 12 + 3;
  static int KeyOf(char kind, Type type) {
    const int t = type == Type::kNone ? 0 : static_cast<int>(type);
    switch (kind) {
      case 'P': return 0;
      case 'p': return 1;
      case 'R': return 2;
      case 'V': return 3 + t;
      case 'A': return 15 + t;
      case 'N': return 27;
      case 'B': return 28;
      default: return 29;
    }
  }
  // Which definition a cache slot holds.
  struct Owner {
    std::uint32_t nameId = 0;
    int key = -1;
  };

  // The string's index in the table (written in full the first time).
  std::uint16_t String(std::string_view s, std::uint64_t offset) {
    // An open-addressed table of the strings written, kept at most half full.
    const std::uint64_t hash = HashBytes(s);
    std::size_t mask = table_.size() - 1;
    std::size_t at = hash & mask;
    for (; table_[at].index >= 0; at = (at + 1) & mask) {
      const Entry& e = table_[at];
      if (e.hash == hash && Same(strings_[static_cast<std::size_t>(e.index)], s)) {
        Store(out_, static_cast<std::uint16_t>(e.index));
        return static_cast<std::uint16_t>(e.index);
      }
    }
    const std::int64_t chars = CountUtf8(s);
    if (chars < 0) throw FormatError("text is not valid UTF-8", offset);
    if (strings_.size() >= 0xFFFF) throw FormatError("more than 65,535 different strings", offset);
    const auto index = static_cast<std::uint16_t>(strings_.size());
    strings_.push_back(stored_.emplace_back(s));
    table_[at] = Entry{hash, index};
    if (strings_.size() * 2 > table_.size()) {
      std::vector<Entry> bigger(table_.size() * 2);
      mask = bigger.size() - 1;
      for (const Entry& e : table_) {
        if (e.index < 0) continue;
        std::size_t i = e.hash & mask;
        while (bigger[i].index >= 0) i = (i + 1) & mask;
        bigger[i] = e;
      }
      table_.swap(bigger);
    }
    Store(out_, std::uint16_t{0xFFFF});
    Store(out_, static_cast<std::uint32_t>(chars));
    out_.append(s);
    return index;
  }
  // A name's or a type's string, its index remembered after its first use.
  void NameString(const Record& r, std::uint64_t offset) {
    if (r.nameId >= nameString_.size()) nameString_.resize(std::max<std::size_t>(r.nameId + 1, nameString_.size() * 2), -1);
    std::int32_t& index = nameString_[r.nameId];
    if (r.nameId != 0 && index >= 0) {
      Store(out_, static_cast<std::uint16_t>(index));
      return;
    }
    index = String(r.name, offset);
  }
  void TypeString(Type type, std::uint64_t offset) {
    std::int32_t& index = typeString_[static_cast<std::size_t>(type)];
    if (index >= 0) {
      Store(out_, static_cast<std::uint16_t>(index));
      return;
    }
    index = String(Info(type).name, offset);
  }

  ByteOut out_;
  std::vector<std::array<std::int16_t, kKeys>> slots_;  // by name number, then key: the slot or -1
  std::array<Owner, 255> slotOwner_;
  std::uint64_t defined_ = 0;
  std::deque<std::string> stored_;         // the strings written, in table order
  std::vector<std::string_view> strings_;  // views of them, by index
  struct Entry {
    std::uint64_t hash = 0;
    std::int32_t index = -1;  // -1: a free place
  };
  std::vector<Entry> table_ = std::vector<Entry>(1024);
  std::vector<std::int32_t> nameString_;
  std::array<std::int32_t, 12> typeString_ = [] {
    std::array<std::int32_t, 12> none;
    none.fill(-1);
    return none;
  }();
  std::vector<std::size_t> countAt_;
};

// ---- XML reader ------------------------------------------------------------------------

// A blank of XML, for a byte given as unsigned char: one look-up.
inline bool IsSpace(unsigned char c) {
  static constexpr std::array<bool, 256> kBlanks = [] {
    std::array<bool, 256> blank{};
    blank[' '] = blank['\t'] = blank['\r'] = blank['\n'] = true;
    return blank;
  }();
  return kBlanks[c];
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The XML as a window over its bytes: the whole text when it is in memory, else a
// buffer the source refills. Every token (a tag, a run of text, a comment) is read whole
// from the window; one that runs past its end keeps its bytes, the rest is read after
// them (the buffer grows for a token longer than itself), and the token is read again.
// Pointers into the window move with a refill; offsets from `p` stay.
class Input {
 public:
  explicit Input(Source& source) : source_(&source), buffer_(1 << 16) { p = end = start_ = buffer_.data(); }
  explicit Input(std::string_view whole) : p(whole.data()), end(whole.data() + whole.size()), start_(whole.data()) {}

  // The whole XML is in memory: views of the window last as long as it does.
  bool Whole() const { return source_ == nullptr; }

  const char* p;    // the next byte
  const char* end;  // the window's end

  std::uint64_t Offset(const char* at) const { return base_ + static_cast<std::uint64_t>(at - start_); }

  // More bytes after the window, those from `p` on kept; false at the end of the XML.
  // The buffer is filled as far as the source gives, so a long token is moved to its
  // start once per buffer, however small the source's pieces.
  bool Refill() {
    if (!source_ || ended_) return false;
    const auto kept = static_cast<std::size_t>(end - p);
    base_ += static_cast<std::uint64_t>(p - start_);
    if (kept > 0 && p != buffer_.data()) std::memmove(buffer_.data(), p, kept);
    if (buffer_.size() - kept < (1 << 15)) buffer_.resize(buffer_.size() * 2);
    std::size_t filled = kept;
    while (filled < buffer_.size()) {
      const std::size_t n = source_->Read(buffer_.data() + filled, buffer_.size() - filled);
      if (n == 0) {
        ended_ = true;
        break;
      }
      filled += n;
    }
    p = start_ = buffer_.data();
    end = p + filled;
    return filled > kept;
  }

 private:
  Source* source_ = nullptr;
  bool ended_ = false;      // the source has given all it has
  std::vector<char> buffer_;
  const char* start_;       // the byte at offset base_
  std::uint64_t base_ = 0;
};

struct Attribute {
  std::string_view name;
  std::string_view value;
};

// What the XML reader reports, in document order. The views are valid during the call;
// a text that is `lasting` stays valid until the reading ends.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // Returns whether the element takes its text. Where it does not, a run of blanks (the
  // line ends and indents between elements) is passed over unread; any other text is
  // still handed to Text, which refuses it.
  virtual bool Start(std::string_view name, const Attribute* attributes, std::size_t count, std::uint64_t offset) = 0;
  virtual void Text(std::string_view text, bool lasting, std::uint64_t offset) = 0;
  virtual void End(std::uint64_t offset) = 0;
};

// Bytes that end a name: blanks and the markup characters.
constexpr std::array<bool, 256> kNameStop = [] {
  std::array<bool, 256> stop{};
  for (unsigned char c : std::string_view(" \t\r\n/>=<\"'&")) stop[c] = true;
  return stop;
}();

constexpr std::array<bool, 256> kBlank = [] {
  std::array<bool, 256> blank{};
  blank[' '] = blank['\t'] = blank['\r'] = blank['\n'] = true;
  return blank;
}();

// Bytes a run of text or an attribute value cannot pass as they are: a reference, a
// carriage return (and, in a value, the other blanks, which become spaces).
constexpr std::array<bool, 256> kTextSpecial = [] {
  std::array<bool, 256> special{};
  special['&'] = special['\r'] = true;
  return special;
}();
constexpr std::array<bool, 256> kValueSpecial = [] {
  std::array<bool, 256> special{};
  special['&'] = special['\r'] = special['\n'] = special['\t'] = special['<'] = true;
  return special;
}();

// Eight bytes at a time where they can be told apart at once, else one by one.
constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
[[gnu::always_inline]] inline std::uint64_t Word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
// Whether any byte of `w` is `c`.
[[gnu::always_inline]] inline bool HasByte(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
  return ((x - kOnes) & ~x & kHighs) != 0;
}
// The first byte at or after `q` (before `end`) that ends a name: every markup
// character and blank is below '?', so eight bytes from '?' up (or past 0x7F) are passed
// at once.
[[gnu::always_inline]] inline const char* NameEnd(const char* q, const char* end) {
  while (end - q >= 8) {
    const std::uint64_t w = Word(q);
    // A high bit for each byte below '?' (digits, ':', '-', '.' among them): only those
    // are looked up.
    std::uint64_t below = ~(((w & ~kHighs) + kOnes * (0x80 - '?')) | w) & kHighs;
    while (below) {
      const char* const at = q + std::countr_zero(below) / 8;
      if (kNameStop[static_cast<unsigned char>(*at)]) return at;
      below &= below - 1;
    }
    q += 8;
  }
  for (; q < end; ++q)
    if (kNameStop[static_cast<unsigned char>(*q)]) return q;
  return q;
}
// The first '&' or carriage return at or after `q` (before `end`).
[[gnu::always_inline]] inline const char* TextSpecialAt(const char* q, const char* end) {
  for (;;) {
    while (end - q >= 8) {
      const std::uint64_t w = Word(q);
      if (HasByte(w, '&') || HasByte(w, '\r')) break;
      q += 8;
    }
    for (const char* const stop = end - q > 8 ? q + 8 : end; q < stop; ++q)
      if (kTextSpecial[static_cast<unsigned char>(*q)]) return q;
    if (q == end) return q;
  }
}

// A small, strict XML reader: elements, attributes, text with the predefined entities
// and character references (also those of control characters, which the decoder
// writes), CDATA, comments and processing instructions. Document type declarations are
// refused (no entity expansion at all). It scans the window with memchr and lookup
// tables and hands out views of it; only text that holds a reference or a carriage
// return is copied.
class XmlReader {
 public:
  XmlReader(Source& source, XmlHandler& handler) : in_(source), handler_(handler) {}
  XmlReader(std::string_view whole, XmlHandler& handler) : in_(whole), handler_(handler) {}

  void Run() {
    if (Have(1) && static_cast<unsigned char>(*in_.p) == 0xEF) {  // byte-order mark
      if (!Have(3)) Fail("file ends inside markup", in_.Offset(in_.end));
      if (in_.p[1] != '\xBB' || in_.p[2] != '\xBF') Fail("unexpected character in markup", in_.Offset(in_.p + 1));
      in_.p += 3;
    }
    for (;;) {
      if (in_.p == in_.end && !in_.Refill()) break;
      if (*in_.p == '<') Markup();
      else TextRun();
    }
    if (depth_ > 0) Fail("file ends inside <" + std::string(Open(depth_ - 1)) + ">", in_.Offset(in_.end));
    if (!rootSeen_) Fail("no root element", in_.Offset(in_.end));
  }

 private:
  static constexpr std::size_t npos = std::string_view::npos;

  [[noreturn]] void Fail(const std::string& what, std::uint64_t at) { throw FormatError(what, at); }
  std::uint64_t Offset(const char* at) const { return in_.Offset(at); }

  // At least `n` bytes in the window from p; false at the end of the XML.
  [[gnu::always_inline]] bool Have(std::size_t n) {
    return static_cast<std::size_t>(in_.end - in_.p) >= n || More(n);
  }
  bool More(std::size_t n) {
    while (static_cast<std::size_t>(in_.end - in_.p) < n)
      if (!in_.Refill()) return false;
    return true;
  }
  // The offset from p of the first `c` at or after p + from; npos at the end of the XML.
  std::size_t Find(char c, std::size_t from) {
    // Most runs are short: their first 32 bytes looked at eight at a time before memchr.
    {
      const char* at = in_.p + from;
      for (int words = 0; words < 4 && in_.end - at >= 8; ++words, at += 8) {
        const std::uint64_t x = Word(at) ^ (kOnes * static_cast<unsigned char>(c));
        // The lowest flagged byte is the first `c` (a flag above it may be false).
        if (const std::uint64_t m = (x - kOnes) & ~x & kHighs)
          return static_cast<std::size_t>(at - in_.p) + static_cast<std::size_t>(std::countr_zero(m) / 8);
      }
      from = static_cast<std::size_t>(at - in_.p);
    }
    for (;;) {
      const char* at = in_.p + from;
      if (at < in_.end)
        if (const void* found = std::memchr(at, c, static_cast<std::size_t>(in_.end - at)))
          return static_cast<std::size_t>(static_cast<const char*>(found) - in_.p);
      from = static_cast<std::size_t>(in_.end - in_.p);
      if (!in_.Refill()) return npos;
    }
  }
  // The same for a text of two or three bytes.
  std::size_t Find(std::string_view text, std::size_t from) {
    for (;;) {
      const std::string_view window(in_.p, static_cast<std::size_t>(in_.end - in_.p));
      const std::size_t found = window.find(text, from);
      if (found != npos) return found;
      from = std::max(from, window.size() >= text.size() ? window.size() - text.size() + 1 : 0);
      if (!in_.Refill()) return npos;
    }
  }

  void Markup() {
    const std::uint64_t at = Offset(in_.p);
    if (!Have(2)) Fail("a name is missing", Offset(in_.end));
    const char next = in_.p[1];
    if (next == '?') {
      const std::size_t close = Find("?>", 1);  // "<?>" is a whole one
      if (close == npos) Fail("file ends inside markup", Offset(in_.end));
      in_.p += close + 2;
    } else if (next == '!') {
      if (!Have(3)) Fail("file ends inside markup", Offset(in_.end));
      if (in_.p[2] == '-') {
        if (!Have(4)) Fail("file ends inside markup", Offset(in_.end));
        if (in_.p[3] != '-') Fail("unexpected character in markup", Offset(in_.p + 3));
        const std::size_t close = Find("-->", 4);
        if (close == npos) Fail("file ends inside markup", Offset(in_.end));
        in_.p += close + 3;
      } else if (in_.p[2] == '[') {
        if (depth_ == 0) Fail("CDATA outside the root element", at);
        constexpr std::string_view kOpen = "<![CDATA[";
        for (std::size_t i = 3; i < kOpen.size(); ++i) {
          if (!Have(i + 1)) Fail("file ends inside markup", Offset(in_.end));
          if (in_.p[i] != kOpen[i]) Fail("unexpected character in markup", Offset(in_.p + i));
        }
        const std::size_t close = Find("]]>", kOpen.size());
        if (close == npos) Fail("file ends inside CDATA", Offset(in_.end));
        const std::string_view raw(in_.p + kOpen.size(), close - kOpen.size());
        text_.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
          if (raw[i] == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            text_ += '\n';
          } else {
            text_ += raw[i];
          }
        }
        const std::uint64_t textAt = Offset(in_.p + kOpen.size());
        in_.p += close + 3;
        handler_.Text(text_, false, textAt);
      } else {
        Fail("document type declarations are not supported", at);
      }
    } else if (next == '/') {
      EndTag(at);
    } else {
      if (rootDone_ || (depth_ == 0 && rootSeen_)) Fail("a second root element", at);
      while (!StartTag(at))
        if (!in_.Refill()) Fail("file ends inside a start tag", Offset(in_.end));
    }
  }

  void EndTag(std::uint64_t at) {
    if (depth_ == 0) Fail("end tag with no open element", at);
    // Mostly the tag is the open element's name and '>' at once: compared where it lies.
    {
      const std::string_view open = Open(depth_ - 1);
      const std::size_t whole = 2 + open.size() + 1;
      if (Have(whole) && in_.p[whole - 1] == '>' && SameBytes(in_.p + 2, open.data(), open.size())) {
        in_.p += whole;
        Closed(at);
        return;
      }
    }
    const std::size_t close = Find('>', 2);
    const char* const end = close == npos ? in_.end : in_.p + close;
    const char* const first = in_.p + 2;
    const char* q = first;
    q = NameEnd(q, end);
    if (q == first) Fail("a name is missing", Offset(first));
    const std::string_view name(first, static_cast<std::size_t>(q - first));
    while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
    if (q == in_.end) Fail("file ends inside markup", Offset(q));
    if (q != end) Fail("unexpected character in markup", Offset(q));
    const std::string_view open = Open(depth_ - 1);
    if (name != open)
      Fail("end tag </" + std::string(name) + "> does not match <" + std::string(open) + ">", at);
    in_.p = end + 1;
    Closed(at);
  }

  // The innermost open element has been closed by the tag at `at`.
  void Closed(std::uint64_t at) {
    --depth_;
    handler_.End(at);
    if (depth_ == 0) rootDone_ = true;
  }

  // One start tag read from the window; false when it runs past the window's end (the
  // caller reads more and calls again).
  bool StartTag(std::uint64_t at) {
    const char* const end = in_.end;
    const char* q = in_.p + 1;
    const char* const nameStart = q;
    q = NameEnd(q, end);
    if (q == end) return false;
    if (q == nameStart) Fail("a name is missing", Offset(q));
    const std::string_view name(nameStart, static_cast<std::size_t>(q - nameStart));
    std::size_t count = 0;
    for (;;) {
      const char* const before = q;
      while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
      if (q == end) return false;
      if (*q == '>' || *q == '/') break;
      if (q == before) Fail("attributes must be separated by blanks", Offset(q));
      const char* const attributeStart = q;
      q = NameEnd(q, end);
      if (q == end) return false;
      if (q == attributeStart) Fail("a name is missing", Offset(q));
      const std::string_view attribute(attributeStart, static_cast<std::size_t>(q - attributeStart));
      for (std::size_t i = 0; i < count; ++i)
        if (attributes_[i].name == attribute)
          Fail("attribute " + std::string(attribute) + " given twice", Offset(attributeStart));
      while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
      if (q == end) return false;
      if (*q != '=') Fail("unexpected character in markup", Offset(q));
      ++q;
      while (q < end && IsSpace(static_cast<unsigned char>(*q))) ++q;
      if (q == end) return false;
      const char quote = *q++;
      if (quote != '"' && quote != '\'') Fail("attribute value without quotes", Offset(q));
      const char* const valueStart = q;
      const void* const closing = std::memchr(q, quote, static_cast<std::size_t>(end - q));
      if (!closing) return false;
      const char* const valueEnd = static_cast<const char*>(closing);
      if (attributes_.size() <= count) {
        attributes_.emplace_back();
        values_.emplace_back();
      }
      Attribute& a = attributes_[count];
      a.name = attribute;
      a.value = Value(valueStart, valueEnd, values_[count]);
      q = valueEnd + 1;
      ++count;
    }
    const bool empty = *q == '/';
    if (empty && ++q == end) return false;
    if (*q != '>') Fail("unexpected character in markup", Offset(q));
    in_.p = q + 1;
    rootSeen_ = true;
    const bool takesText = handler_.Start(name, attributes_.data(), count, at);
    if (empty) {
      handler_.End(at);
    } else {
      if (depth_ == open_.size()) {
        open_.emplace_back();
        copies_.emplace_back();
        takesText_.emplace_back();
        // The copies may have moved: the names of those open are looked up again.
        if (!in_.Whole())
          for (std::size_t d = 0; d < depth_; ++d) open_[d] = copies_[d];
      }
      takesText_[depth_] = takesText;
      if (in_.Whole()) {
        open_[depth_] = name;
      } else {
        copies_[depth_].assign(name);
        open_[depth_] = copies_[depth_];
      }
      ++depth_;
    }
    return true;
  }

  // An attribute value: as it stands, or with its references decoded and its blanks
  // made spaces (a CR LF one space) in `scratch`.
  std::string_view Value(const char* first, const char* last, std::string& scratch) {
    const char* q = first;
    // Eight bytes at a time while none is below '\'' (a blank, '&' and a few more) or '<'.
    while (last - q >= 8) {
      const std::uint64_t w = Word(q);
      const std::uint64_t low = ~(((w & ~kHighs) + kOnes * (0x80 - '\'')) | w) & kHighs;
      if (low || HasByte(w, '<')) break;
      q += 8;
    }
    while (q < last && !kValueSpecial[static_cast<unsigned char>(*q)]) ++q;
    if (q == last) return {first, static_cast<std::size_t>(last - first)};
    scratch.assign(first, q);
    while (q < last) {
      const char c = *q;
      if (c == '<') Fail("'<' inside an attribute value", Offset(q));
      if (c == '&') {
        q = Reference(q, last, scratch);
        continue;
      }
      ++q;
      if (c == '\r' && q < last && *q == '\n') ++q;
      scratch += IsSpace(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    return scratch;
  }

  // Text up to the next '<', references decoded, line ends made LF.
  void TextRun() {
    if (depth_ == 0 || !takesText_[depth_ - 1]) {
      // Mostly the blanks between elements: passed over up to the next '<' where they
      // lie, with no search for it first.
      const char* q = in_.p;
      while (q < in_.end && kBlank[static_cast<unsigned char>(*q)]) ++q;
      if (q < in_.end ? *q == '<' : in_.Whole()) {
        in_.p = q;
        return;
      }
    }
    const std::uint64_t at = Offset(in_.p);
    std::size_t length = Find('<', 0);
    if (length == npos) length = static_cast<std::size_t>(in_.end - in_.p);
    const char* const first = in_.p;
    const char* const last = first + length;
    const char* q = first;
    if (depth_ == 0 || !takesText_[depth_ - 1]) {
      // Blanks where no text is kept (between elements, outside the root) are passed over.
      while (q < last && kBlank[static_cast<unsigned char>(*q)]) ++q;
      if (q == last) {
        in_.p = last;
        return;
      }
      q = first;
    }
    q = TextSpecialAt(q, last);
    std::string_view text(first, length);
    const bool lasting = q == last && in_.Whole();
    if (q != last) {
      text_.assign(first, q);
      while (q < last) {
        if (*q == '&') {
          q = Reference(q, last, text_);
        } else if (*q == '\r') {
          ++q;
          if (q < last && *q == '\n') ++q;
          text_ += '\n';
        }
        const char* const plain = q;
        q = TextSpecialAt(q, last);
        text_.append(plain, q);
      }
      text = text_;
    }
    in_.p = last;
    if (depth_ == 0) {
      for (char t : text)
        if (!IsSpace(static_cast<unsigned char>(t))) Fail("text outside the root element", at);
    } else {
      handler_.Text(text, lasting, at);
    }
  }

  // The reference starting at `amp` (before `last`) appended to `out`; the byte after it.
  const char* Reference(const char* amp, const char* last, std::string& out) {
    const char* semi = amp + 1;
    while (semi < last && *semi != ';' && semi - amp <= 12) ++semi;
    if (semi == last || *semi != ';') Fail("bad entity reference", Offset(amp));
    const std::string_view ref(amp + 1, static_cast<std::size_t>(semi - amp - 1));
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const char* from = ref.data() + (hex ? 2 : 1);
      const char* const to = ref.data() + ref.size();
      std::uint32_t cp = 0;
      const auto r = std::from_chars(from, to, cp, hex ? 16 : 10);
      if (from == to || r.ec != std::errc() || r.ptr != to || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        Fail("bad character reference", Offset(amp));
      AppendUtf8(out, cp);
    } else {
      Fail("unknown entity &" + std::string(ref) + ";", Offset(amp));
    }
    return semi + 1;
  }

  // The name of the open element at `depth`.
  std::string_view Open(std::size_t depth) const { return open_[depth]; }

  Input in_;
  XmlHandler& handler_;
  // The open elements' names (the first depth_): where they lie in the XML when it is
  // all in memory, else in a copy kept per depth.
  std::vector<std::string_view> open_;
  std::vector<std::string> copies_;
  std::vector<char> takesText_;  // whether each takes its text
  std::size_t depth_ = 0;
  std::vector<Attribute> attributes_;
  // Attribute values that needed decoding, each in a place of its own that a later one
  // never moves: the values of a tag taken so far point into them.
  std::deque<std::string> values_;
  std::string text_;
  bool rootSeen_ = false;
  bool rootDone_ = false;
};

// Takes nothing from a document: the reader alone checks its form.
class NoHandler : public XmlHandler {
 public:
  bool Start(std::string_view, const Attribute*, std::size_t, std::uint64_t) override { return false; }
  void Text(std::string_view, bool, std::uint64_t) override {}
  void End(std::uint64_t) override {}
};

// ---- XML → records ---------------------------------------------------------------------

// Receives the records an XML document stands for.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Put(const Record& r, std::uint64_t offset) = 0;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && IsSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Plain decimals ("-12.5", "0.9657443") whose digits fit a double exactly and with at
// most 22 decimals are one exact integer divided by an exact power of ten: the division
// rounds once, to the same double the full parse gives.
bool ParseSimpleDecimal(std::string_view s, double& v) {
  static constexpr double kExact10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::size_t i = 0;
  const bool minus = !s.empty() && s[0] == '-';
  if (minus) ++i;
  std::uint64_t m = 0;
  int digits = 0, decimals = 0;
  const std::size_t wholeStart = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) m = m * 10 + static_cast<unsigned>(s[i] - '0');
  if (i == wholeStart || digits > 19) return false;
  if (i < s.size()) {
    if (s[i] != '.') return false;
    const std::size_t fractionStart = ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) m = m * 10 + static_cast<unsigned>(s[i] - '0');
    decimals = static_cast<int>(i - fractionStart);
    if (decimals == 0 || i != s.size() || digits > 19 || decimals > 22) return false;
  }
  if (m > (std::uint64_t{1} << 53)) return false;
  const double magnitude = static_cast<double>(m) / kExact10[decimals];
  v = minus ? -magnitude : magnitude;
  return true;
}

bool ParseDouble(std::string_view s, double& v) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (ParseSimpleDecimal(s, v)) return true;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

template <typename T>
bool ParseInteger(std::string_view s, T& v) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// An element name of the XML, read once: its binary form, whether the format keeps it,
// and its number, under which the writer keeps its definitions.
struct ElementName {
  std::string xml, binary;
  std::uint32_t id = 0;
  std::uint32_t hash = 0;
  bool nil = false, blob = false, keeps = false;
};

class ElementNames {
 public:
  [[gnu::always_inline]] const ElementName& Of(std::string_view xml) {
    const auto hash = static_cast<std::uint32_t>(HashBytes(xml));
    for (std::size_t at = hash & (table_.size() - 1);; at = (at + 1) & (table_.size() - 1)) {
      const ElementName* const e = table_[at];
      if (!e) break;
      if (e->hash == hash && Same(e->xml, xml)) return *e;
    }
    return Add(xml, hash);
  }

 private:
  // A name met for the first time.
  [[gnu::noinline]] const ElementName& Add(std::string_view xml, std::uint32_t hash) {
    std::size_t mask = table_.size() - 1;
    std::size_t at = hash & mask;
    for (; table_[at]; at = (at + 1) & mask)
      if (table_[at]->hash == hash && Same(table_[at]->xml, xml)) return *table_[at];
    ElementName& n = names_.emplace_back();
    n.hash = hash;
    n.xml.assign(xml);
    n.id = static_cast<std::uint32_t>(names_.size());
    n.nil = xml == "d:nil";
    n.blob = xml == "d:blob";
    if (!n.nil && !n.blob && xml != "e") {
      for (char c : xml) {
        if (c == '-') n.binary += "::";
        else n.binary += c;
      }
    }
    // Only names that come back from the binary as written are accepted.
    n.keeps = n.nil || n.blob || KeepsInXml(n.binary);
    table_[at] = &n;
    if (names_.size() * 2 > table_.size()) {  // kept at most half full
      std::vector<ElementName*> bigger(table_.size() * 2);
      mask = bigger.size() - 1;
      for (ElementName* e : table_) {
        if (!e) continue;
        std::size_t i = e->hash & mask;
        while (bigger[i]) i = (i + 1) & mask;
        bigger[i] = e;
      }
      table_.swap(bigger);
    }
    return n;
  }

  // An open-addressed table of the names met, by a hash of their bytes.
  std::deque<ElementName> names_;  // never moved: the table points at them
  std::vector<ElementName*> table_ = std::vector<ElementName*>(256);
};

class XmlToRecords : public XmlHandler {
 public:
  explicit XmlToRecords(RecordSink& sink) : sink_(sink) {}

  bool Start(std::string_view xmlName, const Attribute* attributes, std::size_t count, std::uint64_t at) override {
    if (depth_ > 0) {
      Frame& parent = frames_[depth_ - 1];
      if (parent.kind != 'P') Fail("an element inside a value element", at);
      ++parent.children;
    }
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& f = frames_[depth_++];
    f.at = at;
    f.children = 0;
    f.text.clear();
    f.textView = {};
    f.hasText = f.ownsText = false;
    f.type = Type::kNone;
    f.hasAlt = f.altGood = false;
    f.declaredSize = 0;
    f.hasDeclaredSize = false;
    const ElementName& name = names_.Of(xmlName);
    f.name = &name;
    if (!name.keeps)
      Fail("element name \"" + std::string(xmlName) + "\" cannot be kept in the binary format", at);
    // The format keeps the converter's own attributes (d:...) and namespace declarations
    // only: any other attribute would be lost without a word. The ones it reads are
    // picked out in the same pass.
    const std::string_view *type = nullptr, *elements = nullptr, *elementType = nullptr, *alt = nullptr,
                           *size = nullptr, *idText = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view n = attributes[i].name;
      if (n.starts_with("d:")) {
        const std::string_view own = n.substr(2);
        const std::string_view* value = &attributes[i].value;
        if (own == "type") type = value;
        else if (own == "id") idText = value;
        else if (own == "alt_encoding") alt = value;
        else if (own == "numElements") elements = value;
        else if (own == "elementType") elementType = value;
        else if (own == "size") size = value;
        continue;
      }
      if (n == "xmlns" || n.starts_with("xmlns:")) continue;
      Fail("the attribute \"" + std::string(n) + "\" of element <" + std::string(xmlName) +
               "> cannot be kept in the binary format",
           at);
    }
    if (name.nil) {
      f.kind = 'N';
    } else if (name.blob) {
      f.kind = 'B';
      if (size) {
        if (!ParseInteger(*size, f.declaredSize)) Fail("bad d:size", at);
        f.hasDeclaredSize = true;
      }
    } else if (elements) {
      f.kind = 'A';
      f.type = elementType ? TypeNamed(*elementType) : Type::kNone;
      if (f.type == Type::kNone) Fail("a vector with a missing or unknown d:elementType", at);
      if (!ParseInteger(*elements, f.declaredSize)) Fail("bad d:numElements", at);
    } else if (type && *type == "ref") {
      f.kind = 'R';
    } else if (type) {
      f.kind = 'V';
      f.type = TypeNamed(*type);
      if (f.type == Type::kNone) Fail("unknown d:type \"" + std::string(*type) + "\"", at);
      if (alt) {
        // Read now, while the attribute is at hand; a bad one is refused at the value.
        f.hasAlt = true;
        f.altGood = ReadAlt(*alt, f.altBits);
      }
    } else {
      f.kind = 'P';
    }
    if (depth_ == 1 && f.kind != 'P') Fail("the root element cannot be a value", at);
    if (f.kind == 'P') {
      std::int32_t id = 0;
      if (idText && !ParseInteger(*idText, id)) Fail("bad d:id", at);
      Record& r = record_;
      Reset(r);
      r.kind = 'P';
      r.name = name.binary;
      r.nameId = name.id;
      r.id = id;
      sink_.Put(r, at);
    }
    return f.kind != 'P' && f.kind != 'N';
  }

  void Text(std::string_view text, bool lasting, std::uint64_t at) override {
    Frame& f = frames_[depth_ - 1];
    if (f.kind == 'P' || f.kind == 'N') {
      for (char c : text)
        if (!IsSpace(static_cast<unsigned char>(c)))
          Fail(f.kind == 'N' ? "text inside d:nil" : "text in an element that has no d:type", at);
      return;
    }
    // A value's one piece of text is taken where it lies when it lasts; pieces are
    // joined in the frame's own text.
    if (!f.hasText && lasting) {
      f.textView = text;
      f.hasText = true;
      return;
    }
    if (f.hasText && !f.ownsText) f.text.assign(f.textView);
    f.text.append(text);
    f.hasText = f.ownsText = true;
  }

  void End(std::uint64_t) override {
    Frame& f = frames_[depth_ - 1];
    const std::string_view text = f.ownsText ? std::string_view(f.text) : f.textView;
    Record& r = record_;
    Reset(r);
    r.kind = f.kind == 'P' ? 'p' : f.kind;
    if (f.kind != 'N' && f.kind != 'B') {
      r.name = f.name->binary;
      r.nameId = f.name->id;
    }
    r.type = f.type;
    const std::uint64_t at = f.at;
    switch (f.kind) {
      case 'P':
        r.count = f.children;
        break;
      case 'V':
        if (r.type == Type::kString) {
          r.strings.push_back(text);
        } else {
          bytes_.clear();
          ValueBytes(f, text, false, at);
          r.bytes = bytes_.View();
        }
        break;
      case 'A': {
        bytes_.clear();
        items_.clear();
        for (const char *q = text.data(), *const last = q + text.size();;) {
          while (q < last && kBlank[static_cast<unsigned char>(*q)]) ++q;
          if (q == last) break;
          const char* const item = q;
          while (q < last && !kBlank[static_cast<unsigned char>(*q)]) ++q;
          items_.emplace_back(item, static_cast<std::size_t>(q - item));
        }
        if (items_.size() > 255) Fail("a vector of more than 255 elements", at);
        if (items_.size() != f.declaredSize) Fail("d:numElements does not match the items", at);
        r.count = static_cast<std::uint32_t>(items_.size());
        if (r.type == Type::kString) {
          r.strings = items_;
        } else {
          for (std::string_view item : items_) ValueBytes(f, item, true, at);
          r.bytes = bytes_.View();
        }
        break;
      }
      case 'R': {
        std::int32_t id = 0;
        if (!ParseInteger(text, id)) Fail("bad reference value", at);
        r.id = id;
        break;
      }
      case 'B': {
        bytes_.clear();
        int high = -1;
        for (char c : text) {
          if (IsSpace(static_cast<unsigned char>(c))) continue;
          int v;
          if (c >= '0' && c <= '9') v = c - '0';
          else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
          else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
          else Fail("a blob holds a character that is not a hex digit", at);
          if (high < 0) {
            high = v;
          } else {
            bytes_ += static_cast<char>(high * 16 + v);
            high = -1;
          }
        }
        if (high >= 0) Fail("a blob with an odd number of hex digits", at);
        if (f.hasDeclaredSize && f.declaredSize != bytes_.size())
          Fail("d:size does not match the blob", at);
        r.bytes = bytes_.View();
        break;
      }
      default:
        break;
    }
    sink_.Put(r, at);
    --depth_;
  }

 private:
  struct Frame {
    char kind = 'P';
    const ElementName* name = nullptr;
    Type type = Type::kNone;
    std::uint32_t children = 0;
    std::string text;           // the text, when it was copied (ownsText)
    std::string_view textView;  // else where it lies
    bool hasText = false, ownsText = false;
    std::uint64_t altBits = 0;  // d:alt_encoding read
    bool hasAlt = false, altGood = false;
    std::uint64_t declaredSize = 0;
    bool hasDeclaredSize = false;
    std::uint64_t at = 0;
  };

  [[noreturn]] static void Fail(const std::string& what, std::uint64_t at) {
    throw FormatError(what, at);
  }

  static void Reset(Record& r) {
    r.kind = 0;
    r.name = {};
    r.nameId = 0;
    r.type = Type::kNone;
    r.id = 0;
    r.count = 0;
    r.bytes = {};
    r.strings.clear();
  }

  template <typename T>
  void Integer(std::string_view text, std::uint64_t at) {
    T v;
    if (!ParseInteger(text, v)) Fail("\"" + std::string(Trim(text)) + "\" is not a valid " +
                                     std::string(Info(frames_[depth_ - 1].type).name), at);
    Store(bytes_, v);
  }

  // Appends the payload of one value of the frame's type written as `text`.
  void ValueBytes(const Frame& f, std::string_view text, bool inVector, std::uint64_t at) {
    switch (f.type) {
      case Type::kBool: {
        const std::string_view t = Trim(text);
        if (t == "0" || t == "false") bytes_ += '\0';
        else if (t == "1" || t == "true") bytes_ += '\1';
        else Fail("\"" + std::string(t) + "\" is not a valid bool", at);
        break;
      }
      case Type::kInt8: Integer<std::int8_t>(text, at); break;
      case Type::kUInt8: Integer<std::uint8_t>(text, at); break;
      case Type::kInt16: Integer<std::int16_t>(text, at); break;
      case Type::kUInt16: Integer<std::uint16_t>(text, at); break;
      case Type::kInt32: Integer<std::int32_t>(text, at); break;
      case Type::kUInt32: Integer<std::uint32_t>(text, at); break;
      case Type::kInt64: Integer<std::int64_t>(text, at); break;
      case Type::kUInt64: Integer<std::uint64_t>(text, at); break;
      case Type::kFloat32:
      case Type::kFloat64: {
        double fromText = 0;
        bool textOk = false, textRead = false;
        bool useAlt = false;
        double fromAlt = 0;
        if (!inVector && f.hasAlt) {
          if (!f.altGood) Fail("d:alt_encoding must be 16 hex digits", at);
          std::memcpy(&fromAlt, &f.altBits, sizeof fromAlt);
          // The exact value is in d:alt_encoding, the text is rounded to six digits. When
          // the text no longer says what the encoding says, the text was edited: it wins.
          // Most texts are the encoding's own six digits, told by comparing the text.
          shown_.clear();
          AppendShortFloat(shown_, fromAlt);
          const std::string_view trimmed = Trim(text);
          if (trimmed == shown_) {
            useAlt = true;
          } else {
            textOk = ParseDouble(text, fromText);
            textRead = true;
            if (!textOk) {
              useAlt = trimmed.empty();
            } else {
              double shownValue = 0;
              ParseDouble(shown_, shownValue);
              useAlt = (std::isnan(shownValue) && std::isnan(fromText)) || shownValue == fromText;
            }
          }
        }
        if (!useAlt && !textRead) textOk = ParseDouble(text, fromText);
        double v = fromText;
        if (useAlt) v = fromAlt;
        else if (!textOk) Fail("\"" + std::string(Trim(text)) + "\" is not a valid number", at);
        if (f.type == Type::kFloat32) {
          // A finite number that single precision cannot hold (it would round to an
          // infinity: half a step past the largest float) has no float to become.
          constexpr double kPastLargestFloat = 0x1p128 - 0x1p103;
          if (std::isfinite(v) && std::fabs(v) >= kPastLargestFloat)
            Fail("\"" + std::string(Trim(text)) + "\" is too large for sFloat32", at);
          Store(bytes_, static_cast<float>(v));
        } else {
          Store(bytes_, v);
        }
        break;
      }
      default:
        break;
    }
  }

  static int HexDigit(char c) {
    static constexpr std::array<signed char, 256> kDigit = [] {
      std::array<signed char, 256> digit{};
      digit.fill(-1);
      for (int i = 0; i < 10; ++i) digit['0' + i] = static_cast<signed char>(i);
      for (int i = 0; i < 6; ++i) digit['A' + i] = digit['a' + i] = static_cast<signed char>(10 + i);
      return digit;
    }();
    return kDigit[static_cast<unsigned char>(c)];
  }

  // The 16 hex digits of a double's bytes, least significant byte first.
  static bool ReadAlt(std::string_view text, std::uint64_t& bits) {
    const std::string_view alt = Trim(text);
    if (alt.size() != 16) return false;
    bits = 0;
    int bad = 0;
    for (std::size_t i = 0; i < 16; i += 2) {
      const int high = HexDigit(alt[i]), low = HexDigit(alt[i + 1]);
      bad |= high | low;
      bits |= static_cast<std::uint64_t>((high << 4 | low) & 0xFF) << (4 * i);
    }
    return bad >= 0;
  }

  RecordSink& sink_;
  ElementNames names_;
  std::vector<Frame> frames_;  // the open elements: the first depth_
  std::size_t depth_ = 0;
  Record record_;
  ByteOut bytes_;
  std::string shown_;
  std::vector<std::string_view> items_;
};

class WriterSink : public RecordSink {
 public:
  void Put(const Record& r, std::uint64_t offset) override { writer.Put(r, offset); }
  BinaryWriter writer;
};

// Compares each record of the XML with the next record read from the binary. The binary
// may be complete (a file written earlier) or still growing, one record behind its
// writer (Follow before each Put): an element's child count is read where the close
// finds it, after its writer has filled it in.
class CompareSink : public RecordSink {
 public:
  explicit CompareSink(std::string_view binary) : reader_(binary), binary_(binary) {}

  void Follow(std::string_view binary) {
    binary_ = binary;
    reader_.Follow(binary);
  }

  void Put(const Record& want, std::uint64_t) override {
    Record& got = got_;
    do {
      if (!reader_.Next(got)) throw FormatError("binary ends before the XML does", reader_.offset());
    } while (got.kind == 'C');
    if (want.kind == 'p') {
      if (open_.empty() || Load<std::uint32_t>(binary_.data() + open_.back().count) != want.count)
        throw FormatError("child count differs from the XML", open_.empty() ? reader_.offset() : open_.back().record);
      open_.pop_back();
    }
    const bool same = got.kind == want.kind && got.name == want.name && got.type == want.type &&
                      got.id == want.id && got.bytes == want.bytes &&
                      got.strings == want.strings && (want.kind != 'A' || got.count == want.count);
    if (!same) throw FormatError("record differs from the XML", reader_.offset());
    if (got.kind == 'P') open_.push_back({reader_.offset(), reader_.end() - 4});
  }

  void Finish() {
    Record& got = got_;
    while (reader_.Next(got))
      if (got.kind != 'C') throw FormatError("binary holds more than the XML", reader_.offset());
  }

  // The binary starts with the control records kept for it.
  void ExpectKept(const Kept& kept) {
    Record& got = got_;
    for (std::size_t at = 0; at < kept.control.size(); at += kControlSize)
      if (!reader_.Next(got) || got.kind != 'C' || got.bytes != std::string_view(kept.control).substr(at, kControlSize))
        throw FormatError("control record differs from the one kept", reader_.offset());
  }

 private:
  BinaryReader reader_;
  std::string_view binary_;
  Record got_;
  // The open elements: where each starts and where its child count is.
  struct Open {
    std::uint64_t record;
    std::size_t count;
  };
  std::vector<Open> open_;
};

// A record read back from a binary just written differs from the XML it was written from.
class ReadBackError : public FormatError {
 public:
  using FormatError::FormatError;
};

// Writes the binary and reads each record back from the bytes just written, comparing it
// with the record the XML gave: the check of a save in the same pass over the XML.
class WriteAndReadBackSink : public RecordSink {
 public:
  WriteAndReadBackSink() : check_(writer.View()) {}

  void PutKept(const Kept& kept) {
    writer.PutKept(kept);
    check_.Follow(writer.View());
    try {
      check_.ExpectKept(kept);
    } catch (const FormatError& e) {
      throw ReadBackError(e.reason(), e.offset());
    }
  }

  void Put(const Record& r, std::uint64_t offset) override {
    writer.Put(r, offset);
    check_.Follow(writer.View());
    try {
      check_.Put(r, offset);
    } catch (const FormatError& e) {
      throw ReadBackError(e.reason(), e.offset());
    }
  }

  void Finish() {
    check_.Follow(writer.View());
    try {
      check_.Finish();
    } catch (const FormatError& e) {
      throw ReadBackError(e.reason(), e.offset());
    }
  }

  BinaryWriter writer;

 private:
  CompareSink check_;
};

class StringSink : public Sink {
 public:
  explicit StringSink(std::string& s) : s_(s) {}
  void Write(std::string_view bytes) override { s_.append(bytes); }

 private:
  std::string& s_;
};

class FileSource : public Source {
 public:
  explicit FileSource(std::ifstream& in) : in_(in) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    in_.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::ifstream& in_;
};

class FileSink : public Sink {
 public:
  explicit FileSink(std::ofstream& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::ofstream& out_;
};

// The whole file in one allocation of its size, read straight into it.
bool ReadWhole(const fs::path& p, std::string& out, std::string* error) {
  std::ifstream in(p, std::ios::binary);
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  if (!in || ec) {
    if (error) *error = p.string() + ": cannot be read";
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    if (error) *error = p.string() + ": cannot be read";
    return false;
  }
  if (out.size() == size) {  // a file that grew while it was read: the rest too
    char more[1 << 12];
    while (in.read(more, sizeof more) || in.gcount() > 0) out.append(more, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
      if (error) *error = p.string() + ": cannot be read";
      return false;
    }
  }
  return true;
}

std::string Describe(const fs::path& p, const FormatError& e) {
  return p.string() + ": byte " + std::to_string(e.offset()) + ": " + e.reason();
}

}  // namespace

FormatError::FormatError(const std::string& what, std::uint64_t offset)
    : std::runtime_error("byte " + std::to_string(offset) + ": " + what), reason_(what), offset_(offset) {}

bool IsBinary(std::string_view bytes) { return bytes.substr(0, 4) == kMagic.substr(0, 4); }

void DecodeTo(std::string_view binary, Sink& xml, Kept* kept) {
  BinaryReader reader(binary);
  XmlWriter writer(xml);
  Record r;
  // The control records before the root are kept aside: the XML has no place for them.
  std::string control;
  while (reader.Next(r)) {
    if (r.kind != 'C') {
      writer.Put(r, reader.offset());
      break;
    }
    control.append(r.bytes);
  }
  while (reader.Next(r)) writer.Put(r, reader.offset());
  writer.Finish();
  if (kept) kept->control = std::move(control);
}

std::string Decode(std::string_view binary, Kept* kept) {
  std::string out;
  // Room for the whole XML at once (mostly 8 to 12 times the binary, up to about 18 for a
  // file of plain values): a text that grows is copied each time and touches its pages
  // twice over, while room never written to takes no memory.
  try {
    out.reserve(binary.size() * 20 + 4096);
  } catch (const std::bad_alloc&) {
    out.reserve(binary.size() * 4);
  }
  StringSink sink(out);
  DecodeTo(binary, sink, kept);
  return out;
}

std::string EncodeFrom(Source& xml, const Kept& kept) {
  WriterSink sink;
  sink.writer.PutKept(kept);
  XmlToRecords handler(sink);
  XmlReader reader(xml, handler);
  reader.Run();
  return sink.writer.Take();
}

std::string Encode(std::string_view xml, const Kept& kept) {
  WriterSink sink;
  sink.writer.Reserve(xml.size() / 6 + 64);  // a binary is mostly an eighth of its XML
  sink.writer.PutKept(kept);
  XmlToRecords handler(sink);
  XmlReader reader(xml, handler);  // read where it lies
  reader.Run();
  return sink.writer.Take();
}

std::string EncodeCheckedFrom(Source& xml, const Kept& kept) {
  WriteAndReadBackSink sink;
  sink.PutKept(kept);
  XmlToRecords handler(sink);
  XmlReader reader(xml, handler);
  reader.Run();
  sink.Finish();
  return sink.writer.Take();
}

std::string EncodeChecked(std::string_view xml, const Kept& kept) {
  WriteAndReadBackSink sink;
  sink.PutKept(kept);
  XmlToRecords handler(sink);
  XmlReader reader(xml, handler);  // read where it lies
  reader.Run();
  sink.Finish();
  return sink.writer.Take();
}

bool IsWellFormed(Source& xml) {
  NoHandler handler;
  XmlReader reader(xml, handler);
  try {
    reader.Run();
  } catch (const FormatError&) {
    return false;
  }
  return true;
}

bool IsWellFormedXml(std::string_view xml) {
  NoHandler handler;
  XmlReader reader(xml, handler);
  try {
    reader.Run();
  } catch (const FormatError&) {
    return false;
  }
  return true;
}

bool IsWellFormedXmlFile(const fs::path& xml) {
  std::ifstream in(xml, std::ios::binary);
  if (!in) return false;
  FileSource source(in);
  return IsWellFormed(source) && !in.bad();
}

void VerifyAgainst(Source& xml, std::string_view binary) {
  CompareSink sink(binary);
  XmlToRecords handler(sink);
  XmlReader reader(xml, handler);
  reader.Run();
  sink.Finish();
}

namespace {

// Decodes `bytes` (read from `source`, which errors name) into the file `xml`.
bool DecodeBytesToFile(std::string_view bytes, const fs::path& source, const fs::path& xml, std::string* error,
                       Kept* kept = nullptr) {
  std::ofstream out(xml, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = xml.string() + ": cannot be written";
    return false;
  }
  std::string message;
  try {
    FileSink sink(out);
    DecodeTo(bytes, sink, kept);
    out.close();
    if (!out) message = xml.string() + ": cannot be written";
  } catch (const FormatError& e) {
    message = Describe(source, e);
  }
  if (message.empty()) return true;
  out.close();
  std::error_code ec;
  fs::remove(xml, ec);
  if (error) *error = message;
  return false;
}

}  // namespace

bool DecodeFile(const fs::path& binary, const fs::path& xml, std::string* error, Kept* kept) {
  std::string bytes;
  if (!ReadWhole(binary, bytes, error)) return false;
  return DecodeBytesToFile(bytes, binary, xml, error, kept);
}

namespace {

// The XML file streamed through the encoder (with the read-back check or without); the
// binary is written straight out in one piece.
bool EncodeFileWith(const fs::path& xml, const fs::path& binary, bool readBack, const Kept& kept, std::string* error) {
  std::ifstream in(xml, std::ios::binary);
  if (!in) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  std::string bytes;
  try {
    FileSource source(in);
    bytes = readBack ? EncodeCheckedFrom(source, kept) : EncodeFrom(source, kept);
  } catch (const ReadBackError& e) {
    if (error) *error = Describe(binary, e);
    return false;
  } catch (const FormatError& e) {
    if (error) *error = Describe(xml, e);
    return false;
  }
  if (in.bad()) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  std::ofstream out(binary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::error_code ec;
    fs::remove(binary, ec);
    if (error) *error = binary.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool EncodeFile(const fs::path& xml, const fs::path& binary, std::string* error, const Kept& kept) {
  return EncodeFileWith(xml, binary, false, kept, error);
}

bool EncodeCheckedFile(const fs::path& xml, const fs::path& binary, std::string* error, const Kept& kept) {
  return EncodeFileWith(xml, binary, true, kept, error);
}

bool LayOutFile(const fs::path& xml, const fs::path& out, std::string* error) {
  std::ifstream in(xml, std::ios::binary);
  if (!in) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  std::string binary;
  try {
    FileSource source(in);
    binary = EncodeFrom(source);
  } catch (const FormatError& e) {
    if (error) *error = Describe(xml, e);
    return false;
  }
  if (in.bad()) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  return DecodeBytesToFile(binary, xml, out, error);
}

}  // namespace serz
