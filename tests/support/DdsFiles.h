#pragma once
// DDS files for tests, written from the format's own description: the header the texture
// tools write (fixed flags, fixed pitch values for plain pixels, a mip-map count of one
// less than the levels) and the header most image programs write (computed pitch, the
// real count, 24-bit plain pixels), each followed by the levels' bytes as given.
#include <cstdint>
#include <string>
#include <vector>

namespace dds_files {

enum class Kind { Dxt1, Dxt3, Dxt5, Rgb888, Argb8888 };
enum class Header { TextureTools, Usual };

inline void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// The bytes per pixel of the plain kinds in each header form: the texture tools write
// four (B G R and alpha or an unused byte), the usual RGB header three.
inline int PlainBytes(Kind kind, Header header) {
  return kind == Kind::Rgb888 && header == Header::Usual ? 3 : 4;
}

inline std::string Dds(Kind kind, int width, int height, const std::vector<std::vector<uint8_t>>& levels,
                       Header header) {
  std::string b(128, '\0');
  b.replace(0, 4, "DDS ");
  Put32(b, 4, 124);
  const bool compressed = kind == Kind::Dxt1 || kind == Kind::Dxt3 || kind == Kind::Dxt5;
  const uint32_t n = static_cast<uint32_t>(levels.size());
  Put32(b, 12, static_cast<uint32_t>(height));
  Put32(b, 16, static_cast<uint32_t>(width));
  Put32(b, 76, 32);
  if (header == Header::TextureTools) {
    Put32(b, 8, n > 1 ? 0x000A1009 : 0x00081009);
    Put32(b, 20, compressed ? static_cast<uint32_t>(levels[0].size()) : kind == Kind::Rgb888 ? 0x00400000 : 0x1000);
    Put32(b, 28, n - 1);
  } else {
    Put32(b, 8, 0x1007 | (n > 1 ? 0x20000 : 0) | (compressed ? 0x80000 : 0x8));
    Put32(b, 20, compressed ? static_cast<uint32_t>(levels[0].size())
                            : static_cast<uint32_t>(width * PlainBytes(kind, header)));
    Put32(b, 28, n);
  }
  if (compressed) {
    Put32(b, 80, 0x4);
    b.replace(84, 4, kind == Kind::Dxt1 ? "DXT1" : kind == Kind::Dxt3 ? "DXT3" : "DXT5");
    Put32(b, 108, header == Header::TextureTools ? (n > 1 ? 0x00401008 : 0) : (n > 1 ? 0x401008 : 0x1000));
  } else {
    const bool alpha = header == Header::TextureTools || kind == Kind::Argb8888;
    Put32(b, 80, alpha ? 0x41 : 0x40);
    Put32(b, 88, static_cast<uint32_t>(PlainBytes(kind, header) * 8));
    Put32(b, 92, 0x00FF0000);
    Put32(b, 96, 0x0000FF00);
    Put32(b, 100, 0x000000FF);
    Put32(b, 104, alpha ? 0xFF000000 : 0);
    Put32(b, 108, header == Header::TextureTools ? 0x1000 : (n > 1 ? 0x401008 : 0x1000));
  }
  for (const auto& level : levels) b.append(reinterpret_cast<const char*>(level.data()), level.size());
  return b;
}

}  // namespace dds_files
