#pragma once
// The sources of an asset's preview picture, shared by the asset editor and the archive
// asset browser, in the order they are tried: the thumbnail named after the item, the
// picture beside its blueprint, the first texture its geometry names. Each gives the
// picture file's path, or empty when that source has none; a failing step is passed
// over without a message. Paths are internal; `itemKey` is "<Provider>\<Product>\<Path>"
// below the simulator's Assets folder.
#include <string>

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
// The first texture of the first texture list of the geometry the blueprint names, when
// it exists. The blueprint and its geometry are converted into `workFolder`, each under
// its own file stem kept to one plain name; pending events run between the steps.
std::string GeometryTextureFile(const std::string& itemKey, const std::string& workFolder);

}  // namespace assets
