#pragma once
// The picture of a rail vehicle, beside every list that offers rolling stock (the
// scenario editor's available stock, the consist builders' stock lists; the asset list
// names its thumbnails the same way): the stock's thumbnail beside the program, else the
// picture the stock carries in its LocoInformation folder, else the no-picture image.
// Every preview shows its picture through the one bitmap the previews share
// (TempBitmapPath), so showing that bitmap again shows the last preview of any window.
#include <string>

namespace ui {
class ZoomPicture;
}

namespace pictures {

// The stock previews' work folder below TempFiles (workfolder::): a texture is converted
// there on its way to the bitmap.
inline constexpr const char* kWorkFolder = "StockPicture";

// The thumbnail's file name for a stock's name: each double quote written as two
// apostrophes and each colon as a semicolon (characters a file name cannot hold), then
// ".jpg". The name is taken as it is given; a caller that trims its cells trims first.
std::string ThumbnailName(const std::string& stockName);

// The bitmap the previews write and show: TempBitmapPath, else Temp.bmp beside the
// program.
std::string BitmapPath();

// The picture for a stock: <program>\Thumbnails\<ThumbnailName> when that file exists,
// else <blueprintFolder>\LocoInformation\image.png when that exists, else
// <program>\NoPicture.jpg (whether or not it is there).
std::string StockPictureFile(const std::string& stockName, const std::string& blueprintFolder);

// Makes the shared bitmap from `file` and shows it in `picture`. When no bitmap can be
// made from it, the no-picture image is shown instead (false); when not even that can
// be made, the picture shows nothing and no old bitmap is left.
bool ShowStockPicture(ui::ZoomPicture* picture, const std::string& file);

// The preview of one stock: its picture file chosen, then shown.
bool PreviewStock(ui::ZoomPicture* picture, const std::string& stockName, const std::string& blueprintFolder);

}  // namespace pictures
