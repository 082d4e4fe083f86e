#pragma once
// A route's track index: for each track ribbon of the route's network, the names of the
// track markers (and portals) standing on it. The scenario details window names the
// place where a consist stands from it. Reading a route's whole network takes long, so
// the index is built once per route, from Networks\Tracks.bin turned into XML, and kept
// as a small text file Index\<route name>.txt beside the program, one line per ribbon
// with named markers: the names joined by " - ", a comma and the ribbon's identifier.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {
class BusyScope;
}

namespace trackindex {

// The index lines (each ended by CR LF, names in 1252) of a track network given as the
// converter's XML text (UTF-8). Ribbons are every element Network-cTrackRibbon; a
// property entry gives a name when its element is a track marker or a portal property
// (the element's name compared ignoring case) and it holds a marker display name. An
// empty text, or one that is not XML, gives no line.
std::string BuildTrackIndex(std::string_view tracksXml);

// The index read back: the names of each ribbon identifier. A line's identifier is the
// text after its last comma (so names holding a comma are read whole); blanks around
// both fields are dropped; a line without a comma gives nothing. Identifiers match
// whatever their letter case; of two lines for one identifier the first counts.
class TrackIndex {
 public:
  static TrackIndex Read(std::string_view indexText);
  // The names of the ribbon; empty when the index has none.
  std::string Lookup(std::string_view ribbonId) const;
  std::size_t Count() const { return namesById_.size(); }

 private:
  std::unordered_map<std::string, std::string> namesById_;  // upper-cased identifier
};

// The index file of a route: Index\<route name>.txt beside the program, the name made
// safe for a file name (characters a file name cannot hold become "-").
std::string IndexFile(const std::string& routeName);

// The index file read back. An empty file is an index without names: the build writes
// one for a network without named markers. A file that cannot be read gives no names and
// `problem`, a message naming the file.
struct IndexRead {
  TrackIndex index;
  std::string problem;
};
IndexRead ReadIndexFile(const std::string& file);

// The track index's work folder below TempFiles (workfolder::).
inline constexpr const char* kWorkFolder = "TrackIndex";

enum class Prepared {
  Ready,      // the index file exists (built now or before)
  Cancelled,  // the user did not want it built: the caller ends its opening
  NotBuilt,   // the network could not be read (the user was told); asked again next time
};

// Makes sure the route's index exists. When it is missing the user is asked first; the
// route's Networks\Tracks.bin is converted into Tracks.xml in the work folder
// TempFiles\TrackIndex (kWorkFolder) and read on a worker while `busy` lets the
// window's events run, and the index is written whole.
// A conversion that fails or leaves nothing writes no index and says so.
Prepared PrepareTrackIndex(ui::BusyScope& busy, const std::string& routeName, const std::string& routePath);

}  // namespace trackindex
