#pragma once
// The scenario editor's rolling-stock swaps, without its window: the stock chosen, what
// its blueprint gives (read once per command), and the rewrite of vehicle blocks in a
// scenario's XML, one selected vehicle or every vehicle of one name in a range, with the
// references to their old numbers. Nothing here touches a widget or a shared value, so a
// worker may run it: the single swap, Swap All Identical Stock, Swap in EVERY consist
// and the swap through every scenario of a route share it, their differences given as
// rules.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/FailedFiles.h"
#include "scenarios/StockClass.h"

namespace scenarios {

// The stock a swap puts in, as the user chose it: a row of the available-stock list (its
// own entry) or a row picked from the stock index. Plain text, not encoded.
struct SwapStock {
  std::string provider, product;
  std::string name;
  std::string blueprintId;  // inside the product folder, ending ".xml"
  std::string type;         // the stock type the refusals compare ("Diesel", "Freight Wagon" …)
  std::string file;         // the blueprint's .bin file (internal path)
};

// A blueprint path as a scenario names it: a final "bin" (any case) made "xml".
std::string AsXmlBlueprintId(const std::string& path);
// The blueprint's file: a final "xml" (any case) made "bin".
std::string AsBinFile(const std::string& path);

// What the new stock writes into each vehicle, read once per command. Texts are
// encoded for the scenario.
struct SwapBlueprint {
  bool reskin = false;
  std::string name;                             // the stock's name, or a reskin's English display name
  std::string provider, product, blueprintId;  // the vehicle's blueprint (a reskin's base)
  std::string reskinProvider, reskinProduct, reskinBlueprintId;  // a reskin itself
  std::string mass;
  int16_t fuelOrder = 0;   // 0 no coal; 1 water after coal; 2 otherwise
  std::string numberList;  // the text of the blueprint's number list; empty without one
  std::string problem;     // why the stock cannot be swapped in; empty when it can
};

// Converts the stock's blueprint (through reader.workXml) and, for a reskin, its base;
// the mass, number list and fuel order come from the base of a reskin. A blueprint the
// converter refuses, or one without a mass, gives a `problem` naming the file.
SwapBlueprint ReadSwapBlueprint(const SwapStock& stock, const StockReader& reader);

// The refusal of stock of `type` for the vehicles of `text`: locomotives ("Diesel",
// "Steam", "Electric") for a text with wagons and no engine, wagons ("Freight",
// "Passenger", "Tender") for one with engines and no wagon; the whole type text is
// compared, letter case ignored ("Freight Wagon" and "DMU" are never refused). Empty
// when the swap may go on.
std::string ClassRefusal(std::string_view text, const std::string& type);

// How the swaps differ.
struct SwapRules {
  // Stock that is no reskin: true writes its reference into the vehicle's reskin
  // reference too (Swap All Identical Stock); false empties that reference, so no
  // reskin of the old vehicle stays.
  bool plainIntoReskinReference = false;
  bool keepNumbers = false;  // "Don't Change numbers when swapping stock."
};

struct NumberPair {
  std::string oldNumber, newNumber;
};

// Rewrites one vehicle block (from its <cOwnedEntity to its </cOwnedEntity>): the
// blueprint reference (a reskin's base) and the reskin reference (a reskin itself, else
// as the rules say), the name, a number drawn from the number list with `draw` (0 <= x
// < 1) unless the rules keep numbers or the list gives none (the pair is appended to
// `pairs`), the mass, and the order of the first two initial levels for the fuel order.
void SwapVehicleBlock(std::string& block, const SwapBlueprint& stock, const SwapRules& rules,
                      const std::function<double()>& draw, std::vector<NumberPair>& pairs);

// A vehicle block of a scenario: [start, end) in 0-based positions.
struct VehicleBlock {
  size_t start = std::string::npos, end = std::string::npos;
  bool Found() const { return start != std::string::npos; }
};
// The block of vehicle `slot` (from 0) of consist `consist` (from 0, the (consist + 1)-th
// "<cConsist d"): the (slot + 1)-th "<cOwnedEntity" after the consist's start, within the
// consist. Not found when either is missing.
VehicleBlock FindVehicleBlock(std::string_view xml, long consist, long slot);
// The consist's own text [start, end): from its "<cConsist d" to the end of the first
// "</cConsist>" after it.
VehicleBlock FindConsistBlock(std::string_view xml, long consist);
// The value of the block's Name element, as stored; empty when it has none.
std::string VehicleName(std::string_view block);

// Replaces, within [from, to) of `xml`, every vehicle whose stored Name equals
// `oldName` (letter case ignored); the text outside the range is kept. The number of
// vehicles replaced. Ends early, keeping what was replaced, when `stop` is set.
long SwapMatching(std::string& xml, size_t from, size_t to, const std::string& oldName, const SwapBlueprint& stock,
                  const SwapRules& rules, const std::function<double()>& draw, std::vector<NumberPair>& pairs,
                  const std::atomic<bool>* stop = nullptr);

// The references to renumbered vehicles: each pair in order replaces its old number by
// the new one (letter case ignored), as whole values of UniqueNumber elements and of the
// "e" entries of RailVehicleNumber lists only; a pair with an empty old number changes
// nothing. One pass over the text.
void RenumberReferences(std::string& xml, const std::vector<NumberPair>& pairs);

// The swap through every scenario of a route: in each listed scenario folder below
// <routeFolder>\Scenarios whose name is plain, every vehicle named `oldName` is
// replaced. Only a scenario where a vehicle was replaced is written back: its
// Scenario.bin (backup Scenario.bak …) and its ScenarioProperties.xml with the preload
// list rebuilt for `preloadEntry` (backup ScenarioProperties.xml.bak …), both staged and
// checked before either is replaced. A scenario whose files cannot be converted, staged
// or placed is left as it was and named in `failed`; a folder without Scenario.bin is
// passed over. Between scenarios `stopped` is asked; `walking` hears each scenario
// folder before its work.
struct RouteSwap {
  std::string routeFolder;
  std::vector<std::string> scenarioFolders;  // folder names as the scenario list shows them
  std::string oldName;                       // as stored
  SwapBlueprint stock;
  SwapRules rules;
  std::string preloadEntry;     // "<provider>|<product>"
  std::string preloadTemplate;  // Templates\ProvHeader.txt
  converter::Kind kind = converter::Kind::Native;
  std::string workXml;  // the converter program's work file
};
struct RouteSwapOutcome {
  long rewritten = 0;
  long vehicles = 0;
  bool stopped = false;
  FailedFiles failed;
};
RouteSwapOutcome SwapThroughRoute(const RouteSwap& swap, const std::function<bool()>& stopped,
                                  const std::function<void(const std::string&)>& walking, const converter::Ask& ask,
                                  const std::function<double()>& draw, const std::function<std::string()>& newId);

}  // namespace scenarios
