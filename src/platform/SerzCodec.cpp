#include "platform/SerzCodec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <type_traits>
#include <unordered_map>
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
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i].name == name) return static_cast<Type>(i);
  return Type::kNone;
}

bool IsFloat(Type t) { return t == Type::kFloat32 || t == Type::kFloat64; }

// ---- records ---------------------------------------------------------------------------

// One record as both sides see it. Views point into the binary, the string table or the
// XML reader's own storage and stay valid until the next record.
struct Record {
  char kind = 0;  // 'P' open, 'p' close, 'V' value, 'A' vector, 'N' nil, 'R' reference,
                  // 'B' blob, 'C' control
  std::string_view name;  // binary form ("::" kept, may be empty)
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

template <typename T>
void Store(std::string& out, T v) {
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

// ---- binary reader ---------------------------------------------------------------------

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
        r.bytes = std::string_view(Take(5), 5);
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

class BinaryWriter {
 public:
  BinaryWriter() { out_.assign(kMagic); }

  // `offset` is the XML position the record came from, for errors.
  void Put(const Record& r, std::uint64_t offset) {
    key_.clear();
    key_ += r.kind;
    const bool named = r.kind == 'p' || r.kind == 'P' || r.kind == 'R' || r.kind == 'V' || r.kind == 'A';
    if (named) {
      key_.append(r.name);
      if (r.kind == 'V' || r.kind == 'A') {
        key_ += '\0';
        key_ += Info(r.type).name;
      }
    }
    const auto found = slotOf_.find(key_);
    if (found != slotOf_.end()) {
      out_ += static_cast<char>(found->second);
    } else {
      const int slot = static_cast<int>(defined_ % 255);
      ++defined_;
      if (!slotKey_[slot].empty()) slotOf_.erase(slotKey_[slot]);
      slotKey_[slot] = key_;
      slotOf_.emplace(key_, slot);
      out_ += '\xFF';
      out_ += r.kind;
      if (named) {
        String(r.name, offset);
        if (r.kind == 'V' || r.kind == 'A') String(Info(r.type).name, offset);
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

  std::string Take() { return std::move(out_); }
  std::string_view View() const { return out_; }

 private:
  void String(std::string_view s, std::uint64_t offset) {
    const auto found = index_.find(std::string(s));
    if (found != index_.end()) {
      Store(out_, found->second);
      return;
    }
    const std::int64_t chars = CountUtf8(s);
    if (chars < 0) throw FormatError("text is not valid UTF-8", offset);
    if (index_.size() >= 0xFFFF) throw FormatError("more than 65,535 different strings", offset);
    index_.emplace(std::string(s), static_cast<std::uint16_t>(index_.size()));
    Store(out_, std::uint16_t{0xFFFF});
    Store(out_, static_cast<std::uint32_t>(chars));
    out_.append(s);
  }

  std::string out_;
  std::string key_;
  std::unordered_map<std::string, int> slotOf_;
  std::array<std::string, 255> slotKey_;
  std::uint64_t defined_ = 0;
  std::unordered_map<std::string, std::uint16_t> index_;
  std::vector<std::size_t> countAt_;
};

// ---- XML reader ------------------------------------------------------------------------

// A buffered character source with the byte offset of every character.
class Input {
 public:
  explicit Input(Source& source) : source_(source), buffer_(1 << 16) {
    p_ = end_ = buffer_.data();
  }

  int Peek() {
    if (p_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(*p_);
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) ++p_;
    return c;
  }
  std::uint64_t Offset() const { return base_ + static_cast<std::uint64_t>(p_ - buffer_.data()); }

 private:
  bool Refill() {
    base_ += static_cast<std::uint64_t>(end_ - buffer_.data());
    const std::size_t n = source_.Read(buffer_.data(), buffer_.size());
    p_ = buffer_.data();
    end_ = p_ + n;
    return n > 0;
  }

  Source& source_;
  std::vector<char> buffer_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t base_ = 0;
};

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

struct Attribute {
  std::string name;
  std::string value;
};

// What the XML reader reports, in document order.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(const std::string& name, const std::vector<Attribute>& attributes,
                     std::size_t count, std::uint64_t offset) = 0;
  virtual void Text(std::string_view text, std::uint64_t offset) = 0;
  virtual void End(std::uint64_t offset) = 0;
};

// A small, strict, streaming XML reader: elements, attributes, text with the predefined
// entities and character references (also those of control characters, which the
// decoder writes), CDATA, comments and processing instructions. Document type
// declarations are refused (no entity expansion at all).
class XmlReader {
 public:
  XmlReader(Source& source, XmlHandler& handler) : in_(source), handler_(handler) {}

  void Run() {
    if (in_.Peek() == 0xEF) {  // byte-order mark
      Expect(0xEF);
      Expect(0xBB);
      Expect(0xBF);
    }
    bool rootDone = false;
    for (;;) {
      const int c = in_.Peek();
      if (c < 0) break;
      if (c == '<') {
        const std::uint64_t at = in_.Offset();
        in_.Get();
        const int n = in_.Peek();
        if (n == '?') {
          SkipUntil("?>");
        } else if (n == '!') {
          in_.Get();
          if (in_.Peek() == '-') {
            ExpectText("--");
            SkipUntil("-->");
          } else if (in_.Peek() == '[') {
            if (open_.empty()) Fail("CDATA outside the root element", at);
            ExpectText("[CDATA[");
            text_.clear();
            textAt_ = in_.Offset();
            ReadCData();
            handler_.Text(text_, textAt_);
          } else {
            Fail("document type declarations are not supported", at);
          }
        } else if (n == '/') {
          in_.Get();
          if (open_.empty()) Fail("end tag with no open element", at);
          name_.clear();
          ReadName(name_);
          SkipSpace();
          Expect('>');
          if (name_ != open_.back())
            Fail("end tag </" + name_ + "> does not match <" + open_.back() + ">", at);
          open_.pop_back();
          handler_.End(at);
          if (open_.empty()) rootDone = true;
        } else {
          if (rootDone || (open_.empty() && rootSeen_)) Fail("a second root element", at);
          ReadStartTag(at);
        }
      } else {
        textAt_ = in_.Offset();
        ReadText();
        if (open_.empty()) {
          for (char t : text_)
            if (!IsSpace(static_cast<unsigned char>(t)))
              Fail("text outside the root element", textAt_);
        } else {
          handler_.Text(text_, textAt_);
        }
      }
    }
    if (!open_.empty()) Fail("file ends inside <" + open_.back() + ">", in_.Offset());
    if (!rootSeen_) Fail("no root element", in_.Offset());
  }

 private:
  [[noreturn]] void Fail(const std::string& what, std::uint64_t at) { throw FormatError(what, at); }

  void Expect(int c) {
    const std::uint64_t at = in_.Offset();
    const int got = in_.Get();
    if (got != c) Fail(got < 0 ? "file ends inside markup" : "unexpected character in markup", at);
  }
  void ExpectText(std::string_view s) {
    for (char c : s) Expect(static_cast<unsigned char>(c));
  }
  void SkipSpace() {
    while (IsSpace(in_.Peek())) in_.Get();
  }
  void SkipUntil(std::string_view end) {
    std::size_t matched = 0;
    while (matched < end.size()) {
      const int c = in_.Get();
      if (c < 0) Fail("file ends inside markup", in_.Offset());
      if (c == static_cast<unsigned char>(end[matched])) ++matched;
      else matched = (c == static_cast<unsigned char>(end[0])) ? 1 : 0;
    }
  }

  void ReadName(std::string& out) {
    const std::uint64_t at = in_.Offset();
    for (;;) {
      const int c = in_.Peek();
      if (c < 0 || IsSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' ||
          c == '\'' || c == '&')
        break;
      out += static_cast<char>(in_.Get());
    }
    if (out.empty()) Fail("a name is missing", at);
  }

  void ReadStartTag(std::uint64_t at) {
    name_.clear();
    ReadName(name_);
    std::size_t count = 0;
    for (;;) {
      const bool spaced = IsSpace(in_.Peek());
      SkipSpace();
      const int c = in_.Peek();
      if (c == '>' || c == '/') break;
      if (c < 0) Fail("file ends inside a start tag", in_.Offset());
      if (!spaced) Fail("attributes must be separated by blanks", in_.Offset());
      if (attributes_.size() <= count) attributes_.emplace_back();
      Attribute& a = attributes_[count];
      a.name.clear();
      a.value.clear();
      const std::uint64_t nameAt = in_.Offset();
      ReadName(a.name);
      for (std::size_t i = 0; i < count; ++i)
        if (attributes_[i].name == a.name) Fail("attribute " + a.name + " given twice", nameAt);
      SkipSpace();
      Expect('=');
      SkipSpace();
      const int quote = in_.Get();
      if (quote != '"' && quote != '\'') Fail("attribute value without quotes", in_.Offset());
      for (;;) {
        const int v = in_.Peek();
        if (v < 0) Fail("file ends inside an attribute value", in_.Offset());
        if (v == quote) {
          in_.Get();
          break;
        }
        if (v == '<') Fail("'<' inside an attribute value", in_.Offset());
        if (v == '&') {
          Reference(a.value);
        } else {
          in_.Get();
          if (v == '\r' && in_.Peek() == '\n') in_.Get();
          a.value += IsSpace(v) ? ' ' : static_cast<char>(v);
        }
      }
      ++count;
    }
    const bool empty = in_.Peek() == '/';
    if (empty) in_.Get();
    Expect('>');
    rootSeen_ = true;
    handler_.Start(name_, attributes_, count, at);
    if (empty) handler_.End(at);
    else open_.push_back(name_);
  }

  // Text up to the next '<', entities decoded, line ends normalised to LF.
  void ReadText() {
    text_.clear();
    for (;;) {
      const int c = in_.Peek();
      if (c < 0 || c == '<') return;
      if (c == '&') {
        Reference(text_);
      } else {
        in_.Get();
        if (c == '\r') {
          if (in_.Peek() == '\n') in_.Get();
          text_ += '\n';
        } else {
          text_ += static_cast<char>(c);
        }
      }
    }
  }

  void ReadCData() {
    for (;;) {
      const int c = in_.Get();
      if (c < 0) Fail("file ends inside CDATA", in_.Offset());
      text_ += static_cast<char>(c);
      if (c == '>' && text_.size() >= 3 && text_.compare(text_.size() - 3, 3, "]]>") == 0) {
        text_.resize(text_.size() - 3);
        std::string normalised;
        for (std::size_t i = 0; i < text_.size(); ++i) {
          if (text_[i] == '\r') {
            if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
            normalised += '\n';
          } else {
            normalised += text_[i];
          }
        }
        text_ = std::move(normalised);
        return;
      }
    }
  }

  void Reference(std::string& out) {
    const std::uint64_t at = in_.Offset();
    in_.Get();  // '&'
    std::string ref;
    for (;;) {
      const int c = in_.Get();
      if (c < 0 || ref.size() > 12) Fail("bad entity reference", at);
      if (c == ';') break;
      ref += static_cast<char>(c);
    }
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const char* first = ref.data() + (hex ? 2 : 1);
      const char* last = ref.data() + ref.size();
      std::uint32_t cp = 0;
      const auto r = std::from_chars(first, last, cp, hex ? 16 : 10);
      if (first == last || r.ec != std::errc() || r.ptr != last || cp > 0x10FFFF ||
          (cp >= 0xD800 && cp <= 0xDFFF))
        Fail("bad character reference", at);
      AppendUtf8(out, cp);
    } else {
      Fail("unknown entity &" + ref + ";", at);
    }
  }

  Input in_;
  XmlHandler& handler_;
  std::vector<std::string> open_;
  std::vector<Attribute> attributes_;
  std::string name_;
  std::string text_;
  std::uint64_t textAt_ = 0;
  bool rootSeen_ = false;
};

// Takes nothing from a document: the reader alone checks its form.
class NoHandler : public XmlHandler {
 public:
  void Start(const std::string&, const std::vector<Attribute>&, std::size_t, std::uint64_t) override {}
  void Text(std::string_view, std::uint64_t) override {}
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

bool ParseDouble(std::string_view s, double& v) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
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

class XmlToRecords : public XmlHandler {
 public:
  explicit XmlToRecords(RecordSink& sink) : sink_(sink) {}

  void Start(const std::string& xmlName, const std::vector<Attribute>& attributes,
             std::size_t count, std::uint64_t at) override {
    if (!frames_.empty()) {
      Frame& parent = frames_.back();
      if (parent.kind != 'P') Fail("an element inside a value element", at);
      ++parent.children;
    }
    auto find = [&](std::string_view n) -> const std::string* {
      for (std::size_t i = 0; i < count; ++i)
        if (attributes[i].name == n) return &attributes[i].value;
      return nullptr;
    };
    frames_.emplace_back();
    Frame& f = frames_.back();
    f.at = at;
    if (xmlName == "e") {
      f.name.clear();
    } else {
      for (char c : xmlName) {
        if (c == '-') f.name += "::";
        else f.name += c;
      }
    }
    // Only names that come back from the binary as written are accepted.
    if (xmlName != "d:nil" && xmlName != "d:blob" && !KeepsInXml(f.name))
      Fail("element name \"" + xmlName + "\" cannot be kept in the binary format", at);
    // The format keeps the converter's own attributes (d:...) and namespace declarations
    // only: any other attribute would be lost without a word.
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& n = attributes[i].name;
      if (n.starts_with("d:") || n == "xmlns" || n.starts_with("xmlns:")) continue;
      Fail("the attribute \"" + n + "\" of element <" + xmlName + "> cannot be kept in the binary format", at);
    }
    const std::string* type = find("d:type");
    const std::string* elements = find("d:numElements");
    if (xmlName == "d:nil") {
      f.kind = 'N';
      f.name.clear();
    } else if (xmlName == "d:blob") {
      f.kind = 'B';
      f.name.clear();
      if (const std::string* size = find("d:size")) {
        if (!ParseInteger(*size, f.declaredSize)) Fail("bad d:size", at);
        f.hasDeclaredSize = true;
      }
    } else if (elements) {
      f.kind = 'A';
      const std::string* elementType = find("d:elementType");
      f.type = elementType ? TypeNamed(*elementType) : Type::kNone;
      if (f.type == Type::kNone) Fail("a vector with a missing or unknown d:elementType", at);
      if (!ParseInteger(*elements, f.declaredSize)) Fail("bad d:numElements", at);
    } else if (type && *type == "ref") {
      f.kind = 'R';
    } else if (type) {
      f.kind = 'V';
      f.type = TypeNamed(*type);
      if (f.type == Type::kNone) Fail("unknown d:type \"" + *type + "\"", at);
      if (const std::string* alt = find("d:alt_encoding")) {
        f.alt = *alt;
        f.hasAlt = true;
      }
    } else {
      f.kind = 'P';
    }
    if (frames_.size() == 1 && f.kind != 'P') Fail("the root element cannot be a value", at);
    if (f.kind == 'P') {
      std::int32_t id = 0;
      if (const std::string* idText = find("d:id"))
        if (!ParseInteger(*idText, id)) Fail("bad d:id", at);
      Record& r = record_;
      Reset(r);
      r.kind = 'P';
      r.name = f.name;
      r.id = id;
      sink_.Put(r, at);
    }
  }

  void Text(std::string_view text, std::uint64_t at) override {
    Frame& f = frames_.back();
    if (f.kind == 'P' || f.kind == 'N') {
      for (char c : text)
        if (!IsSpace(static_cast<unsigned char>(c)))
          Fail(f.kind == 'N' ? "text inside d:nil" : "text in an element that has no d:type", at);
      return;
    }
    f.text.append(text);
  }

  void End(std::uint64_t) override {
    Frame& f = frames_.back();
    Record& r = record_;
    Reset(r);
    r.kind = f.kind == 'P' ? 'p' : f.kind;
    r.name = f.name;
    r.type = f.type;
    const std::uint64_t at = f.at;
    switch (f.kind) {
      case 'P':
        r.count = f.children;
        break;
      case 'V':
        if (r.type == Type::kString) {
          r.strings.push_back(f.text);
        } else {
          bytes_.clear();
          ValueBytes(f, f.text, false, at);
          r.bytes = bytes_;
        }
        break;
      case 'A': {
        bytes_.clear();
        items_.clear();
        std::string_view rest = f.text;
        for (;;) {
          while (!rest.empty() && IsSpace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
          if (rest.empty()) break;
          std::size_t n = 0;
          while (n < rest.size() && !IsSpace(static_cast<unsigned char>(rest[n]))) ++n;
          items_.push_back(rest.substr(0, n));
          rest.remove_prefix(n);
        }
        if (items_.size() > 255) Fail("a vector of more than 255 elements", at);
        if (items_.size() != f.declaredSize) Fail("d:numElements does not match the items", at);
        r.count = static_cast<std::uint32_t>(items_.size());
        if (r.type == Type::kString) {
          r.strings = items_;
        } else {
          for (std::string_view item : items_) ValueBytes(f, item, true, at);
          r.bytes = bytes_;
        }
        break;
      }
      case 'R': {
        std::int32_t id = 0;
        if (!ParseInteger(f.text, id)) Fail("bad reference value", at);
        r.id = id;
        break;
      }
      case 'B': {
        bytes_.clear();
        int high = -1;
        for (char c : f.text) {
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
        r.bytes = bytes_;
        break;
      }
      default:
        break;
    }
    sink_.Put(r, at);
    frames_.pop_back();
  }

 private:
  struct Frame {
    char kind = 'P';
    std::string name;
    Type type = Type::kNone;
    std::uint32_t children = 0;
    std::string text;
    std::string alt;
    bool hasAlt = false;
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
                                     std::string(Info(frames_.back().type).name), at);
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
        const bool textOk = ParseDouble(text, fromText);
        double v = fromText;
        bool useAlt = false;
        double fromAlt = 0;
        if (!inVector && f.hasAlt) {
          std::uint64_t bits = 0;
          const std::string_view alt = Trim(f.alt);
          if (alt.size() != 16) Fail("d:alt_encoding must be 16 hex digits", at);
          for (int i = 0; i < 8; ++i) {
            unsigned b = 0;
            const auto r = std::from_chars(alt.data() + 2 * i, alt.data() + 2 * i + 2, b, 16);
            if (r.ec != std::errc() || r.ptr != alt.data() + 2 * i + 2)
              Fail("d:alt_encoding must be 16 hex digits", at);
            bits |= static_cast<std::uint64_t>(b) << (8 * i);
          }
          std::memcpy(&fromAlt, &bits, sizeof fromAlt);
          // The exact value is in d:alt_encoding, the text is rounded to six digits. When
          // the text no longer says what the encoding says, the text was edited: it wins.
          if (!textOk) {
            useAlt = Trim(text).empty();
          } else {
            std::string shown;
            AppendShortFloat(shown, fromAlt);
            double shownValue = 0;
            ParseDouble(shown, shownValue);
            useAlt = (std::isnan(shownValue) && std::isnan(fromText)) || shownValue == fromText;
          }
        }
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

  RecordSink& sink_;
  std::vector<Frame> frames_;
  Record record_;
  std::string bytes_;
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

class StringSource : public Source {
 public:
  explicit StringSource(std::string_view s) : s_(s) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, s_.size());
    std::memcpy(buffer, s_.data(), n);
    s_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view s_;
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

void DecodeTo(std::string_view binary, Sink& xml) {
  BinaryReader reader(binary);
  XmlWriter writer(xml);
  Record r;
  while (reader.Next(r)) writer.Put(r, reader.offset());
  writer.Finish();
}

std::string Decode(std::string_view binary) {
  std::string out;
  out.reserve(binary.size() * 4);
  StringSink sink(out);
  DecodeTo(binary, sink);
  return out;
}

std::string EncodeFrom(Source& xml) {
  WriterSink sink;
  XmlToRecords handler(sink);
  XmlReader reader(xml, handler);
  reader.Run();
  return sink.writer.Take();
}

std::string Encode(std::string_view xml) {
  StringSource source(xml);
  return EncodeFrom(source);
}

std::string EncodeCheckedFrom(Source& xml) {
  WriteAndReadBackSink sink;
  XmlToRecords handler(sink);
  XmlReader reader(xml, handler);
  reader.Run();
  sink.Finish();
  return sink.writer.Take();
}

std::string EncodeChecked(std::string_view xml) {
  StringSource source(xml);
  return EncodeCheckedFrom(source);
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
  StringSource source(xml);
  return IsWellFormed(source);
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
bool DecodeBytesToFile(std::string_view bytes, const fs::path& source, const fs::path& xml, std::string* error) {
  std::ofstream out(xml, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = xml.string() + ": cannot be written";
    return false;
  }
  std::string message;
  try {
    FileSink sink(out);
    DecodeTo(bytes, sink);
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

bool DecodeFile(const fs::path& binary, const fs::path& xml, std::string* error) {
  std::string bytes;
  if (!ReadWhole(binary, bytes, error)) return false;
  return DecodeBytesToFile(bytes, binary, xml, error);
}

namespace {

// The XML file streamed through the encoder (with the read-back check or without); the
// binary is written straight out in one piece.
bool EncodeFileWith(const fs::path& xml, const fs::path& binary, bool readBack, std::string* error) {
  std::ifstream in(xml, std::ios::binary);
  if (!in) {
    if (error) *error = xml.string() + ": cannot be read";
    return false;
  }
  std::string bytes;
  try {
    FileSource source(in);
    bytes = readBack ? EncodeCheckedFrom(source) : EncodeFrom(source);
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

bool EncodeFile(const fs::path& xml, const fs::path& binary, std::string* error) {
  return EncodeFileWith(xml, binary, false, error);
}

bool EncodeCheckedFile(const fs::path& xml, const fs::path& binary, std::string* error) {
  return EncodeFileWith(xml, binary, true, error);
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
