#pragma once
// What the scenario details window shows, without its widgets: the scenario's properties
// and one grid row list for all its consists (service, class, destination, origin, times
// and driver instructions), worked out from the converted scenario text, its properties
// text and the route's track index. All searches ignore letter case and stay inside the
// consist they read; a missing element leaves its value (or row) empty and the listing
// goes on.
#include <string>
#include <string_view>
#include <vector>

namespace trackindex {
class TrackIndex;
}

namespace scenariodetails {

// The names of a consist's service class, by the value stored (0 to 10).
extern const char* const ServiceClassNames[11];

struct Properties {
  std::string displayName, description, briefing;
  std::string startTime;  // hhmm
  std::string duration, date, season, weather;
  bool timetable = false;  // "timetable" stands anywhere in the properties
};
Properties ReadProperties(const std::string& propertiesText, const std::string& language);

enum class Look { Plain, BoldRed, BoldBlue };
struct Row {
  std::string label, value;
  Look look = Look::Plain;
  bool operator==(const Row&) const = default;
};
struct Listing {
  std::vector<Row> rows;
  std::vector<std::string> services;  // the service name of every consist listed
  std::string player;                 // the service the player drives (the last such)
};
// The rows of every consist of the scenario, in order; loose consists (no service
// name, or a service named "Loose Consist") only when `includeLoose`.
Listing ListConsists(std::string_view scenarioXml, bool includeLoose, const trackindex::TrackIndex& index,
                     const std::string& language);

// Seconds as hhmm: the whole hours, and the rest rounded to whole minutes (halves to
// the even neighbour), a full 60 minutes carried into the hours.
std::string ClockTime(const std::string& seconds);
// hhmm plus a due time in seconds (made positive, rounded to whole minutes, halves to
// even); hours are not wrapped at 24.
std::string AddDueTime(const std::string& startHhmm, const std::string& dueSeconds);

// Sets the value of every Timetabled element to "1"; the number set.
long SetTimetabled(std::string& scenarioXml);

// ---- the readers the details and the work order share ---------------------------------
// The element `tag` at or after the 0-based `from` ("<tag" also finds "<tagX", letter
// case aside): where its start tag begins, where its closing tag begins, and the text
// between (as stored). `at` is npos when there is none.
struct Element {
  size_t at = std::string::npos, close = std::string::npos;
  std::string value;
};
Element FindElement(std::string_view text, size_t from, std::string_view tag);
// A value as the reports show it: as XmlTextShown reads it, whatever its length (a short
// name holds letters and entities as much as a long one).
std::string Shown(const std::string& value);
// The localised name of the block at `at` in the user's language or the first of the
// fallbacks that is not empty, decoded.
std::string LocalisedNameAt(const std::string& text, size_t at, const std::string& language);

}  // namespace scenariodetails
