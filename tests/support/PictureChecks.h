#pragma once
// Generated pictures for the picture tests and a check of a decoded picture against
// them, pixel by pixel.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/widgets/ZoomPicture.h"
#include "support/TextureXml.h"

namespace picture_checks {

using texture_xml::Pixels;
using texture_xml::Rgba;

// Solid 4x4 blocks in colours and alphas that DXT stores without loss (565 colours,
// alpha in steps of 17), so a decoded DXT picture must give them back exactly.
inline Pixels Blocks(int width, int height, bool opaque) {
  static const Rgba kColours[] = {{255, 0, 0, 255},   {0, 255, 0, 136}, {0, 0, 255, 0},
                                  {255, 255, 255, 51}, {0, 0, 0, 255},   {255, 255, 0, 204}};
  Pixels px{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgba c = kColours[(y / 4 * 3 + x / 4) % 6];
      if (opaque) c.a = 255;
      px.p.push_back(c);
    }
  return px;
}

// Every pixel different, for the plain formats.
inline Pixels Gradient(int width, int height) {
  Pixels px{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      px.p.push_back({static_cast<uint8_t>(x * 37), static_cast<uint8_t>(y * 53),
                      static_cast<uint8_t>((x + y) * 11), static_cast<uint8_t>(255 - x * 20)});
  return px;
}

inline Rgba PixelOf(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return {static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c)),
          static_cast<uint8_t>(qAlpha(c))};
}

inline void ExpectPixels(const QImage& image, const Pixels& expected, const std::string& what) {
  ASSERT_EQ(image.width(), expected.width) << what;
  ASSERT_EQ(image.height(), expected.height) << what;
  int wrong = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (!(PixelOf(image, x, y) == expected.At(x, y)) && ++wrong <= 3)
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y);
}

// The same picture as a QImage (non-premultiplied alpha).
inline QImage ToImage(const Pixels& px) {
  QImage image(px.width, px.height, QImage::Format_ARGB32);
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) {
      const Rgba c = px.At(x, y);
      image.setPixel(x, y, qRgba(c.r, c.g, c.b, c.a));
    }
  return image;
}

// A one-colour picture of a given size: the previews' tests tell the pictures they show
// apart by size and the colour in the middle (a JPEG shifts colours a little).
struct Look {
  int width = 0, height = 0;
  QColor colour;
};

inline bool Shows(const ui::ZoomPicture& picture, const Look& look) {
  const QImage& image = picture.Image();
  if (image.width() != look.width || image.height() != look.height) return false;
  const QColor c = image.pixelColor(look.width / 2, look.height / 2);
  return std::abs(c.red() - look.colour.red()) < 24 && std::abs(c.green() - look.colour.green()) < 24 &&
         std::abs(c.blue() - look.colour.blue()) < 24;
}

// Writes the picture of `look` in `format` ("JPG", "PNG", "BMP"), its folders made.
inline void WritePicture(const std::filesystem::path& file, const Look& look, const char* format) {
  std::filesystem::create_directories(file.parent_path());
  QImage image(look.width, look.height, QImage::Format_RGB32);
  image.fill(look.colour);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format, 100)) << file;
}

}  // namespace picture_checks
