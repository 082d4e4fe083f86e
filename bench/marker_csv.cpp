// Times the marker .csv conversion (read by the .csv run's rules, then written with its
// backup) of a generated 50 MB GPX track and a 20 MB single-path KML file, beside
// `grep -c "<trkpt"` and `grep -c ",0 "` reading the same files.
// The files are generated once in /tmp and reused.
//   bench_marker_csv [work folder]
#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-markers";
  const fs::path gpx = work / "Survey.gpx", kml = work / "Main Line.kml", out = work / "out";
  if (!fs::exists(work / "files.complete")) {
    std::printf("generating a 50 MB GPX track and a 20 MB KML path in %s ...\n", work.c_str());
    bench::WriteFile(gpx, Gpx(50u * 1000 * 1000));
    bench::WriteFile(kml, Kml(20u * 1000 * 1000));
    bench::WriteFile(work / "files.complete", "done");
  }
  fs::create_directories(out);
  paths::SetProgramFolder(paths::ToInternal(work));

  struct Case {
    const char* what;
    fs::path file;
    const char* grepFor;
  };
  const Case cases[] = {{"GPX track", gpx, "<trkpt"}, {"single-path KML", kml, ",0 "}};
  std::printf("%-46s %9s %9s %8s %11s\n", "", "convert s", "grep -c s", "ratio", "points");
  bool ok = true;
  for (const Case& c : cases) {
    long points = 0;
    const double tConvert = bench::Best(3, [&] {
      for (const fs::directory_entry& e : fs::directory_iterator(out)) fs::remove(e.path());
      const markers::FileRows rows = markers::ReadMarkerFile(paths::ToInternal(c.file), markers::Run::Csv);
      points = 0;
      for (const markers::Rows& r : rows.lines) {
        for (char ch : r.text) points += ch == ',';  // one comma a point
        if (!markers::WriteMarkerCsv(paths::ToInternal(out), markers::BaseName(paths::ToInternal(c.file)), r).written)
          ok = false;
      }
    });
    long counted = 0;
    const std::string grep = "grep -c " + bench::Quote(c.grepFor) + " " + bench::Quote(c.file.string());
    const double tGrep = bench::Best(3, [&] { counted = bench::RunCount(grep); });
    std::printf("%-46s %9.3f %9.3f %8.2f %11ld  (grep counted %ld lines; %.0f MB)\n",
                (std::string(".csv conversion of the ") + c.what).c_str(), tConvert, tGrep, tConvert / tGrep, points,
                counted, fs::file_size(c.file) / 1e6);
    ok = ok && points > 0;
  }
  return ok ? 0 : 1;
}
