// Opening a large scenario file in the editor: the binary file is converted to XML by
// the converter (the built-in codec by default) and loaded into the editor box. Each run prints the time of the
// whole open beside the time of the conversion alone, of the load into the box alone,
// and of simply reading the binary file.
//   bench_editor_open [megabytes of XML, default 20] [runs, default 3]
#include <QApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/frmEditor.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::ReadAll;
using bench::SecondsSince;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

  const std::optional<bench::ScenarioBench> made = bench::MakeScenarioBench("veldane-bench", megabytes);
  if (!made) return 1;
  const fs::path root = made->root;
  const fs::path scenario = made->scenario;

  frmEditor& editor = frmEditor::Get();
  editor.Form_Load();
  editor.show();
  const std::string file = paths::ToInternal(scenario);
  const std::string workXml = paths::ToInternal(root / "work.xml");

  FreezeMeter meter;
  std::printf("%-5s %12s %12s %12s %14s %12s\n", "run", "open s", "convert s", "load s", "load stall ms",
              "read bin s");
  for (int run = 1; run <= runs; ++run) {
    auto t = Clock::now();
    const std::string bytes = ReadAll(scenario);
    const double read = SecondsSince(t);

    t = Clock::now();
    converter::ToXml(file, workXml);
    const double convert = SecondsSince(t);
    const std::string xml = ReadAll(root / "work.xml");

    meter.Reset();
    t = Clock::now();
    editor.SetEditorText(xml);
    QCoreApplication::processEvents();
    const double load = SecondsSince(t);
    const long long stall = meter.WorstMs();
    editor.mnuClear_Click();

    t = Clock::now();
    CurrentFile = file;
    OpenWithoutDialog = true;
    editor.mnuOpenRS_Click();
    OpenWithoutDialog = false;
    QCoreApplication::processEvents();
    const double open = SecondsSince(t);
    if (editor.EditorText().size() != xml.size()) std::cerr << "the editor does not hold the whole text\n";
    std::printf("%-5d %12.3f %12.3f %12.3f %14lld %12.4f   (%zu bytes read)\n", run, open, convert, load,
                stall, read, bytes.size());
    editor.mnuClear_Click();
  }
  frmEditor::Unload();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
