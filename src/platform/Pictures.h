#pragma once
// The picture layer: what the windows show from picture files and simulator textures.
// Ordinary pictures (.jpg, .png, .bmp, …) are read through QImage; a simulator texture
// reaches this layer as the converter's XML text of the .TgPcDx file, whose pixel data
// is decoded here (DXT1/3/5 through libsquish, the plain formats directly). Converting
// the texture file itself is the caller's step (foundation/PictureFiles.h), since only
// the converter may read a simulator binary.
// Nothing here touches a widget, so the decoding may run on a worker thread.
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

namespace pictures {

// What a picture conversion tells about its source: the format's name ("JPEG", "PNG",
// "BMP", "DXT1 ARGB", "RGB 8.8.8", …), then width, height and bits per pixel as stored
// in the source (4 for DXT1, 8 for DXT3 and DXT5, 24 for RGB 8.8.8, 32 for ARGB 8.8.8.8).
struct ImageInfo {
  std::string formatName;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
};

// True when the path names a simulator texture (".TgPcDx", any case).
bool IsTexturePath(std::string_view path);

// A picture file read through QImage, its kind told by its content. A null image (and
// `info` emptied) when the file cannot be read.
QImage ReadImageFile(const std::string& path, ImageInfo& info);

// The full-size picture of a simulator texture from its XML text: the first <Format>,
// <Width> and <Height> elements and the first <d:blob> (the top mip level, its bytes as
// hex digit pairs, blanks and line breaks allowed between them). Formats:
//   HC_IMAGE_FORMAT_COMPRESSED               DXT1 ARGB
//   HC_IMAGE_FORMAT_COMPRESSED_EXPL_ALPHA    DXT3 ARGB
//   HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA  DXT5 ARGB
//   HC_IMAGE_FORMAT_COL888                   RGB 8.8.8 (bytes B G R, or B G R X)
//   HC_IMAGE_FORMAT_COLA8888                 ARGB 8.8.8.8 (bytes B G R A)
// A null image (and `info` emptied) for an unknown format, a missing or bad size, or
// pixel data that is missing, not hex, or shorter than the picture needs.
QImage DecodeTextureXml(std::string_view xml, ImageInfo& info);

// Writes the picture as a Windows bitmap, replacing the file. False when it could not be
// written (nothing is left at the path then).
bool WriteBitmap(const QImage& image, const std::string& path);

}  // namespace pictures
