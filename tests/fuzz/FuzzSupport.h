#pragma once
// What the fuzz targets share: an offscreen application for the code that needs one,
// prompts answered with Cancel (never shown), and one throw-away folder per process.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Dialogs.h"

namespace fuzz {

inline void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  // A prompt is answered with Cancel / empty and never shown.
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string&) {});
}

// A folder of this process's own below the system's temporary folder, removed at exit.
inline const std::filesystem::path& ThrowAwayFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "veldane-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    static struct Remover {
      std::filesystem::path p;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    } remover{made};
    return std::filesystem::path(made);
  }();
  return folder;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
