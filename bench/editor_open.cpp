// Opening a large scenario file in the editor: the binary file is converted to XML by
// the converter (the built-in codec by default) and loaded into the editor box. For
// scenarios of 5, 10 and 20 MB of XML (or the sizes given) each run prints the time of
// the whole open beside its anchor measured in the same run: the converter's own run on
// the same file plus `cat` of its XML; the time the open adds to that, and the longest
// stretch during which the window did not answer.
//   bench_editor_open [megabytes ...] (default 5 10 20)
#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Paths.h"
#include "platform/widgets/TextBox.h"
#include "shell/frmEditor.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::SecondsSince;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  std::vector<double> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
  if (sizes.empty()) sizes = {5, 10, 20};

  std::vector<fs::path> roots;
  FreezeMeter meter;
  frmEditor* editor = nullptr;
  std::printf("%-6s %10s %12s %10s %12s %10s %10s\n", "MB", "open s", "convert s", "cat s", "anchor s", "adds s",
              "stall ms");
  for (double megabytes : sizes) {
    const std::optional<bench::ScenarioBench> made = bench::MakeScenarioBench("veldane-bench-open-" + std::to_string(static_cast<int>(megabytes)), megabytes);
    if (!made) return 1;
    roots.push_back(made->root);
    if (!editor) {
      editor = &frmEditor::Get();
      editor->Form_Load();
      editor->show();
    }
    const std::string file = paths::ToInternal(made->scenario);
    const fs::path workXml = made->root / "work.xml";

    // The anchor: the converter's own run on the same file, then cat of its XML.
    auto t = Clock::now();
    converter::ToXml(file, paths::ToInternal(workXml));
    const double convert = SecondsSince(t);
    t = Clock::now();
    if (std::system(("cat " + bench::Quote(workXml.string()) + " > /dev/null").c_str()) != 0) std::cerr << "cat failed\n";
    const double cat = SecondsSince(t);

    // The box alone taking the text, as the editor gives it a large file: made a
    // document on a worker, then shown.
    const std::string xml = bench::ReadAll(workXml);
    meter.Reset();
    t = Clock::now();
    {
      ui::BusyScope busy;
      editor->RichTextBox1->SetBytes(xml, &busy);
    }
    editor->RichTextBox1->repaint();
    QCoreApplication::processEvents();
    const double fill = SecondsSince(t);
    const long long fillStall = meter.WorstMs();
    editor->mnuClear_Click();

    meter.Reset();
    t = Clock::now();
    editor->OpenSimulatorFile(file);
    editor->RichTextBox1->repaint();
    QCoreApplication::processEvents();
    const double open = SecondsSince(t);
    const long long stall = meter.WorstMs();
    if (editor->EditorText() != xml) std::cerr << "the editor does not hold the converter's text\n";
    std::printf("%-6.0f %10.3f %12.3f %10.3f %12.3f %10.3f %10lld    (the box alone: %.3f s, stall %lld ms)\n",
                megabytes, open, convert, cat, convert + cat, open - (convert + cat), stall, fill, fillStall);
    std::fflush(stdout);
    editor->mnuClear_Click();
  }
  frmEditor::Unload();
  for (const fs::path& root : roots) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
