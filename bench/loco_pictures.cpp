// Times the asset editor's "Add LocoInformation" over 1,250 and 5,000 selected
// locomotives, beside the picture program's runs alone on the same thumbnails in the
// same run (one after another, as the command runs them): the anchor. Gives the longest
// stretch without window events and, in a second run, how long Stop pressed a tenth of
// the way takes to reach the walk.
//   bench_loco_pictures [rows …]
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<std::size_t> sizes = bench::WindowBenchSizes(argc, argv, {1250, 5000});
  const fs::path work = fs::temp_directory_path() / "veldane-bench-loco-pictures";
  fs::remove_all(work);
  const fs::path sim = work / "RailWorks", program = work / "program", assets = sim / "Assets";
  fs::create_directories(program / "TempFiles");
  fs::create_directories(program / "Thumbnails");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  const fs::path installed = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "program";
  fs::copy_file(installed / "show.exe", program / "show.exe", fs::copy_options::overwrite_existing);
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
      w->VSFG1->AddItem("Bench\tLocos\tL" + std::to_string(i) + "\\l.bin\tLoco " + std::to_string(i) +
                        "\tYes\tEngine\tLoco\t1");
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
        fs::remove(fs::path(thumbnail(i)).replace_extension(".png"));
      }
    });
    fill(rows);
    FreezeMeter freeze;
    double t = 0;
    {
      ui::Script script;
      script.Answer(ui::vbOK).Answer(ui::vbOK);
      freeze.Reset();
      t = bench::Seconds([&] { w->Command20_Click(); });
    }
    const long long stall = freeze.WorstMs();
    const std::size_t pictures = made(rows);

    // Stop pressed a tenth of the way: the walk holds after that row until it sees its
    // stop; the time from the press to the stop seen is the Stop's answer.
    fill(rows);
    const std::size_t at = rows / 10;
    std::atomic<bool> reached{false};
    std::atomic<long long> seenNs{0};
    w->PictureDone = [&](std::size_t row, const std::atomic<bool>& stop) {
      if (row != at) return;
      reached = true;
      for (int waited = 0; !stop && waited < 5000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      seenNs = Clock::now().time_since_epoch().count();
    };
    Clock::time_point pressed{};
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
      if (!reached || !ui::BusyScope::Current()) return;
      pressed = Clock::now();
      w->cmdStop->click();
      stopper.stop();
    });
    stopper.start(1);
    {
      ui::Script script;
      script.Answer(ui::vbOK).Answer(ui::vbOK);
      w->Command20_Click();
    }
    stopper.stop();
    w->PictureDone = nullptr;
    const double answer = pressed == Clock::time_point{} || seenNs == 0
                              ? -1
                              : std::chrono::duration<double, std::milli>(
                                    Clock::time_point(Clock::duration(seenNs.load())) - pressed)
                                    .count();
    std::printf("LocoInformation %5zu  anchor %7.3f s  command %7.3f s  ratio %5.2fx  stall %4lld ms  pictures %zu"
                "  | Stop after row %zu answered in %5.1f ms, %zu of %zu made\n",
                rows, anchor, t, anchor > 0 ? t / anchor : 0.0, stall, pictures, at, answer, made(rows), rows);
    std::fflush(stdout);
  }
  bench::PrintLoad("load after: ");
  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fs::remove_all(work);
  return 0;
}
