// The archive layer's listing and extraction beside the programs a user would run
// instead, at three sizes, in the same run (medians of the rounds):
//  - listing through the 7-Zip back-end beside its own command line, `7za l -slt`, in
//    the environment the back-end gives 7-Zip (like for like: the ratio is the median of
//    the rounds' ratios), and what that detailed listing costs 7-Zip beside its plain
//    `7za l` (the back-end needs the detailed one: only it shows which entries are
//    links, a link being refused when an archive is extracted);
//  - extracting every entry through libzip beside `unzip`, and through the 7-Zip
//    back-end beside `7za x`;
//  - how long a Stop takes to be answered in a running extraction (each back-end, at
//    four moments): the time from the stop asked to the extraction's return, and
//    whether the target holds exactly the files the result names. It is timed on an
//    archive of 100,000 empty entries: a disk that discards a file's blocks as it is
//    removed takes milliseconds for each removed file that holds any, which would time
//    the disk rather than the program.
// The archives are made once in /tmp and reused by later runs.
//   bench_archive_extract [rounds] [entries ...] [--list] [--list-only] [--stop]
// (--list: the listing and extraction only; --list-only: the listing alone; --stop: the
// Stop only.)
#include <zip.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "LargeArchives.h"
#include "platform/archive/Archive.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

using bench::Median;

namespace {

// Entries in folders of 100 files below 10 providers, `bytes` each (one in ten an .xml
// text), as a content pack holds them.
void MakeSizedArchive(const fs::path& file, int entries, size_t size = 600) {
  if (fs::exists(file)) return;
  std::printf("generating %d entries in %s ...\n", entries, file.c_str());
  fs::create_directories(file.parent_path());
  int error = 0;
  zip_t* zip = zip_open((file.string() + ".part").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  const std::string bytes(size, 'x');
  for (int i = 0; i < entries; ++i) {
    const std::string name = "Assets/Provider" + std::to_string(i % 10) + "/Product" + std::to_string(i / 100) +
                             "/Item" + std::to_string(i) + (i % 10 == 0 ? ".xml" : ".bin");
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    zip_file_add(zip, name.c_str(), src, 0);
  }
  zip_close(zip);
  fs::rename(file.string() + ".part", file);
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Shell(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::printf("  (failed: %s)\n", command.c_str());
  return Ms(start);
}

std::vector<long> All(const archive::Archive& a) {
  std::vector<long> all(static_cast<size_t>(a.EntryCount()));
  for (long i = 0; i < a.EntryCount(); ++i) all[static_cast<size_t>(i)] = i;
  return all;
}

// Extracts every entry into `out` and asks it to stop `after` ms after the start, or
// (with `atEntry` > 0) as the entry of that number is heard; the time from the ask to
// the return. The target is then checked against what the result names: nothing else is
// left in it once the reader is closed.
double StopAnswer(archive::Archive& a, const fs::path& out, int after, long atEntry = 0) {
  fs::remove_all(out);
  std::atomic<bool> stop{false};
  std::atomic<long long> askedNs{0};
  auto ask = [&] {
    askedNs = std::chrono::steady_clock::now().time_since_epoch().count();
    stop = true;
  };
  std::thread asker([&] {
    if (atEntry > 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(after));
    ask();
  });
  long heard = 0;
  archive::ExtractOptions o{.replaceExisting = true,
                            .progress =
                                [&](const archive::Entry&) {
                                  if (++heard == atEntry) ask();
                                  return true;
                                },
                            .cancelled = [&] { return stop.load(); }};
  const archive::ExtractResult r = a.Extract(All(a), paths::ToInternal(out), o);
  const auto returned = std::chrono::steady_clock::now();
  asker.join();
  if (!r.cancelled) std::printf("  (the extraction ended before the stop)\n");
  const auto asked = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(askedNs.load()));
  // What the stopped run wrote may still be going once it answered: the reader's Close
  // waits for that before the folder is looked at and cleared for the next round.
  const std::string path = a.Path();
  a.Close();
  long left = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    if (!it->is_directory()) ++left;
  if (left != static_cast<long>(r.writtenFiles.size()))
    std::printf("  (%ld files left in the target, %zu named)\n", left, r.writtenFiles.size());
  std::string reason;
  a.Open(path, reason);
  fs::remove_all(out);
  return std::chrono::duration<double, std::milli>(returned - asked).count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<int> sizes;
  bool listing = true, extracting = true, stops = true;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--list") stops = false;
    else if (arg == "--list-only") stops = extracting = false;
    else if (arg == "--stop") listing = false;
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {5000, 20000, 80000};
  const fs::path work = bench::ArchiveBenchFolder();
  // The anchors run 7-Zip in the environment the back-end gives it (names in UTF-8, the
  // time zone named unless the user names one).
  const std::string sameEnvironment = "LC_ALL=C.UTF-8 " + bench::SevenZipTimeZone();
  bench::PrintLoad("archive listing and extraction, medians of " + std::to_string(rounds) + " rounds (uptime: ");
  std::printf(")\n");
  if (listing) std::printf("%8s %12s %12s %6s %12s %12s %6s %12s %12s %6s\n", "entries", "7za l -slt", "7-Zip list", "x",
              "unzip", "libzip", "x", "7za x", "7-Zip x", "x");
  for (const int n : listing ? sizes : std::vector<int>{}) {
    const fs::path file = work / ("Extract" + std::to_string(n) + ".ap");
    MakeSizedArchive(file, n);
    const std::string internal = paths::ToInternal(file);
    const fs::path anchorOut = work / "out-anchor", layerOut = work / "out-layer";
    std::vector<double> list7zPlain, list7z, listLayer, listRatio, detailRatio, unzip, libzip, x7z, layer7z;
    auto lib = archive::Archive::Create(archive::Backend::ZipLibrary);
    auto seven = archive::Archive::Create(archive::Backend::SevenZip);
    std::string reason;
    lib->Open(internal, reason);
    for (int round = 0; round < rounds; ++round) {
      list7zPlain.push_back(Shell(sameEnvironment + "7za l " + bench::Quote(file.string()) + " > /dev/null"));
      list7z.push_back(Shell(sameEnvironment + "7za l -slt -scsUTF-8 " + bench::Quote(file.string()) + " > /dev/null"));
      auto start = std::chrono::steady_clock::now();
      seven->Open(internal, reason);
      listLayer.push_back(Ms(start));
      listRatio.push_back(listLayer.back() / list7z.back());
      detailRatio.push_back(list7z.back() / list7zPlain.back());
      if (!extracting) continue;

      fs::remove_all(anchorOut);
      unzip.push_back(Shell("unzip -qq -o " + bench::Quote(file.string()) + " -d " + bench::Quote(anchorOut.string())));
      fs::remove_all(anchorOut);
      fs::remove_all(layerOut);
      start = std::chrono::steady_clock::now();
      archive::ExtractResult r = lib->Extract(All(*lib), paths::ToInternal(layerOut), {.replaceExisting = true});
      libzip.push_back(Ms(start));
      if (r.written != n) std::printf("  (libzip wrote %ld)\n", r.written);
      fs::remove_all(layerOut);

      x7z.push_back(Shell("7za x -y " + bench::Quote("-o" + anchorOut.string()) + " " + bench::Quote(file.string()) +
                          " > /dev/null"));
      fs::remove_all(anchorOut);
      start = std::chrono::steady_clock::now();
      r = seven->Extract(All(*seven), paths::ToInternal(layerOut), {.replaceExisting = true});
      layer7z.push_back(Ms(start));
      if (r.written != n) std::printf("  (7-Zip wrote %ld)\n", r.written);
      fs::remove_all(layerOut);
    }
    const double l7 = Median(list7z), ll = Median(listLayer);
    if (extracting) {
      const double uz = Median(unzip), lz = Median(libzip), x7 = Median(x7z), lx = Median(layer7z);
      std::printf("%8d %10.1fms %10.1fms %5.2fx %10.1fms %10.1fms %5.2fx %10.1fms %10.1fms %5.2fx\n", n, l7, ll,
                  Median(listRatio), uz, lz, lz / uz, x7, lx, lx / x7);
      std::printf("%8s per entry: 7-Zip list %.1f us, libzip %.1f us, 7-Zip x %.1f us\n", "", 1000 * ll / n,
                  1000 * lz / n, 1000 * lx / n);
    } else {
      std::printf("%8d %10.1fms %10.1fms %5.2fx\n", n, l7, ll, Median(listRatio));
      std::printf("%8s per entry: 7-Zip list %.2f us, 7za l -slt %.2f us\n", "", 1000 * ll / n, 1000 * l7 / n);
    }
    std::printf("%8s plain 7za l: %.1f ms; 7za l -slt takes %.2fx that (7-Zip printing its detailed listing)\n", "",
                Median(list7zPlain), Median(detailRatio));
    std::fflush(stdout);
  }

  // Stop asked at several moments of the run: soon after the start, a while into it
  // (7-Zip running, or libzip writing), and as the 1,000th and the 20,000th entry is
  // heard (the files being placed).
  const int stopEntries = 100000;
  const fs::path file = work / "Stop100000.ap";
  if (stops) MakeSizedArchive(file, stopEntries, 0);
  for (archive::Backend backend : stops ? std::vector<archive::Backend>{archive::Backend::ZipLibrary, archive::Backend::SevenZip}
                                        : std::vector<archive::Backend>{}) {
    auto a = archive::Archive::Create(backend);
    std::string reason;
    a->Open(paths::ToInternal(file), reason);
    const char* name = backend == archive::Backend::ZipLibrary ? "libzip" : "7-Zip";
    struct Moment {
      const char* what;
      int after;
      long atEntry;
    };
    for (const Moment m : {Moment{"20 ms in", 20, 0}, Moment{"400 ms in", 400, 0}, Moment{"at entry 1,000", 0, 1000},
                           Moment{"at entry 20,000", 0, 20000}}) {
      std::vector<double> answers;
      for (int round = 0; round < rounds; ++round) answers.push_back(StopAnswer(*a, work / "out-stop", m.after, m.atEntry));
      std::printf("Stop answered (%s, %d entries, %s): median %.1f ms, slowest %.1f ms\n", name, stopEntries, m.what,
                  Median(answers), *std::max_element(answers.begin(), answers.end()));
      std::fflush(stdout);
    }
  }
  return 0;
}
