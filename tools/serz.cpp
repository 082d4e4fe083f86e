// The command-line front end of the native SERZ codec, installed as serz.exe where the
// program expects the simulator's converter.
//   serz "<in>" xml:"<out>"    any input to the XML text (also /xml:)
//   serz "<in>" bin:"<out>"    any input to the binary form (also /bin:)
//   serz "<in>"                a binary input to <stem>.xml, an XML input to <stem>.bin,
//                              beside the input
// The input's kind is told by its content (a binary starts with "SERZ"). Paths may be
// native or in the program's internal form (Z:\...). Bad input writes nothing, prints
// the file and byte offset of the fault and ends with a non-zero exit code.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/SerzCodec.h"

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
  char head[4] = {};
  file.read(head, sizeof head);
  const bool inputIsBinary = serz::IsBinary(std::string_view(head, static_cast<size_t>(file.gcount())));
  file.close();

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

  // The output is written beside its target and renamed into place once complete.
  fs::path staged = out;
  staged += ".serz-part";
  std::string error;
  bool ok;
  if (inputIsBinary && toXml) {
    ok = serz::DecodeFile(in, staged, &error);
  } else if (!inputIsBinary && !toXml) {
    ok = serz::EncodeFile(in, staged, &error);
  } else if (inputIsBinary) {  // binary to binary: decoded and encoded again
    ok = serz::DecodeFile(in, staged, &error);
    if (ok) {
      fs::path twice = staged;
      twice += "2";
      ok = serz::EncodeFile(staged, twice, &error);
      std::error_code ec;
      if (ok) fs::rename(twice, staged, ec);
      if (ec) ok = false;
    }
  } else {  // XML to XML: laid out as the converter does
    ok = serz::LayOutFile(in, staged, &error);
  }
  std::error_code ec;
  if (ok) fs::rename(staged, out, ec);
  if (!ok || ec) {
    fs::remove(staged, ec);
    std::cerr << "serz: " << (error.empty() ? "cannot write " + out.string() : error) << "\n";
    return 1;
  }
  return 0;
}
