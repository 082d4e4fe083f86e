// Times the scenario packager's stock rows ("Add to Package" reads the lamps of every
// vehicle of the scenario: RouteStock::CheckStock) on a generated scenario whose train
// has 1,250 and then 5,000 vehicles, each with a blueprint of its own, beside the anchor
// in the same run: the same Scenario.bin and blueprints as XML read and parsed by
// pugixml, one after the other (bench/PlainAnchors.h). Also the longest stretch without window events
// and how long "&Abort" at the middle vehicle takes to give the window back.
// Generated files are made once in the work folder and reused by later runs.
//   bench_package_stock [work folder]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteToolsDemo.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;
using bench::Seconds;

namespace {

// The generated tree for `vehicles` vehicles below `work` (made once); the scenario's
// folder relative to its root.
std::string Train(const fs::path& root, std::size_t vehicles) {
  const fs::path marker = root / "complete";
  if (fs::exists(marker)) return bench::ReadAll(marker);
  std::printf("generating a train of %zu vehicles in %s ...\n", vehicles, root.c_str());
  std::fflush(stdout);
  fs::remove_all(root);
  const std::string folder = demo::WriteStockTrain(root / "RailWorks", vehicles);
  std::ofstream(marker, std::ios::binary) << folder;
  return folder;
}

// The files CheckStock reads: the scenario and every blueprint not excluded by its name.
std::vector<fs::path> DecodedFiles(const fs::path& sim, const fs::path& scenario) {
  std::vector<fs::path> files{scenario / "Scenario.bin"};
  for (const auto& e : fs::recursive_directory_iterator(sim / "Assets/Veldane/StockDemo/RailVehicles/Train"))
    if (e.is_regular_file() && !e.path().stem().string().ends_with("_DEAD")) files.push_back(e.path());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Each train has a simulator folder of its own below the work folder; the program
  // folder is shared.
  const bench::WindowBenchFolders folders = bench::UseWindowBenchFolders(argc, argv, "veldane-bench-package-stock");
  const fs::path work = folders.work, program = folders.program;
  fs::create_directories(program / "TempFiles");
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });

  std::vector<std::pair<std::size_t, std::string>> trains;
  for (const std::size_t vehicles : {std::size_t{1250}, std::size_t{5000}})
    trains.emplace_back(vehicles, Train(work / ("train-" + std::to_string(vehicles)), vehicles));
  bench::PrintLoad("uptime: ");

  frmDelRoute* window = frmDelRoute::Instance();
  QListWidget* rows = window->Controls().List5;
  FreezeMeter freeze;
  std::printf("%-70s %9s\n", "", "seconds");
  for (const auto& [vehicles, relative] : trains) {
    const fs::path sim = work / ("train-" + std::to_string(vehicles)) / "RailWorks";
    SimulatorPath = paths::ToInternal(sim);
    const std::string scenario = SimulatorPath + "\\" + relative;
    const fs::path scenarioNative = paths::ToNative(scenario);

    // The anchor: every file CheckStock reads, as XML read and parsed by pugixml in turn
    // (bench/PlainAnchors.h).
    const std::vector<fs::path> files = DecodedFiles(sim, scenarioNative);
    std::size_t decoded = 0;
    double tAnchor = 0;
    {
      const bench::Twins twins(files, work / "anchor-twins");
      tAnchor = Seconds([&] { decoded = static_cast<std::size_t>(twins.Parse()); });
    }

    // Twice: into an empty work folder, then over its working copies.
    double tRows[2] = {0, 0};
    long long stall[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      if (run == 0) fs::remove_all(program / "TempFiles" / "Routes");
      rows->clear();
      freeze.Reset();
      tRows[run] = Seconds([&] { window->Stock().CheckStock(scenario); });
      stall[run] = freeze.WorstMs();
    }
    const int listed = rows->count();

    // "&Abort" as the middle vehicle's row is taken: the time until CheckStock returns.
    rows->clear();
    std::chrono::steady_clock::time_point pressed;
    window->Stock().StepStarted = [&](long index) {
      if (index != static_cast<long>(vehicles / 2)) return;
      pressed = std::chrono::steady_clock::now();
      window->Controls().Command[10]->click();
    };
    freeze.Reset();
    const bool whole = window->Stock().CheckStock(scenario);
    const double abortMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
    const long long abortStall = freeze.WorstMs();
    window->Stock().StepStarted = nullptr;

    const std::string size = std::to_string(vehicles) + " vehicles, " + std::to_string(files.size()) + " files";
    std::printf("%-70s %9.3f  (%zu parsed)\n", ("anchor: its files as XML, pugixml parse in turn (" + size + ")").c_str(),
                tAnchor, decoded);
    for (int run = 0; run < 2; ++run)
      std::printf("%-70s %9.3f  %.2f x anchor, longest stall %lld ms\n",
                  (std::string("Add to Package's stock rows, ") + (run == 0 ? "empty work folder" : "again")).c_str(),
                  tRows[run], tRows[run] / tAnchor, stall[run]);
    std::printf("%-70s %9zu rows\n", "  rows listed", static_cast<std::size_t>(listed));
    std::printf("%-70s %9.1f ms  (%s, longest stall %lld ms)\n", "  \"&Abort\" at the middle vehicle until CheckStock returns",
                abortMs, whole ? "NOT stopped" : "stopped", abortStall);
    std::fflush(stdout);
  }
  window->close();
  return 0;
}
