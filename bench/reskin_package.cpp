// The reskin packager on a large reskin, and the checksum class on a large file, each
// beside `7za h -scrcCRC32` of the same files in the same run:
//  - Process of "Package Reskins" on a generated reskin of 5,000 files (half of them
//    equal to their base files), copy, both walks and the install batch, beside the
//    CRC-32 of the reskin's and the base's files by 7-Zip;
//  - clsCRC::CalculateFile over a 1 GB file beside 7-Zip's CRC-32 of it.
// The trees and the file are made once in the work folder and reused.
//   bench_reskin_package [work folder]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "packaging/clsCRC.h"
#include "packaging/frmFolder4.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 5000;

std::string Content(int f, bool changed) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "<Value id=\"" + std::to_string(f * 60 + i) + "\">1.25</Value>\r\n";
  if (changed) text += "<Changed/>\r\n";
  return text;
}

void MakeReskin(const fs::path& assets) {
  const fs::path marker = assets / "reskin.complete";
  if (fs::exists(marker)) return;
  std::printf("generating a reskin of %d files and its base in %s ...\n", kFiles, assets.c_str());
  for (int f = 0; f < kFiles; ++f) {
    const std::string sub = "Folder" + std::to_string(f / 100) + "/Item" + std::to_string(f) + ".bin";
    for (const char* side : {"Base", "Reskin"}) {
      const fs::path file = assets / "Bench/Product/RailVehicles" / side / sub;
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << Content(f, side[0] == 'R' && f % 2 == 1);
    }
  }
  std::ofstream(marker) << "ok";
}

void MakeLargeFile(const fs::path& file) {
  if (fs::exists(file) && fs::file_size(file) == (1ull << 30)) return;
  std::printf("generating 1 GB in %s ...\n", file.c_str());
  std::ofstream out(file, std::ios::binary);
  std::string block(1 << 20, '\0');
  unsigned v = 1;
  for (int b = 0; b < 1024; ++b) {
    for (char& c : block) c = static_cast<char>((v = v * 1664525u + 1013904223u) >> 24);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-reskin";
  const fs::path program = work / "program", sim = work / "RailWorks";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  LanguageText.ReDim(1, 634);  // the window's captions
  std::ofstream(program / "Quarnel.exe") << "installer";
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  MakeReskin(sim / "Assets");
  const fs::path large = work / "large.bin";
  MakeLargeFile(large);
  bench::PrintLoad("uptime: ");

  const fs::path vehicles = sim / "Assets/Bench/Product/RailVehicles";
  const double h7z = bench::TimeShell("anchor: 7za h -scrcCRC32 (reskin and base)",
                                      "7za h -scrcCRC32 " + bench::Quote((vehicles / "Reskin").string()) + " " +
                                          bench::Quote((vehicles / "Base").string()) + " > /dev/null",
                                      52);
  fs::remove_all(program / "Reskin");
  frmFolder4* w = new frmFolder4(frmFolder4::Request{.assetsFolderMode = true});
  w->Dir1_Click(paths::ToInternal(vehicles / "Reskin"));
  w->Dir2_Click(paths::ToInternal(vehicles));
  w->Dir2_Click(paths::ToInternal(vehicles / "Base"));
  const double ms = bench::TimeMs("Process (Package Reskins, 5,000 files)", [&] {
    ui::Script script;
    script.Answer(ui::vbNo);
    w->Command5_Click();
  }, 52);
  long left = 0;
  for (const auto& e : fs::recursive_directory_iterator(program / "Reskin"))
    left += e.is_regular_file() ? 1 : 0;
  std::printf("  %ld files in the package, %.2f x 7za h\n", left, ms / h7z);
  delete w;

  const double l7z = bench::TimeShell("anchor: 7za h -scrcCRC32 (1 GB)",
                                      "7za h -scrcCRC32 " + bench::Quote(large.string()) + " > /dev/null", 52);
  clsCRC crc;
  std::optional<int32_t> value;
  const double c = bench::TimeMs("clsCRC::CalculateFile (1 GB)",
                                 [&] { value = crc.CalculateFile(paths::ToInternal(large)); }, 52);
  std::printf("  %08X, %.2f x 7za h\n", static_cast<unsigned>(value.value_or(0)), c / l7z);
  return 0;
}
