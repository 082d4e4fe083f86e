#pragma once
// A route's provider list (the RBlueprintSetPreLoad element of its RouteProperties.xml)
// against the product folders under the simulator's Assets, without widgets: the
// product-folder scan, the provider/product pairs the route names, the report of those
// without a folder, and the route text with its list rebuilt from chosen products.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace providers {

struct Product {
  std::string provider;
  std::string product;
  bool operator==(const Product&) const = default;
};

// The provider folders of `assets` (full internal paths, folder-list order).
std::vector<std::string> ProviderFolders(const std::string& assets);
// Every product folder: each folder exactly two levels below `assets`, providers and
// products in folder-list order, handed to `found` one by one. The walk goes no deeper
// and ends early when `stop` is set.
void ScanProducts(const std::string& assets, const std::function<void(Product)>& found,
                  const std::atomic<bool>* stop = nullptr);
// The progress figure: products found ÷ (3 × providers) × 100, rounded half to even.
int ProgressFigure(long productsFound, long providerCount);

// The provider/product pairs a route text names from its "<RBlueprintSetPreLoad>" on, in
// order (a pair named twice comes twice); letter case ignored in the tags, values
// decoded as the simulator reads them. Pairs with an empty provider or product are left
// out.
struct NamedPairs {
  bool hasList = false;  // the text holds "<RBlueprintSetPreLoad>"
  std::vector<Product> pairs;
};
NamedPairs PairsOf(const std::string& routeText);

// The report of pairs that have no product folder: a heading line, then one line
// "provider\product" each, every line ending with CR LF; empty when none is missing.
std::string MissingReport(const std::vector<Product>& missing);

// The route text with its preload list holding one block per product, made from the
// template (placeholders "xxxxxxxx" a new identifier from `newIdentifier`, "aaaaaa" the
// provider and "bbbbbb" the product, encoded for the simulator), after a line break.
// `problem` says why nothing was made (empty on success).
struct Rebuilt {
  std::string text;
  std::string problem;
};
Rebuilt RebuildList(const std::string& routeText, const std::string& blockTemplate, const std::vector<Product>& chosen,
                    const std::function<std::string()>& newIdentifier);

}  // namespace providers
