// Times the scenario editor on a generated scenario of about 20 MB: opening it (the
// details and the parse of every consist and vehicle) and listing a consist of 500
// vehicles, with the longest stretch without window events during each, beside
// `grep -c "</cConsist>"` on the same XML.
//   bench_scenario_editor [megabytes]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "scenarios/ScenariosDemo.h"
#include "foundation/SharedState.h"
#include "foundation/UltraBox.h"
#include "foundation/frmReport.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/frmCorvistan.h"

namespace fs = std::filesystem;
using bench::Seconds;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-scenario-editor-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });

  // Consists of twelve vehicles with AI destinations, and one of 500 vehicles.
  auto vehicle = [](int i) {
    const bool engine = i % 12 == 0;
    return demo::EditorStock("Kuju", "RailSimulator",
                             engine ? "RailVehicles\\Diesel\\Class66.xml" : "RailVehicles\\Freight\\HTA & hopper.xml",
                             engine ? "Class 66" : "HTA & hopper", std::to_string(60000 + i % 40000), engine);
  };
  std::vector<demo::EditorConsist> consists;
  demo::EditorConsist longOne;
  longOne.names = {"Long freight"};
  longOne.player = true;
  for (int i = 0; i < 500; ++i) longOne.vehicles.push_back(vehicle(i));
  consists.push_back(longOne);
  size_t size = demo::EditorScenarioXml(consists).size();
  int made = 0;
  while (size < megabytes * 1e6) {
    demo::EditorConsist c;
    c.names = {"Service " + std::to_string(made)};
    c.destinationLength = made % 2 ? 400 : 0;
    for (int i = 0; i < 12; ++i) c.vehicles.push_back(vehicle(made * 12 + i));
    consists.push_back(c);
    ++made;
    if (made % 200 == 0) size = demo::EditorScenarioXml(consists).size();
  }
  const std::string xml = demo::EditorScenarioXml(consists);
  const fs::path xmlFile = root / "Scenario.xml";
  std::ofstream(xmlFile, std::ios::binary) << xml;
  for (const char* blueprint : {"Diesel/Class66.bin", "Freight/HTA & hopper.bin"}) {
    fs::create_directories((sim / "Assets/Kuju/RailSimulator/RailVehicles" / blueprint).parent_path());
    std::ofstream(sim / "Assets/Kuju/RailSimulator/RailVehicles" / blueprint) << "blueprint";
  }
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");
  fs::create_directories(sim / "Assets/Kuju/RailSimulator/Weather");

  // The program has drawn its windows before the editor opens: one opening on a small
  // scenario first, so that the figures leave out the first drawing of a window.
  frmCorvistan::Open({.propertiesText = demo::EditorScenarioProperties({}),
                      .scenarioXml = demo::EditorScenarioXml({longOne})})
      ->close();
  ScenarioRequest request{.propertiesText = demo::EditorScenarioProperties({}), .scenarioXml = xml};
  FreezeMeter freeze;
  freeze.Reset();
  frmCorvistan* window = nullptr;
  const double tOpen = Seconds([&] { window = frmCorvistan::Open(request); });
  const long long freezeOpen = freeze.WorstMs();
  freeze.Reset();
  const double tRefill = Seconds([&] {
    window->List1->SetIsSelected(0, true);
    window->List1_Click();
  });
  const long long freezeRefill = freeze.WorstMs();
  const std::string grep = "grep -c '</cConsist>' " + bench::Quote(xmlFile.string()) + " > /dev/null";
  int status = 0;
  const double tGrep = Seconds([&] { status = std::system(grep.c_str()); });

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%.1f MB, %ld consists)\n", "open the editor on the scenario", tOpen,
              static_cast<double>(xml.size()) / 1e6, window->List1->Rows());
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeOpen);
  std::printf("%-64s %9.3f  (%d vehicles)\n", "list the consist of 500 vehicles", tRefill, window->VSG2->ListCount());
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeRefill);
  std::printf("%-64s %9.3f%s\n", "grep -c \"</cConsist>\" on the same XML", tGrep, status == 0 ? "" : "  (failed)");
  window->close();
  if (frmReport::IsLoaded()) frmReport::Instance()->close();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
