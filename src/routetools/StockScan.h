#pragma once
// The text work of the route window's rolling-stock commands, with no widget: the vehicle
// entries of a converted scenario, the parts of a vehicle's blueprint identifier, the
// lamp data of a lamp-coded vehicle's blueprint, the packager's stock rows, the entries
// of the all-routes stock list and their distinct list.
//
// A vehicle entry is every "<BlueprintID d:type" element of the scenario's XML that holds
// a value; its provider and product are those of the same blueprint reference (read with
// the route window's reader, routetext::GetProvider). Every search and comparison here is
// case-sensitive unless a comment says otherwise.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stockscan {

// One vehicle entry as the scenario holds it.
struct VehicleEntry {
  std::string value;     // the blueprint identifier as written (not decoded)
  int32_t position = 0;  // where its "<BlueprintID d:type" starts (1-based)
  std::string provider, product;  // as written (not decoded)
};
// Every vehicle entry of the text in order; entries with an empty value are passed over.
std::vector<VehicleEntry> ReadVehicleEntries(const std::string& xml);
// The same for a worker thread: reports nothing, and is empty when a reference's
// provider or product cannot be read (ReadVehicleEntries then reports it).
std::optional<std::vector<VehicleEntry>> ReadVehicleEntriesQuietly(const std::string& xml);
// The same reading on past such a reference: every entry is listed, and the indexes of
// those whose provider or product could not be cut are in `unread` (in order; the window
// reads each again with routetext::GetProvider, which reports its failing cuts).
std::vector<VehicleEntry> ReadVehicleEntriesQuietly(const std::string& xml, std::vector<std::size_t>& unread);

// The parts of a blueprint identifier ("RailVehicles\Coal\HTA_DEAD.xml"):
//   base    the identifier without its last four characters   "RailVehicles\Coal\HTA_DEAD"
//   stem    the base after its last "\"                       "HTA_DEAD"
//   suffix  from the base's last "_" to its end, or empty     "_DEAD"
// The underscore is searched over the whole base, so one only in a folder name gives a
// suffix holding a "\", which matches no list.
struct IdentifierParts {
  std::string base, stem, suffix;
};
IdentifierParts SplitIdentifier(const std::string& identifier);

// The suffixes whose vehicles are never read for lamps: "_MT", "_DO", "_PO", "_ND",
// "_DF", "_DR" and "_DEAD".
bool IsExcludedSuffix(const std::string& suffix);
// The ten lamp-code suffixes ("_XP-Pass" … "_Rear") whose vehicles need the light pack.
bool IsLampSuffix(const std::string& suffix);

// The lamp data of one vehicle: two lamp numbers and nine values (LampValue[0] is the
// first): the 13th to 15th matrix values of the first lamp, of the second head lamp, and
// the provider, product and blueprint identifier of the lamp read.
struct LampOutputs {
  int16_t LampNumber1 = 0;
  int16_t LampNumber2 = 0;
  std::array<std::string, 9> LampValue;
};

// Reads the lamps of a vehicle blueprint's XML when `suffix` is a lamp code: the first
// "HeadLamp" child with its number and matrix values, a second head lamp written
// ">Headlamp" after it, else the "TailLamp" child (which then replaces the head lamp's
// data). Sets the shared LightPackNeeded for every lamp code, lamps found or not; any
// other suffix returns at once with nothing changed. A failing step is reported to the
// error reporter and the next one runs.
void HasItLights(const std::string& BlueprintText, const std::string& Suffix, LampOutputs& lamps);
// The same read for a worker thread: reports nothing, names no procedure and leaves
// LightPackNeeded alone (the caller raises it for a lamp code). False when a step fails:
// the lamps are then incomplete, and HasItLights reads the text again with its reports.
bool ReadLampsQuietly(const std::string& BlueprintText, const std::string& Suffix, LampOutputs& lamps);

// The packager's row of one vehicle: provider\product\identifier (as the scenario
// gives it), the two lamp numbers and the nine lamp values, joined by ",".
std::string StockRow(const std::string& provider, const std::string& product, const std::string& identifier,
                     const LampOutputs& lamps);

// The row of one vehicle in the stock list of all listed scenarios: the decoded
// identifier with a final "xml" turned to "bin", after the provider and the decoded
// product (decoded: as XmlTextShown reads them), then the scenario's name and folder,
// TAB-separated.
std::string ScenarioStockRow(const VehicleEntry& entry, const std::string& scenarioName,
                             const std::string& folder);

// The entry of one vehicle in the stock list of all routes: provider\product\ and the
// decoded identifier (as XmlTextShown reads it) with a final "xml" turned to "bin". When
// no file of that name is under <simulator>\Assets (`exists` is asked for the full path),
// the provider and product are decoded too, so one stored with a character entity or a
// letter in any script is given by its name.
std::string AllRoutesStockEntry(const VehicleEntry& entry, const std::string& simulatorPath,
                                const std::function<bool(const std::string&)>& exists);

// The distinct entries of a raw list: sorted without regard to letter case; of every
// run of entries equal without regard to case, the last one in sorted order stays.
std::vector<std::string> DistinctStock(const std::vector<std::string>& entries);

}  // namespace stockscan
