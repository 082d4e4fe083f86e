#pragma once
// The large inputs of the archive benchmarks, made once in their work folder and reused
// by later runs: an archive of 50,000 entries (one in ten an .xml file) and a tree of
// 200,000 files below Assets (one in ten an .ap archive); and the anchor of the 7-Zip
// back-end's listing. A header, so the benchmark glob (bench/*.cpp) does not take it for
// a benchmark of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScanFixtures.h"

namespace bench {

namespace fs = std::filesystem;

constexpr int kEntries = 50000;

// The entries are dated as they are made (all of them one moment), or `secondsApart`
// from each other from the start of 2015 on (an archive packed from files written over
// years).
inline void MakeArchive(const fs::path& file, int entries = kEntries, int secondsApart = 0) {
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
    const zip_int64_t added = zip_file_add(zip, name.c_str(), src, 0);
    if (secondsApart > 0 && added >= 0)
      zip_file_set_mtime(zip, static_cast<zip_uint64_t>(added), 1420070400 + static_cast<time_t>(i) * secondsApart, 0);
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

// The anchor of the 7-Zip back-end's listing: the same program with the same switches in
// the same environment (names in UTF-8, the time zone named as the back-end names it),
// started as the back-end starts it (no shell between) and its whole output read
// through a pipe, in one buffer used again, to its end: what any reader of the listing
// must do, without reading a word of it. None of the program's code. The bytes read;
// -1 when 7-Zip could not be started or failed.
inline long SevenZipListingReadToEnd(const fs::path& archive) {
  std::vector<std::string> settings{"LC_ALL=C.UTF-8"};
  if (!std::getenv("TZ")) settings.push_back("TZ=:/etc/localtime");
  std::vector<char*> environment;
  for (std::string& s : settings) environment.push_back(s.data());
  for (char** e = ::environ; *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0 && (std::getenv("TZ") || std::strncmp(*e, "TZ=", 3) != 0))
      environment.push_back(*e);
  environment.push_back(nullptr);
  std::string words[] = {"7za", "l", "-slt", "-scsUTF-8", archive.string()};
  char* arguments[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(), nullptr};
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, "7za", &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  long bytes = 0;
  if (started == 0) {
    static std::vector<char> block(1 << 16);
    for (ssize_t got; (got = ::read(ends[0], block.data(), block.size())) != 0;)
      if (got > 0) bytes += got;
      else if (errno != EINTR) break;
  }
  ::close(ends[0]);
  int status = 0;
  if (started != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return bytes;
}

// The work folder both archive benchmarks share by default.
inline fs::path ArchiveBenchFolder() { return fs::temp_directory_path() / "veldane-bench-archives"; }

}  // namespace bench
