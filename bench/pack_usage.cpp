// Times "Display items NOT used" of the route window on a generated pack of 100,000 files
// (100 folders of 10 subfolders of 100 files) of which 50,000 are in the used list (every
// other file, some in another letter case), answered No (plain paths) and Yes ("DEL "
// lines), beside `find <pack> -type f | wc -l` over the same pack in the same run.
// The pack is made once in /tmp and reused.
//   bench_pack_usage [work folder]
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteWindowPacks.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 100, kSubfolders = 10, kFiles = 100;

std::string FileName(int f, int g, int n) {
  char name[64];
  std::snprintf(name, sizeof name, "F%03d\\G%02d\\Item %03d.bin", f, g, n);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-pack-usage";
  const fs::path sim = work / "RailWorks";
  const fs::path pack = sim / "Assets" / "BenchProvider" / "BenchPack";
  const fs::path program = work / "program";
  fs::create_directories(program);
  fs::create_directories(sim / "Content" / "Routes");
  paths::SetProgramFolder(paths::ToInternal(program));
  if (!fs::exists(work / "complete")) {
    std::printf("generating a pack of %d files in %s ...\n", kFolders * kSubfolders * kFiles, pack.c_str());
    fs::remove_all(pack);
    for (int f = 0; f < kFolders; ++f)
      for (int g = 0; g < kSubfolders; ++g) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "F%03d/G%02d", f, g);
        fs::create_directories(pack / folder);
        for (int n = 0; n < kFiles; ++n) {
          char name[32];
          std::snprintf(name, sizeof name, "Item %03d.bin", n);
          std::ofstream(pack / folder / name, std::ios::binary) << "x";
        }
      }
    std::ofstream(work / "complete") << "done";
  }
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");
  const std::string packPath = SimulatorPath + "\\Assets\\BenchProvider\\BenchPack\\";

  // The used list as the result window hands it back: a heading and every other file,
  // one in ten upper-cased.
  frmListRS::Result used;
  used.rows.ReDim(0, kFolders * kSubfolders * kFiles / 2);
  long k = 0;
  used.rows(k++) = "";
  for (int f = 0; f < kFolders; ++f)
    for (int g = 0; g < kSubfolders; ++g)
      for (int n = 0; n < kFiles; n += 2) {
        std::string p = packPath + FileName(f, g, n);
        if (n % 20 == 0) p = cp1252::Upper(p);
        used.rows(k++) = p;
      }
  used.lastRow = static_cast<int32_t>(k - 1);
  used.handedBack = true;

  ui::Script::SetStrict(true);
  frmDelRoute* w = frmDelRoute::Instance();
  RoutePacks& packs = w->Packs();
  packs.SelectedProvider = "BenchProvider";
  packs.SelectedProduct = "BenchPack";
  packs.TakeUsedList(used);
  long listed = 0;
  packs.ShowUnusedWindow = [&] { listed = frmListRS::Instance()->List1->Rows() - 1; };

  const long anchor = bench::RunCount("find " + bench::Quote(pack.string()) + " -type f | wc -l");
  std::printf("pack: %ld files (find), %d used\n", anchor, used.lastRow);
  for (int answer : {ui::vbNo, ui::vbYes}) {
    ui::Script script;
    script.Answer(answer, "add 'DEL '");
    const char* label = answer == ui::vbNo ? "Display items NOT used (plain)" : "Display items NOT used (DEL)";
    FreezeMeter freeze;
    freeze.Reset();
    bench::TimeMs(label, [&] { packs.Command23_Click(); }, 44);
    std::printf("  longest stretch without window events %lld ms\n", freeze.WorstMs());
    std::printf("  %ld rows listed, %zu files walked\n", listed, packs.ProductFiles.size());
    RouteScans::CloseResultWindow();
  }
  bench::TimeMs("find <pack> -type f | wc -l", [&] {
    bench::RunCount("find " + bench::Quote(pack.string()) + " -type f | wc -l");
  }, 44);
  packs.ShowUnusedWindow = nullptr;
  w->close();
  return 0;
}
