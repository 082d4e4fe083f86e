#pragma once
// Bytes of SERZ records written out by hand in tests: raw bytes, a new string of the
// table, a little-endian uint32.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace serzbytes {

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

inline std::string NewString(std::string_view s) {
  std::string out = Bytes({0xFF, 0xFF});
  const auto n = static_cast<std::uint32_t>(s.size());
  out.append(reinterpret_cast<const char*>(&n), 4);
  return out + std::string(s);
}

inline std::string U32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

}  // namespace serzbytes
