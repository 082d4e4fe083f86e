// The archive manager's work on large inputs, each beside its command-line anchor in the
// same run:
//  - archives of 5,000, 20,000 and 50,000 entries (and one of 50,000 entries each of its
//    own hour, over six years) listed through the 7-Zip back-end beside its own command
//    line (`7za l -slt` in the environment the back-end gives 7-Zip, started as the
//    back-end starts it, its output read to the end), median of 5, with the same line
//    from a shell with its output dropped and the libzip back-end's listing beside them;
//  - the archive of 50,000 entries: listing through libzip beside `7za l`, the name and
//    pattern searches, and extracting every entry beside `7za x`;
//  - "Find .ap files" (the folder scanner and the finders' keep-and-state rule) over a
//    tree of 200,000 files beside `find -name '*.ap'`.
// The archive and the tree are made once in /tmp and reused by later runs.
//   bench_archives [work folder]
#include <zip.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LargeArchives.h"
#include "archives/ArchiveFinder.h"
#include "foundation/SharedState.h"
#include "platform/archive/Archive.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "support/ScanFixtures.h"

namespace fs = std::filesystem;

namespace {

double TimeShell(const char* what, const std::string& command) { return bench::TimeShell(what, command, 44); }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : bench::ArchiveBenchFolder();
  const fs::path file = work / "Large.ap";
  bench::MakeArchive(file);
  const std::string internal = paths::ToInternal(file);
  bench::PrintLoad("archive of " + std::to_string(bench::kEntries) + " entries (uptime: ");
  std::printf(")\n");

  // The time zone named as the program names it for 7-Zip: the plain listing gets it too.
  const std::string timeZone = bench::SevenZipTimeZone();
  const double list7z = TimeShell("anchor: 7za l (the program's time zone)",
                                  timeZone + "7za l " + bench::Quote(file.string()) + " > /dev/null");
  // The 7-Zip back-end's listing of each archive (the same entries, more of them each
  // time), in turn with its anchor, five times: the medians and their ratio. The anchor
  // is 7-Zip as the back-end runs it (names in UTF-8, the time zone as above, the
  // detailed listing: the only one that shows which entries are links) with its output
  // read to the end. Beside it, for reference: the same line from a shell with its
  // output dropped (no reader at all), and the libzip back-end's listing.
  const std::string sameEnvironment = "LC_ALL=C.UTF-8 " + timeZone;
  std::printf("7-Zip back-end listing beside 7za l -slt read to the end, median of 5:\n");
  struct Listed {
    int entries;
    fs::path archive;
    int secondsApart;
  };
  const Listed listings[] = {{5000, work / "Large-5000.ap", 0},
                             {20000, work / "Large-20000.ap", 0},
                             {bench::kEntries, file, 0},
                             {bench::kEntries, work / "Dated-50000.ap", 3607}};
  for (const auto& [entries, archive, secondsApart] : listings) {
    bench::MakeArchive(archive, entries, secondsApart);
    const std::string dropped = sameEnvironment + "7za l -slt -scsUTF-8 " + bench::Quote(archive.string()) + " > /dev/null";
    std::vector<double> program, anchor, shell, library;
    long listed = 0, faults = 0, bytes = 0;
    for (int run = 0; run < 5; ++run) {
      anchor.push_back(bench::Seconds([&] { bytes = bench::SevenZipListingReadToEnd(archive); }));
      if (bytes < 0) std::printf("  (7za failed)\n");
      auto seven = archive::Archive::Create(archive::Backend::SevenZip);
      std::string why;
      const long before = bench::MinorFaults();
      program.push_back(bench::Seconds([&] { seven->Open(paths::ToInternal(archive), why); }));
      if (run == 0) faults = bench::MinorFaults() - before;
      listed = seven->EntryCount();
      shell.push_back(bench::Seconds([&] {
        if (std::system(dropped.c_str()) != 0) std::printf("  (7za failed)\n");
      }));
      auto zip = archive::Archive::Create(archive::Backend::ZipLibrary);
      library.push_back(bench::Seconds([&] { zip->Open(paths::ToInternal(archive), why); }));
    }
    const double p = bench::Median(program) * 1e3, q = bench::Median(anchor) * 1e3;
    const double d = bench::Median(shell) * 1e3, z = bench::Median(library) * 1e3;
    if (secondsApart > 0) std::printf("  each entry of its own hour:\n");
    std::printf("  %6ld entries: 7-Zip back-end %7.1f ms  7za l -slt %7.1f ms  %.2f x  (%ld page faults in the first, "
                "%ld bytes read)\n",
                listed, p, q, p / q, faults, bytes);
    std::printf("                  to /dev/null %7.1f ms (back-end %.2f x); libzip back-end %7.1f ms (%.2f x)\n", d,
                p / d, z, z / q);
    std::fflush(stdout);
  }
  {
    auto a = archive::Archive::Create(archive::Backend::ZipLibrary);
    std::string reason;
    const double ms = bench::TimeMs("open and list, libzip", [&] { a->Open(internal, reason); }, 44);
    std::printf("  %ld entries, %.2f x 7za l\n", a->EntryCount(), ms / list7z);
  }
  auto a = archive::Archive::Create(archive::Backend::ZipLibrary);
  std::string reason;
  a->Open(internal, reason);
  long hit = -1;
  bench::TimeMs("find name (the last entry)", [&] { hit = a->FindName("assets\\provider9\\product99\\item49999.bin"); },
                44);
  std::vector<long> hits;
  bench::TimeMs("find pattern *.xml", [&] { hits = a->FindPattern("*.xml"); }, 44);
  std::printf("  %ld, %zu hits\n", hit, hits.size());

  const fs::path out7z = work / "out-7za", outLib = work / "out-libzip", out7zLayer = work / "out-7zip-layer";
  for (const fs::path& o : {out7z, outLib, out7zLayer}) fs::remove_all(o);
  const double x7z =
      TimeShell("anchor: 7za x", "7za x -y " + bench::Quote("-o" + out7z.string()) + " " + bench::Quote(file.string()) +
                                     " > /dev/null");
  std::vector<long> all(static_cast<size_t>(a->EntryCount()));
  for (long i = 0; i < a->EntryCount(); ++i) all[static_cast<size_t>(i)] = i;
  archive::ExtractResult r;
  double ms = bench::TimeMs("extract all, libzip", [&] { r = a->Extract(all, paths::ToInternal(outLib), {}); }, 44);
  std::printf("  %ld written, %.2f x 7za x\n", r.written, ms / x7z);
  auto seven = archive::Archive::Create(archive::Backend::SevenZip);
  seven->Open(internal, reason);
  ms = bench::TimeMs("extract all, 7-Zip back-end",
                     [&] { r = seven->Extract(all, paths::ToInternal(out7zLayer), {}); }, 44);
  std::printf("  %ld written, %.2f x 7za x\n", r.written, ms / x7z);
  for (const fs::path& o : {out7z, outLib, out7zLayer}) fs::remove_all(o);

  const fs::path tree = work / "tree";
  bench::MakeTree(tree);
  const double find = TimeShell("anchor: find -name '*.ap'",
                                "find " + bench::Quote(tree.string()) + " -name '*.ap' > /dev/null");
  long kept = 0;
  // The archive window's walk as its command runs it: the scan, the keep-and-state rule
  // with the folders beside each archive tested from one listing of its folder, and the
  // stored list.
  ms = bench::TimeMs("Find .ap files (scan, keep and state)", [&] {
    FoundArchiveCount = 0;
    SimulatorPath = paths::ToInternal(tree);
    kept = archives::FindArchives(SimulatorPath, "*.ap", {}, "frmNewAP").found;
  }, 44);
  std::printf("  %ld archives, %.2f x find\n", kept, ms / find);
  return 0;
}
