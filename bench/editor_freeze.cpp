// The longest window freeze while a large scenario file is opened in the editor (the
// converter to XML, the text into the box), treed (the XML tree page) and coloured
// (Highlight XML). A timer that fires every 10 ms while window events run measures the
// longest stretch without events. The anchor in the same run is the conversion alone
// done on the user-interface thread, as every open did before the worker took it.
//   bench_editor_freeze [megabytes of XML, default 20] [runs, default 2]
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/TabPages.h"
#include "shell/frmEditor.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 2;

  const std::optional<bench::ScenarioBench> made = bench::MakeScenarioBench("veldane-freeze", megabytes);
  if (!made) return 1;
  const fs::path root = made->root;
  const fs::path scenario = made->scenario;

  frmEditor& editor = frmEditor::Get();
  editor.Form_Load();
  editor.show();
  const std::string file = paths::ToInternal(scenario);
  FreezeMeter meter;
  std::printf("%-4s %10s %10s %10s %10s %10s %10s | %12s %10s\n", "run", "open s", "open ms", "tree s",
              "tree ms", "colour s", "colour ms", "anchor conv s", "anchor ms");
  long long worst = 0;
  for (int run = 1; run <= runs; ++run) {
    // The anchor: the conversion alone, called on the user-interface thread.
    meter.Reset();
    auto t = Clock::now();
    converter::ToXml(file, paths::ToInternal(root / "anchor.xml"));
    QCoreApplication::processEvents();
    const double anchor = std::chrono::duration<double>(Clock::now() - t).count();
    const long long anchorStall = meter.WorstMs();

    meter.Reset();
    t = Clock::now();
    editor.OpenSimulatorFile(file);
    QCoreApplication::processEvents();
    const double open = std::chrono::duration<double>(Clock::now() - t).count();
    const long long openStall = meter.WorstMs();

    meter.Reset();
    t = Clock::now();
    editor.SSTab1->SetTab(1);
    QCoreApplication::processEvents();
    const double tree = std::chrono::duration<double>(Clock::now() - t).count();
    const long long treeStall = meter.WorstMs();
    editor.SSTab1->SetTab(0);

    meter.Reset();
    t = Clock::now();
    editor.Command1_Click();
    QCoreApplication::processEvents();
    const double colour = std::chrono::duration<double>(Clock::now() - t).count();
    const long long colourStall = meter.WorstMs();
    editor.Command1_Click();  // back to plain text for the next run

    worst = std::max({worst, openStall, treeStall, colourStall});
    std::printf("%-4d %10.2f %10lld %10.2f %10lld %10.2f %10lld | %12.2f %10lld\n", run, open, openStall, tree,
                treeStall, colour, colourStall, anchor, anchorStall);
    editor.mnuClear_Click();
  }
  std::printf("longest freeze while opening, treeing and colouring: %lld ms\n", worst);
  frmEditor::Unload();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
