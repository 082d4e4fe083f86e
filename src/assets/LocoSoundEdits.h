#pragma once
// The text edits of the asset editor's locomotive sound and cab-occlusion commands, each
// on one blueprint's converted XML. Searches ignore letter case; positions are 1-based.
// Each command first asks whether the blueprint has every place its edits need (the
// Missing* functions): a blueprint lacking one is left unchanged, never half edited.
#include <string>
#include <string_view>
#include <vector>

namespace assets::sounds {

// ---- shared rules ----------------------------------------------------------------------

// The horn step: from the first "Horn Sound.xml", the first "<Element" at or after it;
// then `steps` times the next tag that begins "<e" (in any case, so "<Element" tags
// count too) at least two characters further on; from ten characters before that tag
// each value goes into the next element "e" in turn (PutDetail), the first into the tag
// the last step reached.
void SetHornValues(std::string& xml, int steps, const std::vector<std::string>& values);
// True when the horn step finds its anchors and an element for every value.
bool HasHornPlace(const std::string& xml, int steps, size_t values);

// The insertion rule: the cut point is the character after the ">" of the first
// `closingTag` at or after the first `anchor`; the text becomes its characters up to and
// including the cut point, CR LF, `text`, and the rest. With CR LF line ends the new
// text begins between the CR and the LF.
void InsertAfter(std::string& xml, std::string_view anchor, std::string_view closingTag, const std::string& text);
// True when the insertion rule has a place: the anchor with the closing tag after it.
bool HasInsertPlace(const std::string& xml, std::string_view anchor, std::string_view closingTag);

// The closing tags after which new child entries and control values go.
inline constexpr std::string_view kChildEnd = "</cEntityContainerBlueprint-sChild>";
inline constexpr std::string_view kControlEnd = "</cControlContainerBlueprint-cControlValue>";

// Every occurrence of `placeholder` (any case) in `text` made `value`.
void Fill(std::string& text, std::string_view placeholder, const std::string& value);

// ---- Class 37 ---------------------------------------------------------------------------

// The text a converted Class 37 blueprint holds (its new engine sound's path).
inline constexpr std::string_view kClass37Done = "Class 37 Engine Sound 2";

struct Class37Sounds {
  std::string provider{}, product{};  // the grid row's cells, for the new child entry
  std::string identifier{};           // the new entry's
  std::string childTemplate{};        // ChildAudio37.txt
  std::string bellControl{};          // Bell37.txt; used only when the blueprint has no ">Bell<"
};
// True when the blueprint has no ">Bell<" and so gets the bell control.
bool Class37NeedsBell(const std::string& xml);
// What the blueprint lacks of the places the Class 37 edits need; empty when it has all.
std::string MissingClass37Places(const std::string& xml);
// The remapper, bogie sound, new engine-sound entry, horn values, bell control and the
// consist-wide Regulator and Reverser, in that order.
void SetClass37Sounds(std::string& xml, const Class37Sounds& s);

// ---- Class 47 ---------------------------------------------------------------------------

inline constexpr std::string_view kClass47Done = "Class 47 Engine Sound 2";

struct Class47Sounds {
  std::vector<std::string> identifiers;  // three, one for each new entry
  std::string childTemplate;             // ChildAudio.txt
  std::string bellControl;               // BellControl.txt; used only without any "Bell"
};
// True when the blueprint holds no "Bell" anywhere (also inside longer words).
bool Class47NeedsBell(const std::string& xml);
std::string MissingClass47Places(const std::string& xml);
// The three entries, horn value, bell control, bogie sound, consist-wide controls and
// remapper, in that order.
void SetClass47Sounds(std::string& xml, const Class47Sounds& s);

// ---- Class 43 -----------------------------------------------------------------------------

// The MTU names, bogie, engine and cab sounds, the two fixed numbers, the horn value and
// the engine simulation. A value already "8.8" at the horn's place is left (a second run
// moves nothing); with fewer than fourteen elements after the horn nothing is written.
void SetHstSounds(std::string& xml);
// True when the blueprint lacks "GuardSignal" and so gets the HST control values.
bool NeedsHstControls(const std::string& xml);
// True when the control values can go in: a "</ControlValues>" with an element before it.
bool HasHstControlsPlace(const std::string& xml);
// `controls` inserted at the second character after the last ">" before the first
// "</ControlValues>" (that character stands before and after the inserted text).
void InsertHstControls(std::string& xml, const std::string& controls);

// ---- cab occlusions -----------------------------------------------------------------------

// The blueprint's folder relative to its product folder (both without a trailing "\",
// letter case ignored); empty for a blueprint directly in the product folder.
std::string OcclusionSubFolder(const std::string& blueprintFolder, const std::string& productFolder);
// The class's child entries from its template: "dddddd" and "eeeeee" the two
// identifiers, "aaaaaa" the provider, "bbbbbb" the product, "cccccc" the sub-folder (an
// empty sub-folder takes the "\" after it along, so paths never begin with "\").
std::string OcclusionEntries(std::string text, const std::string& firstId, const std::string& secondId,
                             const std::string& provider, const std::string& product, const std::string& subFolder);
// True when the first "</Children>" has a child entry before it.
bool HasOcclusionPlace(const std::string& xml);
// `entries` after the last child entry before the first "</Children>", cut as the
// insertion rule cuts.
void InsertOcclusionEntries(std::string& xml, const std::string& entries);

}  // namespace assets::sounds
