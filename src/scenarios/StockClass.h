#pragma once
// What a rolling-stock blueprint is, for the editor's search of available stock: a
// tender, a wagon or a locomotive (with its engine type, a reskin's read from the
// blueprint it reskins), and its display name. Each test converts the blueprint to XML
// and reads the text; nothing here touches a widget or a shared value, so the search may
// run it on a worker. A blueprint the converter cannot read is none of the three, and no
// message is shown.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Converter.h"

namespace scenarios {

// What the tests need besides the blueprint: the converter to use, the work file it may
// write (temp.xml in the scenario editor's work folder, deleted once read), the simulator folder a
// reskin's base blueprint lies in, and the user's language for the name.
struct StockReader {
  converter::Kind kind = converter::Kind::Native;
  std::string workXml;
  std::string simulatorPath;
  std::string language = "English";
};

// ---- on text ----------------------------------------------------------------------------

// The class tests (letter case ignored, anywhere in the text).
bool IsTenderText(const std::string& xml);  // "<cTenderBlueprint"
bool IsWagonText(const std::string& xml);   // "<cWagonBlueprint"
enum class LocoKind { None, Engine, Reskin };
// "<cEngineComponentBlueprint"; else ">eLocomotoves<", the category text the reskin clone
// writes (so spelt).
LocoKind LocoKindOf(const std::string& xml);
// The display name: the element of `language`, else English, French, Italian, German and
// Spanish, each searched from where the previous one began; else the first Name value;
// else "Unnamed". Decoded for display.
std::string StockName(const std::string& xml, const std::string& language);
// The value of the first EngineType element; false when there is none.
bool EngineTypeOf(const std::string& xml, std::string& engineType);
// The base blueprint of a reskin: <simulator>\Assets\<Provider>\<Product>\<BlueprintID
// with "bin" for its last three characters>, from its ReskinAssetBpId; empty when the
// text names none.
std::string ReskinBase(const std::string& xml, const std::string& simulatorPath);

// ---- on a blueprint file ------------------------------------------------------------------

// -1 when the blueprint is of the class, else 0. With -1 the name is written (and for a
// locomotive the engine type when it is found); with 0 both keep what the caller passed.
void IsItATender(const StockReader& reader, const std::string& blueprint, int16_t& isTender, std::string& name);
void IsItAWagon(const StockReader& reader, const std::string& blueprint, int16_t& isWagon, std::string& name);
void IsItALoco(const StockReader& reader, const std::string& blueprint, int16_t& isLoco, std::string& name,
               std::string& engineType);

// ---- the search's choice of files -------------------------------------------------------

// A search for available stock: the stock type chosen ("Diesel", "Electric", "Steam",
// "DMU", "EMU", "Tender", "Freight", "Passenger") and whether it is a wide search (the
// search folder's path holds no "RailVehicles": the engine type then tells the
// locomotives apart, where a RailVehicles search relies on the folder names).
struct StockSearch {
  std::string type;
  bool wide = false;
};

enum class StockTest { Locomotive, Wagon, Tender };

// The blueprint tests a found file gets, in order, decided on its path alone: none for a
// name that does not end in ".bin", for a path the type's rules exclude (part folders,
// cameras, textures, cab and passenger views, bogies, digits, other kinds of stock) and
// for a type that is none of the eight. Only the part of the path after "steamapps" is
// tested, so a simulator installed below Steam excludes nothing by its own path.
std::vector<StockTest> StockTestsFor(const std::string& fullPath, const StockSearch& search);

// In a wide search a locomotive is listed only with the type's engine type ("DMU" read as
// "Diesel", "EMU" as "Electric"), letter case ignored; a RailVehicles search takes any.
bool EngineTypeFits(const StockSearch& search, const std::string& engineType);

// An available-stock entry: the blueprint's provider and product (the two folder names
// after the simulator's own Assets folder), its path inside the product ending ".xml"
// (as a scenario names it) and its file.
struct StockEntry {
  std::string name, provider, product, blueprintId, file;
};
// The entry of `fullPath` below <simulatorPath>\Assets\<provider>\<product>\ (letter
// case ignored); nothing for a file outside that tree.
std::optional<StockEntry> StockEntryOf(const std::string& fullPath, const std::string& simulatorPath,
                                       const std::string& name);

// The whole decision for one found file: the path rules, then the blueprint tests in
// their order; the entry when the file is stock of the search's type.
std::optional<StockEntry> MatchStockFile(const StockReader& reader, const StockSearch& search,
                                         const std::string& fullPath);

// ---- the walk ----------------------------------------------------------------------------

// True for a folder the walk does not enter: its path holds one of the part-folder texts
// (\Simulation\, \Camera, \Textures, \PassengerView, \CabView, \Bogie, \Digit, \Audio,
// \Couplings, \Particles, \Driver, \Characters, \LocoInformation), letter case ignored:
// a folder named Simulation is entered, the folders below it are not.
bool SkippedStockFolder(const std::string& folder);

// The search below `start`: the folder itself, then its sub-folders level by level (each
// level in the order a folder list shows them), each folder's files by name; every file
// goes to MatchStockFile and each entry found to `found`, in that order. Skipped
// folders, folders that cannot be entered and folders already visited (through a link)
// are passed over. Ends early when `stopped` answers true.
void SearchStock(const StockReader& reader, const StockSearch& search, const std::string& start,
                 const std::function<bool()>& stopped, const std::function<void(StockEntry)>& found);

}  // namespace scenarios
