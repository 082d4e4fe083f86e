/*
 * Rewrites sound references in place inside a blueprint's XML text, finding elements by position
 * instead of parsing. Each edit searches for an element, steps back a little to get a start, and
 * passes that start by reference to the tag readers and writers, so it is worked out anew before a
 * second access. Positions are 1-based with 0 for not found, and indexing into the string
 * subtracts one.
 */
#include "assets/SoundEdits.h"

#include <algorithm>
#include <cstdint>

#include "assets/AssetText.h"
#include "platform/VbHelpers.h"

namespace assets::sounds {
namespace {

constexpr vb::Compare kAnyCase = vb::Compare::Text;
const std::string& kBogieTag = kBogieElement;

// The reading start five characters before the element found at `found` (1-based); a
// missing element gives a start below 1, which the tag readers report.
int32_t StartBefore(long found) {
  return static_cast<int32_t>(found > 0 ? std::max(1L, found - 5) : found - 5);
}

// The tag is sought without its closing ">", so an element that carries attributes matches too.
long BogieElement(const std::string& xml) { return vb::InStr(xml, "<" + kBogieTag, kAnyCase); }

bool SameText(const std::string& xml, long position, std::string_view text) {
  return position >= 1 && vb::InStr(position, xml, text, kAnyCase) == position;
}

}  // namespace

void SetCoachSounds(std::string& xml, const std::string& coachSound) {
  const long bogie = BogieElement(xml);
  int32_t at = StartBefore(bogie);
  PutDetail(xml, at, kBogieTag, kBogies + "AP\\AP_2Axle_Joints");
  // The coach sound is looked for only after the bogie element; without one there is
  // nothing to look after (the write above has reported it).
  if (bogie == 0) return;
  // `bogie` still holds after the write above, because the replaced value lies behind the tag's
  // start.
  const long child = vb::InStr(StartBefore(bogie), xml, "Wagon Sound", kAnyCase);
  if (child == 0) return;
  at = StartBefore(vb::InStr(child, xml, "<BlueprintID d:type", kAnyCase));
  PutDetail(xml, at, "BlueprintID", coachSound);
}

bool SetMk3Bogie(std::string& xml, std::string& bogieValue) {
  const long bogie = BogieElement(xml);
  int32_t at = StartBefore(bogie);
  GetDetail(xml, at, kBogieTag, bogieValue);
  if (vb::InStr(bogieValue, "BG_Modern", kAnyCase) == 0) return false;
  bogieValue = kBogies + "RA_BG_Mk3";
  at = StartBefore(bogie);
  PutDetail(xml, at, kBogieTag, bogieValue);
  return true;
}

void SetBogieName(std::string& xml, const std::string& name) {
  int32_t at = StartBefore(BogieElement(xml));
  PutName(xml, at, kBogieTag, kBogies + name);
}

// Steps through the hits until one passes every check. With "<BlueprintID>" at position 1 the
// value starts at 14: index 12 holds the ">", and the tag search backwards gives 1.
long BlueprintIdValue(const std::string& xml, const std::string& path) {
  static constexpr std::string_view open = "<BlueprintID", close = "</BlueprintID>";
  for (long at = vb::InStr(xml, path, kAnyCase); at > 0; at = vb::InStr(at + 1, xml, path, kAnyCase)) {
    // The whole value: the opening tag ends just before it, the closing tag follows it.
    if (at < 2 || xml[static_cast<size_t>(at - 2)] != '>') continue;
    if (!SameText(xml, at + static_cast<long>(path.size()), close)) continue;
    const long tag = vb::InStrRev(xml, "<", at - 1);
    if (!SameText(xml, tag, open)) continue;
    // The character after the tag name rules out longer names. The index is in range, since the
    // ">" before the value lies behind the matched name.
    const char after = xml[static_cast<size_t>(tag - 1 + open.size())];
    if (after == ' ' || after == '>') return at;
  }
  return 0;
}

WagonOutcome SetWagonSounds(std::string& xml, const WagonSound& sound, const WagonChoices& choices,
                            const std::string& entryTemplate, const std::function<std::string()>& newIdentifier) {
  WagonOutcome outcome;
  if (choices.addBogie) {
    const long bogie = BogieElement(xml);
    int32_t at = StartBefore(bogie);
    std::string value;
    GetDetail(xml, at, kBogieTag, value);
    // An empty `value` alone could also mean that the read failed; the two position tests leave
    // only an element that is there and empty.
    if (bogie > 0 && at > 0 && value.empty()) {
      at = StartBefore(bogie);
      PutDetail(xml, at, kBogieTag, sound.bogie);
      outcome.changed = at > 0;
    }
  }

  if (choices.addEntry) {
    if (const long children = vb::InStr(xml, "<Children/>", kAnyCase)) {
      if (entryTemplate.empty()) {
        outcome.noTemplate = true;
      } else {
        // The identifier is made once per entry, so every "aaaaaa" in it gets the same one.
        std::string entry = vb::Replace(entryTemplate, "aaaaaa", newIdentifier(), kAnyCase);
        entry = vb::Replace(entry, "bbbbbb", sound.entrySound, kAnyCase);
        // 11 is the length of "<Children/>".
        xml.replace(static_cast<size_t>(children - 1), 11, entry);
        outcome.changed = true;
      }
    }
  }

  // The order is a preference: the second path is tried only when the first is absent, and at most
  // one reference changes per call.
  for (const char* generic : {"Audio\\RailVehicles\\Wagons\\Wagon Generic Sound.xml",
                              "Audio\\RailVehicles\\Wagons\\Wagon Sound.xml"}) {
    const std::string path = generic;
    if (const long value = BlueprintIdValue(xml, path)) {
      xml.replace(static_cast<size_t>(value - 1), path.size(), sound.mainSound);
      outcome.changed = true;
      break;
    }
  }
  return outcome;
}

}  // namespace assets::sounds
