#pragma once
// The files an asset uses, without the window: its animations, the sound proxies and
// sound files of every audio blueprint it refers to, its geometry and the textures that
// geometry names. Two lists come from one walk:
//   Show     "Show files used by Asset": headings, names as written in the blueprint
//   Missing  the list behind "Process Missing Assets File": one full path a line, the
//            textures resolved, blueprints without geometry handed to the loft lister,
//            ended by an empty line and "+++" (the end marker the package reads)
// And the package: every file of a saved missing-files list copied, with the seasonal
// variants of its textures, into a tree that mirrors the simulator's Assets folder.
//
// Blueprints, audio blueprints and geometries are converted from their own place into
// the window's work folder; nothing under the simulator folder is changed. Every line
// handed back ends with CR LF. The lists' file work touches no widget and no shared
// value (what it needs is in ReportWork): the window runs it as a job on a worker.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assets/StockReports.h"

namespace assets {

enum class AssetFilesList { Show, Missing };

// The lines of one blueprint. False when it names no geometry (no "<GeometryID", or one
// without a value): Show then adds its animation and audio lines only and the caller
// warns; Missing has also added the loft lines of the blueprint. The failures of its own
// steps are named "GetAssetBits" (Missing) or "mnuSFA_Click" (Show). Every file a
// value names is the value as XmlTextShown reads it (a name in any script, an entity),
// so each line names the file the simulator loads.
bool AssetFileLines(AssetFilesList list, const std::string& blueprintPath, const ReportWork& work,
                    std::string& report);

// The lines of one audio blueprint (its .bin): each sound component's proxy and the
// sound files the proxy names, or "<proxy> Called by <audio blueprint>" when the proxy
// is missing; then the proxies and sound files of a track-sound blueprint's four names.
// The failures of its own steps are named "GetAudio".
void AudioFileLines(const std::string& audioBlueprintPath, const ReportWork& work, std::string& report);

// The sound files a proxy's text names, one "<assets root><Filename>" line each (the
// name as XmlTextShown reads it). A failing value lookup goes to `failed` (none:
// reported at once).
std::string ProxySoundLines(const std::string& proxyText, const std::string& assetsRoot,
                            const StepFailures& failed = {});

// The report shown when the walk ends with `report`: Show gives "No errors found" for an
// empty one; Missing adds the end marker to a non-empty one and gives "" (no window)
// for an empty one.
std::string FinishedAssetFiles(AssetFilesList list, const std::string& report);
// The message naming the lines of the missing-assets list nothing was found for (the
// first 30 of them, and how many more), so no listed name is passed over unseen.
std::string NotFoundInList(const std::vector<std::string>& lines);

// ---- the package ------------------------------------------------------------------------

// The folder of a listed file relative to the asset tree: the part after the
// simulator's own "Assets\" up to the last "\". Nothing for a line outside that folder
// (another folder named Assets included), or whose relative folder would leave the
// package (a "..", a drive, a rooted or an empty part), or whose file name is not a
// plain name.
std::optional<std::string> PackageFolderOf(const std::string& listedFile, const std::string& simulatorPath);

struct PackageCount {
  long listed = 0;    // lines taken as files before the end marker
  long copied = 0;    // listed files copied
  long variants = 0;  // seasonal texture variants copied
  long skipped = 0;   // lines refused (outside the package) or files that could not be copied
  bool stopped = false;
};

// Copies every file listed in `listText` (the missing-files list; read up to its first
// line "+++") into `packageRoot` (NewPackage\Assets), under its relative folder, with the
// "_Au", "_Sp" and "_Wi" variants of each .TgPcDx that exist. `betweenLines` runs after
// each line; when it answers false the copying ends there.
PackageCount PackageListedFiles(const std::string& listText, const std::string& packageRoot,
                                const std::string& simulatorPath, const std::function<bool()>& betweenLines = {});

}  // namespace assets
