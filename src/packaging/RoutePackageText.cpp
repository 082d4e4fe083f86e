/*
 * Turns names and report lines into batch text; nothing is copied here, the callers collect the
 * lines and run them as one batch. The line builders cut a source down to its part below the
 * simulator or Assets folder, set that part below the package's root, and quote both paths, giving
 * no line when either cannot be quoted. Only an asset line says why it was refused; the others
 * just return nothing. Asset lines may be built on several threads at once, so the one value kept
 * between calls is held per thread.
 */
#include "packaging/RoutePackageText.h"

#include "packaging/PackageText.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Paths.h"
#include "platform/TreeWalk.h"
#include "platform/VbHelpers.h"
#include "routetools/RouteCheckText.h"

namespace packaging {

namespace {

// Callers cut with size() + 1 to skip exactly one separator, so a trailing "\" left on the folder
// would cost the first letter of what follows. A lone "\" stays.
std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

// Compares whole path parts, so "a..b" passes while "a\..\b" is caught. The loop's "<=" is
// harmless: after the last part, start is size() + 1 and the loop ends.
bool HoldsDotDot(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Six trailing dots leave one for SafeReportName to deal with.
std::string RoutePackageName(const std::string& displayName) {
  std::string name = displayName;
  for (int pass = 0; pass < 5 && !name.empty() && name.back() == '.'; ++pass) name.pop_back();
  return routescan::SafeReportName(name);
}

std::string ScenarioPackageName(const std::string& displayName) {
  return routescan::SafeReportName(vb::Trim(vb::Replace(displayName, ":", "-")));
}

const std::array<ReportPhase, 4>& ReportPhases() {
  static const std::array<ReportPhase, 4> phases{{
      {"_Assets.csv", "Missing your Assets list which should be:-", {nullptr, nullptr}},
      {"_GeoShapes.csv", "Missing your Geometry files list which should be:-", {".GeoPcDx", ".XSec"}},
      {"_Textures.csv", "Missing your Textures list which should be:-", {".TgPcDx", nullptr}},
      {"_Sounds.csv", "Missing your Sounds list which should be:-", {".Dav", nullptr}},
  }};
  return phases;
}

// Three outcomes: entry false for a blank line, entry true with refused set, or entry true with a
// line. MakePhaseLines reports the refused ones and appends the rest.
AssetLine AssetCopyLine(const std::string& reportLine, int phase, const std::string& simulatorPath,
                        const std::string& destinationRoot) {
  AssetLine result;
  std::string_view line = reportLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty() || line == "," || line == ",,,,") return result;
  result.entry = true;
  // The list names its files as the system shows them (or, written before, internally).
  const std::string source = paths::FromDisplayText(line.substr(0, line.find(',')));
  // A route's lists run to tens of thousands of lines, all below the same folder.
  thread_local std::string lastSimulator, assets;
  // The empty test covers a thread's first call, where an empty simulatorPath would otherwise
  // match the empty lastSimulator.
  if (assets.empty() || lastSimulator != simulatorPath) {
    assets = paths::Join(WithoutTrailingSeparator(simulatorPath), "Assets");
    lastSimulator = simulatorPath;
  }
  // Must come before the cut below, which relies on source starting with assets. The ".." test is
  // separate because Assets\..\x begins with the right folder yet leaves it.
  if (simulatorPath.empty() || !InsideFolder(source, assets) || HoldsDotDot(source)) {
    result.refused = "it does not name a file inside " + paths::DisplayText(assets);
    return result;
  }
  // What the copy reads lies in the simulator folder: not through a link that leads out.
  if (const paths::InternalPath link = paths::LinkLeadingOut(simulatorPath, source);
      !link.Empty()) {
    result.refused = "not packed: " + link.Display() + " is a link that leads out of " +
                     paths::DisplayText(WithoutTrailingSeparator(simulatorPath));
    return result;
  }
  std::string_view relative = std::string_view(source).substr(assets.size() + 1);
  bool starred = false;
  // phase counts from 1 to 4 and is not checked here.
  const ReportPhase& p = ReportPhases()[static_cast<size_t>(phase - 1)];
  for (const char* extension : p.extensions) {
    if (!extension) continue;
    const std::string_view ext = extension;
    // For phase 2, "P\a.GeoPcDx" becomes "P\a*"; "P\a.geopcdx" keeps its extension, since case
    // counts.
    if (relative.size() > ext.size() && relative.ends_with(ext)) {
      relative.remove_suffix(ext.size());
      starred = true;
      break;
    }
  }
  std::string destination;
  destination.reserve(destinationRoot.size() + relative.size() + 1);
  destination.append(destinationRoot).append(relative);
  if (starred) destination += '*';
  if (!destination.empty() && (destination.front() == ' ' || destination.back() == ' '))
    destination = vb::Trim(destination);
  const std::optional<std::string> from = batch::QuotedPath(source), to = batch::QuotedPath(destination);
  if (!from || !to) {
    result.refused = "its path cannot be written into a batch line";
    return result;
  }
  // The fixed text takes 23 characters, so 24 spares a second allocation.
  result.line.reserve(from->size() + to->size() + 24);
  result.line.append("call Xcopy ").append(*from).append(" ").append(*to).append(" /C /S /Y\r\n");
  return result;
}

// Provider and product go in unchecked: the caller must first make sure that both are plain names
// and that no link leads out.
std::optional<std::string> EnvironmentLine(const std::string& simulatorPath, const std::string& provider,
                                           const std::string& product, const std::string& destinationRoot) {
  const std::string below = provider + "\\" + product + "\\Environment\\*.*";
  const std::optional<std::string> from =
      batch::QuotedPath(WithoutTrailingSeparator(simulatorPath) + "\\Assets\\" + below);
  const std::optional<std::string> to = batch::QuotedPath(destinationRoot + below);
  if (!from || !to) return std::nullopt;
  return "call Xcopy " + *from + " " + *to + " /C /S /Y\r\n";
}

std::optional<std::string> ScenarioCopyLine(const std::string& scenarioFolder, const std::string& simulatorPath,
                                            const std::string& packageRoot) {
  const std::string sim = WithoutTrailingSeparator(simulatorPath);
  if (sim.empty() || !InsideFolder(scenarioFolder, sim) || HoldsDotDot(scenarioFolder)) return std::nullopt;
  // With sim "C:\Sim", "C:\Sim\Content\X" gives "Content\X".
  const std::string below = WithoutTrailingSeparator(scenarioFolder).substr(sim.size() + 1);
  const std::optional<std::string> from = batch::QuotedPath(WithoutTrailingSeparator(scenarioFolder) + "\\*.*");
  const std::optional<std::string> to = batch::QuotedPath(packageRoot + "\\RailWorks\\" + below + "\\*.*");
  if (!from || !to) return std::nullopt;
  return "call Xcopy " + *from + " " + *to + " /I /C /S\r\n";
}

// No inside-folder test here: the source is the caller's own staging folder, not a path from a
// list.
std::optional<std::string> LightPackLine(const std::string& stagedPack, const std::string& packageRoot) {
  const std::optional<std::string> from = batch::QuotedPath(stagedPack + "\\*.*");
  const std::optional<std::string> to = batch::QuotedPath(packageRoot + "\\RailWorks\\*.*");
  if (!from || !to) return std::nullopt;
  return "xcopy " + *from + " " + *to + " /I /C /S\r\n";
}

}  // namespace packaging
