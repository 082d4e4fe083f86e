/*
 * Turns the route index text into the shared route lists and looks names up in them. Parse only
 * builds a vector and touches no shared state; Store moves such a vector into the lists, and
 * NameOf searches what Store left there. RouteIndexCount bounds that search, so it must match the
 * size of both lists.
 */
#include "shell/RouteIndexFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"
#include "shell/ShellShared.h"

namespace routeindex {

std::string FilePath() { return paths::ProgramFile("Reports\\RouteIndex.csv"); }

std::vector<Route> Parse(const std::string& text, size_t limit) {
  std::vector<Route> routes;
  size_t pos = 0;
  // The limit counts routes kept, so blank lines do not use it up.
  while (pos < text.size() && routes.size() < limit) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (vb::Trim(line).empty()) continue;
    std::string fields[2];
    size_t i = 0;
    for (int k = 0; k < 2; ++k) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i < line.size() && line[i] == '"') {
        // Commas inside quotes belong to the field: "A,B","C" gives A,B and C. Without a closing
        // quote the field runs to the line's end.
        const size_t close = line.find('"', i + 1);
        fields[k] = line.substr(i + 1, (close == std::string::npos ? line.size() : close) - i - 1);
        i = close == std::string::npos ? line.size() : close + 1;
        const size_t comma = line.find(',', i);
        i = comma == std::string::npos ? line.size() : comma + 1;
      } else {
        // Only the folder stops at a comma, so R1,North, South yields the name "North, South".
        const size_t comma = k == 0 ? line.find(',', i) : std::string::npos;
        fields[k] = vb::Trim(line.substr(i, (comma == std::string::npos ? line.size() : comma) - i));
        i = comma == std::string::npos ? line.size() : comma + 1;
      }
    }
    routes.push_back({std::move(fields[0]), std::move(fields[1])});
  }
  return routes;
}

void Store(std::vector<Route> routes) {
  // The count is 16 bits wide: an index of more routes keeps the first 32767.
  const long count = static_cast<long>(std::min<size_t>(routes.size(), std::numeric_limits<int16_t>::max()));
  // Erasing first means an empty index leaves no old routes behind.
  RouteIndexFolders.Erase();
  RouteIndexNames.Erase();
  if (count > 0) {
    RouteIndexFolders.ReDim(1, count);
    RouteIndexNames.ReDim(1, count);
    for (long i = 1; i <= count; ++i) {
      RouteIndexFolders(i) = std::move(routes[static_cast<size_t>(i - 1)].folder);
      RouteIndexNames(i) = std::move(routes[static_cast<size_t>(i - 1)].name);
    }
  }
  RouteIndexCount = static_cast<int16_t>(count);
}

// Scans from index 1, so the first of several equal folders wins; a count of 0 skips the loop and
// leaves the erased lists untouched.
std::string NameOf(const std::string& folder) {
  const std::string wanted = cp1252::Upper(folder);
  for (long n = 1; n <= RouteIndexCount; ++n)
    if (cp1252::Upper(RouteIndexFolders(n)) == wanted) return RouteIndexNames(n);
  return {};
}

}  // namespace routeindex
