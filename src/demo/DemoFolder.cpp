#include "demo/DemoFolder.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"


#include "demo/DemoWriter.h"

namespace demo {

namespace {
struct Registered {
  int order;
  Cases::Write write;
};
std::vector<Registered>& AllCases() {
  static std::vector<Registered> all;
  return all;
}
}  // namespace

Cases::Cases(int order, Write write) { AllCases().push_back({order, write}); }

std::size_t WriteCases(const fs::path& root) {
  std::vector<Registered> cases = AllCases();
  std::stable_sort(cases.begin(), cases.end(),
                   [](const Registered& a, const Registered& b) { return a.order < b.order; });
  std::size_t routes = 0;
  for (const Registered& c : cases) routes += c.write(root);
  return routes;
}

std::optional<double> ParseSize(std::string_view size) {
  if (size == "small") return 1.0;
  if (size == "medium") return 40.0;
  if (size == "large") return 480.0;
  if (size.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const double value = std::stod(std::string(size), &used);
    if (used == size.size() && value > 0 && value <= 100000) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

Summary Generate(const fs::path& root, double scale, const fs::path& converter) {
  Summary s;
  Writer w(root);
  fs::create_directories(root);
  w.Bytes("RailWorks.exe", Placeholder("RailWorks.exe"));
  w.Bytes("zlibwapi.dll", Placeholder("zlibwapi.dll"));
  w.Bytes("stlport_vc10.5.2.dll", Placeholder("stlport_vc10.5.2.dll"));
  if (!converter.empty()) {
    fs::copy_file(converter, root / "serz.exe", fs::copy_options::overwrite_existing);
    fs::permissions(root / "serz.exe", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    ++w.files;
  }

  const std::size_t productCount = std::max<std::size_t>(6, static_cast<std::size_t>(std::lround(6 * scale)));
  const std::size_t providerCount =
      std::max<std::size_t>(3, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(productCount)))));
  const std::size_t perProvider = (productCount + providerCount - 1) / providerCount;
  std::vector<Product> products;
  for (std::size_t i = 0; i < productCount; ++i) {
    const std::size_t provider = i / perProvider;
    const std::size_t within = i % perProvider;
    const std::string providerName = Pick(kProviders, provider);
    // Kuju's first product is RailSimulator, which also holds the route base.
    const std::string productName = Pick(kProducts, provider == 0 ? within : within + 1);
    products.push_back(WriteProduct(w, s, providerName, productName, i, within == 0));
    if (within == 0) ++s.providers;
  }
  s.products = products.size();
  {
    // A sample missing-assets list naming assets of the first product: an engine with
    // animations, sounds and seasonal textures, a track with track sounds, a loft and a
    // wagon. It names the folder itself, so it is handed back rather than written there.
    // A person reads and edits it: its paths are written as this system writes them.
    const Product& p = products[0];
    const std::string assets =
        paths::ToInternal(fs::absolute(root)) + "\\Assets\\" + p.provider + "\\" + p.name + "\\";
    for (const BlueprintRef& ref : {p.engines[0], p.track[0], p.loft[0], p.wagons[0]})
      s.missingAssetsList += paths::DisplayText(assets + WithoutExtension(ref.path) + ".bin") + "\r\n";
  }
  WriteChildListStock(w, s, products[0]);
  const RouteBase base = WriteRouteBase(w, s);
  const std::size_t archives = std::max<std::size_t>(1, s.providers / 3);
  for (std::size_t a = 0; a < archives; ++a) WriteArchive(w, s, products[(a * perProvider + 1) % products.size()], a);
  // A large folder holds hundreds of archives, as a real install does: every fifth
  // product also ships its extras packed.
  if (scale >= 100)
    for (std::size_t i = 0; i < products.size(); i += 5)
      w.Archive("Assets\\" + products[i].provider + "\\" + products[i].name + "\\" + products[i].name + "Extras.ap",
                {{"Readme.txt", "The extras of " + products[i].name + ".\r\n"}});

  const std::size_t routes = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(scale / 10)));
  const std::size_t tiles = scale <= 1 ? 4 : 4 + static_cast<std::size_t>(std::lround(scale / 20));
  const std::size_t scenarios = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(scale / 2)));
  std::size_t scenarioNumber = 0;
  for (std::size_t r = 0; r < routes; ++r) {
    const std::size_t mine = scenarios / routes + (r < scenarios % routes ? 1 : 0);
    WriteRoute(w, s, products, base, r, tiles, mine, scenarioNumber);
  }
  WriteConsistTemplates(w, products, std::max<std::size_t>(3, static_cast<std::size_t>(std::lround(3 * scale))));
  s.files = w.files;
  return s;
}
}  // namespace demo
