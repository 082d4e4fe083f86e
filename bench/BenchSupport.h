#pragma once
// Timing, shell and test-data helpers shared by the benchmarks. A header, so the
// benchmark glob (bench/*.cpp) does not take it for a benchmark of its own.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"

namespace bench {

// The opening of a blueprint in the converter's XML layout, up to its <Blueprint> element.
inline const std::string kBlueprintHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
    "\t<Blueprint>\r\n";

// Fills the language table with numbered placeholders (`word` then the number), so the
// windows' captions and messages need no language file.
inline void PlaceholderLanguage(const std::string& word = "text ") {
  LanguageText.ReDim(1, 634);
  for (long i = 1; i <= 634; ++i) LanguageText(i) = word + std::to_string(i);
}

// What a benchmark that works a window over generated sizes starts with: a prompt no
// script answered is printed, not failed; the language texts read as "Text <number>";
// the sizes are the command line's numbers, else `sizes`.
inline std::vector<std::size_t> WindowBenchSizes(int argc, char** argv, std::vector<std::size_t> sizes) {
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  if (argc > 1) sizes.clear();
  for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<std::size_t>(std::atol(argv[i])));
  LanguageName = "English";
  PlaceholderLanguage("Text ");
  return sizes;
}

// The counts a benchmark runs over: the command line's numbers, else `sizes`; a count
// below 1 prints `usage` and ends the program. A prompt no script answered is printed,
// not failed.
inline std::vector<int> Counts(int argc, char** argv, std::vector<int> sizes, const char* usage) {
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  if (argc > 1) sizes.clear();
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  for (const int count : sizes) {
    if (count > 0) continue;
    std::fprintf(stderr, "usage: %s\n", usage);
    std::exit(2);
  }
  return sizes;
}

// A folder of this run's own below the system's temporary folder: `<name>-<pid>`.
inline std::filesystem::path RunFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

// Prints `label` and then the machine's load averages, so a run's figures can be read
// against how busy the machine was.
inline void PrintLoad(const std::string& label) {
  std::printf("%s", label.c_str());
  std::fflush(stdout);
  std::system("uptime | sed 's/.*load/load/'");
}

// The folders of a benchmark that works a window over a generated simulator tree: the
// work folder (the command line's first argument, else `name` below the system's
// temporary folder) holding RailWorks (its Assets) and the program folder, both made the
// program's own, with the language texts read as "text <number>".
struct WindowBenchFolders {
  std::filesystem::path work, sim, assets, program;
};
inline WindowBenchFolders UseWindowBenchFolders(int argc, char** argv, const std::string& name) {
  namespace fs = std::filesystem;
  WindowBenchFolders f;
  f.work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / name;
  f.sim = f.work / "RailWorks";
  f.assets = f.sim / "Assets";
  f.program = f.work / "program";
  fs::create_directories(f.program);
  paths::SetProgramFolder(paths::ToInternal(f.program));
  SimulatorPath = paths::ToInternal(f.sim);
  LanguageName = "English";
  LanguageText.ReDim(1, 634);
  for (long i = 1; i <= 634; ++i) LanguageText(i) = "text " + std::to_string(i);
  return f;
}

// Seconds a call takes.
template <typename F>
double Seconds(F&& f) {
  const auto a = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// The page faults this process has taken so far that the system met without reading a
// file (fresh memory backed as it is first touched).
inline long MinorFaults() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The processor seconds the whole program (every thread) spends so far: beside wall
// seconds, the work a command does whatever the machine's load leaves it.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The middle of the figures (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median seconds of `runs` calls.
template <typename F>
double MedianSeconds(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(Seconds(f));
  return Median(std::move(times));
}

// The fewest seconds of `runs` calls.
template <typename F>
double Best(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(f));
  return best;
}

// The processor seconds the calling thread alone spends so far.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Seconds since a moment.
inline double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs a step and prints its milliseconds after `what`, padded to `width` characters.
inline double TimeMs(const char* what, const std::function<void()>& step, int width) {
  const auto start = std::chrono::steady_clock::now();
  step();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-*s %10.1f ms\n", width, what, ms);
  std::fflush(stdout);
  return ms;
}

// Runs a shell command as a timed step (an anchor), saying when it failed.
inline double TimeShell(const char* what, const std::string& command, int width) {
  return TimeMs(what, [&] {
    if (std::system(command.c_str()) != 0) std::printf("  (%s failed)\n", what);
  }, width);
}

// A string quoted for the shell.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The shell's setting of the time zone as the program names it for 7-Zip unless the user
// names one (so the C library does not look at the zone file again at each entry's
// time): a 7-Zip anchor run without it would be slower for a reason the program avoids.
inline std::string SevenZipTimeZone() { return std::getenv("TZ") ? "" : "TZ=:/etc/localtime "; }

// The number a shell command prints first, or -1.
inline long RunCount(const std::string& command) {
  long n = -1;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%ld", &n) != 1) n = -1;
    ::pclose(p);
  }
  return n;
}

// Writes `bytes` as the whole file, making its folders first.
inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies a template the program ships (from the program folder beside the build) into
// the benchmark's own program folder.
inline void CopyShippedTemplate(const std::filesystem::path& program, const std::string& name) {
  const std::filesystem::path shipped =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "program" / "Templates" / name;
  WriteFile(program / "Templates" / name, ReadAll(shipped));
}

// How many of `files` have a first backup (".bak") beside them.
inline long BackedUp(const std::vector<std::filesystem::path>& files) {
  long n = 0;
  for (const std::filesystem::path& f : files) n += std::filesystem::exists(std::filesystem::path(f.string() + ".bak")) ? 1 : 0;
  return n;
}

// A scenario in the converter's XML layout: consists of engines and wagons, about
// `bytes` long.
inline std::string LargeScenarioXml(size_t bytes) {
  std::mt19937 random(42);
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
       "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
       "\t<Record>\r\n";
  long vehicle = 0;
  while (static_cast<size_t>(x.tellp()) < bytes) {
    x << "\t\t<cConsist d:id=\"" << random() % 900000000 + 100000000 << "\">\r\n\t\t\t<RailVehicles>\r\n";
    for (int i = 0; i < 12; ++i, ++vehicle) {
      const bool engine = i == 0;
      x << "\t\t\t\t<cOwnedEntity d:id=\"" << random() % 900000000 + 100000000 << "\">\r\n"
        << "\t\t\t\t\t<Component>\r\n"
        << "\t\t\t\t\t\t<" << (engine ? "cEngine" : "cWagon") << " d:id=\"" << random() % 900000000 + 100000000
        << "\">\r\n"
        << "\t\t\t\t\t\t\t<Flipped d:type=\"bool\">0</Flipped>\r\n"
        << "\t\t\t\t\t\t\t<UniqueNumber d:type=\"cDeltaString\">" << 60000 + vehicle % 40000 << "</UniqueNumber>\r\n"
        << "\t\t\t\t\t\t\t<FollowerDistanceTravelled d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\" "
           "d:precision=\"string\">" << (random() % 100000) / 10.0 << "</FollowerDistanceTravelled>\r\n"
        << "\t\t\t\t\t\t</" << (engine ? "cEngine" : "cWagon") << ">\r\n"
        << "\t\t\t\t\t</Component>\r\n"
        << "\t\t\t\t\t<BlueprintID>\r\n\t\t\t\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n"
        << "\t\t\t\t\t\t\t<BlueprintSetID>\r\n\t\t\t\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
        << "\t\t\t\t\t\t\t\t\t<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n"
        << "\t\t\t\t\t\t\t\t\t<Product d:type=\"cDeltaString\">RailSimulator</Product>\r\n"
        << "\t\t\t\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t\t\t\t</BlueprintSetID>\r\n"
        << "\t\t\t\t\t\t\t<BlueprintID d:type=\"cDeltaString\">RailVehicles\\"
        << (engine ? "Diesel\\Class66\\Default\\Engine\\class66.xml" : "Freight\\HTA\\Default\\Wagon\\hta.xml")
        << "</BlueprintID>\r\n"
        << "\t\t\t\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t\t</BlueprintID>\r\n"
        << "\t\t\t\t\t<Name d:type=\"cDeltaString\">" << (engine ? "class66" : "hta") << "</Name>\r\n"
        << "\t\t\t\t</cOwnedEntity>\r\n";
    }
    x << "\t\t\t</RailVehicles>\r\n\t\t</cConsist>\r\n";
  }
  x << "\t</Record>\r\n</cRecordSet>\r\n";
  return x.str();
}

// The folders of an editor benchmark: a program folder of its own (the installed
// converter and language files) and a simulator folder holding one large scenario.
struct ScenarioBench {
  std::filesystem::path root;      // everything below it is removed at the end
  std::filesystem::path xml;       // the generated XML
  std::filesystem::path scenario;  // the scenario the converter made of it
};

// Makes the folders under the temporary folder `<folder>-<pid>` and the scenario of
// about `megabytes` of XML; prints the sizes. Empty when the converter fails.
inline std::optional<ScenarioBench> MakeScenarioBench(const std::string& folder, double megabytes) {
  namespace fs = std::filesystem;
  const fs::path installed = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "program";
  const fs::path root = fs::temp_directory_path() / (folder + "-" + std::to_string(::getpid()));
  const fs::path program = root / "program";
  const fs::path simulator = root / "RailWorks";
  fs::create_directories(program / "TempFiles");
  fs::create_directories(simulator / "Content" / "Routes" / "r1" / "Scenarios" / "s1");
  fs::copy_file(installed / "serz.exe", program / "serz.exe");
  fs::copy(installed / "Language", program / "Language", fs::copy_options::recursive);
  std::ofstream(program / "zlibwapi.dll") << "dll";
  setenv("VELDANE_HOME", program.c_str(), 1);
  setenv("VELDANE_SIMULATOR", simulator.c_str(), 1);
  ui::Script::SetFailureHandler([](const std::string& m) { std::cerr << "prompt: " << m << "\n"; });

  const fs::path xmlSource = root / "Scenario.xml";
  const fs::path scenario = simulator / "Content" / "Routes" / "r1" / "Scenarios" / "s1" / "Scenario.bin";
  std::ofstream(xmlSource, std::ios::binary) << LargeScenarioXml(static_cast<size_t>(megabytes * 1024 * 1024));
  if (!converter::ToBin(paths::ToInternal(xmlSource), paths::ToInternal(scenario))) {
    std::cerr << "the converter could not make the scenario\n";
    return std::nullopt;
  }
  std::printf("scenario: %.1f MB of XML, %.1f MB binary\n", fs::file_size(xmlSource) / 1048576.0,
              fs::file_size(scenario) / 1048576.0);
  return ScenarioBench{root, xmlSource, scenario};
}

// A generated demo simulator folder, made once and reused by later runs of one size.
struct DemoTree {
  std::string size;
  std::filesystem::path serz;  // the stand-in converter beside the build
  std::filesystem::path root;
};

// Reads `[size] [tree folder]` from the command line and makes the tree where it is not
// complete yet. 0, or the exit code after a message: 2 for an unknown size, 1 where the
// converter is missing.
inline int PrepareDemoTree(int argc, char** argv, const std::string& defaultSize, DemoTree& tree) {
  namespace fs = std::filesystem;
  tree.size = argc > 1 ? argv[1] : defaultSize;
  const std::optional<double> scale = demo::ParseSize(tree.size);
  if (!scale) {
    std::fprintf(stderr, "unknown size %s\n", tree.size.c_str());
    return 2;
  }
  const fs::path self = fs::read_symlink("/proc/self/exe");
  tree.serz = self.parent_path().parent_path() / "program" / "serz.exe";
  if (!fs::exists(tree.serz)) {
    std::fprintf(stderr, "the stand-in converter is not at %s (build the program first)\n", tree.serz.c_str());
    return 1;
  }
  tree.root = argc > 2 ? fs::path(argv[2]) : fs::path("/tmp/veldane-bench-assets-" + tree.size);
  fs::path marker = tree.root;
  marker += ".complete";
  if (!fs::exists(marker)) {
    std::printf("generating the %s demo folder under %s ...\n", tree.size.c_str(), tree.root.c_str());
    fs::remove_all(tree.root);
    demo::Generate(tree.root, *scale, tree.serz);
    std::ofstream(marker) << "ok";
  }
  return 0;
}

// Points the program at `program` (given the converter) and at the demo tree, with
// numbered stand-in language texts.
inline void UseProgramFolder(const std::filesystem::path& program, const DemoTree& tree) {
  std::filesystem::copy_file(tree.serz, program / "serz.exe", std::filesystem::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  LanguageText.ReDim(1, 634);
  for (long i = 1; i <= 634; ++i) LanguageText(i) = "text " + std::to_string(i);
  LanguageName = "English";
  SimulatorPath = paths::ToInternal(tree.root);
}

// The scan route of `tiles` scenery tiles under <root>/RailWorks, written once and
// reused by later runs (its folder is kept in a marker file); the program folder
// <root>/program with its TempFiles is made and used.
inline demo::ScanRoute CachedScanRoute(const std::filesystem::path& root, std::size_t tiles) {
  namespace fs = std::filesystem;
  const fs::path sim = root / "RailWorks", program = root / "program",
                 marker = root / ("generated-" + std::to_string(tiles));
  demo::ScanRoute route;
  if (!fs::exists(marker)) {
    fs::remove_all(root);
    route = demo::WriteScanRoute(sim, tiles);
    std::ofstream(marker) << route.folder << "\n";
  } else {
    std::ifstream(marker) >> route.folder;
  }
  fs::create_directories(program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  return route;
}

}  // namespace bench
