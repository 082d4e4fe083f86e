#pragma once
// What the Quick Drive checker reads out of Quick Drive blueprints, without any widget:
// the tag readers (letters compared exactly, as everywhere in the checker), the
// blueprint's class, the path parts of a found file, the rows of the consist and
// fragment checks with the vehicles they miss, and the rows of the consist listing.
// Texts are 1252; paths are internal (Windows-form) paths; positions count from 1, 0
// standing for none.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/FlexGrid.h"

namespace qdcheck {

// ---- readers ----------------------------------------------------------------------------

// The value of the first element "<tag" at or after `position`: the text between the
// next ">" and the next "</tag" after it; `position` moves to that "</". Not found (or a
// position below 1): false, `position` 0 and `value` unchanged.
bool GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value);

// The localised loco name and display name: from "<LocoName>" (and "<DisplayName>"), the
// element of `language`, else the first present of English, French, Italian, German,
// Spanish and Dutch, each searched from that tag on; its text up to the next "</",
// decoded. No such element: that name and the ones after it stay "" (the display name
// keeps its value when the loco name found none).
void GetName(const std::string& text, std::string& locoName, const std::string& language, std::string& displayName);

// The class of a blueprint: the text between "<c" (after "<Blueprint>") and the next
// ">", without the "c" ("ConsistBlueprint"); empty when the text has none.
std::string BlueprintClass(const std::string& text);

// The blueprint file of every vehicle a blueprint's entries name, in entry order:
// <simulator>\Assets\<provider>\<product>\<blueprint ID>, an ID ending in "xml" made
// "bin", the rest as stored (entities not decoded). An entry that lacks one of its three
// fields ends the list, rather than taking the field of the entry after it.
std::vector<std::string> VehiclePaths(const std::string& xml, const std::string& simulatorPath);
// The same files with the three values as XmlTextShown reads them, so a name in any
// script is the file's own: the files the check looks for.
std::vector<std::string> VehicleFiles(const std::string& xml, const std::string& simulatorPath);
// The RouteGUID values of the route list, in file order, up to the first empty one and
// at most `most` of them (0: all).
std::vector<std::string> RouteGuids(const std::string& xml, size_t most);

// ---- found files -----------------------------------------------------------------------

// A found file's path cut at its first "Assets" (exact case): the provider and product
// folders and the rest below them; `belowAssets` is "<provider>\<product>\<rest>",
// `fromAssets` "Assets\<provider>\<product>\<rest>".
struct PathParts {
  std::string provider, product, rest;
  std::string BelowAssets() const { return provider + "\\" + product + "\\" + rest; }
  std::string FromAssets() const { return "Assets\\" + BelowAssets(); }
};
// Nothing when the path has no "Assets" folder or no product folder below the provider
// (the file lies directly in a provider folder).
std::optional<PathParts> CutPath(const std::string& fullPath);

// The message for a file that cannot be cut into its parts.
std::string InvalidFileMessage(const std::string& fileName);

// Which blueprints a check looks at.
enum class Kind { Consists, Fragments };
// The class a check lists.
const char* ClassOf(Kind kind);

// What a check does with a file the scanner found.
struct Found {
  enum Action {
    kIgnore,   // outside every PreLoad folder (or, listing, a "Fragment" path)
    kInvalid,  // no provider and product: `message` tells the user
    kRow,      // listed as it is, not converted (a name not ending in ".bin")
    kConvert,  // converted and read: CheckText / ListingRow
  };
  Action action = kIgnore;
  std::string fullPath;
  PathParts parts;
  std::string row;      // kRow: the grid row
  std::string message;  // kInvalid
};
// The check's first look at a file (name and folder as the scanner reports them).
Found CheckFound(const std::string& fileName, const std::string& folder);

// What a check makes of a converted blueprint.
struct Checked {
  bool matched = false;   // the class the check lists
  bool listed = false;    // a row goes into the grid (not below "\Simulation")
  std::string row;        // three TAB-joined cells
  // The vehicles it names that were found nowhere, decoded, in entry order (repeats kept).
  std::vector<std::string> missing;
};
// `exists` tells whether a file (internal path) is there.
Checked CheckText(Kind kind, const Found& found, const std::string& xml, const std::string& language,
                  const std::string& simulatorPath, const std::function<bool(const std::string&)>& exists);

// The report lines of one missing vehicle: the vehicle's path, "   Called by " and the
// blueprint's, each shown as the system writes paths, then an empty line.
std::string MissingLines(const std::string& vehiclePath, const std::string& blueprintPath);
// The whole report of a scan, or "" when nothing is missing.
std::string MissingReport(const std::string& missingText);

// The check grid's headers and initial widths (twips).
inline constexpr std::array<const char*, 3> kCheckHeaders{"Name of Loco", "Path", "Display Name"};
inline constexpr std::array<int, 3> kCheckWidths{3495, 7005, 3495};

// ---- the consist listing ------------------------------------------------------------

inline constexpr std::array<const char*, 12> kListingHeaders{
    "Path",     "Name",      "Description", "Start Era", "End Era", "Drivable",
    "Consist Type", "Loco Type", "Route 1", "Route 2",   "Route 3", "Route 4"};
inline constexpr std::array<int, 12> kListingWidths{4005, 1995, 1995, 960, 960, 960, 1500, 960, 960, 960, 960, 960};

// The listing's first look at a file: kIgnore, kInvalid or kConvert.
Found ListingFound(const std::string& fileName, const std::string& folder);
// The twelve TAB-joined cells of a converted blueprint, or nothing when it is no
// consist blueprint. A missing field leaves its cell empty; the fields after it are
// read on from the last one found.
std::optional<std::string> ListingRow(const Found& found, const std::string& xml, const std::string& language);

// ---- saving the grids ----------------------------------------------------------------

// The form the last three letters of a chosen name select (exact case): "csv", "xls",
// and for the check grid also "txt" or "tab"; nothing for any other ending.
std::optional<FlexGrid::FileFormat> SaveFormat(const std::string& fileName, bool spreadsheet);
// Tells why a chosen name saved nothing.
std::string NoFormatMessage(const std::string& fileName, bool spreadsheet);
inline constexpr const char* kCheckGridFilter =
    "Comma Separated (*.csv)|*.csv|Excel file (*.xls)|*.xls|Tabbed text file (*.txt)|*.txt";
inline constexpr const char* kSpreadsheetFilter = "Excel file (*.xls)|*.xls|Comma Separated (*.csv)|*.csv";

// ---- the hand-over to the consist editor ------------------------------------------------

// The blueprint a check row names (its "Path" cell, below Assets): its full path, its
// folder (ending in "\") and its stem (the file name less its last three letters).
struct EditTarget {
  std::string path, folder, stem;
};
EditTarget EditTargetOf(const std::string& simulatorPath, const std::string& pathCell);

}  // namespace qdcheck
