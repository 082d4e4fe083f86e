// The small picture codecs of the picture layer: DDS (read) and TGA (read and write).
// Qt reads neither on this system, and both must behave the same on every system.
#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Pictures.h"

namespace pictures {
namespace {

uint32_t U32(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// One colour channel of a pixel value: where its mask says, widened or narrowed to 8
// bits. A missing mask gives `absent`.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
  int Of(uint32_t value, int absent) const {
    if (!mask) return absent;
    const uint32_t v = (value & mask) >> shift;
    if (bits == 8) return static_cast<int>(v);
    if (bits > 8) return static_cast<int>(v >> (bits - 8));
    return static_cast<int>(v * 255 / ((1u << bits) - 1));
  }
};

// DDS header offsets (after the four magic bytes the header is 124 bytes long).
constexpr size_t kDdsHeader = 128;
constexpr uint32_t kPixelFormatAlpha = 0x1;
constexpr uint32_t kPixelFormatFourCc = 0x4;
constexpr uint32_t kPixelFormatRgb = 0x40;

QImage DecodeDxt(std::string_view bytes, int width, int height, int flag) {
  const size_t needed = static_cast<size_t>(squish::GetStorageRequirements(width, height, flag));
  if (bytes.size() - kDdsHeader < needed) return {};
  QImage image(width, height, QImage::Format_RGBA8888);
  if (image.isNull()) return {};
  DecompressDxt(image, bytes.data() + kDdsHeader, flag);
  return image;
}

QImage DecodeMasked(std::string_view bytes, int width, int height, int bitCount, bool alpha) {
  const size_t step = static_cast<size_t>(bitCount / 8);
  if ((bytes.size() - kDdsHeader) / step / static_cast<size_t>(width) < static_cast<size_t>(height)) return {};
  const Channel red(U32(bytes, 92)), green(U32(bytes, 96)), blue(U32(bytes, 100)), opacity(alpha ? U32(bytes, 104) : 0);
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + kDdsHeader);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x, p += step) {
      const uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | (step == 4 ? static_cast<uint32_t>(p[3]) << 24 : 0u);
      line[x] = qRgba(red.Of(v, 0), green.Of(v, 0), blue.Of(v, 0), opacity.Of(v, 255));
    }
  }
  return image;
}

}  // namespace

std::string TooLarge(int64_t width, int64_t height) {
  // The sides first: a header's sides may be up to 2^32 each, whose product no integer
  // holds; within the sides it is small.
  if (width <= kMaxPictureSide && height <= kMaxPictureSide && width * height * 4 <= kMaxPictureBytes) return {};
  const double megabytes = static_cast<double>(width) * static_cast<double>(height) * 4 / (1 << 20);
  return "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, " +
         std::to_string(static_cast<int64_t>(megabytes + 0.5)) + " MB as a picture: larger than the " +
         std::to_string(kMaxPictureSide) + " pixels a side and " + std::to_string(kMaxPictureBytes >> 20) +
         " MB shown";
}

void DecompressDxt(QImage& image, const void* blocks, int flag) {
  // In bands of rows, so that no offset the decompressor works out (in 32 bits) grows
  // with the picture.
  constexpr int kBand = 256;
  const int width = image.width(), height = image.height();
  const size_t bandBlocks = static_cast<size_t>(width + 3) / 4 * (kBand / 4);
  const size_t blockBytes = (flag & squish::kDxt1) ? 8 : 16;
  const auto* from = static_cast<const unsigned char*>(blocks);
  for (int y = 0; y < height; y += kBand, from += bandBlocks * blockBytes)
    squish::DecompressImage(image.scanLine(y), width, std::min(kBand, height - y),
                            static_cast<int>(image.bytesPerLine()), from, flag);
}

QImage DecodeDds(std::string_view bytes, ImageInfo& info) {
  info = {};
  if (bytes.size() < kDdsHeader || bytes.substr(0, 4) != std::string_view("DDS ", 4)) return {};
  const uint32_t height = U32(bytes, 12), width = U32(bytes, 16);
  if (width == 0 || height == 0) return {};
  if (std::string why = TooLarge(width, height); !why.empty()) {
    info.refusal = std::move(why);
    return {};
  }
  const uint32_t flags = U32(bytes, 80);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  QImage image;
  std::string name;
  int bits = 0;
  if (flags & kPixelFormatFourCc) {
    const std::string_view code = bytes.substr(84, 4);
    int flag = 0;
    if (code == "DXT1") flag = squish::kDxt1, bits = 4;
    else if (code == "DXT3") flag = squish::kDxt3, bits = 8;
    else if (code == "DXT5") flag = squish::kDxt5, bits = 8;
    else return {};
    image = DecodeDxt(bytes, w, h, flag);
    name = "DDS " + std::string(code);
  } else if (flags & kPixelFormatRgb) {
    bits = static_cast<int>(U32(bytes, 88));
    if (bits != 24 && bits != 32) return {};
    const bool alpha = (flags & kPixelFormatAlpha) && U32(bytes, 104) != 0;
    image = DecodeMasked(bytes, w, h, bits, alpha);
    name = alpha ? "DDS ARGB" : "DDS RGB";
  } else {
    return {};
  }
  if (image.isNull()) return {};
  info = {name, static_cast<int32_t>(width), static_cast<int32_t>(height), bits, {}};
  return image;
}

QImage DecodeTga(std::string_view bytes, ImageInfo& info) {
  info = {};
  constexpr size_t kHeader = 18;
  if (bytes.size() < kHeader) return {};
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  const int type = byte(2), depth = byte(16), descriptor = byte(17);
  if ((type != 2 && type != 10) || (depth != 24 && depth != 32)) return {};
  const int width = U16(bytes, 12), height = U16(bytes, 14);
  if (width == 0 || height == 0) return {};
  if (std::string why = TooLarge(width, height); !why.empty()) {
    info.refusal = std::move(why);
    return {};
  }
  // The picture's data follows the identification text and a colour map, if any.
  size_t at = kHeader + byte(0);
  if (byte(1) != 0) at += static_cast<size_t>(U16(bytes, 5)) * ((byte(7) + 7u) / 8u);
  if (at > bytes.size()) return {};

  const size_t step = static_cast<size_t>(depth / 8);
  const size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The data the header's size needs at the least, told before the picture is made:
  // every pixel once, or a run of up to 128 of them in one packet.
  const size_t least = type == 2 ? total * step : (total + 127) / 128 * (1 + step);
  if (bytes.size() - at < least) return {};
  const bool alpha = depth == 32 && (descriptor & 0x0F) != 0;
  const bool topFirst = descriptor & 0x20, rightFirst = descriptor & 0x10;
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return {};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t end = bytes.size();
  auto colour = [&](size_t p) { return qRgba(data[p + 2], data[p + 1], data[p], alpha ? data[p + 3] : 255); };
  auto put = [&](size_t n, QRgb c) {
    const int row = static_cast<int>(n / static_cast<size_t>(width));
    const int column = static_cast<int>(n % static_cast<size_t>(width));
    reinterpret_cast<QRgb*>(image.scanLine(topFirst ? row : height - 1 - row))[rightFirst ? width - 1 - column : column] = c;
  };
  size_t n = 0;
  if (type == 2) {
    if ((end - at) / step < total) return {};
    for (; n < total; ++n, at += step) put(n, colour(at));
  } else {
    // Run-length packets: a count byte, then one pixel repeated (high bit set) or that
    // many plain pixels; a packet may run on into the next row.
    while (n < total) {
      if (at >= end) return {};
      const int head = data[at++];
      const size_t count = std::min<size_t>(static_cast<size_t>(head & 0x7F) + 1, total - n);
      if (head & 0x80) {
        if (end - at < step) return {};
        const QRgb c = colour(at);
        at += step;
        for (size_t k = 0; k < count; ++k) put(n++, c);
      } else {
        if ((end - at) / step < count) return {};
        for (size_t k = 0; k < count; ++k, at += step) put(n++, colour(at));
      }
    }
  }
  info = {"TGA", width, height, depth, {}};
  return image;
}

std::string EncodeTga(const QImage& image) {
  if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF) return {};
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width(), h = argb.height();
  std::string out(18, '\0');
  out[2] = 2;  // plain true colour
  out[12] = static_cast<char>(w & 0xFF), out[13] = static_cast<char>(w >> 8);
  out[14] = static_cast<char>(h & 0xFF), out[15] = static_cast<char>(h >> 8);
  out[16] = 32;
  out[17] = 0x28;  // eight bits of alpha, top row first
  out.reserve(out.size() + static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = line[x];
      const char pixel[4] = {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)), static_cast<char>(qRed(c)),
                             static_cast<char>(qAlpha(c))};
      out.append(pixel, 4);
    }
  }
  return out;
}

}  // namespace pictures
