#pragma once
// The parts of the SERZ codec that its readers and writers share: the value types, one
// record as both sides see it, little-endian loads and stores, UTF-8 counting, the byte
// comparisons and hashes of its tables, and the buffer bytes are written into.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/SerzCodec.h"

namespace serz::detail {

// ---- value types -----------------------------------------------------------------------

enum class Type : std::uint8_t {
  kBool, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kInt64, kUInt64,
  kFloat32, kFloat64, kString, kNone
};

struct TypeInfo {
  std::string_view name;
  std::size_t size;  // payload bytes; 0 for strings
};

inline constexpr std::array<TypeInfo, 12> kTypes{{
    {"bool", 1}, {"sInt8", 1}, {"sUInt8", 1}, {"sInt16", 2}, {"sUInt16", 2}, {"sInt32", 4},
    {"sUInt32", 4}, {"sInt64", 8}, {"sUInt64", 8}, {"sFloat32", 4}, {"sFloat64", 8},
    {"cDeltaString", 0},
}};

inline const TypeInfo& Info(Type t) { return kTypes[static_cast<std::size_t>(t)]; }

inline Type TypeNamed(std::string_view name) {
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

inline bool IsFloat(Type t) { return t == Type::kFloat32 || t == Type::kFloat64; }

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
  bool defineAgain = false;    // its definition written in full although a cache slot
                               // still holds it, as the file read did (encode only)
};

template <typename T>
inline T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // the format and every supported host are little-endian
  return v;
}

template <typename T, typename Out>
inline void Store(Out& out, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  out.append(b, sizeof v);
}

// Length of the UTF-8 sequence starting with `lead`, or 0 when it cannot start one.
inline int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

// Number of characters of valid UTF-8 `s`; -1 when it is not valid UTF-8.
inline std::int64_t CountUtf8(std::string_view s) {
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
inline std::uint64_t Tail(const char* p, std::size_t n) {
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

inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  return Tail(a, n) == Tail(b, n);
}
inline bool Same(std::string_view a, std::string_view b) {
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

// The payload of a control record.
inline constexpr std::size_t kControlSize = 5;

// The most elements open at once, in a binary and in XML: several times the deepest
// nesting of the simulator's files (a scenario's consists, a blueprint's parts: a few
// dozen at most). Deeper nesting is refused as malformed: each level indents every
// line inside it by one more tab, so a file of open records alone would make a text
// that grows with the square of its depth.
inline constexpr std::size_t kMaxDepth = 128;

// ---- bytes written ---------------------------------------------------------------------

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

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Put(const Record& r, std::uint64_t offset) = 0;
};

// A blank of XML, for a byte given as unsigned char: one look-up.
inline constexpr std::array<bool, 256> kBlank = [] {
  std::array<bool, 256> blank{};
  blank[' '] = blank['\t'] = blank['\r'] = blank['\n'] = true;
  return blank;
}();

inline bool IsSpace(unsigned char c) { return kBlank[c]; }

// Element names (SerzXmlWriter.cpp). The XML form of a binary name: every "::" as "-",
// the empty name as "e". The name an XML name stands for when nothing was kept of it:
// every "-" as "::", "e" the empty name. Whether an XML form can be written and read
// back as an element: letters, digits, '_', '.', ':', '-' and non-ASCII characters, not
// starting with a digit, '.' or '-'.
std::string XmlNameOf(std::string_view name);
std::string BinaryNameOf(std::string_view xml);
bool IsElementName(std::string_view xml);

// A record read back from a binary just written differs from the XML it was written from.
class ReadBackError : public FormatError {
 public:
  using FormatError::FormatError;
};

}  // namespace serz::detail
