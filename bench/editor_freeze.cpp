// The longest window freeze while a large scenario file is opened in the editor (the
// converter to XML, the text into the box), treed (the XML tree page) and coloured
// (Highlight XML). A timer that fires every 10 ms while window events run measures the
// longest stretch without events. The anchor in the same run is the conversion alone
// done on the user-interface thread, as every open did before the worker took it.
//   bench_editor_freeze [megabytes of XML, default 20] [runs, default 2]
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "FreezeMeter.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TabPages.h"
#include "shell/frmEditor.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A scenario in the converter's XML layout: consists of engines and wagons, about
// `bytes` long.
std::string LargeScenarioXml(size_t bytes) {
  std::mt19937 random(42);
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
       "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
       "\t<Record>\r\n";
  long vehicle = 0;
  while (static_cast<size_t>(x.tellp()) < bytes) {
    x << "\t\t<cConsist d:id=\"" << random() % 900000000 + 100000000 << "\">\r\n\t\t\t<RailVehicles>\r\n";
    for (int i = 0; i < 12; ++i, ++vehicle) {
      const bool engine = i == 0;
      x << "\t\t\t\t<cOwnedEntity d:id=\"" << random() % 900000000 + 100000000 << "\">\r\n"
        << "\t\t\t\t\t<Component>\r\n"
        << "\t\t\t\t\t\t<" << (engine ? "cEngine" : "cWagon") << " d:id=\"" << random() % 900000000 + 100000000
        << "\">\r\n"
        << "\t\t\t\t\t\t\t<Flipped d:type=\"bool\">0</Flipped>\r\n"
        << "\t\t\t\t\t\t\t<UniqueNumber d:type=\"cDeltaString\">" << 60000 + vehicle % 40000 << "</UniqueNumber>\r\n"
        << "\t\t\t\t\t\t\t<FollowerDistanceTravelled d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\" "
           "d:precision=\"string\">" << (random() % 100000) / 10.0 << "</FollowerDistanceTravelled>\r\n"
        << "\t\t\t\t\t\t</" << (engine ? "cEngine" : "cWagon") << ">\r\n"
        << "\t\t\t\t\t</Component>\r\n"
        << "\t\t\t\t\t<BlueprintID>\r\n\t\t\t\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n"
        << "\t\t\t\t\t\t\t<BlueprintSetID>\r\n\t\t\t\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
        << "\t\t\t\t\t\t\t\t\t<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n"
        << "\t\t\t\t\t\t\t\t\t<Product d:type=\"cDeltaString\">RailSimulator</Product>\r\n"
        << "\t\t\t\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t\t\t\t</BlueprintSetID>\r\n"
        << "\t\t\t\t\t\t\t<BlueprintID d:type=\"cDeltaString\">RailVehicles\\"
        << (engine ? "Diesel\\Class66\\Default\\Engine\\class66.xml" : "Freight\\HTA\\Default\\Wagon\\hta.xml")
        << "</BlueprintID>\r\n"
        << "\t\t\t\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t\t</BlueprintID>\r\n"
        << "\t\t\t\t\t<Name d:type=\"cDeltaString\">" << (engine ? "class66" : "hta") << "</Name>\r\n"
        << "\t\t\t\t</cOwnedEntity>\r\n";
    }
    x << "\t\t\t</RailVehicles>\r\n\t\t</cConsist>\r\n";
  }
  x << "\t</Record>\r\n</cRecordSet>\r\n";
  return x.str();
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 2;

  const fs::path installed = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "program";
  const fs::path root = fs::temp_directory_path() / ("veldane-freeze-" + std::to_string(::getpid()));
  const fs::path program = root / "program";
  const fs::path simulator = root / "RailWorks";
  fs::create_directories(program / "TempFiles");
  fs::create_directories(simulator / "Content" / "Routes" / "r1" / "Scenarios" / "s1");
  fs::copy_file(installed / "serz.exe", program / "serz.exe");
  fs::copy(installed / "Language", program / "Language", fs::copy_options::recursive);
  std::ofstream(program / "zlibwapi.dll") << "dll";
  setenv("VELDANE_HOME", program.c_str(), 1);
  setenv("VELDANE_SIMULATOR", simulator.c_str(), 1);
  ui::Script::SetFailureHandler([](const std::string& m) { std::cerr << "prompt: " << m << "\n"; });

  const fs::path xmlSource = root / "Scenario.xml";
  const fs::path scenario = simulator / "Content" / "Routes" / "r1" / "Scenarios" / "s1" / "Scenario.bin";
  std::ofstream(xmlSource, std::ios::binary) << LargeScenarioXml(static_cast<size_t>(megabytes * 1024 * 1024));
  if (!converter::ToBin(paths::ToInternal(xmlSource), paths::ToInternal(scenario))) {
    std::cerr << "the converter could not make the scenario\n";
    return 1;
  }
  std::printf("scenario: %.1f MB of XML, %.1f MB binary\n", fs::file_size(xmlSource) / 1048576.0,
              fs::file_size(scenario) / 1048576.0);

  frmEditor& editor = frmEditor::Get();
  editor.Form_Load();
  editor.show();
  const std::string file = paths::ToInternal(scenario);
  FreezeMeter meter;
  std::printf("%-4s %10s %10s %10s %10s %10s %10s | %12s %10s\n", "run", "open s", "open ms", "tree s",
              "tree ms", "colour s", "colour ms", "anchor conv s", "anchor ms");
  long long worst = 0;
  for (int run = 1; run <= runs; ++run) {
    // The anchor: the conversion alone, called on the user-interface thread.
    meter.Reset();
    auto t = Clock::now();
    converter::ToXml(file, paths::ToInternal(root / "anchor.xml"));
    QCoreApplication::processEvents();
    const double anchor = std::chrono::duration<double>(Clock::now() - t).count();
    const long long anchorStall = meter.WorstMs();

    meter.Reset();
    t = Clock::now();
    CurrentFile = file;
    OpenWithoutDialog = true;
    editor.mnuOpenRS_Click();
    OpenWithoutDialog = false;
    QCoreApplication::processEvents();
    const double open = std::chrono::duration<double>(Clock::now() - t).count();
    const long long openStall = meter.WorstMs();

    meter.Reset();
    t = Clock::now();
    editor.SSTab1->SetTab(1);
    QCoreApplication::processEvents();
    const double tree = std::chrono::duration<double>(Clock::now() - t).count();
    const long long treeStall = meter.WorstMs();
    editor.SSTab1->SetTab(0);

    meter.Reset();
    t = Clock::now();
    editor.Command1_Click();
    QCoreApplication::processEvents();
    const double colour = std::chrono::duration<double>(Clock::now() - t).count();
    const long long colourStall = meter.WorstMs();
    editor.Command1_Click();  // back to plain text for the next run

    worst = std::max({worst, openStall, treeStall, colourStall});
    std::printf("%-4d %10.2f %10lld %10.2f %10lld %10.2f %10lld | %12.2f %10lld\n", run, open, openStall, tree,
                treeStall, colour, colourStall, anchor, anchorStall);
    editor.mnuClear_Click();
  }
  std::printf("longest freeze while opening, treeing and colouring: %lld ms\n", worst);
  frmEditor::Unload();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
