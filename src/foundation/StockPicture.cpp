/*
 * Finds the picture file for a stock and shows it through one shared bitmap. StockPictureFile
 * picks the file, ShowStockPicture has MakeBitmap convert it into BitmapPath and hands that path
 * to the widget, and PreviewStock chains the two. The file check and the conversion run inside
 * RunQuietly with their result preset to false, so a call that ends early counts as not found or
 * not made.
 */
#include "foundation/StockPicture.h"

#include "foundation/ErrorModule.h"
#include "foundation/PictureFiles.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/widgets/ZoomPicture.h"

namespace pictures {

namespace {
bool Exists(const std::string& path) {
  bool found = false;
  RunQuietly([&] { found = FileExists(path); });
  return found;
}

// The work folder is requested in a step of its own, apart from the conversion that may use it.
bool MakeBitmap(const std::string& source) {
  ImageInfo info;
  bool made = false;
  // A texture may be converted through a work file there; a picture file needs none.
  RunQuietly([] { workfolder::Ensure(kWorkFolder); });
  RunQuietly([&] { made = ConvertToBitmap(source, BitmapPath(), info, workfolder::Path(kWorkFolder)); });
  return made;
}
}  // namespace

// The name Class "37": Red becomes Class ''37''; Red.jpg.
std::string ThumbnailName(const std::string& stockName) {
  std::string name;
  for (char c : stockName) {
    if (c == '"') name += "''";
    else if (c == ':') name += ';';
    else name += c;
  }
  return name + ".jpg";
}

std::string BitmapPath() { return TempBitmapPath.empty() ? paths::ProgramFile("Temp.bmp") : TempBitmapPath; }

std::string StockPictureFile(const std::string& stockName, const std::string& blueprintFolder) {
  const std::string thumbnail = (paths::InternalPath(paths::ProgramFile("Thumbnails")) / ThumbnailName(stockName)).Text();
  if (Exists(thumbnail)) return thumbnail;
  // Without this test an empty folder would give a relative path, looked up wherever the program
  // happens to run.
  if (!blueprintFolder.empty()) {
    const std::string carried = (paths::InternalPath(blueprintFolder) / "LocoInformation" / "image.png").Text();
    if (Exists(carried)) return carried;
  }
  return paths::ProgramFile("NoPicture.jpg");
}

bool ShowStockPicture(ui::ZoomPicture* picture, const std::string& file) {
  const std::string noPicture = paths::ProgramFile("NoPicture.jpg");
  const bool made = MakeBitmap(file);
  // The result still speaks of `file` itself: it stays false even when the substitute image is
  // made.
  if (!made && file != noPicture) MakeBitmap(noPicture);
  // A bitmap that could not be made was removed: the picture then shows nothing.
  picture->ShowPictureFile(BitmapPath());
  return made;
}

bool PreviewStock(ui::ZoomPicture* picture, const std::string& stockName, const std::string& blueprintFolder) {
  return ShowStockPicture(picture, StockPictureFile(stockName, blueprintFolder));
}

}  // namespace pictures
