#pragma once
// Simulator textures for tests: pixel data made with libsquish or written plainly, in
// the converter's XML layout of a .TgPcDx file.
#include <squish.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace texture_xml {

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// A picture as rows of pixels.
struct Pixels {
  int width = 0, height = 0;
  std::vector<Rgba> p;
  Rgba At(int x, int y) const { return p[static_cast<size_t>(y) * width + x]; }
};

// Hex digit pairs; `broken` writes them as the texture tools do: lines of four groups of
// eight bytes, groups separated by blanks, lines ended by line feeds.
inline std::string Hex(const std::vector<uint8_t>& bytes, bool broken = false) {
  std::string out;
  char pair[3];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    out += pair;
    if (broken && i % 8 == 7) out += i % 32 == 31 ? "\n" : " ";
  }
  return out;
}

// The DXT blocks of a picture (`flags` kDxt1, kDxt3 or kDxt5).
inline std::vector<uint8_t> Compress(const Pixels& px, int flags) {
  std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(px.width, px.height, flags)));
  squish::CompressImage(reinterpret_cast<const squish::u8*>(px.p.data()), px.width, px.height, blocks.data(),
                        flags);
  return blocks;
}

// Plain pixels in the texture's byte order: B G R, then A when `bytesPerPixel` is 4.
inline std::vector<uint8_t> Plain(const Pixels& px, int bytesPerPixel) {
  std::vector<uint8_t> out;
  for (const Rgba& c : px.p) {
    out.insert(out.end(), {c.b, c.g, c.r});
    if (bytesPerPixel == 4) out.push_back(c.a);
  }
  return out;
}

// The texture's XML: name, size and format, then one <d:blob> per mip level.
inline std::string Xml(const std::string& format, int width, int height,
                       const std::vector<std::vector<uint8_t>>& levels, bool brokenHex = false) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                  "<cTextureFile xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                  "\t<Name d:type=\"cDeltaString\">body</Name>\r\n"
                  "\t<Width d:type=\"sUInt32\">" + std::to_string(width) + "</Width>\r\n"
                  "\t<Height d:type=\"sUInt32\">" + std::to_string(height) + "</Height>\r\n"
                  "\t<Format d:type=\"cDeltaString\">" + format + "</Format>\r\n"
                  "\t<Data>\r\n";
  for (const auto& level : levels)
    x += "\t\t<d:blob d:size=\"" + std::to_string(level.size()) + "\">" + Hex(level, brokenHex) +
         "</d:blob>\r\n";
  return x + "\t</Data>\r\n</cTextureFile>\r\n";
}

}  // namespace texture_xml
