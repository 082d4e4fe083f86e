/*
 * Turns templates and grid values into blueprint text by filling each piece and joining the
 * results. LoadTemplates does the disk reading; its result is then passed to the building
 * functions, which keep no state between calls. Fill does all token replacement, and the
 * identifier source is passed down to every entry and route.
 */
#include "scenarios/QuickDriveText.h"

#include "foundation/RandomId.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"

namespace quickdrive {

namespace {

std::string RouteText(const std::string& templ, const std::string& guid, const NewId& newId, bool ignoreCase) {
  return Fill(templ, {{"dddddd", guid}, {"nnnnnn", newId()}}, ignoreCase);
}

// The last entry gets its CR LF too, so the piece that follows starts on a new line.
std::string EntriesText(const Templates& templates, const std::vector<Entry>& entries, const NewId& newId) {
  std::string text;
  for (const Entry& entry : entries) text += EntryText(templates, entry, newId) + "\r\n";
  return text;
}

}  // namespace

Templates LoadTemplates() {
  Templates templates;
  const std::pair<const char*, std::string*> files[] = {
      {"QD1.txt", &templates.qd1},   {"QD2.txt", &templates.qd2}, {"QD3.txt", &templates.qd3},
      {"QD4.txt", &templates.qd4},   {"QD5.txt", &templates.qd5}, {"QD6.txt", &templates.qd6},
      {"QDF1.txt", &templates.qdf1}, {"QDF3.txt", &templates.qdf3}};
  for (const auto& file : files) {
    const std::string path = paths::ProgramFile(std::string("Templates\\") + file.first);
    // The existence check leaves the field of a missing file as an empty string.
    if (FileExists(path)) ReadTextFile(path, *file.second);
  }
  return templates;
}

std::string NewIdentifier() { return NewRandomIdentifier(RandomIdForm::EightDigits); }

// The "e" is added without looking at the input, so this expects the spaced form of kConsistTypes;
// a type already starting with "e" would get a second one. Empty input gives "e".
std::string ConsistTypeValue(const std::string& type) {
  std::string value = "e";
  for (const char c : type)
    if (c != ' ') value.push_back(c);
  return value;
}

// Works on its own copy, so one template can be filled again for each entry.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values, bool ignoreCase) {
  for (const auto& [token, value] : values)
    text = vb::Replace(text, token, value, ignoreCase ? vb::Compare::Text : vb::Compare::Binary);
  return text;
}

std::string EntryText(const Templates& templates, const Entry& entry, const NewId& newId) {
  return Fill(templates.qd2, {{"nnnnnnnn", newId()},
                              {"aaaaaa", vb::Trim(entry.provider)},
                              {"bbbbbb", vb::Trim(entry.product)},
                              {"cccccc", vb::Trim(entry.path)},
                              {"dddddd", vb::Trim(entry.flipped)}});
}

// Tokens are reused between pieces: "aaaaaa" is the loco name in QD3 but the consist type in QD5,
// and "eeeeee" is the era's end, then the drivable flag. Each piece must therefore be filled
// before joining. Identifiers are drawn for the entries first, then for the routes.
std::string ConsistText(const Templates& templates, const std::vector<Entry>& entries, const ConsistValues& values,
                        const NewId& newId) {
  const std::string entryText = EntriesText(templates, entries, newId);
  const std::string names = Fill(templates.qd3, {{"aaaaaa", values.locoName},
                                                 {"bbbbbb", values.displayName},
                                                 {"cccccc", values.locoType},
                                                 {"dddddd", values.eraStart},
                                                 {"eeeeee", values.eraEnd}});
  std::string routes;
  // Nothing is added between routes, so any line break must come from QD4 itself.
  for (const std::string& guid : values.routes) routes += RouteText(templates.qd4, guid, newId, true);
  const std::string tail = Fill(templates.qd5, {{"eeeeee", values.drivable},
                                                {"aaaaaa", values.consistType},
                                                {"ffffff", values.pantograph},
                                                {"gggggg", values.thirdRail},
                                                {"hhhhhh", values.fourthRail}});
  return templates.qd1 + entryText + names + routes + tail;
}

std::string FragmentText(const Templates& templates, const std::string& name, const std::vector<Entry>& entries,
                         const NewId& newId) {
  // The name is filled into the head alone, before joining, so it cannot alter the entries.
  return Fill(templates.qdf1, {{"aaaaaa", name}}) + EntriesText(templates, entries, newId) + templates.qdf3;
}

std::string AddedRouteText(const Templates& templates, const std::string& routeGuid, const NewId& newId) {
  return RouteText(templates.qd6, routeGuid, newId, false);
}

bool IsFragmentFile(const std::string& fileName) {
  // Searches the whole string given, so a path with "fragment" in a folder name would match as
  // well.
  return cp1252::Lower(fileName).find("fragment") != std::string::npos;
}

std::string FragmentBlueprintId(const std::string& fileName) {
  // The dot stays in the stem: "Coal Fragment.bin" is cut to "Coal Fragment." and becomes
  // "PreLoad\Coal Fragment.xml". The length check keeps the subtraction from wrapping round on
  // names under three characters, which give "PreLoad\xml".
  const std::string stem = fileName.size() >= 3 ? fileName.substr(0, fileName.size() - 3) : std::string();
  return "PreLoad\\" + stem + "xml";
}

}  // namespace quickdrive
