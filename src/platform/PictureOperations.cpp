// The picture viewer's operations on a picture: grey, flipped, turned, saved in another
// format, printed.
#include <QBuffer>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "platform/RuntimeError.h"

namespace pictures {

QImage Greyscale(const QImage& image) {
  if (image.isNull()) return {};
  // The 32-bit form is what lets each scan line be read as QRgb values below. The result is a
  // separate picture: writing through scanLine detaches it, so the caller's image keeps its
  // colours.
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      // qGray weights the channels 11, 16 and 5 out of 32, so pure red (255, 0, 0) becomes 255 *
      // 11 / 32 = 87.
      const int g = qGray(line[x]);
      line[x] = qRgba(g, g, g, qAlpha(line[x]));
    }
  }
  return grey;
}

QImage Flip(const QImage& image) { return image.mirrored(false, true); }

QImage Rotate90(const QImage& image) {
  if (image.isNull()) return {};
  return image.transformed(QTransform().rotate(90));
}

int SaveFormatOf(std::string_view fileName) {
  if (fileName.size() < 3) return kSaveNone;
  // The dot is not looked at: "photo.jpg" gives "jpg", while "photo.jpeg" gives "peg" and
  // "photo.JPG" differs in case, so both end as kSaveNone.
  const std::string_view last = fileName.substr(fileName.size() - 3);
  if (last == "jpg") return kSaveJpeg;
  if (last == "png") return kSavePng;
  if (last == "tga") return kSaveTga;
  return kSaveNone;
}

bool SavePicture(const QImage& image, const std::string& path, int code) {
  if (image.isNull() || path.empty()) return false;
  // The whole picture is encoded in memory first, so an encoder that fails leaves the file at the
  // path untouched.
  std::string bytes;
  if (code == kSaveTga) {
    bytes = EncodeTga(image);
  } else if (code == kSaveJpeg || code == kSavePng) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // JPEG holds no alpha: the colours are kept as they are.
    const QImage source = code == kSaveJpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!source.save(&buffer, code == kSaveJpeg ? "JPG" : "PNG")) return false;
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
  } else {
    return false;
  }
  if (bytes.empty()) return false;
  try {
    fileops::ReplaceFileBytes(paths::ToNative(path), bytes);
  } catch (const RuntimeError&) {
    return false;
  }
  return true;
}

bool PrintPicture(const QImage& image, QPrinter& printer) {
  if (image.isNull()) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRect page = painter.viewport();
  // A picture pixel is a screen pixel (1/96 inch) on paper; a larger picture is made
  // smaller until it fits.
  const double perPixel = printer.resolution() / 96.0;
  // At 600 dots per inch a pixel takes 6.25 dots, so 800 x 600 becomes 5000 x 3750; on a page 4500
  // x 6000 that is scaled to 4500 x 3375.
  QSizeF size(image.width() * perPixel, image.height() * perPixel);
  if (size.width() > page.width() || size.height() > page.height())
    size.scale(page.width(), page.height(), Qt::KeepAspectRatio);
  // Spare width is split between both sides; spare height stays below the picture.
  const QRectF target(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(), size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  return painter.end();
}

}  // namespace pictures
