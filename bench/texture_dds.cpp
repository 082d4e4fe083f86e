// Times the DDS conversions of a 4096x4096 DXT5 texture with its thirteen levels:
//   1. texture XML to a DDS file and its header file (the work of "Convert .TgPcDx to
//      .dds"), beside `xxd -r -p` turning the same pixel bytes' hex into bytes;
//   2. the DDS file and its header file back to the texture's XML (the work of "Convert
//      .dds to .TgPcDx" before the converter runs), beside `xxd -p` turning the same
//      pixel bytes into hex.
// Both run as the commands run them, files written included; the converter's own run
// is the same as for any file and is not part of either figure.
//   bench_texture_dds [work folder]
#include <squish.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "textures/TextureDds.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 4096;

// The texture's XML as the converter writes it: every level of a 4096x4096 picture as DXT5
// blocks, the hex of each level on one line.
std::string TextureXml(std::string& pixels) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cTextureFile xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                    "\t<Name d:type=\"cDeltaString\">big</Name>\r\n"
                    "\t<Width d:type=\"sUInt32\">4096</Width>\r\n\t<Height d:type=\"sUInt32\">4096</Height>\r\n"
                    "\t<Format d:type=\"cDeltaString\">HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA</Format>\r\n"
                    "\t<Data>\r\n";
  static const char kDigits[] = "0123456789ABCDEF";
  for (int side = kSide; side >= 1; side /= 2) {
    std::vector<squish::u8> rgba(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        squish::u8* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
        p[0] = static_cast<squish::u8>(x * 4096 / side / 16), p[1] = static_cast<squish::u8>(y * 4096 / side / 16);
        p[2] = static_cast<squish::u8>((x ^ y) & 0xff), p[3] = 200;
      }
    std::vector<squish::u8> blocks(static_cast<size_t>(squish::GetStorageRequirements(side, side, squish::kDxt5)));
    squish::CompressImage(rgba.data(), side, side, blocks.data(), squish::kDxt5 | squish::kColourRangeFit);
    pixels.append(reinterpret_cast<const char*>(blocks.data()), blocks.size());
    xml += "\t\t<d:blob d:size=\"" + std::to_string(blocks.size()) + "\">";
    for (squish::u8 b : blocks) {
      xml += kDigits[b >> 4];
      xml += kDigits[b & 15];
    }
    xml += "</d:blob>\r\n";
  }
  return xml + "\t</Data>\r\n</cTextureFile>\r\n";
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Row(const char* what, double seconds) { std::printf("  %-62s %9.3f\n", what, seconds); }

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-dds");
  fs::create_directories(root);
  const fs::path xmlFile = root / "big.xml", pixelFile = root / "pixels.bin", hexFile = root / "pixels.hex";
  const fs::path dds = root / "big.dds", header = root / "big.dat", back = root / "back.xml";
  if (!fs::exists(xmlFile) || !fs::exists(pixelFile)) {
    std::printf("generating %s ...\n", xmlFile.c_str());
    std::string pixels;
    std::ofstream(xmlFile, std::ios::binary) << TextureXml(pixels);
    std::ofstream(pixelFile, std::ios::binary) << pixels;
  }
  const std::string xml = Read(xmlFile);

  // 1. To DDS: the XML read, cut and decoded, the DDS file and the header file written.
  size_t levels = 0;
  const double tToDds = bench::Best(3, [&] {
    const textures::DdsFromTexture made = textures::TextureToDds(Read(xmlFile), false);
    if (!made) {
      std::printf("refused: %s\n", made.refusal.c_str());
      std::exit(1);
    }
    levels = made.sizes.size();
    fileops::ReplaceFileBytes(dds, made.dds);
    fileops::ReplaceFileBytes(header, textures::HeaderFileText({made.pieces, made.sizes, "C:\\Sim\\big.TgPcDx"}));
  });
  std::system(("xxd -p " + bench::Quote(pixelFile.string()) + " > " + bench::Quote(hexFile.string())).c_str());
  const double tUnhex = bench::Best(3, [&] {
    std::system(("xxd -r -p " + bench::Quote(hexFile.string()) + " > " + bench::Quote((root / "unhex.bin").string()))
                    .c_str());
  });

  // 2. Back: the header file and the DDS file read, the XML written.
  const double tBack = bench::Best(3, [&] {
    std::string problem;
    const auto h = textures::ReadHeaderFile(Read(header), problem);
    const auto text = h ? textures::TextureXmlFromDds(*h, Read(dds), problem) : std::nullopt;
    if (!text) {
      std::printf("refused: %s\n", problem.c_str());
      std::exit(1);
    }
    fileops::ReplaceFileBytes(back, *text);
  });
  const double tHex = bench::Best(3, [&] {
    std::system(("xxd -p " + bench::Quote(pixelFile.string()) + " > " + bench::Quote(hexFile.string())).c_str());
  });

  std::printf("4096x4096 DXT5, %zu levels: XML %.1f MB, pixel data %.1f MB, DDS %.1f MB, XML back %.1f MB\n", levels,
              fs::file_size(xmlFile) / 1e6, fs::file_size(pixelFile) / 1e6, fs::file_size(dds) / 1e6,
              fs::file_size(back) / 1e6);
  std::printf("  %-62s %9s\n", "", "seconds");
  Row("texture XML to DDS file and header file", tToDds);
  Row("xxd -r -p of the pixel bytes' hex (anchor)", tUnhex);
  Row("header file and DDS file back to texture XML", tBack);
  Row("xxd -p of the pixel bytes (anchor)", tHex);
  std::printf("  to DDS / xxd -r -p = %.2f, back / xxd -p = %.2f\n", tToDds / tUnhex, tBack / tHex);
  std::printf("(best of 3 runs each)\n");
  fs::remove(root / "unhex.bin");
  return 0;
}
