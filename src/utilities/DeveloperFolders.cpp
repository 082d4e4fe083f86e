/*
 * Makes the standard folder set below one base folder, and turns a path in the simulator's Source
 * folder into its counterpart under Assets. BuildSet walks the table from Groups() in order, adds
 * what is missing and collects the folders it could not make.
 */
#include "utilities/DeveloperFolders.h"

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"

namespace devfolders {

// The first group holds Scenery and RailVehicles, the parents of the other two, so it must stay
// first. The sizes 12 + 13 + 6 give the 31 folders.
const std::array<Group, 3>& Groups() {
  static const std::array<Group, 3> groups{{
      {"",
       {"Audio", "Environment", "Particles", "PreLoad", "RailNetwork", "RailVehicles", "RouteMarkers", "Scenery",
        "Stations", "System", "TemplateRoutes", "Weather"}},
      {"Scenery",
       {"Animated", "Billboards", "Brushes", "Buildings", "Characters", "Clocks", "Clutter", "DestinationBoards",
        "Procedural", "Structures", "Vegetation", "Vehicles", "Wildlife"}},
      {"RailVehicles", {"Couplings", "Diesel", "Electric", "Freight", "Passenger", "Steam"}},
  }};
  return groups;
}

Outcome BuildSet(const std::string& base, const std::string& question,
                 const std::function<bool(const std::string&)>& ask) {
  Outcome outcome;
  std::string probe = base;
  // An empty `ask` counts as No for an existing base; a missing base is built without a question.
  if (FolderExists(probe) && !(ask && ask(question))) {
    outcome.declined = true;
    return outcome;
  }
  auto make = [&](const std::string& folder) {
    if (paths::InternalPath(folder).IsFolder()) return;
    MakeFolderPath(folder);
    // Looking again afterwards finds the failure, and the folders after it are still tried.
    if (!paths::InternalPath(folder).IsFolder()) outcome.failed.push_back(folder);
  };
  make(base);
  for (const Group& group : Groups()) {
    const std::string parent = *group.parent ? paths::Join(base, group.parent) : base;
    for (const char* name : group.names) make(paths::Join(parent, name));
  }
  return outcome;
}

std::string AssetsTwin(const std::string& folder, const std::string& simulatorPath) {
  const std::string source = paths::Join(simulatorPath, "Source");
  if (simulatorPath.empty() || folder.size() < source.size() ||
      !cp1252::EqualsNoCase(std::string_view(folder).substr(0, source.size()), source))
    return folder;
  if (folder.size() > source.size() && folder[source.size()] != '\\') return folder;  // "SourceX"
  // Keeps its leading "\": with C:\RW as simulator, C:\RW\Source\Acme leaves "\Acme", and Source
  // itself leaves nothing.
  const std::string below = folder.substr(source.size());
  return below.empty() ? paths::Join(simulatorPath, "Assets") : (paths::InternalPath(simulatorPath) / "Assets" / below).Text();
}

}  // namespace devfolders
