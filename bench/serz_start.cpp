// The converter program (program/serz.exe) as a whole process, beside `gzip -c` of the
// same file timed the same way in the same run: each is run 20 times from one shell loop,
// five rounds interleaved, the median round taken. Binaries of 2 KB, 74 KB (a real
// scenario's size) and 1 MB are converted to XML; its usage (no arguments) is timed too.
// Goal: the 2 KB conversion at most 2 times gzip.
//   bench_serz_start
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/codec/SerzCodec.h"

namespace fs = std::filesystem;

using bench::Median;

namespace {

constexpr int kRuns = 20;

// Seconds of one run of `command`, from a shell loop of kRuns. The converter's usage ends
// with a failing status by design (`exitsFailing`), so only other runs are reported as failed.
double PerRun(const std::string& command, bool exitsFailing = false) {
  const auto t = std::chrono::steady_clock::now();
  const std::string loop = "for i in $(seq " + std::to_string(kRuns) + "); do " + command + " > /dev/null 2>&1; done";
  if (std::system(loop.c_str()) != 0 && !exitsFailing) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return bench::SecondsSince(t) / kRuns;
}

// A binary of about `bytes`: entities of a scenario.
std::string Binary(std::size_t bytes) {
  std::string xml = "<cRecordSet d:id=\"1\"><Record>";
  for (int n = 0; serz::Encode(xml + "</Record></cRecordSet>").size() < bytes; ++n)
    for (int k = 0; k < 50; ++k, ++n)
      xml += "<cEntity d:id=\"" + std::to_string(1000 + n) + "\"><Name d:type=\"cDeltaString\">Entity " +
             std::to_string(n % 300) + "</Name><Count d:type=\"sInt32\">" + std::to_string(n * 7) +
             "</Count></cEntity>";
  return serz::Encode(xml + "</Record></cRecordSet>");
}

}  // namespace

int main() {
  const fs::path serz = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "serz.exe";
  if (!fs::exists(serz)) {
    std::fprintf(stderr, "no converter at %s\n", serz.c_str());
    return 1;
  }
  const fs::path folder = bench::RunFolder("veldane-bench-serz-start");
  fs::create_directories(folder);
  bench::PrintLoad("machine: ");
  std::printf("%-28s %12s %12s %8s\n", "file", "serz.exe ms", "gzip -c ms", "ratio");
  int status = 0;
  const std::string converter = bench::Quote(serz.string());
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::size_t>>{
           {"2 KB binary to XML", 2 << 10}, {"74 KB binary to XML", 74 << 10}, {"1 MB binary to XML", 1 << 20}}) {
    const fs::path bin = folder / "in.bin", xml = folder / "out.xml";
    bench::WriteFile(bin, Binary(bytes));
    std::vector<double> ours, anchor;
    for (int round = 0; round < 5; ++round) {
      ours.push_back(PerRun(converter + " " + bench::Quote(bin.string()) + " xml:" + bench::Quote(xml.string())));
      anchor.push_back(PerRun("gzip -c " + bench::Quote(bin.string())));
    }
    if (serz::Decode(bench::ReadAll(bin)) != bench::ReadAll(xml)) {
      std::fprintf(stderr, "the converter's XML differs\n");
      status = 1;
    }
    const double ratio = Median(ours) / Median(anchor);
    std::printf("%-28s %12.2f %12.2f %8.2f%s\n", name, Median(ours) * 1e3, Median(anchor) * 1e3, ratio,
                bytes == (2 << 10) ? (ratio <= 2 ? "  goal met" : "  goal NOT met") : "");
  }
  std::vector<double> usage, gzip;
  for (int round = 0; round < 5; ++round) {
    usage.push_back(PerRun(converter, true));
    gzip.push_back(PerRun("gzip -c /dev/null"));
  }
  std::printf("%-28s %12.2f %12.2f %8.2f\n", "usage (no arguments)", Median(usage) * 1e3, Median(gzip) * 1e3,
              Median(usage) / Median(gzip));
  fs::remove_all(folder);
  return status;
}
