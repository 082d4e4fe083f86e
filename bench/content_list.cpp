// Times the content lister's "Add to List" of "*.*" over a generated routes tree,
// beside two anchors in the same run: `find <routes> -type f` (the walk alone) and `cat`
// of every properties file (the reads of the route and scenario names). The lister
// reads each properties file once a scan, so its time should stay a small multiple of
// the walk's plus the reads'.
//   bench_content_list [routes [files per route [rounds]]]
// defaults 40 routes of 1,000 files (40,000 files, 20 scenarios a route), 5 rounds after
// one to warm both (medians given); the tree is made once under /tmp and reused by later
// runs of the same shape.
#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "utilities/UtilitiesDemo.h"
#include "utilities/frmContent.h"

namespace fs = std::filesystem;
using bench::Median;
using bench::Quote;
using bench::RunCount;
using bench::Seconds;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::size_t routes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 40;
  const std::size_t files = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
  const std::size_t scenarios = 20;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const fs::path root = "/tmp/veldane-bench-content-" + std::to_string(routes) + "x" + std::to_string(files);
  const fs::path sim = root / "RailWorks", program = root / "program";
  fs::path marker = root;
  marker += ".complete";
  if (!fs::exists(marker)) {
    std::printf("generating %zu routes of %zu files under %s ...\n", routes, files, root.c_str());
    fs::remove_all(root);
    demo::WriteContentTree(sim, routes, scenarios, files);
    std::ofstream(marker) << "ok";
  }
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  bench::PlaceholderLanguage();
  SimulatorPath = paths::ToInternal(sim);
  const fs::path routesFolder = sim / "Content" / "Routes";

  const std::string findCommand = "find " + Quote(routesFolder.string()) + " -type f";

  // One Add to List in a fresh window; its time, processor times, rows and stall.
  struct Scan {
    double seconds = 0, cpu = 0, windowCpu = 0;
    long rows = 0, propertiesRead = 0;
    long long freeze = 0;
  };
  auto addToList = [] {
    frmContent* w = ui::ShowModeless<frmContent>();
    w->Text1->setEditText("*.*");
    Scan scan;
    {
      ui::Script script;
      script.Answer(ui::vbOK, "added to the grid");
      FreezeMeter meter;
      meter.Reset();
      const double cpu0 = bench::ProcessCpuSeconds(), window0 = bench::ThreadCpuSeconds();
      scan.seconds = Seconds([&] { w->Command1_Click(); });
      scan.cpu = bench::ProcessCpuSeconds() - cpu0;
      scan.windowCpu = bench::ThreadCpuSeconds() - window0;
      scan.freeze = meter.WorstMs();
    }
    scan.rows = w->VSFG1->Rows() - 1;
    scan.propertiesRead = w->PropertiesFilesRead();
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return scan;
  };
  // Both warmed once (the walk's folders and the scan's file status in the file
  // system's cache), then timed in turns; the figures are the rounds' medians.
  long found = RunCount(findCommand + " | wc -l");
  addToList();
  const double cat = Seconds([&] {
    RunCount(findCommand + " -name '*Properties.xml' -exec cat {} + | wc -c");
  });
  std::vector<double> finds, scans, ratios, cpus, windowCpus;
  long long freeze = 0;
  Scan last;
  for (int round = 0; round < rounds; ++round) {
    const double find = Seconds([&] { found = RunCount(findCommand + " | wc -l"); });
    last = addToList();
    finds.push_back(find);
    scans.push_back(last.seconds);
    ratios.push_back(find > 0 ? last.seconds / find : 0.0);
    cpus.push_back(last.cpu);
    windowCpus.push_back(last.windowCpu);
    freeze = std::max(freeze, last.freeze);
  }
  const double find = Median(finds), scan = Median(scans);
  std::printf("%zu routes, %ld files (%zu scenarios a route), medians of %d rounds\n", routes, found, scenarios, rounds);
  std::printf("  anchor: find -type f                     %8.3f s\n", find);
  std::printf("  anchor: cat of every properties file     %8.3f s\n", cat);
  std::printf("  Add to List *.* (walk, split, names)     %8.3f s  (%ld rows, %.1fx find (rounds %.1f-%.1fx), %.1fx find + cat)\n",
              scan, last.rows, Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()), find + cat > 0 ? scan / (find + cat) : 0.0);
  std::printf("  processor time: all threads / window's    %8.3f s / %.3f s\n", Median(cpus),
              Median(windowCpus));
  std::printf("  properties files read by the scan        %8ld\n", last.propertiesRead);
  std::printf("  longest stretch without window events    %8lld ms\n", freeze);
  return 0;
}
