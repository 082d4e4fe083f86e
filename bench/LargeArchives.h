#pragma once
// The large inputs of the archive benchmarks, made once in their work folder and reused
// by later runs: an archive of 50,000 entries (one in ten an .xml file) and a tree of
// 200,000 files below Assets (one in ten an .ap archive). A header, so the benchmark glob
// (bench/*.cpp) does not take it for a benchmark of its own.
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScanFixtures.h"

namespace bench {

namespace fs = std::filesystem;

constexpr int kEntries = 50000;

inline void MakeArchive(const fs::path& file, int entries = kEntries) {
  if (fs::exists(file)) return;
  std::printf("generating %d entries in %s ...\n", entries, file.c_str());
  fs::create_directories(file.parent_path());
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  static const std::string bytes(600, 'x');
  for (int i = 0; i < entries; ++i) {
    const std::string name = "Assets/Provider" + std::to_string(i / 5000) + "/Product" + std::to_string(i / 500) +
                             "/Item" + std::to_string(i) + (i % 10 == 0 ? ".xml" : ".bin");
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    zip_file_add(zip, name.c_str(), src, 0);
  }
  zip_close(zip);
}

inline void MakeTree(const fs::path& root) {
  fs::path marker = root;
  marker += ".complete";
  if (fs::exists(marker)) return;
  std::printf("generating 200,000 files under %s ...\n", root.c_str());
  // Assets\Provider<t>\Product<s>; one file in ten is an archive.
  WriteManyFiles(
      root / "Assets", 2000, 100,
      [](int d) { return "Provider" + std::to_string(d / 10) + "/Product" + std::to_string(d % 10); },
      [](int f) { return f % 10 == 0 ? "Pack" + std::to_string(f) + ".ap" : "Item" + std::to_string(f) + ".bin"; });
  std::ofstream(marker) << "ok";
}

// The work folder both archive benchmarks share by default.
inline fs::path ArchiveBenchFolder() { return fs::temp_directory_path() / "veldane-bench-archives"; }

}  // namespace bench
