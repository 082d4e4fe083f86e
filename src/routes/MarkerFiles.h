#pragma once
// Marker files of route builders (.kml, .gpx, .wpt, .mkr and marker .csv) read into
// marker rows, the rows written as marker .csv files, and the build of the simulator's
// route-marker files from rows: the marker list `<stem>.dcsv` and the route-marker
// blueprint `<stem>.bin`. No widgets: the marker windows drive these functions.
//
// Marker rows are one text, one row per marker, each row ending with CR LF: "x,y" for
// the points of a marker line or "x,y,name" for named markers, x the longitude and y the
// latitude exactly as the file wrote them (never parsed, never reformatted).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace markers {

// The marker windows' work folder below TempFiles (the blueprints made on the way).
inline constexpr const char* kWorkFolder = "Markers";

// Which run reads a file: the .csv conversion or the direct conversion to route-marker
// files. They differ in a few KML details.
enum class Run { Csv, Direct };

// What a reader gives for one file (or one line of a KML file with several lines).
struct Rows {
  std::string text;    // the rows, each ending with CR LF
  bool names = false;  // every row carries a name (named markers, not a line)
  int skipped = 0;     // points that did not follow the format and were left out
  bool operator==(const Rows&) const = default;
};

// ---- readers (text in, rows out) ----------------------------------------------------
enum class KmlKind { Placemarks, SingleLine, SeveralLines };
KmlKind KindOfKml(std::string_view text, Run run);
// Named placemarks: one named row per placemark ("NoName" when it has none).
Rows ReadKmlPlacemarks(std::string_view text);
// The one line of a single-line file; false when the file has no coordinates element
// (the run then ends without a message).
bool ReadKmlSingleLine(std::string_view text, Run run, Rows& rows);
// Every coordinates element of a file with several lines, in order, one entry each.
std::vector<Rows> ReadKmlLines(std::string_view text, Run run);
// Track points, then the waypoints after them (or the waypoints of a file without a
// track). `ok` is false for a file with neither. A file is read in pieces through one
// buffer; `piece` above 0 reads the text so too, that many bytes a piece (the same rows
// wherever the pieces end), and 0 reads it in place.
Rows ReadGpx(std::string_view text, bool& ok, size_t piece = 0);
Rows ReadWpt(const std::string& text);
Rows ReadMkr(const std::string& text);
Rows ReadMarkerCsv(const std::string& text);
// Tests: the bytes of text the readers' searches have run over on this thread so far (a
// search answered from the one kept for its tag runs over none): a reader that reads
// its text once runs over it a few times in all, one per tag it looks for.
std::size_t BytesSearched();

// A whole marker file read by the rules of `run`: one entry per line it gives (several
// for a KML file with several lines; none when it gives nothing at all). `endsRun` is
// set for a KML line file without coordinates and for a file with several lines (the
// run goes no further than it). `problem` says why a file gave nothing it could use.
struct FileRows {
  std::vector<Rows> lines;
  bool severalLines = false;
  bool endsRun = false;
  std::string problem;
};
FileRows ReadMarkerFile(const std::string& path, Run run);

// True for the extensions a run reads (".kml", ".gpx", ".wpt", ".mkr"; the direct
// conversion also ".csv"), compared without regard to case.
bool IsMarkerFile(const std::string& path, Run run);
// The file's name without its folder and its extension ("route.kml" gives "route").
std::string BaseName(const std::string& path);

// ---- the .csv conversion's output ---------------------------------------------------
struct CsvWritten {
  bool written = false;
  bool hadOld = false;  // an older file of that name was moved to its backup name
  std::string path;
  std::string problem;  // why it was not written
};
// `rows` written as `<destination>\<name>.csv`, an older file moved to its backup name.
CsvWritten WriteMarkerCsv(const std::string& destination, const std::string& name, const Rows& rows);

// ---- the route-marker build ---------------------------------------------------------
// The three templates beside the program, read once at the start of a run.
struct Templates {
  std::string header;     // Templates\DCSVHeader.txt
  std::string body;       // Templates\DCSVBody.txt
  std::string blueprint;  // Templates\routemarker.txt
  static Templates Read();
};

// What a run carries from one file or line to the next.
struct BuildRun {
  Templates templates;
  int itemNumber = 1;        // raised before each item: a run's first item is 2
  bool listWritten = false;  // a marker list file has been written in this run
};

// The line colour as the blueprint takes it: fractions written with a full stop and
// four decimals whatever the locale ("0.0000" for black).
struct Colour {
  std::string red = "0.0000", green = "0.0000", blue = "0.0000";
};
// A slider value 0 to 255 as a fraction with four decimals and a full stop.
std::string Fraction(int value);

// Where the simulator is to find a destination folder: the text after its first
// "Assets\", or empty when the destination is not in an Assets folder.
std::string ReferenceInAssets(const std::string& destination);

// The texts of one build (also used by the world-editor markers).
std::string ItemText(BuildRun& run, const std::string& row, bool names);
std::string MarkerListText(BuildRun& run, const std::string& rows, bool names);
std::string BlueprintText(const std::string& templateText, const std::string& stem, const std::string& reference,
                          bool names, const Colour& colour);
// Every placeholder at every occurrence, without regard to case; at each place the
// first of `pairs` that matches wins. Values are put in whole and never searched again.
std::string FillPlaceholders(const std::string& text, const std::vector<std::pair<std::string, std::string>>& pairs);

struct BuildResult {
  bool ok = false;
  bool endsRun = false;  // the blueprint could not be converted: no further file or line
  std::string problem;   // for the user, when not ok
};
// Writes `<destination>\<stem>.dcsv` and `<destination>\<stem>.bin`, each in place of an
// older file only after that one went to its backup name. The blueprint goes through
// `TempFiles\<base>.xml` and `TempFiles\<base>.bin`; only a verified new binary is put in
// place.
BuildResult Build(BuildRun& run, const Rows& rows, const std::string& destination, const std::string& base,
                  const std::string& stem, const std::string& reference, const Colour& colour);

}  // namespace markers
