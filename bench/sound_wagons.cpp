// Times the asset window's stock edits whose rows run ahead on the worker pool with a
// report or state kept in each row's turn: "New Wagon Sounds", the Mk1 coach sounds, the
// Mk3 coach sounds (every row left and reported), the Class 37 cab occlusions (the cab
// shadow copied into each row's folder ahead on the worker pool) and "Add Loco Script", each over the
// selected blueprints of a fresh generated tree, beside the anchor: the same blueprints
// as XML read, parsed, written beside and renamed into place keeping the old one, by
// pugixml and plain code (bench/PlainAnchors.h), with the longest stretch without window
// events. These commands take no Stop.
//   bench_sound_wagons [blueprints ...]     (default 1250 5000)
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "StockTree.h"
#include "assets/dlgFreightAudio.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

using bench::Seconds;

const std::string& kHead = bench::kBlueprintHead;
const std::string kMass = "\t\t\t<RailVehicleComponent>\r\n\t\t\t\t<cRailVehicleComponentBlueprint>\r\n"
                          "\t\t\t\t\t<Mass d:type=\"sFloat32\">22.5</Mass>\r\n"
                          "\t\t\t\t</cRailVehicleComponentBlueprint>\r\n\t\t\t</RailVehicleComponent>\r\n";

std::string Child(const std::string& name, const std::string& id) {
  return "\t\t\t\t<cEntityContainerBlueprint-sChild>\r\n"
         "\t\t\t\t\t<ChildName d:type=\"cDeltaString\">" + name + "</ChildName>\r\n"
         "\t\t\t\t\t<BlueprintID>\r\n\t\t\t\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n"
         "\t\t\t\t\t\t\t<BlueprintSetID>\r\n\t\t\t\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
         "\t\t\t\t\t\t\t\t\t<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n"
         "\t\t\t\t\t\t\t\t\t<Product d:type=\"cDeltaString\">RailSimulator</Product>\r\n"
         "\t\t\t\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t\t\t\t</BlueprintSetID>\r\n"
         "\t\t\t\t\t\t\t<BlueprintID d:type=\"cDeltaString\">" + id + "</BlueprintID>\r\n"
         "\t\t\t\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t\t</BlueprintID>\r\n"
         "\t\t\t\t</cEntityContainerBlueprint-sChild>\r\n";
}

// A freight wagon in the converter's layout. Every third has an empty bogie value and
// no child entries (it gets the bogie sound and a new "Wagon Sound" entry); the others
// name one of the two generic wagon sounds in their "Wagon Sound" child.
std::string WagonXml(int n) {
  const std::string name = "Wagon " + std::to_string(n);
  const bool bare = n % 3 == 0;
  std::string x = kHead + "\t\t<cWagonBlueprint>\r\n"
                  "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
                  "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n"
                  "\t\t\t\t\t<English d:type=\"cDeltaString\">" + name + "</English>\r\n"
                  "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n"
                  "\t\t\t<BogieAudioControlName d:type=\"cDeltaString\">" +
                  (bare ? std::string() : "Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\BG_Steam") +
                  "</BogieAudioControlName>\r\n";
  if (bare) {
    x += "\t\t\t<Children/>\r\n";
  } else {
    x += "\t\t\t<Children>\r\n" +
         Child("Wagon Sound", std::string("Audio\\RailVehicles\\Wagons\\") +
                                  (n % 3 == 1 ? "Wagon Generic Sound.xml" : "Wagon Sound.xml")) +
         "\t\t\t</Children>\r\n";
  }
  return x + kMass + "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

// A diesel with one exhaust and one clag child and its own script, named after it.
std::string LocoScript(int n) { return "Bench\\Wagons" + std::to_string(n % 10) + "\\Scripts\\S" + std::to_string(n); }
std::string LocoXml(int n) {
  return kHead + "\t\t<cEngineBlueprint>\r\n\t\t\t<Name d:type=\"cDeltaString\">Loco " + std::to_string(n) +
         "</Name>\r\n\t\t\t<Children>\r\n" + Child("Exhaust1", "fx\\e.xml") + Child("Clag1", "fx\\c.xml") +
         "\t\t\t</Children>\r\n\t\t\t<ScriptComponent>\r\n\t\t\t\t<cScriptComponentBlueprint>\r\n"
         "\t\t\t\t\t<Name d:type=\"cDeltaString\">" + LocoScript(n) + "</Name>\r\n"
         "\t\t\t\t</cScriptComponentBlueprint>\r\n\t\t\t</ScriptComponent>\r\n" + kMass +
         "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

struct Command {
  const char* name;
  std::vector<std::string> templates;
  std::function<std::string(int)> xml;
  const char* confirmation;
  void (frmAssets::*run)();
  bool freightDialog = false, occlusions = false, scripts = false;
  // How many blueprints of `count` are replaced with a backup.
  std::function<long(int count)> written = [](int count) { return static_cast<long>(count); };
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"New Wagon Sounds", {"WagonSounds.txt"}, WagonXml, "text 529", &frmAssets::mnuNewWag_Click, true},
      {"Mk1 Coach Sounds", {}, WagonXml, "text 529", &frmAssets::mnuMK1_Click},
      {"Mk3 Coach Sounds (each row left, reported)", {}, WagonXml, "text 529", &frmAssets::mnuMK3_Click, false, false,
       false, [](int) { return 0L; }},
      // The wagons with an empty child list have no place for the entries: left, reported.
      {"Add Class 37 Cab Occlusions", {"Class37Children.txt"}, WagonXml, "text 547",
       &frmAssets::mnuAdd37_Click, false, true, false, [](int count) { return static_cast<long>(count - (count + 2) / 3); }},
      {"Add Loco Script (Diesel)", {"EngScript2.lua", "locoScript1.txt"}, LocoXml, "text 471",
       &frmAssets::mnuLocoScript_Click, false, false, true},
  };
  return commands;
}

struct Figures {
  double bare = 0, seconds = 0;
  long roundTrips = 0, backups = 0;
  long long freeze = 0;
};

Figures Measure(const Command& c, int count) {
  Figures fig;
  const bench::StockTree tree("sounds", count, c.templates, c.xml);
  if (c.occlusions) {
    const fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "program" / "Occlusions";
    fs::copy(shipped, paths::ToNative(paths::ProgramFile("Occlusions")), fs::copy_options::recursive);
  }
  if (c.scripts) {
    for (int n = 0; n < count; ++n) {
      std::string script = LocoScript(n) + ".lua";
      for (char& ch : script)
        if (ch == '\\') ch = '/';
      bench::WriteFile(paths::ToNative(SimulatorPath) / "Assets" / script, "-- old script\n");
    }
  }
  fig.bare = tree.PlainRewrite(fig.roundTrips);
  frmAssets* w = tree.ListedAndSelected();
  {
    ui::Script script;
    script.Answer(ui::vbOK, c.confirmation).Answer(ui::vbOK, "text 445");
    FreezeMeter meter;
    meter.Reset();
    // The dialog's answer, once the command has opened it: both boxes ticked.
    QTimer look;
    if (c.freightDialog) {
      look.setInterval(5);
      QObject::connect(&look, &QTimer::timeout, [&look] {
        dlgFreightAudio* d = ui::OpenWindow<dlgFreightAudio>();
        if (!d || !d->isVisible()) return;
        look.stop();
        d->OKButton->click();
      });
      look.start();
    }
    fig.seconds = Seconds([&] { (w->*c.run)(); });
    fig.freeze = meter.WorstMs();
  }
  fig.backups = tree.Backups();
  bench::StockTree::Close(w);
  return fig;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1250, 5000};
  bench::PlaceholderLanguage();
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  bench::PrintLoad("machine ");
  bool allAsExpected = true;
  for (const int count : counts) {
    if (count <= 0) {
      std::fprintf(stderr, "usage: bench_sound_wagons [blueprints ...]\n");
      return 2;
    }
    std::printf("%d blueprints in 10 products (built-in codec), a fresh tree for each command\n", count);
    for (const Command& c : Commands()) {
      const Figures f = Measure(c, count);
      std::printf("  %-44s %8.3f s  %5.2fx anchor (%.3f s, %.3f ms each)  %5ld backups  longest stall %4lld ms\n",
                  c.name, f.seconds, f.bare > 0 ? f.seconds / f.bare : 0.0, f.bare,
                  f.roundTrips > 0 ? 1000.0 * f.bare / static_cast<double>(f.roundTrips) : 0.0, f.backups, f.freeze);
      allAsExpected = allAsExpected && f.backups == c.written(count);
    }
  }
  bench::PrintLoad("machine ");
  return allAsExpected ? 0 : 1;
}
