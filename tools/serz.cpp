// The converter stand-in, installed as serz.exe where the program expects the real one.
//   serz "<in>" xml:"<out>"    any input to the XML text (also /xml:)
//   serz "<in>" bin:"<out>"    any input to the binary form (also /bin:)
//   serz "<in>"                a binary input to <stem>.xml, an XML input to <stem>.bin,
//                              beside the input
// The input's kind is told by its content. Paths may be native or in the program's
// internal form (Z:\...). Bad input (neither the binary form nor well-formed XML)
// writes nothing and ends with a non-zero exit code, as the real converter does.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/SerzFormat.h"

namespace fs = std::filesystem;

namespace {

// A path as given on the command line: internal form (a drive or backslashes) or native.
fs::path NativeFrom(const std::string& arg) {
  const bool internal = arg.find('\\') != std::string::npos ||
                        (arg.size() >= 2 && arg[1] == ':' && std::isalpha(static_cast<unsigned char>(arg[0])));
  if (internal) return paths::ToNative(cp1252::FromUtf8(arg));
  return fs::path(arg);
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

int Usage() {
  std::cerr << "usage: serz.exe \"<in>\" [xml:\"<out>\" | bin:\"<out>\"]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const fs::path in = NativeFrom(argv[1]);

  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::cerr << "serz: cannot open " << in.string() << "\n";
    return 1;
  }
  std::ostringstream content;
  content << file.rdbuf();
  const std::string bytes = content.str();
  const bool inputIsBinary = serz::IsBinary(bytes);

  bool toXml = inputIsBinary;
  fs::path out;
  if (argc == 3) {
    std::string target = argv[2];
    if (!target.empty() && target[0] == '/') target.erase(0, 1);
    if (StartsWithNoCase(target, "xml:")) toXml = true;
    else if (StartsWithNoCase(target, "bin:")) toXml = false;
    else return Usage();
    target.erase(0, 4);
    if (target.empty()) return Usage();
    out = NativeFrom(target);
  } else {
    out = in;
    out.replace_extension(toXml ? ".xml" : ".bin");
    if (out == in) {  // never write over the input
      std::cerr << "serz: " << in.string() << ": output would replace the input\n";
      return 1;
    }
  }

  const std::optional<std::string> xml =
      inputIsBinary ? serz::DecodeSerz(bytes) : serz::CanonicalXml(bytes);
  if (!xml) {
    std::cerr << "serz: " << in.string()
              << (inputIsBinary ? ": damaged binary file\n" : ": not well-formed XML\n");
    return 1;
  }
  std::optional<std::string> result = toXml ? xml : serz::EncodeSerz(*xml);
  if (!result) return 1;

  std::ofstream target(out, std::ios::binary | std::ios::trunc);
  target.write(result->data(), static_cast<std::streamsize>(result->size()));
  target.close();
  if (!target) {
    std::error_code ec;
    fs::remove(out, ec);
    std::cerr << "serz: cannot write " << out.string() << "\n";
    return 1;
  }
  return 0;
}
