// Times the scenario editor's Save as Named Consist on a saved-consist file of 5,000
// consists of ten vehicles: the file converted to text, one consist of twelve vehicles
// appended, converted back, verified and put in place with a backup; beside the same
// file as XML read and parsed by pugixml, written beside itself and renamed into place
// keeping the old one (bench/PlainAnchors.h).
//   bench_named_consist [consists]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "scenarios/SavedConsists.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/frmCorvistan.h"

namespace fs = std::filesystem;
using bench::Seconds;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long consists = argc > 1 ? std::atol(argv[1]) : 5000;
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-named-consist-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  const fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program";
  fs::create_directories(program / "TempFiles");
  fs::copy(built / "Templates", program / "Templates", fs::copy_options::recursive);
  paths::SetProgramFolder(paths::ToInternal(program));
  ResetSharedState();
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");

  // The saved consists, written the way the consist builder writes them.
  savedconsists::Templates templates;
  if (const std::string problem = savedconsists::LoadTemplates(templates); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  std::vector<savedconsists::Row> rows;
  for (long c = 0; c < consists; ++c)
    for (int v = 0; v < 10; ++v)
      rows.push_back({"Consist " + std::to_string(c), savedconsists::NewKey(), savedconsists::NewIdentifier(), "Veld",
                      "Stock", "RailVehicles\\Wagon" + std::to_string((c + v) % 10) + ".xml", v % 2 ? "1" : "0",
                      savedconsists::NewIdentifier()});
  const fs::path file = sim / "Content" / "ConsistTemplates.bin";
  bench::WriteFile(file, serz::Encode(savedconsists::Rebuild(savedconsists::NewHead(templates), savedconsists::kTail,
                                                             rows, {}, templates)));
  const bench::Twins twin({file}, root / "anchor-twin");  // made before the command changes the file

  // The scenario: one consist of twelve vehicles.
  demo::EditorConsist train;
  train.names = {"Bench freight"};
  train.player = true;
  for (int i = 0; i < 12; ++i)
    train.vehicles.push_back(demo::EditorStock("Veld", "Stock", "RailVehicles\\Wagon" + std::to_string(i % 10) + ".xml",
                                               "Wagon " + std::to_string(i % 10), std::to_string(100 + i)));
  fs::create_directories(sim / "Assets/Kuju/RailSimulator/Weather");
  frmCorvistan* window = frmCorvistan::Open(
      {.propertiesText = demo::EditorScenarioProperties({}), .scenarioXml = demo::EditorScenarioXml({train})});
  QApplication::processEvents();
  window->List1->SetIsSelected(0, true);
  window->List1_Click();

  const double tAppend = Seconds([&] {
    ui::Script script;
    script.Input("Bench named consist").Answer(ui::vbOK, "is now ready for use");
    window->cmdConsist_Click();
  });
  savedconsists::Contents after;
  const bool appended = savedconsists::Parse(serz::Decode(bench::ReadAll(file)), SimulatorPath, after) &&
                        after.rows.size() == rows.size() + train.vehicles.size() && fs::exists(file.string() + ".bak");
  window->State().ScenarioChanged = false;
  window->close();
  QApplication::processEvents();

  long placed = 0;
  const double tRound = Seconds([&] { placed = twin.Rewrite(); });

  std::printf("%-66s %9s\n", "", "seconds");
  std::printf("%-66s %9.3f%s  (%ld consists, %zu vehicles)\n", "Save as Named Consist: convert, append, convert back, back up",
              tAppend, appended ? "" : "  (not appended)", consists, rows.size());
  std::printf("%-66s %9.3f%s\n", "  anchor: the same file as XML, pugixml rewrite with backup", tRound,
              placed == 1 ? "" : "  (not rewritten)");
  std::printf("%-66s %9.2f\n", "ratio: Save as Named Consist / anchor", tRound > 0 ? tAppend / tRound : 0.0);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
