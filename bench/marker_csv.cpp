// Times the marker readers at three sizes each, beside a plain tool reading the same
// files in the same run:
// - the .csv conversion (read by the .csv run's rules, then written with its backup) of a
//   generated GPX track (12.5 / 25 / 50 MB) and a single-path KML file (5 / 10 / 20 MB),
//   beside `grep -c "<trkpt"` and `grep -c ",0 "`;
// - the read of a GPX file of waypoints and no track (10,000 / 40,000 / 160,000 points),
//   as the marker window's run reads a file, beside `wc -l`.
// Each figure is the median of five runs; "growth" is the time per point at a size over
// the time per point at the smallest (1.0 is linear).
// The files are generated once in /tmp and reused.
//   bench_marker_csv [work folder]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/Paths.h"
#include "routes/MarkerFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Gpx(size_t bytes) {
  std::string x = "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.1\">\r\n<trk><name>Survey</name><trkseg>\r\n";
  char line[160];
  for (long i = 0; x.size() < bytes; ++i) {
    std::snprintf(line, sizeof line, "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%.1f</ele></trkpt>\r\n", 53.0 + i * 1e-6,
                  -1.5 - i * 1e-6, 100.0 + i % 50);
    x += line;
  }
  return x + "</trkseg></trk>\r\n</gpx>\r\n";
}

std::string Kml(size_t bytes) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
                  "<Document><Placemark><name>Main Line</name><LineString><coordinates>\r\n";
  char triple[80];
  for (long i = 0; x.size() < bytes; ++i) {
    std::snprintf(triple, sizeof triple, "%.6f,%.6f,0 \r\n", -1.5 - i * 1e-6, 53.0 + i * 1e-6);
    x += triple;
  }
  return x + "</coordinates></LineString></Placemark></Document>\r\n</kml>\r\n";
}

std::string Waypoints(long points) {
  std::string x = "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.1\">\r\n";
  char line[200];
  for (long i = 0; i < points; ++i) {
    std::snprintf(line, sizeof line, "<wpt lat=\"%.6f\" lon=\"%.6f\"><name>Point %ld</name></wpt>\r\n",
                  53.0 + i * 1e-6, -1.5 - i * 1e-6, i);
    x += line;
  }
  return x + "</gpx>\r\n";
}

long Points(const markers::FileRows& rows) {
  long points = 0;
  for (const markers::Rows& r : rows.lines)
    for (char ch : r.text) points += ch == ',';  // one comma a point
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-markers";
  const fs::path out = work / "out";
  struct Size {
    const char* what;
    fs::path file;
    std::function<std::string()> make;
    const char* anchor;  // the shell command's text before the file
    bool writeCsv;
  };
  std::vector<Size> sizes;
  for (int mb : {12, 25, 50})
    sizes.push_back({"GPX track, .csv conversion", work / ("Survey" + std::to_string(mb) + ".gpx"),
                     [mb] { return Gpx(mb * 1000u * 1000u); }, "grep -c '<trkpt'", true});
  for (int mb : {5, 10, 20})
    sizes.push_back({"single-path KML, .csv conversion", work / ("Main Line" + std::to_string(mb) + ".kml"),
                     [mb] { return Kml(mb * 1000u * 1000u); }, "grep -c ',0 '", true});
  for (long points : {10000L, 40000L, 160000L})
    sizes.push_back({"GPX waypoints, read", work / ("Waypoints" + std::to_string(points) + ".gpx"),
                     [points] { return Waypoints(points); }, "wc -l <", false});
  if (!fs::exists(work / "files3.complete")) {
    std::printf("generating the marker files in %s ...\n", work.c_str());
    for (const Size& s : sizes) bench::WriteFile(s.file, s.make());
    bench::WriteFile(work / "files3.complete", "done");
  }
  fs::create_directories(out);
  paths::SetProgramFolder(paths::ToInternal(work));

  std::printf("%-34s %6s %9s %10s %10s %7s %9s %7s %8s\n", "", "MB", "points", "reader s", "anchor s", "ratio",
              "us/point", "growth", "read s");
  bool ok = true;
  double firstPerPoint = 0;
  const char* group = "";
  for (const Size& s : sizes) {
    long points = 0;
    const std::string file = paths::ToInternal(s.file);
    const double tRead = bench::MedianSeconds(5, [&] {
      for (const fs::directory_entry& e : fs::directory_iterator(out)) fs::remove(e.path());
      const markers::FileRows rows = markers::ReadMarkerFile(file, markers::Run::Csv);
      if (s.writeCsv)
        for (const markers::Rows& r : rows.lines)
          if (!markers::WriteMarkerCsv(paths::ToInternal(out), markers::BaseName(file), r).written) ok = false;
    });
    // The read alone, without the write of the .csv file and its backup.
    const double tReadOnly = bench::MedianSeconds(5, [&] { markers::ReadMarkerFile(file, markers::Run::Csv); });
    // The points the reader gave, counted outside the times.
    points = Points(markers::ReadMarkerFile(file, markers::Run::Csv));
    const std::string anchor = std::string(s.anchor) + " " + bench::Quote(s.file.string());
    long counted = 0;
    const double tAnchor = bench::MedianSeconds(5, [&] { counted = bench::RunCount(anchor); });
    const double perPoint = points > 0 ? tRead / points * 1e6 : 0;
    if (std::string(group) != s.what) {
      group = s.what;
      firstPerPoint = perPoint;
    }
    std::printf("%-34s %6.1f %9ld %10.4f %10.4f %7.2f %9.3f %7.2f %8.4f  (anchor counted %ld)\n", s.what,
                fs::file_size(s.file) / 1e6, points, tRead, tAnchor, tRead / tAnchor, perPoint,
                firstPerPoint > 0 ? perPoint / firstPerPoint : 0.0, tReadOnly, counted);
    ok = ok && points > 0;
  }
  return ok ? 0 : 1;
}
