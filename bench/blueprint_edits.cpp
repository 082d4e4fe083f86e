// Times the asset editor's "Change Category" over selected blueprints, and "Change LODs"
// and "Zero EmissiveAsVec" over selected blueprints' shapes in a generated tree, each
// beside the same files as XML parsed by pugixml (and where the command edits them,
// written beside and renamed into place keeping the old one: bench/PlainAnchors.h) in
// the same run, with the longest stretch without window events and how soon Stop ends
// "Change LODs".
//   bench_blueprint_edits [blueprints [shapes]]     (default 1000 500)
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "assets/frmAssets.h"
#include "foundation/ElementText.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

using bench::Seconds;

// A scenery blueprint in the converter's layout naming the shape `shape`.
std::string BlueprintXml(int n, const std::string& shape) {
  // One name serves the Name element and all five languages: n = 3 gives "Shed 3" throughout.
  const std::string name = "Shed " + std::to_string(n);
  std::string names;
  for (const char* l : {"English", "French", "Italian", "German", "Spanish"})
    names += std::string("\t\t\t\t\t<") + l + " d:type=\"cDeltaString\">" + name + "</" + l + ">\r\n";
  // Each blueprint starts in eBuildingsAndStructures, a different category from the "Freight"
  // typed later, so Change Category has a real edit to make in each file.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n\t\t<cSceneryBlueprint>\r\n"
         "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n" + names +
         "\t\t\t\t\t<Other/>\r\n\t\t\t\t\t<Key d:type=\"cDeltaString\">key</Key>\r\n"
         "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n"
         "\t\t\t<Category d:type=\"cDeltaString\">eBuildingsAndStructures</Category>\r\n"
         "\t\t\t<ValidInScenarios d:type=\"cDeltaString\">eTrue</ValidInScenarios>\r\n"
         "\t\t\t<RenderComponent>\r\n"
         "\t\t\t\t<GeometryID d:type=\"cDeltaString\">" + shape + "</GeometryID>\r\n"
         "\t\t\t</RenderComponent>\r\n"
         "\t\t</cSceneryBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

// A shape with six levels of detail and a few materials.
std::string ShapeXml(int n) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n";
  for (int lod = 1; lod <= 6; ++lod) {
    // The values rise by 150 per level and shift a little with n: for n = 10 (10 % 7 = 3) they are
    // 153, 303, 453, 603, 753 and 903.
    const std::string value = std::to_string(lod * 150 + n % 7);
    // The start tag and the element's text are built from the same value string, so a change to
    // one must go through the other.
    text += "\t<LOD>\r\n\t\t" +
            elementtext::WithAltEncoding(
                "<e d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\" d:precision=\"string\">", value) +
            value + "</e>\r\n\t</LOD>\r\n";
  }
  // The first three emissive numbers are 0.5, not zero, which leaves Zero EmissiveAsVec something
  // to change in each of the four materials.
  for (int m = 0; m < 4; ++m)
    text += "\t<Material>\r\n\t\t<Name d:type=\"cDeltaString\">m" + std::to_string(m) + "</Name>\r\n"
            "\t\t<AmbientAsVec d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">"
            "1.0000000 1.0000000 1.0000000 1.0000000</AmbientAsVec>\r\n"
            "\t\t<EmissiveAsVec d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">"
            "0.5000000 0.5000000 0.5000000 1.0000000</EmissiveAsVec>\r\n\t</Material>\r\n";
  return text + "</cHcRGeometry>\r\n";
}

struct Figures {
  // Seconds; each bare figure is the anchor for the command named after it.
  double bareCategory = 0, category = 0, bareLods = 0, lods = 0, bareZero = 0, zero = 0;
  // Files found with a backup after the command; main compares them with the numbers asked for.
  long categoryBackups = 0, shapeBackups = 0;
  // Milliseconds, the worst stretch of each run; freezeStop belongs to the stopped Change LODs.
  long long freezeCategory = 0, freezeLods = 0, freezeZero = 0, freezeStop = 0;
  double stopLods = -1;  // ms from Stop at 30 % until the command has ended
};

// Needs both counts above zero, which main checks. The steps share one tree and one grid
// selection, so their order matters: each backup count is taken before a later command edits the
// same files again.
Figures Measure(int blueprints, int shapes) {
  Figures fig;
  // The process id keeps two runs at the same time out of each other's trees; the removal below
  // clears what an earlier process with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("veldane-bench-bpedits-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path sim = root / "RailWorks", program = root / "program";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);

  // Ten products of blueprints, each with its shape; the rows the editor lists.
  std::vector<std::string> rows;
  std::vector<fs::path> blueprintFiles, shapeFiles;
  // Both commands work on the first files of one list, so the larger number is built. With 1000
  // and 500, 1,000 pairs are made and the shape commands use the first 500; with 100 and 500, 500
  // are made. This also keeps the begin() + n ranges below within the vectors.
  const int count = std::max(blueprints, shapes);
  for (int n = 0; n < count; ++n) {
    const std::string product = "Sheds" + std::to_string(n % 10);
    const fs::path folder = sim / "Assets" / "Bench" / product / "Scenery" / ("S" + std::to_string(n));
    fs::create_directories(folder);
    // The shape is named with backslashes, a [00] prefix and no extension, while the file on disk
    // has neither prefix nor backslashes: S23\[00]shed23 stands for S23/shed23.GeoPcDx.
    const std::string shape = "Bench\\" + product + "\\Scenery\\S" + std::to_string(n) + "\\[00]shed" + std::to_string(n);
    // The stream is a temporary, closed at the end of the statement, so each file is written out
    // before anything reads it.
    std::ofstream(folder / ("shed" + std::to_string(n) + ".bin"), std::ios::binary) << serz::Encode(BlueprintXml(n, shape));
    std::ofstream(folder / ("shed" + std::to_string(n) + ".GeoPcDx"), std::ios::binary) << serz::Encode(ShapeXml(n));
    // Must name the file just written. For n = 23 the first three columns are Bench, Sheds3 and
    // Scenery\S23\shed23.bin, and the last is 24.
    rows.push_back("Bench\t" + product + "\tScenery\\S" + std::to_string(n) + "\\shed" + std::to_string(n) +
                   ".bin\tShed\tYes\tBuildingsAndStructures\tSceneryBlueprint\t" + std::to_string(n + 1));
    blueprintFiles.push_back(folder / ("shed" + std::to_string(n) + ".bin"));
    shapeFiles.push_back(folder / ("shed" + std::to_string(n) + ".GeoPcDx"));
  }
  const std::vector<fs::path> categoryFiles(blueprintFiles.begin(), blueprintFiles.begin() + blueprints);
  std::vector<fs::path> lodFiles(blueprintFiles.begin(), blueprintFiles.begin() + shapes);
  const std::vector<fs::path> lodShapes(shapeFiles.begin(), shapeFiles.begin() + shapes);

  frmAssets* w = ui::ShowModeless<frmAssets>();
  for (const std::string& r : rows) w->VSFG1->AddItem(r);
  // Row 0 is the heading, so rows 1 to n are the first n files built. Rows after n are deselected
  // as well, which is what lets the later, smaller selection replace the larger one.
  auto select = [w](int n) {
    for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, r <= n);
  };

  // The anchors (bench/PlainAnchors.h): the same documents as XML, parsed by pugixml and
  // rewritten beside themselves keeping the old one where the command edits them.
  const bench::Twins categoryTwins(categoryFiles, root / "anchor-blueprints");
  // The twins are set up outside the timed parts and before any command has edited the tree.
  // Blueprints and shapes are kept apart because the shape anchors only parse the former but
  // rewrite the latter.
  const bench::Twins lodTwins(lodFiles, root / "anchor-lod-blueprints");
  const bench::Twins shapeTwins(lodShapes, root / "anchor-shapes");

  // Change Category: each blueprint rewritten.
  fig.bareCategory = Seconds([&] { categoryTwins.Rewrite(); });
  select(blueprints);
  {
    ui::Script script;
    // The replies are queued in the order the command asks: a confirmation, the new category, then
    // the closing message.
    script.Answer(ui::vbOK).Input("Freight").Answer(ui::vbOK, "text 482");
    FreezeMeter meter;
    // Reset right before the command, so that the time spent preparing the script does not count
    // as a freeze.
    meter.Reset();
    fig.category = Seconds([&] { w->mnuCategory_Click(); });
    fig.freezeCategory = meter.WorstMs();
  }
  fig.categoryBackups = bench::BackedUp(categoryFiles);

  // Change LODs: the blueprint read, its shape round tripped.
  std::vector<fs::path> lodInputs = lodShapes;
  fig.bareLods = Seconds([&] {
    lodTwins.Parse();
    shapeTwins.Rewrite();
  });
  // This selection also serves Zero EmissiveAsVec and the stopped run below, which do not select
  // again.
  select(shapes);
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    FreezeMeter meter;
    meter.Reset();
    fig.lods = Seconds([&] { w->mnuLod_Click(); });
    fig.freezeLods = meter.WorstMs();
  }
  // Taken before Zero EmissiveAsVec runs over the same shapes, so these backups come from Change
  // LODs alone.
  fig.shapeBackups = bench::BackedUp(lodShapes);

  // Zero EmissiveAsVec: the same walk with the other edit.
  fig.bareZero = Seconds([&] {
    // Timed again instead of reusing bareLods, so that the anchor runs next to the command it is
    // compared with.
    lodTwins.Parse();
    shapeTwins.Rewrite();
  });
  {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, "Requested changes have been made.");
    FreezeMeter meter;
    meter.Reset();
    fig.zero = Seconds([&] { w->mnuZero_Click(); });
    fig.freezeZero = meter.WorstMs();
  }

  // Change LODs again, stopped once its progress reaches 30 %.
  {
    std::chrono::steady_clock::time_point pressed{};
    // Connected only now, so the full runs above are not stopped. Progress may jump past 30: after
    // 29 a value of 33 presses Stop. The default time_point means not pressed yet and keeps Stop
    // to one click.
    const auto watch = QObject::connect(w->el, &QProgressBar::valueChanged, w, [&](int value) {
      if (pressed == std::chrono::steady_clock::time_point{} && value >= 30) {
        pressed = std::chrono::steady_clock::now();
        w->cmdStop->click();
      }
    });
    ui::Script script;
    script.Answer(ui::vbOK);
    FreezeMeter meter;
    meter.Reset();
    w->mnuLod_Click();
    fig.freezeStop = meter.WorstMs();
    QObject::disconnect(watch);
    // Measured after the command has returned. If the progress never reached 30, stopLods keeps
    // its -1.
    if (pressed != std::chrono::steady_clock::time_point{})
      fig.stopLods = 1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  }
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // With an error_code a failed removal does not throw, and the figures already measured are still
  // returned.
  std::error_code ec;
  fs::remove_all(root, ec);
  return fig;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // atoi gives 0 for text that is not a number, so "abc" ends in the usage message and exit status
  // 2, as zero and negative sizes do.
  const int blueprints = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int shapes = argc > 2 ? std::atoi(argv[2]) : 500;
  if (blueprints <= 0 || shapes <= 0) {
    std::fprintf(stderr, "usage: bench_blueprint_edits [blueprints [shapes]]\n");
    return 2;
  }
  // Done before Measure opens the window and runs the commands whose messages the scripts match.
  bench::PlaceholderLanguage();
  const Figures f = Measure(blueprints, shapes);
  std::printf("Change Category over %d blueprints in 10 products (built-in codec)\n", blueprints);
  std::printf("  anchor: blueprints as XML, pugixml rewrite %8.3f s\n", f.bareCategory);
  std::printf("  Change Category                            %8.3f s  (%ld replaced with backup, %.2fx anchor)\n",
              f.category, f.categoryBackups, f.bareCategory > 0 ? f.category / f.bareCategory : 0.0);
  std::printf("  longest stretch without window events      %8lld ms\n", f.freezeCategory);
  std::printf("Change LODs over %d blueprints' shapes\n", shapes);
  std::printf("  anchor: pugixml parse + shape rewrite      %8.3f s\n", f.bareLods);
  std::printf("  Change LODs                                %8.3f s  (%ld shapes replaced with backup, %.2fx anchor)\n",
              f.lods, f.shapeBackups, f.bareLods > 0 ? f.lods / f.bareLods : 0.0);
  std::printf("  longest stretch without window events      %8lld ms\n", f.freezeLods);
  std::printf("Zero EmissiveAsVec over %d blueprints' shapes\n", shapes);
  std::printf("  anchor: pugixml parse + shape rewrite      %8.3f s\n", f.bareZero);
  std::printf("  Zero EmissiveAsVec                         %8.3f s  (%.2fx anchor)\n", f.zero,
              f.bareZero > 0 ? f.zero / f.bareZero : 0.0);
  std::printf("  longest stretch without window events      %8lld ms\n", f.freezeZero);
  std::printf("  Stop at 30 %%: Change LODs ended after      %8.0f ms  (longest stretch %lld ms)\n", f.stopLods,
              f.freezeStop);
  bench::PrintLoad("machine ");
  // Succeeds only if each selected blueprint and shape was replaced with a backup: 999 of 1,000
  // gives 1. Timings, Zero EmissiveAsVec and the stopped run do not affect the status.
  return f.categoryBackups == blueprints && f.shapeBackups == shapes ? 0 : 1;
}
