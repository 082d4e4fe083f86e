#pragma once
// The byte scans the XML reader and the check of a well-formed document share: what ends
// a name, and words of eight bytes looked at once.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace serz::detail {

// Bytes that end a name: blanks and the markup characters.
inline constexpr std::array<bool, 256> kNameStop = [] {
  std::array<bool, 256> stop{};
  for (unsigned char c : std::string_view(" \t\r\n/>=<\"'&")) stop[c] = true;
  return stop;
}();

// Eight bytes at a time where they can be told apart at once, else one by one.
inline constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
inline std::uint64_t Word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
// A high bit for each byte of `w` that is `c` (the lowest one is the first `c`; a flag
// above it may be false).
inline std::uint64_t BytesOf(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & kHighs;
}
// Whether any byte of `w` is `c`.
inline bool HasByte(std::uint64_t w, char c) { return BytesOf(w, c) != 0; }
// The first byte at or after `q` (before `end`) that ends a name: every markup
// character and blank is below '?', so eight bytes from '?' up (or past 0x7F) are passed
// at once.
inline const char* NameEnd(const char* q, const char* end) {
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

}  // namespace serz::detail
