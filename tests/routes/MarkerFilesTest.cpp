#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <filesystem>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Paths.h"
#include "routes/MarkerFiles.h"
#include "support/BuildDirs.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using markers::Rows;
using markers::Run;

namespace {

std::string Kml(const std::string& body) {
  return "<?xml version=\"1.0\"?>\r\n<kml><Document>\r\n" + body + "</Document></kml>\r\n";
}

}  // namespace

// Every reader on small texts: the rows it gives, the names flag, and the points it left
// out because they did not follow the format.
TEST(MarkerReaders, GiveRowsExactlyAsTheFileWroteThem) {
  struct Case {
    const char* what;
    std::function<Rows()> read;
    const char* rows;
    bool names;
    int skipped;
  };
  const Case cases[] = {
      {"placemark names lose their end spaces, inner spaces become underscores",
       [] {
         return markers::ReadKmlPlacemarks(Kml(
             "<Placemark><name> Old  Mill </name><Point><coordinates>-1.5,53.2,0</coordinates></Point></Placemark>"));
       },
       "-1.5,53.2,Old__Mill\r\n", true, 0},
      {"a last placemark without a name is NoName",
       [] {
         return markers::ReadKmlPlacemarks(Kml(
             "<Placemark><name>A</name><Point><coordinates>1,2,0</coordinates></Point></Placemark>\r\n"
             "<PLACEMARK><Point><COORDINATES>3,4,0</COORDINATES></Point></PLACEMARK>"));
       },
       "1,2,A\r\n3,4,NoName\r\n", true, 0},
      {"an unnamed placemark takes the next one's name and point, which gives no row",
       [] {
         return markers::ReadKmlPlacemarks(Kml(
             "<Placemark><Point><coordinates>9,9,0</coordinates></Point></Placemark>\r\n"
             "<Placemark><name>B</name><Point><coordinates>5,6,0</coordinates></Point></Placemark>"));
       },
       "5,6,B\r\n", true, 0},
      {"a placemark point without altitude is left out, the next one read",
       [] {
         return markers::ReadKmlPlacemarks(Kml(
             "<Placemark><name>A</name><Point><coordinates>1,2</coordinates></Point></Placemark>\r\n"
             "<Placemark><name>B</name><Point><coordinates>5,6,0</coordinates></Point></Placemark>"));
       },
       "5,6,B\r\n", true, 1},
      {"a GPX track point gives longitude first",
       [] {
         bool ok = false;
         return markers::ReadGpx("<gpx><trk><trkseg><trkpt lat=\"53.1\" lon=\"-1.2\"></trkpt></trkseg></trk></gpx>",
                                 ok);
       },
       "-1.2,53.1\r\n", false, 0},
      {"track points come before the waypoints after the track",
       [] {
         bool ok = false;
         return markers::ReadGpx("<gpx><wpt lat=\"9\" lon=\"9\"/><trk><TRKSEG><trkpt lat=\"1\" lon=\"2\"/>"
                                 "<trkpt lat=\"3\" lon=\"4\"/></TRKSEG></trk><wpt lat=\"5\" lon=\"6\"/></gpx>",
                                 ok);
       },
       "2,1\r\n4,3\r\n6,5\r\n", false, 0},
      {"a file without a track gives its waypoints",
       [] {
         bool ok = false;
         return markers::ReadGpx("<wpt lat=\"1\" lon=\"2\"/><wpt lat=\"3\" lon=\"4\"/>", ok);
       },
       "2,1\r\n4,3\r\n", false, 0},
      {"a point with lon= before lat= is left out and the reader ends",
       [] {
         bool ok = false;
         return markers::ReadGpx("<trkseg><trkpt lon=\"2\" lat=\"1\"/><trkpt lat=\"3\" lon=\"4\"/>"
                                 "<trkpt lat=\"5\"/></trkseg>",
                                 ok);
       },
       "4,3\r\n", false, 2},
      {"WPT lines from the first holding 1,1, give longitude,latitude",
       [] {
         return markers::ReadWpt("OziExplorer Waypoint File\r\nWGS 84\r\n1,1,53.123,-1.456,40000,0\r\n"
                                 "2,Two, 53.5 ,-1.7\r\nbroken line\r\n");
       },
       "-1.456,53.123\r\n-1.7,53.5 \r\n", false, 1},
      {"a WPT file without 1,1, gives nothing and ends", [] { return markers::ReadWpt("a,b,c\r\nd,e,f\r\n"); }, "",
       false, 0},
      {"MKR records give longitude, latitude and name",
       [] {
         return markers::ReadMkr("Marker (  -1.5  53.2 Station_Name 2 )\r\nmarker ( 1 2 X 1 )\r\nMarker (broken)");
       },
       "-1.5,53.2,Station_Name\r\n1,2,X\r\n", true, 1},
      {"MKR names of one character make no named markers",
       [] { return markers::ReadMkr("Marker ( 1 2 X 1 )\r\n"); }, "1,2,X\r\n", false, 0},
      {"a marker CSV with three fields is read with names",
       [] { return markers::ReadMarkerCsv("-1.5,53.2,Home\r\n-1.6,53.3,Away\r\nno point\r\n"); },
       "-1.5,53.2,Home\r\n-1.6,53.3,Away\r\n", true, 1},
      {"a marker CSV with two fields keeps a later name as part of y",
       [] { return markers::ReadMarkerCsv("-1.5,53.2\r-1.6,53.3,Away\r\n"); }, "-1.5,53.2\r\n-1.6,53.3,Away\r\n",
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows rows = c.read();
    EXPECT_EQ(rows.text, c.rows);
    EXPECT_EQ(rows.names, c.names);
    EXPECT_EQ(rows.skipped, c.skipped);
  }
}

// The kind of a KML file and its lines, in both runs: the run decides where the line's
// text starts, and the direct run also takes <LinearRing> lines.
TEST(MarkerReaders, KmlLinesFollowTheirRun) {
  const std::string path = "<Placemark><LineString><coordinates>\n1,2,0 3,4,0 5,6,0</coordinates></LineString>";
  const std::string spaced = "<Placemark><LineString><coordinates>\n1,2,0 3,4,0 5,6,0 </coordinates></LineString>";
  Rows rows;
  EXPECT_EQ(markers::KindOfKml(Kml(path), Run::Csv), markers::KmlKind::SingleLine);
  ASSERT_TRUE(markers::ReadKmlSingleLine(Kml(path), Run::Csv, rows));
  EXPECT_EQ(rows.text, "1,2\r\n3,4\r\n");  // the last triple, with no space after it, is lost
  ASSERT_TRUE(markers::ReadKmlSingleLine(Kml(spaced), Run::Direct, rows));
  EXPECT_EQ(rows.text, "\n1,2\r\n3,4\r\n5,6\r\n");  // the direct run keeps the line feed for the build

  // The .csv run takes the first coordinates of the file, even a point's before the path.
  const std::string pointFirst =
      Kml("<Placemark><Point><coordinates>\n7,8,0 </coordinates></Point></Placemark>" + spaced);
  ASSERT_TRUE(markers::ReadKmlSingleLine(pointFirst, Run::Csv, rows));
  EXPECT_EQ(rows.text, "7,8\r\n");
  ASSERT_TRUE(markers::ReadKmlSingleLine(pointFirst, Run::Direct, rows));
  EXPECT_EQ(rows.text, "\n1,2\r\n3,4\r\n5,6\r\n");

  const std::string ring = Kml("<LinearRing><coordinates>1,1,0 2,2,0 </coordinates></LinearRing>");
  EXPECT_EQ(markers::KindOfKml(ring, Run::Csv), markers::KmlKind::Placemarks);
  EXPECT_EQ(markers::KindOfKml(ring, Run::Direct), markers::KmlKind::SingleLine);
  EXPECT_FALSE(markers::ReadKmlSingleLine(Kml("<LineString></LineString>"), Run::Direct, rows));

  // Three lines, one of them with a single character between its tags.
  const std::string three = Kml(
      "<LineString><coordinates>\n1,1,0 2,2,0 </coordinates></LineString>"
      "<LineString><coordinates>x</coordinates></LineString>"
      "<LineString><coordinates>\n5,5,0 6,6,0 </coordinates></LineString>");
  EXPECT_EQ(markers::KindOfKml(three, Run::Csv), markers::KmlKind::SeveralLines);
  const auto csvLines = markers::ReadKmlLines(three, Run::Csv);
  ASSERT_EQ(csvLines.size(), 3u);
  EXPECT_EQ(csvLines[0].text, "1,1\r\n2,2\r\n");
  EXPECT_EQ(csvLines[2].text, "5,5\r\n6,6\r\n");
  const auto directLines = markers::ReadKmlLines(three, Run::Direct);
  ASSERT_EQ(directLines.size(), 3u);
  EXPECT_EQ(directLines[1].text, "\n5,5\r\n6,6\r\n");  // the next element's text
}

// A GPX point is found the same wherever its tag falls: after 0 to 40 characters of
// filler (which holds "<t" and "=" the searches stop at and pass over), so its tag and
// attributes stand at every place of a 16-character block, and up to the text's end.
TEST(MarkerReaders, GpxPointsReadAlikeWhereverTheirTagsFall) {
  struct Case {
    const char* what;
    const char* point;
    const char* rows;
    int skipped;
  };
  const Case cases[] = {
      {"a plain point", "<trkpt lat=\"1\" lon=\"2\"/>", "2,1\r\n", 0},
      {"tag and attributes in mixed case", "<TrKpT LaT=\"1.5\" LON=\"-2\">", "-2,1.5\r\n", 0},
      {"attributes on lines of their own", "<trkpt\r\n  lat=\"1\"\r\n  lon=\"2\">", "2,1\r\n", 0},
      {"a tag the text ends in, without its >", "<trkpt lat=\"1\" lon=\"2\"", "2,1\r\n", 0},
      {"lon= after the tag's end", "<trkpt lat=\"1\"><x lon=\"2\"/>", "", 1},
      {"lat's value without its closing quote", "<trkpt lat=\"1 lon=\"2\">", "", 1},
      {"lat= at the text's end", "<trkpt lat=", "", 1},
      {"a waypoint after a track", "<wpt lat=\"3\" lon=\"4\">", "4,3\r\n", 0},
  };
  for (const Case& c : cases) {
    for (int filler = 0; filler <= 40; ++filler) {
      SCOPED_TRACE(std::string(c.what) + ", after " + std::to_string(filler) + " characters");
      std::string text = "<trkseg>";
      for (int i = 0; i < filler; ++i) text += "<t="[i % 3];
      text += c.point;
      bool ok = false;
      const Rows rows = markers::ReadGpx(text, ok);
      EXPECT_TRUE(ok);
      EXPECT_EQ(rows.text, c.rows);
      EXPECT_EQ(rows.skipped, c.skipped);
    }
  }
}

// A GPX text read in pieces through one buffer, as a file is read, gives the rows of the
// whole text whatever the pieces' size: a tag, an attribute or a value cut by a piece's
// end, a tag whose end is far on, and waypoints after a track (found after the reader
// has gone past them looking for more track points).
TEST(MarkerReaders, GpxReadInPiecesAsAWhole) {
  const std::string longValue = "53." + std::string(300, '7');
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    std::string rows;
    int skipped;
  };
  const Case cases[] = {
      {"points in both cases",
       "<gpx><trk><trkseg><trkpt lat=\"53.1\" lon=\"-1.2\"/>\r\n<TRKPT LAT=\"53.2\" LON=\"-1.3\"><ele>1</ele></TRKPT>"
       "</trkseg></trk></gpx>",
       true, "-1.2,53.1\r\n-1.3,53.2\r\n", 0},
      {"waypoints after the track, one before it left out",
       "<wpt lat=\"9\" lon=\"9\"/><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg><wpt lat=\"5\" lon=\"6\"/>"
       "<wpt lat=\"7\" lon=\"8\"/>",
       true, "2,1\r\n6,5\r\n8,7\r\n", 0},
      {"waypoints of a file without a track", "<gpx><name>x</name><wpt lat=\"1\" lon=\"2\"/><WPT lat=\"3\" lon=\"4\"/>",
       true, "2,1\r\n4,3\r\n", 0},
      {"a track point after a waypoint is taken first", "<trkseg><wpt lat=\"1\" lon=\"2\"/><trkpt lat=\"3\" lon=\"4\"/>",
       true, "4,3\r\n", 0},
      {"a tag without its end runs to the text's end",
       "<trkseg><trkpt lat=\"1\"\r\n lon=\"2\"" + std::string(40, ' '), true, "2,1\r\n", 0},
      {"lon= only after a long tag's end",
       "<trkseg><trkpt lat=\"1\"" + std::string(100, ' ') + "><x lon=\"2\"/><trkpt lat=\"3\" lon=\"4\">", true,
       "4,3\r\n", 1},
      {"a value longer than a piece",
       "<trkseg><trkpt lat=\"" + longValue + "\" lon=\"-1\"/>", true, "-1," + longValue + "\r\n", 0},
      {"neither a track nor waypoints", "<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>", false, "", 0},
  };
  for (const Case& c : cases) {
    for (size_t piece : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 17, 64, 1000}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      bool ok = !c.ok;
      const Rows rows = markers::ReadGpx(c.text, ok, piece);
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(rows.text, c.rows);
      EXPECT_EQ(rows.skipped, c.skipped);
    }
  }
}

// Large files whose every point sends a reader looking for a tag the file no longer
// holds (waypoints after no track, placemarks without names, points without their
// attributes): each is read in one pass. Its searches run over the text a few times in
// all, once for each tag they look for; read afresh at every point, they would run over
// it once a point.
TEST(MarkerReaders, ReadLargeFilesInOnePass) {
  constexpr int kPoints = 5000;
  constexpr std::size_t kPasses = 8;
  auto repeat = [](const std::string& piece) {
    std::string text;
    text.reserve(piece.size() * kPoints);
    for (int i = 0; i < kPoints; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::function<Rows(const std::string&)> read;
    size_t rows;
    int skipped;
  };
  const auto gpx = [](const std::string& text) {
    bool ok = false;
    return markers::ReadGpx(text, ok);
  };
  const Case cases[] = {
      {"GPX waypoints without a track", "<gpx>" + repeat("<wpt lat=\"53.1\" lon=\"-1.2\"><name>P</name></wpt>\r\n"), gpx,
       kPoints, 0},
      {"GPX track points without attributes", "<gpx><trkseg>" + repeat("<trkpt><ele>1</ele></trkpt>\r\n"), gpx, 0,
       kPoints},
      {"KML placemarks without names",
       Kml(repeat("<Placemark><Point><coordinates>1,2,0</coordinates></Point></Placemark>")),
       [](const std::string& text) { return markers::ReadKmlPlacemarks(text); }, kPoints, 0},
      {"MKR records", repeat("Marker ( 1 2 Name 1 )\r\n"), [](const std::string& text) { return markers::ReadMkr(text); },
       kPoints, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = markers::BytesSearched();
    const Rows rows = c.read(c.text);
    const std::size_t searched = markers::BytesSearched() - before;
    EXPECT_EQ(static_cast<size_t>(std::count(rows.text.begin(), rows.text.end(), '\n')), c.rows);
    EXPECT_EQ(rows.skipped, c.skipped);
    EXPECT_GT(searched, c.text.size() / 2) << "the searches read the text";
    EXPECT_LE(searched, kPasses * c.text.size()) << "searched " << searched << " bytes of " << c.text.size();
  }
}

// A KML or GPX file read from disk gives the rows of its text: a file that ends exactly at a page's end (with a last tag cut short) is read to its end
// and no further; a missing file gives one empty line and an empty one its read's
// problem, as they always did.
TEST(MarkerFiles, ReadFromDiskAsFromTheirText) {
  TempFolders t;
  std::string track = "<gpx><trkseg>";
  for (int i = 0; track.size() < 4000; ++i) track += "<trkpt lat=\"53." + std::to_string(i) + "\" lon=\"-1.2\"/>\r\n";
  std::string cut = "<trkpt lat=\"9\" lon=\"9";
  track += std::string(4096 - track.size() - cut.size(), ' ') + cut;
  const std::string lines = Kml("<LineString><coordinates>\n1,1,0 2,2,0 </coordinates></LineString>"
                                "<LineString><coordinates>\n3,3,0 </coordinates></LineString>");
  TempFolders::WriteFile(t.Root() / "track.gpx", track);
  TempFolders::WriteFile(t.Root() / "lines.kml", lines);
  TempFolders::WriteFile(t.Root() / "empty.gpx", "");
  bool ok = false;
  const Rows fromText = markers::ReadGpx(track, ok);
  ASSERT_TRUE(ok);
  markers::FileRows file = markers::ReadMarkerFile(paths::ToInternal(t.Root() / "track.gpx"), Run::Csv);
  EXPECT_TRUE(file.problem.empty()) << file.problem;
  ASSERT_EQ(file.lines.size(), 1u);
  EXPECT_EQ(file.lines[0], fromText);
  EXPECT_EQ(file.lines[0].skipped, 1);  // the point cut short at the file's end
  file = markers::ReadMarkerFile(paths::ToInternal(t.Root() / "lines.kml"), Run::Csv);
  EXPECT_TRUE(file.severalLines);
  EXPECT_EQ(file.lines, markers::ReadKmlLines(lines, Run::Csv));
  file = markers::ReadMarkerFile(paths::ToInternal(t.Root() / "missing.gpx"), Run::Csv);
  EXPECT_TRUE(file.problem.empty()) << file.problem;
  EXPECT_EQ(file.lines, std::vector<Rows>{Rows{}});
  file = markers::ReadMarkerFile(paths::ToInternal(t.Root() / "empty.gpx"), Run::Csv);
  EXPECT_EQ(file.problem, "could not be read: Input past end of file");
  EXPECT_TRUE(file.lines.empty());
}

// A GPX file of several pieces gives the rows of its whole text: a point whose tag runs
// over each piece's end, and waypoints after the track (read again from where the
// track's last point stood, after the search for more track points ran to the end).
TEST(MarkerFiles, LargeGpxFileReadInPiecesAsItsText) {
  TempFolders t;
  std::string track = "<gpx><trk><trkseg>\r\n";
  for (int i = 0; track.size() < 1100 * 1000; ++i)
    track += "<trkpt lat=\"53." + std::to_string(i) + "\" lon=\"-1." + std::to_string(i) + "\"><ele>1</ele></trkpt>\r\n";
  track += "</trkseg></trk>\r\n";
  for (int i = 0; i < 1000; ++i) track += "<wpt lat=\"54." + std::to_string(i) + "\" lon=\"-2\"/>\r\n";
  track += "</gpx>\r\n";
  TempFolders::WriteFile(t.Root() / "large.gpx", track);
  bool ok = false;
  const Rows fromText = markers::ReadGpx(track, ok);
  ASSERT_TRUE(ok);
  const markers::FileRows file = markers::ReadMarkerFile(paths::ToInternal(t.Root() / "large.gpx"), Run::Csv);
  EXPECT_TRUE(file.problem.empty()) << file.problem;
  ASSERT_EQ(file.lines.size(), 1u);
  EXPECT_EQ(file.lines[0], fromText);
  EXPECT_EQ(std::count(fromText.text.begin(), fromText.text.end(), '\n'),
            std::count(track.begin(), track.end(), '\n') - 3);  // a row a point
  EXPECT_TRUE(fromText.text.ends_with("-2,54.999\r\n"));
}

TEST(MarkerBuild, FillsPlaceholdersIgnoringCaseAndNeverRereadsAValue) {
  EXPECT_EQ(markers::FillPlaceholders("AAAA-bbbb-aaaa", {{"aaaa", "bbbb"}, {"bbbb", "x"}}), "bbbb-x-bbbb");
  EXPECT_EQ(markers::ReferenceInAssets("C:\\RW\\ASSETS\\Prov\\Prod\\RouteMarkers"), "Prov\\Prod\\RouteMarkers");
  EXPECT_EQ(markers::ReferenceInAssets("C:\\Temp\\Markers"), "");
  // Colour fractions use a full stop whatever the locale; half red is 0.5020.
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = before ? before : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(markers::Fraction(128), "0.5020");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(markers::Fraction(0), "0.0000");
  EXPECT_EQ(markers::Fraction(255), "1.0000");
}

class MarkerBuildTest : public ::testing::Test {
 protected:
  MarkerBuildTest() {
    ResetSharedState();
    fs::create_directories(folders_.ProgramNative() / "Templates");
    for (const char* name : {"DCSVHeader.txt", "DCSVBody.txt", "routemarker.txt"})
      fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / name,
                    folders_.ProgramNative() / "Templates" / name, fs::copy_options::overwrite_existing);
    fs::create_directories(DestinationNative());
  }
  fs::path DestinationNative() const {
    return folders_.SimulatorNative() / "Assets" / "Smith & Sons" / "Branch" / "RouteMarkers";
  }
  std::string Destination() const { return paths::ToInternal(DestinationNative()); }
  std::string Read(const fs::path& native) const { return TempFolders::ReadFile(native); }

  TempFolders folders_;
};

// A run numbers its items from 2 across files, puts CR LF after the header of every
// list but its first, and puts the named list's reference or the line's colour into the
// blueprint, which the converter turns into a binary.
TEST_F(MarkerBuildTest, NumbersItemsAcrossTheRunAndBuildsBothFiles) {
  markers::BuildRun run{markers::Templates::Read()};
  ASSERT_FALSE(run.templates.body.empty());
  const std::string reference = markers::ReferenceInAssets(Destination());
  EXPECT_EQ(reference, "Smith & Sons\\Branch\\RouteMarkers");
  const markers::Colour colour{markers::Fraction(128), "0.0000", markers::Fraction(255)};

  ASSERT_TRUE(markers::Build(run, {"-1.5,53.2,Home\r\n\n-1.6,\t53.3,Far\r\n", true}, Destination(), "towns",
                             "towns", reference, colour)
                  .ok);
  ASSERT_TRUE(markers::Build(run, {"1,2\r\n3,4\r\nleft over", false}, Destination(), "line", "line", reference,
                             colour)
                  .ok);

  const std::string towns = Read(DestinationNative() / "towns.dcsv");
  const std::string line = Read(DestinationNative() / "line.dcsv");
  EXPECT_NE(towns.find("d:id=\"2\""), std::string::npos);
  EXPECT_NE(towns.find(">-1.6</X>"), std::string::npos);     // the leading line feed dropped
  EXPECT_NE(towns.find(">\t53.3</Y>"), std::string::npos);   // a tab stays
  EXPECT_NE(towns.find(">Far</Name>"), std::string::npos);
  EXPECT_EQ(towns.find("<CSVItem>\r\n\r\n"), std::string::npos);
  EXPECT_NE(line.find("<CSVItem>\r\n\r\n"), std::string::npos);  // the second list of the run
  EXPECT_NE(line.find("d:id=\"4\""), std::string::npos);
  EXPECT_NE(line.find("d:id=\"5\""), std::string::npos);
  EXPECT_EQ(line.find("d:id=\"6\""), std::string::npos);  // text after the last CR LF is no row
  EXPECT_NE(line.find("<Name d:type=\"cDeltaString\"></Name>"), std::string::npos);
  EXPECT_TRUE(line.ends_with("\t</CSVItem>\r\n</cCSVArray>\r\n"));

  for (const char* stem : {"towns", "line"}) {
    SCOPED_TRACE(stem);
    std::string xml;
    const std::string bin = paths::ToInternal(DestinationNative() / (std::string(stem) + ".bin"));
    const std::string back = folders_.Program() + "\\TempFiles\\back.xml";
    ASSERT_TRUE(converter::ToXml(bin, back));
    xml = Read(paths::ToNative(back));
    const bool named = std::string(stem) == "towns";
    const std::string list = "Smith &amp; Sons\\Branch\\RouteMarkers\\" + std::string(stem);
    EXPECT_NE(xml.find("<MarkerFile d:type=\"cDeltaString\">" + (named ? list : "") + "</"), std::string::npos);
    EXPECT_NE(xml.find("<LineFile d:type=\"cDeltaString\">" + (named ? "" : list) + "</"), std::string::npos);
    const auto red = xml.find("<Red ");
    ASSERT_NE(red, std::string::npos) << xml;
    const std::string redText = xml.substr(xml.find('>', red) + 1, 5);
    EXPECT_EQ(redText.starts_with("0.502"), !named) << redText;
  }
}

// Older files go to their backup names; a blueprint the converter refuses ends the run,
// leaves the new list in place and never installs the previous line's binary.
TEST_F(MarkerBuildTest, KeepsBackupsAndInstallsOnlyAVerifiedBinary) {
  TempFolders::WriteFile(DestinationNative() / "route1.dcsv", "old list");
  TempFolders::WriteFile(DestinationNative() / "route1.dcsv.bak", "older list");
  markers::BuildRun run{markers::Templates::Read()};
  const std::string reference = markers::ReferenceInAssets(Destination());
  ASSERT_TRUE(markers::Build(run, {"1,2\r\n", false}, Destination(), "route", "route1", reference, {}).ok);
  EXPECT_EQ(Read(DestinationNative() / "route1.dcsv.bak1"), "old list");
  EXPECT_EQ(Read(DestinationNative() / "route1.dcsv.bak"), "older list");
  ASSERT_TRUE(markers::Build(run, {"1,2\r\n", false}, Destination(), "route", "route1", reference, {}).ok);
  EXPECT_TRUE(fs::exists(DestinationNative() / "route1.bin.bak"));

  run.templates.blueprint = "<cBlueprintLoader><broken";
  const markers::BuildResult failed =
      markers::Build(run, {"5,6\r\n", false}, Destination(), "route", "route2", reference, {});
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.endsRun);
  EXPECT_TRUE(failed.problem.starts_with("Serz.exe could not convert file route.bin\r\n"
                                         "This is a limitation of Serz.exe and out of my control."));
  EXPECT_TRUE(fs::exists(DestinationNative() / "route2.dcsv"));
  EXPECT_FALSE(fs::exists(DestinationNative() / "route2.bin"));
  // Only this marker file's work files, without line numbers.
  std::vector<std::string> work;
  for (const auto& entry : fs::directory_iterator(folders_.ProgramNative() / "TempFiles" / "Markers"))
    work.push_back(entry.path().filename().string());
  std::sort(work.begin(), work.end());
  EXPECT_EQ(work, (std::vector<std::string>{"route.xml"}));
}

// The .csv conversion's output: a file of a KML with three lines written twice into one
// folder skips a number wherever an older file was moved to its backup name.
TEST_F(MarkerBuildTest, CsvFilesOfSeveralLinesSkipNumbersAfterBackups) {
  const std::string source = paths::ToInternal(folders_.Root() / "three.kml");
  TempFolders::WriteFile(folders_.Root() / "three.kml",
                         Kml("<LineString><coordinates>\n1,1,0 </coordinates></LineString>"
                             "<LineString><coordinates>\n2,2,0 </coordinates></LineString>"
                             "<LineString><coordinates>\n3,3,0 </coordinates></LineString>"));
  auto convert = [&] {
    int n = 0;  // the line number starts again with every run
    const markers::FileRows file = markers::ReadMarkerFile(source, Run::Csv);
    ASSERT_TRUE(file.severalLines);
    ASSERT_TRUE(file.endsRun);
    for (const Rows& rows : file.lines) {
      ++n;
      const markers::CsvWritten out = markers::WriteMarkerCsv(Destination(), markers::BaseName(source) + std::to_string(n), rows);
      ASSERT_TRUE(out.written) << out.problem;
      if (out.hadOld) ++n;
    }
  };
  convert();
  convert();
  for (const char* name : {"three1.csv", "three1.csv.bak", "three3.csv", "three3.csv.bak", "three5.csv"})
    EXPECT_TRUE(fs::exists(DestinationNative() / name)) << name;
  EXPECT_EQ(Read(DestinationNative() / "three3.csv"), "2,2\r\n");
  EXPECT_EQ(Read(DestinationNative() / "three5.csv"), "3,3\r\n");
  const markers::CsvWritten none = markers::WriteMarkerCsv(Destination(), "empty", Rows{});
  EXPECT_FALSE(none.written);
  EXPECT_FALSE(fs::exists(DestinationNative() / "empty.csv"));
}
