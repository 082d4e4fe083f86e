#pragma once
// The physics window's work on XML text, without widgets: the rows of a locomotive
// blueprint's values and of its engine simulation's values (found by searching the text
// forward from a running position, in a fixed order), and the write-back of a number
// into the element a row shows. Texts are 1252 strings; positions are 0-based indexes
// of an element's "<" (-1: the element was not found).
//
// Every search ignores letter case and matches an element whose name begins with the
// name sought ("<MaxForce" finds "<MaxForcePercentOfVehicleWeight" when that comes first).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace physics {

struct Row {
  enum Kind { Value, Empty, Missing, Reference };
  std::string item;  // the element name looked up (a reference: its container's name)
  std::string data;  // the element's text as the XML holds it
  std::string key;   // the container last moved to, on the first row after the move
  long position = -1;
  Kind kind = Value;
};

struct Fill {
  std::vector<Row> rows;
  // Set when a fill lost its place (a container or the element closing a read not
  // found): the element it looked for. The fill ends there.
  std::string lostAt;
  // Blueprint references whose Provider, Product or BlueprintID was missing (the
  // container's name, one entry each); the fill went on without their rows.
  std::vector<std::string> missingReferences;
};

// Case-insensitive search of `find` in `text` at or after `from`; npos when absent.
size_t FindNoCase(std::string_view text, std::string_view find, size_t from);

// The rows of a locomotive blueprint's values and the engine-simulation identifier its
// EngineSimulationContainer names (empty when it names none).
Fill BlueprintFill(const std::string& xml, std::string& engineSimId);

// The curve paths a pass sets, by the shared value's name ("TractiveEffortVsSpeedPath" …):
// a found CsvFile value V gives "<simulatorPath>\Assets\V.dcsv", an empty one "".
using CurvePaths = std::map<std::string, std::string>;

// The rows of the diesel and electric pass, and of the steam pass, over an engine
// simulation's XML.
Fill DieselPass(const std::string& xml, const std::string& simulatorPath, CurvePaths& curves);
Fill SteamPass(const std::string& xml, const std::string& simulatorPath, CurvePaths& curves);

// True when an identifier or CsvFile value stays below the Assets folder: neither
// rooted ("\", "/", a drive) nor holding a ".." name.
bool StaysInAssets(std::string_view relative);

// True when `text` is a number as the simulator writes one: an optional sign, digits
// with at most one full stop, an optional exponent.
bool IsSimulatorNumber(std::string_view text);

// The write-back of `value` into the element `item` searched from `position`.
struct WriteBack {
  enum Outcome { Written, NotFound, NotAValue, Failed };
  Outcome outcome = Failed;
  long at = -1;     // where the element was found
  long delta = 0;   // how much longer the text became
};
// Replaces the content of the first element `<item` at or after `position` (0 when
// negative is not passed: -1 answers NotFound) with `value`; a float's d:alt_encoding
// follows the new value. An element in the empty form or one holding elements is
// NotAValue and the text stays as it was.
WriteBack PutDetail(std::string& xml, long position, const std::string& item, const std::string& value);

}  // namespace physics
