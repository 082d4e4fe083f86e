#pragma once
// The sources of an asset's preview picture, shared by the asset editor and the archive
// asset browser, in the order they are tried: the thumbnail named after the item, the
// picture beside its blueprint, the first texture its geometry names. Each gives the
// picture file's path, or empty when that source has none; a failing step is passed
// over without a message. Paths are internal; `itemKey` is "<Provider>\<Product>\<Path>"
// below the simulator's Assets folder.
#include <string>

#include "foundation/Converter.h"
#include "platform/InternalPath.h"
#include "platform/Pictures.h"

namespace ui {
class ZoomPicture;
}

namespace assets {

// The preview picture's own zoom commands: steps of 10 percent, refused at 1000 and above
// (in) and at 10 and below (out); ZoomChanged lets the control offer only the steps
// allowed. ShowPreviewBitmap shows the bitmap every preview writes (TempBitmapPath).
void PreviewZoomIn(ui::ZoomPicture& picture);
void PreviewZoomOut(ui::ZoomPicture& picture);
void PreviewZoomChanged(ui::ZoomPicture& picture, int newZoom);
void ShowPreviewBitmap(ui::ZoomPicture& picture);

// The thumbnail in `thumbnailFolder` named after the trimmed Name cell, when it exists.
std::string ThumbnailFile(const std::string& thumbnailFolder, const std::string& nameCell);
// LocoInformation\image.png in the blueprint's folder when it exists.
std::string ItemPictureFile(const std::string& itemKey);
// The picture `file` written as the bitmap every preview shows (pictures::BitmapPath),
// `info` filled; false when it could not be read. The picture is read, decoded and
// written on a worker under the open busy guard (in place when none is open), so the
// window stays painted while a large texture is converted; a texture with a converter
// program set converts here, where the program shows its wait window.
bool PreviewBitmap(const std::string& file, const std::string& workFolder, pictures::ImageInfo& info);

// The first texture of the first texture list of the geometry the blueprint names, when
// it exists. The blueprint and its geometry are converted into `workFolder`, each under
// its own file stem kept to one plain name: with the built-in codec on a worker under the
// open busy guard (in place when none is open), with a converter program here.
std::string GeometryTextureFile(const std::string& itemKey, const std::string& workFolder);
// The same below `assets` (the simulator's Assets folder) with the converter's kind
// given: no shared value read, so a worker may call it.
std::string GeometryTextureFile(converter::Kind kind, const paths::InternalPath& assets, const std::string& itemKey,
                                const std::string& workFolder);

}  // namespace assets
