// Times the native SERZ codec on generated scenario-like files.
//
// First the converter as the program uses it (converter::ToXml and converter::ToBin, with
// their output checks and files) on scenarios of 5, 10 and 20 MB of XML (entities with
// every kind of value, and the consists the editor benchmarks open), each beside
// `gzip -6` of the same XML and `gzip -dc` of its .gz into a file, measured in the same
// run (goal: at most 3 times). Then each of the program's paths from a binary to its text
// (in memory, laid out, a file read, a file converted) on binaries from a small
// blueprint's size to 40 MB, beside the codec into a counting sink (goal 200 MB/s of
// binary on every path at every size). Then the codec alone, in memory, on a binary of
// about 2.5 MB, and the encoder alone (median of 7) on that file's XML (goal 500 MB/s of
// XML) and on scenarios of a real file's size and larger (goal 300 MB/s of XML). Sizes
// may be given as arguments: `bench_serz_codec [xml MB ...]`; for a profile,
// `bench_serz_codec --profile <DecodeInMemory|LayOutInMemory|ToXmlText|ToXml> <binary MB> <runs>`
// runs one path alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <iterator>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "foundation/Converter.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"

namespace fs = std::filesystem;

namespace {

// Entities as in a scenario file: a matrix of singles, floats with their exact bits,
// integers, strings, ids, nil pointers and now and then a blob.
std::string GenerateXml(std::size_t targetBinaryBytes, std::size_t targetXmlBytes = 0) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\" d:id=\"1\">\r\n";
  unsigned n = 0;
  char buf[512];
  const std::size_t entities = targetBinaryBytes / 54;  // about 54 bytes of binary each
  for (; targetXmlBytes ? xml.size() < targetXmlBytes : n < entities; ++n) {
    const float x = static_cast<float>(n % 1000) * 0.37f, y = static_cast<float>(n % 77) * -1.25f;
    double wx = x;
    unsigned char b[8];
    std::memcpy(b, &wx, 8);
    std::snprintf(buf, sizeof buf,
                  "\t<cDynamicEntity d:id=\"%u\">\r\n"
                  "\t\t<Name d:type=\"cDeltaString\">Entity %u &amp; co</Name>\r\n"
                  "\t\t<Flipped d:type=\"bool\">%u</Flipped>\r\n"
                  "\t\t<Height d:type=\"sFloat32\" d:alt_encoding=\"%02X%02X%02X%02X%02X%02X%02X%02X\" d:precision=\"string\">%g</Height>\r\n"
                  "\t\t<Count d:type=\"sInt32\">%d</Count>\r\n"
                  "\t\t<RXAxis d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">%.7f %.7f 0.0000000 1.0000000</RXAxis>\r\n"
                  "\t\t<Driver><d:nil/></Driver>\r\n"
                  "\t</cDynamicEntity>\r\n",
                  n + 1000, n % 2000, n & 1, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], wx,
                  static_cast<int>(n * 7919) - 5000000, static_cast<double>(x), static_cast<double>(y));
    xml += buf;
    if (n % 500 == 0) xml += "\t<d:blob d:size=\"8\">0011223344556677</d:blob>\r\n";
  }
  xml += "</cRecordSet>\r\n";
  return xml;
}

// Takes the XML as the decoder streams it (as gzip -dc's output goes to /dev/null),
// keeping a copy only when asked.
class CountingSink : public serz::Sink {
 public:
  void Write(std::string_view bytes) override {
    size += bytes.size();
    if (keep) text.append(bytes);
  }
  std::size_t size = 0;
  bool keep = false;
  std::string text;
};

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double TimeCommand(const std::string& command) {
  const auto t = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return Seconds(t);
}

// The encoder alone on `xml` in memory, median of 7: MB/s of XML against `goal`.
bool EncodeSpeed(const char* what, const std::string& xml, double goal) {
  const std::string binary = serz::Encode(xml);
  bool same = true;
  const double t = bench::MedianSeconds(7, [&] { same = serz::Encode(xml) == binary && same; });
  const double xmlMb = static_cast<double>(xml.size()) / 1e6;
  std::printf("XML -> binary, %-28s %6.2f MB of XML: %8.4f s  %6.1f MB/s of XML (goal %.0f: %s)\n", what, xmlMb, t,
              xmlMb / t, goal, xmlMb / t >= goal ? "met" : "NOT met");
  if (!same) std::fprintf(stderr, "the encoder's output changed between runs\n");
  return same;
}

// The codec in memory on a binary of about `mb` MB, beside gzip of its XML; then the
// encoder on that XML and on scenarios of a real file's size and larger.
int CodecAlone(double mb) {
  const std::string xml = GenerateXml(static_cast<std::size_t>(mb * 1e6));
  const std::string binary = serz::Encode(xml);
  const double binMb = static_cast<double>(binary.size()) / 1e6;
  const double xmlMb = static_cast<double>(xml.size()) / 1e6;
  std::printf("binary %.1f MB, its XML %.1f MB\n", binMb, xmlMb);

  const std::string decoded = serz::Decode(binary);
  bool same = true;
  const double decode = bench::MedianSeconds(5, [&] {
    CountingSink sink;
    serz::DecodeTo(binary, sink);
    same = sink.size == decoded.size() && same;
  });
  const double encode = bench::MedianSeconds(5, [&] { same = serz::Encode(decoded) == binary && same; });
  if (!same) {
    std::fprintf(stderr, "round trip differs\n");
    return 1;
  }

  const fs::path folder = fs::temp_directory_path() / "veldane_bench_serz";
  fs::create_directories(folder);
  const fs::path xmlFile = folder / "scenario.xml";
  std::ofstream(xmlFile, std::ios::binary) << decoded;
  const std::string q = "\"" + xmlFile.string() + "\"";
  const double gzip = TimeCommand("gzip -6 -c " + q + " > " + q + ".gz");
  const double gunzip = TimeCommand("gzip -dc " + q + ".gz > /dev/null");
  fs::remove_all(folder);

  std::printf("binary -> XML (native decode): %.3f s  %.1f MB/s of binary  %.1f MB/s of XML\n", decode,
              binMb / decode, xmlMb / decode);
  std::printf("XML -> binary (native encode): %.3f s  %.1f MB/s of binary  %.1f MB/s of XML\n", encode,
              binMb / encode, xmlMb / encode);
  std::printf("gzip -dc of the XML's .gz:     %.3f s  %.1f MB/s of XML\n", gunzip, xmlMb / gunzip);
  std::printf("gzip -6 of the XML:            %.3f s  %.1f MB/s of XML\n", gzip, xmlMb / gzip);
  std::printf("decode goal 200 MB/s of binary: %s\n", binMb / decode >= 200 ? "met" : "NOT met");
  std::printf("\nthe encoder alone, median of 7:\n");
  same = EncodeSpeed("the generated file", decoded, 500);
  // A real scenario: 74 KB of binary, 11,615 lines of XML.
  for (std::size_t bytes : {std::size_t{800} << 10, std::size_t{4} << 20, std::size_t{16} << 20}) {
    const std::string scenario = serz::Decode(serz::Encode(bench::LargeScenarioXml(bytes)));
    same = EncodeSpeed(bytes < (1 << 20) ? "a real-sized scenario" : "a larger scenario", scenario, 300) && same;
  }
  return same ? 0 : 1;
}

// The program's ways from a binary to its text, each a path the program takes:
// DecodeInMemory (a binary in memory into the text a command or the editor holds, with
// what the text cannot say kept beside it), LayOutInMemory (a whole file in memory, as a
// command that only reads a file lays it out), ToXmlText (a file read and decoded) and
// ToXml (a file converted to an XML file, checked well-formed: what the editor opens).
struct DecodePath {
  const char* name;
  // The text's size, 0 when the step failed.
  std::size_t (*run)(const std::string& binary, const std::string& binFile, const std::string& xmlFile);
};

const DecodePath kDecodePaths[] = {
    {"DecodeInMemory",
     [](const std::string& binary, const std::string&, const std::string&) -> std::size_t {
       serz::Kept kept;
       std::string xml;
       return converter::DecodeInMemory(binary, xml, &kept) ? xml.size() : 0;
     }},
    {"LayOutInMemory",
     [](const std::string& binary, const std::string&, const std::string&) -> std::size_t {
       std::string xml;
       return converter::LayOutInMemory(binary, xml) ? xml.size() : 0;
     }},
    {"ToXmlText",
     [](const std::string&, const std::string& binFile, const std::string&) -> std::size_t {
       std::string xml;
       return converter::ToXmlText(converter::Kind::Native, binFile, {}, xml).ok ? xml.size() : 0;
     }},
    {"ToXml",
     [](const std::string&, const std::string& binFile, const std::string& xmlFile) -> std::size_t {
       return converter::ToXml(binFile, xmlFile).ok ? static_cast<std::size_t>(fs::file_size(paths::ToNative(xmlFile)))
                                                    : 0;
     }},
};

// Each of the program's paths on binaries from a small blueprint's size to larger than a
// large scenario, each beside the codec decoding the same binary into a sink that only
// counts, interleaved run by run, median of 9.
bool ProgramDecode(const fs::path& folder) {
  std::printf("\nthe program's paths from a binary to its text, beside the codec into a counting sink,"
              " median of 9 (goal 200 MB/s of binary):\n");
  bool same = true;
  const fs::path binPath = folder / "Decode.bin", xmlPath = folder / "Decode.xml";
  const std::string binFile = paths::ToInternal(binPath), xmlFile = paths::ToInternal(xmlPath);
  for (const double mb : {0.01, 0.075, 0.75, 10.0, 20.0, 40.0}) {
    const std::string binary = serz::Encode(GenerateXml(static_cast<std::size_t>(mb * 1e6)));
    std::ofstream(binPath, std::ios::binary) << binary;
    const double binMb = static_cast<double>(binary.size()) / 1e6;
    // Small files are timed in batches, so that a run is long enough to time.
    const int batch = std::max(1, static_cast<int>(2e6 / static_cast<double>(binary.size())));
    std::vector<double> alone;
    std::vector<std::vector<double>> program(std::size(kDecodePaths));
    std::size_t xmlSize = 0;
    for (int run = 0; run < 9; ++run) {
      alone.push_back(bench::Seconds([&] {
        for (int i = 0; i < batch; ++i) {
          CountingSink sink;
          serz::DecodeTo(binary, sink);
          xmlSize = sink.size;
        }
      }));
      for (std::size_t p = 0; p < std::size(kDecodePaths); ++p)
        program[p].push_back(bench::Seconds([&] {
          for (int i = 0; i < batch; ++i) same = kDecodePaths[p].run(binary, binFile, xmlFile) == xmlSize && same;
        }));
    }
    const double a = bench::Median(alone) / batch;
    std::printf("binary %7.3f MB (XML %6.1f MB), codec alone %6.1f MB/s of binary:\n", binMb,
                static_cast<double>(xmlSize) / 1e6, binMb / a);
    for (std::size_t p = 0; p < std::size(kDecodePaths); ++p) {
      const double t = bench::Median(program[p]) / batch;
      std::printf("    %-15s %9.5f s %6.1f MB/s of binary (goal 200: %s)  x%.2f the codec alone\n", kDecodePaths[p].name,
                  t, binMb / t, binMb / t >= 200 ? "met" : "NOT met", t / a);
    }
    std::fflush(stdout);
  }
  fs::remove(binPath);
  fs::remove(xmlPath);
  if (!same) std::fprintf(stderr, "a path's text differs from the codec's\n");
  return same;
}

// For a profile: one path (by name) run `runs` times on a binary of `mb` MB.
int ProfilePath(const std::string& name, double mb, int runs, const fs::path& folder) {
  const std::string binary = serz::Encode(GenerateXml(static_cast<std::size_t>(mb * 1e6)));
  const fs::path binPath = folder / "Decode.bin", xmlPath = folder / "Decode.xml";
  std::ofstream(binPath, std::ios::binary) << binary;
  for (const DecodePath& p : kDecodePaths) {
    if (name != p.name) continue;
    std::size_t size = 0;
    for (int i = 0; i < runs; ++i) size = p.run(binary, paths::ToInternal(binPath), paths::ToInternal(xmlPath));
    std::printf("%s: %zu bytes of text\n", p.name, size);
    return size ? 0 : 1;
  }
  std::fprintf(stderr, "no path %s\n", name.c_str());
  return 1;
}

// The seconds `step` takes; `ok` turns false when it fails.
template <typename F>
double Timed(F&& step, bool& ok) {
  const auto t = std::chrono::steady_clock::now();
  ok = step() && ok;
  return Seconds(t);
}

// The converter's two directions on a scenario of `xmlMb` MB of XML, beside gzip on the
// same XML, all files in one temporary folder. False when a conversion failed.
bool ConverterBeside(const char* kind, double xmlMb, const fs::path& folder) {
  const fs::path bin = folder / "Scenario.bin", xml = folder / "Scenario.xml", outXml = folder / "Out.xml",
                 outBin = folder / "Out.bin", gz = folder / "Scenario.xml.gz", gunzipped = folder / "Gunzipped.xml";
  {
    const std::size_t bytes = static_cast<std::size_t>(xmlMb * 1e6);
    const std::string binary =
        serz::Encode(std::string(kind) == "consists" ? bench::LargeScenarioXml(bytes) : GenerateXml(0, bytes));
    std::ofstream(bin, std::ios::binary) << binary;
    std::ofstream(xml, std::ios::binary) << serz::Decode(binary);  // the converter's own layout
  }
  const std::string binI = paths::ToInternal(bin), xmlI = paths::ToInternal(xml), outXmlI = paths::ToInternal(outXml),
                    outBinI = paths::ToInternal(outBin);
  const std::string q = "\"" + xml.string() + "\"";
  bool ok = true;
  const int runs = 5;
  // Interleaved, so a busy machine slows anchor and converter alike.
  double toXml = 1e9, toBin = 1e9, gzip = 1e9, gunzip = 1e9;
  for (int run = 0; run < runs; ++run) {
    gzip = std::min(gzip, TimeCommand("gzip -6 -c " + q + " > \"" + gz.string() + "\""));
    toBin = std::min(toBin, Timed([&] { return converter::ToBin(xmlI, outBinI).ok; }, ok));
    gunzip = std::min(gunzip, TimeCommand("gzip -dc \"" + gz.string() + "\" > \"" + gunzipped.string() + "\""));
    toXml = std::min(toXml, Timed([&] { return converter::ToXml(binI, outXmlI).ok; }, ok));
  }
  if (!ok) {
    std::fprintf(stderr, "a conversion failed: %s\n", converter::LastError().c_str());
    return false;
  }
  // The converter's results are the scenario itself.
  std::string a, b;
  {
    std::ifstream in(outXml, std::ios::binary);
    a.assign(std::istreambuf_iterator<char>(in), {});
    std::ifstream in2(xml, std::ios::binary);
    b.assign(std::istreambuf_iterator<char>(in2), {});
  }
  if (a != b || fs::file_size(outBin) != fs::file_size(bin)) {
    std::fprintf(stderr, "the converter's output differs from the scenario\n");
    return false;
  }
  const double mb = static_cast<double>(fs::file_size(xml)) / 1e6;
  std::printf("%-8s %5.1f MB XML (%4.1f MB bin)  to XML %6.3f s  gzip -dc %6.3f s  x%4.1f %s   to binary %6.3f s  gzip -6 %6.3f s  x%4.1f %s\n",
              kind, mb, static_cast<double>(fs::file_size(bin)) / 1e6, toXml, gunzip, toXml / gunzip,
              toXml / gunzip <= 3 ? "met" : "NOT met", toBin, gzip, toBin / gzip, toBin / gzip <= 3 ? "met" : "NOT met");
  std::fflush(stdout);
  for (const fs::path& p : {bin, xml, outXml, outBin, gz, gunzipped}) fs::remove(p);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = fs::temp_directory_path() / ("veldane_bench_serz-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  if (argc == 5 && std::string(argv[1]) == "--profile") {  // --profile <path> <binary MB> <runs>
    const int result = ProfilePath(argv[2], std::atof(argv[3]), std::atoi(argv[4]), folder);
    fs::remove_all(folder);
    return result;
  }
  std::vector<double> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
  if (sizes.empty()) sizes = {5, 10, 20};
  std::printf("the converter (in-process codec, with its output checks), best of 5, goal at most 3 times gzip:\n");
  bool ok = true;
  // Entities with every kind of value, and the consists of engines and wagons the editor
  // benchmarks open.
  for (const char* kind : {"entities", "consists"})
    for (double mb : sizes) ok = ConverterBeside(kind, mb, folder) && ok;
  if (ok) ok = ProgramDecode(folder);
  fs::remove_all(folder);
  if (!ok) return 1;
  std::printf("\nthe codec alone, in memory:\n");
  return CodecAlone(2.5);  // about 20 MB of XML
}
