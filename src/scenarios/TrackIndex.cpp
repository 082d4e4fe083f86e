/*
 * Builds, stores and reads back the list of marker names for each track ribbon of a route.
 * PrepareTrackIndex converts the network to XML on a worker, BuildTrackIndex turns that into text
 * lines, and the lines are written to the route's index file. Later ReadIndexFile loads the file
 * through TrackIndex::Read into a map that Lookup searches. Preparation has to come before
 * reading, since reading does not build a missing index.
 */
#include "scenarios/TrackIndex.h"

#include <pugixml.hpp>

#include "foundation/Converter.h"
#include "foundation/PeopleFiles.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"
#include "platform/WorkFolder.h"
#include "routetools/RouteCheckText.h"

namespace trackindex {
namespace {

// The queries run once per ribbon, compiled once (a large network holds tens of thousands
// of ribbons). Evaluating a compiled query does not change it, so workers may share them.
const pugi::xpath_query& PropertiesQuery() {
  // Compiled on the first call; if several threads arrive together, the language makes the others
  // wait until it is done. The final "*" takes every property element, because XPath names are
  // case-sensitive and the caller compares them ignoring case.
  static const pugi::xpath_query query("Properties/Network-cPropertyContainer/Property/*");
  return query;
}
const pugi::xpath_query& MarkerNameQuery() {
  static const pugi::xpath_query query("Entity/cOwnedEntity/Component/Network-cTrackMarkerComponent/DisplayName");
  return query;
}
const pugi::xpath_query& RibbonIdQuery() {
  static const pugi::xpath_query query("RibbonID/cGUID/DevString");
  return query;
}

// Appends the ribbon's line to `out` when it has named markers.
void ExtractMarkers(const std::string& ribbonId, const pugi::xml_node& ribbon, std::string& out) {
  std::string names;
  for (const pugi::xpath_node& entry : ribbon.select_nodes(PropertiesQuery())) {
    const pugi::xml_node property = entry.node();
    if (!cp1252::EqualsNoCase(property.name(), "Network-cTrackMarkerProperty") &&
        !cp1252::EqualsNoCase(property.name(), "Network-cPortalProperty"))
      continue;
    const pugi::xpath_node name = property.select_node(MarkerNameQuery());
    // A marker or portal property without a display name adds nothing, and a ribbon with no names
    // at all gets no line.
    if (!name) continue;
    names += " - ";
    names += cp1252::FromUtf8(name.node().child_value());
  }
  if (names.empty()) return;
  // Starts at 3 to drop the first " - ": " - Yard - Dock" is written as "Yard - Dock".
  out.append(names, 3, std::string::npos);
  out += ',';
  out += ribbonId;
  out += "\r\n";
}

void ExtractIdAndMarkers(const pugi::xpath_node_set& ribbons, std::string& out) {
  for (const pugi::xpath_node& ribbon : ribbons) {
    const pugi::xpath_node id = ribbon.node().select_node(RibbonIdQuery());
    // A ribbon without an identifier still gives a line, with nothing after the comma;
    // TrackIndex::Read drops such a line.
    ExtractMarkers(id ? cp1252::FromUtf8(id.node().child_value()) : std::string(), ribbon.node(), out);
  }
}

}  // namespace

std::string BuildTrackIndex(std::string_view tracksXml) {
  std::string out;
  if (tracksXml.empty()) return out;
  pugi::xml_document document;
  // load_buffer parses a copy, so the caller's text is not changed. The encoding is stated, so
  // pugixml does not have to guess it.
  if (!document.load_buffer(tracksXml.data(), tracksXml.size(), pugi::parse_default, pugi::encoding_utf8)) return out;
  ExtractIdAndMarkers(document.select_nodes("//Network-cTrackRibbon"), out);
  return out;
}

TrackIndex TrackIndex::Read(std::string_view indexText) {
  TrackIndex index;
  size_t from = 0;
  while (from < indexText.size()) {
    size_t end = indexText.find('\n', from);
    // The last line may lack a line end; `from` then passes the size and the loop ends.
    if (end == std::string_view::npos) end = indexText.size();
    std::string_view line = indexText.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Names may hold commas, so the split is at the last one: "Yard, North,ab-1" gives the names
    // "Yard, North" under the key "AB-1".
    const size_t comma = line.rfind(',');
    if (comma == std::string_view::npos) continue;
    const std::string_view id = vb::TrimBlanks(line.substr(comma + 1));
    if (id.empty()) continue;
    // emplace does not overwrite, which is what makes the first of two lines for one identifier
    // count.
    index.namesById_.emplace(cp1252::Upper(id), std::string(vb::TrimBlanks(line.substr(0, comma))));
  }
  return index;
}

std::string TrackIndex::Lookup(std::string_view ribbonId) const {
  if (namesById_.empty()) return {};
  // The key must be trimmed and upper-cased exactly as Read does it, or stored identifiers would
  // not be found.
  const auto found = namesById_.find(cp1252::Upper(vb::TrimBlanks(ribbonId)));
  return found == namesById_.end() ? std::string() : found->second;
}

std::string IndexFile(const std::string& routeName) {
  return paths::Join(paths::ProgramFile("Index"), routescan::SafeReportName(routeName) + ".txt");
}

IndexRead ReadIndexFile(const std::string& file) {
  IndexRead read;
  std::string text;
  try {
    ReadPeopleFile(file, text);
  } catch (const RuntimeError& e) {
    // Nothing to read is no failure: a network without named markers leaves an empty index.
    if (e.Number() == errnum::kInputPastEnd) return read;
    read.problem = "The route's track index could not be read, so no consist is named by its track markers:\r\n" +
                   paths::DisplayText(file) + "\r\n" + e.Description() +
                   "\r\nDelete the file to have the index built again.";
    return read;
  }
  read.index = TrackIndex::Read(text);
  return read;
}

Prepared PrepareTrackIndex(ui::BusyScope& busy, const std::string& routeName, const std::string& routePath) {
  const std::string file = IndexFile(routeName);
  MakeFolderPath(paths::ProgramFile("Index"));
  if (FileExists(file)) return Prepared::Ready;
  if (ui::MsgBox("About to index this route's tracks.bin file.\r\nThis may take some time.",
                 ui::vbOKCancel + ui::vbInformation) != ui::vbOK)
    return Prepared::Cancelled;
  // The file may have appeared while the question was open; then there is nothing left to build.
  if (FileExists(file)) return Prepared::Ready;
  const std::string tracks = paths::Join(routePath, "Networks\\Tracks.bin");
  const std::string work = paths::Join(workfolder::Path(kWorkFolder), "Tracks.xml");
  // Read here on the calling thread and used by the worker as a fixed value.
  const converter::Kind kind = converter::CurrentKind();
  struct Built {
    converter::Result converted;
    // Starts true, so a build that ends in an exception counts as having read nothing. It tells an
    // empty conversion from a network that merely has no named markers, where `lines` is empty but
    // `empty` is false.
    bool empty = true;
    std::string lines;
  };
  Built built;
  try {
    workfolder::Ensure(kWorkFolder);
    built = work::Run(busy, [&](const work::StopFlag&) {
      Built b;
      b.converted = converter::ToXmlWith(kind, tracks, work);
      if (!b.converted) return b;
      std::string xml;
      ReadTextFile(work, xml);
      b.empty = xml.empty();
      b.lines = BuildTrackIndex(xml);
      return b;
    });
  } catch (const RuntimeError& e) {
    // The exception came before `built` was assigned, so only the problem text is filled in and
    // the check below reports it like a failed conversion.
    built.converted.problem = e.Description();
  }
  if (!built.converted || built.empty) {
    const std::string details = built.converted.Details();
    ui::MsgBox("This route's track network could not be read, so no track index was made:\r\n" +
                   paths::DisplayText(tracks) + (details.empty() ? "" : "\r\n" + details),
               ui::vbExclamation);
    return Prepared::NotBuilt;
  }
  // A network without named markers gives an empty index, which stands for good.
  bool written = false;
  // Empty lines are written too: the file's existence alone makes the next call return Ready
  // without asking.
  const std::string problem = WritePeopleFileProblem(file, built.lines, written);
  if (!written) {
    ui::MsgBox(problem, ui::vbExclamation);
    return Prepared::NotBuilt;
  }
  return Prepared::Ready;
}

}  // namespace trackindex
