#pragma once
// The picture layer: what the windows show from picture files and simulator textures,
// and what they write.
// - Ordinary pictures (.jpg, .png, .bmp, …) are read through QImage; DDS files (DXT1/3/5
//   through libsquish, plain 24- and 32-bit pixels by their masks) and TGA files (plain
//   and run-length) by small codecs of this layer, which also writes TGA.
// - A simulator texture reaches this layer as the converter's XML text of the .TgPcDx
//   file, whose pixel data is decoded here (DXT1/3/5 through libsquish, the plain
//   formats directly). Converting the texture file itself is the caller's step
//   (foundation/PictureFiles.h), since only the converter may read a simulator binary.
// - The picture viewer's operations: greyscale, flip, a quarter turn, saving as JPEG, PNG
//   or TGA by the old library's format codes, and printing.
// Nothing here touches a widget, so the decoding may run on a worker thread (printing
// paints on the printer it is given).
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;

namespace pictures {

// What a picture conversion tells about its source: the format's name ("JPEG", "PNG",
// "BMP", "DXT1 ARGB", "RGB 8.8.8", …), then width, height and bits per pixel as stored
// in the source (4 for DXT1, 8 for DXT3 and DXT5, 24 for RGB 8.8.8, 32 for ARGB 8.8.8.8).
struct ImageInfo {
  std::string formatName;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  // Why a picture was refused for its size (TooLarge's text); empty otherwise.
  std::string refusal;
};

// The largest picture decoded: sides of at most kMaxPictureSide pixels and at most
// kMaxPictureBytes as 32-bit pixels (the allocation limit Qt's own readers keep). A
// larger one is refused before anything is allocated.
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureBytes = int64_t{256} << 20;
// Empty when a picture of this size may be decoded, else why not ("it is 32768 x 16400
// pixels, 2050 MB as a picture: ...").
std::string TooLarge(int64_t width, int64_t height);
// Writes a DXT1, DXT3 or DXT5 picture's blocks (squish's flag) into `image`, which has
// the picture's size (RGBA8888).
void DecompressDxt(QImage& image, const void* blocks, int flag);

// What a picture window's caption shows of a picture, as the old image library's record
// gave it: the name (at most 81 characters, up to a NUL), " (", then width, height and
// bits per pixel joined by "x", each after a blank when it is not negative (a minus
// takes the blank's place), and ")": "DXT1 ARGB ( 512x 256x 4)".
std::string CaptionText(const ImageInfo& info);

// True when the path names a simulator texture (".TgPcDx", any case).
bool IsTexturePath(std::string_view path);

// A picture file: a DDS file told by its content ("DDS "), a TGA file by its ending
// (".tga", any case: the format has no mark of its own), any other kind through QImage,
// told by its content. A null image (and `info` emptied) when the file cannot be read.
QImage ReadImageFile(const std::string& path, ImageInfo& info);

// A DDS file's top level. Its size comes from the header's width and height, its kind
// from the four-character code (DXT1, DXT3, DXT5) or, for plain pixels, from the bit
// count (24 or 32) and the colour masks, with alpha when the header says so; the pitch
// field is never read (files exist with fixed values there). Null (and `info` emptied)
// for another kind, a bad header, pixel data shorter than the level needs, or a picture
// TooLarge refuses (`info.refusal` then says why).
// `info`: "DDS DXT1" … or "DDS RGB" / "DDS ARGB", bits per pixel as stored.
QImage DecodeDds(std::string_view bytes, ImageInfo& info);

// A TGA file: true-colour pictures of 24 or 32 bits, plain (type 2) or run-length
// coded (type 10), either row order. Null (and `info` emptied) for anything else, a
// file shorter than its header's size needs (told before anything is allocated) or a
// picture TooLarge refuses (`info.refusal`). `info`: "TGA" and the bit count.
QImage DecodeTga(std::string_view bytes, ImageInfo& info);
// The picture as a 32-bit TGA file (plain, top row first, alpha kept).
std::string EncodeTga(const QImage& image);

// The full-size picture of a simulator texture from its XML text: the first <Format>,
// <Width> and <Height> elements and the first <d:blob> (the top mip level, its bytes as
// hex digit pairs, blanks and line breaks allowed between them). Formats:
//   HC_IMAGE_FORMAT_COMPRESSED               DXT1 ARGB
//   HC_IMAGE_FORMAT_COMPRESSED_EXPL_ALPHA    DXT3 ARGB
//   HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA  DXT5 ARGB
//   HC_IMAGE_FORMAT_COL888                   RGB 8.8.8 (bytes B G R, or B G R X)
//   HC_IMAGE_FORMAT_COLA8888                 ARGB 8.8.8.8 (bytes B G R A)
// A null image (and `info` emptied) for an unknown format, a missing or bad size,
// pixel data that is missing, not hex, or shorter than the picture needs, or a picture
// TooLarge refuses (`info.refusal`).
QImage DecodeTextureXml(std::string_view xml, ImageInfo& info);

// ---- a texture's XML level by level (the DDS conversions) ----------------------------
// The texture formats, as a texture's <Format> element names them: "DXT1 ARGB" …, the
// DXT digit ('1', '3', '5'; 0 for the plain formats) and the bits a pixel takes.
struct TextureFormat {
  std::string_view xmlText;
  std::string_view name;
  char dxtDigit;
  int bitsPerPixel;
};
// The format whose text is `text` (the whole text; letter case ignored unless
// `matchCase`); nullptr for any other.
const TextureFormat* FindTextureFormat(std::string_view text, bool matchCase);

// One mip level of a texture's XML: its <d:blob> element.
struct TextureLevel {
  size_t tagStart = 0;    // the "<" of its "<d:blob" (from 0)
  size_t dataStart = 0;   // the first character after the ">" that ends its opening tag
  size_t dataEnd = 0;     // the "<" of its "</d:blob"
  std::string sizeText;   // its byte count as the tag writes it (between its first two quotes)
  std::vector<uint8_t> bytes;  // its hex digit pairs (blanks and line breaks passed over)
  bool hexOk = false;     // the data held hex digit pairs and nothing else
};

// What a texture's XML holds for its pictures. The tag names ("<Format", "<Width",
// "<Height", "<d:blob", "</d:blob") are found in any letter case, or only as written
// when `matchCase`. The levels are read, in order, only when the format is one of the
// table; at most `maxLevels` of them (0: every one). A level stops the scan when it has
// no closing tag (it is not listed).
struct TextureText {
  bool hasFormat = false;
  std::string formatText;              // the <Format> element's text as written
  const TextureFormat* format = nullptr;
  long width = 0, height = 0;          // 0 when missing, not digits or above 32768
  std::vector<TextureLevel> levels;
};
TextureText ReadTextureText(std::string_view xml, bool matchCase, size_t maxLevels = 0);

// Writes the picture as a Windows bitmap, replacing the file. False when it could not be
// written (nothing is left at the path then).
bool WriteBitmap(const QImage& image, const std::string& path);

// ---- the viewer's operations ---------------------------------------------------------
// A grey picture of the same size (alpha kept), the picture turned upside down, and
// the picture turned a quarter clockwise.
QImage Greyscale(const QImage& image);
QImage Flip(const QImage& image);
QImage Rotate90(const QImage& image);

// The old library's format codes for saving, told by a file name's last three
// characters with regard to case: "jpg" 2, "png" 9, "tga" 23; anything else 0.
enum SaveFormat : int { kSaveNone = 0, kSaveJpeg = 2, kSavePng = 9, kSaveTga = 23 };
int SaveFormatOf(std::string_view fileName);
// Writes the picture to `path` in the format of `code`, replacing the file. False (and
// nothing written) for code 0, a null picture or a file that cannot be written.
bool SavePicture(const QImage& image, const std::string& path, int code);

// Prints the picture on one page of `printer`: as large as fits within the margins,
// never enlarged, its proportions kept, at the top and centred across. False when the
// picture is null or the printer cannot start.
bool PrintPicture(const QImage& image, QPrinter& printer);

}  // namespace pictures
