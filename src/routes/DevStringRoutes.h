#pragma once
// The installed routes as the provider list editor and the world-editor markers list
// them: every folder of <simulator>\content\Routes whose RouteProperties.xml names the
// route's identifier in a DevString, with the route's display name. The identifier, not
// the folder's own name, is what these windows use as the route's folder.
#include <string>
#include <vector>

namespace devroutes {

struct Route {
  std::string name;        // the display name (decoded, or as the file holds it)
  std::string identifier;  // the first DevString's value
  bool operator==(const Route&) const = default;
};

// The routes in the order of the folder list (by name, letter case ignored). A folder
// without RouteProperties.xml or without "<DevString" is left out, and so is one whose
// identifier could not be a folder name (paths::IsPlainName). `decoded` decodes the
// display names for showing.
std::vector<Route> List(const std::string& simulatorFolder, bool decoded);

}  // namespace devroutes
