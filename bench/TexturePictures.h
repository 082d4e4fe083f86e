#pragma once
// The 4096x4096 test picture of the texture benchmarks, as DXT blocks: colour gradients
// across and down, a pattern in blue and an alpha falling towards one corner.
#include <squish.h>

#include <QImage>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "PlainAnchors.h"

namespace bench {

inline std::vector<squish::u8> Dxt4096(int flags) {
  constexpr int kSide = 4096;
  std::vector<squish::u8> rgba(static_cast<size_t>(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      squish::u8* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
      p[0] = static_cast<squish::u8>(x / 16);
      p[1] = static_cast<squish::u8>(y / 16);
      p[2] = static_cast<squish::u8>((x ^ y) & 0xff);
      p[3] = static_cast<squish::u8>(255 - (x + y) / 32);
    }
  std::vector<squish::u8> blocks(static_cast<size_t>(squish::GetStorageRequirements(kSide, kSide, flags)));
  squish::CompressImage(rgba.data(), kSide, kSide, blocks.data(), flags | squish::kColourRangeFit);
  return blocks;
}

// An anchor outside the program (bench/PlainAnchors.h): DXT blocks of a `width` by
// `height` picture decompressed by squish and written as a bitmap by Qt, what a preview
// does once it has the blocks. False when the bitmap was not written.
inline bool PlainDxtBitmap(const std::string& blocks, int width, int height, int flags,
                           const std::filesystem::path& bmp) {
  if (blocks.size() < static_cast<size_t>(squish::GetStorageRequirements(width, height, flags))) return false;
  QImage image(width, height, QImage::Format_RGBA8888);
  squish::DecompressImage(image.bits(), width, height, static_cast<int>(image.bytesPerLine()), blocks.data(), flags);
  return image.save(QString::fromStdString(bmp.string()), "BMP");
}

// The same from a texture's XML form: the file read and parsed by pugixml, the hex
// digits of its blob turned into the blocks, and those made a bitmap as above.
inline bool PlainTextureBitmap(const std::filesystem::path& twin, int flags, const std::filesystem::path& bmp) {
  const std::string text = PlainRead(twin);
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size())) return false;
  const pugi::xml_node root = doc.first_child();
  const int width = root.child("Width").text().as_int(), height = root.child("Height").text().as_int();
  const char* hex = root.child("Data").child("d:blob").child_value();
  std::string blocks;
  blocks.reserve(std::char_traits<char>::length(hex) / 2);
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (; hex[0] && hex[1]; hex += 2) blocks += static_cast<char>(digit(hex[0]) << 4 | digit(hex[1]));
  return PlainDxtBitmap(blocks, width, height, flags, bmp);
}

}  // namespace bench
