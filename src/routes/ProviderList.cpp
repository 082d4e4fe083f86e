#include "routes/ProviderList.h"

#include <cmath>

#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "routes/MarkerFiles.h"
#include "routetools/RouteListing.h"

namespace providers {
namespace {

constexpr auto npos = std::string::npos;
const std::string kOpenList = "<rblueprintsetpreload>";
const std::string kCloseList = "</rblueprintsetpreload>";

std::string LastPart(const std::string& path) {
  const auto slash = path.rfind('\\');
  return slash == npos ? path : path.substr(slash + 1);
}

// The value of the first element `tag` (lower case) at or after `from` in `lower`, the
// case-folded copy of `text`: the text between the ">" after its opening tag and its
// closing tag. `closing` is where that closing tag starts; false when either is missing.
bool ElementAt(const std::string& text, const std::string& lower, size_t from, const std::string& tag,
               std::string& value, size_t& closing) {
  const size_t open = lower.find("<" + tag, from);
  if (open == npos) return false;
  const size_t gt = lower.find('>', open);
  if (gt == npos) return false;
  closing = lower.find("</" + tag, gt);
  if (closing == npos) return false;
  value = elementtext::StoredSlice(text, gt + 1, closing - gt - 1);
  return true;
}

}  // namespace

std::vector<std::string> ProviderFolders(const std::string& assets) { return routelisting::FolderListing(assets); }

void ScanProducts(const std::string& assets, const std::function<void(Product)>& found, const std::atomic<bool>* stop) {
  for (const std::string& provider : ProviderFolders(assets)) {
    if (stop && *stop) return;
    const std::string providerName = LastPart(provider);
    for (const std::string& product : routelisting::FolderListing(provider)) {
      if (stop && *stop) return;
      found({providerName, LastPart(product)});
    }
  }
}

int ProgressFigure(long productsFound, long providerCount) {
  if (providerCount <= 0) return 0;
  return static_cast<int>(std::nearbyint(static_cast<double>(productsFound) / (3.0 * providerCount) * 100.0));
}

NamedPairs PairsOf(const std::string& routeText) {
  NamedPairs result;
  const std::string lower = cp1252::Lower(routeText);
  size_t at = lower.find(kOpenList);
  if (at == npos) return result;
  result.hasList = true;
  for (;;) {
    const size_t provider = lower.find("<provider ", at);
    if (provider == npos) break;
    Product pair;
    size_t providerEnd = 0, productEnd = 0;
    if (!ElementAt(routeText, lower, provider, "provider", pair.provider, providerEnd)) break;
    // A provider with no product after it ends the scan.
    if (!ElementAt(routeText, lower, providerEnd, "product", pair.product, productEnd)) break;
    if (!pair.provider.empty() && !pair.product.empty()) {
      // Compared with folder names as the simulator reads them ("Smith &amp; Sons" is
      // the folder "Smith & Sons", which is how Update writes it).
      pair.provider = XmlTextShown(pair.provider);
      pair.product = XmlTextShown(pair.product);
      result.pairs.push_back(std::move(pair));
    }
    at = productEnd + 10;
  }
  return result;
}

std::string MissingReport(const std::vector<Product>& missing) {
  if (missing.empty()) return {};
  std::string report = "The following folders listed in RouteProperties.xml don't exist in Assets\r\n";
  for (const Product& pair : missing) report += pair.provider + "\\" + pair.product + "\r\n";
  return report;
}

Rebuilt RebuildList(const std::string& routeText, const std::string& blockTemplate, const std::vector<Product>& chosen,
                    const std::function<std::string()>& newIdentifier) {
  Rebuilt result;
  const std::string lower = cp1252::Lower(routeText);
  const size_t open = lower.find(kOpenList);
  const size_t close = open == npos ? npos : lower.find(kCloseList, open);
  if (open == npos || close == npos) {
    result.problem = "RouteProperties.xml has no complete provider list (<RBlueprintSetPreLoad> … "
                     "</RBlueprintSetPreLoad>).";
    return result;
  }
  if (blockTemplate.empty()) {
    result.problem = "The template ProvHeader.txt is missing or empty.";
    return result;
  }
  std::string blocks;
  for (const Product& pair : chosen) {
    std::string provider = pair.provider, product = pair.product;
    ReplaceApos(provider);
    ReplaceApos(product);
    // One pass: a provider that holds a placeholder's letters is put in whole.
    blocks += markers::FillPlaceholders(blockTemplate,
                                        {{"xxxxxxxx", newIdentifier()}, {"aaaaaa", provider}, {"bbbbbb", product}});
  }
  result.text = routeText.substr(0, open + kOpenList.size()) + "\r\n" + blocks + routeText.substr(close);
  return result;
}

}  // namespace providers
