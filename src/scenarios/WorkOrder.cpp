/*
 * Writes a scenario's work order by reading its XML once from front to back. Builder first refuses
 * free-roam scenarios, then appends the header from the properties text, cuts the player's consist
 * out of the scenario and walks through its instructions. A position is handed by reference from
 * one reader to the next, and each leaves it at what it found, so the order of the calls has to
 * follow the order of the elements. All text gathers in out_, which reaches the report only when
 * the build succeeds.
 */
#include "scenarios/WorkOrder.h"

#include <algorithm>

#include "foundation/ElementText.h"
#include "platform/Cp1252.h"
#include "scenarios/ScenarioDetails.h"
#include "scenarios/ScenarioText.h"

namespace workorder {
namespace {

constexpr size_t npos = std::string::npos;
constexpr const char* kCrLf = "\r\n";
using scenarios::FindBack;
using scenarios::FindFrom;

// The tag reader: the value of `tag` at or after `position`, which moves to its closing
// tag. Nothing found: an empty value, and the position stays.
std::string Detail(std::string_view text, size_t& position, std::string_view tag, bool* found = nullptr) {
  // This is the FindElement of scenariodetails, not the one in XmlElements: the position comes
  // before the tag, and the result carries at, close and value.
  const scenariodetails::Element e = scenariodetails::FindElement(text, position, tag);
  if (found) *found = e.at != npos;
  if (e.at == npos) return {};
  position = e.close;
  return scenariodetails::Shown(e.value);
}

// Made for a single Build, which moves the finished text out. It keeps only a reference to the
// inputs, so they have to outlive it. Without network properties names_ stays empty and locations
// appear as stored.
class Builder {
 public:
  explicit Builder(const Inputs& in) : in_(in) {
    if (!in.networkProperties.empty()) names_ = ReadNetworkNames(in.networkProperties);
  }

  Report Build() {
    Report report;
    size_t p = 0;
    if (cp1252::EqualsNoCase(Detail(in_.properties, p, "ScenarioClass"), "eFreeRoamScenarioClass")) {
      report.refusal = Refusal::FreeRoam;
      return report;
    }
    Header();
    // The header has already been appended at this point, but a refusal returns a report whose
    // text is still empty.
    if (!PlayerService()) {
      report.refusal = Refusal::NoWagonNumbers;
      return report;
    }
    report.text = std::move(out_);
    return report;
  }

 private:
  void Header() {
    const std::string& t = in_.properties;
    size_t p = 0;
    // Moves p to the tag it finds and leaves it alone when there is none, so one missing name does
    // not stop the later ones from being found. An element standing before the last one found is
    // not seen.
    const auto name = [&](const char* tag) {
      const size_t at = FindFrom(t, tag, p);
      if (at == npos) return std::string();
      p = at;
      return scenariodetails::LocalisedNameAt(t, at, in_.language);
    };
    const std::string scenario = name("<DisplayName>");
    out_ += "Route:- " + in_.routeName + kCrLf + kCrLf + "Scenario:- " + scenario + kCrLf + kCrLf;
    const std::string description = name("<Description>");
    out_ += "Description: " + description + kCrLf + kCrLf;
    const std::string briefing = name("<Briefing>");
    out_ += std::string(kCrLf) + "Briefing:" + kCrLf + briefing + kCrLf + kCrLf;
    bool found = false;
    const std::string start = Detail(t, p, "StartTime", &found);
    // The flag keeps ClockTime from being given the empty text of a missing StartTime.
    out_ += "Start Time: " + (found ? scenariodetails::ClockTime(start) : std::string()) + kCrLf;
    out_ += "Duration: " + Detail(t, p, "DurationMins") + kCrLf;
    out_ += "Season: " + Detail(t, p, "Season") + kCrLf + kCrLf;
  }

  // Looks the location up by its display name and gives the English one. When several pairs share
  // a display name the first wins.
  std::string Mapped(const std::string& location) const {
    for (const auto& [english, display] : names_)
      if (cp1252::EqualsNoCase(display, location)) return english;
    return location;
  }

  // Appends the wagon numbers of the list at `from`; false when there is none.
  bool WagonList(size_t& q) {
    // Both tags are found before anything is written, so a false answer leaves the text and q as
    // they were.
    const size_t list = FindFrom(c_, "<RailVehicleNumber>", q);
    if (list == npos) return false;
    const size_t end = FindFrom(c_, "</RailVehicleNumber>", list);
    if (end == npos) return false;
    out_ += std::string("Wagon Numbers:- ") + kCrLf;
    Entries(list, end);
    q = end;
    return true;
  }
  // The "<e" values from `from` up to `end`, on one line.
  void Entries(size_t from, size_t end) {
    for (size_t q = from;;) {
      const scenariodetails::Element e = scenariodetails::FindElement(c_, q, "e");
      // A value that closes behind the end belongs to something after this list, so it ends the
      // loop. The line break is written even when the list had no values.
      if (e.at == npos || e.close > end) break;
      out_ += "     " + scenariodetails::Shown(e.value) + "  ";
      q = e.close;
    }
    out_ += std::string(kCrLf) + kCrLf;
  }
  // Goes to the tag first and then takes the next English value from there. When the tag is there
  // but no English value follows, found is false and q stays on the tag.
  std::string English(size_t& q, const char* tag, bool& found) {
    const size_t at = FindFrom(c_, tag, q);
    found = at != npos;
    if (!found) return {};
    q = at;
    return Detail(c_, q, "English", &found);
  }

  bool PlayerService() {
    const std::string& xml = in_.scenarioXml;
    const size_t driver = FindFrom(xml, "<PlayerDriver d:type=\"bool\">1</PlayerDriver>");
    if (driver == npos) return false;
    // The driver mark stands inside its consist, so the consist's start is searched backwards from
    // it.
    const size_t start = FindBack(xml, "<cConsist d:id", driver + 1);
    if (start == npos) return false;
    const size_t end = FindFrom(xml, "</cConsist>", start);
    c_ = elementtext::StoredSlice(xml, start, end == npos ? npos : end - start);
    size_t q = FindFrom(c_, "<DeltaTarget>");
    if (q == npos) return false;
    std::string destination;
    size_t p = 0;
    // The final destination is the nearest one before the first DeltaTarget. Its name is kept
    // aside and written after the instructions.
    if (const size_t final = FindBack(c_, "<FinalDestination>", q); final != npos) {
      p = final;
      destination = Mapped(Detail(c_, p, "DisplayName"));
    }
    // Goes back from the first DeltaTarget to the final destination, or to the start of the
    // consist without one, because the service name and the initial stock are searched from there.
    q = p;
    if (const size_t service = FindFrom(c_, "<ServiceName>", q); service != npos) {
      q = service;
      out_ += "Service: " + Detail(c_, q, "English") + kCrLf + kCrLf;
    } else {
      out_ += std::string("Service: ") + kCrLf + kCrLf;
    }
    if (const size_t initial = FindFrom(c_, "<InitialRV>", q); initial != npos) {
      const size_t end = FindFrom(c_, "</InitialRV>", initial);
      if (end != npos) {
        out_ += std::string("Initial Rolling Stock:-") + kCrLf;
        Entries(initial, end);
        q = end;
      }
    }
    bool found = false;
    // The first instruction's text is written here, and q is left behind its start, so Walk begins
    // with what follows and does not write it twice.
    out_ += "Instruction: " + English(q, "<DisplayText>", found) + kCrLf + kCrLf;
    Walk(q);
    if (!destination.empty()) out_ += std::string(kCrLf) + "Final Destination: " + destination + kCrLf + kCrLf;
    return true;
  }

  // A target of an instruction met by itself, at `q`.
  bool Target(size_t& q) {
    bool found = false;
    const std::string location = Mapped(Detail(c_, q, "DisplayName", &found));
    if (!found) return false;
    out_ += "At Location: " + location + kCrLf;
    const std::string operation = Detail(c_, q, "Operation", &found);
    if (!found) return false;
    out_ += "Operation: " + OperationWording(operation, false) + kCrLf;
    const size_t targetEnd = FindFrom(c_, "</DeltaTarget>", q);
    // An empty list means there are no wagons to name, so the target is finished and the walk goes
    // on. Searching only up to the target's end keeps the empty list of a later target from
    // counting for this one.
    const size_t empty = FindFrom(c_, "<RailVehicleNumber/>", q, targetEnd);
    if (empty != npos) return true;
    if (!WagonList(q)) return false;
    // The triggered text is not read here: it is whatever Walk last took from a consist operation
    // or a stop.
    out_ += triggered_.empty() ? std::string(kCrLf) + kCrLf
                               : std::string(kCrLf) + "Instruction: " + triggered_ + kCrLf + kCrLf;
    return true;
  }

  // Handles whichever of the four instruction kinds comes next until none is left. An expected
  // element that is missing ends the walk early, but the lines written so far stay and
  // PlayerService still adds the final destination.
  void Walk(size_t q) {
    for (;;) {
      const size_t kinds[] = {FindFrom(c_, "<cTriggerInstruction", q), FindFrom(c_, "<cConsistOperations", q),
                              FindFrom(c_, "<cDriverInstructionTarget", q), FindFrom(c_, "<cStopAtDestinations", q)};
      // npos is the largest size_t, so a kind that no longer occurs cannot win while another
      // remains. With positions npos, 900, 400 and npos the third is nearest, giving index 2 and
      // so case 2. The order of the array and the case numbers have to stay in step.
      const size_t* first = std::min_element(std::begin(kinds), std::end(kinds));
      if (*first == npos) return;
      const size_t before = q;
      q = *first;
      bool found = false;
      switch (first - std::begin(kinds)) {
        case 0: {
          const std::string text = English(q, "<DisplayText>", found);
          if (!found) return;
          out_ += "Instruction: " + text + kCrLf + kCrLf;
          // Jumping to the closing tag passes over everything else nested in this instruction.
          q = FindFrom(c_, "</cTriggerInstruction>", q);
          if (q == npos) return;
          break;
        }
        case 1: {
          triggered_ = English(q, "<TriggeredText>", found);
          if (!found) return;
          const std::string display = English(q, "<DisplayText>", found);
          if (!found) return;
          if (!display.empty()) out_ += "Instruction: " + display + kCrLf + kCrLf;
          q = FindFrom(c_, "<DeltaTarget>", q);
          if (q == npos) return;
          const std::string location = Mapped(Detail(c_, q, "DisplayName", &found));
          if (!found) return;
          out_ += "At Location: " + location + kCrLf;
          const std::string operation = Detail(c_, q, "Operation", &found);
          if (!found) return;
          out_ += "Operation: " + OperationWording(operation, true) + kCrLf;
          // This leaves q at the end of the operation's first wagon list, so that target is not
          // met again; further targets behind it are handled by case 2.
          if (!WagonList(q)) return;
          if (!triggered_.empty()) out_ += std::string(kCrLf) + "Instruction: " + triggered_ + kCrLf + kCrLf;
          break;
        }
        case 2:
          if (!Target(q)) return;
          break;
        default: {
          triggered_ = English(q, "<TriggeredText>", found);
          if (!found) return;
          // For a stop the display text serves as the location and is looked up like one.
          const std::string location = Mapped(English(q, "<DisplayText>", found));
          if (!found) return;
          if (!location.empty()) out_ += "At Location: " + location + kCrLf;
          if (!triggered_.empty()) out_ += std::string(kCrLf) + "Instruction: " + triggered_ + kCrLf + kCrLf;
          // Stops on the DeltaTarget tag itself, so that a driver instruction target behind it is
          // picked up by the next pass.
          q = FindFrom(c_, "<DeltaTarget>", q);
          if (q == npos) return;
          break;
        }
      }
      if (q <= before) return;  // every pass moves on
    }
  }

  const Inputs& in_;
  std::vector<std::pair<std::string, std::string>> names_;
  std::string c_;          // the player's consist
  std::string triggered_;  // the triggered text last read
  std::string out_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadNetworkNames(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t from = 0;
  for (;;) {
    const size_t english = FindFrom(text, "<English", from);
    if (english == npos) break;
    size_t p = english;
    const std::string name = Detail(text, p, "English");
    const size_t display = FindFrom(text, "<DisplayName", english + 1);
    if (display == npos) break;
    p = display;
    pairs.emplace_back(name, Detail(text, p, "DisplayName"));
    // Going on from the display name, which lies behind the English one, ensures progress. Of two
    // English names in a row before one display name, only the first makes a pair.
    from = display;
  }
  return pairs;
}

std::string OperationWording(const std::string& stored, bool consistOperation) {
  if (cp1252::EqualsNoCase(stored, "AddToBack")) return "Couple to back of train";
  if (cp1252::EqualsNoCase(stored, "AddToFront")) return "Couple to Front of train";
  // On a target of its own this operation keeps its stored word, as does any operation not listed
  // here.
  if (consistOperation && cp1252::EqualsNoCase(stored, "DropOffRailVehicle")) return "Drop off wagon(s)";
  return stored;
}

Report BuildWorkOrder(const Inputs& inputs) { return Builder(inputs).Build(); }

}  // namespace workorder
