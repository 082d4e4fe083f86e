#pragma once
// The route index Reports\RouteIndex.csv beside the program: one line per route, its
// folder name, a comma and its display name. The main window reads it at start (at most
// 1000 routes); the scenario catalogue rebuilds it and reloads it whole.
#include <cstddef>
#include <string>
#include <vector>

namespace routeindex {

struct Route {
  std::string folder;
  std::string name;
};

// The index file's path (internal).
std::string FilePath();

// The routes of an index text, in file order, at most `limit` of them. The folder is
// the text before a line's first comma, the name the rest; either may stand in double
// quotes. Empty lines are passed over.
std::vector<Route> Parse(const std::string& text, size_t limit);

// Puts the routes into RouteIndexFolders, RouteIndexNames (from index 1) and
// RouteIndexCount; no routes leave both lists empty.
void Store(std::vector<Route> routes);

// The display name of the route folder `folder` (letter case ignored) as the shared
// lists hold it; empty when the index does not list it.
std::string NameOf(const std::string& folder);

}  // namespace routeindex
