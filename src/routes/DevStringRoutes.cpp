#include "routes/DevStringRoutes.h"

#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "routetools/RouteListing.h"

namespace devroutes {

std::vector<Route> List(const std::string& simulatorFolder, bool decoded) {
  std::vector<Route> routes;
  for (const std::string& folder : routelisting::FolderListing(paths::Join(simulatorFolder, "content\\Routes"))) {
    const std::string file = paths::Join(folder, "RouteProperties.xml");
    if (!FileExists(file)) continue;
    std::string text;
    ReadTextFile(file, text);
    const routelisting::LocalisedName found = routelisting::FindLocalisedName(
        text, "", routelisting::NameAnchor::DevStringEnd, routelisting::Case::Ignore,
        decoded ? routelisting::Decode::Yes : routelisting::Decode::No);
    if (!found.hasDevString || !paths::IsPlainName(found.devString)) continue;
    routes.push_back({found.name, found.devString});
  }
  return routes;
}

void StoreInSharedLists(const std::vector<Route>& routes) {
  RouteNames.ReDim(0, 500);
  RouteFolders.ReDim(0, 500);
  long n = 0;
  for (const Route& route : routes) {
    RouteNames(n) = route.name;
    RouteFolders(n) = route.identifier;
    ++n;
    if (n > RouteNames.UBound()) {
      RouteNames.ReDimPreserve(RouteNames.UBound() + 50);
      RouteFolders.ReDimPreserve(RouteFolders.UBound() + 50);
    }
  }
  if (n > 0) {
    RouteNames.ReDimPreserve(n - 1);
    RouteFolders.ReDimPreserve(n - 1);
  } else {
    RouteNames.Erase();
    RouteFolders.Erase();
  }
}

}  // namespace devroutes
