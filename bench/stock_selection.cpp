// Times the asset editor's stock-edit frame over large selections: "Change Category"
// over every selected wagon of a generated tree, beside the same blueprints as XML read,
// parsed, written beside and renamed into place keeping the old one by pugixml and plain
// code in the same run (the anchor, bench/PlainAnchors.h), and "Add LocoInformation" over the same
// selection with no thumbnail in the Thumbnails folder, so that the command reads every
// selected row and ends at the first one (what the frame does before any row's work).
// Each gives the longest stretch without window events.
//   bench_stock_selection [rows …]     (default 1250 5000 20000)
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "StockTree.h"
#include "assets/frmAssets.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"

namespace {

// A freight wagon with a category, in the converter's layout.
std::string WagonXml(int n) {
  const std::string name = "Wagon " + std::to_string(n);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n"
         "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t\t\t<Category d:type=\"cDeltaString\">eRailVehicles</Category>\r\n"
         "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<std::size_t> sizes = bench::WindowBenchSizes(argc, argv, {1250, 5000, 20000});
  bench::PrintLoad("load before: ");
  for (const std::size_t rows : sizes) {
    const bench::StockTree tree("selection", static_cast<int>(rows), {}, WagonXml);
    long roundTrips = 0;
    const double anchor = tree.PlainRewrite(roundTrips);
    frmAssets* w = tree.ListedAndSelected();
    QApplication::processEvents();

    FreezeMeter freeze;
    double category = 0;
    {
      ui::Script script;
      script.Answer(ui::vbOK).Input("Freight").Answer(ui::vbOK);
      freeze.Reset();
      category = bench::Seconds([&] { w->mnuCategory_Click(); });
    }
    const long long categoryStall = freeze.WorstMs();
    const long backups = tree.Backups();

    // No thumbnail: every selected row is read, the walk ends at the first.
    double pictures = 0;
    {
      ui::Script script;
      script.Answer(ui::vbOK).Answer(ui::vbOK);
      freeze.Reset();
      pictures = bench::Seconds([&] { w->Command20_Click(); });
    }
    const long long picturesStall = freeze.WorstMs();
    std::printf("%6zu rows  Change Category: anchor %7.3f s  command %7.3f s  ratio %5.2fx  stall %4lld ms"
                "  backups %ld of %zu | Add LocoInformation, no thumbnail: %7.3f s  stall %4lld ms\n",
                rows, anchor, category, anchor > 0 ? category / anchor : 0.0, categoryStall, backups, rows,
                pictures, picturesStall);
    std::fflush(stdout);
    bench::StockTree::Close(w);
  }
  bench::PrintLoad("load after: ");
  return 0;
}
