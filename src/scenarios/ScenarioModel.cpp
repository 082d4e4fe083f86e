/*
 * Turns a scenario's XML text into tables of consists and vehicles, reads the fields of its
 * properties, and prepares the vehicle list and tip texts shown from them. It works by text search
 * and not with a parser: FindFrom and FindBack give 0-based places, while GetDetail takes a
 * 1-based position, moves it as it reads and leaves 0 when nothing is found. ParseConsists cuts
 * the text at the consists' closing tags and hands each slice on, so a search cannot run into the
 * next consist. Read failures go to a sink, and the reading goes on with the field as it stands.
 */
#include "scenarios/ScenarioModel.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"

namespace scenarios {
namespace {

constexpr size_t npos = std::string::npos;

// A 1-based position for GetDetail of a 0-based search result (0: not found).
int32_t At(size_t found) { return found == npos ? 0 : static_cast<int32_t>(found + 1); }

std::string Decoded(const std::string& text) { return XmlTextShown(text); }

// True when the whole text (blanks aside) is a number; its value in `value`.
bool ReadsAsNumber(const std::string& text, double& value) {
  // `value` means something only when the result is true: blank text leaves it alone, and "1x"
  // sets it to 1 yet returns false.
  const std::string trimmed = vb::Trim(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  value = std::strtod(trimmed.c_str(), &end);
  return end && *end == '\0';
}

// Walks forward from one Name element to the next and, for each, searches backward for the nearest
// blueprint, flags and number, which stand before the name in a vehicle's text.
void ParseVehicles(const std::string& t, ConsistEntry& consist, const FailureSink& sink) {
  const size_t firstName = FindFrom(t, "<Name");
  if (firstName == npos) return;
  // The destination and the driver's start time are the consist's, the same on every
  // vehicle: the destination is read once, the start time again only when a vehicle's
  // entity starts past the one found.
  std::string destination = "Not Shown";
  if (const size_t final = FindFrom(t, "FinalDestination"); final != npos) {
    int32_t p = At(final);
    std::string name;
    GetDetail(t, p, "DisplayName", name, sink);
    destination = name;
  }
  size_t startOpen = npos;
  bool startSought = false;
  size_t startFrom = 0;
  std::string startTime;

  // Starts a little before the first name and is held at 1, the lowest valid position: a name at
  // position 5 would otherwise give -5.
  int32_t search = std::max<int32_t>(1, At(firstName) - 10);
  for (;;) {
    std::string name;
    int32_t p = search;
    GetDetail(t, p, "Name", name, sink);
    if (p == 0) break;
    // This place serves twice: the backward searches for this vehicle end here, and the search for
    // the next name starts here.
    const size_t vehicleAt = static_cast<size_t>(p) + 10;  // P: the end of the backward searches
    search = static_cast<int32_t>(vehicleAt);
    VehicleEntry v;
    v.name = name;
    // The closing bracket in the mark finds the outer BlueprintID, which has no attributes. The
    // three reads share one position, so they have to follow the order of the elements in the
    // text.
    int32_t q = At(FindBack(t, "<BlueprintID>", vehicleAt));
    GetDetail(t, q, "Provider", v.provider, sink);
    GetDetail(t, q, "Product", v.product, sink);
    GetDetail(t, q, "BlueprintID", v.blueprintId, sink);
    const struct {
      const char* mark;
      const char* tag;
      std::string* value;
    } nearest[] = {{"<Flipped", "Flipped", &v.flipped},
                   {"<uniquenumber", "UniqueNumber", &v.number},
                   {"<IsPreloaded", "IsPreloaded", &v.preloaded}};
    for (const auto& n : nearest) {
      const size_t at = FindBack(t, n.mark, vehicleAt);
      if (at == npos) continue;
      int32_t r = At(at);
      GetDetail(t, r, n.tag, *n.value, sink);
    }
    const size_t entity = FindBack(t, "<cOwnedEntity", vehicleAt);
    // The search back stops at the vehicle's own entity, so an empty InitialLevel of the vehicle
    // before does not count. Finding one marks this vehicle as "False", which TipFor shows as not
    // loadable.
    const size_t empty = FindBack(t, "<InitialLevel/>", vehicleAt, entity == npos ? 0 : entity + 1);
    v.loaded = empty != npos ? "False" : "True";
    const size_t from = entity == npos ? 0 : entity;
    // The first StartTime after startFrom is also the first one after any later place up to where
    // it was found. Sought from 100 and found at 900, it serves an entity at 500, while one at
    // 1200 needs a new search. When none was found, later places have none either.
    const bool known = startSought && from >= startFrom && (startOpen == npos || from <= startOpen);
    if (!known) {
      startSought = true;
      startFrom = from;
      startOpen = FindFrom(t, "<StartTime", from);
      // Cleared so that a vehicle with no StartTime after it does not inherit the time of the one
      // before.
      startTime.clear();
      if (startOpen != npos) {
        int32_t r = At(startOpen);
        GetDetail(t, r, "StartTime", startTime, sink);
      }
    }
    v.startTime = FourDigitTime(startTime);
    v.destination = destination;
    consist.vehicles.push_back(std::move(v));
  }
}

// Reads the consist's own values and then its vehicles. `driven` is set only when PlayerDriver
// reads as the number 1; for other values playerDriver stays as it was created.
ConsistEntry ParseConsist(const std::string& t, const std::string& language, const FailureSink& sink,
                          bool& driven) {
  ConsistEntry c;
  driven = false;
  if (const size_t player = FindFrom(t, "<PlayerDriver"); player != npos) {
    int32_t p = At(player);
    std::string value;
    GetDetail(t, p, "PlayerDriver", value, sink);
    double number = 0;
    if (ReadsAsNumber(value, number) && number == 1) {
      c.playerDriver = value;
      driven = true;
    }
  }
  const size_t service = FindFrom(t, "<ServiceName>");
  // A consist counts as loose when it has no ServiceName element, not when the name is empty.
  if (service == npos) {
    c.storedName = "Loose Consist";
  } else {
    c.storedName = LocalisedName(t, At(service), language);
    if (const size_t dir = FindBack(t, "<_dir", service); dir != npos) {
      int32_t p = At(dir);
      GetDetail(t, p, "_dir", c.dir, sink);
    }
  }
  for (const auto& [mark, tag, value] : {std::tuple{"<DriverEngineIndex", "DriverEngineIndex", &c.driverEngineIndex},
                                         std::tuple{"<ServiceClass", "ServiceClass", &c.serviceClass}}) {
    const size_t at = FindFrom(t, mark);
    if (at == npos) continue;
    int32_t p = At(at);
    GetDetail(t, p, tag, *value, sink);
  }
  if (const size_t final = FindFrom(t, "<FinalDestination>"); final != npos) {
    const size_t end = FindFrom(t, "</FinalDestination>", final);
    // The distance runs from the start of the opening tag to the start of the closing one, so it
    // includes the tag's own 18 characters: 232 characters of content make 250 and change nothing,
    // 233 make the consist red.
    if (end != npos && end - final > 250) c.colour = kRed;
  }
  // The stored name is kept beside the decoded one, so both the text as written and the text to
  // show are at hand.
  c.displayName = Decoded(c.storedName);
  ParseVehicles(t, c, sink);
  return c;
}

}  // namespace

// Failures are compared by number and message. The sizes are compared first, which keeps the loop
// inside both lists, and the message is made a string so that texts and not pointers are compared.
bool ScenarioTables::operator==(const ScenarioTables& other) const {
  if (consistEnds != other.consistEnds || consists != other.consists || drivenConsist != other.drivenConsist ||
      failures.size() != other.failures.size())
    return false;
  for (size_t i = 0; i < failures.size(); ++i)
    if (failures[i].Number() != other.failures[i].Number() ||
        std::string(failures[i].what()) != other.failures[i].what())
      return false;
  return true;
}

// Returns a shared empty entry for places outside the tables, so callers need no check of their
// own. Otherwise the reference points into `consists` and lasts only until that list changes.
const VehicleEntry& ScenarioTables::Vehicle(long consist, long slot) const {
  static const VehicleEntry empty;
  if (consist < 0 || consist >= static_cast<long>(consists.size())) return empty;
  const std::vector<VehicleEntry>& vehicles = consists[static_cast<size_t>(consist)].vehicles;
  if (slot < 0 || slot >= static_cast<long>(vehicles.size())) return empty;
  return vehicles[static_cast<size_t>(slot)];
}

// consistEnds holds 1-based positions with a leading 1, so entries c and c + 1 bound consist c.
// Closing tags at 0-based 500 and 1200 give 1, 501 and 1201: the first slice covers 0 to 499, and
// the second starts at 500 with the previous closing tag. Text after the last closing tag belongs
// to no consist.
ScenarioTables ParseConsists(const std::string& xml, const std::string& language, const std::atomic<bool>* stop) {
  ScenarioTables tables;
  const FailureSink sink = [&tables](const RuntimeError& e) { tables.failures.push_back(e); };
  tables.consistEnds.push_back(1);
  for (size_t at = FindFrom(xml, "</cConsist>"); at != npos; at = FindFrom(xml, "</cConsist>", at + 1))
    tables.consistEnds.push_back(static_cast<long>(at + 1));
  const size_t count = tables.consistEnds.size() - 1;
  tables.consists.reserve(count);
  for (size_t c = 0; c < count; ++c) {
    // After a stop, `consists` is shorter than the ends promise, so code that walks consistEnds
    // must not assume an entry for each.
    if (stop && *stop) break;
    const size_t from = static_cast<size_t>(tables.consistEnds[c] - 1);
    const size_t to = static_cast<size_t>(tables.consistEnds[c + 1] - 1);
    bool driven = false;
    tables.consists.push_back(ParseConsist(elementtext::StoredSlice(xml, from, to - from), language, sink, driven));
    // When several consists are driven by the player, the last one stays.
    if (driven) tables.drivenConsist = static_cast<long>(c);
  }
  return tables;
}

// The result is the class's place in this list, so reordering the names changes what callers
// receive. The template class is not in it and gives -1.
int ClassOption(const std::string& scenarioClass) {
  static const char* const kClasses[] = {"eStandardScenarioClass", "eFreeRoamScenarioClass", "eCareerScenarioClass",
                                         "eTutorialScenarioClass", "eTimetableScenarioClass"};
  for (int i = 0; i < 5; ++i)
    if (cp1252::EqualsNoCase(scenarioClass, kClasses[i])) return i;
  return -1;
}

namespace {
// True when the whole text, blanks around it aside, is one decimal number.
bool IsPlainNumber(const std::string& text) {
  const std::string trimmed = vb::Trim(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  // Comparing with the full length also turns down text with a null character inside, and isfinite
  // turns down "inf", "nan" and numbers too large for a double, such as "1e999".
  return end == trimmed.c_str() + trimmed.size() && std::isfinite(value);
}
}  // namespace

// One position `p` moves through the text, so the reads have to stay in the order of the elements.
// Fields 0 to 2 are the three texts, 3 the start time, 4 to 10 the values from duration to weather
// product, and 11 the weather blueprint.
ScenarioDetails ReadDetails(const std::string& text, const std::string& language, const std::string& simulatorPath,
                            const std::function<bool(const std::string&)>& folderExists,
                            const FailureSink& report) {
  ScenarioDetails d;
  // A block that is missing leaves its field empty; the next search then starts from
  // the beginning of the text.
  int32_t p = 0;
  const char* const blocks[] = {"<DisplayName>", "<Description>", "<Briefing>"};
  for (int i = 0; i < 3; ++i) {
    p = At(FindFrom(text, blocks[i], p > 0 ? static_cast<size_t>(p - 1) : 0));
    if (p > 0) d.fields[static_cast<size_t>(i)] = Decoded(LocalisedName(text, p, language));
  }
  p = At(FindFrom(text, "<ScenarioClass", p > 0 ? static_cast<size_t>(p - 1) : 0));
  GetDetail(text, p, "ScenarioClass", d.scenarioClass, report);
  // A template scenario keeps its three texts and has nothing further read.
  if (cp1252::EqualsNoCase(d.scenarioClass, "eTemplateScenarioClass")) {
    d.quickDrive = true;
    return d;
  }
  GetDetail(text, p, "StartTime", d.startTime, report);
  // A start time that could not be read is shown empty, never as midnight: the save then
  // asks for one rather than writing 0.
  if (p > 0 && IsPlainNumber(d.startTime)) d.fields[3] = FourDigitTime(d.startTime);
  const char* const values[] = {"DurationMins", "StartDD", "StartMM", "StartYYYY", "Season", "Provider", "Product"};
  for (int i = 0; i < 7; ++i) GetDetail(text, p, values[i], d.fields[static_cast<size_t>(4 + i)], report);
  // The weather's provider and product name folders: shown, and looked for, as a person
  // reads them ("O'Neil", not "O&apos;Neil").
  d.fields[9] = Decoded(d.fields[9]);
  d.fields[10] = Decoded(d.fields[10]);
  const paths::InternalPath product = paths::InternalPath(simulatorPath) / "Assets" / d.fields[9] / d.fields[10];
  d.weatherSubFolder = "\\Weather";
  // Two layouts are tried in turn. If neither folder exists, the second one is reported as
  // missing, and the weather folder and blueprint stay empty.
  if (!folderExists((product / d.weatherSubFolder).Text())) {
    d.weatherSubFolder = "\\Environment\\Weather";
    if (!folderExists((product / d.weatherSubFolder).Text())) d.missingWeatherPath = (product / d.weatherSubFolder).Text();
  }
  if (d.missingWeatherPath.empty()) {
    d.weatherFolder = (product / d.weatherSubFolder).Text();
    GetDetail(text, p, "BlueprintID", d.fields[11], report);
    d.fields[11] = Decoded(d.fields[11]);
  }
  const bool standard = cp1252::EqualsNoCase(d.scenarioClass, "eStandardScenarioClass");
  const bool freeRoam = cp1252::EqualsNoCase(d.scenarioClass, "eFreeRoamScenarioClass");
  if (freeRoam) {
    d.showStartLocation = true;
    if (const size_t start = FindFrom(text, "<StartLocation>"); start != npos) {
      int32_t q = At(start);
      std::string english;
      GetDetail(text, q, "English", english, report);
      d.startLocation = Decoded(english);
    }
  }
  if (standard || freeRoam) {
    d.showAuthor = true;
    // The "d" after the blank picks the start tag that carries an attribute beginning with it, not
    // a plain Author tag. The read then starts ten characters earlier, held at 1.
    if (const size_t author = FindFrom(text, "<Author d"); author != npos) {
      int32_t q = std::max<int32_t>(1, At(author) - 10);
      GetDetail(text, q, "Author", d.author, report);
    }
  }
  return d;
}

std::string BlueprintFile(const std::string& simulatorPath, const VehicleEntry& vehicle, Names names) {
  const auto name = [names](const std::string& value) {
    return names == Names::Shown ? XmlTextShown(value) : value;
  };
  std::string path = (paths::InternalPath(simulatorPath) / "Assets" / name(vehicle.provider) / name(vehicle.product) /
                      name(vehicle.blueprintId))
                         .Text();
  // Swaps the last three characters, so "loco.xml" becomes "loco.bin"; a blueprint id has to end
  // in a three-letter extension for this to work.
  if (path.size() >= 3) path.replace(path.size() - 3, 3, "bin");
  return path;
}

// Vehicles without a name are skipped, but each item keeps its slot in the consist: with slot 1
// nameless, the items carry 0 and 2. Use that number, not the item's place in the list, to get
// back to the vehicle.
VehicleList ListVehicles(const ConsistEntry& consist, const std::string& simulatorPath,
                         const std::function<bool(const std::string&)>& fileExists, std::string& reportText) {
  VehicleList list;
  const long listed = std::min<long>(kListedSlots, static_cast<long>(consist.vehicles.size()));
  for (long j = 0; j < listed; ++j) {
    const VehicleEntry& v = consist.vehicles[static_cast<size_t>(j)];
    if (v.name.empty()) continue;
    // The path is tried as stored and then decoded, because a folder may be named either way:
    // "O&apos;Neil" first, then "O'Neil". A missing file is reported under its decoded path.
    std::string path = BlueprintFile(simulatorPath, v, Names::Written);
    bool found = fileExists(path);
    if (!found) {
      path = BlueprintFile(simulatorPath, v, Names::Shown);
      found = fileExists(path);
    }
    if (!found) {
      // The heading goes in only while the report is empty, so a caller may pass the same text for
      // several consists and get it once.
      if (reportText.empty()) reportText = "Missing items:-\r\n\r\n";
      reportText += paths::DisplayText(path) + "\r\n";
      list.anyMissing = true;
    }
    list.items.push_back({Decoded(v.name), !found, j});
  }
  if (consist.driverEngineIndex != "-1") list.driverLabel = "Driven Loco Index " + consist.driverEngineIndex;
  return list;
}

// The place in this list is the stored ServiceClass number, so the order is fixed.
const char* const kServiceClasses[11] = {"Special",          "Light Engine",       "Express Passenger",
                                         "Stopping Passenger", "High-Speed Freight", "Express Freight",
                                         "Stopping Freight", "Low-Speed Freight",  "Other Freight",
                                         "Empty Stock",      "International"};

TipFields TipFor(const ConsistEntry& consist, const VehicleEntry& v, const FailureSink& report) {
  TipFields tip;
  tip.label1 = v.provider + "\\" + v.product + "\\" + v.blueprintId;
  tip.label2 = cp1252::EqualsNoCase(v.loaded, "False") ? "Loadable = False" : "Loadable = True";
  if (cp1252::EqualsNoCase(v.preloaded, "eFalse")) tip.label3 = "Loaded = False";
  else if (cp1252::EqualsNoCase(v.preloaded, "eTrue")) tip.label3 = "Loaded = True";
  double flipped = 0;
  // Read as a number, so "1.0" counts as reversed just like "1". Text that is no number is
  // reported and leaves label4 unset.
  if (ReadsAsNumber(v.flipped, flipped)) tip.label4 = flipped == 1 ? "Orientation = Reversed" : "Orientation = Forward";
  else report(RuntimeError(errnum::kTypeMismatch));
  tip.label5 = "Consist Dir. = " + consist.dir;
  tip.text1 = v.startTime;
  tip.label7 = v.destination;
  tip.label9 = Decoded(v.name);
  tip.text2 = v.number;
  // Rounded before the range check, halves to even: "10.5" becomes 10 and passes, "10.6" becomes
  // 11 and is reported. An empty class reads as 0, the first name in kServiceClasses.
  const double index = vb::BankersRound(vb::Val(consist.serviceClass));
  if (index >= 0 && index <= 10) tip.serviceClass = static_cast<int>(index);
  else report(RuntimeError(errnum::kInvalidPropertyValue));
  return tip;
}

}  // namespace scenarios
