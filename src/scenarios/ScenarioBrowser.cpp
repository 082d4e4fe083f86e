/*
 * Reads the routes and scenarios of a simulator folder into plain rows and carries out the file
 * changes made on scenarios: revert, the checks before deletion, and saved copies. ListRoutes and
 * ListScenarios walk a folder listing, read one properties file per folder and leave the
 * interpretation of its text to RouteOf and ScenarioOf, which touch no file. A folder that cannot
 * be used does not end a listing; it is passed over or recorded, and the walk goes on. A stop
 * request ends the walk early and returns the rows gathered so far.
 */
#include "scenarios/ScenarioBrowser.h"

#include <cmath>

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "routetools/RouteListing.h"

namespace browser {
namespace {

// A null flag means the caller cannot stop the work, so the listings run to their end.
bool Stopped(const work::StopFlag* stop) { return stop && *stop; }

// Two decimals with the digit grouping of an English system ("1,234.50").
std::string TwoDecimals(double value) {
  // Rounding to whole hundredths first lets a carry reach the integer part: 1.999 becomes 200 and
  // shows as "2.00". The value must not be negative, as the sign would appear in both parts.
  const long long hundredths = std::llround(value * 100.0);
  std::string whole = std::to_string(hundredths / 100);
  // Commas go in from the right, so the positions still to come do not shift: "1234567" gets one
  // at 4, then at 1. The index is signed because a short number makes it zero or negative, which
  // ends the loop without a leading comma.
  for (long i = static_cast<long>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
  const long long cents = hundredths % 100;
  return whole + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

}  // namespace

// ---- routes ---------------------------------------------------------------------------

std::optional<RouteRow> RouteOf(const std::string& routeFolder, const std::string& propertiesText,
                                const std::string& language) {
  const routelisting::LocalisedName found = routelisting::FindLocalisedName(
      propertiesText, language, routelisting::NameAnchor::DevStringEnd, routelisting::Case::Ignore);
  if (!found.hasDevString) return std::nullopt;
  RouteRow row;
  row.name = found.name;
  const std::string folderName = paths::NameOf(routeFolder);
  // The identifier names the folder in its own letter case when the two agree.
  row.folder = cp1252::EqualsNoCase(found.devString, folderName) ? found.devString : folderName;
  return row;
}

std::vector<RouteRow> ListRoutes(const std::string& routesFolder, const std::string& language,
                                 const work::StopFlag* stop) {
  std::vector<RouteRow> routes;
  for (const std::string& folder : routelisting::FolderListing(routesFolder)) {
    if (Stopped(stop)) break;
    const std::string properties = paths::Join(folder, "RouteProperties.xml");
    if (!FileExists(properties)) continue;
    std::string text;
    try {
      ReadTextFile(properties, text);
    } catch (const RuntimeError&) {
      continue;  // a file that cannot be read names no route
    }
    if (std::optional<RouteRow> row = RouteOf(folder, text, language)) routes.push_back(std::move(*row));
  }
  return routes;
}

// ---- scenarios ------------------------------------------------------------------------

ScenarioFacts ScenarioOf(const std::string& propertiesText, const std::string& language) {
  ScenarioFacts facts;
  const routelisting::LocalisedName found =
      routelisting::FindLocalisedName(propertiesText, language, routelisting::NameAnchor::DisplayNameAfterDevString,
                                      routelisting::Case::Ignore);
  if (!found.hasDevString) return facts;
  facts.listed = true;
  facts.name = found.name;
  // At most one of each is removed, in this order: CR LF before a name disappears, while LF CR
  // leaves the CR in place.
  if (!facts.name.empty() && facts.name[0] == '\r') facts.name.erase(0, 1);
  if (!facts.name.empty() && facts.name[0] == '\n') facts.name.erase(0, 1);
  const routelisting::ScenarioKind kind = routelisting::ClassifyScenario(propertiesText, routelisting::Case::Ignore);
  // Left unset for a class that is not recognised, which tells ListScenarios to keep the colour of
  // an earlier row.
  if (kind.listed) facts.colour = kind.colour;
  return facts;
}

ScenarioListing ListScenarios(const std::string& routeFolder, const std::string& language,
                              const work::StopFlag* stop, const std::function<void(std::size_t rows)>& listed) {
  ScenarioListing listing;
  listing.scenariosFolder = paths::Join(routeFolder, "Scenarios");
  std::string probe = listing.scenariosFolder;
  listing.scenariosFolderFound = FolderExists(probe);
  if (!listing.scenariosFolderFound) return listing;
  // Lives outside the loop so that it carries over: after a row with a known colour, rows of
  // unknown class repeat it until another known one comes.
  uint32_t colour = 0;
  for (const std::string& folder : routelisting::FolderListing(listing.scenariosFolder)) {
    if (Stopped(stop)) break;
    const std::string properties = paths::Join(folder, "ScenarioProperties.xml");
    if (!FileExists(properties)) {
      listing.invalidFolders.push_back(folder);
      continue;
    }
    std::string text;
    try {
      ReadTextFile(properties, text);
    } catch (const RuntimeError& e) {
      listing.failures.push_back({e.Number(), paths::DisplayText(properties) + ": " + e.Description()});
      continue;
    }
    const ScenarioFacts facts = ScenarioOf(text, language);
    // A text without an identifier gives neither a row nor an entry in invalidFolders or failures.
    if (!facts.listed) continue;
    if (facts.colour) colour = *facts.colour;
    ScenarioRow row;
    row.name = facts.name;
    row.folder = paths::NameOf(folder);
    row.colour = colour;
    // A folder that cannot be measured still gets its row, with an empty size and sizeFailed set.
    if (const std::optional<uint64_t> bytes = FolderBytes(folder)) row.size = SizeText(*bytes);
    else row.sizeFailed = true;
    listing.rows.push_back(std::move(row));
    // Called after the row is added, so the count includes it. It runs on the thread that does the
    // listing.
    if (listed) listed(listing.rows.size());
  }
  return listing;
}

// ---- sizes ----------------------------------------------------------------------------

std::optional<uint64_t> FolderBytes(const std::string& folder) {
  const long long bytes = paths::InternalPath(folder).OwnBytesBelow();
  // A negative count is the failure signal, kept apart from 0, which is an empty folder's valid
  // size.
  if (bytes < 0) return std::nullopt;
  return static_cast<uint64_t>(bytes);
}

std::string SizeText(uint64_t bytes) {
  // Kilobytes are rounded before the division to megabytes, so the result is rounded twice.
  // 1,073,741,824 bytes give 1,048,576 KB and then "1,024.00 MB".
  const double kilobytes = std::round(static_cast<double>(bytes) / 1024.0 * 100.0) / 100.0;
  return TwoDecimals(kilobytes / 1024.0) + " MB";
}

// ---- scenario folders -----------------------------------------------------------------

bool DeletableFolderName(const std::string& name) { return paths::IsPlainFileName(name); }

bool DeletableScenarioFolder(const std::string& scenariosFolder, const std::string& folder) {
  // An empty scenariosFolder is refused first, so an empty parent text can never count as a match.
  return !scenariosFolder.empty() && cp1252::EqualsNoCase(paths::FolderOf(folder), scenariosFolder) &&
         DeletableFolderName(paths::NameOf(folder));
}

RevertResult RevertScenario(const std::string& scenarioFolder,
                            const std::function<void(int number, const std::string& text)>& report) {
  RevertResult result;
  // A gap does not end the loop: with bak1 and bak3 present and bak2 absent, both are deleted.
  // `report` is called without a check, so it must hold a function.
  for (int n = 1; n <= 50; ++n) {
    const std::string numbered = paths::Join(scenarioFolder, "Scenario.bak" + std::to_string(n));
    if (!FileExists(numbered)) continue;
    try {
      fileops::DeleteFile(numbered);
      ++result.numberedDeleted;
    } catch (const RuntimeError& e) {
      report(e.Number(), e.Description());
    }
  }
  const std::string bin = paths::Join(scenarioFolder, "Scenario.bin");
  const std::string bak = paths::Join(scenarioFolder, "Scenario.bak");
  // Without both files there is nothing to exchange; the numbered backups are gone by then, so
  // numberedDeleted may be above 0 while reverted is false.
  if (!FileExists(bin) || !FileExists(bak)) return result;
  // One rename puts the backup in place: Scenario.bin is never without content.
  std::error_code ec;
  // The move uses up Scenario.bak, so a second revert finds no backup and leaves Scenario.bin
  // alone.
  paths::InternalPath(bak).MoveOver(bin, ec);
  if (ec) {
    report(fileops::ErrorNumberOfErrno(ec.value()), "Scenario.bak could not take the place of Scenario.bin: " +
                                                         cp1252::FromUtf8(ec.message()));
    return result;
  }
  result.reverted = true;
  return result;
}

// ---- saved copies ---------------------------------------------------------------------

std::string SavedCopyName(const std::string& typed) {
  if (!paths::IsPlainFileName(typed)) return {};
  std::string name = typed;
  // The length test must come first, because substr would throw for a name under four characters.
  // "Test" becomes "Test.bin", while "Test.BIN" stays as typed.
  if (name.size() < 4 || !cp1252::EqualsNoCase(name.substr(name.size() - 4), ".bin")) name += ".bin";
  // Compared after the extension is added, so a typed "scenario" is refused just like
  // "Scenario.bin".
  for (const char* own : {kCurrentSave, "Scenario.bin", "ScenarioNetworkProperties.bin"})
    if (cp1252::EqualsNoCase(name, own)) return {};
  return name;
}

void ReplaceWithCopy(const std::string& source, const std::string& target) {
  const std::optional<std::string> bytes = fileops::ReadFileBytes(source);
  // The failed read gives no reason, so the existence check picks the error number: present but
  // unreadable, or not there.
  if (!bytes) throw RuntimeError(FileExists(source) ? errnum::kPathFileAccess : errnum::kFileNotFound);
  // The whole source is in memory by now, so a failed read has thrown before anything happens to
  // the target.
  fileops::ReplaceFileBytes(paths::ToNative(target), *bytes);
}

}  // namespace browser
