// Times the consist builder on large saved-consist files of 1,250, 5,000 and 20,000
// consists: opening the window (the file converted, read and listed, the stock index of
// 100,000 rows loaded and sorted), the Edit Consists reload of that index, and Save (the
// whole file rebuilt, converted, verified and put in place with a backup), beside the
// same file as XML read and parsed by pugixml, written beside itself and renamed into
// place keeping the old one (bench/PlainAnchors.h), and `wc -l` of the index. Save and
// the anchor run `rounds` times each, alternating, and their medians are given per
// consist.
//
// Each is given both as time passed and as processor time (every thread of the
// program). On a machine busier than its processors, a step that runs for seconds gets
// its fair share of a processor, while one of a tenth of a second, started after the
// program waited, runs on at full speed: the time passed per consist then grows with the
// size though the work per consist does not.
// The processor time per consist is what shows whether the work grows linearly.
//   bench_saved_consists [rounds] [consists ...]
#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "scenarios/frmConsistBuilder.h"

namespace fs = std::filesystem;
using bench::Quote;
using bench::Seconds;

using bench::Median;

namespace {

std::string Element(const std::string& name, const std::string& value) {
  return "<" + name + " d:type=\"cDeltaString\">" + value + "</" + name + ">";
}

// A saved-consist file of `consists` consists of ten vehicles each, drawn from ten
// blueprints that exist.
std::string ConsistsXml(long consists) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
                  "d:version=\"1.0\">\r\n<Record>\r\n";
  long id = 100000000;
  for (long c = 0; c < consists; ++c) {
    x += "<cConsistTemplate d:id=\"" + std::to_string(++id) + "\"><Name><Localisation-cUserLocalisedString>" +
         Element("English", "Consist " + std::to_string(c)) + Element("French", "") + Element("Italian", "") +
         Element("German", "") + Element("Spanish", "") + "<Other/>" + Element("Key", "KEY-" + std::to_string(c)) +
         "</Localisation-cUserLocalisedString></Name><ConsistEntry>\r\n";
    for (int v = 0; v < 10; ++v)
      x += "<cConsistTemplateEntry d:id=\"" + std::to_string(++id) +
           "\"><BlueprintID><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>" +
           Element("Provider", "Veld") + Element("Product", "Stock") +
           "</iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>" +
           Element("BlueprintID", "RailVehicles\\Wagon" + std::to_string((c + v) % 10) + ".xml") +
           "</iBlueprintLibrary-cAbsoluteBlueprintID></BlueprintID><Flipped d:type=\"bool\">" +
           std::string(v % 2 ? "1" : "0") + "</Flipped></cConsistTemplateEntry>\r\n";
    x += "</ConsistEntry></cConsistTemplate>\r\n";
  }
  return x + "</Record>\r\n</cRecordSet>\r\n";
}

std::string IndexCsv(long rows) {
  std::string text = "Provider,Product,Path,Name,In Scene,Category,Blueprint,Index\r\n";
  const char* categories[] = {"Locomotive", "Freight wagon", "Coach", "Brake", "Tender"};
  for (long r = 0; r < rows; ++r)
    text += "Veld,Stock" + std::to_string(r % 50) + ",RailVehicles\\Kind\\Wagon" + std::to_string(r) +
            ".bin,Wagon " + std::to_string(r) + ",Yes," + categories[(r * 7) % 5] + ",cWagonBlueprint," +
            std::to_string(r + 1) + "\r\n";
  return text;
}


// Time passed and processor time of one call.
struct Timed {
  double seconds = 0, cpu = 0;
};
template <typename F>
Timed Time(F&& f, double (*cpu)()) {
  const double before = cpu();
  Timed t;
  t.seconds = Seconds(f);
  t.cpu = cpu() - before;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<long> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {1250, 5000, 20000};
  const long indexRows = 100000;
  const fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program";
  bench::PrintLoad("saved consists, medians of " + std::to_string(rounds) + " rounds (uptime: ");
  std::printf(")\n");
  std::printf("%9s %8s %8s %8s | %-37s | %-37s | %s\n", "consists", "open s", "index s", "", "Save: ms per consist",
              "anchor rewrite: ms per consist", "save / anchor");
  std::printf("%9s %8s %8s %8s | %12s %12s %10s | %12s %12s %10s | %8s %8s\n", "", "", "", "", "passed", "processor",
              "share", "passed", "processor", "share", "passed", "proc.");
  int status = 0;
  for (const long consists : sizes) {
    const fs::path root = fs::temp_directory_path() /
                          ("veldane-bench-consists-" + std::to_string(::getpid()) + "-" + std::to_string(consists));
    const fs::path program = root / "program", sim = root / "RailWorks";
    fs::create_directories(program / "TempFiles");
    fs::copy(built / "Templates", program / "Templates", fs::copy_options::recursive);
    paths::SetProgramFolder(paths::ToInternal(program));
    ResetSharedState();
    SimulatorPath = paths::ToInternal(sim);
    bench::PlaceholderLanguage();
    for (int w = 0; w < 10; ++w)
      bench::WriteFile(sim / "Assets/Veld/Stock/RailVehicles" / ("Wagon" + std::to_string(w) + ".bin"), "x");
    const fs::path file = sim / "Content" / "ConsistTemplates.bin";
    bench::WriteFile(file, serz::Encode(ConsistsXml(consists)));
    bench::WriteFile(program / "Reports" / "Index.csv", IndexCsv(indexRows));
    const bench::Twins twin({file}, root / "anchor-twin");

    frmConsistBuilder* window = nullptr;
    const double tOpen = Seconds([&] {
      window = frmConsistBuilder::Open();
      QApplication::processEvents();
    });
    const long vehicles = window->VSFG->Rows() - 1;
    const double tIndex = Seconds([&] {
      window->mnuPop1_Click();
      QApplication::processEvents();
    });
    std::vector<double> save, saveCpu, anchor, anchorCpu;
    for (int r = 0; r < rounds; ++r) {
      bool saved = false;
      const Timed s = Time(
          [&] {
            ui::Script script;
            script.Answer(ui::vbOK, "is now ready for use");
            window->Command8_Click();
            saved = window->SavedOnce();
          },
          &bench::ProcessCpuSeconds);
      if (!saved) {
        std::fprintf(stderr, "the consists were not saved (%ld consists)\n", consists);
        return 1;
      }
      // Each round saves over the same file with one backup beside it.
      for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind("ConsistTemplates.bin.", 0) == 0) fs::remove(e.path());
      const Timed a = Time([&] { status |= twin.Rewrite() == 1 ? 0 : 1; }, &bench::ProcessCpuSeconds);
      save.push_back(1000 * s.seconds / consists);
      saveCpu.push_back(1000 * s.cpu / consists);
      anchor.push_back(1000 * a.seconds / consists);
      anchorCpu.push_back(1000 * a.cpu / consists);
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    const double tWc = Seconds([&] {
      status |= std::system(("wc -l " + Quote((program / "Reports" / "Index.csv").string()) + " > /dev/null").c_str());
    });
    const double sv = Median(save), sc = Median(saveCpu), av = Median(anchor), ac = Median(anchorCpu);
    std::printf("%9ld %8.3f %8.3f %8s | %12.4f %12.4f %10.2f | %12.4f %12.4f %10.2f | %8.2f %8.2f\n", consists, tOpen,
                tIndex, "", sv, sc, sc / std::max(sv, 1e-9), av, ac, ac / std::max(av, 1e-9), sv / std::max(av, 1e-9),
                sc / std::max(ac, 1e-9));
    std::printf("%9s (%ld vehicles; wc -l of the index %.3f s)\n", "", vehicles, tWc);
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  bench::PrintLoad("uptime: ");
  if (status != 0) std::printf("(a command failed)\n");
  return 0;
}
