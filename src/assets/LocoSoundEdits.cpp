/*
 * Rewrites a locomotive blueprint's XML in place so that it uses other engine, bogie, horn and
 * bell sounds, and adds cab-occlusion entries. Places are found by searching for known text, not
 * by parsing, and positions are 1-based with 0 for "not found". The Missing and Has functions look
 * for places without changing anything; the Set and Insert functions then repeat the search and
 * edit. Nothing is kept between calls, and each edit searches the text as the previous one left
 * it, so the order of the edits matters.
 */
#include "assets/LocoSoundEdits.h"

#include <algorithm>
#include <cstdint>

#include "assets/AssetText.h"
#include "platform/Cp1252.h"
#include "platform/VbHelpers.h"

namespace assets::sounds {
namespace {

constexpr vb::Compare kAnyCase = vb::Compare::Text;

// A start below 1 gives 0 without searching, so searches can be nested: when the inner one misses
// its anchor, its 0 passes through the outer one and still means "not found".
long Find(const std::string& xml, std::string_view text, long from = 1) {
  return from < 1 ? 0 : vb::InStr(from, xml, text, kAnyCase);
}
bool Holds(const std::string& xml, std::string_view text) { return Find(xml, text) > 0; }

// The tag the horn step's last step reaches; 0 when an anchor is missing.
long HornTag(const std::string& xml, int steps) {
  // Moving on by 2 passes the "<e" just matched, so no tag is counted twice. The loop stops at 0,
  // because 0 + 2 would start the count again near the top of the text.
  long at = Find(xml, "<Element", Find(xml, "Horn Sound.xml"));
  for (int i = 0; i < steps && at > 0; ++i) at = Find(xml, "<e", at + 2);
  return at;
}

// The position of the first `text` made the start of a value write (PutDetail): the
// element searched for must be the first of its tag at or after it.
int32_t At(const std::string& xml, std::string_view text) { return static_cast<int32_t>(Find(xml, text)); }

// The closing tag in the search text ties the match to the end of a ControlName value, so the bare
// word elsewhere is not taken.
void SetApplyToConsist(std::string& xml) {
  for (const char* control : {"Regulator</ControlName>", "Reverser</ControlName>"}) {
    int32_t at = At(xml, control);
    PutDetail(xml, at, "ApplyToConsist", "eTrue");
  }
}

void SetExpertRemapper(std::string& xml, int32_t& at) {
  at = At(xml, "<IntermediateRemapper");
  PutDetail(xml, at, "ExpertRemapper", "TwoTone_Expert");
}

// What a blueprint lacks for the horn step, the bell control and the new entries.
std::string MissingPlaces(const std::string& xml, int hornSteps, size_t hornValues, bool bell,
                          std::string_view engineSound) {
  // Only the first gap is returned, as a phrase for a message. The bell's place is asked for only
  // when a bell will be inserted, so a blueprint that has one is not refused for lacking it.
  if (!HasHornPlace(xml, hornSteps, hornValues))
    return "the elements that follow its \"Horn Sound.xml\" reference";
  if (bell && !HasInsertPlace(xml, "Horn", kControlEnd)) return "control value after its first \"Horn\"";
  if (!HasInsertPlace(xml, engineSound, kChildEnd))
    return "child entry holding \"" + std::string(engineSound) + "\"";
  return {};
}

}  // namespace

void Fill(std::string& text, std::string_view placeholder, const std::string& value) {
  text = vb::Replace(text, placeholder, value, kAnyCase);
}

// ---- shared rules ----------------------------------------------------------------------

bool HasHornPlace(const std::string& xml, int steps, size_t values) {
  long at = HornTag(xml, steps);
  // Starts at 1 because the tag HornTag reached takes the first value itself: three values need
  // two more tags.
  for (size_t v = 1; v < values && at > 0; ++v) at = Find(xml, "<e", at + 2);
  return at > 0;
}

void SetHornValues(std::string& xml, int steps, const std::vector<std::string>& values) {
  const long tag = HornTag(xml, steps);
  if (tag == 0) return;
  // Starting just ahead of the tag lets PutDetail meet that tag first; `at` then carries on from
  // write to write. A tag at 500 gives 490, and one before position 11 is held at 1, the lowest
  // position.
  int32_t at = static_cast<int32_t>(std::max(1L, tag - 10));
  for (const std::string& value : values) PutDetail(xml, at, "e", value);
}

bool HasInsertPlace(const std::string& xml, std::string_view anchor, std::string_view closingTag) {
  return Find(xml, closingTag, Find(xml, anchor)) > 0;
}

void InsertAfter(std::string& xml, std::string_view anchor, std::string_view closingTag, const std::string& text) {
  const long tag = Find(xml, closingTag, Find(xml, anchor));
  if (tag == 0) return;
  // `tag` is 1-based, so adding the length counts one character beyond the tag: a 5-character tag
  // at position 1 gives 6, and the sixth character stays ahead of the new text. The limit covers a
  // closing tag that ends the text, where that character does not exist.
  const size_t cut = std::min(xml.size(), static_cast<size_t>(tag) + closingTag.size());
  xml.insert(cut, "\r\n" + text);
}

// ---- Class 37 ---------------------------------------------------------------------------

bool Class37NeedsBell(const std::string& xml) { return !Holds(xml, ">Bell<"); }

std::string MissingClass37Places(const std::string& xml) {
  // The 14 steps and 3 values must equal those SetClass37Sounds uses, or the check would cover
  // other elements than the ones written.
  return MissingPlaces(xml, 14, 3, Class37NeedsBell(xml), "Class 37 Engine Sound");
}

void SetClass37Sounds(std::string& xml, const Class37Sounds& s) {
  int32_t at = 0;
  SetExpertRemapper(xml, at);
  // Goes on from the position the remapper write left in `at`, so these two steps cannot be
  // swapped.
  PutDetail(xml, at, "BogieAudioControlName", "AP\\C37P\\Audio\\RailNetwork\\Class 37 Bogie");

  std::string child = s.childTemplate;
  Fill(child, "aaaaaa", s.identifier);
  Fill(child, "bbbbbb", "EngineSound2");
  Fill(child, "pppppp", s.provider);
  Fill(child, "qqqqqq", s.product);
  Fill(child, "cccccc", "Audio\\RailVehicles\\Diesel\\Class37\\Class 37 Engine Sound 2.xml");
  Fill(child, "dddddd", "2.50444");
  Fill(child, "eeeeee", "-1.03766");

  // Written before the inserts because its tags are counted: a bell control landing between the
  // horn reference and the counted tag could bring tags of its own and shift the count.
  SetHornValues(xml, 14, {"4.9533", "9.4107", "1"});
  if (Class37NeedsBell(xml)) InsertAfter(xml, "Horn", kControlEnd, s.bellControl);
  InsertAfter(xml, "Class 37 Engine Sound", kChildEnd, child + "\r\n\r\n");
  SetApplyToConsist(xml);
}

// ---- Class 47 ---------------------------------------------------------------------------

bool Class47NeedsBell(const std::string& xml) { return !Holds(xml, "Bell"); }

std::string MissingClass47Places(const std::string& xml) {
  return MissingPlaces(xml, 15, 1, Class47NeedsBell(xml), "Class 47 Engine Sound");
}

void SetClass47Sounds(std::string& xml, const Class47Sounds& s) {
  struct Child {
    const char *name, *sound, *first, *second;
  };
  static constexpr Child kChildren[] = {
      {"EngineSound2", "Class 47 Engine Sound 2.xml", "0", "0"},
      {"EngineSound3", "Class 47 Engine Sound 3.xml", "0", "0"},
      {"EngineCabSound", "Class 47 Engine Cab Sound.xml", "2.6865", "-8.95135"},
  };
  // The entries are joined and inserted once. Separate inserts at the same anchor would each land
  // ahead of the one before and reverse their order.
  std::string entries;
  for (size_t i = 0; i < std::size(kChildren); ++i) {
    std::string child = s.childTemplate;
    Fill(child, "aaaaaa", i < s.identifiers.size() ? s.identifiers[i] : std::string());
    Fill(child, "bbbbbb", kChildren[i].name);
    Fill(child, "cccccc", std::string("Audio\\RailVehicles\\Diesel\\Class 47\\") + kChildren[i].sound);
    Fill(child, "dddddd", kChildren[i].first);
    Fill(child, "eeeeee", kChildren[i].second);
    entries += (i == 0 ? "" : "\r\n") + child;
  }

  SetHornValues(xml, 15, {"9.7"});
  if (Class47NeedsBell(xml)) InsertAfter(xml, "Horn", kControlEnd, s.bellControl);
  InsertAfter(xml, "Class 47 Engine Sound", kChildEnd, entries);
  // Unlike the single bogie element written for Class 37, this replaces each mention of the stock
  // path; a blueprint that names another bogie keeps it.
  Fill(xml, "Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\BG_Modern", "AP\\C47P\\Audio\\RailNetwork\\Class 47 Bogie");
  SetApplyToConsist(xml);
  int32_t at = 0;
  SetExpertRemapper(xml, at);
}

// ---- Class 43 -----------------------------------------------------------------------------

namespace {

// The horn value: the first ">0<" after the fourteenth "</e>" that follows the first
// "Class 43 Horn Sound" becomes ">8.8<".
void SetHstHorn(std::string& xml) {
  long at = Find(xml, "Class 43 Horn Sound");
  if (at == 0) return;
  for (int i = 0; i < 14; ++i) {
    const long end = Find(xml, "</e>", at);
    if (end == 0) return;
    at = end + 2;
  }
  const long zero = Find(xml, ">0<", at);
  const long done = Find(xml, ">8.8<", at);
  // An ">8.8<" ahead of the next zero means the horn is already set; going on would change some
  // later, unrelated zero.
  if (zero == 0 || (done > 0 && done < zero)) return;
  // `zero` is the position of the ">": at 10, Left keeps ten characters, the "0" at 11 is dropped
  // and Mid resumes with the "<" at 12.
  xml = vb::Left(xml, zero) + "8.8" + vb::Mid(xml, zero + 2);
}

}  // namespace

// The doubled word is reduced in a loop because one pass can leave a new pair: four in a row
// become two, then one.
void SetHstSounds(std::string& xml) {
  while (Holds(xml, "MTU MTU")) Fill(xml, "MTU MTU", "MTU");
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"Audio\\RailVehicles\\Diesel\\RA_Class 43_MTU\\Class 43 Engine Sound MTU.xml</",
       "Audio\\RailVehicles\\Diesel\\Class 43\\Class 43 Engine Sound MTU.xml</"},
      {"Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\BG_Modern", "AP\\C43MTUP\\Audio\\RailNetwork\\Bogies\\Class 43 Bogie"},
      {"Class 43 Engine Sound.xml", "Class 43 Engine Sound MTU.xml"},
      {"Class 43 Cab Sound New.xml", "Class 43 Cab Sound MTU.xml"},
      {"Class 43 Cab Sound.xml", "Class 43 Cab Sound MTU.xml"},
      // Only a value that is the whole number changes, never a longer number holding it.
      {">2.54521<", ">0<"},
      {">7.80187<", ">0<"},
  };
  // None of the new texts contains a text searched for in this table, so running the list again
  // changes nothing.
  for (const auto& [from, to] : kNames) Fill(xml, from, std::string(to));
  SetHstHorn(xml);
  Fill(xml, "RailVehicles\\Diesel\\HST\\Default\\Simulation\\HST Engine Simulation.xml",
       "RailVehicles\\Diesel\\HST\\FGW\\Simulation\\HST Engine Simulation.xml");
}

bool NeedsHstControls(const std::string& xml) { return !Holds(xml, "GuardSignal"); }

namespace {
// The last ">" before the first "</ControlValues>"; 0 when there is none.
long HstControlsPlace(const std::string& xml) {
  const long end = Find(xml, "</ControlValues>");
  return end > 1 ? vb::InStrRev(xml, ">", end - 1) : 0;
}
}  // namespace

bool HasHstControlsPlace(const std::string& xml) { return HstControlsPlace(xml) > 0; }

void InsertHstControls(std::string& xml, const std::string& controls) {
  const long g = HstControlsPlace(xml);
  if (g == 0) return;
  // The text from position g + 2 on follows the template, so that character stands twice.
  xml = vb::Left(xml, g + 2) + controls + vb::Mid(xml, g + 2);
}

// ---- cab occlusions -----------------------------------------------------------------------

std::string OcclusionSubFolder(const std::string& blueprintFolder, const std::string& productFolder) {
  auto bare = [](std::string folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
  };
  const std::string folder = bare(blueprintFolder), product = bare(productFolder) + "\\";
  // The product is compared with one "\" at its end, so "C:\A\P" does not match a folder
  // "C:\A\P2". "C:\A\P\Cabs\" gives "Cabs"; the product folder itself is shorter than the prefix
  // and gives empty, as does a folder outside it.
  if (folder.size() <= product.size() || cp1252::Lower(folder.substr(0, product.size())) != cp1252::Lower(product))
    return {};
  return folder.substr(product.size());
}

std::string OcclusionEntries(std::string text, const std::string& firstId, const std::string& secondId,
                             const std::string& provider, const std::string& product, const std::string& subFolder) {
  Fill(text, "dddddd", firstId);
  Fill(text, "eeeeee", secondId);
  Fill(text, "aaaaaa", provider);
  Fill(text, "bbbbbb", product);
  // Must run before the plain replacement, which would remove the placeholder and leave its "\"
  // behind.
  if (subFolder.empty()) Fill(text, "cccccc\\", "");
  Fill(text, "cccccc", subFolder);
  return text;
}

namespace {
long LastChildBeforeChildrenEnd(const std::string& xml) {
  const long end = Find(xml, "</Children>");
  return end > 1 ? vb::InStrRev(xml, kChildEnd, end - 1, kAnyCase) : 0;
}
}  // namespace

bool HasOcclusionPlace(const std::string& xml) { return LastChildBeforeChildrenEnd(xml) > 0; }

void InsertOcclusionEntries(std::string& xml, const std::string& entries) {
  const long child = LastChildBeforeChildrenEnd(xml);
  if (child == 0) return;
  // Right after the closing tag's ">": the line break that followed it then follows the
  // entries.
  const size_t cut = std::min(xml.size(), static_cast<size_t>(child) - 1 + kChildEnd.size());
  // This cut is one less than InsertAfter's: a 35-character tag at position 101 gives 135,
  // directly behind its ">".
  xml.insert(cut, "\r\n" + entries);
}

}  // namespace assets::sounds
