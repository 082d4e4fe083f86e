#pragma once
// The text edits of the asset editor's Update Sounds commands, each on one blueprint's
// converted XML. Searches ignore letter case. Values are read and written with
// GetDetail and PutDetail, which report a missing element through the central error
// reporter and leave the text as it was.
#include <functional>
#include <string>

namespace assets::sounds {

// The folder of the simulator's bogie sound controls, which every bogie value names.
inline const std::string kBogies = "Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\";
// The element that holds a vehicle's bogie sound control.
inline const std::string kBogieElement = "BogieAudioControlName";

// The coach commands: the bogie sound becomes the two-axle joints sound whatever it was,
// and the first "Wagon Sound" child after it gets `coachSound` as its sound blueprint.
// Without a "Wagon Sound" after the bogie element only the bogie sound changes.
void SetCoachSounds(std::string& xml, const std::string& coachSound);

// The Mk3 commands: a coach whose bogie sound is one of the "BG_Modern" sounds gets the
// Mk3 bogie sound (true). Any other coach is left as it is (false). `bogieValue` receives
// the value read; a blueprint without the element leaves it as an earlier row left it.
bool SetMk3Bogie(std::string& xml, std::string& bogieValue);

// The bogie name command: the bogie sound becomes kBogies followed by `name`, whatever
// it was.
void SetBogieName(std::string& xml, const std::string& name);

// What one wagon command writes.
struct WagonSound {
  std::string bogie;       // the bogie path an empty bogie value gets
  std::string entrySound;  // the sound file name of a new "Wagon Sound" entry
  std::string mainSound;   // the path that replaces the generic wagon sound
};
// The choices of the freight dialog.
struct WagonChoices {
  bool addBogie = false;  // an empty bogie value gets the command's bogie path
  bool addEntry = false;  // an empty child list gets a "Wagon Sound" entry
};
struct WagonOutcome {
  bool changed = false;
  // A new entry was due but the entry template was empty; "<Children/>" stayed.
  bool noTemplate = false;
};

// The wagon commands, in this order: the bogie value when it is empty (addBogie); the
// first empty child list "<Children/>" replaced by `entryTemplate` with every "aaaaaa"
// made a new identifier from `newIdentifier` and every "bbbbbb" the entry sound file
// (addEntry); then, always, the first blueprint reference whose value is the
// simulator's generic wagon sound ("Wagon Generic Sound.xml", else "Wagon Sound.xml"
// of Audio\RailVehicles\Wagons) made the main sound. A blueprint without a bogie element
// gets no bogie write and is not changed by that step.
WagonOutcome SetWagonSounds(std::string& xml, const WagonSound& sound, const WagonChoices& choices,
                            const std::string& entryTemplate, const std::function<std::string()>& newIdentifier);

// The 1-based position of the first `BlueprintID` element value that is `path` as a
// whole (letter case ignored); 0 when there is none. A hit anywhere else does not count.
long BlueprintIdValue(const std::string& xml, const std::string& path);

}  // namespace assets::sounds
