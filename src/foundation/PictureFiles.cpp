#include "foundation/PictureFiles.h"

#include <optional>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"

namespace pictures {

std::optional<std::string> TextureXml(const std::string& texturePath, const std::string& workFolder) {
  return TextureXml(converter::CurrentKind(), texturePath, workFolder);
}

std::optional<std::string> TextureXml(converter::Kind kind, const std::string& texturePath,
                                      const std::string& workFolder) {
  // The work file is named after the texture file ("body.TgPcDx.xml"), apart from the
  // "<stem>.xml" of a geometry or blueprint of the same stem; the name may come from a
  // simulator file, so it is kept to one plain name inside the work folder.
  const std::string name = paths::PlainWorkName(paths::NameOf(texturePath), "Texture.TgPcDx");
  const std::string xmlPath = paths::Join(workFolder, name + ".xml");
  std::string xml;
  const converter::Result converted = converter::ToXmlText(kind, texturePath, xmlPath, xml);
  // The work file goes in any case: an older one of the same name is never read later.
  RunQuietly([&] { paths::InternalPath(xmlPath).Remove(); });
  if (!converted) return std::nullopt;
  return xml;
}

QImage ReadPicture(const std::string& path, ImageInfo& info, const std::string& workFolder) {
  return ReadPicture(converter::CurrentKind(), path, info, workFolder);
}

QImage ReadPicture(converter::Kind kind, const std::string& path, ImageInfo& info, const std::string& workFolder) {
  info = {};
  if (!IsTexturePath(path)) return ReadImageFile(path, info);
  const std::optional<std::string> xml = TextureXml(kind, path, workFolder);
  return xml ? DecodeTextureXml(*xml, info) : QImage();
}

bool ConvertToBitmap(const std::string& source, const std::string& bitmapPath, ImageInfo& info,
                     const std::string& workFolder) {
  return ConvertToBitmap(converter::CurrentKind(), source, bitmapPath, info, workFolder);
}

bool ConvertToBitmap(converter::Kind kind, const std::string& source, const std::string& bitmapPath,
                     ImageInfo& info, const std::string& workFolder) {
  RunQuietly([&] { paths::InternalPath(bitmapPath).Remove(); });
  const QImage image = ReadPicture(kind, source, info, workFolder);
  if (image.isNull()) return false;
  return WriteBitmap(image, bitmapPath);
}

}  // namespace pictures
