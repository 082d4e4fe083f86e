/*
 * Exercises the pictures functions from both ends: textures held as XML text, ordinary picture
 * files on disk, the bitmap writer and the texture extension check. Texture cases build their
 * input in memory from known pixels, pass it through DecodeTextureXml and compare the image and
 * the ImageInfo it fills with those same pixels. File cases write real files into a TempFolders
 * tree through native paths, then reach them through backslash paths. Refusals are held to a null
 * image and cleared ImageInfo fields.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "support/PictureChecks.h"
#include "support/TempFolders.h"
#include "support/TextureXml.h"

namespace fs = std::filesystem;
using texture_xml::Pixels;
using texture_xml::Rgba;

using picture_checks::Blocks;
using picture_checks::ExpectPixels;
using picture_checks::Gradient;

TEST(Pictures, DecodesEachTextureFormatToItsPixels) {
  struct Case {
    std::string name, format;
    int width, height;
    // Zero doubles as the marker for uncompressed data, which works because squish's format flags
    // are nonzero bits.
    int squishFlag;     // 0: plain
    // Not handed to Xml, so the two COL888 cases differ to the decoder just in how much data they
    // carry: 7x5x3 = 105 bytes against 5x3x4 = 60.
    int bytesPerPixel;  // plain only
    bool brokenHex;
    std::string formatName;
    int bitsPerPixel;
  };
  const Case cases[] = {
      {"DXT1", "HC_IMAGE_FORMAT_COMPRESSED", 8, 8, squish::kDxt1, 0, false, "DXT1 ARGB", 4},
      {"DXT3", "HC_IMAGE_FORMAT_COMPRESSED_EXPL_ALPHA", 12, 8, squish::kDxt3, 0, true, "DXT3 ARGB", 8},
      {"DXT5 of a size not a multiple of 4", "HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA", 10, 6, squish::kDxt5, 0,
       false, "DXT5 ARGB", 8},
      {"format text in other case", "hc_image_format_compressed_interp_alpha", 8, 4, squish::kDxt5, 0, true,
       "DXT5 ARGB", 8},
      {"ARGB 8.8.8.8", "HC_IMAGE_FORMAT_COLA8888", 7, 5, 0, 4, true, "ARGB 8.8.8.8", 32},
      {"RGB 8.8.8, three bytes", "HC_IMAGE_FORMAT_COL888", 7, 5, 0, 3, false, "RGB 8.8.8", 24},
      {"RGB 8.8.8, four bytes", "HC_IMAGE_FORMAT_COL888", 5, 3, 0, 4, false, "RGB 8.8.8", 24},
  };
  for (const Case& c : cases) {
    Pixels source = c.squishFlag ? Blocks(c.width, c.height, c.squishFlag == squish::kDxt1)
                                 : Gradient(c.width, c.height);
    // Blocks are 4x4, so 8x8 in DXT1 is 4 blocks of 8 bytes, 32 in all, and next gets 8 bytes. The
    // 10x6 DXT5 case rounds up to 3x2 blocks of 16 bytes, 96 in all, and the padding must not show
    // in the image.
    const std::vector<uint8_t> top =
        c.squishFlag ? texture_xml::Compress(source, c.squishFlag) : texture_xml::Plain(source, c.bytesPerPixel);
    // A second, smaller mip level follows; only the full-size level is shown.
    const std::vector<uint8_t> next(top.size() / 4, 0xAB);
    const std::string xml = texture_xml::Xml(c.format, c.width, c.height, {top, next}, c.brokenHex);

    // Compressed cases are compared with the source too, not with a second decode, so the Blocks
    // picture has to survive compression within what ExpectPixels accepts.
    Pixels expected = source;
    if (c.format == "HC_IMAGE_FORMAT_COL888") {
      for (Rgba& p : expected.p) p.a = 255;  // opaque; a fourth byte is not alpha
    }

    pictures::ImageInfo info;
    const QImage image = pictures::DecodeTextureXml(xml, info);
    // Stops the whole test, since the pixel check below needs an image; the later cases then do
    // not run.
    ASSERT_FALSE(image.isNull()) << c.name;
    ExpectPixels(image, expected, c.name);
    EXPECT_EQ(info.formatName, c.formatName) << c.name;
    EXPECT_EQ(info.width, c.width) << c.name;
    EXPECT_EQ(info.height, c.height) << c.name;
    EXPECT_EQ(info.bitsPerPixel, c.bitsPerPixel) << c.name;
  }
}

TEST(Pictures, RefusesTexturesItCannotDecode) {
  const Pixels px = Blocks(8, 8, true);
  // Must match the digits Xml writes for the same bytes, because the data cases below find and
  // replace this text.
  const std::string hex = texture_xml::Hex(texture_xml::Compress(px, squish::kDxt1));
  const std::string good = texture_xml::Xml("HC_IMAGE_FORMAT_COMPRESSED", 8, 8, {texture_xml::Compress(px, squish::kDxt1)});
  // Gives a copy of the good XML with the first match of one text replaced, so each case has a
  // single defect. A text that is not found fails the test by name; otherwise the case would
  // quietly hold valid XML. Width and height are both 8, which is why the searches include the
  // closing tag.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string x = good;
    const size_t at = x.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? x : x.replace(at, from.size(), to);
  };
  {
    pictures::ImageInfo info;
    ASSERT_FALSE(pictures::DecodeTextureXml(good, info).isNull());  // the base case decodes
  }
  // The data cases keep the declared size of 32: dropping two digits leaves 31 bytes, dropping one
  // leaves 63 digits, and the leading G keeps all 64 places but is no hex digit.
  const struct {
    std::string name, xml;
  } cases[] = {
      {"unknown format", with("HC_IMAGE_FORMAT_COMPRESSED<", "HC_IMAGE_FORMAT_PALETTE8<")},
      {"no format", with("<Format d:type=\"cDeltaString\">HC_IMAGE_FORMAT_COMPRESSED</Format>", "")},
      {"no width", with("<Width d:type=\"sUInt32\">8</Width>", "")},
      {"zero height", with(">8</Height>", ">0</Height>")},
      {"width not a number", with(">8</Width>", ">8px</Width>")},
      {"data one byte short", with(hex, hex.substr(2))},
      {"odd number of hex digits", with(hex, hex.substr(1))},
      {"not hex", with(hex, "G" + hex.substr(1))},
      {"no pixel data", with("<d:blob d:size=\"32\">" + hex + "</d:blob>", "")},
      {"empty pixel element", with("<d:blob d:size=\"32\">" + hex + "</d:blob>", "<d:blob d:size=\"0\"/>")},
      {"a size too large to allocate", with(">8</Width>", ">100000</Width>")},
      {"not XML at all", "texture"},
  };
  for (const auto& c : cases) {
    // Starts with values from an earlier picture, so a refusal that merely returns without
    // resetting info is caught.
    pictures::ImageInfo info{"left over", 1, 2, 3, {}};
    EXPECT_TRUE(pictures::DecodeTextureXml(c.xml, info).isNull()) << c.name;
    EXPECT_EQ(info.formatName, "") << c.name;
    EXPECT_EQ(info.width + info.height + info.bitsPerPixel, 0) << c.name;
  }
}

TEST(Pictures, ReadsPictureFilesByTheirContent) {
  TempFolders t;
  // The two pictures differ in size and in alpha, so a mixed-up file shows. This one takes 32 bits
  // a pixel in memory, yet 24 are expected from its JPEG and BMP files.
  QImage opaque(6, 4, QImage::Format_RGB32);
  opaque.fill(qRgb(10, 200, 30));
  QImage clear(5, 3, QImage::Format_ARGB32);
  clear.fill(qRgba(200, 10, 30, 100));
  const fs::path dir = t.ProgramNative();
  fs::create_directories(dir);
  ASSERT_TRUE(opaque.save(QString::fromStdString((dir / "a.jpg").string()), "JPEG"));
  ASSERT_TRUE(clear.save(QString::fromStdString((dir / "b.png").string()), "PNG"));
  ASSERT_TRUE(opaque.save(QString::fromStdString((dir / "c.bmp").string()), "BMP"));
  ASSERT_TRUE(clear.save(QString::fromStdString((dir / "png named.jpg").string()), "PNG"));
  TempFolders::WriteFile(dir / "text.png", "not a picture");

  const struct {
    std::string file, format;
    int width, height, bits;
  } cases[] = {
      {"a.jpg", "JPEG", 6, 4, 24},
      {"B.PNG", "PNG", 5, 3, 32},  // names are found in any case, as on Windows
      {"c.bmp", "BMP", 6, 4, 24},
      {"png named.jpg", "PNG", 5, 3, 32},
  };
  for (const auto& c : cases) {
    pictures::ImageInfo info;
    // The path is the internal form with a backslash, while the files above were saved under
    // native paths, so the lookup has to translate it as well as match B.PNG to b.png.
    const QImage image = pictures::ReadImageFile(t.Program() + "\\" + c.file, info);
    ASSERT_FALSE(image.isNull()) << c.file;
    EXPECT_EQ(info.formatName, c.format) << c.file;
    EXPECT_EQ(info.width, c.width) << c.file;
    EXPECT_EQ(info.height, c.height) << c.file;
    EXPECT_EQ(info.bitsPerPixel, c.bits) << c.file;
  }
  // One file exists but holds no picture, the other does not exist; both must clear what info held
  // before.
  for (const char* bad : {"text.png", "missing.jpg"}) {
    pictures::ImageInfo info{"left over", 1, 2, 3, {}};
    EXPECT_TRUE(pictures::ReadImageFile(t.Program() + "\\" + bad, info).isNull()) << bad;
    EXPECT_EQ(info.formatName, "") << bad;
    EXPECT_EQ(info.width, 0) << bad;
  }
}

TEST(Pictures, WritesABitmapAndLeavesNoOldOneOnFailure) {
  TempFolders t;
  fs::create_directories(t.ProgramNative());
  const std::string bmp = t.Program() + "\\Temp.bmp";
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  // A single odd pixel in the last column and row, with three different channel values, reveals
  // flipped rows or swapped red and blue. At 24 bits a row of 3 pixels is 9 bytes padded to 12, so
  // a wrong row length shows too.
  image.setPixel(2, 1, qRgb(250, 128, 7));
  ASSERT_TRUE(pictures::WriteBitmap(image, bmp));
  QImage back(QString::fromStdString((t.ProgramNative() / "Temp.bmp").string()), "BMP");
  ASSERT_EQ(back.size(), image.size());
  EXPECT_EQ(back.pixel(2, 1), qRgb(250, 128, 7));
  EXPECT_EQ(back.pixel(0, 0), qRgb(1, 2, 3));

  // Depends on the successful write above: the old file is still there, and a failed write has to
  // remove it so that no reader takes it for the new picture.
  EXPECT_FALSE(pictures::WriteBitmap(QImage(), bmp));
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "Temp.bmp"));
}

TEST(Pictures, TellsTexturesByTheirExtension) {
  EXPECT_TRUE(pictures::IsTexturePath("C:\\a\\body.TgPcDx"));
  EXPECT_TRUE(pictures::IsTexturePath("C:\\a\\body.tgpcdx"));
  EXPECT_FALSE(pictures::IsTexturePath("C:\\a\\body.TgPcDx.bak"));
  EXPECT_FALSE(pictures::IsTexturePath("C:\\a\\image.png"));
  // Shorter than the extension itself, so a comparison of the text's end must check the length
  // before it counts back.
  EXPECT_FALSE(pictures::IsTexturePath("gPcDx"));
}
