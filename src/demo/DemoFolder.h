#pragma once
// The demo simulator folder: a simulator folder in the real layout, made of generated
// content, for the demo, the test fixtures and the benchmarks.
//   RailWorks.exe, serz.exe (the codec's command-line front end), zlibwapi.dll, stlport_vc10.5.2.dll
//   Assets\<Provider>\<Product>\...   engine, wagon, tender, reskin, scenery, track, loft,
//                                     track, road and loft section blueprints with their
//                                     geometry and textures, a Quick Drive consist in
//                                     PreLoad, an empty file; one .ap archive
//                                     the first product also has coaches and a US
//                                     diesel (controls, driver, exhaust and clag
//                                     children, scripts) for the rolling-stock edits
//   Content\Routes\<GUID>\            RouteProperties.xml, scenery, loft, road and track
//                                     tiles, Networks\Tracks.bin, scenarios
//   Content\ConsistTemplates.bin      saved consists
//   Source\<Provider>\<Product>\      blueprint sources
// Each subsystem adds its own cases (the route window's, the result grid's …) from its
// own <Name>Demo.cpp; its header there declares them for its tests.
// Binary files are the converter's binary form of XML in the converter's layout.
// The content is the same for the same size on every run.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

struct Summary {
  std::size_t files = 0;
  std::size_t providers = 0;
  std::size_t products = 0;
  std::size_t blueprints = 0;
  std::size_t routes = 0;
  std::size_t scenarios = 0;
  // A sample missing-assets list: the full paths of four assets of the first product (an
  // engine with animations, sounds and seasonal textures, a track with track sounds, a
  // loft and a wagon), one a line. Saved as Reports\MissingAssets.csv beside the program
  // it shows the asset editor's missing-assets buttons.
  std::string missingAssetsList;
};

// The scale of a size word: "small" (1), "medium", "large" (about 100,000 files) or a
// positive number; nothing for anything else.
std::optional<double> ParseSize(std::string_view size);

// Writes the demo folder at the native path `root` (created when missing). `converter`
// is the stand-in copied in as serz.exe; an empty path leaves serz.exe out.
// Throws std::runtime_error when a file cannot be written.
Summary Generate(const std::filesystem::path& root, double scale,
                 const std::filesystem::path& converter);

// A subsystem's demo cases: a static value of this type in its <Name>Demo.cpp adds them
// to the folder the demo tool writes, after the base world. `write` adds its content
// to the folder at `root` and returns the number of routes it wrote; the cases run in
// the order of `order` (the subsystems' files say theirs).
struct Cases {
  using Write = std::size_t (*)(const std::filesystem::path& root);
  Cases(int order, Write write);
};
// Writes every subsystem's cases into the folder at `root`; the number of routes written.
std::size_t WriteCases(const std::filesystem::path& root);

}  // namespace demo
