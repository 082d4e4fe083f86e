// Writes the deep-snow texture that "Make Better Snow" copies over the selected
// textures (data/Templates/Snow000_Deep.TgPcDx):
//   snow_texture "<output .TgPcDx>"
// A 64 x 64 DXT1 picture of packed snow (white with a faint blue-grey grain) and its
// mip levels down to 1 x 1, written as the converter's XML of a texture and made into
// the simulator's binary form by the built-in converter. The grain comes from a fixed
// seed, so the file is the same on every run. Exit code 0 when the texture was written.
#include <squish.h>

#include <QCoreApplication>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"

namespace {

constexpr int kSize = 64;

// The top level as R G B A bytes: snow, with grain and a few brighter glints.
std::vector<uint8_t> Snow() {
  std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
  uint32_t seed = 0x5eed5u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (size_t p = 0; p < rgba.size(); p += 4) {
    const uint32_t r = next();
    int shade = 236 + static_cast<int>(r % 14);  // 236 … 249
    if (r > 250) shade = 255;                    // a glint
    rgba[p] = static_cast<uint8_t>(shade - 4);
    rgba[p + 1] = static_cast<uint8_t>(shade - 1);
    rgba[p + 2] = static_cast<uint8_t>(std::min(255, shade + 5));
    rgba[p + 3] = 255;
  }
  return rgba;
}

// The next smaller level: each pixel the mean of the four it covers.
std::vector<uint8_t> Half(const std::vector<uint8_t>& rgba, int size) {
  const int half = size / 2;
  std::vector<uint8_t> out(static_cast<size_t>(half) * half * 4);
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += rgba[((2 * y + dy) * size + 2 * x + dx) * 4 + c];
        out[(y * half + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += i % 32 == 0 ? "\r\n" : (i % 8 == 0 ? " " : "");
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string TextureXml() {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<cTextureFile xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
      "\t<Name d:type=\"cDeltaString\">snow000_deep</Name>\r\n"
      "\t<Width d:type=\"sUInt32\">64</Width>\r\n"
      "\t<Height d:type=\"sUInt32\">64</Height>\r\n"
      "\t<Format d:type=\"cDeltaString\">HC_IMAGE_FORMAT_COMPRESSED</Format>\r\n"
      "\t<Data>\r\n";
  std::vector<uint8_t> level = Snow();
  for (int size = kSize;; size /= 2) {
    std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(size, size, squish::kDxt1)));
    squish::CompressImage(level.data(), size, size, blocks.data(), squish::kDxt1);
    x += "\t\t<d:blob d:size=\"" + std::to_string(blocks.size()) + "\">" + Hex(blocks) + "</d:blob>\r\n";
    if (size == 1) break;
    level = Half(level, size);
  }
  return x + "\t</Data>\r\n</cTextureFile>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: snow_texture \"<output .TgPcDx>\"\n";
    return 2;
  }
  const std::string output = paths::ToInternal(std::filesystem::absolute(argv[1]));
  const std::string xmlPath = output + ".xml";
  {
    FILE* f = std::fopen(paths::ToNative(xmlPath).c_str(), "wb");
    if (!f) {
      std::cerr << "cannot write " << argv[1] << ".xml\n";
      return 1;
    }
    const std::string xml = TextureXml();
    std::fwrite(xml.data(), 1, xml.size(), f);
    std::fclose(f);
  }
  const converter::Result made = converter::ToBinWith(converter::Kind::Native, xmlPath, output);
  std::filesystem::remove(paths::ToNative(xmlPath));
  if (!made) {
    std::cerr << "the converter refused the snow texture: " << made.Details() << "\n";
    return 1;
  }
  return 0;
}
