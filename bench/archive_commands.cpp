// The result grid's archive commands on many archives, each beside its command-line
// anchor in the same run:
//  - unpacking 200 selected archives (50 entries each) into their own folders as the
//    unpack command does it (the 7-Zip line through the archive layer, then ATTRIB -R
//    through the batch runner), beside `7z x` of each from a shell loop;
//  - listing one archive of 5,000 entries (the 7-Zip "l" line through the archive
//    layer), beside `7z l`.
// The archives are made once in /tmp and reused by later runs.
//   bench_archive_commands [work folder]
#include <zip.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Paths.h"
#include "platform/archive/SevenZipCommand.h"

namespace fs = std::filesystem;

namespace {

constexpr int kArchives = 200;
constexpr int kEntriesEach = 50;
constexpr int kListedEntries = 5000;

void MakeArchive(const fs::path& file, int entries) {
  fs::create_directories(file.parent_path());
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  static const std::string bytes(2000, 'x');
  for (int i = 0; i < entries; ++i) {
    const std::string name = "RailVehicles/Freight/Wagon" + std::to_string(i / 10) + "/Default/Wagon/Item" +
                             std::to_string(i) + (i % 5 == 0 ? ".GeoPcDx" : ".bin");
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    zip_file_add(zip, name.c_str(), src, 0);
  }
  zip_close(zip);
}

fs::path ArchiveOf(const fs::path& root, int i) {
  return root / "Assets" / ("Provider" + std::to_string(i / 20)) / ("Product" + std::to_string(i)) / "Pack.ap";
}

double TimeShell(const char* what, const std::string& command) { return bench::TimeShell(what, command, 50); }

void ClearUnpacked(const fs::path& root) {
  for (int i = 0; i < kArchives; ++i) fs::remove_all(ArchiveOf(root, i).parent_path() / "RailVehicles");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-archive-commands";
  const fs::path root = work / "RailWorks";
  const fs::path big = root / "Assets" / "Big" / "Listed" / "Listed.ap";
  if (!fs::exists(work / ".complete")) {
    std::printf("generating %d archives of %d entries and one of %d ...\n", kArchives, kEntriesEach, kListedEntries);
    for (int i = 0; i < kArchives; ++i) MakeArchive(ArchiveOf(root, i), kEntriesEach);
    MakeArchive(big, kListedEntries);
    std::ofstream(work / ".complete") << "ok";
  }
  bench::PrintLoad("load: ");

  ClearUnpacked(root);
  const double anchor = TimeShell("anchor: 7z x of each, shell loop",
                                  "for f in " + bench::Quote(root.string()) +
                                      "/Assets/*/*/Pack.ap; do 7z x -y -o\"$(dirname \"$f\")\" \"$f\" > /dev/null || "
                                      "exit 1; done");
  ClearUnpacked(root);
  long failed = 0;
  batch::Options options;
  options.runProgram = archive::ProgramRunnerWithArchives(
      [&](const archive::CommandResult& r) { failed += r.exitCode != 0; }, {});
  const double ours = bench::TimeMs("unpack 200 selected (7za line + ATTRIB -R)", [&] {
    for (int i = 0; i < kArchives; ++i) {
      const std::string file = paths::ToInternal(ArchiveOf(root, i));
      const std::string folder = paths::FolderOf(file);
      options.workingFolder = folder;
      batch::RunCommandLine("7za.exe x \"" + file + "\" -aoa -o\"" + folder + "\" -r", options);
      batch::RunCommandLine("ATTRIB -R \"" + folder + "\\*.*\" /s /d", options);
    }
  }, 50);
  std::printf("  %ld failed, %.2f x the shell loop\n", failed, ours / anchor);
  ClearUnpacked(root);

  const double listAnchor =
      TimeShell("anchor: 7z l (5,000 entries)", "7z l " + bench::Quote(big.string()) + " > /dev/null");
  archive::CommandResult listed;
  const double list = bench::TimeMs("7za l line through the archive layer", [&] {
    listed = archive::RunSevenZipCommand("7za l \"" + paths::ToInternal(big) + "\"", {});
  }, 50);
  std::printf("  %zu bytes of listing, %.2f x 7z l\n", listed.output.size(), list / listAnchor);
  return 0;
}
