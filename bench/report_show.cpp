// Showing a long report: the stock file check over some thousand blueprints names each
// missing texture with the shape that calls it, one line each. Times SetText of such a
// report in the report window, the longest stretch without window events meanwhile, and
// the questions its paths cost; beside it, the same lines put in a plain Qt text box
// (bench/ShownAnchor.h), and each one's cost a line.
//   bench_report_show [folder] [blueprints (2000)] [textures per blueprint (16)]
#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "ShownAnchor.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/CommandLookups.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-report-show");
  const int blueprints = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int textures = argc > 3 ? std::atoi(argv[3]) : 16;
  fs::create_directories(root / "program");
  paths::SetProgramFolder(paths::ToInternal(root / "program"));
  SimulatorPath = paths::ToInternal(root);
  LanguageName = "English";
  bench::PlaceholderLanguage();
  // Each blueprint's folder with its shape and an empty Textures folder: every texture
  // named is missing, as the check reports it.
  std::string report;
  for (int b = 0; b < blueprints; ++b) {
    const fs::path folder = root / "Assets" / "Bench" / "Stock" / ("Loco" + std::to_string(b));
    fs::create_directories(folder / "Textures");
    if (!fs::exists(folder / "loco.GeoPcDx"))
      if (std::FILE* f = std::fopen((folder / "loco.GeoPcDx").c_str(), "w")) std::fclose(f);
    const std::string internal = paths::ToInternal(folder);
    for (int t = 0; t < textures; ++t)
      report += internal + "\\Textures\\body_" + std::to_string(t) + ".TgPcDx Called by " + internal +
                "\\loco.GeoPcDx\r\n";
  }
  frmReport* window = frmReport::Instance();
  window->show();
  QApplication::processEvents();
  FreezeMeter meter;
  paths::ClearCache();
  meter.Reset();
  const long long asked = paths::QuestionsAsked();
  const auto start = std::chrono::steady_clock::now();
  window->SetText(report);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long worst = meter.WorstMs();
  const long long questions = paths::QuestionsAsked() - asked;
  // Beside it, the same lines (as the window shows them) put in a plain Qt text box.
  const std::string shownText = window->Text();
  std::unique_ptr<QPlainTextEdit> box;
  const double plain = bench::Seconds([&] { box = bench::ShowInPlainTextBox(shownText); });
  box.reset();
  const int lines = blueprints * textures;
  std::printf("report of %d lines (%.1f MB) from %d blueprints: shown in %.3f s (%.2f us a line), longest stretch "
              "without window events %lld ms, %lld questions asked\n",
              lines, report.size() / 1e6, blueprints, seconds, seconds * 1e6 / lines, worst, questions);
  std::printf("the same lines in a plain Qt text box: %.3f s (%.2f us a line); the window %.2f x\n", plain,
              plain * 1e6 / lines, plain > 0 ? seconds / plain : 0.0);
  return 0;
}
