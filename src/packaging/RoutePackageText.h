#pragma once
// The texts the route, route asset and scenario packagers build, without widgets: package
// names made from route and scenario names, the copy lines of the route check's four
// reports (one per listed file, the phase's extension made a wildcard), the terrain's
// environment line and the scenario and light-model lines.
//
// A line's source must lie below <SimulatorPath>\Assets (the scenario lines: the
// scenario's own folder), hold no ".." and pass batch::QuotedPath; a line that does not is
// left out and told. An asset line's source read through a link (to a file or a folder)
// that leads out of the simulator folder is left out too, the link named. Destinations are cut below the simulator folder, never at the first
// "content" or "railworks" of a path.
#include <array>
#include <optional>
#include <string>

namespace packaging {

// A route's package name: its display name with up to five trailing dots removed, made a
// safe file name (routescan::SafeReportName: never empty, "." or "..").
std::string RoutePackageName(const std::string& displayName);
// A scenario's package name: its display name with every ":" made "-", blanks trimmed,
// made a safe file name.
std::string ScenarioPackageName(const std::string& displayName);

// The route check's four reports, in the order the asset packager reads them.
struct ReportPhase {
  const char* suffix;         // "_Assets.csv" …
  const char* missing;        // "Missing your Assets list which should be:-" …
  const char* extensions[2];  // made "*" in the destination (letter case counting); nullptr: none
};
const std::array<ReportPhase, 4>& ReportPhases();

// One report line's copy line. `entry` false: the line carries no file (empty, "," or
// ",,,,"). `refused`: why an entry gives no line (the line itself is then empty).
struct AssetLine {
  bool entry = false;
  std::string line;
  std::string refused;
};
// "call Xcopy "<source>" "<destinationRoot><below Assets, extension made *>" /C /S /Y"
// and CR LF; `destinationRoot` ends in "\".
AssetLine AssetCopyLine(const std::string& reportLine, int phase, const std::string& simulatorPath,
                        const std::string& destinationRoot);

// The terrain's environment folder: <Assets>\<provider>\<product>\Environment\*.* into
// the same place below `destinationRoot`; nothing when a path cannot be quoted.
std::optional<std::string> EnvironmentLine(const std::string& simulatorPath, const std::string& provider,
                                           const std::string& product, const std::string& destinationRoot);

// A scenario folder's copy into <package>\RailWorks\<its path below the simulator folder>:
// "call Xcopy "<folder>\*.*" "<package>\RailWorks\…\*.*" /I /C /S" and CR LF; nothing
// when the folder does not lie below the simulator folder or cannot be quoted.
std::optional<std::string> ScenarioCopyLine(const std::string& scenarioFolder, const std::string& simulatorPath,
                                            const std::string& packageRoot);
// The light models: "xcopy "<staged pack>\*.*" "<package>\RailWorks\*.*" /I /C /S" and CR LF.
std::optional<std::string> LightPackLine(const std::string& stagedPack, const std::string& packageRoot);

}  // namespace packaging
