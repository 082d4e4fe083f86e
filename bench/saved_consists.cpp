// Times the consist builder on a large saved-consist file: opening the window (the file
// converted, read and listed, the stock index of 100,000 rows loaded and sorted), the
// Edit Consists reload of that index, and Save (the whole file rebuilt, converted,
// verified and put in place with a backup); beside the converter's round trip alone on
// the same file (serz.exe to XML and back, program/serz.exe) and `wc -l` of the index.
//   bench_saved_consists [consists] [index rows]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "scenarios/frmConsistBuilder.h"

namespace fs = std::filesystem;
using bench::Quote;
using bench::Seconds;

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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long consists = argc > 1 ? std::atol(argv[1]) : 5000;
  const long indexRows = argc > 2 ? std::atol(argv[2]) : 100000;
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-consists-" + std::to_string(::getpid()));
  const fs::path program = root / "program", sim = root / "RailWorks";
  const fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program";
  fs::create_directories(program / "TempFiles");
  fs::copy(built / "Templates", program / "Templates", fs::copy_options::recursive);
  paths::SetProgramFolder(paths::ToInternal(program));
  ResetSharedState();
  SimulatorPath = paths::ToInternal(sim);
  bench::PlaceholderLanguage();
  for (int w = 0; w < 10; ++w) bench::WriteFile(sim / "Assets/Veld/Stock/RailVehicles" / ("Wagon" + std::to_string(w) + ".bin"), "x");
  const fs::path file = sim / "Content" / "ConsistTemplates.bin";
  bench::WriteFile(file, serz::Encode(ConsistsXml(consists)));
  bench::WriteFile(program / "Reports" / "Index.csv", IndexCsv(indexRows));

  frmConsistBuilder* window = nullptr;
  const double tOpen = Seconds([&] {
    window = frmConsistBuilder::Open();
    QApplication::processEvents();
  });
  const long vehicles = window->VSFG->Rows() - 1, stock = window->VSFG1->Rows() - 1;
  const double tIndex = Seconds([&] {
    window->mnuPop1_Click();
    QApplication::processEvents();
  });
  bool saved = false;
  const double tSave = Seconds([&] {
    ui::Script script;
    script.Answer(ui::vbOK, "is now ready for use");
    window->Command8_Click();
    saved = window->SavedOnce();
  });
  window->close();
  QApplication::processEvents();

  const std::string serz = (built / "serz.exe").string();
  const std::string xml = (root / "anchor.xml").string(), bin = (root / "anchor.bin").string();
  int status = 0;
  const double tRound = Seconds([&] {
    status |= bench::SerzRoundTrip(serz, file.string(), xml, bin);
  });
  const double tWc = Seconds([&] {
    status |= std::system(("wc -l " + Quote((program / "Reports" / "Index.csv").string()) + " > /dev/null").c_str());
  });

  std::printf("%-66s %9s\n", "", "seconds");
  std::printf("%-66s %9.3f  (%ld vehicles, %ld stock rows)\n", "open: read and list the saved consists, load the index",
              tOpen, vehicles, stock);
  std::printf("%-66s %9.3f\n", "Edit Consists: reload and sort the stock index", tIndex);
  std::printf("%-66s %9.3f%s\n", "Save: rebuild, convert, verify, back up and replace", tSave, saved ? "" : "  (not saved)");
  std::printf("%-66s %9.3f\n", "  anchor: serz.exe to XML and back on the same file", tRound);
  std::printf("%-66s %9.3f%s\n", "  anchor: wc -l of the index", tWc, status == 0 ? "" : "  (a command failed)");
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
