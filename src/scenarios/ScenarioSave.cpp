/*
 * Turns the values of the editor's boxes into new properties and scenario texts, working on
 * strings alone and leaving the files to the caller. The start time and date are checked first,
 * because the conversion to seconds relies on a four-character time. PropertiesForSave then
 * carries one position forward through a copy of the text, so a MissingElement thrown halfway
 * leaves the caller's text as it was. Positions from Find count from 1 with 0 for "not found",
 * while SetDrivenConsist and SplitWeatherBlueprint count from 0 and use npos.
 */
#include "scenarios/ScenarioSave.h"

#include <cmath>
#include <cstdio>

#include "foundation/ErrorModule.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "scenarios/ScenarioText.h"

namespace scenarios {
namespace {

constexpr auto kText = vb::Compare::Text;

// A start below 1 gives 0 again, so a failed search can be passed straight in as the start of the
// next one and the result still reads as "not found".
long Find(const std::string& text, const std::string& what, long from = 1) {
  return from < 1 ? 0 : vb::InStr(from, text, what, kText);
}

// A box's text as the properties hold it: the boxes show the values as XmlTextShown
// reads them, so each goes back once through TypedTextForXml (every letter in UTF-8,
// "&", "<", ">" and the apostrophe as entities).
std::string Encoded(const std::string& text) { return TypedTextForXml(text); }

// `position` counts from 1, as Find gives it, and `what` goes in before that character. Callers
// must rule out 0 first, since 0 has no place in the text.
void InsertAt(std::string& text, long position, const std::string& what) {
  text.insert(static_cast<size_t>(position - 1), what);
}

// Puts `value` into the first element `tag` at or after `position`, which moves to its
// closing tag. Without such an element an empty value is passed over (the position
// stays) and any other throws MissingElement naming `box`.
void PutOrRefuse(std::string& text, int32_t& position, const std::string& tag, const std::string& value,
                 const std::string& box) {
  bool failed = position < 1;
  // The replacement works on a copy of the position, so the caller's value moves only after
  // success. Failure can show in two ways, through the callback or as a position of 0, and both
  // are tested below.
  int32_t at = position;
  if (!failed)
    elementtext::ReplaceValue(text, at, tag, vb::Trim(value), [&](const RuntimeError&) { failed = true; }, true);
  if (!failed && at > 0) {
    position = at;
    return;
  }
  // A tag without its closing tag is as good as missing: writing into it would break the file.
  const bool absent = position >= 1 && Find(text, "<" + tag, position) == 0;
  // The position stays, so the next element is sought from the same place: with no Season element
  // and an empty Season box, Provider is still looked for after StartYYYY.
  if (absent && vb::Trim(value).empty()) return;
  throw MissingElement(tag, box);
}

// The start location of a free-roam scenario: its English text when the block exists,
// else a new block from the template right after the briefing (none without one).
void PutStartLocation(std::string& text, const std::string& location, const std::string& block,
                      const std::function<std::string()>& newGuid) {
  const std::string encoded = Encoded(location);
  int32_t position = static_cast<int32_t>(Find(text, "<StartLocation>"));
  if (position > 0) {
    PutOrRefuse(text, position, "English", encoded, "Start Location(Freeroam)");
    return;
  }
  // The GUID is asked for only on this path, when a new block is really made; an existing block
  // keeps its own.
  const long briefingEnd = Find(text, "</Briefing>");
  if (briefingEnd == 0) return;
  std::string filled = vb::Replace(block, "aaaaaa", encoded, kText);
  filled = vb::Replace(filled, "bbbbbb", newGuid(), kText);
  // "</Briefing>" has 11 characters, so the block lands directly behind the tag.
  InsertAt(text, briefingEnd + 11, "\r\n" + filled);
}

// The author: its element's value when there is one, else a new element before the
// preload list that follows the authored language, or after the simulation time.
void PutAuthor(std::string& text, const std::string& author) {
  const std::string encoded = Encoded(author);
  const long at = Find(text, "<Author d");
  // The blank and the "d" keep this from matching AuthoredLanguage, which begins with the same
  // letters.
  if (at > 0) {
    int32_t position = static_cast<int32_t>(at - 10);
    PutDetail(text, position, "Author", encoded);
    return;
  }
  // Trimmed here because this path does not go through PutDetail, which trims by itself. The
  // element is inserted even when the author is empty.
  const std::string element = "<Author d:type=\"cDeltaString\">" + vb::Trim(encoded) + "</Author>";
  const long language = Find(text, "<AuthoredLanguage");
  if (language > 0) {
    const long blueprint = Find(text, "<RBlueprint", language);
    // Once the authored language is found, the simulation time is no longer tried: without a
    // blueprint list after it the text stays as it is.
    if (blueprint > 0) InsertAt(text, blueprint, element + "\r\n");
    return;
  }
  const long simulation = Find(text, "</SimulationTime>");
  // "</SimulationTime>" has 17 characters, so the element starts on a new line right after it.
  if (simulation > 0) InsertAt(text, simulation + 17, "\r\n" + element);
}

}  // namespace

// The base class gets a general text with the error number; the two names are kept apart so that
// Message can build the user's wording once the file is known.
MissingElement::MissingElement(const std::string& element, const std::string& box)
    : RuntimeError(errnum::kInvalidProcedureCall,
                   "The scenario's properties have no <" + element + "> element for the box \"" + box + "\"."),
      element_(element),
      box_(box) {}

std::string MissingElement::Message(const std::string& file) const {
  return "The scenario has not been saved: nothing was written.\r\n" + paths::DisplayText(file) + "\r\nhas no <" +
         element_ + "> element where the editor writes the box \"" + box_ + "\".";
}

// The first check that fails decides the message, so only one is shown at a time. The limits
// themselves pass: "2400", day 31 and month 12 are accepted, while "530" is refused for its
// length.
std::string CheckStartAndDate(const std::string& startTime, const std::string& day, const std::string& month) {
  if (startTime.size() != 4 || vb::Val(startTime) > 2400) return "The time must be in 24hour format, e.g. 0530";
  const double d = vb::Val(day);
  if (d < 1 || d > 31) return "Invalid Start Day, must be between 1 and 31.";
  const double m = vb::Val(month);
  if (m < 1 || m > 12) return "Invalid Start Month, must be between 1 and 12.";
  return {};
}

// Needs exactly four characters, as CheckStartAndDate demands: "530" would be read as 53 hours and
// 30 minutes. The width of 10 counts the point and four decimals, which leaves five digits for the
// seconds: "0005" gives "00300.0000".
std::string StartTimeSeconds(const std::string& hhmm) {
  const double hours = vb::Val(vb::Left(hhmm, 2));
  const double minutes = vb::Val(vb::Right(hhmm, 2));
  char text[64];
  std::snprintf(text, sizeof text, "%010.4f", hours * 3600 + minutes * 60);
  return text;
}

long StartTimeShift(const std::string& newSeconds, const std::string& loadedSeconds, bool allConsists) {
  // With no start time read at the opening there is nothing to move the others from.
  if (!allConsists || vb::Trim(loadedSeconds).empty() || cp1252::EqualsNoCase(newSeconds, loadedSeconds)) return 0;
  // An earlier start gives a negative shift: from "23400.0000" to "19800.0000" it is -3600.
  return static_cast<long>(vb::BankersRound(vb::Val(newSeconds) - vb::Val(loadedSeconds)));
}

std::string PropertiesForSave(const std::string& properties, const SaveBoxes& boxes,
                              const std::string& startLocationBlock, const std::function<std::string()>& newGuid) {
  std::string text = properties;
  // The three blocks are checked before anything is written, because PutName returns silently when
  // it finds no language elements and would not report a missing block.
  const long displayName = Find(text, "<DisplayName>");
  if (displayName == 0) throw MissingElement("DisplayName", "Display Name:");
  const long description = Find(text, "<Description>", displayName);
  if (description == 0) throw MissingElement("Description", "Description");
  if (Find(text, "<Briefing>", description) == 0) throw MissingElement("Briefing", "Briefing");
  // Each name goes in before the next is sought: the blocks follow one another.
  PutName(text, static_cast<int32_t>(displayName), Encoded(boxes.fields[0]));
  PutName(text, static_cast<int32_t>(Find(text, "<Description>", displayName)), Encoded(boxes.fields[1]));
  const long briefing = Find(text, "<Briefing>", Find(text, "<Description>", displayName));
  PutName(text, static_cast<int32_t>(briefing), Encoded(boxes.fields[2]));

  // Still valid after the briefing was written, since PutName changes only text behind this tag.
  // The elements below are sought from here on.
  int32_t position = static_cast<int32_t>(briefing);
  PutOrRefuse(text, position, "StartTime", StartTimeSeconds(boxes.fields[3]), "Start Time (24 hour)");
  struct Link {
    const char* tag;
    const char* box;
  };
  // The order must be that of the elements in the properties, because the position only moves
  // forward. Entry i takes box 4 + i, so Season is box 8 and Product box 10, and the entries from
  // index 5 on are encoded.
  const Link chain[] = {{"DurationMins", "Duration (mins)"}, {"StartDD", "Day Month Year"},
                        {"StartMM", "Day Month Year"},       {"StartYYYY", "Day Month Year"},
                        {"Season", "Season"},                {"Provider", "Weather Provider"},
                        {"Product", "Weather Product"}};
  // The weather's provider, product and blueprint are names a person typed: written as
  // XML text, as they were read.
  for (int i = 0; i < 7; ++i) {
    const std::string& box = boxes.fields[static_cast<size_t>(4 + i)];
    PutOrRefuse(text, position, chain[i].tag, i < 5 ? box : Encoded(box), chain[i].box);
  }
  // An empty box leaves the BlueprintID already in the text alone.
  if (!boxes.fields[11].empty())
    PutOrRefuse(text, position, "BlueprintID", Encoded(boxes.fields[11]), "Weather Blueprint");

  // The class decides what follows: free roam gets both start location and author, standard the
  // author alone, and other classes neither. Both are sought from the start of the text,
  // independent of `position`.
  const bool standard = cp1252::EqualsNoCase(boxes.scenarioClass, "eStandardScenarioClass");
  const bool freeRoam = cp1252::EqualsNoCase(boxes.scenarioClass, "eFreeRoamScenarioClass");
  if (freeRoam) PutStartLocation(text, boxes.startLocation, startLocationBlock, newGuid);
  if (standard || freeRoam) PutAuthor(text, boxes.author);
  return text;
}

std::string RebuildPreloadList(const std::string& properties, const std::vector<std::string>& swapped,
                               const std::string& entryTemplate, const std::function<std::string()>& newId) {
  static const std::string kOpen = "<RBlueprintSetPreLoad>", kClose = "</RBlueprintSetPreLoad>",
                           kEmpty = "<RBlueprintSetPreLoad/>";
  std::string head, tail;
  // The text is cut in two around the place for new entries: `head` ends just before the closing
  // tag and `tail` begins with it. The subtraction of 1 turns Find's count from 1 into an offset
  // from 0.
  if (const long open = Find(properties, kOpen); open > 0) {
    const long close = Find(properties, kClose, open);
    if (close == 0) return properties;
    head = properties.substr(0, static_cast<size_t>(close - 1));
    tail = properties.substr(static_cast<size_t>(close - 1));
  } else {
    const long empty = Find(properties, kEmpty);
    if (empty == 0) return properties;
    head = properties.substr(0, static_cast<size_t>(empty - 1)) + kOpen;
    tail = kClose + "\r\n" + properties.substr(static_cast<size_t>(empty - 1 + kEmpty.size()));
  }
  std::vector<std::string> sorted = swapped;
  // RemD2 compares neighbours only, so equal pairs must stand side by side before it runs.
  QuickSortStrings(sorted, 0, static_cast<long>(sorted.size()) - 1);
  std::vector<std::string> distinct;
  RemD2(sorted, distinct);
  std::string entries;
  for (const std::string& pair : distinct) {
    const size_t bar = pair.find('|');
    // One entry without a bar gives up the whole list, including the entries already built, so
    // that no partial list is returned.
    if (bar == std::string::npos) return properties;
    std::string entry = vb::Replace(entryTemplate, "xxxxxxxx", newId(), kText);
    // ReplaceApos changes its argument in place, so provider and product are each cut out into a
    // string of their own first. The cut is at the first bar; a later one stays in the product.
    entry = vb::Replace(entry, "aaaaaa", [&] {
      std::string provider = pair.substr(0, bar);
      ReplaceApos(provider);
      return provider;
    }(), kText);
    entry = vb::Replace(entry, "bbbbbb", [&] {
      std::string product = pair.substr(bar + 1);
      ReplaceApos(product);
      return product;
    }(), kText);
    entries += entry;
  }
  return head + entries + "\r\n" + tail;
}

bool SetDrivenConsist(std::string& xml, long consist) {
  if (consist < 0) return false;
  size_t start = std::string::npos;
  // Each search starts one past the last hit, so consist 2 is reached on the third hit.
  for (long i = 0, from = 0; i <= consist; ++i) {
    start = FindFrom(xml, "<cConsist d", static_cast<size_t>(from));
    if (start == std::string::npos) return false;
    from = static_cast<long>(start) + 1;
  }
  const size_t end = FindFrom(xml, "</cConsist>", start);
  // The search ends at the consist's closing tag, so that the driver of a later consist is not
  // taken for this one's.
  const size_t own = FindFrom(xml, "<PlayerDriver", start, end);
  if (own == std::string::npos) return false;
  std::string out;
  out.reserve(xml.size() + 16);
  size_t copied = 0;
  // Two searches run side by side and the nearer hit is handled first, so the text is copied in
  // order in a single pass. A finished search holds npos, the largest value, and so loses every
  // comparison with a real hit.
  size_t driver = FindFrom(xml, "<PlayerDriver"), controlled = FindFrom(xml, "<PlayerControlled");
  while (driver != std::string::npos || controlled != std::string::npos) {
    const bool isDriver = driver < controlled;
    const size_t at = isDriver ? driver : controlled;
    const std::string closeTag = isDriver ? "</PlayerDriver" : "</PlayerControlled";
    const size_t gt = xml.find('>', at);
    const size_t close = gt == std::string::npos ? gt : FindFrom(xml, closeTag, gt);
    if (close == std::string::npos) break;
    // Copies up to and including the start tag's ">", then writes the new digit; setting `copied`
    // to the closing tag leaves the old value out.
    out.append(xml, copied, gt + 1 - copied);
    out += at == own ? "1" : "0";
    copied = close;
    if (isDriver) driver = FindFrom(xml, "<PlayerDriver", close);
    else controlled = FindFrom(xml, "<PlayerControlled", close);
  }
  out.append(xml, copied, std::string::npos);
  // The caller's text is exchanged only here, after the new one is complete.
  xml.swap(out);
  return true;
}

WeatherChoice SplitWeatherBlueprint(const std::string& assetsFolder, const std::string& folder,
                                    const std::string& file) {
  WeatherChoice choice;
  if (file.empty()) {
    choice.problem = "Select the weather blueprint file first.";
    return choice;
  }
  const std::string prefix = assetsFolder + "\\";
  // The prefix ends in a backslash, so a sibling folder such as "AssetsOld" does not count as
  // lying under "Assets".
  const bool under = folder.size() > prefix.size() && cp1252::EqualsNoCase(folder.substr(0, prefix.size()), prefix);
  const std::string rest = under ? folder.substr(prefix.size()) : std::string();
  const size_t first = rest.find('\\');
  if (first == std::string::npos || first == 0 || first + 1 >= rest.size()) {
    choice.problem = "A weather blueprint lies in a product folder under\r\n" + paths::DisplayText(assetsFolder) +
                     "\r\n(its provider, then its product). This file does not:\r\n" +
                     (paths::InternalPath(folder) / file).Display();
    return choice;
  }
  // For "Prov\Prod\Weather" below the assets and the file "Rain.bin", the backslashes at 4 and 9
  // give provider "Prov", product "Prod" and blueprint "Weather\Rain.xml". Without a second
  // backslash the file lies in the product folder itself and its name alone is the blueprint.
  const size_t second = rest.find('\\', first + 1);
  choice.provider = rest.substr(0, first);
  choice.product = rest.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const std::string below = second == std::string::npos ? std::string() : rest.substr(second + 1);
  std::string name = file;
  if (name.size() >= 3 && name.compare(name.size() - 3, 3, "bin") == 0) name.replace(name.size() - 3, 3, "xml");
  choice.blueprintId = below.empty() ? name : below + "\\" + name;
  return choice;
}

}  // namespace scenarios
