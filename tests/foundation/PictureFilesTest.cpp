#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <optional>

#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "foundation/PictureFiles.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"
#include "support/TextureXml.h"

namespace fs = std::filesystem;

namespace {

// A program folder with the installed converter and its TempFiles, and a texture in the
// simulator folder made from a picture of four solid blocks.
struct TextureFixture : TempFolders {
  TextureFixture() {
    fs::create_directories(ProgramNative() / "TempFiles");
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", ProgramNative() / "serz.exe");
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        picture.p.push_back(x < 4 ? (y < 4 ? texture_xml::Rgba{255, 0, 0, 255} : texture_xml::Rgba{0, 0, 255, 255})
                                  : texture_xml::Rgba{0, 255, 0, 255});
  }
  // Writes the texture as a binary file at `relative` below the simulator folder.
  std::string Texture(const fs::path& relative, const std::string& xml) {
    const fs::path xmlNative = Root() / "source.xml";
    WriteFile(xmlNative, xml);
    fs::create_directories((SimulatorNative() / relative).parent_path());
    const std::string bin = Internal(fs::path("RailWorks") / relative);
    EXPECT_TRUE(converter::ToBin(Internal("source.xml"), bin));
    return bin;
  }
  std::string Dxt1Xml() const {
    return texture_xml::Xml("HC_IMAGE_FORMAT_COMPRESSED", 8, 8, {texture_xml::Compress(picture, squish::kDxt1)});
  }
  std::string Work() const { return Program() + "\\TempFiles"; }
  std::string Bitmap() const { return Program() + "\\Temp.bmp"; }
  fs::path BitmapNative() const { return ProgramNative() / "Temp.bmp"; }

  texture_xml::Pixels picture{8, 8, {}};
};

}  // namespace

TEST(PictureFiles, ATextureIsConvertedDecodedAndWrittenAsBitmap) {
  TextureFixture t;
  const std::string texture = t.Texture("Assets/P/Q/Textures/body.TgPcDx", t.Dxt1Xml());
  pictures::ImageInfo info;
  ASSERT_TRUE(pictures::ConvertToBitmap(texture, t.Bitmap(), info, t.Work()));
  EXPECT_EQ(info.formatName, "DXT1 ARGB");
  EXPECT_EQ(info.width, 8);
  EXPECT_EQ(info.height, 8);
  EXPECT_EQ(info.bitsPerPixel, 4);
  const QImage bmp(QString::fromStdString(t.BitmapNative().string()), "BMP");
  ASSERT_EQ(bmp.size(), QSize(8, 8));
  EXPECT_EQ(bmp.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(bmp.pixel(1, 6), qRgb(0, 0, 255));
  EXPECT_EQ(bmp.pixel(6, 6), qRgb(0, 255, 0));
  // The texture's work file does not stay behind, and the texture itself is unchanged.
  EXPECT_TRUE(fs::is_empty(t.ProgramNative() / "TempFiles"));
  EXPECT_TRUE(fs::exists(t.SimulatorNative() / "Assets/P/Q/Textures/body.TgPcDx"));
}

TEST(PictureFiles, AFailedConversionNeverShowsAnEarlierPicture) {
  TextureFixture t;
  // An earlier preview left its bitmap and a work file of the same stem holding another
  // texture; the texture now asked for is not the converter's binary form.
  QImage old(2, 2, QImage::Format_RGB32);
  old.fill(Qt::yellow);
  ASSERT_TRUE(old.save(QString::fromStdString(t.BitmapNative().string()), "BMP"));
  TempFolders::WriteFile(t.ProgramNative() / "TempFiles" / "body.TgPcDx.xml", t.Dxt1Xml());
  TempFolders::WriteFile(t.SimulatorNative() / "body.TgPcDx", "not a texture");

  pictures::ImageInfo info{"left over", 1, 1, 1, {}};
  EXPECT_FALSE(pictures::ConvertToBitmap(t.Simulator() + "\\body.TgPcDx", t.Bitmap(), info, t.Work()));
  EXPECT_FALSE(fs::exists(t.BitmapNative()));
  EXPECT_EQ(info.formatName, "");
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "TempFiles" / "body.TgPcDx.xml"));

  // A texture in a format the picture layer cannot decode, and a missing file, fail alike.
  const std::string unknown =
      t.Texture("odd.TgPcDx", texture_xml::Xml("HC_IMAGE_FORMAT_PALETTE8", 8, 8, {std::vector<uint8_t>{1, 2, 3}}));
  EXPECT_FALSE(pictures::ConvertToBitmap(unknown, t.Bitmap(), info, t.Work()));
  EXPECT_FALSE(pictures::ConvertToBitmap(t.Simulator() + "\\none.TgPcDx", t.Bitmap(), info, t.Work()));
  EXPECT_FALSE(pictures::ConvertToBitmap(t.Simulator() + "\\none.jpg", t.Bitmap(), info, t.Work()));
  EXPECT_FALSE(fs::exists(t.BitmapNative()));
}

TEST(PictureFiles, OrdinaryPicturesAndOddTextureNames) {
  TextureFixture t;
  QImage jpg(16, 8, QImage::Format_RGB32);
  jpg.fill(qRgb(0, 0, 0));
  ASSERT_TRUE(jpg.save(QString::fromStdString((t.ProgramNative() / "NoPicture.jpg").string()), "JPEG"));
  pictures::ImageInfo info;
  ASSERT_TRUE(pictures::ConvertToBitmap(t.Program() + "\\NoPicture.jpg", t.Bitmap(), info, t.Work()));
  EXPECT_EQ(info.formatName, "JPEG");
  EXPECT_EQ(QImage(QString::fromStdString(t.BitmapNative().string())).size(), QSize(16, 8));

  // The texture's work file is apart from a geometry's "<stem>.xml" of the same stem,
  // which stays as it was.
  TempFolders::WriteFile(t.ProgramNative() / "TempFiles" / "body.xml", "geometry");
  const std::string texture = t.Texture("body.TgPcDx", t.Dxt1Xml());
  const std::optional<std::string> xml = pictures::TextureXml(texture, t.Work());
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("HC_IMAGE_FORMAT_COMPRESSED"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "TempFiles" / "body.xml"), "geometry");
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "TempFiles" / "body.TgPcDx.xml"));
  // A texture file named only by its extension.
  const std::string bare = t.Texture(".TgPcDx", t.Dxt1Xml());
  EXPECT_FALSE(pictures::ReadPicture(bare, info, t.Work()).isNull());
  EXPECT_EQ(info.width, 8);
}

TEST(PictureFiles, TheDemoFoldersTexturesDecode) {
  TextureFixture t;
  demo::Generate(t.SimulatorNative(), 1.0, {});
  int textures = 0;
  for (const auto& e : fs::recursive_directory_iterator(t.SimulatorNative() / "Assets")) {
    if (e.path().extension() != ".TgPcDx" || textures++ > 0) continue;
    pictures::ImageInfo info;
    const QImage image = pictures::ReadPicture(paths::ToInternal(e.path()), info, t.Work());
    ASSERT_FALSE(image.isNull()) << e.path();
    EXPECT_EQ(info.formatName, "DXT1 ARGB");
    EXPECT_EQ(image.size(), QSize(4, 4));
    EXPECT_NE(image.pixel(0, 0), image.pixel(0, 3));  // a picture, not one flat colour
  }
  EXPECT_GT(textures, 0);
}
