// Times the scenario editor's save on a generated scenario of about 20 MB with every
// start time moved: the properties text, the shift of every start time, the conversion
// to Scenario.bin and both replacements with backups, beside the same scenario and
// properties as XML read and parsed by pugixml, written beside themselves and renamed
// into place keeping the old ones (bench/PlainAnchors.h).
//   bench_scenario_save [megabytes]
#include <QApplication>
#include <QCheckBox>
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
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/frmCorvistan.h"

namespace fs = std::filesystem;
using bench::Seconds;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-scenario-save-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  const fs::path folder = sim / "Content/Routes/R/Scenarios/S";
  fs::create_directories(program / "TempFiles");
  fs::create_directories(folder);
  const fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program";
  fs::copy_file(built / "serz.exe", program / "serz.exe", fs::copy_options::overwrite_existing);
  fs::copy(built / "Templates", program / "Templates", fs::copy_options::recursive | fs::copy_options::skip_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });

  // Consists of twelve vehicles, each with its driver's start time.
  std::vector<demo::EditorConsist> consists;
  size_t size = 0;
  for (int made = 0; size < megabytes * 1e6; ++made) {
    demo::EditorConsist c;
    c.names = {"Service " + std::to_string(made)};
    c.player = made == 0;
    c.startTime = 28800 + made % 600 * 10;
    for (int i = 0; i < 12; ++i)
      c.vehicles.push_back(demo::EditorStock("Kuju", "RailSimulator", "RailVehicles\\Freight\\HTA.xml", "HTA",
                                             std::to_string(60000 + made * 12 + i)));
    consists.push_back(c);
    if (made % 200 == 199) size = demo::EditorScenarioXml(consists).size();
  }
  const std::string xml = demo::EditorScenarioXml(consists);
  const std::string properties = demo::EditorScenarioProperties({});
  std::ofstream(folder / "ScenarioProperties.xml", std::ios::binary) << properties;
  const fs::path xmlFile = root / "Scenario.xml";
  std::ofstream(xmlFile, std::ios::binary) << xml;
  const fs::path serz = program / "serz.exe";
  const std::string toBin = bench::Quote(serz.string()) + " " + bench::Quote(xmlFile.string()) + " bin:" +
                            bench::Quote((folder / "Scenario.bin").string()) + " > /dev/null";
  if (std::system(toBin.c_str()) != 0) std::fprintf(stderr, "the stand-in did not write Scenario.bin\n");

  const bench::Twins twins({xmlFile, folder / "ScenarioProperties.xml"}, root / "anchor-twins");
  fs::create_directories(sim / "Assets/Kuju/RailSimulator/Weather");
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");
  QPointer<frmCorvistan> window;
  {
    ui::Script quiet;  // any question now is a fault of the set-up, told by the handler
    window = frmCorvistan::Open({.folder = paths::ToInternal(folder),
                                 .propertiesText = properties,
                                 .scenarioXml = xml,
                                 .stockListBuilt = false});
  }
  window->SetText1Value(3, "0900");  // from 0800: every start time moves an hour
  window->Check1->setChecked(true);

  FreezeMeter freeze;
  freeze.Reset();
  double tSave = 0;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your Scenario.bin and ScenarioProperties.xml files have been updated.");
    tSave = Seconds([&] { window->Command1_Click(); });
  }
  const long long freezeSave = freeze.WorstMs();
  // The save closes the editor, whose closing empties its document.
  const bool saved = (!window || window->Document().xml.empty()) && fs::exists(folder / "Scenario.bak");

  long placed = 0;
  const double tAnchor = Seconds([&] { placed = twins.Rewrite(); });

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%.1f MB, %zu consists)%s\n", "save the scenario, every start time moved", tSave,
              static_cast<double>(xml.size()) / 1e6, consists.size(), saved ? "" : "  (not saved)");
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeSave);
  std::printf("%-64s %9.3f  (%ld of 2 files)\n", "the same files as XML, pugixml rewrite with backup (anchor)", tAnchor,
              placed);
  std::printf("%-64s %9.2f\n", "ratio: save / anchor", tAnchor > 0 ? tSave / tAnchor : 0.0);
  if (window) window->close();
  if (frmReport::IsLoaded()) frmReport::Instance()->close();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
