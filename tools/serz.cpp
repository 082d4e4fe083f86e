// The command-line front end of the native SERZ codec, installed as serz.exe where the
// program expects the simulator's converter.
//   serz "<in>" xml:"<out>"    any input to the XML text (also /xml:)
//   serz "<in>" bin:"<out>"    any input to the binary form (also /bin:)
//   serz "<in>"                a binary input to <stem>.xml, an XML input to <stem>.bin,
//                              beside the input
// The input's kind is told by its content (a binary starts with "SERZ"). Paths may be
// native or in the program's internal form (Z:\..., found in any letter case). Bad input
// writes nothing, prints the file and byte offset of the fault and ends with a non-zero
// exit code. It links the codec alone.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/SerzCodec.h"

namespace fs = std::filesystem;

namespace {

// ---- Windows paths, found as Wine finds them -------------------------------------------
// The converter links the codec alone (it starts once per file, often from a shell loop),
// so it reads the program's Windows form of a path itself: the drive's folder, then each
// name in any letter case, letters folded as the 1252 code page folds them.

// The code point of the UTF-8 sequence at `s[i]`, `i` moved past it (a stray byte as
// itself).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i++]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

char32_t FoldCase(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  switch (c) {
    case 0x160: return 0x161;  // Š
    case 0x152: return 0x153;  // Œ
    case 0x17D: return 0x17E;  // Ž
    case 0x178: return 0xFF;   // Ÿ
    default: return c;
  }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  return i == a.size() && j == b.size();
}

// The folder of a drive letter: Z: is the file system's root; the others are Wine's
// links in its prefix (a drive it does not have gives a name that exists nowhere).
std::string DriveFolder(char letter) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (letter == 'z') return "";
  const char* prefix = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  const std::string base = prefix && *prefix ? prefix : std::string(home ? home : "") + "/.wine";
  std::error_code ec;
  const fs::path target = fs::canonical(fs::path(base) / "dosdevices" / (std::string(1, letter) + ":"), ec);
  if (ec) return "/" + std::string(1, letter) + ":";
  return target == "/" ? std::string() : target.string();
}

fs::path NativeOfWindowsPath(const std::string& path) {
  std::string rest = path, out;
  bool absolute = false;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    out = DriveFolder(rest[0]);
    rest.erase(0, 2);
    absolute = true;
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    absolute = true;
  }
  std::vector<std::string> names;
  std::string name;
  for (const char c : rest) {
    if (c == '\\' || c == '/') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty()) names.push_back(name);
  bool resolving = true;  // once a name is found in no case, the rest stays as written
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string found = names[i];
    const std::string folder = out.empty() ? (absolute ? "/" : ".") : out;
    const std::string exact = (out.empty() && !absolute) ? found : (out + "/" + found);
    std::error_code ec;
    if (resolving && found != "." && found != ".." && !fs::exists(fs::symlink_status(exact, ec))) {
      resolving = false;
      for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string listed = entry.path().filename().string();
        if (EqualNoCase(listed, names[i])) {
          found = listed;
          resolving = true;
          break;
        }
      }
    }
    out = (i == 0 && !absolute) ? found : out + "/" + found;
  }
  if (out.empty()) out = absolute ? "/" : ".";
  return fs::path(out);
}

// A path as given on the command line: the Windows form (a drive or backslashes) or native.
fs::path NativeFrom(const std::string& arg) {
  const bool windows = arg.find('\\') != std::string::npos ||
                       (arg.size() >= 2 && arg[1] == ':' && std::isalpha(static_cast<unsigned char>(arg[0])));
  return windows ? NativeOfWindowsPath(arg) : fs::path(arg);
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

// The run of one command line.
int Run(int argc, char** argv) {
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
  } else if (inputIsBinary) {  // binary to binary: decoded and encoded again, its control record kept
    serz::Kept kept;
    ok = serz::DecodeFile(in, staged, &error, &kept);
    if (ok) {
      fs::path twice = staged;
      twice += "2";
      ok = serz::EncodeFile(staged, twice, &error, kept);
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
}  // namespace

int main(int argc, char** argv) {
  // The codec's file forms answer a lack of memory themselves; whatever else runs short
  // (a path, a name) ends the run with the same kind of message, never an abort.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "serz: " << serz::kNoMemory << "\n";
    return 1;
  }
}
