// The text edits of blueprints, tiles and track files on any text: the tile references
// with their substitution, emptying and removal, the asset editor's and the route
// window's GetDetail and PutDetail, raising track and setting speed limits. The first
// input byte picks the tag, value and amounts, the rest is the text. Each edit ends, and
// what it promises holds: a value put is the value read back, the counts add up, a
// removal never adds text.
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/AssetText.h"
#include "foundation/SharedState.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "routes/TileEdits.h"
#include "routetools/RouteText.h"
#include "routetools/RouteTrackTools.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Puts a plain value into the element `tag` from `start`, then reads it back from there.
template <class Put, class Get>
void PutThenGet(const std::string& text, const std::string& tag, int32_t start, Put put, Get get) {
  static const std::string kValue = "NewValue7";
  std::string changed = text;
  int32_t position = start;
  put(changed, position, tag, kValue);
  if (position == 0) {
    Check(changed == text);  // a failed put leaves the text as it was
    return;
  }
  int32_t again = start;
  std::string value;
  get(changed, again, tag, value);
  Check(value == kValue);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::EnsureApplication();
  // Failures of GetDetail and PutDetail go to the error log of a folder of this run.
  static const bool programSet = [] {
    paths::SetProgramFolder(paths::ToInternal(fuzz::ThrowAwayFolder()));
    return true;
  }();
  (void)programSet;
  std::error_code ec;
  std::filesystem::remove(fuzz::ThrowAwayFolder() / "Errors.txt", ec);

  static const char* const kTags[] = {"Provider", "Product", "BlueprintID", "Mass", "Name",
                                      "_height", "Primary", "Height", "e", "a"};
  const uint8_t choice = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string tag = kTags[choice % 10];
  const int32_t start = static_cast<int32_t>(1 + (choice * 131u) % (text.size() + 2));

  // ---- tiles ----
  const std::vector<tileedit::Reference> refs = tileedit::References(text);
  tileedit::Item item{"Kuju", "RS", "Scenery\\Tree.xml", ""};
  if (!refs.empty()) {
    const tileedit::Reference& r = refs[choice % refs.size()];
    item = {r.provider, r.product, r.blueprintId, ""};
  }
  auto naming = [&item](const std::string& x) {
    size_t n = 0;
    for (const tileedit::Reference& r : tileedit::References(x)) n += tileedit::Names(r, item) ? 1 : 0;
    return n;
  };
  const size_t before = naming(text);
  const bool plainItem = !item.provider.empty() && !item.product.empty() && !item.blueprintId.empty();
  {
    // After a substitution no reference names the item (unless the substitute is it).
    const tileedit::Item oak{"New&Co", "Prod\xE9", "Scenery\\Oak.xml", ""};
    std::string x = text;
    Check(static_cast<size_t>(tileedit::Substitute(x, item, oak)) == before);
    const bool same = tileedit::Names({0, oak.provider, oak.product, oak.blueprintId}, item);
    Check(same || naming(x) == 0);
  }
  {
    std::string x = text;
    Check(static_cast<size_t>(tileedit::EmptyReferences(x, item)) == before);
    Check(!plainItem || naming(x) == 0);
  }
  {
    std::string x = text;
    const int removed = tileedit::RemoveEntities(x, item);
    Check(removed >= 0 && static_cast<size_t>(removed) <= before && x.size() <= text.size());
    Check((removed == 0) == (x == text));
  }

  // ---- GetDetail and PutDetail ----
  PutThenGet(text, tag, start, assets::PutDetail, assets::GetDetail);
  PutThenGet(text, tag, start, routetext::PutDetail, routetext::GetDetail);

  // ---- track ----
  const float amount = static_cast<float>(static_cast<int8_t>(choice)) / 8.0f;
  const routetrack::RaiseResult raised = routetrack::RaiseTrack(text, amount, (choice & 1) != 0, -amount);
  Check(static_cast<size_t>(raised.trackLines) <= Count(text, "</_height>"));
  Check(static_cast<size_t>(raised.objectLines) <= Count(text, "<Height d:"));
  const routetrack::SpeedResult limits = routetrack::SetSpeedLimits(text, "60");
  Check(limits.changed <= limits.elements &&
        static_cast<size_t>(limits.elements) == Count(text, "<Network-iTrackNetworkSpeedLimit"));
  return 0;
}
