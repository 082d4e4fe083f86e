// Times the scenario details and the work order on a generated scenario of about 20 MB
// with 5,000 consists, and the route track index of a track network of about 20 MB, beside
// anchors run in the same process: each file's XML read and parsed by pugixml
// (bench/PlainAnchors.h), and `grep -c` of "</cConsist>" or "<Network-cTrackRibbon"
// over the XML. The details listing is also timed on a quarter of the consists: a
// listing that grows with the square of the consists shows a ratio far above 4.
//   bench_scenario_details [megabytes] [consists]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "scenarios/ScenarioDetails.h"
#include "scenarios/ScenarioDetailsDemo.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/TrackIndex.h"
#include "scenarios/WorkOrder.h"

namespace fs = std::filesystem;
using bench::Seconds;

namespace {

// `count` consists, the first one the player's service, each with `stops` pick-ups.
std::string Scenario(int count, int stops) {
  std::vector<demo::DemoConsist> consists;
  consists.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The first consist starts from the ready-made service and the rest from an empty one; the
    // pick-ups below are added after whatever instructions it already has.
    demo::DemoConsist c = i == 0 ? demo::QuarryRun() : demo::DemoConsist();
    c.serviceName = "Service " + std::to_string(i);
    // The ids have the form that Network writes, so the listing can find them in the track index.
    // They repeat after 4,000: consist 4000 stands on ribbon-0 again.
    c.ribbon = "ribbon-" + std::to_string(i % 4000);
    for (int s = 0; s < stops; ++s)
      c.instructions.push_back({"cPickUpPassengers", "Stop " + std::to_string(s), "", "Call here",
                                {{"Halt " + std::to_string(s), "Halt", "Default", "1", "600", {"W" + std::to_string(s)}}}});
    consists.push_back(std::move(c));
  }
  return demo::DetailsScenarioXml(consists);
}

// A track network of the given number of ribbons, numbered from 0 so that they match the ribbons
// the consists name.
std::string Network(size_t ribbons) {
  std::vector<demo::DemoRibbon> list(ribbons);
  for (size_t r = 0; r < ribbons; ++r) {
    list[r].id = "ribbon-" + std::to_string(r);
    // Two ribbons in three get a marker and a portal: 0 and 1 do, 2 does not, and so on. The index
    // thus meets ribbons with and without properties.
    if (r % 3 != 2)
      list[r].properties = {{"Network-cTrackMarkerProperty", "Marker " + std::to_string(r), true},
                            {"Network-cPortalProperty", "Portal " + std::to_string(r), true}};
  }
  return demo::TrackNetworkXml(list);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
  const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-scenario-details-" + std::to_string(::getpid()));
  const fs::path program = root / "program", route = root / "Route";
  fs::create_directories(program / "TempFiles");
  fs::create_directories(route / "Networks");
  // Two levels up from the executable, then program: an executable at build/bench/x finds
  // build/program. The path comes from /proc, so this works on Linux.
  const fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program";
  // The program folder is switched to the temporary one below, so the converter has to be there
  // too. The copy throws if the built one is missing.
  fs::copy_file(built / "serz.exe", program / "serz.exe", fs::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });

  // Pick-ups per consist that make the size asked for.
  const size_t one = Scenario(count, 1).size(), none = Scenario(count, 0).size();
  // Solves for the pick-ups and rounds to the nearest whole number. If the bare scenario were 5 MB
  // and each round of pick-ups added 3 MB, 20 MB would give 5. When the bare scenario is already
  // larger than asked, the result is held at 0.
  const int stops = std::max(0, static_cast<int>(0.5 + (megabytes * 1e6 - static_cast<double>(none)) /
                                                 static_cast<double>(one - none)));
  const std::string xml = Scenario(count, stops);
  // Same pick-ups per consist as the full scenario, so the number of consists is the one thing
  // that differs between the two listings.
  const std::string quarter = Scenario(count / 4, stops);
  // An average over 200 ribbons, which includes a share of the surrounding markup. The network's
  // size is therefore close to the one asked for, not exact.
  const size_t perRibbon = Network(200).size() / 200;
  const std::string network = Network(static_cast<size_t>(megabytes * 1e6) / perRibbon);

  const fs::path serz = program / "serz.exe";
  // Runs the converter and returns the status of the shell command, 0 for success. The option and
  // the quoted output path are joined without a space, as in bin:"path".
  auto convert = [&](const fs::path& in, const char* option, const fs::path& out) {
    return std::system((bench::Quote(serz.string()) + " " + bench::Quote(in.string()) + " " + option +
                        bench::Quote(out.string()) + " > /dev/null")
                           .c_str());
  };
  // Both XML files stay on disk for the pugixml and grep anchors. The network's binary goes into
  // the route's Networks folder, from which the index is prepared later.
  bench::WriteFile(root / "Scenario.xml", xml);
  bench::WriteFile(root / "Tracks.xml", network);
  if (convert(root / "Scenario.xml", "bin:", root / "Scenario.bin") != 0 ||
      convert(root / "Tracks.xml", "bin:", route / "Networks/Tracks.bin") != 0)
    std::fprintf(stderr, "the stand-in did not write the binaries\n");

  demo::EditorProperties p;
  p.displayName = {"Bench"};
  const std::string properties = demo::EditorScenarioProperties(p);
  // Built before the timing starts, so the details figures hold the lookups in the index but not
  // the cost of parsing the network.
  const trackindex::TrackIndex index = trackindex::TrackIndex::Read(trackindex::BuildTrackIndex(network));

  size_t rows = 0;
  const double tDetails = bench::Best(3, [&] {
    rows = scenariodetails::ListConsists(xml, true, index, "English").rows.size();
    scenariodetails::ReadProperties(properties, "English");
  });
  // With the default 5,000 consists this lists 1,250. Linear work gives a ratio near 4, while work
  // growing with the square would come near 16.
  const double tQuarter = bench::Best(3, [&] { scenariodetails::ListConsists(quarter, true, index, "English"); });
  size_t orderSize = 0;
  const double tOrder = bench::Best(3, [&] {
    orderSize = workorder::BuildWorkOrder({properties, xml, "Bench", "", "English"}).text.size();
  });
  int status = 0;
  long parsed = 0, tracksParsed = 0;
  const double tScenarioParse = bench::Best(3, [&] { parsed = bench::ParseTwins({root / "Scenario.xml"}); });
  const double tGrepConsists = Seconds([&] {
    // The value is a wait status, which holds the exit code times 256. grep exits with 1 when
    // nothing matches (256) and with 2 on an error (512), so the comparison counts errors alone as
    // failures.
    status |= std::system(("grep -c \"</cConsist>\" " + bench::Quote((root / "Scenario.xml").string()) + " > /dev/null").c_str()) > 256;
  });

  bool ready = false;
  // Timed as the program runs it, with the confirmation answered by the script. The script must
  // stay alive until the call returns, so both live inside the timed step.
  const double tIndex = Seconds([&] {
    ui::Script script;
    script.Answer(ui::vbOK, "About to index");
    ui::BusyScope busy;
    ready = trackindex::PrepareTrackIndex(busy, "Bench", paths::ToInternal(route)) == trackindex::Prepared::Ready;
  });
  size_t lines = 0;
  // Works on the text in memory, without the converter or an index file. The gap to the figure
  // above is what conversion and files cost.
  const double tParse = bench::Best(2, [&] { lines = trackindex::TrackIndex::Read(trackindex::BuildTrackIndex(network)).Count(); });
  const double tTracksParse = bench::Best(2, [&] { tracksParsed = bench::ParseTwins({root / "Tracks.xml"}); });
  const double tGrepRibbons = Seconds([&] {
    status |= std::system(("grep -c \"<Network-cTrackRibbon\" " + bench::Quote((root / "Tracks.xml").string()) + " > /dev/null").c_str()) > 256;
  });

  std::printf("%-66s %9s\n", "", "seconds");
  std::printf("%-66s %9.3f  (%.1f MB, %d consists, %zu rows)\n", "details: properties and every consist's rows", tDetails,
              static_cast<double>(xml.size()) / 1e6, count, rows);
  // The guard avoids dividing by zero when a very small scenario lists faster than the clock can
  // tell.
  std::printf("%-66s %9.3f  (ratio %.1f for 4 times the consists)\n", "details of a quarter of the consists", tQuarter,
              tQuarter > 0 ? tDetails / tQuarter : 0.0);
  std::printf("%-66s %9.3f  (%zu characters)\n", "work order of the player's service", tOrder, orderSize);
  std::printf("%-66s %9.3f\n", "the scenario's XML read and parsed by pugixml (anchor)", tScenarioParse);
  std::printf("%-66s %9.3f\n", "grep -c \"</cConsist>\" over its XML (anchor)", tGrepConsists);
  std::printf("%-66s %9.3f  (%.1f MB)%s\n", "track index: conversion, parse and file", tIndex,
              static_cast<double>(network.size()) / 1e6, ready ? "" : "  (not built)");
  std::printf("%-66s %9.3f  (%zu lines)\n", "track index: parse and read back alone", tParse, lines);
  std::printf("%-66s %9.3f\n", "the network's XML read and parsed by pugixml (anchor)", tTracksParse);
  // The note on this last row covers all four anchors: both grep statuses, and one file parsed for
  // the scenario plus one for the network.
  std::printf("%-66s %9.3f%s\n", "grep -c \"<Network-cTrackRibbon\" over its XML (anchor)", tGrepRibbons,
              status == 0 && parsed + tracksParsed == 2 ? "" : "  (an anchor failed)");
  // The small floor keeps the division defined if an anchor's time comes out as zero.
  std::printf("%-66s %9.2f\n", "ratio: details / parse", tDetails / std::max(tScenarioParse, 1e-9));
  std::printf("%-66s %9.2f\n", "ratio: work order / parse", tOrder / std::max(tScenarioParse, 1e-9));
  // The index time includes conversion and file writing while the divisor is the parse alone, so
  // this ratio compares unequal amounts of work.
  std::printf("%-66s %9.2f\n", "ratio: track index / parse", tIndex / std::max(tTracksParse, 1e-9));
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
