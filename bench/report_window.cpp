// Times the report window taking a long report (11,500 lines of asset paths, as the
// report on 500 locomotives gives), shown as a person sees it: the longest stretch
// without window events while the text goes in and the window shows it, and the whole
// time until it is shown; beside the anchor of the same text made into a plain Qt
// document with no window and no path resolved, and `cat` of the text to /dev/null.
//   bench_report_window [work folder]
#include <QApplication>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLocos = 500;
constexpr int kLinesPerLoco = 23;

// The report's lines of one locomotive: its folder's files (half of them there), in the
// shape the report on locos writes them.
std::string LocoLines(const std::string& assets, int i) {
  const std::string own = assets + "\\Bench\\Stock\\Loco" + std::to_string(i) + "\\";
  std::string lines = "Files used by " + own + "loco.bin\r\n";
  for (int n = 0; n < kLinesPerLoco - 2; ++n)
    lines += own + "part" + std::to_string(n) + (n % 2 ? ".ban" : ".GeoPcDx") + (n % 3 ? "" : " Called by " + own + "loco.bin") + "\r\n";
  return lines + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-report-window");
  const fs::path program = root / "program";
  const fs::path assets = root / "Assets";
  fs::create_directories(program / "Reports");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(root);
  bench::PlaceholderLanguage();
  if (!fs::exists(assets / "Bench" / "Stock" / ("Loco" + std::to_string(kLocos - 1)))) {
    std::printf("generating %d locomotive folders in %s ...\n", kLocos, assets.c_str());
    for (int i = 0; i < kLocos; ++i) {
      const fs::path folder = assets / "Bench" / "Stock" / ("Loco" + std::to_string(i));
      fs::create_directories(folder);
      for (int n = 0; n < kLinesPerLoco - 2; n += 2)
        std::ofstream(folder / ("part" + std::to_string(n) + ".GeoPcDx")) << "x";
    }
  }
  std::string report;
  for (int i = 0; i < kLocos; ++i) report += LocoLines(paths::ToInternal(assets), i);
  long lines = 0;
  for (char c : report) lines += c == '\n';
  const fs::path textFile = root / "report.txt";
  std::ofstream(textFile, std::ios::binary | std::ios::trunc) << report;

  // The anchors: the text into a bare document, and cat.
  const double tDocument = bench::Best(3, [&] {
    QTextDocument doc;
    doc.setPlainText(cp1252::ToQStringLineFeeds(report));
  });
  const double tCat = bench::Seconds([&] { std::system(("cat '" + textFile.string() + "' >/dev/null").c_str()); });

  // The report window as a command shows it.
  long long freeze = 0;
  bool same = false;
  double tWindow = 0;
  for (int run = 0; run < 2; ++run) {
    FreezeMeter meter;
    meter.Reset();
    tWindow = bench::Seconds([&] {
      frmReport* window = frmReport::Instance();
      window->RTB1->setVisible(true);
      window->SetText(report);
      window->show();
      QApplication::processEvents();
    });
    // The window is painted and laid out while events run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 5);
    freeze = std::max(freeze, meter.WorstMs());
    same = paths::FromDisplayText(frmReport::Instance()->Text()).size() > 0;
    frmReport::Instance()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%ld lines)\n", "report window takes and shows the report", tWindow, lines);
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events (to 1.5 s after)", freeze);
  std::printf("%-64s %9.3f\n", "anchor: the same text into a bare document", tDocument);
  std::printf("%-64s %9.3f\n", "anchor: cat of the text", tCat);
  std::printf("%s\n", same ? "" : "NO TEXT SHOWN");
  return 0;
}
