#pragma once
// The scenario editor's edits of one vehicle or one consist in a scenario's XML, without
// its window: flipping, deleting and duplicating a vehicle, renaming a consist's service
// in every language, replacing a name in the properties text, and the start trigger
// distance of an AI consist. Blocks are those of scenarios/StockSwap.h (FindVehicleBlock,
// FindConsistBlock); nothing here touches a widget or a shared value.
#include <optional>
#include <string>

#include "scenarios/StockSwap.h"
#include "scenarios/XmlElements.h"

namespace scenarios {

// The vehicle's first Flipped value: "0" becomes "1" and "1" becomes "0"; the new value,
// or empty (nothing written) for any other value or none.
std::string FlipVehicle(std::string& xml, const VehicleBlock& vehicle);

// Removes the vehicle's block.
void DeleteVehicle(std::string& xml, const VehicleBlock& vehicle);

// Puts a copy of the vehicle's block directly behind it; the copy's first UniqueNumber
// is the old number's leading numeric value plus 3 (0 plus 3 without one: "D1015" gives
// "3"). The new number, or nullopt when the block has no UniqueNumber (copied as it is).
std::optional<std::string> DuplicateVehicle(std::string& xml, const VehicleBlock& vehicle);

// Writes `name` (as the scenario stores it) into the English, French, Italian, German
// and Spanish elements of the consist's own ServiceName, those that are there. False,
// and nothing changed, when the consist has no service name (a loose consist).
bool RenameService(std::string& xml, const VehicleBlock& consist, const std::string& name);

// Every element value equal to `oldValue` (letter case ignored; the whole value, not the
// start of another) becomes `newValue`. The number of values replaced.
long ReplaceWholeValues(std::string& text, const std::string& oldValue, const std::string& newValue);

// The consist's StartTriggerDistanceFromPlayerSquared: where it is and the distance in
// metres it stands for (its square root; 0 for "0", for a negative or unreadable value).
struct TriggerDistance {
  Element element;
  double metres = 0;
};
std::optional<TriggerDistance> FindTriggerDistance(std::string_view xml, const VehicleBlock& consist);
// Writes the square of `metres` into the element, as a plain number with "." whatever
// the user's locale.
void WriteTriggerDistance(std::string& xml, const TriggerDistance& where, double metres);

// Writes the vehicle's IsPreloaded value ("eTrue" loaded, "eFalse" empty); false, and
// nothing written, for a vehicle that cannot be loaded (its block holds an empty
// "<InitialLevel/>").
bool SetPreloaded(std::string& xml, const VehicleBlock& vehicle, const std::string& value);
// Writes the vehicle's first UniqueNumber; false when it has none.
bool SetVehicleNumber(std::string& xml, const VehicleBlock& vehicle, const std::string& number);
// The number the next of several renumbered vehicles gets: all of `number` but its last
// three characters, then 2 to 1000 drawn with `draw` (0 <= x < 1) as at least three
// digits. A number of fewer than three characters stays as it is.
std::string NextVehicleNumber(const std::string& number, double draw);
// The consist's start time (the first StartTime after its service name) and service
// class (its first ServiceClass); false when the consist has none.
bool SetStartTime(std::string& xml, const VehicleBlock& consist, const std::string& seconds);
bool SetServiceClass(std::string& xml, const VehicleBlock& consist, const std::string& value);

// Start speeds: the scenario stores metres per second; the editor shows and asks miles
// per hour. Both ways the number is taken in single precision and rounded down (a stored
// 13 shows as 29, 30 mph stores 13; text without a leading number reads as 0).
long SpeedInMph(const std::string& stored);
std::string SpeedToStore(const std::string& mph);
// The driven consist's start speed: the first Speed after the TotalMass of the consist's
// first vehicle, inside the consist. Not found without a vehicle, a TotalMass or a Speed.
Element FindDrivenSpeed(std::string_view xml, long consist);
// An AI consist's start speed: the first StartSpeed after the first StartTime that
// follows its service name, inside its block. Not found for a loose consist.
Element FindStartSpeed(std::string_view xml, const VehicleBlock& consist);

// Loose-consist files hold one consist block of a scenario, exactly as the scenario
// stores it. True when `text` (blanks and line breaks around it aside) is one whole,
// well-formed "<cConsist …>…</cConsist>" block and nothing else.
bool IsOneConsistBlock(std::string_view text);
// Puts `block` (blanks around it removed) directly behind the first consist of the
// scenario, behind the line break that follows it, so it becomes consist 1; the block is
// followed by the same line break. False, and nothing changed, when the scenario has no
// consist.
bool InsertAfterFirstConsist(std::string& xml, std::string_view block);

// A number in general form with up to 15 significant digits and "." (no locale).
std::string GeneralNumber(double value);

}  // namespace scenarios
