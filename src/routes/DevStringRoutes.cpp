/*
 * Builds the route list in one pass over the folders below content\Routes, taking both names from
 * each RouteProperties.xml and keeping no state of its own between calls.
 */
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
    // Equal identifiers are not merged: two folders whose files hold the same DevString give two
    // entries, in the folder listing's order.
    routes.push_back({found.name, found.devString});
  }
  return routes;
}

}  // namespace devroutes
