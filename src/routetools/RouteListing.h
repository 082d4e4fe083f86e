#pragma once
// What the route window reads out of route and scenario property files, and the texts
// of its two print lists, without any widget: the localised display-name rule, the
// scenario classes, the lines of the lists, the route list rows and the folder walks.
// Texts are 1252; paths are internal (Windows-form) paths.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace routelisting {

// Whether element and class names are compared with their letter case (the route
// window) or without it (the scenario browser).
enum class Case { Sensitive, Ignore };

// ---- display names ------------------------------------------------------------------

// Where the user's language element is searched from.
enum class NameAnchor {
  DevStringEnd,               // the route list: the "</DevString" of the identifier
  DisplayNameAfterDevString,  // the scenario grid: "<DisplayName" found from there
  FirstDisplayNameTag,        // the print list: the first "<DisplayName>" of the text
};

struct LocalisedName {
  bool hasDevString = false;      // false: the file is listed nowhere
  std::string devString;          // the identifier (the DevString's value)
  std::string name;               // decoded once for display (unless asked not to); empty when none was found
  bool fromUserLanguage = false;  // found under the user's language, not a fallback
};

// Whether the name found is decoded for display or handed back as the file holds it.
enum class Decode { Yes, No };

// The display name of a route or scenario: the element of `language` searched from the
// anchor, else the first non-empty of English, French, Italian, German and Spanish, each
// searched on from where the previous one's opening tag was found. Searches match
// element names by prefix, with or without their letter case.
LocalisedName FindLocalisedName(const std::string& text, const std::string& language, NameAnchor anchor,
                                Case letterCase = Case::Sensitive, Decode decode = Decode::Yes);

// ---- scenario classes -----------------------------------------------------------------

// Columns of the types table.
enum TypeColumn { kQuickDrive = 0, kCareer, kStandard, kFreeRoam, kTimetabled, kTypeColumns, kNoColumn = -1 };

struct ScenarioKind {
  bool listed = false;  // a known class: the row gets `colour`
  uint32_t colour = 0;  // 0x00BBGGRR
  std::string type;     // the printed type, empty for an unknown class
  int column = kNoColumn;
};

// Colour 0x00BBGGRR of (red, green, blue).
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The class of a ScenarioProperties.xml text ("<ScenarioClass " and, for the standard
// class, its Workshop identifier). With Case::Ignore the element and the class value
// are compared without their letter case.
ScenarioKind ClassifyScenario(const std::string& text, Case letterCase = Case::Sensitive);

// The Workshop identifier of a ScenarioProperties.xml text: the value of its first
// Workshop identifier element, whose name is read in any letter case ("WorkshopID" and
// "WorkshopId" both occur). `tag`, when given, receives the name as the text spells it
// (empty when there is none). Empty when the text has none.
std::string WorkshopIdOf(const std::string& text, std::string* tag = nullptr);
// True for a standard scenario's identifier that makes it a Workshop scenario: neither
// empty nor "0".
inline bool IsWorkshopId(const std::string& id) { return !id.empty() && id != "0"; }

// ---- the print lists ----------------------------------------------------------------

// One entry of the list of all routes and scenarios: identifier, TAB, the name filled
// with spaces to 70 characters (two spaces after a longer one), the type.
std::string PrintEntry(const std::string& identifier, const std::string& name, const std::string& type);

// The heading line of the types table (with its CR LF).
std::string TypesHeading();
// A route's line of the types table (without CR LF): the name cut to 50 characters and
// filled to 50, then the five counts right-aligned in 4 characters, two TABs apart.
std::string TypesLine(const std::string& routeRowName, const std::array<long, kTypeColumns>& counts);

// ---- route list rows ------------------------------------------------------------------

// The row text "<name><TAB><folder>".
inline std::string RouteRow(const std::string& name, const std::string& folder) { return name + "\t" + folder; }
// The parts of a row cut at its first TAB (a row without one is all name).
void SplitRouteRow(const std::string& row, std::string& name, std::string& folder);
// The text shown for a row in the fixed-pitch list: the folder lined up at a tab stop of
// `tabColumn` characters (one space after a longer name).
std::string ShownRow(const std::string& row, int tabColumn);
// The order of a sorted list box: letter case ignored (1252), negative when a < b.
int ListBoxCompare(const std::string& a, const std::string& b);

// ---- folder walks ---------------------------------------------------------------------

// The subfolders of `folder` (full internal paths), in the order of a folder list box:
// by name, letter case ignored. A missing folder lists nothing.
std::vector<std::string> FolderListing(const std::string& folder);
// The files of `folder` whose names match `pattern` by the Like rules without regard to
// case ("*.bin" takes "X.BIN"), by name in the same order; full internal paths.
std::vector<std::string> FileListing(const std::string& folder, const std::string& pattern);

// The folder name of a route (36 characters, the length of a route identifier in its
// 8-4-4-4-12 form).
inline bool RouteFolderName(const std::string& name) { return name.size() == 36; }

}  // namespace routelisting
