// Times the scenario editor's swaps of rolling stock: "Swap in EVERY consist" on a
// generated scenario of about 20 MB holding 5,000 vehicles of the name swapped, beside
// sed replacing those names in the same XML; and the swap through the scenarios of a
// route (30 scenarios, each converted, changed, converted back and replaced with its
// properties), beside the same scenarios and properties as XML read and parsed by
// pugixml, written beside themselves and renamed into place keeping the old ones
// (bench/PlainAnchors.h).
//   bench_stock_swaps [megabytes] [scenarios]
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "demo/DemoWriter.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/UltraBox.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/StockSwap.h"
#include "scenarios/frmCorvistan.h"

namespace fs = std::filesystem;
using bench::Seconds;

namespace {

// Consists of twelve vehicles; every other vehicle is an "HTA" until `matching` of them
// stand in the scenario, the rest are coal wagons.
std::string Scenario(double megabytes, long matching, long& placed) {
  std::vector<demo::EditorConsist> consists;
  // `size` is an estimate: the first consist alone is turned into XML and its length is added for
  // every consist. Measuring the real text each time would serialise the whole growing list again
  // and again.
  size_t size = 0, perConsist = 0;
  placed = 0;
  // Goes on until both the size and the count are reached, so either can make the scenario larger
  // than the other asks. For 5,000 matching vehicles at six per consist, at least 834 consists are
  // made, however small `megabytes` is.
  for (int made = 0; size < megabytes * 1e6 || placed < matching; ++made) {
    demo::EditorConsist c;
    c.names = {"Service " + std::to_string(made)};
    // Only the first consist is marked as the player's.
    c.player = made == 0;
    for (int i = 0; i < 12; ++i) {
      // The even places 0 to 10 give at most six matches per consist. Once `matching` is reached,
      // the even places get coal wagons too.
      const bool hta = i % 2 == 0 && placed < matching;
      if (hta) ++placed;
      // Twelve numbers are set aside per consist, so no two vehicles share one: vehicle 5 of
      // consist 2 gets 60000 + 24 + 5 = 60029.
      c.vehicles.push_back(demo::EditorStock("Kuju", "RailSimulator",
                                             hta ? "RailVehicles\\Freight\\HTA.xml" : "RailVehicles\\Freight\\Coal.xml",
                                             hta ? "HTA" : "Coal", std::to_string(60000 + made * 12 + i)));
    }
    if (consists.empty()) perConsist = demo::EditorScenarioXml({c}).size();
    consists.push_back(c);
    size += perConsist;
  }
  return demo::EditorScenarioXml(consists);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
  const int routeScenarios = argc > 2 ? std::atoi(argv[2]) : 30;
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-stock-swaps-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  fs::create_directories(program / "TempFiles");
  // The built program folder is found from the running executable, two levels up and then into
  // "program", so the result does not depend on the current directory.
  const fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program";
  fs::copy_file(built / "serz.exe", program / "serz.exe", fs::copy_options::overwrite_existing);
  fs::copy(built / "Templates", program / "Templates", fs::copy_options::recursive | fs::copy_options::skip_existing);
  // From here on the program folder is the copy under `root`, so the temporary files named below
  // lie in the tree that is removed at the end.
  paths::SetProgramFolder(paths::ToInternal(program));
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  // `stockFile` and the blueprint reader's settings below are built from this value, so it has to
  // be set before them.
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");
  fs::create_directories(sim / "Assets/Kuju/RailSimulator/Weather");

  // The new stock: a wagon with a mass and a number list.
  demo::Writer w(sim);
  // The CsvFile value leaves out the leading Assets folder and the extension. It stands for the
  // Numbers.dcsv written next, so the two paths must be changed together.
  w.Binary("Assets\\Veldane\\Wagons\\RailVehicles\\New.bin",
           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
           "d:version=\"1.0\"><Blueprint><cWagonBlueprint><RailVehicleComponent><cRailVehicleComponentBlueprint>"
           "<NumberingList><cCSVContainer><CsvFile d:type=\"cDeltaString\">Veldane\\Wagons\\RailVehicles\\Numbers"
           "</CsvFile></cCSVContainer></NumberingList><Mass d:type=\"sFloat32\">25.5</Mass>"
           "</cRailVehicleComponentBlueprint></RailVehicleComponent></cWagonBlueprint></Blueprint></cBlueprintLoader>");
  w.Bytes("Assets\\Veldane\\Wagons\\RailVehicles\\Numbers.dcsv",
          "<cCSVContainer><CsvItem><cCSVItem><Name>N1</Name></cCSVItem><cCSVItem><Name>N2</Name></cCSVItem>"
          "<cCSVItem><Name>N3</Name></cCSVItem></CsvItem></cCSVContainer>");
  const std::string stockFile = SimulatorPath + "\\Assets\\Veldane\\Wagons\\RailVehicles\\New.bin";

  // ---- Swap in EVERY consist -----------------------------------------------------------
  long matching = 0;
  // `matching` is the out-parameter here: it receives the number of HTA wagons really placed,
  // against which the replaced count is printed.
  const std::string xml = Scenario(megabytes, 5000, matching);
  const fs::path xmlFile = root / "Scenario.xml";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // sed reads it.
  std::ofstream(xmlFile, std::ios::binary) << xml;
  // A QPointer turns null when its window is destroyed, which is why the window is tested again
  // before it is closed.
  QPointer<frmCorvistan> window;
  {
    // This script lives only while the window opens; the timed command gets one of its own further
    // down.
    ui::Script quiet;
    window = frmCorvistan::Open(
        {.propertiesText = demo::EditorScenarioProperties({}), .scenarioXml = xml, .stockListBuilt = false});
  }
  // The three arrays run in parallel: index 0 holds the name, file and blueprint ID of the same
  // wagon, and List3 shows that name in row 0. The count set below must agree with the number of
  // filled entries.
  AvailableStockNames.ReDim(0, 500);
  AvailableStockFiles.ReDim(0, 500);
  AvailableStockBlueprintIDs.ReDim(0, 500);
  AvailableStockNames(0) = "New wagon";
  AvailableStockFiles(0) = stockFile;
  AvailableStockBlueprintIDs(0) = "RailVehicles\\New.xml";
  window->State().AvailableStockCount = 1;
  window->State().StockTypeFilter = "Freight";
  window->List3->addItem("New wagon");
  window->List3->setCurrentRow(0);
  window->List3->item(0)->setSelected(true);
  // The first consist begins with an HTA wagon, because place 0 is even and none has been placed
  // before it.
  window->List1->SetIsSelected(0, true);
  window->List1_Click();
  window->VSG2->SetSelected(1, true);
  FreezeMeter freeze;
  // Reset just before the command and read just after it, so the longest stretch leaves out the
  // set-up of the window and its lists.
  freeze.Reset();
  double tEvery = 0;
  {
    ui::Script script;
    // The script answers the prompt within the timed call, so no wait for a person enters the
    // figure.
    script.Answer(ui::vbOK, "All Consists' Rolling-Stock information will be updated once you save changes.");
    tEvery = Seconds([&] { window->Command22_Click(); });
  }
  const long long freezeEvery = freeze.WorstMs();
  long replaced = 0;
  // A reference into the window's document, not a copy, so the count has to be finished before the
  // window is closed.
  const std::string& swapped = window->Document().xml;
  // The angle brackets limit the count to elements whose whole text is the new name, just as the
  // sed pattern below matches whole names only.
  for (size_t at = swapped.find(">New wagon<"); at != std::string::npos; at = swapped.find(">New wagon<", at + 1))
    ++replaced;
  // The output goes to a file of its own, which leaves the source with its HTA names for the
  // second sed run.
  const std::string sed = "sed -e 's/>HTA</>New wagon</g' " + bench::Quote(xmlFile.string()) + " > " +
                          bench::Quote((root / "sed.xml").string());
  int sedStatus = 0;
  const double tSed = Seconds([&] { sedStatus = std::system(sed.c_str()); });
  // The fair anchor: sed's replacement, then its output read back and parsed, as the
  // window reads the swapped text back into its consists and vehicles.
  long readBack = 0;
  // Runs sed again from the start, so this figure already contains the replacement and is not to
  // be added to `tSed`.
  const double tSedRead = Seconds([&] {
    std::system(sed.c_str());
    readBack = bench::ParseTwins({root / "sed.xml"});
  });
  if (window) window->State().ScenarioChanged = false;
  if (window) window->close();

  // ---- the route's scenarios ----------------------------------------------------------
  scenarios::RouteSwap swap;
  swap.routeFolder = paths::ToInternal(root / "Route");
  std::vector<fs::path> routeFiles;  // what the swap rewrites, for the anchor
  for (int i = 0; i < routeScenarios; ++i) {
    long placed = 0;
    const std::string folder = "S" + std::to_string(i);
    swap.scenarioFolders.push_back(folder);
    // The writer starts in the RailWorks folder, so "..\\Route" leads to the Route folder beside
    // it, the one `routeFolder` names. Each scenario asks for 0.5 MB and 60 HTA wagons, which
    // makes 1,800 vehicles to swap in the default 30 scenarios.
    w.Binary("..\\Route\\Scenarios\\" + folder + "\\Scenario.bin", Scenario(0.5, 60, placed));
    w.Bytes("..\\Route\\Scenarios\\" + folder + "\\ScenarioProperties.xml", demo::EditorScenarioProperties({}));
    // Two files are listed per scenario, so the anchor handles 60 files where the swap reports 30
    // scenarios.
    routeFiles.push_back(root / "Route/Scenarios" / folder / "Scenario.bin");
    routeFiles.push_back(root / "Route/Scenarios" / folder / "ScenarioProperties.xml");
  }
  const scenarios::SwapStock stock{"Veldane", "Wagons", "New wagon", "RailVehicles\\New.xml", "Freight", stockFile};
  // The new wagon's blueprint is read once, before the clock starts, so its conversion is not part
  // of the route's time.
  swap.stock = scenarios::ReadSwapBlueprint(
      stock, {converter::CurrentKind(), paths::ToInternal(program / "TempFiles/temp.xml"), SimulatorPath, "English"});
  // Must be the name that Scenario() gives its matching wagons, or the swap would find nothing to
  // replace.
  swap.oldName = "HTA";
  // Repeats the first two values of `stock`, joined by a bar; a change to one needs the same
  // change to the other.
  swap.preloadEntry = "Veldane|Wagons";
  std::ifstream templ(program / "Templates/ProvHeader.txt", std::ios::binary);
  swap.preloadTemplate.assign(std::istreambuf_iterator<char>(templ), {});
  swap.kind = converter::CurrentKind();
  swap.workXml = paths::ToInternal(program / "TempFiles/temp2.xml");
  const bench::Twins twins(routeFiles, root / "anchor-twins");  // made before the swap changes them
  scenarios::RouteSwapOutcome outcome;
  // The callbacks that return a bool always answer false and the text passed to the other is
  // dropped, so the time is that of the swap itself. Random numbers and identifiers come from the
  // program's real generators.
  const double tRoute = Seconds([&] {
    outcome = scenarios::SwapThroughRoute(
        swap, [] { return false; }, [](const std::string&) {}, [](const std::string&) { return false; },
        RandomFraction, [] { return NewRandomIdentifier(RandomIdForm::EightDigitsSpaced); });
  });
  long placed = 0;
  // Each new file flushed before its rename, as the swap puts every scenario in place.
  const double tAnchor = Seconds([&] { placed = twins.RewriteFlushed(); });

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%.1f MB, %ld of %ld vehicles replaced)\n", "Swap in EVERY consist", tEvery,
              static_cast<double>(xml.size()) / 1e6, replaced, matching);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeEvery);
  std::printf("%-64s %9.3f%s\n", "sed replacing those names in the same XML (anchor)", tSed,
              sedStatus == 0 ? "" : "  (failed)");
  std::printf("%-64s %9.2f\n", "ratio: Swap in EVERY consist / sed", tSed > 0 ? tEvery / tSed : 0.0);
  // ParseTwins was given one file, so any result but 1 means that sed's output was not parsed and
  // the figure is no fair anchor.
  std::printf("%-64s %9.3f%s\n", "sed, its output read back by pugixml (fair anchor)", tSedRead,
              readBack == 1 ? "" : "  (not parsed)");
  std::printf("%-64s %9.2f\n", "ratio: Swap in EVERY consist / fair anchor", tSedRead > 0 ? tEvery / tSedRead : 0.0);
  std::printf("%-64s %9.3f  (%ld scenarios rewritten, %ld vehicles, %zu failed)\n", "swap through the route's scenarios",
              tRoute, outcome.rewritten, outcome.vehicles, outcome.failed.Count());
  std::printf("%-64s %9.3f  (%ld of %zu files)\n", "the same files as XML, pugixml rewrite, flushed, with backup (anchor)", tAnchor,
              placed, twins.Count());
  std::printf("%-64s %9.2f\n", "ratio: swap through the route / anchor", tAnchor > 0 ? tRoute / tAnchor : 0.0);
  if (frmReport::IsLoaded()) frmReport::Instance()->close();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
