// Times the asset editor's "Add LocoInformation" over 1,250 and 5,000 selected
// locomotives, beside the picture program's runs alone on the same thumbnails in the
// same run (one after another, as the command runs them): the anchor. Gives the longest
// stretch without window events and, in a second run, how long Stop pressed a tenth of
// the way takes to reach the walk.
//   bench_loco_pictures [rows …]
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "StopAnswer.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

// Builds an asset tree with a thumbnail for each locomotive, then takes three measurements for
// each size over the same rows: show.exe alone on each thumbnail, a whole Command20_Click, and a
// second Command20_Click with Stop pressed on the way. The lambdas fill and made tie these
// together: fill deletes the pictures of the run before and selects the rows afresh, and made
// counts the pictures on disk. So fill has to come before each command, and a run's pictures must
// be counted before the next fill.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<std::size_t> sizes = bench::WindowBenchSizes(argc, argv, {1250, 5000});
  const bench::FreshFolders folders = bench::UseFreshFolders("veldane-bench-loco-pictures");
  const fs::path &work = folders.work, &assets = folders.assets, &program = folders.program;
  fs::create_directories(program / "Thumbnails");
  const fs::path installed = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "program";
  // Throws, and so ends the bench, if there is no show.exe in the program folder beside the one
  // that holds this executable.
  fs::copy_file(installed / "show.exe", program / "show.exe", fs::copy_options::overwrite_existing);
  // The files are made once, for the largest size; smaller sizes use the first of them.
  const std::size_t most = *std::max_element(sizes.begin(), sizes.end());
  auto thumbnail = [&](std::size_t i) { return program / "Thumbnails" / ("Loco " + std::to_string(i) + ".jpg"); };
  auto picture = [&](std::size_t i) {
    return assets / "Bench" / "Locos" / ("L" + std::to_string(i)) / "LocoInformation" / "image.png";
  };
  {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(thumbnail(0).string()), "JPG");
    for (std::size_t i = 0; i < most; ++i) {
      // Thumbnail 0 is the one saved above, and copying a file onto itself is an error.
      if (i) fs::copy_file(thumbnail(0), thumbnail(i), fs::copy_options::overwrite_existing);
      bench::WriteFile(assets / "Bench" / "Locos" / ("L" + std::to_string(i)) / "l.bin", "blueprint");
    }
  }
  bench::PrintLoad("load before: ");
  frmAssets* w = ui::ShowModeless<frmAssets>();
  auto fill = [&](std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) fs::remove_all(picture(i).parent_path());
    w->VSFG1->SetRows(1);
    for (std::size_t i = 0; i < rows; ++i) {
      // The columns must match the files on disk: i = 7 gives Bench, Locos and L7\l.bin, and the
      // name Loco 7 is that of the thumbnail Loco 7.jpg.
      w->VSFG1->AddItem("Bench\tLocos\tL" + std::to_string(i) + "\\l.bin\tLoco " + std::to_string(i) +
                        "\tYes\tEngine\tLoco\t1");
      // Row 0 is the heading, so locomotive i stands in row i + 1.
      w->VSFG1->SetIsSelected(static_cast<long>(i) + 1, true);
    }
    QApplication::processEvents();
  };
  auto made = [&](std::size_t rows) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < rows; ++i) n += fs::exists(picture(i));
    return n;
  };
  const std::string showExe = paths::ToInternal(program / "show.exe");
  for (const std::size_t rows : sizes) {
    const double anchor = bench::Seconds([&] {
      for (std::size_t i = 0; i < rows; ++i) {
        process::Run(showExe + " \"" + paths::ToInternal(thumbnail(i)) + "\"", {.letEventsRun = false});
        // Clears a .png left beside the thumbnail, so that the command does not start with the
        // anchor's output; a missing one is no error.
        fs::remove(fs::path(thumbnail(i)).replace_extension(".png"));
      }
    });
    fill(rows);
    FreezeMeter freeze;
    double t = 0;
    {
      ui::Script script;
      // Both answers are queued before the click, as nobody is there to press OK while the command
      // runs.
      script.Answer(ui::vbOK).Answer(ui::vbOK);
      freeze.Reset();
      t = bench::Seconds([&] { w->Command20_Click(); });
    }
    const long long stall = freeze.WorstMs();
    // Counted here because the next fill deletes these pictures.
    const std::size_t pictures = made(rows);

    // Stop pressed a tenth of the way, once the walk holds after that row.
    fill(rows);
    // 1,250 rows give 125 and 5,000 give 500; fewer than 10 give 0.
    const std::size_t at = rows / 10;
    double answer = -1;
    {
      bench::StopAnswer stop(at, [&] { w->cmdStop->click(); });
      w->PictureDone = stop.Hook();
      ui::Script script;
      script.Answer(ui::vbOK).Answer(ui::vbOK);
      w->Command20_Click();
      // The hook comes from stop, so it is taken off the window before stop goes out of scope.
      w->PictureDone = nullptr;
      answer = stop.Ms();
    }
    std::printf("LocoInformation %5zu  anchor %7.3f s  command %7.3f s  ratio %5.2fx  stall %4lld ms  pictures %zu"
                "  | Stop after row %zu answered in %5.1f ms, %zu of %zu made\n",
                rows, anchor, t, anchor > 0 ? t / anchor : 0.0, stall, pictures, at, answer, made(rows), rows);
    std::fflush(stdout);
  }
  bench::PrintLoad("load after: ");
  w->close();
  // No event loop runs after this, so deletes that the close has posted are carried out here,
  // while the application still exists.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fs::remove_all(work);
  return 0;
}
