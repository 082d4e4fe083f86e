// Times the result grid window on large lists: opens a 100,000-row saved report, removes
// its duplicates, and builds the rolling-stock list (mode 6) of a generated 20 MB
// scenario. Each figure is printed beside an anchor run on the same data in the same
// run: `sort -u` of the report and `grep -c` of the scenario. The window's steps also
// print their longest stretch without window events. It never passes or fails on time.
//   bench_list_window [rows] [scenario MB]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "foundation/SharedState.h"
#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"

namespace {

double Time(const char* what, const std::function<void()>& step) { return bench::TimeMs(what, step, 52); }

// Times a step of the window and prints the longest stretch in it without window events.
double TimeWindowStep(const char* what, const std::function<void()>& step) {
  FreezeMeter meter;
  meter.Reset();
  const double ms = Time(what, step);
  std::printf("  longest stretch without window events: %lld ms\n", meter.WorstMs());
  return ms;
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Reference(int provider, int product, int id) {
  return "\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t<BlueprintSetID>\r\n"
         "\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
         "\t\t\t\t\t\t<Provider d:type=\"cDeltaString\">Provider" + std::to_string(provider) + "</Provider>\r\n"
         "\t\t\t\t\t\t<Product d:type=\"cDeltaString\">Product" + std::to_string(product) + "</Product>\r\n"
         "\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t</BlueprintSetID>\r\n"
         "\t\t\t\t<BlueprintID d:type=\"cDeltaString\">RailVehicles\\Wagons\\Wagon" + std::to_string(id) +
         ".xml</BlueprintID>\r\n\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n"
         "\t\t\t<Followers>\r\n\t\t\t\t<Name d:type=\"cDeltaString\">Follower</Name>\r\n"
         "\t\t\t\t<UniqueNumber d:type=\"cDeltaString\">" + std::to_string(100000 + id) + "</UniqueNumber>\r\n"
         "\t\t\t\t<Position d:type=\"sFloat32\">1.2345678</Position>\r\n\t\t\t</Followers>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  const long megabytes = argc > 2 ? std::atol(argv[2]) : 20;
  const auto folder = std::filesystem::temp_directory_path() / "veldane-bench-list-window";
  std::filesystem::create_directories(folder);
  paths::SetProgramFolder(paths::ToInternal(folder));
  bench::PlaceholderLanguage();

  // A saved route report: five columns, a heading, every path about twice.
  std::mt19937 rng(11);
  std::uniform_int_distribution<long> pick(0, rows / 2);
  std::string csv = "Path,Tile,X,Z,\r\n";
  for (long r = 0; r < rows; ++r) {
    const long n = pick(rng);
    csv += "Z:\\RailWorks\\Assets\\Provider" + std::to_string(n % 97) + "\\Product" + std::to_string(n % 13) +
           "\\Scenery\\Item" + std::to_string(n) + ".bin,+000" + std::to_string(n % 50) + "+000" +
           std::to_string(n % 31) + ".bin," + std::to_string(n % 1024) + ",-" + std::to_string(n % 977) + ",\r\n";
  }
  const auto report = folder / "report.csv";
  Write(report, csv);
  std::printf("saved report of %ld rows (%.1f MB)\n", rows, static_cast<double>(csv.size()) / 1e6);

  frmListRS* w = frmListRS::Open({});
  w->show();
  Time("open the saved report in the window", [&] {
    w->List1->LoadGrid(paths::ToInternal(report), FlexGrid::FileCommaText);
    QApplication::processEvents();
  });
  TimeWindowStep("remove duplicates (Command1)", [&] { w->Command1_Click(); });
  std::printf("  rows left: %ld\n", w->List1->Rows() - 1);
  Time("anchor: sort -u of the same report", [&] {
    const std::string cmd = "sort -u '" + report.string() + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::printf("  (sort failed)\n");
  });
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A scenario of about the given size, each consist naming wagons of a few products.
  std::string scenario = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet>\r\n";
  const size_t target = static_cast<size_t>(megabytes) * 1000 * 1000;
  std::uniform_int_distribution<int> wagon(0, 2999);
  long references = 0;
  while (scenario.size() < target) {
    const int id = wagon(rng);
    scenario += Reference(id % 17, id % 5, id);
    ++references;
  }
  scenario += "</cRecordSet>\r\n";
  const auto scenarioFile = folder / "scenario.xml";
  Write(scenarioFile, scenario);
  std::printf("scenario of %.1f MB with %ld blueprint references\n", static_cast<double>(scenario.size()) / 1e6,
              references);
  // Handed over as the route window hands its converted scenario: moved into the request.
  frmListRS::Request request{.mode = 6, .scenarioStockText = std::move(scenario), .reportRouteName = "Bench route"};
  TimeWindowStep("build the mode-6 stock list (window load)",
                 [&] { w = frmListRS::Load(std::move(request)); });
  std::printf("  rows listed: %ld\n", w->List1->Rows() - 1);
  Time("anchor: grep -c of the scenario", [&] {
    const std::string cmd = "grep -c '<BlueprintID d:type' '" + scenarioFile.string() + "' > /dev/null";
    if (std::system(cmd.c_str()) > 256) std::printf("  (grep failed)\n");
  });
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::filesystem::remove_all(folder);
  return 0;
}
