// Times "Correct Mass/Capacity of Selected" over 1,000 selected wagons of a generated
// tree, beside the converter's bare round trip (to XML and back) of the same files.
//   bench_stock_mass [wagons]
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "assets/dlgMass.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SerzCodec.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

using bench::Seconds;

// A freight wagon in the converter's layout: name, display name, mass, an empty cargo
// definition, closed by its container component.
std::string WagonXml(int n) {
  const std::string name = "Wagon " + std::to_string(n);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n"
         "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n"
         "\t\t\t\t\t<English d:type=\"cDeltaString\">" + name + "</English>\r\n"
         "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n"
         "\t\t\t<RailVehicleComponent>\r\n\t\t\t\t<cRailVehicleComponentBlueprint>\r\n"
         "\t\t\t\t\t<Mass d:type=\"sFloat32\">22.5</Mass>\r\n"
         "\t\t\t\t</cRailVehicleComponentBlueprint>\r\n\t\t\t</RailVehicleComponent>\r\n"
         "\t\t\t<CargoComponent>\r\n\t\t\t\t<cCargoComponentBlueprint>\r\n"
         "\t\t\t\t\t<CargoDef/>\r\n"
         "\t\t\t\t</cCargoComponentBlueprint>\r\n\t\t\t</CargoComponent>\r\n"
         "\t\t\t<ContainerComponent>\r\n\t\t\t\t<Lid d:type=\"cDeltaString\">none</Lid>\r\n"
         "\t\t\t</ContainerComponent>\r\n"
         "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

}  // namespace

namespace {

struct Figures {
  double bare = 0, mass = 0;
  long roundTrips = 0, backups = 0;
  long long freeze = 0;
};

Figures Measure(int count) {
  Figures fig;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path data = self.parent_path().parent_path() / "program" / "Templates";
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-stock-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path sim = root / "RailWorks", program = root / "program";
  fs::create_directories(program / "Templates");
  if (fs::exists(data / "CargoDef.txt")) fs::copy_file(data / "CargoDef.txt", program / "Templates" / "CargoDef.txt");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);

  // Ten products of wagons; the rows the editor lists for them.
  std::vector<std::string> rows;
  std::vector<fs::path> files;
  for (int n = 0; n < count; ++n) {
    const std::string product = "Wagons" + std::to_string(n % 10);
    const std::string path = "RailVehicles\\Freight\\W" + std::to_string(n) + "\\wagon" + std::to_string(n) + ".bin";
    const fs::path file = sim / "Assets" / "Bench" / product / "RailVehicles" / "Freight" /
                          ("W" + std::to_string(n)) / ("wagon" + std::to_string(n) + ".bin");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << serz::Encode(WagonXml(n));
    rows.push_back("Bench\t" + product + "\t" + path + "\tWagon " + std::to_string(n) + "\tYes\teFreight\tcWagonBlueprint\t" +
                   std::to_string(n + 1));
    files.push_back(file);
  }

  // The anchor: the codec's round trip of the same files in memory (read, decode, encode
  // with its read-back check), nothing else.
  fig.bare = Seconds([&] {
    for (const fs::path& f : files) {
      const std::string xml = serz::Decode(bench::ReadAll(f));
      if (!serz::EncodeChecked(xml).empty()) ++fig.roundTrips;
    }
  });

  frmAssets* w = ui::ShowModeless<frmAssets>();
  for (const std::string& r : rows) w->VSFG1->AddItem(r);
  for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    FreezeMeter meter;
    meter.Reset();
    // The dialog's answers, once the command has opened it.
    QTimer::singleShot(0, [] {
      dlgMass* d = ui::OpenWindow<dlgMass>();
      d->Text1[0]->setText("85.5");
      d->Text1[1]->setText("40");
      d->OKButton->click();
    });
    fig.mass = Seconds([&] { w->mnuMass_Click(); });
    fig.freeze = meter.WorstMs();
  }
  for (const fs::path& f : files) {
    fs::path bak = f;
    bak += ".bak";
    fig.backups += fs::exists(bak) ? 1 : 0;
  }
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::error_code ec;
  fs::remove_all(root, ec);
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
  bool allReplaced = true;
  for (const int count : counts) {
    if (count <= 0) {
      std::fprintf(stderr, "usage: bench_stock_mass [wagons ...]\n");
      return 2;
    }
    const Figures f = Measure(count);
    std::printf("%d wagons in 10 products (built-in codec)\n", count);
    std::printf("  anchor: codec round trip in memory         %8.3f s  (%ld files, %.3f ms each)\n", f.bare,
                f.roundTrips, f.roundTrips > 0 ? 1000.0 * f.bare / static_cast<double>(f.roundTrips) : 0.0);
    std::printf("  Correct Mass/Capacity of Selected          %8.3f s  (%ld replaced with backup, %.3f ms each, %.2fx anchor)\n",
                f.mass, f.backups, 1000.0 * f.mass / count, f.bare > 0 ? f.mass / f.bare : 0.0);
    std::printf("  longest stretch without window events      %8lld ms\n", f.freeze);
    allReplaced = allReplaced && f.backups == count;
  }
  return allReplaced ? 0 : 1;
}
