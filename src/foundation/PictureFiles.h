#pragma once
// Reading any picture the program previews, simulator textures included, and writing it
// as the bitmap a preview shows (in place of the old image library's conversion).
// A texture file is never read directly: the converter turns it into XML in a work
// folder, and the picture layer decodes that text.
#include <QImage>
#include <optional>
#include <string>

#include "foundation/Converter.h"
#include "platform/Pictures.h"

namespace pictures {

// The XML text of a .TgPcDx texture, converted with converter::ToXml into `workFolder`
// as "<file name>.xml" (kept to one plain name there); the work file is removed again.
// Nothing when the conversion fails. Decoding the text (DecodeTextureXml) needs no
// window, so a caller may hand it to a worker thread.
std::optional<std::string> TextureXml(const std::string& texturePath, const std::string& workFolder);
// The same with the converter's kind given: a worker thread reads no shared value, so
// its caller reads converter::CurrentKind() before the work starts. The built-in codec
// converts in memory, without a work file.
std::optional<std::string> TextureXml(converter::Kind kind, const std::string& texturePath,
                                      const std::string& workFolder);

// The picture of `path`: a .TgPcDx texture through TextureXml and DecodeTextureXml, any
// other file through QImage. A null image (and `info` emptied) when the file is missing,
// the conversion fails or the picture cannot be decoded.
QImage ReadPicture(const std::string& path, ImageInfo& info, const std::string& workFolder);
QImage ReadPicture(converter::Kind kind, const std::string& path, ImageInfo& info, const std::string& workFolder);

// Converts `source` into a Windows bitmap at `bitmapPath`, filling `info`. An old file
// at `bitmapPath` is always removed first, so a failure (false) never leaves another
// picture there.
bool ConvertToBitmap(const std::string& source, const std::string& bitmapPath, ImageInfo& info,
                     const std::string& workFolder);
// The same with the converter's kind given, for a worker thread (no shared value read).
bool ConvertToBitmap(converter::Kind kind, const std::string& source, const std::string& bitmapPath,
                     ImageInfo& info, const std::string& workFolder);

}  // namespace pictures
