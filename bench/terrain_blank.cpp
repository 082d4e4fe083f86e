// Times "Remove terrain textures" (Select All, Process) over a generated MixMap folder
// of 500 terrain tiles, each with 8 KB of texture data, beside the same 500 files as XML
// read and parsed by pugixml, written beside themselves and renamed into place keeping
// the old ones (bench/PlainAnchors.h). The tiles are generated once in /tmp and
// restored before each run.
//   bench_terrain_blank [work folder]
#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "RouteTrees.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routetools/frmMix.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTiles = 500;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-terrain";
  const fs::path pristine = work / "pristine";
  const fs::path mixMap = work / "RailWorks" / "Content" / "Routes" / "bench" / "MixMap";
  const fs::path program = work / "program";
  const fs::path installed = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "program";
  fs::create_directories(program / "Templates");
  fs::copy_file(installed / "Templates" / "BlankTerrain.txt", program / "Templates" / "BlankTerrain.txt",
                fs::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  auto internal = [](const fs::path& p) { return paths::ToInternal(p); };
  auto name = [](int tile) {
    char n[32];
    std::snprintf(n, sizeof n, "%+07d%+07d.bin", tile % 25, tile / 25);
    return std::string(n);
  };
  if (!fs::exists(work / "tiles.complete")) {
    std::printf("generating %d terrain tiles in %s ...\n", kTiles, work.c_str());
    fs::create_directories(pristine);
    for (int t = 0; t < kTiles; ++t) {
      bench::WriteFile(work / "tile.xml", bench::TileXml(t, 8 * 1024));
      if (!converter::ToBin(internal(work / "tile.xml"), internal(pristine / name(t)))) {
        std::fprintf(stderr, "a generated tile does not convert\n");
        return 1;
      }
    }
    bench::WriteFile(work / "tiles.complete", "done");
  }
  auto restore = [&] {
    fs::remove_all(mixMap);
    fs::create_directories(mixMap);
    for (int t = 0; t < kTiles; ++t) fs::copy_file(pristine / name(t), mixMap / name(t));
  };
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });

  // The anchor: the same tiles as XML rewritten by pugixml keeping the old ones.
  std::vector<fs::path> tiles;
  for (int t = 0; t < kTiles; ++t) tiles.push_back(pristine / name(t));
  const bench::Twins twins(tiles, work / "anchor-twins");
  long placed = 0;
  const double tTrip = bench::Best(2, [&] { placed = twins.Rewrite(); });

  long backups = 0;
  const double tRun = bench::Best(2, [&] {
    restore();
    frmMix* w = ui::LoadWindow<frmMix>(frmMix::Request{internal(mixMap)});
    w->Command1_Click();
    ui::Script script;
    script.Answer(ui::vbOK, "All selected files have been modified.");
    w->Command2_Click();
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  for (const fs::directory_entry& e : fs::directory_iterator(mixMap))
    if (e.path().extension() == ".bak") ++backups;

  std::printf("%-62s %9s\n", "", "seconds");
  std::printf("%-62s %9.3f  (%ld files replaced with a backup)\n", "Remove terrain textures, 500 tiles", tRun, backups);
  std::printf("%-62s %9.3f  (%ld of %zu)\n", "the same files as XML, pugixml rewrite with backup (anchor)", tTrip, placed,
              twins.Count());
  std::printf("ratio: %.2f\n", tRun / tTrip);
  return backups == kTiles ? 0 : 1;
}
