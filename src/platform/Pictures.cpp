/*
 * Turns picture files and texture XML into QImages, with an ImageInfo that describes the source.
 * For a file, ReadImageFile chooses between the TGA decoder, the DDS decoder and Qt's reader. For
 * texture XML, DecodeTextureXml has ReadTextureText find the elements by plain text search and
 * turn the hex into bytes, then passes them to squish or copies them as plain pixels. Size limits
 * and byte counts are checked before the pixels are touched, and the tables shared between calls
 * are constant.
 */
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

// Tells where a tag name ends, so that a search for "Width" does not stop at "<WidthScale>". The
// cast matters because isalnum is undefined for negative values, which a plain char above 127 may
// have.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == ':' || c == '-' || c == '.';
}

bool SameAt(std::string_view text, size_t at, std::string_view word, bool matchCase) {
  // The order of the tests matters: with `at` past the end, the unsigned subtraction would wrap to
  // a huge length and the comparison would read outside the text.
  if (at > text.size() || text.size() - at < word.size()) return false;
  if (matchCase) return text.compare(at, word.size(), word) == 0;
  for (size_t i = 0; i < word.size(); ++i)
    if (cp1252::ToLower(static_cast<unsigned char>(text[at + i])) !=
        cp1252::ToLower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

// Position of the first opening tag "<name" (the whole name) at or after `from`; npos
// when there is none.
size_t FindOpeningTag(std::string_view xml, std::string_view name, size_t from, bool matchCase) {
  for (size_t p = xml.find('<', from); p != std::string_view::npos; p = xml.find('<', p + 1)) {
    if (!SameAt(xml, p + 1, name, matchCase)) continue;
    const size_t after = p + 1 + name.size();
    // A name that runs on is passed over, and so is one cut off by the end of the text, since a
    // character must follow to show that the name is complete.
    if (after < xml.size() && !IsNameChar(xml[after])) return p;
  }
  return std::string_view::npos;
}

// The text of the first element `name`: after the ">" of its opening tag up to the next
// "<". Nothing when the element is missing or has no text.
std::optional<std::string_view> ElementText(std::string_view xml, std::string_view name, bool matchCase) {
  const size_t tag = FindOpeningTag(xml, name, 0, matchCase);
  if (tag == std::string_view::npos) return std::nullopt;
  const size_t gt = xml.find('>', tag);
  // A tag closed in itself ("<Width/>") has no text. The index gt - 1 is valid because gt lies
  // after the "<" at `tag`.
  if (gt == std::string_view::npos || xml[gt - 1] == '/') return std::nullopt;
  const size_t lt = xml.find('<', gt + 1);
  if (lt == std::string_view::npos) return std::nullopt;
  // The view points into `xml` and keeps its blanks: "<Width> 512 </Width>" gives " 512 ". For
  // "<Width></Width>" it is empty, which is not the same as nothing.
  return xml.substr(gt + 1, lt - gt - 1);
}

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A side length: decimal digits only, 1 to kMaxSide.
long SideLength(std::string_view xml, std::string_view name, bool matchCase) {
  const auto text = ElementText(xml, name, matchCase);
  if (!text) return 0;
  const std::string_view digits = TrimBlanks(*text);
  // Six digits at most keep the value below 1000000, so the sum cannot overflow a long. Leading
  // zeros count: "000512" is 512, but "0000512" is refused.
  if (digits.empty() || digits.size() > 6) return 0;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  // 0 stands for every kind of bad size, a written "0" included. A side of 32768 still passes
  // here; DecodeTextureXml applies the tighter TooLarge afterwards.
  return value <= kMaxSide ? value : 0;
}

// The value of each hex digit; -2 for the blanks and line breaks passed over between
// them, -1 for anything else.
const std::array<int8_t, 256>& HexValues() {
  // Built once, on the first call; the language makes this initialisation safe when several
  // threads arrive together.
  static const std::array<int8_t, 256> kHex = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<int8_t>(10 + i);
    t[' '] = t['\t'] = t['\r'] = t['\n'] = -2;
    return t;
  }();
  return kHex;
}

// The bytes of hex digit pairs, blanks and line breaks passed over. False when anything
// else stands there or a digit is left without its pair.
bool DecodeHex(std::string_view text, std::vector<uint8_t>& bytes) {
  const std::array<int8_t, 256>& hex = HexValues();
  bytes.clear();
  bytes.reserve(text.size() / 2);
  // Holds the first digit of a pair until its partner comes, -1 when none is waiting. "3F" gives 3
  // * 16 + 15 = 63, and so does "3 F", since blanks leave it alone.
  int high = -1;
  for (const char c : text) {
    const int8_t v = hex[static_cast<unsigned char>(c)];
    if (v == -2) continue;
    // The bytes decoded so far stay in the vector, so the result must be looked at before they are
    // used.
    if (v < 0) return false;
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  // Empty or blank text is accepted and gives no bytes; the check on length is left to the caller.
  return high < 0;
}

// The closing tag "</name" at or after `from`; npos when there is none.
size_t FindClosingTag(std::string_view xml, std::string_view name, size_t from, bool matchCase) {
  for (size_t p = xml.find("</", from); p != std::string_view::npos; p = xml.find("</", p + 1)) {
    if (!SameAt(xml, p + 2, name, matchCase)) continue;
    const size_t after = p + 2 + name.size();
    if (after < xml.size() && !IsNameChar(xml[after])) return p;
  }
  return std::string_view::npos;
}

// FindTextureFormat hands out pointers into this table, which stay valid for the whole run. A DXT
// digit other than 0 sends the data to squish; the two plain formats are told apart by their bit
// count.
constexpr TextureFormat kFormats[] = {
    {"HC_IMAGE_FORMAT_COMPRESSED", "DXT1 ARGB", '1', 4},
    {"HC_IMAGE_FORMAT_COMPRESSED_EXPL_ALPHA", "DXT3 ARGB", '3', 8},
    {"HC_IMAGE_FORMAT_COL888", "RGB 8.8.8", 0, 24},
    {"HC_IMAGE_FORMAT_COLA8888", "ARGB 8.8.8.8", 0, 32},
    {"HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA", "DXT5 ARGB", '5', 8},
};

// DecodeTextureXml takes 0 to mean plain pixels, which works because squish's format flags are
// non-zero bits.
int SquishFlag(const TextureFormat& format) {
  switch (format.dxtDigit) {
    case '1': return squish::kDxt1;
    case '3': return squish::kDxt3;
    case '5': return squish::kDxt5;
    default: return 0;
  }
}

// Plain pixels, `stride` bytes each in the order B G R [A or unused].
QImage DecodePlain(const std::vector<uint8_t>& bytes, int width, int height, int stride, bool alpha) {
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return {};
  // Rows follow each other without padding, and the length is not checked here: the caller must
  // have made sure of width * height * stride bytes.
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
  // A file shorter than four bytes gives a shorter array, which simply compares unequal.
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
    // RGB32 takes 32 bits in memory, but its fourth byte carries no picture data, so 24 is
    // reported instead of depth().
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
  // Without a NUL, find gives npos and the minimum falls back to 81.
  const std::string name = info.formatName.substr(0, std::min<size_t>(info.formatName.find('\0'), 81));
  return name + " (" + value(info.width) + "x" + value(info.height) + "x" + value(info.bitsPerPixel) + ")";
}

bool IsTexturePath(std::string_view path) {
  constexpr std::string_view kExtension = ".TgPcDx";
  return path.size() >= kExtension.size() &&
         cp1252::EqualsNoCase(path.substr(path.size() - kExtension.size()), kExtension);
}

QImage ReadImageFile(const std::string& path, ImageInfo& info) {
  // Emptied before anything can fail, so an early return never leaves the values of a previous
  // picture.
  info = {};
  const QString native = paths::ToNativeQ(path);
  const bool tga = path.size() >= 4 && cp1252::EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".tga");
  // The ending goes first: a file named .tga is sent to DecodeTga whatever its content.
  if (tga || HasDdsMark(native)) {
    const std::optional<std::string> bytes = fileops::ReadFileBytes(path);
    if (!bytes) return {};
    return tga ? DecodeTga(*bytes, info) : DecodeDds(*bytes, info);
  }
  const QByteArray format = QImageReader::imageFormat(native);  // told by the content
  if (format.isEmpty()) return {};
  QImageReader reader(native, format);
  // Asked before read(), so a picture that is too large is refused without being decoded. A reader
  // that cannot tell the size in advance gives an invalid one, and this check is then skipped.
  const QSize size = reader.size();
  if (size.isValid()) info.refusal = TooLarge(size.width(), size.height());
  if (!info.refusal.empty()) return {};
  QImage image = reader.read();
  if (image.isNull()) return {};
  info.formatName = format.toUpper().toStdString();
  info.width = image.width();
  info.height = image.height();
  info.bitsPerPixel = BitsPerPixel(image);
  return image;
}

const TextureFormat* FindTextureFormat(std::string_view text, bool matchCase) {
  for (const TextureFormat& f : kFormats)
    if (matchCase ? text == f.xmlText : cp1252::EqualsNoCase(text, f.xmlText)) return &f;
  return nullptr;
}

TextureText ReadTextureText(std::string_view xml, bool matchCase, size_t maxLevels) {
  TextureText t;
  const auto formatText = ElementText(xml, "Format", matchCase);
  if (!formatText) return t;
  t.hasFormat = true;
  t.formatText = std::string(*formatText);
  // Blanks are trimmed for the lookup only; formatText keeps the text as written.
  t.format = FindTextureFormat(TrimBlanks(*formatText), matchCase);
  t.width = SideLength(xml, "Width", matchCase);
  t.height = SideLength(xml, "Height", matchCase);
  if (!t.format) return t;
  constexpr size_t npos = std::string_view::npos;
  size_t from = 0;
  while (maxLevels == 0 || t.levels.size() < maxLevels) {
    const size_t tag = FindOpeningTag(xml, "d:blob", from, matchCase);
    if (tag == npos) break;
    TextureLevel level;
    level.tagStart = tag;
    // The byte count stands between the first two quotes of the tag.
    const size_t gt = xml.find('>', tag);
    if (gt == npos) break;
    const size_t q1 = xml.find('"', tag);
    // When there is no quote inside the tag, q2 becomes npos, which is never below gt, so sizeText
    // stays empty and quotes in later text are not taken for it.
    const size_t q2 = q1 < gt ? xml.find('"', q1 + 1) : npos;
    if (q2 < gt) level.sizeText = std::string(xml.substr(q1 + 1, q2 - q1 - 1));
    if (xml[gt - 1] == '/') {  // an empty level written as one tag
      level.dataStart = level.dataEnd = gt + 1;
      level.hexOk = true;
      from = gt + 1;
    } else {
      const size_t close = FindClosingTag(xml, "d:blob", gt + 1, matchCase);
      if (close == npos) break;
      level.dataStart = gt + 1;
      level.dataEnd = close;
      // A level with bad hex is still listed, with hexOk false, and the scan goes on, so the
      // positions in `levels` match the order of the elements.
      level.hexOk = DecodeHex(xml.substr(gt + 1, close - gt - 1), level.bytes);
      // The search resumes at the closing tag itself, which cannot match as an opening one because
      // "/" follows its "<".
      from = close;
    }
    t.levels.push_back(std::move(level));
  }
  return t;
}

QImage DecodeTextureXml(std::string_view xml, ImageInfo& info) {
  info = {};
  // One level is enough for the full-size picture, so the smaller mip levels are not decoded.
  TextureText text = ReadTextureText(xml, false, 1);
  if (!text.format || text.width == 0 || text.height == 0) return {};
  if (std::string why = TooLarge(text.width, text.height); !why.empty()) {
    info.refusal = std::move(why);
    return {};
  }
  if (text.levels.empty() || !text.levels[0].hexOk) return {};
  const TextureFormat* format = text.format;
  const long width = text.width, height = text.height;
  const std::vector<uint8_t>* bytes = &text.levels[0].bytes;
  const int squishFlag = SquishFlag(*format);

  QImage image;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (squishFlag != 0) {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // DXT data comes in whole 4 x 4 blocks: a 5 x 5 picture in DXT1 needs 2 x 2 blocks of 8 bytes,
    // 32 in all. Bytes beyond the need are ignored.
    if (bytes->size() < static_cast<size_t>(squish::GetStorageRequirements(w, h, squishFlag)))
      return {};
    // squish writes its pixels as bytes in the order R G B A, which this format matches on any
    // processor.
    image = QImage(w, h, QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    DecompressDxt(image, bytes->data(), squishFlag);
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
  // The old file goes first, even when the picture turns out to be null, so that a failure does
  // not leave an earlier picture to be taken for the new one. The error code form keeps a failed
  // removal from throwing.
  std::filesystem::remove(native, ec);
  if (image.isNull()) return false;
  if (image.save(QString::fromStdString(native.string()), "BMP")) return true;
  // A save that fails midway can leave part of a file behind.
  std::filesystem::remove(native, ec);
  return false;
}

}  // namespace pictures
