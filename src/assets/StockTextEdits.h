#pragma once
// The text edits of the asset editor's passenger, conductor, air-brake and engine-script
// commands, apart from the window so that each can be tried on a blueprint text alone.
// Texts are converted blueprints (1252 strings); every search ignores letter case.
// An edit that finds no sound place to change leaves the text exactly as it was and
// says why, so that no blueprint is ever written in a damaged form.
#include <string>
#include <vector>

namespace assets {

// ---- passengers ------------------------------------------------------------------------

// The passenger template for a carriage whose blueprint file has the stem `stem`:
// brake and guard coaches (BCK, BFK, GUARD) AddPassengers3.txt, Mk1 coaches
// AddPassengers.txt, any other AddPassengers2.txt.
std::string PassengerTemplateFor(const std::string& stem);

// Puts `passengers` in as the first entries of the blueprint's <Children> (right after
// the line break that ends the tag), or opens an empty <Children/> around them. False,
// and the text unchanged, when the blueprint has neither.
bool InsertPassengers(std::string& xml, const std::string& passengers);

// ---- conductor -------------------------------------------------------------------------

enum class ConductorResult { Added, NoDriver, ShortMatrix };

// Copies the child entry of the driver (the first element whose whole content is
// "Driver" after <Children>) right after itself as the conductor's: "Driver" becomes
// "Conductor", "WP_04_02" becomes "WP_04_01", and the 13th value of its matrix changes
// its sign (in the text and, where the value carries one, in its exact encoding, which
// the converter reads in place of the text). Anything but Added leaves the text as it was.
ConductorResult AddConductor(std::string& xml);

// ---- air brakes ------------------------------------------------------------------------

enum class LeverResult { Replaced, NoControl, NoLever, NoAnimationName, NoTemplate };

// Replaces the <InterfaceElements> element that holds the train-brake control's notched
// lever with `templateText`, whose "aaaaaa" becomes the lever's animation name. The lever
// is looked for only inside the entry of the control named TrainBrakeControl (between
// the control names before and after it). Anything but Replaced leaves the text as it was.
LeverResult ReplaceTrainBrakeLever(std::string& xml, const std::string& templateText);

// ---- engine script ---------------------------------------------------------------------

// When the text holds <ControlValues>: `controlValues` goes in right after it (on a line
// of its own, five tabs in), then ApplyToConsist is set after the controls RPM (eFalse),
// RPMDelta and Regulator (eTrue). A control that is missing is reported by PutDetail and
// left; the others are still set. False when there is no <ControlValues>.
bool InsertControlValues(std::string& xml, const std::string& controlValues);

// The child names of the first two exhaust children and then of the first two clag
// children inside the first <Children> element, in that order (so at most four).
std::vector<std::string> ExhaustAndClagNames(const std::string& xml);

// The value of the first Name element at or after the first <ScriptComponent>; empty
// when the text has no script component.
std::string ScriptNameOf(const std::string& xml);

// True when a script name read from a blueprint names a file below Assets and nowhere
// else: not empty, not rooted, no drive, no "..".
bool ScriptNameIsSafe(const std::string& name);

// The script file of a script name: <SimulatorPath>\Assets\<name>.lua ("/" read as "\").
std::string ScriptPathOf(const std::string& name);

// The engine simulation blueprint named in the first <EngineSimulationContainer>:
// <SimulatorPath>\Assets\<Provider>\<Product>\<BlueprintID> with a final "xml" read as
// "bin". Empty when there is no container or a part is missing or unsafe.
std::string EngineSimulationPathOf(const std::string& xml);

// The engine script template with "aaaaaa" (any case) replaced by name 1 and, for two
// names, "bbbbbb" by name 2.
std::string FillEngineScript(const std::string& templateText, const std::vector<std::string>& names);

// The item count text lowered by one, with a leading blank for zero and above.
std::string LoweredItemCount(const std::string& countText);

// ---- keys and names --------------------------------------------------------------------

// True when every backslash-separated part of `key` is one plain name, so that a row key
// names a file inside its folder (product or Assets) and nowhere else.
bool KeyIsPlain(const std::string& key);
// Why a key KeyIsPlain refuses is refused, for the closing message: its first part that
// is no plain name and the rule it breaks, ending "; it was skipped."
std::string KeyRefusal(const std::string& key);

}  // namespace assets
