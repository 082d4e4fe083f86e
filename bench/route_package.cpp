// The route asset packager ("Package this routes Assets") on a generated route whose four
// saved lists name 20,000 files, beside `xargs cp --parents` of the same files in the same
// run. The asset tree and the lists are made once in the work folder and reused.
//   bench_route_package [work folder]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteWindow.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 20000;
const char* const kSuffixes[] = {"_Assets.csv", "_GeoShapes.csv", "_Textures.csv", "_Sounds.csv"};
const char* const kExtensions[] = {".xml", ".GeoPcDx", ".TgPcDx", ".Dav"};

void MakeRoute(const fs::path& sim, const fs::path& program, const fs::path& list) {
  const fs::path marker = sim / "route.complete";
  if (fs::exists(marker)) return;
  std::printf("generating a route whose lists name %d files in %s ...\n", kFiles, sim.c_str());
  const std::string assets = paths::ToInternal(sim / "Assets");
  std::ofstream reports[4];
  for (int p = 0; p < 4; ++p) {
    fs::create_directories(program / "Reports");
    reports[p].open(program / "Reports" / (std::string("Bench Line") + kSuffixes[p]), std::ios::binary);
  }
  std::ofstream names(list, std::ios::binary);
  for (int f = 0; f < kFiles; ++f) {
    const int phase = f % 4;
    const std::string below = "Bench/Kit" + std::to_string(f / 2000) + "/Scenery/Folder" + std::to_string(f / 100) +
                              "/Item" + std::to_string(f) + kExtensions[phase];
    const fs::path file = sim / "Assets" / below;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "<Item id=\"" << f << "\">generated asset</Item>\r\n";
    std::string windows = below;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    reports[phase] << assets << "\\" << windows << ",tile\r\n";
    names << file.string() << "\n";
  }
  // Route folders are named by a 36-character identifier; others are passed over.
  const fs::path route = sim / "Content/Routes/5f0c2a8e-1b7d-4c3e-9a61-0d2f4b8c7e15";
  fs::create_directories(route / "Scenarios");
  std::ofstream(route / "RouteProperties.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cRouteProperties xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<ID>\r\n\t\t<cGUID>\r\n\t\t\t<DevString d:type=\"cDeltaString\">bench-route</DevString>\r\n"
         "\t\t</cGUID>\r\n\t</ID>\r\n\t<DisplayName>\r\n"
         "\t\t<Localisation-cUserLocalisedString>\r\n\t\t\t<English d:type=\"cDeltaString\">Bench Line</English>\r\n"
         "\t\t</Localisation-cUserLocalisedString>\r\n\t</DisplayName>\r\n\t<Description>\r\n"
         "\t\t<Localisation-cUserLocalisedString>\r\n\t\t\t<English d:type=\"cDeltaString\">"
      // A real properties file is well over the size the route list's format check expects.
      << std::string(900, 'd')
      << "</English>\r\n\t\t</Localisation-cUserLocalisedString>\r\n\t</Description>\r\n\t<TerrainBlueprint>\r\n"
         "\t\t<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n\t</TerrainBlueprint>\r\n</cRouteProperties>\r\n";
  std::ofstream(marker) << "ok";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-route-package";
  const fs::path program = work / "program", sim = work / "RailWorks", list = work / "files.txt";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  LanguageText.ReDim(1, 634);
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  MakeRoute(sim, program, list);
  bench::PrintLoad("uptime: ");

  const fs::path anchorOut = work / "anchor";
  fs::remove_all(anchorOut);
  fs::create_directories(anchorOut);
  const double cp = bench::TimeShell("anchor: xargs cp --parents (20,000 files)",
                                     "xargs -a " + bench::Quote(list.string()) + " cp --parents -t " +
                                         bench::Quote(anchorOut.string()),
                                     52);
  fs::remove_all(program / "Bench Line");
  frmDelRoute* w = ui::LoadWindow<frmDelRoute>(frmDelRoute::Request{.packageRoute = true});
  w->show();
  QCoreApplication::processEvents();
  bool found = false;
  for (int i = 0; i < w->Logic().RouteRowCount(); ++i)
    if (w->Logic().RouteRow(i).rfind("Bench Line\t", 0) == 0) {
      w->Controls().List1->setCurrentRow(i);
      found = true;
    }
  QCoreApplication::processEvents();
  if (!found) {
    std::fprintf(stderr, "the route window lists no \"Bench Line\" (%d rows)\n", w->Logic().RouteRowCount());
    return 1;
  }
  const double ms = bench::TimeMs("Package this routes Assets (20,000 listed files)", [&] {
    ui::Script script;
    script.Answer(ui::vbNo);
    w->Controls().Command[16]->click();
  }, 52);
  long copied = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator e(program / "Bench Line", ec), end; !ec && e != end; e.increment(ec))
    copied += e->is_regular_file() ? 1 : 0;
  if (copied == 0) {
    std::fprintf(stderr, "the packager copied nothing\n");
    return 1;
  }
  std::printf("  %ld files in the package, %.2f x xargs cp --parents\n", copied, ms / cp);
  w->close();
  fs::remove_all(anchorOut);
  return 0;
}
