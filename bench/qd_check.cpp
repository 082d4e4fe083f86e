// Times the Quick Drive checker's three scans over a generated asset tree, beside two
// anchors in the same run: `find` of the same PreLoad .bin files (the walk alone) and
// each of them as XML read and parsed by pugixml (what a check converts and reads;
// bench/PlainAnchors.h). Each scan walks the whole tree and converts every PreLoad
// blueprint once, so its time should stay near the walk's plus the parse's.
//   bench_qd_check [blueprints [files]]
// defaults 2,000 Quick Drive blueprints among 100,000 files; the tree is made once under
// /tmp and reused by later runs of the same shape.
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "scenarios/QuickDriveCheckDemo.h"
#include "scenarios/frmCheckQD.h"

namespace fs = std::filesystem;
using bench::Quote;
using bench::RunCount;
using bench::Seconds;

namespace {

// Products of 40 PreLoad blueprints each (one in ten a fragment) beside their stock and
// other files; every fifth consist names a vehicle that is not there.
void WriteTree(const fs::path& assets, std::size_t blueprints, std::size_t files) {
  const std::size_t products = (blueprints + 39) / 40;
  const std::size_t perProduct = files / products;
  std::size_t written = 0;
  for (std::size_t p = 0; p < products; ++p) {
    const std::string provider = "Prov" + std::to_string(p % 10), product = "Prod" + std::to_string(p);
    const fs::path folder = assets / provider / product;
    std::size_t here = 0;
    for (std::size_t b = 0; b < 40 && written < blueprints; ++b, ++written, ++here) {
      demo::QdBlueprint q;
      q.fragment = b % 10 == 9;
      q.displayName = "QD " + std::to_string(written);
      for (int v = 0; v < 6; ++v)
        q.vehicles.push_back({provider, product, "RailVehicles\\Stock" + std::to_string(v) + "\\wagon.xml"});
      if (b % 5 == 0) q.vehicles.push_back({provider, product, "RailVehicles\\Gone\\gone.xml"});
      q.routes = {"r" + std::to_string(b % 7), "r" + std::to_string(b % 3)};
      bench::WriteFile(folder / "PreLoad" / ("QD" + std::to_string(written) + ".bin"),
                       serz::Encode(demo::QuickDriveBlueprintXml(q)));
    }
    for (int v = 0; v < 6; ++v, ++here)
      bench::WriteFile(folder / "RailVehicles" / ("Stock" + std::to_string(v)) / "wagon.bin", "stock");
    for (std::size_t f = 0; here < perProduct; ++f, ++here)
      bench::WriteFile(folder / "Scenery" / ("Part" + std::to_string(f / 200)) / ("item" + std::to_string(f) + ".bin"),
                       "x");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::size_t blueprints = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
  const std::size_t files = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100000;
  const fs::path root = "/tmp/veldane-bench-qdcheck-" + std::to_string(blueprints) + "x" + std::to_string(files);
  const fs::path sim = root / "RailWorks", program = root / "program";
  const fs::path assets = sim / "Assets";
  fs::path marker = root;
  marker += ".complete";
  if (!fs::exists(marker)) {
    std::printf("generating %zu Quick Drive blueprints among %zu files under %s ...\n", blueprints, files, root.c_str());
    fs::remove_all(root);
    WriteTree(assets, blueprints, files);
    std::ofstream(marker) << "ok";
  }
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  bench::PlaceholderLanguage();
  SimulatorPath = paths::ToInternal(sim);

  const std::string findCommand = "find " + Quote(assets.string()) + " -path '*PreLoad*' -name '*.bin'";
  RunCount("find " + Quote(assets.string()) + " -type f | wc -l");  // the tree in the file system's cache
  long found = 0;
  const double find = Seconds([&] { found = RunCount(findCommand + " | wc -l"); });
  // The PreLoad blueprints each scan converts and reads, as XML parsed.
  std::vector<fs::path> preload;
  for (const auto& e : fs::recursive_directory_iterator(assets))
    if (e.is_regular_file() && e.path().extension() == ".bin" && e.path().parent_path().filename() == "PreLoad")
      preload.push_back(e.path());
  const bench::Twins twins(preload, root / "anchor-twins");
  long parsed = 0;
  const double convert = Seconds([&] { parsed = twins.Parse(); });

  frmCheckQD* w = ui::ShowModeless<frmCheckQD>();
  w->Text2->setText(paths::Display(paths::ToInternal(assets)));
  long long freeze = 0;
  auto timed = [&](auto&& command) {
    FreezeMeter meter;
    meter.Reset();
    const double t = Seconds(command);
    freeze = std::max(freeze, meter.WorstMs());
    if (frmReport::IsLoaded()) frmReport::Instance()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return t;
  };
  const double consists = timed([&] { w->Command1_Click(); });
  const long consistRows = w->Grid1->Rows() - 1;
  const double fragments = timed([&] { w->Command2_Click(); });
  const long fragmentRows = w->Grid1->Rows() - 1 - consistRows;
  double listing = 0;
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Continue ?");
    listing = timed([&] { w->Command7_Click(); });
  }
  const long listed = w->Grid2->Rows() - 1;

  std::printf("%zu Quick Drive blueprints among %zu files (%ld PreLoad .bin files)\n", blueprints, files, found);
  std::printf("  anchor: find of the PreLoad .bin files          %8.3f s\n", find);
  std::printf("  anchor: each of them as XML, pugixml parse      %8.3f s  (%ld of them)\n", convert, parsed);
  std::printf("  Check all QD Consists                           %8.3f s  (%ld rows, %.1fx find, %.2fx find + parse)\n", consists,
              consistRows, consists / find, consists / (find + convert));
  std::printf("  Check all QD Fragments                          %8.3f s  (%ld rows, %.1fx find, %.2fx find + parse)\n", fragments,
              fragmentRows, fragments / find, fragments / (find + convert));
  std::printf("  List All QD Consists                            %8.3f s  (%ld rows, %.1fx find, %.2fx find + parse)\n", listing,
              listed, listing / find, listing / (find + convert));
  std::printf("  longest stretch without window events           %8lld ms\n", freeze);
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
