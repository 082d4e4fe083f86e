// The demo folder's content for the zip window: a finished package folder as a packager
// leaves it (its RailWorks tree and installer), and a split zip archive of it in parts of
// 64 KB (DemoPackage.z01 … and DemoPackage.zip), which Open Archive renames and lists.
#include <stdexcept>
#include <string>

#include "demo/DemoWriter.h"
#include "platform/ArchiveWriter.h"
#include "platform/Paths.h"

namespace demo {

namespace {

// Text that packs poorly, so that the split archive has several parts.
std::string Scattered(unsigned seed, size_t n) {
  std::string text;
  text.reserve(n);
  unsigned v = seed * 2654435761u + 1;
  while (text.size() < n) {
    v = v * 1664525u + 1013904223u;
    text += static_cast<char>('0' + (v >> 24) % 75);
  }
  return text;
}

std::size_t WritePackagingCases(const fs::path& root) {
  Writer w(root);
  const std::string package = "Packages\\DemoPackage\\";
  const std::string stock = package + "RailWorks\\Assets\\Demo\\PackKit\\RailVehicles\\Wagon\\";
  w.Bytes(package + "Pellowin.exe", "installer stand-in");
  w.Bytes(stock + "Wagon.xml", "<cBlueprintLoader><Name>Demo wagon</Name></cBlueprintLoader>");
  w.Bytes(stock + "Wagon.GeoPcDx", Scattered(1, 70000));
  w.Bytes(stock + "Textures\\Wagon.TgPcDx", Scattered(2, 70000));
  w.Bytes(package + "RailWorks\\Assets\\Demo\\PackKit\\ReadMe.txt", "A package made by the demo.");
  archive::ZipWriter zip;
  zip.Create(paths::ToInternal(root / "Packages" / "DemoPackage.zip"), archive::kMinimumPartSize);
  zip.SetBaseFolder(paths::ToInternal(root / "Packages"));
  const archive::AddResult r = zip.AddFolder(paths::ToInternal(root / "Packages" / "DemoPackage"), {});
  if (!r.Complete()) throw std::runtime_error("cannot write the demo split archive: " + r.reason);
  return w.files + 1;
}

const Cases kPackaging{75, [](const fs::path& root) { return WritePackagingCases(root); }};

}  // namespace

}  // namespace demo
