#pragma once
// Binaries holding what their XML text cannot say, as the simulator's own files do: an
// element name with '-' in it (an initial save's root "Scenario_<GUID>"), a bool byte
// other than 0 and 1, and vector singles that seven decimals do not pin down, two of
// them reading the same with other bytes.
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codec/SerzCodec.h"

namespace keptbytes {

inline constexpr std::string_view kName = "Lossy_96666372-7dd5-4a0c";
inline constexpr std::string_view kRow = "0.9657443 0.0000001 -0.0000000 1.0000000";

inline std::string Single(float f) { return std::string(reinterpret_cast<const char*>(&f), sizeof f); }

// The row's singles as the XML gives them, and two other rows that read the same.
inline std::string RowFromText() { return Single(0.9657443f) + Single(1e-7f) + Single(-0.0f) + Single(1.0f); }
inline std::string FirstRow() {
  float above = 0.9657443f;
  std::uint32_t bits;
  std::memcpy(&bits, &above, sizeof bits);
  --bits;  // one unit in the last place down: still 0.9657443 at seven decimals
  std::memcpy(&above, &bits, sizeof bits);
  return Single(above) + Single(1.04e-7f) + Single(-1e-9f) + Single(1.0f);
}
inline std::string SecondRow() { return Single(0.9657443f) + Single(0.96e-7f) + Single(-3e-9f) + Single(1.0f); }

// The elements to put inside an element of a document.
inline std::string BlockXml() {
  const std::string name(kName);
  return "<" + name + "><TravelForwards d:type=\"bool\">1</TravelForwards>"
         "<First d:id=\"101\"><RXAxis d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">" +
         std::string(kRow) + "</RXAxis></First>"
         "<Second d:id=\"102\"><RXAxis d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">" +
         std::string(kRow) + "</RXAxis></Second></" + name + ">";
}

// `bytes` with the first `from` after `start` made `to`.
inline std::size_t Patch(std::string& bytes, const std::string& from, const std::string& to, std::size_t start = 0) {
  const std::size_t at = bytes.find(from, start);
  if (at == std::string::npos) throw std::runtime_error("fixture pattern not found");
  bytes.replace(at, from.size(), to);
  return at + to.size();
}

// The binary of `xml` (which holds BlockXml once) as the simulator would have written it:
// the block's name with its '-', TravelForwards' byte 0x2D, the two rows' other singles.
// `control`: the control record it begins with, if any.
inline std::string Binary(const std::string& xml, const std::string& control = {}) {
  serz::Kept kept{control};
  kept.names = {{std::string(kName), std::string(kName)}};
  std::string bytes = serz::Encode(xml, kept);
  const std::size_t second = Patch(bytes, RowFromText(), FirstRow());
  Patch(bytes, RowFromText(), SecondRow(), second);
  // The bool's record: its name, the type's string (a new one or its index), the byte.
  std::size_t at = bytes.find("TravelForwards");
  if (at == std::string::npos) throw std::runtime_error("fixture pattern not found");
  at += 14;
  at += bytes.compare(at, 2, "\xFF\xFF") == 0 ? 2 + 4 + 4 : 2;
  if (bytes[at] != '\x01') throw std::runtime_error("fixture bool not found");
  bytes[at] = '\x2D';
  return bytes;
}

// How many bytes of two binaries of one size differ; -1 when the sizes differ.
inline long Differing(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace keptbytes
