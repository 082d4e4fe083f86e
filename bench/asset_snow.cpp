// Times the asset editor's "Make Better Snow" over 5,000 selected textures, beside the
// same copies made directly (std::filesystem::copy_file over each texture, then each
// read back and compared): the anchor. Gives the longest stretch without window events
// and how long a Stop pressed during the copies of a second run takes to end it.
//   bench_asset_snow [work folder]
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTextures = 5000;

// The disk side of a naming rule that the grid rows in main repeat: for i = 7 this gives
// Bench/Scenery/Textures/t7.TgPcDx below assets, and the row reads Bench, Scenery,
// Textures\t7.TgPcDx. Change both together, or the command is given rows whose files do not exist.
fs::path TextureOf(const fs::path& assets, int i) {
  return assets / "Bench" / "Scenery" / "Textures" / ("t" + std::to_string(i) + ".TgPcDx");
}

// Deletes the whole Bench folder first, so that nothing an earlier run left beside the textures
// carries over, then writes each texture again as 16,384 identical bytes.
void Reset(const fs::path& assets) {
  static const std::string summer(16384, 's');
  fs::remove_all(assets / "Bench");
  for (int i = 0; i < kTextures; ++i) bench::WriteFile(TextureOf(assets, i), summer);
}

// Compares whole contents; each comparison adds 1 when equal and 0 otherwise.
long Snowy(const fs::path& assets, const std::string& snow) {
  long n = 0;
  for (int i = 0; i < kTextures; ++i) n += bench::ReadAll(TextureOf(assets, i)) == snow;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks its platform plugin while it is constructed.
  // A value already in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const bench::WindowBenchFolders folders = bench::UseWindowBenchFolders(argc, argv, "veldane-bench-asset-snow");
  const fs::path& assets = folders.assets;
  const fs::path& program = folders.program;
  const fs::path installed = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "program";
  fs::create_directories(program / "Templates");
  // A reused work folder may already hold the template, and without overwrite_existing copy_file
  // would throw on it.
  fs::copy_file(installed / "Templates" / "Snow000_Deep.TgPcDx", program / "Templates" / "Snow000_Deep.TgPcDx",
                fs::copy_options::overwrite_existing);
  const std::string snow = bench::ReadAll(program / "Templates" / "Snow000_Deep.TgPcDx");
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  bench::PrintLoad("load: ");

  Reset(assets);
  long anchorSnowy = 0;
  // The check is inside the timed part on purpose, as the command's own time includes its check of
  // the copies.
  const double anchor = bench::Seconds([&] {
    for (int i = 0; i < kTextures; ++i)
      fs::copy_file(program / "Templates" / "Snow000_Deep.TgPcDx", TextureOf(assets, i),
                    fs::copy_options::overwrite_existing);
    anchorSnowy = Snowy(assets, snow);
  });
  // Without this the textures would still be snow from the anchor, and the count after the command
  // would be full even if it had copied nothing.
  Reset(assets);

  frmAssets* w = ui::ShowModeless<frmAssets>();
  // SetRows(1) keeps only the heading row, so texture i lands in row i + 1, the row selected here.
  // The events this causes are handled before the clock starts.
  auto fill = [&] {
    w->VSFG1->SetRows(1);
    for (int i = 0; i < kTextures; ++i) {
      w->VSFG1->AddItem("Bench\tScenery\tTextures\\t" + std::to_string(i) +
                        ".TgPcDx\tTexture\tYes\tScenery\tTexture\t1");
      w->VSFG1->SetIsSelected(i + 1, true);
    }
    QApplication::processEvents();
  };
  fill();
  double tSnow = 0;
  long long freezeMs = 0;
  // When the copies begin: the progress counts the rows up to 100 %, then the copies.
  std::chrono::steady_clock::time_point copiesBegan{};
  // Starting below any progress value keeps the first signal from looking like a fall. With 99,
  // 100, 0 the copies are taken to begin at the 0; later falls are ignored because the time is
  // already set.
  int seen = -1;
  auto watch = QObject::connect(w->el, &QProgressBar::valueChanged, w, [&](int value) {
    if (copiesBegan == std::chrono::steady_clock::time_point{} && value < seen)
      copiesBegan = std::chrono::steady_clock::now();
    seen = value;
  });
  double tCopies = 0;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 489");
    script.Answer(ui::vbOK, "texture(s) now show deep snow.");
    FreezeMeter freeze;
    freeze.Reset();
    tSnow = bench::Seconds([&] { w->mnuSnow_Click(); });
    // Stays 0 when the progress never fell.
    if (copiesBegan != std::chrono::steady_clock::time_point{}) tCopies = bench::SecondsSince(copiesBegan);
    freezeMs = freeze.WorstMs();
  }
  QObject::disconnect(watch);
  // Counted outside the timed part, and before the next Reset wipes the result.
  const long snowy = Snowy(assets, snow);

  // A second run, stopped as soon as the copies are counted.
  Reset(assets);
  fill();
  std::chrono::steady_clock::time_point stoppedAt{};
  // Starts at -1 again, so a bar still full from the first run and set back to 0 does not press
  // Stop too early.
  int last = -1;
  QObject::connect(w->el, &QProgressBar::valueChanged, w, [&](int value) {
    if (stoppedAt == std::chrono::steady_clock::time_point{} && value < last) {
      stoppedAt = std::chrono::steady_clock::now();
      w->cmdStop->click();
    }
    last = value;
  });
  double stopAnswer = -1;
  {
    // Replaces the handler that printed to stderr, so the stopped run's differing prompts stay out
    // of the output.
    ui::Script::SetFailureHandler([](const std::string&) {});
    ui::Script script;
    script.Answer(ui::vbOK, "text 489");
    script.Answer(ui::vbOK);
    w->mnuSnow_Click();
    // Without a fall in the progress Stop is not pressed and this stays -1, printed below as -1000
    // ms.
    if (stoppedAt != std::chrono::steady_clock::time_point{}) stopAnswer = bench::SecondsSince(stoppedAt);
  }
  const long snowyBeforeStop = Snowy(assets, snow);

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%ld of %d)\n", "anchor: copy_file over each texture, then each compared", anchor,
              anchorSnowy, kTextures);
  std::printf("%-64s %9.3f  (%ld of %d now snow)\n", "Make Better Snow over the selected rows", tSnow, snowy, kTextures);
  std::printf("%-64s %9.3f\n", "  of which the copies and their check (from the first count)", tCopies);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeMs);
  std::printf("%-64s %9.2fx\n", "Make Better Snow / anchor", anchor > 0 ? tSnow / anchor : 0.0);
  std::printf("%-64s %9.0f ms  (%ld of %d overwritten)\n", "Stop pressed as the copies began: the command ended after",
              stopAnswer * 1000, snowyBeforeStop, kTextures);
  w->close();
  // No event loop is running, so a deletion deferred by the close is delivered here, while the
  // application still exists.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fs::remove_all(assets / "Bench");
  // Only the full first run decides the exit status: 4,999 of 5,000 gives 1, whatever the timings
  // or the stopped run show.
  return snowy == kTextures ? 0 : 1;
}
