#include "foundation/PictureFiles.h"

#include <filesystem>
#include <optional>

#include "foundation/Converter.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"

namespace pictures {

QImage ReadPicture(const std::string& path, ImageInfo& info, const std::string& workFolder) {
  info = {};
  if (!IsTexturePath(path)) return ReadImageFile(path, info);

  // The texture's stem names the work file; the name may come from a simulator file, so
  // it is kept to one plain name inside the work folder.
  std::string stem = paths::NameOf(path);
  stem.erase(stem.size() - std::string_view(".TgPcDx").size());
  const std::string xmlPath = paths::Join(workFolder, paths::PlainWorkName(stem, "Texture") + ".xml");
  if (!converter::ToXml(path, xmlPath)) return {};
  const std::optional<std::string> xml = fileops::ReadFileBytes(xmlPath);
  std::error_code ec;
  std::filesystem::remove(paths::ToNative(xmlPath), ec);
  if (!xml) return {};
  return DecodeTextureXml(*xml, info);
}

bool ConvertToBitmap(const std::string& source, const std::string& bitmapPath, ImageInfo& info,
                     const std::string& workFolder) {
  std::error_code ec;
  std::filesystem::remove(paths::ToNative(bitmapPath), ec);
  const QImage image = ReadPicture(source, info, workFolder);
  if (image.isNull()) return false;
  return WriteBitmap(image, bitmapPath);
}

}  // namespace pictures
