#pragma once
// The scenario editor's operations on simulator XML, without its window: reading and
// replacing element values, localised names and times, exchanging a vehicle's coal and
// water, reading what a swap needs from a stock blueprint, and the small list helpers.
// All searches ignore letter case; positions are 1-based, 0 meaning nothing was found.
// Texts are held as the XML holds them (entities not decoded).
//
// Failures are reported through the central error reporter under the editor's name
// ("frmCorvistan") as each operation says; the operations that take a FailureSink hand
// them to it instead, so that work off the window's thread can report them later.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ElementText.h"

namespace scenarios {

using elementtext::FailureSink;

// Reports a failure through the central error reporter under "frmCorvistan".
void ReportToEditor(const RuntimeError& failure);

// The value of the first element `tag` at or after `position` (0 is read as 1); the
// position moves to its closing tag, or to 0 when there is none (the value is then
// left as it was). A tag without its closing tag is reported and gives position 0.
void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value);
void GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value,
               const FailureSink& report);

// Replaces the value of the first element `tag` at or after `position` with `value`,
// leading and trailing blanks removed; the position becomes that of the closing tag in
// the old text. A tag not found leaves the text and gives position 0; a position below 1
// is reported and changes nothing.
void PutDetail(std::string& text, int32_t& position, const std::string& tag, const std::string& value);

// The languages a localised name is read in after the user's own, in order.
extern const char* const kFallbackLanguages[5];

// The localised name of the block (ServiceName, DisplayName …) that starts at or after
// `position`: the element of `language` first, then English, French, Italian, German and
// Spanish, the first that is not empty; each searched from where the language before it
// was found, and never past the end of the block. A language element that is missing
// reads as empty. The name is returned as stored (entity-encoded).
std::string LocalisedName(const std::string& text, int32_t position, const std::string& language);
// The same for the user's language (LanguageName).
void GetName(const std::string& text, int32_t position, std::string& name);

// Writes `name` (as given, not encoded) into every language element of the localised
// name that starts at or after `position`: the user's language, English, then French,
// Italian, German and Spanish when a French element exists. Without an element of the
// user's language or English nothing is changed.
void PutName(std::string& text, int32_t position, const std::string& name);

// Adds `seconds` to the time element `tag` at or after `position`: the old value rounded
// to whole seconds (halves to even), the sum less 86400 when above 86400, written as
// "00000.0000". `seconds` comes back as the new time and `position` as the closing tag
// in the old text. When the element cannot be found or changed the position becomes 0
// and the text and seconds stay.
void PutTime(std::string& text, int32_t& position, const std::string& tag, double& seconds);

// Moves every StartTime of a scenario by the same number of seconds, in document order,
// as PutTime would one after another; `afterEach` runs after each (letting events run).
void ChangeTimes(std::string& scenarioXml, double seconds, const std::function<void()>& afterEach = {});

// Exchanges the first two level entries ("<e …>…</e>") of the vehicle's InitialLevel;
// everything between them stays between them. Throws error 5 when the text has no
// InitialLevel or fewer than two entries after it.
void SwapCoal(std::string& vehicleText);

// What a swap needs from a rolling-stock blueprint: converted into the scenario editor's
// work folder (TempFiles\ScenarioEditor) under the
// working name (a final "bin" made "xml", for the caller too; a name that is not plain
// becomes "stock.xml"), its mass (left as it was when there is none), a running number
// drawn from the early part of its number list (<SimulatorPath>\Assets\<CsvFile>.dcsv;
// empty without one) and its fuel order: 0 without coal, 1 when the first water comes
// after the first coal, 2 otherwise. A blueprint the converter refuses reads as an
// empty text.
void GetStockDetails(const std::string& blueprintPath, std::string& workingName, std::string& mass,
                     std::string& number, int16_t& fuelOrder);
// The number GetStockDetails takes from a number list's text with the random fraction
// `draw` (0 <= draw < 1); empty when the list holds no "<Name". A Name without its
// closing tag is reported to `report` (the editor's reporter unless one is given).
std::string NumberFromList(const std::string& listText, double draw, const FailureSink& report = ReportToEditor);
// What GetStockDetails reads from a converted blueprint's text: its number list (the
// first CsvFile after "<RailVehicleComponent"), its mass (the first Mass after that;
// left as it was when there is none) and its fuel order.
void StockDetailsOfText(const std::string& text, std::string& csvFile, std::string& mass, int16_t& fuelOrder,
                        const FailureSink& report = [](const RuntimeError&) {});

// A new nine-digit record identifier.
void NewRandomId(std::string& identifier);

// A sorted list without repeated neighbours (letter case aside) and without empty
// entries; the first entry is kept even when it is empty.
void RemD2(const std::vector<std::string>& source, std::vector<std::string>& target);

// Seconds as four digits hhmm: the whole hours, then the whole minutes of what the
// seconds rounded to whole seconds (halves to even) leave after the hours. Empty or
// unreadable text is 0.
std::string FourDigitTime(const std::string& seconds);

// Case-insensitive search of `what` in `text` from the 0-based `from`, before `end`
// (npos: to the end); npos when absent. The parse and the text operations use it on
// scenarios of many megabytes.
size_t FindFrom(std::string_view text, std::string_view what, size_t from = 0, size_t end = std::string::npos);
// The last `what` that starts before `before` and at or after `floor`; npos when absent.
size_t FindBack(std::string_view text, std::string_view what, size_t before, size_t floor = 0);

}  // namespace scenarios
