// The picture layer's own codecs (DDS read, TGA read and write) and the viewer's
// operations: grey, flip, a quarter turn, saving by format code and printing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "support/DdsFiles.h"
#include "support/PictureChecks.h"
#include "support/TempFolders.h"

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using dds_files::Header;
using dds_files::Kind;
using picture_checks::Blocks;
using picture_checks::ExpectPixels;
using picture_checks::Gradient;
using picture_checks::Pixels;
using picture_checks::Rgba;

namespace {

struct Format {
  const char* name;
  Kind kind;
  int squishFlag;  // 0: plain pixels
  const char* infoName;
  int bits;        // as the header gives them
};

// The picture and the levels of a DDS file of `format`: `levels` levels, each half the
// size of the one before; the levels after the first hold other bytes (never shown).
struct DdsCase {
  Pixels top;
  std::vector<std::vector<uint8_t>> levels;
};
DdsCase MakeLevels(const Format& f, Header header, int width, int height, int levels) {
  DdsCase c;
  c.top = f.squishFlag ? Blocks(width, height, f.squishFlag == squish::kDxt1) : Gradient(width, height);
  if (f.kind == Kind::Rgb888)
    for (Rgba& p : c.top.p) p.a = 255;
  const int bytes = dds_files::PlainBytes(f.kind, header);
  for (int k = 0; k < levels; ++k) {
    const Pixels level = k == 0 ? c.top : Gradient(std::max(1, width >> k), std::max(1, height >> k));
    c.levels.push_back(f.squishFlag ? texture_xml::Compress(level, f.squishFlag) : texture_xml::Plain(level, bytes));
  }
  return c;
}

const Format kFormats[] = {
    {"DXT1", Kind::Dxt1, squish::kDxt1, "DDS DXT1", 4},
    {"DXT3", Kind::Dxt3, squish::kDxt3, "DDS DXT3", 8},
    {"DXT5", Kind::Dxt5, squish::kDxt5, "DDS DXT5", 8},
    {"RGB 8.8.8", Kind::Rgb888, 0, "", 0},
    {"ARGB 8.8.8.8", Kind::Argb8888, 0, "DDS ARGB", 32},
};

}  // namespace

TEST(PictureCodecs, DdsFilesOfEveryTextureFormatShowTheirTopLevelInBothHeaderForms) {
  for (const Format& f : kFormats)
    for (Header header : {Header::TextureTools, Header::Usual})
      for (int levels : {1, 4}) {
        const std::string what = std::string(f.name) + (header == Header::Usual ? ", usual header" : ", tools' header") +
                                 ", " + std::to_string(levels) + " levels";
        const DdsCase c = MakeLevels(f, header, 16, 8, levels);
        const std::string bytes = dds_files::Dds(f.kind, 16, 8, c.levels, header);
        pictures::ImageInfo info;
        const QImage image = pictures::DecodeDds(bytes, info);
        ASSERT_FALSE(image.isNull()) << what;
        ExpectPixels(image, c.top, what);
        EXPECT_EQ(info.width, 16) << what;
        EXPECT_EQ(info.height, 8) << what;
        if (f.kind == Kind::Rgb888) {
          // The tools' header says 32 bits with an alpha mask; the usual one 24 without.
          EXPECT_EQ(info.formatName, header == Header::Usual ? "DDS RGB" : "DDS ARGB") << what;
          EXPECT_EQ(info.bitsPerPixel, header == Header::Usual ? 24 : 32) << what;
        } else {
          EXPECT_EQ(info.formatName, f.infoName) << what;
          EXPECT_EQ(info.bitsPerPixel, f.bits) << what;
        }
      }
}

TEST(PictureCodecs, DdsFilesThatCannotBeShownGiveNothing) {
  const DdsCase c = MakeLevels(kFormats[0], Header::TextureTools, 8, 8, 1);
  const std::string good = dds_files::Dds(Kind::Dxt1, 8, 8, c.levels, Header::TextureTools);
  const DdsCase plain = MakeLevels(kFormats[4], Header::Usual, 4, 4, 1);
  const std::string goodPlain = dds_files::Dds(Kind::Argb8888, 4, 4, plain.levels, Header::Usual);
  pictures::ImageInfo info;
  ASSERT_FALSE(pictures::DecodeDds(good, info).isNull());
  ASSERT_FALSE(pictures::DecodeDds(goodPlain, info).isNull());
  auto with = [](std::string b, size_t at, const std::string& bytes) { return b.replace(at, bytes.size(), bytes); };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"DXT data one byte short", good.substr(0, good.size() - 1)},
      {"plain data one byte short", goodPlain.substr(0, goodPlain.size() - 1)},
      {"header cut short", good.substr(0, 100)},
      {"no DDS mark", with(good, 0, "DDX ")},
      {"another four-character code", with(good, 84, "DX10")},
      {"16-bit plain pixels", with(goodPlain, 88, std::string("\x10\0\0\0", 4))},
      {"neither compressed nor plain", with(good, 80, std::string("\0\0\0\0", 4))},
      {"zero width", with(good, 16, std::string("\0\0\0\0", 4))},
      {"a width too large to allocate", with(good, 16, std::string("\0\0\x10\0", 4))},
  };
  for (const auto& k : cases) {
    info = {"left over", 1, 2, 3, {}};
    EXPECT_TRUE(pictures::DecodeDds(k.bytes, info).isNull()) << k.name;
    EXPECT_EQ(info.formatName, "") << k.name;
  }
}

TEST(PictureCodecs, DdsSizeComesFromItsHeaderNeverFromThePitch) {
  // The tools write a fixed pitch for plain pixels (4096 whatever the width), and a
  // pitch of 0 is common: the picture is the same.
  const DdsCase c = MakeLevels(kFormats[4], Header::TextureTools, 6, 3, 1);
  std::string bytes = dds_files::Dds(Kind::Argb8888, 6, 3, c.levels, Header::TextureTools);
  for (uint32_t pitch : {0u, 24u, 4096u, 123457u}) {
    dds_files::Put32(bytes, 20, pitch);
    pictures::ImageInfo info;
    ExpectPixels(pictures::DecodeDds(bytes, info), c.top, "pitch " + std::to_string(pitch));
  }
}

TEST(PictureCodecs, TgaWrittenIsReadBackAndTheOtherLayoutsRead) {
  TempFolders folders;
  const Pixels source = Gradient(9, 5);
  const QImage image = picture_checks::ToImage(source);

  // Written (32 bits, alpha kept), then read back through the file reader by its ending.
  const std::string file = paths::ToInternal(folders.Root() / "out.TGA");
  ASSERT_TRUE(pictures::SavePicture(image, file, pictures::kSaveTga));
  pictures::ImageInfo info;
  ExpectPixels(pictures::ReadImageFile(file, info), source, "written TGA");
  EXPECT_EQ(info.formatName, "TGA");
  EXPECT_EQ(info.bitsPerPixel, 32);

  // Other files: bottom row first, 24 bits, run-length coded with a packet running on
  // into the next row, an identification text before the pixels.
  auto header = [](int type, int w, int h, int depth, int descriptor, const std::string& id = "") {
    std::string b(18, '\0');
    b[0] = static_cast<char>(id.size());
    b[2] = static_cast<char>(type);
    b[12] = static_cast<char>(w), b[14] = static_cast<char>(h);
    b[16] = static_cast<char>(depth), b[17] = static_cast<char>(descriptor);
    return b + id;
  };
  auto pixel = [](const Rgba& c, int depth) {
    std::string p{static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
    if (depth == 32) p += static_cast<char>(c.a);
    return p;
  };
  const Pixels small = Gradient(3, 2);
  std::string bottomFirst24 = header(2, 3, 2, 24, 0, "made by hand");
  for (int y = 1; y >= 0; --y)
    for (int x = 0; x < 3; ++x) bottomFirst24 += pixel(small.At(x, y), 24);
  Pixels opaque = small;
  for (Rgba& p : opaque.p) p.a = 255;

  // Run-length, top row first, 32 bits: a run of four of one colour across both rows,
  // then two plain pixels.
  const Rgba red{200, 10, 20, 128}, a{1, 2, 3, 4}, b{5, 6, 7, 8};
  std::string runs = header(10, 3, 2, 32, 0x28);
  runs += static_cast<char>(0x80 | 3) + pixel(red, 32);
  runs += static_cast<char>(1) + pixel(a, 32) + pixel(b, 32);
  const Pixels expectedRuns{3, 2, {red, red, red, red, a, b}};

  struct Case {
    const char* name;
    std::string bytes;
    Pixels expected;
  };
  const Case cases[] = {{"24 bits, bottom row first", bottomFirst24, opaque},
                        {"run-length, 32 bits", runs, expectedRuns}};
  for (const Case& c : cases) {
    ExpectPixels(pictures::DecodeTga(c.bytes, info), c.expected, c.name);
    // One byte short: nothing.
    EXPECT_TRUE(pictures::DecodeTga(c.bytes.substr(0, c.bytes.size() - 1), info).isNull()) << c.name;
  }
  std::string colourMapped = bottomFirst24;
  colourMapped[2] = 1;
  EXPECT_TRUE(pictures::DecodeTga(colourMapped, info).isNull()) << "colour-mapped pictures are not read";
}

namespace {

std::string TgaHeader(int type, int width, int height, int depth) {
  std::string b(18, '\0');
  b[2] = static_cast<char>(type);
  b[12] = static_cast<char>(width & 0xFF), b[13] = static_cast<char>(width >> 8);
  b[14] = static_cast<char>(height & 0xFF), b[15] = static_cast<char>(height >> 8);
  b[16] = static_cast<char>(depth), b[17] = 0x28;
  return b;
}

}  // namespace

TEST(PictureCodecs, PicturesTooLargeAreRefusedWithTheirSize) {
  using texture_xml::Xml;
  // A DXT1 header of 32768 x 16400 (2 GB decoded); 16384 x 16384 (1 GB); a run-length
  // TGA whose 10 MB of packets would unpack to 1 GB; a TGA header of 65535 x 65535 with
  // ten bytes of data; a texture of 32768 x 16400.
  std::string rle = TgaHeader(10, 16384, 16384, 32);
  const std::string packet = std::string(1, static_cast<char>(0xFF)) + "abcd";
  for (size_t n = 0; n < size_t{16384} * 16384 / 128; ++n) rle += packet;
  const struct {
    const char* name;
    std::string bytes;
    QImage (*decode)(std::string_view, pictures::ImageInfo&);
    const char* size;
  } cases[] = {
      {"DXT1 DDS", dds_files::Dds(Kind::Dxt1, 32768, 16400, {std::vector<uint8_t>(64)}, Header::Usual),
       &pictures::DecodeDds, "32768 x 16400 pixels, 2050 MB"},
      {"DXT5 DDS", dds_files::Dds(Kind::Dxt5, 16384, 16384, {std::vector<uint8_t>(64)}, Header::Usual),
       &pictures::DecodeDds, "16384 x 16384 pixels, 1024 MB"},
      {"run-length TGA", rle, &pictures::DecodeTga, "16384 x 16384"},
      {"plain TGA", TgaHeader(2, 65535, 65535, 24) + "0123456789", &pictures::DecodeTga, "65535 x 65535"},
      {"texture", Xml("HC_IMAGE_FORMAT_COMPRESSED", 32768, 16400, {std::vector<uint8_t>(64)}),
       &pictures::DecodeTextureXml, "32768 x 16400"},
  };
  for (const auto& c : cases) {
    pictures::ImageInfo info;
    EXPECT_TRUE(c.decode(c.bytes, info).isNull()) << c.name;
    EXPECT_NE(info.refusal.find(c.size), std::string::npos) << c.name << ": " << info.refusal;
    EXPECT_EQ(info.formatName, "") << c.name;
  }
  // Within the limits a short file is no picture, and nothing is said of its size.
  EXPECT_EQ(pictures::TooLarge(8192, 8192), "");
  EXPECT_EQ(pictures::TooLarge(16384, 4096), "");
  EXPECT_NE(pictures::TooLarge(16385, 1), "");
  EXPECT_NE(pictures::TooLarge(4294967295, 4278190084).find("4294967295 x 4278190084 pixels"),
            std::string::npos);
  pictures::ImageInfo info;
  EXPECT_TRUE(pictures::DecodeTga(TgaHeader(2, 8000, 8000, 32) + "0123456789", info).isNull());
  EXPECT_EQ(info.refusal, "");

  // The viewer's file reader hands the reason on.
  TempFolders folders;
  TempFolders::WriteFile(folders.Root() / "huge.tga", TgaHeader(2, 65535, 65535, 24));
  EXPECT_TRUE(pictures::ReadImageFile(paths::ToInternal(folders.Root() / "huge.tga"), info).isNull());
  EXPECT_NE(info.refusal.find("65535 x 65535"), std::string::npos) << info.refusal;
}

namespace {

// A "Vm…:" figure of /proc/self/status, in kB.
long VmFigure(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(std::strlen(name)));
  return -1;
}

}  // namespace

TEST(PictureCodecs, AShortTgaIsRefusedBeforeItsPictureIsMade) {
  // Headers of 8192 x 8192 (256 MB as a picture, within the limits) over ten bytes of
  // data. Each is decoded in a child process, whose peak address space starts at its size
  // when forked, so what the decode reserves shows even where it is never touched.
  for (int type : {2, 10}) {
    const std::string bytes = TgaHeader(type, 8192, 8192, 32) + "0123456789";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const long before = VmFigure("VmSize:");
      pictures::ImageInfo info;
      const bool refused = pictures::DecodeTga(bytes, info).isNull() && info.formatName.empty();
      const long grownMb = (VmFigure("VmPeak:") - before) / 1024;
      ::_exit(refused ? static_cast<int>(std::clamp(grownMb, 0L, 250L)) : 255);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "type " << type << ": the child ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 255) << "type " << type << ": ten bytes were read as a picture";
    EXPECT_LT(WEXITSTATUS(status), 16) << "type " << type << ": the decode reserved " << WEXITSTATUS(status)
                                        << " MB for a picture its data cannot fill";
  }
}

TEST(PictureCodecs, DxtPicturesTallerThanABandDecodeWhole) {
  // Decoded in bands of rows: a picture of several bands, its height and width no
  // multiple of a block, comes out as one.
  for (const Format& f : {kFormats[0], kFormats[1], kFormats[2]}) {
    const DdsCase c = MakeLevels(f, Header::Usual, 70, 611, 1);
    pictures::ImageInfo info;
    ExpectPixels(pictures::DecodeDds(dds_files::Dds(f.kind, 70, 611, c.levels, Header::Usual), info), c.top, f.name);
    ExpectPixels(pictures::DecodeTextureXml(texture_xml::Xml(std::string("HC_IMAGE_FORMAT_COMPRESSED") +
                                                                 (f.squishFlag == squish::kDxt1   ? ""
                                                                  : f.squishFlag == squish::kDxt3 ? "_EXPL_ALPHA"
                                                                                                  : "_INTERP_ALPHA"),
                                                             70, 611, c.levels),
                                            info),
                 c.top, std::string(f.name) + " texture");
  }
}

TEST(PictureCodecs, OperationsTurnFlipAndGreyThePicture) {
  // A 3x2 picture of distinct pixels.
  const Pixels source = Gradient(3, 2);
  const QImage image = picture_checks::ToImage(source);

  const QImage turned = pictures::Rotate90(image);
  ASSERT_EQ(turned.size(), QSize(2, 3));
  // A quarter turn clockwise: the bottom-left pixel comes to the top left.
  EXPECT_EQ(picture_checks::PixelOf(turned, 0, 0), source.At(0, 1));
  EXPECT_EQ(picture_checks::PixelOf(turned, 1, 0), source.At(0, 0));
  EXPECT_EQ(picture_checks::PixelOf(turned, 0, 2), source.At(2, 1));

  const QImage flipped = pictures::Flip(image);
  EXPECT_EQ(picture_checks::PixelOf(flipped, 2, 0), source.At(2, 1));
  EXPECT_EQ(picture_checks::PixelOf(flipped, 0, 1), source.At(0, 0));

  const QImage greyed = pictures::Greyscale(image);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Rgba in = source.At(x, y), out = picture_checks::PixelOf(greyed, x, y);
      EXPECT_EQ(out.r, qGray(in.r, in.g, in.b));
      EXPECT_TRUE(out.r == out.g && out.g == out.b);
      EXPECT_EQ(out.a, in.a) << "alpha is kept";
    }
  // Four quarter turns give the picture back.
  QImage round = image;
  for (int i = 0; i < 4; ++i) round = pictures::Rotate90(round);
  ExpectPixels(round, source, "four turns");
}

TEST(PictureCodecs, SavingByFormatCodeWritesOnlyTheThreeFormats) {
  const struct {
    const char* name;
    int code;
  } codes[] = {{"a.jpg", 2},  {"a.png", 9},      {"a.tga", 23},   {"a.JPG", 0}, {"a.Png", 0},
               {"a.jpeg", 0}, {"a.bmp", 0},      {"jpg", 2},      {"pg", 0},    {"", 0}};
  for (const auto& c : codes) EXPECT_EQ(pictures::SaveFormatOf(c.name), c.code) << c.name;

  TempFolders folders;
  const QImage image = picture_checks::ToImage(Blocks(8, 4, true));
  for (int code : {pictures::kSaveJpeg, pictures::kSavePng, pictures::kSaveTga}) {
    const std::string file = paths::ToInternal(folders.Root() / ("out" + std::to_string(code)));
    ASSERT_TRUE(pictures::SavePicture(image, file, code)) << code;
    pictures::ImageInfo info;
    const QImage back = code == pictures::kSaveTga
                            ? pictures::DecodeTga(TempFolders::ReadFile(folders.Root() / ("out" + std::to_string(code))), info)
                            : pictures::ReadImageFile(file, info);
    ASSERT_EQ(back.size(), image.size()) << code;
    EXPECT_EQ(info.formatName, code == pictures::kSaveJpeg ? "JPEG" : code == pictures::kSavePng ? "PNG" : "TGA");
  }
  const std::string none = paths::ToInternal(folders.Root() / "none.bmp");
  EXPECT_FALSE(pictures::SavePicture(image, none, pictures::kSaveNone));
  EXPECT_FALSE(pictures::SavePicture(QImage(), paths::ToInternal(folders.Root() / "empty.png"), pictures::kSavePng));
  EXPECT_FALSE(fs::exists(folders.Root() / "none.bmp"));
  EXPECT_FALSE(fs::exists(folders.Root() / "empty.png"));
}

TEST(PictureCodecs, PrintsThePictureToAPdfPage) {
  TempFolders folders;
  const fs::path pdf = folders.Root() / "picture.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  EXPECT_FALSE(pictures::PrintPicture(QImage(), printer));
  ASSERT_TRUE(pictures::PrintPicture(picture_checks::ToImage(Gradient(64, 32)), printer));
  const std::string bytes = TempFolders::ReadFile(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("/Image"), std::string::npos) << "the page holds the picture";
}
