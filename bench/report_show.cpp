// Showing a long report: the stock file check over some thousand blueprints names each
// missing texture with the shape that calls it, one line each. Times SetText of such a
// report in the report window, the longest stretch without window events meanwhile, and
// the questions its paths cost.
//   bench_report_show [folder] [blueprints (2000)] [textures per blueprint (16)]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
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
  std::printf("report of %d lines (%.1f MB) from %d blueprints: shown in %.3f s, longest stretch without "
              "window events %lld ms, %lld questions asked\n",
              blueprints * textures, report.size() / 1e6, blueprints, seconds, worst,
              paths::QuestionsAsked() - asked);
  return 0;
}
