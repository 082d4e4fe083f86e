#pragma once
// Head and tail lamps as text: the light table Templates\UKLights.txt, the nine train
// types, the lamp positions, the lamp child entries made from Templates\UKCode.txt, the
// place in a blueprint where they go, and the light pack TamselLights that is merged into
// the simulator's assets when its reference lamp is missing. Nothing here shows a window;
// the asset editor's light commands and their dialogs use it.
//
// The light table is a text file of comma-separated rows; a line starting with "//" is a
// comment. Field 10 is the whole rest of the line after the tenth comma. A row whose
// field 6 is exactly "0" is a tail-light row, any other a head-light row:
//   head: name, lamp blueprint, X2, Y2/3/4, Z2/4, Y1, Z1, Z3 ("0.0000": Z3 is Z2)
//   tail: name, lamp blueprint, X, Y, Z, -, 0, -, scale, "2" for a mirrored pair, suffix
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace assets::lamps {

enum class LightKind { Head, Tail };

using LightFields = std::array<std::string, 11>;
using LightRow = std::array<std::string, 12>;  // a row of LightTable

// The reference lamps of the light pack, below the simulator's Assets folder.
inline constexpr const char* kHeadReference = "Kuju\\RailSimulator\\Scenery\\Animated\\oillamp_white_drb.bin";
inline constexpr const char* kTailReference = "Kuju\\RailSimulator\\Scenery\\Animated\\Zugschlusslaterne.bin";

// The fields of one data row, or false when it has fewer commas than its kind needs
// (eight for a head-light row, ten for a tail-light row; a row too short to have a field
// 6 counts as a head-light row).
bool SplitLightRow(const std::string& line, LightFields& fields);
// The kind of a row by its field 6.
LightKind KindOf(const LightFields& fields);

struct LightTableRead {
  enum Outcome { Read, TableMissing, LampMissing } outcome = Read;
  std::vector<LightFields> rows;  // the rows of the asked kind, in file order
  std::string missingLamp;        // LampMissing: field 1 as written in the file
};
// Reads the table text: comment lines and rows too short for their kind are passed over;
// every other row must name a lamp that `lampExists` finds (field 1 as written, below the
// simulator's Assets folder), else the reading stops with LampMissing. The rows of
// `kind` are kept with fields 0 and 1 trimmed and field 1 ending in "xml" instead of its
// last three characters (the form in which a blueprint names another one).
LightTableRead ReadLightTable(const std::string& text, LightKind kind,
                              const std::function<bool(const std::string& belowAssets)>& lampExists);
// The same from Templates\UKLights.txt beside the program and the simulator's assets.
LightTableRead ReadLightTableFile(LightKind kind);
// Stores the rows in LightTable from row 1 (head rows: columns 0 to 7; tail rows: 0 to
// 10), growing it as needed.
void StoreLightTable(const std::vector<LightFields>& rows, LightKind kind);

// The nine train types in dialog order (type n is element n - 1).
struct TrainType {
  const char* name;
  int16_t first, second;  // lamp positions 1 to 4; 0 none
  const char* suffix;
};
const std::array<TrainType, 9>& TrainTypes();
// The lamp positions of the train types by type number, [type][1 first, 2 second] from
// TrainTypes() (type 0 and column 0 unused, 0).
using TrainTypeLampList = std::array<std::array<int16_t, 3>, 10>;
TrainTypeLampList TrainTypeLampTable();
// The suffix of train type 1 to 9; empty for any other number.
std::string TrainTypeSuffix(int choice);

// X, Y and Z of lamp position 1 to 4 from a head-light row.
struct Position {
  std::string x, y, z;
};
Position LampPosition(const LightRow& row, int position);
// The text with a sign turned: "-0.5" gives "0.5", "0.5" gives "-0.5" (blanks trimmed).
std::string Mirrored(const std::string& value);

// A head lamp's child entry at `position` made from the entry template: the ordered,
// case-ignoring replacements of "HeadLamp", 444444 to 777777 and 111111 to 333333.
std::string HeadLampEntry(const std::string& entryTemplate, const LightRow& row, int position);
// A tail lamp's entry and, when column 9 is "2", its mirrored twin (else empty).
std::pair<std::string, std::string> TailLampEntries(const std::string& entryTemplate, const LightRow& row);

// Divides a blueprint's text where new child entries go: right after the "<Children>"
// that follows the first "<ContainerComponent>", or at an empty "<Children/>" there,
// which is opened ("<Children>" CR LF ... "</Children>"). False when the blueprint has no
// container component or no child list after it.
bool SplitAtChildren(const std::string& xml, std::string& head, std::string& tail);

// Writes `name` (the program's text) in the blueprint's form into the elements Name, English, French, Italian, German and Spanish,
// from the first "<Name " on, each search starting where the previous write ended.
// Missing elements are reported by PutDetail.
void WriteNames(std::string& xml, const std::string& name);

// When `reference` (below the simulator's Assets folder) is missing, the light pack
// TamselLights\Assets beside the program is merged into the simulator's Assets folder:
// its XML lamps are made into blueprints by the converter first (in TempFiles), other
// files are copied as they are. True when the pack was merged. A missing pack folder
// throws (error 76) for the caller's error report; a lamp the converter refuses ends the
// merge with a message and nothing is copied.
bool MergeLightPack(const std::string& reference);

// The light pack as the simulator takes it, staged in `staging` (emptied first):
// `staging`\Assets holds the pack's tree with its XML lamps made into blueprints by the
// converter and its other files copied. False (after a message) when the converter
// refuses a lamp; a missing pack folder throws (error 76). The lamp merge and the scenario
// packager's light models both take the pack from here, never its XML.
bool StageLightPack(const std::string& staging);

}  // namespace assets::lamps
