/*
 * Turns a scenario's XML text into the fields and label rows a details view shows, and sets the
 * Timetabled values in such text. It works by text position instead of a parsed tree: a search
 * yields an offset, and later searches often start from it, so the order of reads decides what is
 * found. ListConsists cuts the text at the closing consist tags and gives each piece to its own
 * ConsistRows, which appends to one shared Listing. A missing element gives an empty or default
 * value, not an error.
 */
#include "scenarios/ScenarioDetails.h"

#include <cmath>

#include "foundation/ElementText.h"
#include "foundation/TimeText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/VbHelpers.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/TrackIndex.h"

namespace scenariodetails {

// The position is the ServiceClass number stored in the scenario, 0 to 10, so the order must not
// change.
const char* const ServiceClassNames[11] = {
    "Special",         "Light Engine",      "Express Passenger", "Stopping Passenger",
    "Hight-speed Freight", "Express Freight", "Standard Freight", "Low-speed Freight",
    "Other Freight",   "Empty Stock",       "International"};

constexpr size_t npos = std::string::npos;
using scenarios::FindFrom;

// Finds the next element from `from` on and returns its offsets and stored value. The tag is
// matched as a prefix, which allows attributes but also accepts longer names that begin the same
// way. If the opening tag, its bracket or the closing tag is missing, the default Element comes
// back, and callers test `at` against npos.
Element FindElement(std::string_view text, size_t from, std::string_view tag) {
  Element e;
  if (from == npos || from >= text.size()) return e;
  const size_t at = FindFrom(text, "<" + std::string(tag), from);
  if (at == npos) return e;
  const size_t gt = text.find('>', at);
  if (gt == npos) return e;
  const size_t close = FindFrom(text, "</" + std::string(tag), gt);
  if (close == npos) return e;
  e.at = at;
  e.close = close;
  e.value = elementtext::StoredSlice(text, gt + 1, close - gt - 1);
  return e;
}

std::string Shown(const std::string& value) { return XmlTextShown(value); }

std::string LocalisedNameAt(const std::string& text, size_t at, const std::string& language) {
  // The offset is passed on one higher, so position 0 goes in as 1.
  return XmlTextShown(scenarios::LocalisedName(text, static_cast<int32_t>(at + 1), language));
}

namespace {

Element Find(std::string_view text, size_t from, std::string_view tag) { return FindElement(text, from, tag); }
std::string ValueAfter(std::string_view text, size_t from, std::string_view tag) {
  return Shown(Find(text, from, tag).value);
}
std::string NameAt(const std::string& text, size_t at, const std::string& language) {
  return LocalisedNameAt(text, at, language);
}

// A tile coordinate: at least six digits, signed.
std::string TileText(const std::string& value) {
  const long long n = static_cast<long long>(std::nearbyint(vb::Val(value)));
  // The sign is written apart from the digits so that the padding counts digits alone: -12 gives
  // "-000012" and 0 gives "+000000".
  return n < 0 ? "-" + vb::ZeroPad(-n, 6) : "+" + vb::ZeroPad(n, 6);
}

// The three instruction texts of one step.
struct Texts {
  std::string triggered, untriggered, display;
};

// Lists the rows of one consist. It keeps references to its arguments, so it must not outlive
// them. The private steps share due_ and start_: List sets due_ before Times uses it, and Times
// sets start_ before Instructions computes departures from it.
class ConsistRows {
 public:
  ConsistRows(const std::string& c, const trackindex::TrackIndex& index, const std::string& language, Listing& out)
      : c_(c), index_(index), language_(language), out_(out) {}

  void List(bool includeLoose) {
    std::string destination = "Not Shown";
    // "Not Shown" remains just when there is no final destination at all; one without a display
    // name gives an empty text.
    if (const size_t f = FindFrom(c_, "FinalDestination"); f != npos) destination = ValueAfter(c_, f, "DisplayName");
    std::string picking;
    if (const size_t p = FindFrom(c_, "<PickingUp"); p != npos) picking = ValueAfter(c_, p, "PickingUp");
    bool player = false;
    if (const size_t p = FindFrom(c_, "<PlayerDriver"); p != npos)
      player = vb::Val(ValueAfter(c_, p, "PlayerDriver")) == 1;
    std::string name = "Loose Consist";
    if (const size_t p = FindFrom(c_, "<ServiceName>"); p != npos) name = NameAt(c_, p, language_);
    else if (!includeLoose) return;
    // Decided by the name, so a service that is itself called "Loose Consist", in any letter case,
    // is also listed without times and instructions.
    const bool loose = cp1252::EqualsNoCase(name, "Loose Consist");
    Add("Service Name", name, loose ? Look::Plain : Look::BoldRed);
    if (const size_t p = FindFrom(c_, "<ServiceClass"); p != npos) {
      const double value = std::nearbyint(vb::Val(ValueAfter(c_, p, "ServiceClass")));
      // The range check guards the array access; a number outside it adds no row.
      if (value >= 0 && value <= 10) Add("Service Class", ServiceClassNames[static_cast<int>(value)]);
    }
    Add("Final Destination", destination, Look::BoldBlue);
    Add("Picking Up ", picking == "1" ? "Yes" : "No");
    // The first ticked time in the consist; Times adds it to the start time to get the arrival.
    if (const size_t p = FindFrom(c_, "<TickedTime"); p != npos) due_ = ValueAfter(c_, p, "DueTime");
    std::string origin;
    if (const size_t p = FindFrom(c_, "<FrontFollower>"); p != npos)
      origin = index_.Lookup(ValueAfter(c_, p, "DevString"));
    // The tile position is the fallback when the index knows no origin. Without an X element the
    // origin stays empty and gets no row.
    if (origin.empty()) {
      if (const size_t x = FindFrom(c_, "<X>"); x != npos) {
        const size_t z = FindFrom(c_, "<Z>");
        origin = "On Track in tile " + TileText(ValueAfter(c_, x, "Distance")) +
                 TileText(z == npos ? std::string() : ValueAfter(c_, z, "Distance"));
      }
    }
    if (!origin.empty()) Add("Origin", origin);
    if (!loose) {
      Times();
      Instructions();
    }
    out_.services.push_back(name);
    // A later consist with a player driver overwrites an earlier one, so the last in the text
    // wins.
    if (player) out_.player = name;
  }

 private:
  void Add(std::string label, std::string value, Look look = Look::Plain) {
    out_.rows.push_back({std::move(label), std::move(value), look});
  }

  void Times() {
    if (const size_t i = FindFrom(c_, "InitialRV"); i != npos) {
      const Element start = Find(c_, i, "StartTime");
      if (start.at != npos) SecondsToHoursMinutes(Shown(start.value), start_);
    }
    // Both rows are added even when no start time was found, with empty values.
    Add("Start Time", start_);
    Add("Arrival Time ", start_.empty() ? std::string() : AddDueTime(start_, due_));
  }

  // Each text searched from `p` on its own.
  Texts ReadFrom(size_t p) const {
    Texts t;
    if (const size_t at = FindFrom(c_, "<TriggeredText>", p); at != npos) t.triggered = ValueAfter(c_, at, "English");
    if (const size_t at = FindFrom(c_, "<UntriggeredText>", p); at != npos)
      t.untriggered = ValueAfter(c_, at, "English");
    if (const size_t at = FindFrom(c_, "<DisplayText>", p); at != npos) t.display = ValueAfter(c_, at, "English");
    return t;
  }
  // Each text searched from where the one before was found; `p` ends at the last found.
  // `first` is where the triggered text's tag was found (npos: not found).
  Texts ReadChained(size_t from, size_t& p, size_t* first = nullptr) const {
    Texts t;
    if (first) *first = npos;
    // A text that is not found leaves `from` and `p` alone, so the next tag is searched from the
    // same place. A found one moves both, and the next text must then stand after it.
    const auto read = [&](const char* tag, std::string& text) {
      const size_t at = FindFrom(c_, tag, from);
      if (at == npos) return;
      text = ValueAfter(c_, at, "English");
      // Set once per call, by whichever of the three tags is found first; if that is not the
      // triggered text, the position cannot match a triggered tag in Instructions.
      if (first && *first == npos) *first = at;
      from = p = at;
    };
    read("<TriggeredText>", t.triggered);
    read("<UntriggeredText>", t.untriggered);
    read("<DisplayText>", t.display);
    return t;
  }
  // Empty texts add no row. The texts are cleared afterwards so that a later call with the same
  // variable does not list them again.
  void AddTexts(Texts& t) {
    if (!t.triggered.empty()) Add("Triggered Instructions", t.triggered);
    if (!t.untriggered.empty()) Add("Untriggered Instructions", t.untriggered);
    if (!t.display.empty()) Add("Drivers Instructions", t.display);
    t = {};
  }

  void Instructions() {
    size_t p = FindFrom(c_, "<DriverInstructionContainer");
    if (p == npos) return;
    Texts t = ReadFrom(p);
    AddTexts(t);
    const size_t activation = FindFrom(c_, "<ActivationLevel", p);
    if (activation == npos) return;
    // The first instruction's activation level stands before its texts: texts read
    // again from the same tags are not listed twice.
    size_t chained = npos;
    t = ReadChained(activation, p, &chained);
    // ReadChained may have moved `p`, so the first container is searched again from the start.
    // Equal positions mean both reads began at the same triggered text, and the second set is
    // dropped.
    if (chained != npos && chained == FindFrom(c_, "<TriggeredText>", FindFrom(c_, "<DriverInstructionContainer"))) t = {};
    AddTexts(t);
    for (;;) {
      // These texts stand before their target but are held in `t` until the location, pickup and
      // departure rows are in, so they are listed below them.
      if (const size_t pickUp = FindFrom(c_, "<cPickUpPassengers", p); pickUp != npos) t = ReadChained(pickUp, p);
      const size_t target = FindFrom(c_, "<cDriverInstructionTarget", p);
      if (target == npos) return;
      p = target;
      std::string location;
      if (const size_t at = FindFrom(c_, "<Localisation", p); at != npos) {
        p = at;
        location = ValueAfter(c_, at, "English");
      }
      Add("Location", location, Look::BoldBlue);
      const size_t picking = FindFrom(c_, "<PickingUp", p);
      Add("Picking Up Here",
          picking != npos && ValueAfter(c_, picking, "PickingUp") == "1" ? "Yes" : "No");
      // Without a pickup element `p` may still stand on this target, and another pass could find
      // it again, so the listing ends here.
      if (picking == npos) return;
      p = picking;
      if (const size_t ticked = FindFrom(c_, "<TickedTime", p); ticked != npos) {
        p = ticked;
        // Due times count from the service's start, so each departure is worked out from start_
        // and not from the stop before.
        Add("Departure Time ",
            start_.empty() ? std::string() : AddDueTime(start_, ValueAfter(c_, ticked, "DueTime")));
      }
      AddTexts(t);
      if (const size_t next = FindFrom(c_, "<ActivationLevel", p); next != npos) {
        t = ReadChained(next, p);
        AddTexts(t);
      }
      // Every pass moves past its target's pickup, so the next target lies further on.
    }
  }

  const std::string& c_;
  const trackindex::TrackIndex& index_;
  const std::string& language_;
  Listing& out_;
  std::string due_, start_;
};

}  // namespace

std::string ClockTime(const std::string& seconds) {
  const double s = vb::Val(seconds);
  const double hours = std::floor(s / 3600);
  // Minutes can round up to 60: 3599 seconds give 0 hours and 60 minutes. Adding both into a total
  // of 60 minutes before formatting turns that into one full hour.
  const double minutes = std::nearbyint(std::fmod(std::nearbyint(s), 3600.0) / 60);
  return HoursMinutesText(static_cast<int64_t>(hours * 60 + minutes));
}

// Adds a due time in seconds to a start written as hours and two minute digits: "0945" plus "1800"
// is 30 minutes, so 75 minutes become 15 with one hour carried, giving "1015". The sign of the due
// time is ignored. Hours do not wrap at midnight: "2350" plus 1200 seconds gives "2410".
std::string AddDueTime(const std::string& startHhmm, const std::string& dueSeconds) {
  const long long due = static_cast<long long>(std::nearbyint(std::nearbyint(std::fabs(vb::Val(dueSeconds))) / 60));
  // The last two characters are the minutes, so "945" splits into 9 and 45. A shorter text counts
  // as minutes alone.
  const size_t split = startHhmm.size() >= 2 ? startHhmm.size() - 2 : 0;
  long long hours = static_cast<long long>(vb::Val(startHhmm.substr(0, split))) + due / 60;
  long long minutes = static_cast<long long>(vb::Val(startHhmm.substr(split))) + due % 60;
  // One carry is enough, since two minute values of at most 59 add up to 118 at most.
  if (minutes > 59) {
    minutes -= 60;
    ++hours;
  }
  return vb::ZeroPad(hours, 2) + vb::ZeroPad(minutes, 2);
}

Properties ReadProperties(const std::string& text, const std::string& language) {
  Properties pr;
  // A cursor shared by both lambdas. It moves forward with each element found and stays put for a
  // missing one, so the reads below must keep the order of the elements in the text; one that
  // stands earlier than the cursor is not found.
  size_t p = 0;
  const auto name = [&](const char* tag, std::string& value) {
    const size_t at = FindFrom(text, tag, p);
    if (at == npos) return;
    p = at;
    value = NameAt(text, at, language);
  };
  name("<DisplayName>", pr.displayName);
  name("<Description>", pr.description);
  name("<Briefing>", pr.briefing);
  const auto detail = [&](const char* tag) {
    const Element e = Find(text, p, tag);
    if (e.at == npos) return std::string();
    p = e.close;
    return Shown(e.value);
  };
  const std::string start = detail("StartTime");
  pr.duration = detail("DurationMins");
  // Declarators in one statement are initialised from left to right, so day, month and year move
  // the cursor in that order.
  const std::string day = detail("StartDD"), month = detail("StartMM"), year = detail("StartYYYY");
  pr.season = detail("Season");
  const std::string provider = detail("Provider"), product = detail("Product"), blueprint = detail("BlueprintID");
  // A missing start time stays empty instead of being shown as midnight.
  if (!start.empty()) pr.startTime = ClockTime(start);
  pr.date = day + "/" + month + "/" + year;
  pr.weather = provider + "/" + product + "/" + blueprint;
  // Searched in the whole text, not from the cursor, and anywhere in it, not just as a tag.
  pr.timetable = FindFrom(text, "timetable") != npos;
  return pr;
}

Listing ListConsists(std::string_view xml, bool includeLoose, const trackindex::TrackIndex& index,
                     const std::string& language) {
  Listing out;
  size_t start = 0;
  // Each piece runs from the previous closing tag, or the start of the text, to the next one. Text
  // after the last closing tag is not listed.
  for (size_t hit = FindFrom(xml, "</cConsist>"); hit != npos; hit = FindFrom(xml, "</cConsist>", hit + 1)) {
    const std::string consist(elementtext::StoredSlice(xml, start, hit - start));
    start = hit;
    ConsistRows(consist, index, language, out).List(includeLoose);
  }
  return out;
}

// Sets the value of each filled-in Timetabled element to 1 and returns how many were written,
// those already 1 included. `copied` marks how far the input has been taken over into `out`, and
// `from` where the next search starts.
long SetTimetabled(std::string& xml) {
  std::string out;
  out.reserve(xml.size() + 64);
  size_t copied = 0, from = 0;
  long set = 0;
  for (;;) {
    const size_t at = FindFrom(xml, "<Timetabled", from);
    if (at == npos) break;
    const size_t gt = xml.find('>', at);
    if (gt == npos) break;
    from = gt + 1;
    // An empty element (<Timetabled/>) has no value to set; a value never holds "<".
    if (xml[gt - 1] == '/') continue;
    const size_t close = FindFrom(xml, "</Timetabled", gt);
    // The next opening bracket must be the closing tag itself; otherwise the element holds other
    // elements and is left alone.
    if (close == npos || xml.find('<', gt + 1) != close) continue;
    out.append(xml, copied, gt + 1 - copied);
    out += '1';
    // Continuing the copy at the closing tag drops the old value, whatever its length.
    copied = close;
    from = close + 1;
    ++set;
  }
  // With nothing set, the caller's text stays untouched and the partial copy is discarded.
  if (set == 0) return 0;
  out.append(xml, copied, npos);
  xml.swap(out);
  return set;
}

}  // namespace scenariodetails
