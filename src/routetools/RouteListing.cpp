/*
 * Turns the text of route and scenario property files into names, classes and fixed-width rows.
 * Elements are found by plain text search with 1-based positions, where 0 means not found, and not
 * by an XML parser. The name and class lookups return an unfilled result when their element is
 * missing, so callers test its flags instead of catching errors. The row functions count letters
 * rather than bytes, because a letter held as an escape takes several bytes but one column.
 */
#include "routetools/RouteListing.h"

#include <algorithm>

#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Letters.h"
#include "platform/Like.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "routetools/RouteText.h"


namespace routelisting {
namespace {

// The value of the element `<language` found at `p`: the text between the last ">"
// before its closing tag and that tag; false when the closing tag is missing.
bool ValueAt(const std::string& text, long p, const std::string& language, std::string& value, vb::Compare mode) {
  const long close = vb::InStr(p, text, "</" + language, mode);
  if (close == 0) return false;
  // For "<English>Hi</English>" the closing tag is at 12 and the last ">" before it at 9, so the
  // slice starts at offset 9 and is 12 - 9 - 1 = 2 long.
  const long end = close > 1 ? vb::InStrRev(text, ">", close - 1) : 0;
  value = end == 0 ? std::string() : elementtext::StoredSlice(text, static_cast<size_t>(end), close - end - 1);
  return true;
}

}  // namespace

// Tries the user's language from the anchor first, then the fixed fallbacks from the end of the
// DevString, whichever anchor was asked for. Without a complete DevString the result stays empty
// and `hasDevString` false.
LocalisedName FindLocalisedName(const std::string& text, const std::string& language, NameAnchor anchor,
                                Case letterCase, Decode decode) {
  const vb::Compare mode = letterCase == Case::Ignore ? vb::Compare::Text : vb::Compare::Binary;
  LocalisedName result;
  const long d = vb::InStr(1, text, "<DevString", mode);
  if (d == 0) return result;
  const long e = vb::InStr(d, text, "</DevString", mode);
  if (e == 0) return result;  // an identifier without its end names nothing
  result.hasDevString = true;
  {
    const long start = vb::InStrRev(text, ">", e - 1);
    if (start > 0) result.devString = elementtext::StoredSlice(text, static_cast<size_t>(start), e - start - 1);
  }

  // Stays 0 when the anchor's tag is missing; the user's language is then skipped and the
  // fallbacks decide.
  long from = 0;
  switch (anchor) {
    case NameAnchor::DevStringEnd: from = e; break;
    case NameAnchor::DisplayNameAfterDevString: from = vb::InStr(e, text, "<DisplayName", mode); break;
    case NameAnchor::FirstDisplayNameTag: from = vb::InStr(1, text, "<DisplayName>", mode); break;
  }
  std::string name;
  if (from > 0 && !language.empty()) {
    const long p = vb::InStr(from, text, "<" + language, mode);
    if (p > 0) ValueAt(text, p, language, name, mode);
    // An element that is present but empty does not count, so the fallbacks still get their turn.
    result.fromUserLanguage = !name.empty();
  }
  long start = e;
  for (const char* fallback : {"English", "French", "Italian", "German", "Spanish"}) {
    if (!name.empty()) break;
    const long p = vb::InStr(start, text, std::string("<") + fallback, mode);
    if (p == 0) continue;  // the next language is searched from the same start
    ValueAt(text, p, fallback, name, mode);
    // An empty element still moves the start on, so the next language is looked for only after it.
    start = p;
  }
  result.name = decode == Decode::Yes ? XmlTextShown(name) : name;
  return result;
}

// An unknown or missing class leaves `kind` at its defaults: not listed, no colour, no column.
ScenarioKind ClassifyScenario(const std::string& text, Case letterCase) {
  const bool ignoreCase = letterCase == Case::Ignore;
  ScenarioKind kind;
  const long at = vb::InStr(1, text, "<ScenarioClass ", ignoreCase ? vb::Compare::Text : vb::Compare::Binary);
  if (at == 0) return kind;
  std::string value;
  // The class is read from a little before its element, as the listings always have;
  // an element near the start of the text is read from the text's start.
  int32_t position = static_cast<int32_t>(std::max(1L, at - 100));
  if (ignoreCase) elementtext::ReadValue(text, position, "ScenarioClass", value, [](const RuntimeError&) {});
  else routetext::GetDetail(text, position, "ScenarioClass", value);
  const auto is = [&](const char* name) { return ignoreCase ? cp1252::EqualsNoCase(value, name) : value == name; };
  if (is("eTemplateScenarioClass")) {
    kind = {true, Rgb(0, 255, 0), "Quick Drive", kQuickDrive};
  } else if (is("eFreeRoamScenarioClass")) {
    kind = {true, Rgb(0, 0, 255), "Free Roam", kFreeRoam};
  } else if (is("eCareerScenarioClass")) {
    kind = {true, Rgb(255, 0, 0), "Career", kCareer};
  } else if (is("eStandardScenarioClass")) {
    // A Workshop scenario gets its own colour and type but no column, so code that counts by
    // column must test for kNoColumn before using it as an index.
    if (IsWorkshopId(WorkshopIdOf(text))) kind = {true, Rgb(0, 255, 255), "Workshop", kNoColumn};
    else kind = {true, Rgb(0, 0, 0), "Standard", kStandard};
  } else if (is("eTimetableScenarioClass")) {
    kind = {true, Rgb(255, 0, 255), "Timetabled", kTimetabled};
  }
  return kind;
}

std::string WorkshopIdOf(const std::string& text, std::string* tag) {
  if (tag) tag->clear();
  const long at = vb::InStr(1, text, "<WorkshopId", vb::Compare::Text);
  if (at == 0) return {};
  std::string value;
  int32_t position = static_cast<int32_t>(at);
  elementtext::ReadValue(text, position, "WorkshopId", value, [](const RuntimeError&) {});
  // `at` is the 1-based place of "<", which is also the 0-based offset of the letter after it, so
  // the slice starts at the name.
  if (tag) *tag = elementtext::StoredSlice(text, static_cast<size_t>(at), std::string("WorkshopId").size());
  return value;
}

std::string PrintEntry(const std::string& identifier, const std::string& name, const std::string& type) {
  const size_t letters = cp1252::Letters(name);
  // A name of 69 letters gets one space, one of 70 or more gets two, so the type never touches the
  // name.
  const size_t fill = letters < 70 ? 70 - letters : 2;
  return identifier + "\t" + name + std::string(fill, ' ') + type;
}

std::string TypesHeading() {
  // The ten letters of "Route Name" and 40 spaces make up the 50 columns that TypesLine gives the
  // name.
  return "Route Name" + std::string(40, ' ') + "Q.Drive\tCareer\t\tStandard\tFree Roam\tTimetabled\r\n";
}

std::string TypesLine(const std::string& routeRowName, const std::array<long, kTypeColumns>& counts) {
  // Cut and padded by letters: a letter held as an escape is one column, never cut.
  std::string name = cp1252::LeftLetters(vb::Trim(routeRowName), 50);
  if (!name.empty() && name[0] == '\t') name.erase(0, 1);
  // The cut above leaves at most 50 letters, which keeps this unsigned subtraction from wrapping
  // round.
  std::string line = name + std::string(50 - cp1252::Letters(name), ' ');
  for (int c = 0; c < kTypeColumns; ++c) {
    if (c > 0) line += "\t\t";
    std::string count = std::to_string(counts[static_cast<size_t>(c)]);
    // A count of 7 becomes three spaces and "7"; one of more than four digits is kept whole and
    // widens the line.
    if (count.size() < 4) count.insert(0, 4 - count.size(), ' ');
    line += count;
  }
  return line;
}

void SplitRouteRow(const std::string& row, std::string& name, std::string& folder) {
  const size_t tab = row.find('\t');
  if (tab == std::string::npos) {
    name = row;
    folder.clear();
    return;
  }
  // `row` is read again for the folder after `name` is set, so `name` must not be the same string
  // as `row`.
  name = row.substr(0, tab);
  folder = row.substr(tab + 1);
}

std::string ShownRow(const std::string& row, int tabColumn) {
  std::string name, folder;
  SplitRouteRow(row, name, folder);
  if (row.find('\t') == std::string::npos) return row;
  const size_t letters = cp1252::Letters(name);
  // With a tab column of 40, a name of 10 letters gets 30 spaces and one of 40 letters gets one.
  const size_t fill = letters < static_cast<size_t>(tabColumn) ? tabColumn - letters : 1;
  return name + std::string(fill, ' ') + folder;
}

int ListBoxCompare(const std::string& a, const std::string& b) { return cp1252::CompareNoCase(a, b); }

namespace {

std::vector<std::string> Listing(const std::string& folder, bool folders, const std::string& pattern) {
  std::vector<std::string> names;
  const paths::InternalPath listed(folder);
  for (std::string& name : folders ? listed.FolderNames() : listed.FileNames())
    if (folders || vb::Like(name, pattern, vb::Compare::Text)) names.push_back(std::move(name));
  // The stable sort leaves names that differ only in letter case in the order in which the folder
  // gave them.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return ListBoxCompare(a, b) < 0; });
  std::string base = folder;
  while (!base.empty() && base.back() == '\\') base.pop_back();
  for (std::string& name : names) name = paths::Join(base, name);
  return names;
}

}  // namespace

std::vector<std::string> FolderListing(const std::string& folder) { return Listing(folder, true, ""); }

std::vector<std::string> FileListing(const std::string& folder, const std::string& pattern) {
  return Listing(folder, false, pattern);
}

}  // namespace routelisting
