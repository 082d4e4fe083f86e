// Times the scenario repairs on a generated scenario of about 20 MB: 5,000 consists of
// which every other one carries no vehicle. Through the consist comparison window it
// removes the empty half (conversion, cut, conversion back, replacement with a backup)
// and lists the remaining consists into a pane (conversion and listing), beside two
// anchors run in the same process: the same scenario as XML read and parsed by pugixml,
// written beside itself and renamed into place keeping the old one
// (bench/PlainAnchors.h), and `grep -c "<cConsist d:id"` over its XML.
//   bench_scenario_repair [megabytes] [consists]
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/frmConsistDupe.h"

namespace fs = std::filesystem;
using bench::Seconds;

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks the platform plugin in its constructor.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
  const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-scenario-repair-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  // Used both as the route's folder name and as the DevString in its properties, so the two agree.
  const std::string routeId = "00000000-0000-0000-0000-00000000b048";
  const fs::path route = sim / "Content/Routes" / routeId;
  const fs::path folder = route / "Scenarios/S";
  fs::create_directories(program / "TempFiles");
  fs::create_directories(folder);
  // The built program folder lies beside the executable's own folder: build/bench/x leads to
  // build/program. The converter is copied from there because the program folder becomes the
  // temporary one.
  const fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program";
  fs::copy_file(built / "serz.exe", program / "serz.exe", fs::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });

  // Every other consist empty; the others with as many vehicles as make the size asked.
  auto scenario = [&](int vehicles) {
    // Builds the whole scenario for a given number of vehicles per full consist. It is called with
    // 0, 1 and 2 to measure sizes first, and then with the final number.
    std::vector<demo::EditorConsist> consists(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      demo::EditorConsist& c = consists[static_cast<size_t>(i)];
      c.names = {"Service " + std::to_string(i)};
      // Consist 0 is the player's and, being even, has vehicles, so it is not among the empty ones
      // to be removed.
      c.player = i == 0;
      // Odd indexes stay without vehicles: of 5,000 consists, 2,500 are empty.
      if (i % 2 == 1) continue;
      // Numbers of neighbouring full consists start 24 apart, 60000 for consist 0 and 60024 for
      // consist 2. They overlap once a consist has more than 24 vehicles, so they are not a unique
      // key.
      for (int v = 0; v < vehicles; ++v)
        c.vehicles.push_back(demo::EditorStock("Kuju", "RailSimulator", "RailVehicles\\Freight\\HTA.xml", "HTA",
                                               std::to_string(60000 + i * 12 + v)));
    }
    return demo::EditorScenarioXml(consists);
  };
  // What one more vehicle in every full consist adds. Measuring from one to two vehicles leaves
  // out any markup that would appear with the first vehicle alone.
  const size_t perVehicle = scenario(2).size() - scenario(1).size();
  const size_t bare = scenario(0).size();
  // The cast rounds down: with 5 MB bare and 4 MB per vehicle, 20 MB gives 3. At least one vehicle
  // is kept, since otherwise the full consists would be empty as well and there would be no half
  // to remove.
  const int vehicles =
      std::max(1, static_cast<int>((megabytes * 1e6 - static_cast<double>(bare)) / static_cast<double>(perVehicle)));
  const std::string xml = scenario(vehicles);
  {
    demo::EditorProperties p;
    p.displayName = {"Half empty"};
    std::ofstream(folder / "ScenarioProperties.xml", std::ios::binary) << demo::EditorScenarioProperties(p);
    std::ofstream(route / "RouteProperties.xml", std::ios::binary)
        << "<cRouteProperties><ID><cGUID><DevString>" + routeId +
               "</DevString></cGUID></ID><DisplayName><Localisation-cUserLocalisedString><English>Bench"
               "</English></Localisation-cUserLocalisedString></DisplayName></cRouteProperties>";
  }
  const fs::path xmlFile = root / "Scenario.xml";
  std::ofstream(xmlFile, std::ios::binary) << xml;
  const fs::path serz = program / "serz.exe";
  auto serzLine = [&](const fs::path& in, const char* option, const fs::path& out) {
    return bench::Quote(serz.string()) + " " + bench::Quote(in.string()) + " " + option + bench::Quote(out.string()) +
           " > /dev/null";
  };
  // The window works on the binary, so the generated XML is converted once here, before anything
  // is timed.
  if (std::system(serzLine(xmlFile, "bin:", folder / "Scenario.bin").c_str()) != 0)
    std::fprintf(stderr, "the stand-in did not write Scenario.bin\n");
  const fs::path original = root / "original.bin";
  // The removal replaces Scenario.bin, so a copy of the first state is kept. It is the input of
  // the rewrite anchor and the size that the result is compared with.
  fs::copy_file(folder / "Scenario.bin", original);
  // Prepared outside the timed steps and before the cut, so the anchor later rewrites the full
  // scenario.
  const bench::Twins twin({original}, root / "anchor-twin");

  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");
  // The pointer turns null if the window is deleted on closing, which the check at the end relies
  // on.
  QPointer<frmConsistDupe> window = ui::LoadWindow<frmConsistDupe>();
  window->show();
  // Loading the window and choosing the scenario happen before the meter is reset, so they are not
  // part of any figure.
  window->Command1_Click(1);
  window->List3->SetIsSelected(1, true);

  FreezeMeter freeze;
  freeze.Reset();
  double tRemove = 0;
  {
    ui::Script script;
    // The confirmation is matched by its placeholder text, so it changes if the program asks with
    // another language entry. The block ends the script before the listing.
    script.Answer(ui::vbOK, "Text 560");
    tRemove = Seconds([&] { window->Command3_Click(); });
  }
  const long long freezeRemove = freeze.WorstMs();
  // A backup alone would not show that anything was cut, so the new binary must also be smaller
  // than the copy of the old one.
  const bool removed = fs::exists(folder / "Scenario.bak") && fs::file_size(folder / "Scenario.bin") < fs::file_size(original);
  freeze.Reset();
  const double tList = Seconds([&] { window->Command5_Click(); });
  const long long freezeList = freeze.WorstMs();
  // A reference into the window, so it has to be used before the window closes.
  const std::string& pane = window->PaneText(1);
  size_t listed = 0;
  // Counts the headings in the pane, moving one character past each hit to find the next. With
  // 5,000 consists and the empty half gone, 2,500 would be listed.
  for (size_t at = pane.find("Consist["); at != std::string::npos; at = pane.find("Consist[", at + 1)) ++listed;

  int status = 0;
  // Rewrite gives the number of files put in place, and there is one file here, so any other
  // result is a failure.
  const double tRoundTrip = Seconds([&] { status = twin.Rewrite() == 1 ? 0 : 1; });
  // Built after the removal, so it holds the smaller scenario, and outside the timing, so that the
  // parse alone is measured.
  const bench::Twins left({folder / "Scenario.bin"}, root / "anchor-left");  // what the listing reads
  // Combined with the rewrite's status: the note on the rewrite row reports a failure of either
  // pugixml anchor.
  const double tParse = Seconds([&] { status |= left.Parse() == 1 ? 0 : 1; });
  // Searches the XML as generated, with the empty consists still in it, not what the removal left.
  // grep exits with 1 when no line matches, and here that too is shown as failed.
  const std::string grep = "grep -c \"<cConsist d:id\" " + bench::Quote(xmlFile.string()) + " > /dev/null";
  int grepStatus = 0;
  const double tGrep = Seconds([&] { grepStatus = std::system(grep.c_str()); });

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%.1f MB, %d consists, %d vehicles in each full one)%s\n",
              "remove the empty half of the consists", tRemove, static_cast<double>(xml.size()) / 1e6, count, vehicles,
              removed ? "" : "  (not removed)");
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeRemove);
  std::printf("%-64s %9.3f  (%zu consists listed)\n", "list the consists left into a pane", tList, listed);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeList);
  std::printf("%-64s %9.3f%s\n", "the same scenario as XML, pugixml rewrite with backup (anchor)", tRoundTrip,
              status == 0 ? "" : "  (an anchor failed)");
  std::printf("%-64s %9.3f%s\n", "grep -c \"<cConsist d:id\" over its XML (anchor)", tGrep,
              grepStatus == 0 ? "" : "  (failed)");
  // Compares the whole removal, conversions included, with a plain rewrite of the full scenario;
  // the floor avoids a division by zero.
  std::printf("%-64s %9.2f\n", "ratio: remove / rewrite anchor", tRemove / std::max(tRoundTrip, 1e-9));
  std::printf("%-64s %9.3f\n", "the scenario left as XML, pugixml parse (anchor)", tParse);
  std::printf("%-64s %9.2f\n", "ratio: list / parse anchor", tList / std::max(tParse, 1e-9));
  // The window may already be gone, and if not it must be closed while the QApplication still
  // exists.
  if (window) window->close();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
