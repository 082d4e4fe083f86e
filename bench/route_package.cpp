// The route asset packager ("Package this routes Assets") on generated routes whose four
// saved lists name 5,000, 20,000 and 80,000 files, beside `xargs cp --parents` of the
// same files, keeping each file's time and permissions as the packager's copies do,
// followed by `sync -f` (the packager flushes its copies before it ends) in the same run: rounds alternate the two, each copying into an empty
// folder, and the medians are compared, of wall time and of processor time (the
// packager's whole process, the anchor's processes), which a loaded machine changes less.
// The asset trees and the lists are made once in the work folder and reused. The first
// round's ratio is given apart: only it lists the source folders (later rounds find their
// listings kept, as a second packaging in one session does).
//   bench_route_package [work folder] [rounds] [sizes...]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteWindow.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

using bench::Median;

namespace {

const char* const kSuffixes[] = {"_Assets.csv", "_GeoShapes.csv", "_Textures.csv", "_Sounds.csv"};
const char* const kExtensions[] = {".xml", ".GeoPcDx", ".TgPcDx", ".Dav"};

std::string RouteName(int files) { return "Bench Line " + std::to_string(files); }

// A route of its own per size: its folder, its properties, its four lists naming `files`
// files of its own kit in the asset tree, and the same files one a line for xargs.
void MakeRoute(const fs::path& sim, const fs::path& program, const fs::path& list, int files) {
  const fs::path marker = sim / ("route-" + std::to_string(files) + ".complete");
  if (fs::exists(marker)) return;
  std::printf("generating a route whose lists name %d files in %s ...\n", files, sim.c_str());
  const std::string assets = paths::ToInternal(sim / "Assets");
  std::ofstream reports[4];
  fs::create_directories(program / "Reports");
  for (int p = 0; p < 4; ++p)
    reports[p].open(program / "Reports" / (RouteName(files) + kSuffixes[p]), std::ios::binary);
  std::ofstream names(list, std::ios::binary);
  for (int f = 0; f < files; ++f) {
    const int phase = f % 4;
    const std::string below = "Bench" + std::to_string(files) + "/Kit" + std::to_string(f / 2000) + "/Scenery/Folder" +
                              std::to_string(f / 100) + "/Item" + std::to_string(f) + kExtensions[phase];
    const fs::path file = sim / "Assets" / below;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "<Item id=\"" << f << "\">generated asset</Item>\r\n";
    std::string windows = below;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    reports[phase] << assets << "\\" << windows << ",tile\r\n";
    names << file.string() << "\n";
  }
  // Route folders are named by a 36-character identifier; others are passed over.
  char id[40];
  std::snprintf(id, sizeof id, "5f0c2a8e-1b7d-4c3e-9a61-%012d", files);
  const fs::path route = sim / "Content/Routes" / id;
  fs::create_directories(route / "Scenarios");
  std::ofstream(route / "RouteProperties.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cRouteProperties xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<ID>\r\n\t\t<cGUID>\r\n\t\t\t<DevString d:type=\"cDeltaString\">bench-route-"
      << files
      << "</DevString>\r\n"
         "\t\t</cGUID>\r\n\t</ID>\r\n\t<DisplayName>\r\n"
         "\t\t<Localisation-cUserLocalisedString>\r\n\t\t\t<English d:type=\"cDeltaString\">"
      << RouteName(files)
      << "</English>\r\n"
         "\t\t</Localisation-cUserLocalisedString>\r\n\t</DisplayName>\r\n\t<Description>\r\n"
         "\t\t<Localisation-cUserLocalisedString>\r\n\t\t\t<English d:type=\"cDeltaString\">"
      // A real properties file is well over the size the route list's format check expects.
      << std::string(900, 'd')
      << "</English>\r\n\t\t</Localisation-cUserLocalisedString>\r\n\t</Description>\r\n\t<TerrainBlueprint>\r\n"
         "\t\t<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n\t</TerrainBlueprint>\r\n</cRouteProperties>\r\n";
  std::ofstream(marker) << "ok";
}

long FilesBelow(const fs::path& folder) {
  long n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator e(folder, ec), end; !ec && e != end; e.increment(ec))
    n += e->is_regular_file() ? 1 : 0;
  return n;
}

// The processor seconds, in the program's own code and in the system's, of this process
// (`who` RUSAGE_SELF) or of its ended child processes (RUSAGE_CHILDREN) so far.
struct CpuSplit {
  double user = 0, system = 0;
  double All() const { return user + system; }
};
CpuSplit CpuSeconds(int who) {
  struct rusage u {};
  ::getrusage(who, &u);
  return {static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) / 1e6,
          static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-route-package";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {5000, 20000, 80000};
  const fs::path program = work / "program", sim = work / "RailWorks";
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  LanguageText.ReDim(1, 634);
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  for (const int files : sizes) MakeRoute(sim, program, work / ("files-" + std::to_string(files) + ".txt"), files);
  bench::PrintLoad("uptime: ");

  frmDelRoute* w = ui::LoadWindow<frmDelRoute>(frmDelRoute::Request{.packageRoute = true});
  w->show();
  QCoreApplication::processEvents();
  std::printf("%8s %12s %12s %8s %8s %14s %12s %12s %9s %17s %17s\n", "files", "packager ms", "cp ms", "ratio",
              "first", "packager us/file", "pkg cpu ms", "cp cpu ms", "cpu ratio", "pkg user/sys ms",
              "cp user/sys ms");
  for (const int files : sizes) {
    bool found = false;
    for (int i = 0; i < w->Logic().RouteRowCount(); ++i)
      if (w->Logic().RouteRow(i).rfind(RouteName(files) + "\t", 0) == 0) {
        w->Controls().List1->setCurrentRow(i);
        found = true;
      }
    QCoreApplication::processEvents();
    if (!found) {
      std::fprintf(stderr, "the route window lists no \"%s\"\n", RouteName(files).c_str());
      return 1;
    }
    const fs::path list = work / ("files-" + std::to_string(files) + ".txt");
    const fs::path anchorOut = work / "anchor", package = program / RouteName(files);
    std::vector<double> packager, anchor, ratios, packagerCpu, anchorCpu, cpuRatios, packagerUser, packagerSystem,
        anchorUser, anchorSystem;
    for (int r = 0; r < rounds; ++r) {
      fs::remove_all(anchorOut);
      fs::create_directories(anchorOut);
      fs::remove_all(package);
      const CpuSplit cpCpuStart = CpuSeconds(RUSAGE_CHILDREN);
      const double cp = 1000 * bench::Seconds([&] {
        // The copies flushed to the disk with one flush of the file system, as the
        // packager's copies are before it tells its result.
        // (From the root folder: cp takes the parents' path below the folder it runs in.)
        const std::string command = "cd / && xargs -a " + bench::Quote(list.string()) +
                                    " cp --parents --preserve=mode,timestamps -t " + bench::Quote(anchorOut.string()) +
                                    " && sync -f " + bench::Quote(anchorOut.string());
        if (std::system(command.c_str()) != 0) std::printf("  (xargs cp failed)\n");
      });
      const CpuSplit cpCpuEnd = CpuSeconds(RUSAGE_CHILDREN);
      const double cpCpu = 1000 * (cpCpuEnd.All() - cpCpuStart.All());
      const CpuSplit cpuStart = CpuSeconds(RUSAGE_SELF);
      const double ms = 1000 * bench::Seconds([&] {
        ui::Script script;
        script.Answer(ui::vbNo);
        w->Controls().Command[16]->click();
      });
      const CpuSplit cpuEnd = CpuSeconds(RUSAGE_SELF);
      const double cpu = 1000 * (cpuEnd.All() - cpuStart.All());
      if (FilesBelow(package) != files) {
        std::fprintf(stderr, "the packager copied %ld of %d files\n", FilesBelow(package), files);
        return 1;
      }
      packager.push_back(ms);
      anchor.push_back(cp);
      ratios.push_back(ms / cp);
      packagerCpu.push_back(cpu);
      anchorCpu.push_back(cpCpu);
      cpuRatios.push_back(cpu / cpCpu);
      packagerUser.push_back(1000 * (cpuEnd.user - cpuStart.user));
      packagerSystem.push_back(1000 * (cpuEnd.system - cpuStart.system));
      anchorUser.push_back(1000 * (cpCpuEnd.user - cpCpuStart.user));
      anchorSystem.push_back(1000 * (cpCpuEnd.system - cpCpuStart.system));
    }
    const double ms = Median(packager);
    std::printf("%8d %12.1f %12.1f %8.2f %8.2f %14.2f %12.1f %12.1f %9.2f %8.1f/%-8.1f %8.1f/%-8.1f\n", files, ms,
                Median(anchor), Median(ratios), ratios.front(), 1000 * ms / files, Median(packagerCpu), Median(anchorCpu),
                Median(cpuRatios), Median(packagerUser), Median(packagerSystem), Median(anchorUser),
                Median(anchorSystem));
    std::fflush(stdout);
    fs::remove_all(package);
  }
  bench::PrintLoad("uptime: ");
  w->close();
  fs::remove_all(work / "anchor");
  return 0;
}
