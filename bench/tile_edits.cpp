// Times the result grid's tile substitution over a route of 1,250 and of 5,000 generated
// scenery tiles (20 entities each, a quarter of the tiles naming the item twice) and the
// stock file check over 500 selected blueprints, each beside the same files as XML read
// and parsed by pugixml (bench/PlainAnchors.h), and for the tiles the same rewritten where
// the substitution rewrites them: the tiles naming the item written beside, flushed and
// renamed into place keeping the old ones, the folder flushed at the end (the program's
// flushes batched as under the window's busy guard). Then the removal
// through the list window over the same tiles in a route selected in the route window:
// its time, the longest stretch without window events, and how soon Cancel pressed at a
// third ends a second run (which finds nothing left to remove). Each step says how many
// folder listings its look-ups read (the path cache's misses). The stock check runs twice:
// directly (with its processor seconds beside the anchor's) and through the list window's
// button until its report shows, with the longest stretch without window events, that
// row also set against the anchor followed by the same report lines shown in a plain Qt
// text box (bench/ShownAnchor.h). Given
// blueprint counts, only the stock file check runs, once over each count, so its cost per
// file can be read from small to large.
//   bench_tile_edits [work folder [blueprint count ...]]
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "ShownAnchor.h"
#include "FreezeMeter.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/CommandLookups.h"
#include "platform/Dialogs.h"
#include "platform/FileOpsSync.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "routes/RoutesDemo.h"
#include "routes/StockChecks.h"
#include "routes/TileEdits.h"
#include "routes/frmListRSChecks.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;
using bench::Seconds;

namespace {


std::string Element(int depth, const std::string& name, const std::string& value) {
  return std::string(static_cast<size_t>(depth), '\t') + "<" + name + " d:type=\"cDeltaString\">" + value + "</" +
         name + ">\r\n";
}

std::string Reference(int d, const std::string& tag, const std::string& id) {
  const auto t = [](int n) { return std::string(static_cast<size_t>(n), '\t'); };
  return t(d) + "<" + tag + ">\r\n" + t(d + 1) + "<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n" + t(d + 2) +
         "<BlueprintSetID>\r\n" + t(d + 3) + "<iBlueprintLibrary-cBlueprintSetID>\r\n" + Element(d + 4, "Provider", "Bench") +
         Element(d + 4, "Product", "Tiles") + t(d + 3) + "</iBlueprintLibrary-cBlueprintSetID>\r\n" + t(d + 2) +
         "</BlueprintSetID>\r\n" + Element(d + 2, "BlueprintID", id) + t(d + 1) +
         "</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n" + t(d) + "</" + tag + ">\r\n";
}

std::string Document(const std::string& root, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
         " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n" + body + "</" + root + ">\r\n";
}

std::string Tile(int t) {
  std::string body = "\t<Record>\r\n";
  for (int e = 0; e < 20; ++e) {
    const bool item = t % 4 == 0 && (e == 3 || e == 11);
    body += "\t\t<cDynamicEntity d:id=\"" + std::to_string(100000 + e) + "\">\r\n";
    body += Reference(3, "BlueprintID", item ? "Scenery\\Lost Shed.xml" : "Scenery\\Item" + std::to_string(e) + ".xml");
    body += Element(3, "Name", "entity " + std::to_string(e));
    body += "\t\t</cDynamicEntity>\r\n";
  }
  return Document("cRecordSet", body + "\t</Record>\r\n");
}

std::string Blueprint(int i) {
  const std::string own = "Bench\\Stock\\Loco" + std::to_string(i) + "\\";
  std::string b = "\t<Blueprint>\r\n\t\t<cEngineBlueprint>\r\n" + Element(3, "GeometryID", own + "body") +
                  "\t\t\t<NumberingList>\r\n" + Element(4, "CsvFile", own + "numbers") + "\t\t\t</NumberingList>\r\n" +
                  Reference(3, "FrontCoupling", "Shared\\coupling.xml") + Reference(3, "RearCoupling", "Shared\\gone.xml") +
                  Reference(3, "EngineSimFile", "Shared\\sim.xml");
  for (int p = 0; p < 300; ++p) b += Element(3, "Value" + std::to_string(p), std::to_string(p * 7));
  return Document("cBlueprintLoader", b + "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n");
}

std::string Geometry() {
  std::string m;
  for (int i = 0; i < 8; ++i)
    m += "\t\t<cMaterial d:id=\"" + std::to_string(i + 1) + "\">\r\n\t\t\t<TextureByName>\r\n" +
         Element(4, "e", "Textures\\t" + std::to_string(i)) + "\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n";
  return Document("cHcRGeometry", "\t<Materials>\r\n" + m + "\t</Materials>\r\n");
}

void Write(const fs::path& xmlSource, const std::string& xml, const fs::path& bin) {
  std::ofstream(xmlSource, std::ios::binary | std::ios::trunc) << xml;
  fs::create_directories(bin.parent_path());
  converter::ToBin(paths::ToInternal(xmlSource), paths::ToInternal(bin));
}

// A step's time and the folder listings its look-ups read.
// The processor seconds too (every thread's), the work whatever the machine's load leaves
// the step.
struct Timed {
  double seconds = 0;
  long long listings = 0;
  double cpu = 0;
};
Timed Measure(const std::function<void()>& step) {
  const long long before = paths::ListingsRead();
  const double cpuBefore = bench::ProcessCpuSeconds();
  Timed t;
  t.seconds = Seconds(step);
  t.cpu = bench::ProcessCpuSeconds() - cpuBefore;
  t.listings = paths::ListingsRead() - before;
  return t;
}

// "2.10 x the anchor".
std::string TimesTrip(double seconds, double trip) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f x the anchor", trip > 0 ? seconds / trip : 0.0);
  return text;
}

void Generate(const fs::path& source, const fs::path& folder, int first, int count) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int t = 0; t < count; ++t) Write(source, Tile(t), folder / ("+" + std::to_string(first + t) + "+000000.bin"));
}


// The first `count` generated blueprints (each with its shape and number list, made when
// not there yet) checked as the list window checks the selected stock, beside the anchor:
// the same blueprints and shapes as XML, parsed and each file they name stat'ed. Returns
// the two rows to print.
std::string StockRows(const fs::path& root, const fs::path& source, const std::string& work, int count) {
  const fs::path assets = root / "Assets";
  const auto folderOf = [&](int i) { return assets / "Bench" / "Stock" / ("Loco" + std::to_string(i)); };
  if (!fs::exists(folderOf(count - 1) / "loco.bin")) {
    std::printf("generating %d blueprints ...\n", count);
    for (int i = 0; i < count; ++i) {
      if (fs::exists(folderOf(i) / "loco.bin")) continue;
      Write(source, Blueprint(i), folderOf(i) / "loco.bin");
      Write(source, Geometry(), folderOf(i) / "body.GeoPcDx");
      std::ofstream(folderOf(i) / "numbers.dcsv") << "x";
    }
  }
  const std::string prefix = paths::ToInternal(assets) + "\\";
  std::vector<fs::path> stockFiles;
  for (int i = 0; i < count; ++i)
    for (const char* f : {"loco.bin", "body.GeoPcDx"})
      stockFiles.push_back(folderOf(i) / f);
  long stockStats = 0;
  // Parsed, and each file the blueprints and shapes name looked at, as the check looks
  // at each.
  const bench::Twins twins(stockFiles, root / "anchor-stock");
  const auto extension = [](std::string_view tag) -> std::string {
    if (tag == "GeometryID") return ".GeoPcDx";
    if (tag == "CsvFile") return ".dcsv";
    if (tag == "e") return ".TgPcDx";
    return "";
  };
  const Timed stockTrip = Measure([&] {
    stockStats = 0;
    twins.ParseAndStatReferences(assets, extension, stockStats);
  });
  long missing = 0;
  const Timed stockCheck = Measure([&] {
    const paths::CommandLookups lookups;  // as the list window's check asks the file system
    stockcheck::BlueprintChecker checker;
    for (int i = 0; i < count; ++i) {
      const auto check = checker.Check(prefix, "Bench\\Stock\\Loco" + std::to_string(i) + "\\loco.bin", work, i);
      missing += static_cast<long>(check.missing.size() + check.textures.size());
    }
  });

  // The same rows selected in the list window and checked by its button: the time until
  // its report is shown, and the longest stretch without window events until then.
  frmListRS& list = *frmListRS::InMode(4);
  list.show();
  QApplication::processEvents();  // its showing done before the rows are selected
  for (int i = 0; i < count; ++i) list.List1->AddItem("Bench\\Stock\\Loco" + std::to_string(i) + "\\loco.bin");
  for (long r = 1; r < list.List1->Rows(); ++r) list.List1->SetIsSelected(r, true);
  long long freeze = -1;
  Timed window;
  std::string shownText;  // the lines the report window showed
  {
    FreezeMeter meter;
    QTimer watch;
    const long long listingsBefore = paths::ListingsRead();
    std::chrono::steady_clock::time_point start;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      frmReport* report = ui::OpenWindow<frmReport>();
      if (!report || !report->isVisible() || freeze >= 0) return;
      window.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      window.listings = paths::ListingsRead() - listingsBefore;
      freeze = meter.WorstMs();
      shownText = report->Text();
      report->close();
    });
    watch.start(1);
    ui::Script script;  // a prompt the check should never show is printed, and ends it
    meter.Reset();
    start = std::chrono::steady_clock::now();
    RouteListChecks::Of(list)->Command10_Click();
  }
  list.close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The anchor of a row that ends when its report shows: the same look-ups, then the
  // lines the window showed shown in a plain Qt text box.
  long shownStats = 0;
  std::unique_ptr<QPlainTextEdit> anchorBox;  // goes after the time, as the report window stays
  const Timed shownTrip = Measure([&] {
    twins.ParseAndStatReferences(assets, extension, shownStats);
    anchorBox = bench::ShowInPlainTextBox(shownText);
  });
  anchorBox.reset();
  long shownLines = 0;
  for (char c : shownText) shownLines += c == '\n';

  char rows[1536];
  const std::string n = std::to_string(count);
  std::snprintf(rows, sizeof rows,
                "%-70s %9.3f %9lld  (%ld missing files, %s; processor %.3f s, %.2f x)\n"
                "%-70s %9.3f %9lld  (%ld stats; processor %.3f s)\n"
                "%-70s %9.3f %9lld  (%s)\n%-70s %9.3f %9lld  (%ld report lines; the window %s)\n%-70s %9lld ms\n",
                ("stock file check of " + n + " selected blueprints").c_str(), stockCheck.seconds,
                stockCheck.listings, missing, TimesTrip(stockCheck.seconds, stockTrip.seconds).c_str(),
                stockCheck.cpu, stockTrip.cpu > 0 ? stockCheck.cpu / stockTrip.cpu : 0.0,
                ("anchor: the same " + n + " blueprints and shapes as XML, parse + stat each reference").c_str(),
                stockTrip.seconds, stockTrip.listings, stockStats, stockTrip.cpu,
                "the same check through the list window, until its report shows", window.seconds, window.listings,
                TimesTrip(window.seconds, stockTrip.seconds).c_str(),
                "shown anchor: the anchor, then the window's lines in a Qt text box", shownTrip.seconds,
                shownTrip.listings, shownLines, TimesTrip(window.seconds, shownTrip.seconds).c_str(),
                "  longest stretch without window events", freeze);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-tile-edits");
  fs::remove_all(root / "Route");
  const fs::path program = root / "program";
  fs::remove_all(program / "TempFiles");  // an earlier run's work files would slow every conversion
  const fs::path tiles = root / "Route" / "Scenery";
  const fs::path assets = root / "Assets";
  fs::create_directories(program / "TempFiles" / "work");
  paths::SetProgramFolder(paths::ToInternal(program));
  const fs::path source = root / "source.xml";
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  const bool stockOnly = !counts.empty();
  if (counts.empty()) counts.push_back(500);
  const std::string work = paths::ToInternal(program / "TempFiles" / "work");
  SimulatorPath = paths::ToInternal(root);
  LanguageName = "English";
  bench::PlaceholderLanguage();
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  std::vector<std::string> stockRows;
  for (const int count : counts) stockRows.push_back(StockRows(root, source, work, count));
  if (stockOnly) {
    for (const std::string& rows : stockRows) std::printf("%s", rows.c_str());
    bench::PrintLoad("machine ");
    return 0;
  }
  // The removal through the list window runs on the demo's tile route, filled with the
  // same tiles.
  fs::remove_all(root / "Content");
  demo::WriteTileEditCases(root);
  fs::path routeTiles;
  for (const auto& e : fs::directory_iterator(root / "Content" / "Routes")) routeTiles = e.path() / "Scenery";
  const fs::path demoTiles = root / "DemoTiles";
  fs::remove_all(demoTiles);
  fs::copy(routeTiles, demoTiles);
  frmDelRoute* routes = ui::LoadWindow<frmDelRoute>();
  routes->show();
  for (int i = 0; i < routes->Logic().RouteRowCount(); ++i)
    if (routes->Logic().RouteRow(i).rfind("Tile Edit Demo Line", 0) == 0) routes->Controls().List1->setCurrentRow(i);
  QApplication::processEvents();
  frmListRS::Carried().duplicatesRemoved = true;
  frmListRS& list = *frmListRS::InMode(1);
  list.show();
  list.List1->AddItem(SimulatorPath + "\\Assets\\Bench\\Tiles\\Scenery\\Lost Shed.bin");

  std::printf("%-70s %9s %9s\n", "", "seconds", "listings");
  const auto line = [](const std::string& what, const Timed& t, const std::string& after = "") {
    std::printf("%-70s %9.3f %9lld%s\n", what.c_str(), t.seconds, t.listings, after.c_str());
  };
  for (const int count : {1250, 5000}) {
    const std::string n = count == 1250 ? "1,250" : "5,000";
    std::printf("generating %d tiles ...\n", count);
    Generate(source, tiles, 100000, count);
    // The anchor of the tiles (made before they change).
    std::vector<fs::path> tileFiles;
    for (int t = 0; t < count; ++t) tileFiles.push_back(tiles / ("+" + std::to_string(100000 + t) + "+000000.bin"));
    Timed tileTrip;
    {
      const bench::Twins twins(tileFiles, root / "anchor-tiles");
      // Only the tiles naming the item are rewritten, each flushed before it takes its
      // name and the folder at the end, as the substitution does.
      tileTrip = Measure([&] {
        twins.RewriteChanged([](std::string& xml) {
          static const std::string from = ">Scenery\\Lost Shed.xml<", to = ">Scenery\\New Shed.xml<";
          int changes = 0;
          for (size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size())) {
            xml.replace(at, from.size(), to);
            ++changes;
          }
          return changes;
        });
      });
    }
    long replaced = 0;
    const tileedit::Item item{"Bench", "Tiles", "Scenery\\Lost Shed.xml", ""};
    const tileedit::Item substitute{"Bench", "Tiles", "Scenery\\New Shed.xml", ""};
    const Timed tileEdit = Measure([&] {
      // The files' flushes batched as under the window's busy guard, and done at the end
      // as the command's closing message asks for them.
      const fileops::SyncBatch batch;
      long index = 0;
      for (const std::string& tile : tileedit::TileFiles(paths::ToInternal(tiles)))
        replaced += tileedit::EditTile(tile, work, ++index, [&](std::string& x) {
                      return tileedit::Substitute(x, item, substitute);
                    }) == tileedit::TileResult::Replaced;
      fileops::FlushNoted();
    });

    // The route's tiles: the demo's own and `count` generated ones.
    fs::remove_all(routeTiles);
    fs::copy(demoTiles, routeTiles);
    for (int t = 0; t < count; ++t)
      Write(source, Tile(t), routeTiles / ("+" + std::to_string(200000 + t) + "+000000.bin"));
    long long freeze = 0;
    std::string said;
    const Timed window = Measure([&] {
      ui::Script script;
      script.Answer(ui::vbOK);
      list.List1->SetIsSelected(1, true);
      FreezeMeter meter;
      meter.Reset();
      RouteListChecks::Of(list)->Command8_Click();
      freeze = meter.WorstMs();
      said = script.Shown().empty() ? "" : script.Shown().back().text;
    });
    // Cancel pressed once a third of the tiles are done: how long until the command has ended.
    double cancelMs = -1;
    std::string saidAfterCancel;
    {
      ui::Script script;
      script.Answer(ui::vbOK);
      list.List1->SetIsSelected(1, true);
      std::chrono::steady_clock::time_point pressed{};
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed == std::chrono::steady_clock::time_point{} && list.el->isVisible() && list.el->Percent() >= 33) {
          pressed = std::chrono::steady_clock::now();
          list.el->CancelButton->click();
        }
      });
      watch.start(1);
      RouteListChecks::Of(list)->Command8_Click();
      const auto ended = std::chrono::steady_clock::now();
      if (pressed != std::chrono::steady_clock::time_point{})
        cancelMs = std::chrono::duration<double, std::milli>(ended - pressed).count();
      saidAfterCancel = script.Shown().empty() ? "" : script.Shown().back().text;
    }
    line("substitute an item across " + n + " scenery tiles", tileEdit,
         "  (" + std::to_string(replaced) + " tiles replaced, " + TimesTrip(tileEdit.seconds, tileTrip.seconds) + ")");
    line("anchor: the same " + n + " tiles as XML, pugixml, changed ones rewritten", tileTrip);
    line("removal through the list window, the same " + n + " tiles", window,
         "  (" + std::string(said.rfind("The requested changes have been made.", 0) == 0 ? "changes made" : said) + ", " +
             TimesTrip(window.seconds, tileTrip.seconds) + ")");
    std::printf("%-70s %9lld ms\n", "  longest stretch without window events", freeze);
    std::printf("%-70s %9.1f ms  (%s)\n", "  Cancel pressed at a third: command ended after", cancelMs,
                saidAfterCancel.rfind("Stopped:", 0) == 0 ? "stopped" : saidAfterCancel.c_str());
  }
  list.close();
  routes->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  for (const std::string& rows : stockRows) std::printf("%s", rows.c_str());
  bench::PrintLoad("machine ");
  return 0;
}
