#include "assets/AssetPreview.h"

#include <functional>

#include "assets/TextureListers.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/PictureFiles.h"
#include "foundation/SharedState.h"
#include "foundation/StockPicture.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"
#include "platform/widgets/ZoomPicture.h"

namespace assets {
namespace {

constexpr int kZoomStep = 10;
constexpr int kZoomMax = 1000;
constexpr int kZoomMin = 10;

bool Exists(const std::string& path) {
  bool found = false;
  RunQuietly([&] { found = FileExists(path); });
  return found;
}

std::string IfExists(const std::string& path) { return Exists(path) ? path : std::string(); }
std::string IfExists(const paths::InternalPath& path) { return IfExists(path.Text()); }

paths::InternalPath AssetsFolder() { return paths::InternalPath(SimulatorPath) / "Assets"; }

// Runs `step` on a worker under the open busy guard with the built-in codec; a converter
// program runs here, where it waits for itself and shows its wait window.
template <typename Step>
auto WithCodec(converter::Kind kind, Step step) {
  if (kind == converter::Kind::Native) return work::OffThread(step);
  const work::StopFlag never{false};
  return step(never);
}

// The text between the first ">" at or after `from` (1-based) and the next "<".
std::string ValueAfter(const std::string& text, long from) {
  const long open = vb::InStr(from, text, ">");
  if (!open) return {};
  const long close = vb::InStr(open + 1, text, "<");
  const size_t end = close ? static_cast<size_t>(close - 1) : text.size();
  return text.substr(static_cast<size_t>(open), end - static_cast<size_t>(open));
}

// The XML text of `binary` converted to `xmlPath`; empty when it does not convert.
std::string ConvertedText(converter::Kind kind, const std::string& binary, const std::string& xmlPath) {
  std::string text;
  bool converted = false;
  RunQuietly([&] { converted = converter::ToXmlWith(kind, binary, xmlPath); });
  if (converted) RunQuietly([&] { ReadTextFile(xmlPath, text); });
  return text;
}

}  // namespace

void PreviewZoomIn(ui::ZoomPicture& picture) {
  if (picture.Zoom() < kZoomMax) picture.SetZoom(picture.Zoom() + kZoomStep);
}

void PreviewZoomOut(ui::ZoomPicture& picture) {
  if (picture.Zoom() > kZoomMin) picture.SetZoom(picture.Zoom() - kZoomStep);
}

void PreviewZoomChanged(ui::ZoomPicture& picture, int newZoom) {
  picture.SetZoomInAllowed(newZoom < kZoomMax);
  picture.SetZoomOutAllowed(newZoom > kZoomMin);
}

void ShowPreviewBitmap(ui::ZoomPicture& picture) {
  picture.ShowPictureFile(pictures::BitmapPath());
}

std::string ThumbnailFile(const std::string& thumbnailFolder, const std::string& nameCell) {
  return IfExists(paths::InternalPath(thumbnailFolder) / pictures::ThumbnailName(vb::Trim(nameCell)));
}

std::string ItemPictureFile(const std::string& itemKey) {
  return IfExists((AssetsFolder() / itemKey).Parent() / "LocoInformation\\image.png");
}

bool PreviewBitmap(const std::string& file, const std::string& workFolder, pictures::ImageInfo& info) {
  const converter::Kind kind = pictures::IsTexturePath(file) ? converter::CurrentKind() : converter::Kind::Native;
  const std::string bitmap = pictures::BitmapPath();
  const auto [converted, record] = WithCodec(kind, [&](const work::StopFlag&) {
    pictures::ImageInfo made;
    bool written = false;
    RunQuietly([&] { written = pictures::ConvertToBitmap(kind, file, bitmap, made, workFolder); });
    return std::pair(written, made);
  });
  info = record;
  return converted;
}

std::string GeometryTextureFile(const std::string& itemKey, const std::string& workFolder) {
  const converter::Kind kind = converter::CurrentKind();
  const paths::InternalPath assets = AssetsFolder();
  return WithCodec(kind, [&](const work::StopFlag&) { return GeometryTextureFile(kind, assets, itemKey, workFolder); });
}

std::string GeometryTextureFile(converter::Kind kind, const paths::InternalPath& assets, const std::string& itemKey,
                                const std::string& workFolder) {
  // The blueprint's XML, under the blueprint's stem ("loco.xml" for loco.bin).
  const std::string blueprintPath = (assets / itemKey).Text();
  const std::string fileName = paths::NameOf(blueprintPath);
  const size_t dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName + "." : fileName.substr(0, dot + 1);
  std::string text =
      ConvertedText(kind, blueprintPath, paths::Join(workFolder, paths::PlainWorkName(stem + "xml", "Blueprint.xml")));

  // The geometry identifier; a bracketed part ("[00]") splits it into head and tail.
  const long tag = vb::InStr(1, text, "<GeometryID", vb::Compare::Text);
  if (!tag) return {};
  // Names are read as a person reads them: the file of "A&amp;B" is "A&B".
  std::string identifier = XmlTextShown(ValueAfter(text, tag));
  std::string head;
  if (const size_t open = identifier.find('['); open != std::string::npos) {
    head = identifier.substr(0, open);
    const size_t close = identifier.find(']', open);
    const std::string tail = close == std::string::npos ? std::string() : identifier.substr(close + 1);
    identifier = head + tail;
  }
  const std::string geometryPath = (assets / (identifier + ".GeoPcDx")).Text();
  if (!Exists(geometryPath)) return {};

  // The geometry is converted from its own place into the work folder under its file
  // stem, kept to one plain name there.
  text = ConvertedText(kind, geometryPath,
                       paths::Join(workFolder, paths::PlainWorkName(paths::NameOf(identifier), "Geometry") + ".xml"));

  // The first texture of the first texture list, without its bracketed part.
  const long list = vb::InStr(1, text, "<TextureByName>", vb::Compare::Text);
  if (!list) return {};
  const long entry = vb::InStr(list, text, "<e", vb::Compare::Text);
  if (!entry) return {};
  std::string name = XmlTextShown(ValueAfter(text, entry));
  if (const size_t open = name.find('['); open != std::string::npos) {
    const size_t close = name.find(']', open);
    name.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  }

  // The texture as the identifier's head names it; texture names are mostly relative
  // to the geometry's own folder, so where that path does not exist the name is
  // resolved against the geometry's folder as the file reports do.
  std::string texture = (assets / (head + name + ".TgPcDx")).Text();
  if (!Exists(texture)) texture = ResolveTexturePath(name, paths::FolderOf(geometryPath), geometryPath);
  return IfExists(texture);
}

}  // namespace assets
