#include "platform/Pictures.h"

#include <squish.h>

#include <QFile>
#include <QImageReader>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"

namespace pictures {
namespace {

// Textures larger than this on a side are refused rather than allocated.
constexpr long kMaxSide = 32768;

bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == ':' || c == '-' || c == '.';
}

bool EqualsNoCaseAt(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (cp1252::ToLower(static_cast<unsigned char>(text[at + i])) !=
        cp1252::ToLower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

// Position of the first opening tag "<name" (any case, the whole name) at or after
// `from`; npos when there is none.
size_t FindOpeningTag(std::string_view xml, std::string_view name, size_t from = 0) {
  for (size_t p = xml.find('<', from); p != std::string_view::npos; p = xml.find('<', p + 1)) {
    if (!EqualsNoCaseAt(xml, p + 1, name)) continue;
    const size_t after = p + 1 + name.size();
    if (after < xml.size() && !IsNameChar(xml[after])) return p;
  }
  return std::string_view::npos;
}

// The text of the first element `name`: after the ">" of its opening tag up to the next
// "<". Nothing when the element is missing or has no text.
std::optional<std::string_view> ElementText(std::string_view xml, std::string_view name) {
  const size_t tag = FindOpeningTag(xml, name);
  if (tag == std::string_view::npos) return std::nullopt;
  const size_t gt = xml.find('>', tag);
  if (gt == std::string_view::npos || xml[gt - 1] == '/') return std::nullopt;
  const size_t lt = xml.find('<', gt + 1);
  if (lt == std::string_view::npos) return std::nullopt;
  return xml.substr(gt + 1, lt - gt - 1);
}

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A side length: decimal digits only, 1 to kMaxSide.
long SideLength(std::string_view xml, std::string_view name) {
  const auto text = ElementText(xml, name);
  if (!text) return 0;
  const std::string_view digits = TrimBlanks(*text);
  if (digits.empty() || digits.size() > 6) return 0;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= kMaxSide ? value : 0;
}

// The bytes of the first <d:blob> element, from its hex digit pairs; nothing when there
// is no such element, or its text holds anything but hex digits and blanks, or an odd
// number of digits.
std::optional<std::vector<uint8_t>> FirstBlob(std::string_view xml) {
  const size_t tag = FindOpeningTag(xml, "d:blob");
  if (tag == std::string_view::npos) return std::nullopt;
  const size_t gt = xml.find('>', tag);
  if (gt == std::string_view::npos || xml[gt - 1] == '/') return std::nullopt;

  static const std::array<int8_t, 256> kHex = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<int8_t>(10 + i);
    t[' '] = t['\t'] = t['\r'] = t['\n'] = -2;  // passed over
    return t;
  }();
  std::vector<uint8_t> bytes;
  const size_t end = xml.find('<', gt + 1);
  if (end == std::string_view::npos) return std::nullopt;
  bytes.reserve((end - gt) / 2);
  int high = -1;
  for (size_t i = gt + 1; i < end; ++i) {
    const int8_t v = kHex[static_cast<unsigned char>(xml[i])];
    if (v == -2) continue;
    if (v < 0) return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

struct TextureFormat {
  std::string_view xmlText;
  std::string_view name;
  int squishFlag;  // 0 for the plain formats
  int bitsPerPixel;
};

constexpr TextureFormat kFormats[] = {
    {"HC_IMAGE_FORMAT_COMPRESSED", "DXT1 ARGB", squish::kDxt1, 4},
    {"HC_IMAGE_FORMAT_COMPRESSED_EXPL_ALPHA", "DXT3 ARGB", squish::kDxt3, 8},
    {"HC_IMAGE_FORMAT_COL888", "RGB 8.8.8", 0, 24},
    {"HC_IMAGE_FORMAT_COLA8888", "ARGB 8.8.8.8", 0, 32},
    {"HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA", "DXT5 ARGB", squish::kDxt5, 8},
};

// Plain pixels, `stride` bytes each in the order B G R [A or unused].
QImage DecodePlain(const std::vector<uint8_t>& bytes, int width, int height, int stride, bool alpha) {
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return {};
  const uint8_t* p = bytes.data();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x, p += stride)
      line[x] = qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
  }
  return image;
}

// Whether the file begins with the DDS mark.
bool HasDdsMark(const QString& native) {
  QFile file(native);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return file.read(4) == QByteArray("DDS ", 4);
}

int BitsPerPixel(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
      return 8;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
      return 24;
    default:
      return image.depth();
  }
}

}  // namespace

std::string CaptionText(const ImageInfo& info) {
  const auto value = [](int32_t n) { return (n < 0 ? "" : " ") + std::to_string(n); };
  const std::string name = info.formatName.substr(0, std::min<size_t>(info.formatName.find('\0'), 81));
  return name + " (" + value(info.width) + "x" + value(info.height) + "x" + value(info.bitsPerPixel) + ")";
}

bool IsTexturePath(std::string_view path) {
  constexpr std::string_view kExtension = ".TgPcDx";
  return path.size() >= kExtension.size() &&
         cp1252::EqualsNoCase(path.substr(path.size() - kExtension.size()), kExtension);
}

QImage ReadImageFile(const std::string& path, ImageInfo& info) {
  info = {};
  const QString native = paths::ToNativeQ(path);
  const bool tga = path.size() >= 4 && cp1252::EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".tga");
  if (tga || HasDdsMark(native)) {
    const std::optional<std::string> bytes = fileops::ReadFileBytes(path);
    if (!bytes) return {};
    return tga ? DecodeTga(*bytes, info) : DecodeDds(*bytes, info);
  }
  const QByteArray format = QImageReader::imageFormat(native);  // told by the content
  if (format.isEmpty()) return {};
  QImageReader reader(native, format);
  QImage image = reader.read();
  if (image.isNull()) return {};
  info.formatName = format.toUpper().toStdString();
  info.width = image.width();
  info.height = image.height();
  info.bitsPerPixel = BitsPerPixel(image);
  return image;
}

QImage DecodeTextureXml(std::string_view xml, ImageInfo& info) {
  info = {};
  const auto formatText = ElementText(xml, "Format");
  if (!formatText) return {};
  const TextureFormat* format = nullptr;
  for (const TextureFormat& f : kFormats)
    if (cp1252::EqualsNoCase(TrimBlanks(*formatText), f.xmlText)) format = &f;
  if (!format) return {};
  const long width = SideLength(xml, "Width");
  const long height = SideLength(xml, "Height");
  if (width == 0 || height == 0) return {};
  const auto bytes = FirstBlob(xml);
  if (!bytes) return {};

  QImage image;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (format->squishFlag != 0) {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (bytes->size() < static_cast<size_t>(squish::GetStorageRequirements(w, h, format->squishFlag)))
      return {};
    image = QImage(w, h, QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    squish::DecompressImage(image.bits(), w, h, static_cast<int>(image.bytesPerLine()), bytes->data(),
                            format->squishFlag);
  } else if (format->bitsPerPixel == 32) {
    if (bytes->size() < pixels * 4) return {};
    image = DecodePlain(*bytes, static_cast<int>(width), static_cast<int>(height), 4, true);
  } else {
    // RGB 8.8.8 comes as three bytes a pixel, or as four with the last one unused.
    const int stride = bytes->size() >= pixels * 4 ? 4 : 3;
    if (bytes->size() < pixels * stride) return {};
    image = DecodePlain(*bytes, static_cast<int>(width), static_cast<int>(height), stride, false);
  }
  if (image.isNull()) return {};
  info.formatName = std::string(format->name);
  info.width = static_cast<int32_t>(width);
  info.height = static_cast<int32_t>(height);
  info.bitsPerPixel = format->bitsPerPixel;
  return image;
}

bool WriteBitmap(const QImage& image, const std::string& path) {
  const std::filesystem::path native = paths::ToNative(path);
  std::error_code ec;
  std::filesystem::remove(native, ec);
  if (image.isNull()) return false;
  if (image.save(QString::fromStdString(native.string()), "BMP")) return true;
  std::filesystem::remove(native, ec);
  return false;
}

}  // namespace pictures
