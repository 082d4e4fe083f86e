#include "utilities/ContentListing.h"

#include "foundation/ElementText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace contentlist {

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && cp1252::EqualsNoCase(std::string_view(text).substr(text.size() - ending.size()), ending);
}

bool StartsWithNoCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && cp1252::EqualsNoCase(std::string_view(text).substr(0, start.size()), start);
}

// The next part of `rest` up to its first "\"; `rest` keeps what follows it. False when
// no "\" follows (the part is then the whole rest, left in place).
bool TakePart(std::string& rest, std::string& part) {
  const auto slash = rest.find('\\');
  if (slash == std::string::npos) return false;
  part = rest.substr(0, slash);
  rest.erase(0, slash + 1);
  return true;
}

}  // namespace

Found ClassifyFile(const std::string& name, const std::string& folder, const std::string& routesFolder) {
  Found found;
  const std::string path = folder + name;
  // The routes folder the file lies in: the simulator's, else the first
  // Content\Routes\ of the path. The text tests below read only what lies below it,
  // so a simulator folder whose own path holds "Assets" (D:\Assets\RailWorks) still
  // lists its routes.
  std::string below;
  if (!routesFolder.empty() && StartsWithNoCase(path, routesFolder)) {
    found.routesFolder = routesFolder;
    below = path.substr(routesFolder.size());
  } else {
    const std::string lower = cp1252::Lower(path);
    const std::string marker = "content\\routes\\";
    auto at = lower.find(marker);
    while (at != std::string::npos && at > 0 && lower[at - 1] != '\\') at = lower.find(marker, at + 1);
    if (at == std::string::npos) return found;
    found.routesFolder = path.substr(0, at + marker.size());
    below = path.substr(at + marker.size());
  }
  const std::string lowerBelow = cp1252::Lower(below);
  if (lowerBelow.find("preload") != std::string::npos || lowerBelow.find("assets") != std::string::npos ||
      EndsWithNoCase(name, ".MD5"))
    return found;
  std::string rest = below;
  FileCells cells;
  if (!TakePart(rest, cells.route)) {
    found.kind = Found::kInvalid;
    found.message = name + " is invalid and contains errors";
    return found;
  }
  if (TakePart(rest, cells.subFolder) && !TakePart(rest, cells.subFolder2)) {
    // A file in Sub-Folder itself: no Sub-Folder2.
  }
  cells.fileName = rest;
  found.kind = Found::kRow;
  found.cells = std::move(cells);
  return found;
}

std::string PathOfCells(const FileCells& cells, const std::string& routesFolder) {
  const std::string route = vb::Trim(cells.route), sub = vb::Trim(cells.subFolder),
                    sub2 = vb::Trim(cells.subFolder2), file = vb::Trim(cells.fileName);
  if (route.empty() || file.empty() || !paths::IsPlainName(route)) return {};
  if (!sub.empty() && !paths::IsPlainName(sub)) return {};
  if (!sub2.empty() && !paths::IsPlainName(sub2)) return {};
  // The file name may carry deeper folders, each a plain name of its own.
  std::string rest = file, part;
  while (TakePart(rest, part))
    if (!paths::IsPlainName(part)) return {};
  if (!paths::IsPlainName(rest)) return {};
  paths::InternalPath path = paths::InternalPath(routesFolder) / route;
  if (!sub.empty()) path = path / sub;
  if (!sub2.empty()) path = path / sub2;
  return (path / file).Text();
}

std::string RowText(const FileCells& cells, const std::string& routeName, const std::string& scenarioName,
                    long index) {
  return cells.route + "\t" + routeName + "\t" + cells.subFolder + "\t" + scenarioName + "\t" + cells.subFolder2 +
         "\t" + cells.fileName + "\t" + std::to_string(index);
}

std::string RouteNames::RouteName(const std::string& routesFolder, const std::string& route) {
  Asked& last = lastRoute_;
  if (!last.name || last.route != route || last.routesFolder != routesFolder) {
    last.name = &NameIn((paths::InternalPath(routesFolder) / route / "RouteProperties.xml").Text());
    last.routesFolder = routesFolder;
    last.route = route;
  }
  return *last.name;
}

std::string RouteNames::ScenarioName(const std::string& routesFolder, const std::string& route,
                                     const std::string& scenario) {
  Asked& last = lastScenario_;
  if (!last.name || last.scenario != scenario || last.route != route || last.routesFolder != routesFolder) {
    last.name =
        &NameIn((paths::InternalPath(routesFolder) / route / "Scenarios" / scenario / "ScenarioProperties.xml").Text());
    last.routesFolder = routesFolder;
    last.route = route;
    last.scenario = scenario;
  }
  return *last.name;
}

const std::string& RouteNames::NameIn(const std::string& propertiesFile) {
  const std::string key = cp1252::Lower(propertiesFile);
  const auto known = names_.find(key);
  if (known != names_.end()) return known->second;
  std::string name;
  if (FileExists(propertiesFile)) {
    ++filesRead_;
    std::string xml;
    try {
      ReadTextFile(propertiesFile, xml);
    } catch (const RuntimeError&) {
      xml.clear();  // an unreadable (or empty) file gives no name
    }
    int32_t position = 1;
    elementtext::ReadValue(xml, position, "English", name, [](const RuntimeError&) {});
  }
  return names_.emplace(key, std::move(name)).first->second;
}

}  // namespace contentlist
