// The texture tools' demo cases: textures to open with Ctrl+T and pictures for the
// picture viewer.
#include "textures/TexturesDemo.h"

#include <squish.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <vector>

#include "demo/DemoWriter.h"
#include "platform/Pictures.h"

namespace demo {
namespace {

// A small scene: sky over fields, a red engine with a window, by pixel (RGBA bytes).
std::vector<uint8_t> Scene(int width, int height) {
  // Widening the width first makes the whole product be computed in size_t, not int.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // Positions are fractions of the picture, so the same scene comes out at any size.
      const double u = double(x) / width, v = double(y) / height;
      if (v < 0.55) {  // sky, lighter towards the horizon
        // At the horizon v is just under 0.55, giving at most 156 red and 199 green, so the values
        // stay within a byte.
        p[0] = static_cast<uint8_t>(90 + 120 * v), p[1] = static_cast<uint8_t>(150 + 90 * v), p[2] = 235;
      } else {  // fields in stripes
        // Mixing u and v makes the stripes slant; the parity of the whole part switches between
        // the two greens.
        const bool stripe = (static_cast<int>(u * 12 + v * 6) % 2) == 0;
        p[0] = stripe ? 70 : 95, p[1] = stripe ? 150 : 175, p[2] = 60;
      }
      // The engine overwrites sky and field pixels, so it has to come after both.
      if (u > 0.2 && u < 0.8 && v > 0.4 && v < 0.75) {  // the engine
        const bool window = u > 0.62 && u < 0.74 && v > 0.45 && v < 0.58;
        p[0] = window ? 210 : 190, p[1] = window ? 230 : 30, p[2] = window ? 250 : 40;
      }
      // Alpha depends on u alone. At 256 pixels wide, columns 0 to 25 are half clear and the rest
      // are opaque.
      p[3] = static_cast<uint8_t>(u < 0.1 ? 128 : 255);  // a half-clear edge
    }
  return rgba;
}

// Halves a picture (each pixel the mean of four).
std::vector<uint8_t> Half(const std::vector<uint8_t>& rgba, int width, int height) {
  // A side never drops below 1, so a 2x1 picture becomes 1x1.
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            // Where a side is only one pixel long, the clamp reads that pixel twice, so the sum
            // always has four parts and dividing by 4 stays right.
            const int sx = std::min(width - 1, x * 2 + dx), sy = std::min(height - 1, y * 2 + dy);
            sum += rgba[(static_cast<size_t>(sy) * width + sx) * 4 + c];
          }
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
      }
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2 + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
    // A separator follows every eighth byte except the last one of the data; it is a line feed
    // after each 32 bytes and a blank otherwise.
    if (i % 8 == 7 && i + 1 < bytes.size()) out += i % 32 == 31 ? '\n' : ' ';
  }
  return out;
}

// The levels of a picture down to 1x1: DXT blocks (`flag`), or plain B G R A bytes.
std::vector<std::vector<uint8_t>> Levels(std::vector<uint8_t> rgba, int width, int height, int flag, bool all) {
  std::vector<std::vector<uint8_t>> levels;
  // The full-size picture is always the first level. With `all` set, 256x128 runs through 128x64,
  // 64x32 and so on to 2x1 and 1x1, nine levels in total.
  for (;;) {
    if (flag) {
      // DXT stores blocks of 4x4 pixels, so even the 1x1 level takes one whole block.
      std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(width, height, flag)));
      squish::CompressImage(rgba.data(), width, height, blocks.data(), flag);
      levels.push_back(std::move(blocks));
    } else {
      std::vector<uint8_t> plain(rgba.size());
      for (size_t i = 0; i < rgba.size(); i += 4)
        plain[i] = rgba[i + 2], plain[i + 1] = rgba[i + 1], plain[i + 2] = rgba[i], plain[i + 3] = rgba[i + 3];
      levels.push_back(std::move(plain));
    }
    if (!all || (width == 1 && height == 1)) return levels;
    // Half needs the old size, so the width and height are halved only after it.
    rgba = Half(rgba, width, height);
    width = std::max(1, width / 2), height = std::max(1, height / 2);
  }
}

std::string TextureXml(const std::string& name, int width, int height, const char* format,
                       const std::vector<std::vector<uint8_t>>& levels) {
  XmlText x;
  x.Root("cTextureFile").Text("Name", name);
  x.Integer("Width", "sUInt32", width).Integer("Height", "sUInt32", height);
  x.Text("Format", format);
  x.Open("Data");
  // The size attribute counts bytes, not hex characters; TextureToDds refuses a level where the
  // two differ.
  for (const auto& level : levels) x.Leaf("d:blob", {{"d:size", std::to_string(level.size())}}, Hex(level));
  return x.Done();
}

void Put32(std::string& b, size_t at, uint32_t v) {
  // Least significant byte first, as DDS header fields are stored: 0x1000 becomes 00 10 00 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

QImage ImageOf(const std::vector<uint8_t>& rgba, int width, int height) {
  // This image only points into the caller's vector; copy() gives the result pixels of its own, so
  // it may outlive the vector.
  QImage image(rgba.data(), width, height, width * 4, QImage::Format_RGBA8888);
  return image.copy();
}

}  // namespace

std::size_t WriteTextureCases(const fs::path& root) {
  Writer w(root);
  const std::string product = kTextureDemoProduct;
  const std::string engine = product + "\\RailVehicles\\Engine";

  const auto body = Scene(256, 128);
  w.Binary(engine + "\\Textures\\Engine_Body.TgPcDx",
           TextureXml("engine_body", 256, 128, "HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA",
                      Levels(body, 256, 128, squish::kDxt5, true)));
  // Flag 0 chooses plain B G R A bytes, and only the full size is stored.
  const auto cab = Scene(64, 64);
  w.Binary(engine + "\\Textures\\Engine_Cab.TgPcDx",
           TextureXml("engine_cab", 64, 64, "HC_IMAGE_FORMAT_COLA8888", Levels(cab, 64, 64, 0, false)));

  // The viewer's pictures.
  const std::string pictures = product + "\\Pictures";
  const auto scene = Scene(320, 160);
  {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ImageOf(scene, 320, 160).save(&buffer, "PNG");
    // The view points into `png`, so it must be used before this block ends.
    w.Bytes(pictures + "\\Route.png", std::string_view(png.constData(), static_cast<size_t>(png.size())));
  }
  w.Bytes(pictures + "\\Signal.tga", pictures::EncodeTga(ImageOf(Scene(96, 96), 96, 96)));
  const auto panel = Scene(128, 64);
  const auto dxt1 = Levels(panel, 128, 64, squish::kDxt1, false)[0];
  {
    // The header the texture tools write: fixed flags, the level's size as its pitch.
    std::string dds(128, '\0');
    dds.replace(0, 4, "DDS ");
    Put32(dds, 4, 124), Put32(dds, 8, 0x00081009), Put32(dds, 12, 64), Put32(dds, 16, 128);
    // For 128x64 in DXT1 this is 32 x 16 blocks of 8 bytes, 4,096.
    Put32(dds, 20, static_cast<uint32_t>(dxt1.size())), Put32(dds, 76, 32), Put32(dds, 80, 4);
    dds.replace(84, 4, "DXT1");
    dds.append(reinterpret_cast<const char*>(dxt1.data()), dxt1.size());
    w.Bytes(pictures + "\\Panel.dds", dds);
  }
  {
    // The usual header of plain 24-bit pixels (B G R).
    std::string dds(128, '\0');
    dds.replace(0, 4, "DDS ");
    // The pitch here is the length of one row, 128 x 3 = 384 bytes, unlike the whole level's size
    // in the picture above.
    Put32(dds, 4, 124), Put32(dds, 8, 0x100F), Put32(dds, 12, 64), Put32(dds, 16, 128), Put32(dds, 20, 128 * 3);
    Put32(dds, 76, 32), Put32(dds, 80, 0x40), Put32(dds, 88, 24);
    Put32(dds, 92, 0xFF0000), Put32(dds, 96, 0xFF00), Put32(dds, 100, 0xFF), Put32(dds, 108, 0x1000);
    // Blue goes first to match the masks above, and the alpha byte is dropped.
    for (size_t i = 0; i < panel.size(); i += 4) dds += {static_cast<char>(panel[i + 2]), static_cast<char>(panel[i + 1]), static_cast<char>(panel[i])};
    w.Bytes(pictures + "\\Panel_Usual.dds", dds);
  }
  {
    // A route picture for the thumbnail builder: 256x128 DXT1 with six levels, as the
    // texture tools write a DDS file (copy it into TempDDS to try the builder).
    const auto levels = Levels(Scene(256, 128), 256, 128, squish::kDxt1, true);
    std::string dds(128, '\0');
    dds.replace(0, 4, "DDS ");
    Put32(dds, 4, 124), Put32(dds, 8, 0x000A1009), Put32(dds, 12, 128), Put32(dds, 16, 256);
    // Field 28 holds one less than the six levels, as TextureToDds writes it.
    Put32(dds, 20, static_cast<uint32_t>(levels[0].size())), Put32(dds, 28, 5), Put32(dds, 76, 32), Put32(dds, 80, 4);
    dds.replace(84, 4, "DXT1");
    Put32(dds, 108, 0x00401008);
    // Levels made nine; only the first six, from 256x128 to 8x4, are stored.
    for (size_t i = 0; i < 6; ++i) dds.append(reinterpret_cast<const char*>(levels[i].data()), levels[i].size());
    w.Bytes(pictures + "\\Thumbnail.dds", dds);
  }
  return 0;
}

namespace {
const Cases kTextureCases{70, [](const fs::path& root) { return WriteTextureCases(root); }};
}  // namespace

}  // namespace demo
