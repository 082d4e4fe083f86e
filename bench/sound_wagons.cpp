// Times "New Wagon Sounds" over 1,000 selected wagons of a generated tree, beside the
// converter's bare round trip (to XML and back) of the same files.
//   bench_sound_wagons [wagons ...]
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "StockTree.h"
#include "assets/dlgFreightAudio.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"

namespace {

using bench::Seconds;

// A freight wagon in the converter's layout. Every third has an empty bogie value and
// no child entries (it gets the bogie sound and a new "Wagon Sound" entry); the others
// name one of the two generic wagon sounds in their "Wagon Sound" child.
std::string WagonXml(int n) {
  const std::string name = "Wagon " + std::to_string(n);
  const bool bare = n % 3 == 0;
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                  "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                  "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n"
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
    x += "\t\t\t<Children>\r\n\t\t\t\t<cEntityContainerBlueprint-sChild>\r\n"
         "\t\t\t\t\t<ChildName d:type=\"cDeltaString\">Wagon Sound</ChildName>\r\n"
         "\t\t\t\t\t<BlueprintID>\r\n\t\t\t\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n"
         "\t\t\t\t\t\t\t<BlueprintSetID>\r\n\t\t\t\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
         "\t\t\t\t\t\t\t\t\t<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n"
         "\t\t\t\t\t\t\t\t\t<Product d:type=\"cDeltaString\">RailSimulator</Product>\r\n"
         "\t\t\t\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t\t\t\t</BlueprintSetID>\r\n"
         "\t\t\t\t\t\t\t<BlueprintID d:type=\"cDeltaString\">Audio\\RailVehicles\\Wagons\\" +
         std::string(n % 3 == 1 ? "Wagon Generic Sound.xml" : "Wagon Sound.xml") +
         "</BlueprintID>\r\n"
         "\t\t\t\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t\t</BlueprintID>\r\n"
         "\t\t\t\t</cEntityContainerBlueprint-sChild>\r\n\t\t\t</Children>\r\n";
  }
  return x + "\t\t\t<RailVehicleComponent>\r\n\t\t\t\t<cRailVehicleComponentBlueprint>\r\n"
             "\t\t\t\t\t<Mass d:type=\"sFloat32\">22.5</Mass>\r\n"
             "\t\t\t\t</cRailVehicleComponentBlueprint>\r\n\t\t\t</RailVehicleComponent>\r\n"
             "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

struct Figures {
  double bare = 0, sounds = 0;
  long roundTrips = 0, backups = 0;
  long long freeze = 0;
};

Figures Measure(int count) {
  Figures fig;
  const bench::StockTree tree("sounds", count, {"WagonSounds.txt"}, WagonXml);
  fig.bare = tree.CodecRoundTrip(fig.roundTrips);
  frmAssets* w = tree.ListedAndSelected();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 529").Answer(ui::vbOK, "text 445");
    FreezeMeter meter;
    meter.Reset();
    // The dialog's answer, once the command has opened it: both boxes ticked.
    QTimer::singleShot(0, [] { ui::OpenWindow<dlgFreightAudio>()->OKButton->click(); });
    fig.sounds = Seconds([&] { w->mnuNewWag_Click(); });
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
  if (counts.empty()) counts = {1000};
  bench::PlaceholderLanguage();
  bool allReplaced = true;
  for (const int count : counts) {
    if (count <= 0) {
      std::fprintf(stderr, "usage: bench_sound_wagons [wagons ...]\n");
      return 2;
    }
    const Figures f = Measure(count);
    std::printf("%d wagons in 10 products (built-in codec)\n", count);
    std::printf("  anchor: codec round trip in memory         %8.3f s  (%ld files, %.3f ms each)\n", f.bare,
                f.roundTrips, f.roundTrips > 0 ? 1000.0 * f.bare / static_cast<double>(f.roundTrips) : 0.0);
    std::printf("  New Wagon Sounds                           %8.3f s  (%ld replaced with backup, %.3f ms each, %.2fx anchor)\n",
                f.sounds, f.backups, 1000.0 * f.sounds / count, f.bare > 0 ? f.sounds / f.bare : 0.0);
    std::printf("  longest stretch without window events      %8lld ms\n", f.freeze);
    allReplaced = allReplaced && f.backups == count;
  }
  return allReplaced ? 0 : 1;
}
