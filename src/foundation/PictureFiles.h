#pragma once
// Reading any picture the program previews, simulator textures included, and writing it
// as the bitmap a preview shows (in place of the old image library's conversion).
// A texture file is never read directly: the converter turns it into XML in a work
// folder, and the picture layer decodes that text.
#include <QImage>
#include <string>

#include "platform/Pictures.h"

namespace pictures {

// The picture of `path`: a .TgPcDx texture converted with converter::ToXml into
// `workFolder` (under its file stem, as one plain name there; the work file is removed
// again), any other file through QImage. A null image (and `info` emptied) when the
// file is missing, the conversion fails or the picture cannot be decoded.
QImage ReadPicture(const std::string& path, ImageInfo& info, const std::string& workFolder);

// Converts `source` into a Windows bitmap at `bitmapPath`, filling `info`. An old file
// at `bitmapPath` is always removed first, so a failure (false) never leaves another
// picture there.
bool ConvertToBitmap(const std::string& source, const std::string& bitmapPath, ImageInfo& info,
                     const std::string& workFolder);

}  // namespace pictures
