#pragma once
// Numbers as the converter writes them in XML: integers in decimal, a value's float as
// printf("%g") does, a vector's floats as printf("%.7f") does, made in integers with
// printf's rounding. They append to a std::string or to the decoder's own buffer. And
// numbers read back from such text as the encoder reads them.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <string>
#include <type_traits>

#include "platform/codec/SerzRecords.h"

namespace serz::detail {

inline char* Room(std::string& out, std::size_t most) {
  out.resize(out.size() + most);
  return out.data() + out.size() - most;
}
inline void End(std::string& out, char* end) { out.resize(static_cast<std::size_t>(end - out.data())); }

// A finite double as m * 2^e, m < 2^53.
inline void SplitDouble(double v, std::uint64_t& m, int& e) {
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

inline constexpr std::uint64_t kPow10[] = {1,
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

inline int DigitCount(std::uint64_t q) {
  if (q < 10) return 1;
  // log10 from the bit length (1233 / 4096 is just above log10(2)), then one correction.
  const int guess = ((64 - __builtin_clzll(q)) * 1233) >> 12;
  return guess + (q >= kPow10[guess]);
}

// m * 2^e * 10^k (k in 0..9, e < 0) rounded to an integer as printf rounds: to nearest,
// ties to even, on the exact product. The caller keeps the result below 2^64.
inline std::uint64_t ScaledRound(std::uint64_t m, int e, int k) {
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

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `q` ending at `end`, at least `minDigits` of them; returns the
// first.
inline char* PutDigits(char* end, std::uint64_t q, int minDigits) {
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
inline void AppendInt(auto& out, T v) {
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
    // The guess from the whole part's digits, or for a value below 1 from its first
    // places.
    int k = a >= 1.0   ? 6 - DigitCount(static_cast<std::uint64_t>(a))
            : a >= 0.1  ? 6
            : a >= 0.01 ? 7
            : a >= 1e-3 ? 8
                        : 9;
    std::uint64_t q = ScaledRound(m, e, k);
    while (true) {
      if (q >= 1000000 && k > 0) q = ScaledRound(m, e, --k);
      else if (q < 100000 && k < 9) q = ScaledRound(m, e, ++k);
      else break;
    }
    if (q >= 100000 && q < 1000000) {
      // Below 10^6 and 10^9: a 32-bit division, several times quicker than one of 64.
      const auto q32 = static_cast<std::uint32_t>(q), scale = static_cast<std::uint32_t>(kPow10[k]);
      std::uint32_t whole = q32 / scale, frac = q32 - whole * scale;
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
  // Written where it goes: six significant digits take at most 13 bytes ("-1.23457e+308",
  // "-nan"); to_chars stops at the room's end whatever it is given.
  constexpr std::size_t kRoom = 32;
  char* const start = Room(out, kRoom);
  const auto r = std::to_chars(start, start + kRoom, v, std::chars_format::general, 6);
  End(out, r.ec == std::errc{} ? r.ptr : start);
}

inline bool ParseDouble(std::string_view s, double& v);

// printf("%.7f") of a double. Returns the number the encoder reads from that text.
double AppendFixedFloat(auto& out, double v) {
  // Made in integers, with printf's rounding, when the value times 10^7 fits; otherwise
  // (and for NaN and infinities) through to_chars.
  if (std::fabs(v) < 1e11) {  // false for NaN
    std::uint64_t m;
    int e;
    SplitDouble(std::fabs(v), m, e);  // e < 0: the value is below 2^37
    const std::uint64_t q = ScaledRound(m, e, 7), whole = q / 10000000;
    const auto fraction = static_cast<std::uint32_t>(q - whole * 10000000);
    char* const first = Room(out, 32);
    char* at = first;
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
    // "[-]whole.fraction" of at most 2^53 reads as that integer over 10^7.
    if (q <= (std::uint64_t{1} << 53)) return (std::signbit(v) ? -1.0 : 1.0) * (static_cast<double>(q) / 1e7);
    double back = std::numeric_limits<double>::quiet_NaN();
    ParseDouble(std::string_view(first, static_cast<std::size_t>(at + 8 - first)), back);
    return back;
  }
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 7);
  out.append(buf, r.ptr);
  double back = std::numeric_limits<double>::quiet_NaN();
  ParseDouble(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), back);
  return back;
}

inline double FloatAt(Type t, const char* p) {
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

// ---- numbers read from text --------------------------------------------------------------

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && IsSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Plain decimals ("-12.5", "0.9657443") whose digits fit a double exactly and with at
// most 22 decimals are one exact integer divided by an exact power of ten: the division
// rounds once, to the same double the full parse gives.
inline bool ParseSimpleDecimal(std::string_view s, double& v) {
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

inline bool ParseDouble(std::string_view s, double& v) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (ParseSimpleDecimal(s, v)) return true;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

template <typename T>
inline bool ParseInteger(std::string_view s, T& v) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Whether `back`, the number the encoder reads from the text a decode wrote for the value
// at `p`, gives its bytes again. A bool byte other than 0 and 1 is written "1"; a
// vector's float at seven decimals may not pin a single below 1 down; a value's float
// comes back through its d:alt_encoding, exact but for a single's signalling NaN, which
// the widening quiets.
inline bool ReadsAs(Type t, double back, const char* p) {
  if (t == Type::kBool) return static_cast<unsigned char>(*p) <= 1;
  if (t == Type::kFloat64) return std::memcmp(&back, p, sizeof back) == 0;
  // Told from its bits: a compiler may take widening and narrowing again for no change.
  const std::uint32_t bits = Load<std::uint32_t>(p);
  if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0 && (bits & 0x00400000u) == 0) return false;
  const float narrow = static_cast<float>(back);
  return std::memcmp(&narrow, p, sizeof narrow) == 0;
}

}  // namespace serz::detail
