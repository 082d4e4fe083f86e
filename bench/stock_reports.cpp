// Times the report on locos over 500 generated locomotives (each with its own geometry
// and a full set of references, half of them missing), beside the same blueprints and
// geometries as XML read and parsed by pugixml (bench/PlainAnchors.h); then the same report
// through the asset window ("Show Files Used by Locos" over 500 selected rows): its time,
// the longest stretch without window events, and how soon Stop ends it. The window's row
// ends when its report shows; beside the anchor it is also set against the anchor
// followed by the same report lines shown in a plain Qt text box (bench/ShownAnchor.h).
// Generated files are made once in /tmp and reused by later runs.
//   bench_stock_reports [work folder]
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "ShownAnchor.h"
#include "FreezeMeter.h"
#include "assets/StockReports.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/CommandLookups.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLocos = 500;

using bench::Seconds;

std::string Element(const std::string& name, const std::string& value) {
  return "\t\t\t<" + name + " d:type=\"cDeltaString\">" + value + "</" + name + ">\r\n";
}

std::string Triple(const std::string& tag, const std::string& id) {
  return "\t\t\t<" + tag + ">\r\n\t\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t\t<BlueprintSetID>\r\n"
         "\t\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n" +
         Element("Provider", "Bench") + Element("Product", "Stock") +
         "\t\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t\t</BlueprintSetID>\r\n" +
         Element("BlueprintID", id) + "\t\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t</" + tag + ">\r\n";
}

std::string Loco(int i) {
  const std::string own = "Bench\\Stock\\Loco" + std::to_string(i) + "\\";
  std::string body = Element("GeometryID", own + "[00]body") +
                     "\t\t\t<NumberingList>\r\n" + Element("CsvFile", own + "numbers") + "\t\t\t</NumberingList>\r\n" +
                     Triple("FrontCoupling", "Shared\\coupling.xml") + Triple("RearCoupling", "Shared\\gone.xml") +
                     Triple("BogeyBlueprint", "Shared\\bogie.xml") + Element("BogieAudioControlName", own + "bogie") +
                     Element("CollisionGeometryID", own + "collision") + "\t\t\t<AnimSet>\r\n";
  for (int a = 0; a < 6; ++a) body += Element("AnimationName", own + "anim" + std::to_string(a)) + std::string(100, ' ');
  body += "\t\t\t</AnimSet>\r\n" + Triple("EngineSimFile", "Shared\\sim.xml") + "\t\t\t<Children>\r\n";
  for (int c = 0; c < 4; ++c)
    body += Element("ChildName", "c" + std::to_string(c)) + Triple("Child", "Shared\\child" + std::to_string(c) + ".xml");
  body += "\t\t\t</Children>\r\n\t\t\t<ScriptComponent>\r\n" + Element("Name", own + "script") +
          "\t\t\t</ScriptComponent>\r\n";
  // Bulk that a real engine blueprint carries (physics and the like).
  for (int p = 0; p < 300; ++p) body += Element("Value" + std::to_string(p), std::to_string(p * 7));
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n\t<Blueprint>\r\n"
         "\t\t<cEngineBlueprint>\r\n" + body + "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

std::string Geometry() {
  std::string materials;
  for (int m = 0; m < 8; ++m)
    materials += "\t\t<cMaterial d:id=\"" + std::to_string(m + 1) + "\">\r\n" + Element("Name", "m" + std::to_string(m)) +
                 "\t\t\t<TextureByName>\r\n" + Element("e", "[00]Textures\\t" + std::to_string(m)) +
                 "\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n\t<Materials>\r\n" +
         materials + "\t</Materials>\r\n</cHcRGeometry>\r\n";
}

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-stock-reports");
  const fs::path program = root / "program";
  const fs::path assets = root / "Assets";
  fs::create_directories(program / "TempFiles");
  const fs::path serz = program / "serz.exe";
  fs::copy_file(fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "serz.exe", serz,
                fs::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  bench::PlaceholderLanguage();
  LanguageText(495) = "Files used by ";
  SimulatorPath = paths::ToInternal(root);

  const fs::path list = root / "inputs.txt";
  if (!fs::exists(list)) {
    std::printf("generating %d locomotives in %s ...\n", kLocos, assets.c_str());
    const fs::path source = root / "source.xml";
    std::ofstream inputs(list);
    std::ofstream(source, std::ios::binary) << Geometry();
    for (int i = 0; i < kLocos; ++i) {
      const fs::path folder = assets / "Bench" / "Stock" / ("Loco" + std::to_string(i));
      fs::create_directories(folder);
      converter::ToBin(paths::ToInternal(source), paths::ToInternal(folder / "body.GeoPcDx"));
      inputs << (folder / "loco.bin").string() << "\n" << (folder / "body.GeoPcDx").string() << "\n";
      Touch(folder / "numbers.dcsv");
      Touch(folder / "script.lua");
      for (int a = 0; a < 6; a += 2) Touch(folder / ("anim" + std::to_string(a) + ".ban"));
    }
    for (const char* f : {"coupling.bin", "bogie.bin", "sim.bin", "child0.bin", "child2.bin"})
      Touch(assets / "Bench" / "Stock" / "Shared" / f);
    for (int i = 0; i < kLocos; ++i) {
      std::ofstream(source, std::ios::binary) << Loco(i);
      const fs::path folder = assets / "Bench" / "Stock" / ("Loco" + std::to_string(i));
      converter::ToBin(paths::ToInternal(source), paths::ToInternal(folder / "loco.bin"));
    }
    fs::remove(source);
  }

  const std::string rootInternal = paths::ToInternal(assets) + "\\";
  const assets::ReportWork work =
      assets::WorkOnWindowThread(rootInternal, paths::ToInternal(program / "TempFiles") + "\\");
  std::string report;
  const double tReport = Seconds([&] {
    const paths::CommandLookups lookups;  // as the window's command asks the file system
    for (int i = 0; i < kLocos; ++i)
      report += assets::StockReportRow(assets::StockReport::Locos,
                                       rootInternal + "Bench\\Stock\\Loco" + std::to_string(i) + "\\loco.bin", work);
  });
  long lines = 0;
  for (char c : report) lines += c == '\n';

  std::vector<fs::path> inputs;  // each loco's blueprint and geometry, as the report reads them
  for (int i = 0; i < kLocos; ++i) {
    const fs::path folder = assets / "Bench" / "Stock" / ("Loco" + std::to_string(i));
    inputs.push_back(folder / "loco.bin");
    inputs.push_back(folder / "body.GeoPcDx");
  }
  long parsed = 0, stats = 0, listings = 0;
  // Parsed, and each file the blueprints and geometries name looked at where the report
  // must look: a texture beside its geometry, a name not there as written in any letter
  // case (its folder listed once).
  const bench::Twins twins(inputs, root / "anchor-twins");
  const auto extension = [](std::string_view tag) -> std::string {
    if (tag == "GeometryID" || tag == "CollisionGeometryID") return ".GeoPcDx";
    if (tag == "CsvFile") return ".dcsv";
    if (tag == "AnimationName") return ".ban";
    if (tag == "e") return ".TgPcDx";
    if (tag == "Name") return ".lua";
    return ".bin";
  };
  const double tParse =
      Seconds([&] { parsed = twins.ParseAndStatReferencesAsTheReportLooks(assets, extension, stats, listings); });

  // The same report through the window, every row selected.
  frmAssets* w = ui::ShowModeless<frmAssets>();
  for (int i = 0; i < kLocos; ++i)
    w->VSFG1->AddItem("Bench\tStock\tLoco" + std::to_string(i) + "\\loco.bin\tLoco" + std::to_string(i) +
                      "\tYes\tDiesel\tcEngineBlueprint\t1");
  const auto selectAll = [&] {
    for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, true);
  };
  selectAll();
  // The window on the screen with its rows before the command is chosen, as a person
  // sees it: its first painting is not the report's.
  QApplication::processEvents();
  long long freeze = 0;
  const double tWindow = Seconds([&] {
    FreezeMeter meter;
    meter.Reset();
    w->Entry("mnuShowFiles")->trigger();
    freeze = meter.WorstMs();
  });
  const bool shown = frmReport::IsLoaded() && frmReport::Instance()->isVisible();
  const std::string shownText = shown ? frmReport::Instance()->Text() : std::string();
  if (frmReport::IsLoaded()) frmReport::Instance()->hide();
  // The anchor of a row that ends when its report shows: the same look-ups, then the
  // lines the window showed shown in a plain Qt text box.
  long shownParsed = 0, shownStats = 0, shownListings = 0;
  std::unique_ptr<QPlainTextEdit> anchorBox;  // goes after the time, as the report window stays
  const double tShownAnchor = Seconds([&] {
    shownParsed = twins.ParseAndStatReferencesAsTheReportLooks(assets, extension, shownStats, shownListings);
    anchorBox = bench::ShowInPlainTextBox(shownText);
  });
  anchorBox.reset();
  long shownLines = 0;
  for (char c : shownText) shownLines += c == '\n';
  // Stop pressed once a third of the rows are done: how long until the report has ended.
  double stopMs = -1;
  {
    selectAll();
    std::chrono::steady_clock::time_point pressed{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (pressed == std::chrono::steady_clock::time_point{} && w->el->value() >= 33) {
        pressed = std::chrono::steady_clock::now();
        w->cmdStop->click();
      }
    });
    watch.start(1);
    w->Entry("mnuShowFiles")->trigger();
    const auto ended = std::chrono::steady_clock::now();
    if (pressed != std::chrono::steady_clock::time_point{})
      stopMs = std::chrono::duration<double, std::milli>(ended - pressed).count();
  }
  if (frmReport::IsLoaded()) frmReport::Instance()->close();
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%ld report lines)\n", "report on locos, 500 locomotives (2 conversions + walk each)",
              tReport, lines);
  std::printf("%-64s %9.3f  (%ld of %zu, %ld stats, %ld folders listed)\n",
              "the same as XML, pugixml parse + look up each reference (anchor)", tParse, parsed, inputs.size(), stats,
              listings);
  std::printf("%-64s %9.2f\n", "ratio: report / anchor", tParse > 0 ? tReport / tParse : 0.0);
  std::printf("%-64s %9.3f%s\n", "the same report through the asset window, 500 selected rows", tWindow,
              shown ? "" : "  NO REPORT SHOWN");
  std::printf("%-64s %9.2f\n", "ratio: window / anchor", tParse > 0 ? tWindow / tParse : 0.0);
  std::printf("%-64s %9.3f  (%ld parsed, %ld report lines shown)\n",
              "shown anchor: the anchor, then the window's lines in a Qt text box", tShownAnchor, shownParsed,
              shownLines);
  std::printf("%-64s %9.2f\n", "ratio: window / shown anchor", tShownAnchor > 0 ? tWindow / tShownAnchor : 0.0);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freeze);
  std::printf("%-64s %9.1f ms\n", "  Stop pressed at a third: report ended after", stopMs);
  return 0;
}
