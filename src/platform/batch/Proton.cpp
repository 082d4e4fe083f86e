/*
 * Finds an installed Steam client whose libraries hold the simulator, and runs Windows programs
 * through the Proton launcher found there. SteamRoots gives the candidate clients, and Find
 * expands each into its library folders by parsing libraryfolders.vdf, then picks the
 * compatibility data folder and a launcher. The resulting Setup goes to Run, which turns it into
 * environment variables and a launcher command line for process::RunProgram. Nothing is cached, so
 * each call to Find reads the disk again.
 */
#include "platform/batch/Proton.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Cp1252.h"

namespace fs = std::filesystem;

namespace proton {
namespace {

// The error_code overload makes a missing or unreadable path answer false instead of throwing, so
// callers can probe guesses freely.
bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A file that cannot be opened gives an empty text, which LibraryFoldersIn turns into no folders.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::vector<fs::path> SteamRoots() {
  std::vector<fs::path> out;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return out;
  const fs::path h(home);
  for (const fs::path& p : {h / ".steam" / "steam", h / ".local" / "share" / "Steam", h / ".steam" / "root",
                            h / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam"}) {
    if (!IsFolder(p)) continue;
    std::error_code ec;
    // Several candidates may be links to one folder; comparing resolved paths keeps each client
    // once, in the order tried.
    const fs::path real = fs::canonical(p, ec);
    if (!ec && std::find(out.begin(), out.end(), real) == out.end()) out.push_back(real);
  }
  return out;
}

std::vector<fs::path> LibrariesOf(const fs::path& steamRoot) {
  // The client's own folder comes first and is kept even when neither list file exists.
  std::vector<fs::path> out{steamRoot};
  for (const fs::path& vdf : {steamRoot / "steamapps" / "libraryfolders.vdf",
                              steamRoot / "config" / "libraryfolders.vdf"}) {
    if (!IsFile(vdf)) continue;
    for (const fs::path& p : LibraryFoldersIn(ReadText(vdf)))
      if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

std::vector<fs::path> LibraryFoldersIn(const std::string& text) {
  // The format: quoted keys and values, braces for nesting, backslash escapes in strings.
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '}') {
      tokens.emplace_back(1, c);
    } else if (c == '"') {
      std::string s;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        s += text[i];
      }
      // String tokens keep their opening quote, which tells the text "{" from a brace. For "path"
      // "D:\\Games" the tokens are "path and "D:\Games, and the folder returned is D:\Games.
      tokens.push_back("\"" + s);
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    }
  }
  std::vector<fs::path> out;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
    if (cp1252::EqualsNoCase(tokens[i], "\"path") && tokens[i + 1].size() > 1 && tokens[i + 1][0] == '"')
      out.emplace_back(tokens[i + 1].substr(1));
  return out;
}

std::optional<Setup> Find(const std::vector<fs::path>& steamRoots) {
  const std::string manifest = std::string("appmanifest_") + kSimulatorAppId + ".acf";
  for (const fs::path& root : steamRoots) {
    const std::vector<fs::path> libraries = LibrariesOf(root);
    fs::path compatData;
    for (const fs::path& lib : libraries) {
      // Both must be in the same library: a manifest without its compatdata folder does not count.
      if (IsFile(lib / "steamapps" / manifest) && IsFolder(lib / "steamapps" / "compatdata" / kSimulatorAppId)) {
        compatData = lib / "steamapps" / "compatdata" / kSimulatorAppId;
        break;
      }
    }
    // A client lacking the data folder or, below, a launcher is passed over and the next root is
    // tried.
    if (compatData.empty()) continue;
    std::vector<fs::path> launchers;
    auto collect = [&](const fs::path& folder, bool protonNamesOnly) {
      std::error_code ec;
      if (!IsFolder(folder)) return;
      for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (protonNamesOnly && name.rfind("Proton", 0) != 0) continue;
        if (IsFile(e.path() / "proton")) launchers.push_back(e.path() / "proton");
      }
    };
    // Launchers may sit in a different library from the simulator, so all of this client's
    // libraries are searched.
    for (const fs::path& lib : libraries) collect(lib / "steamapps" / "common", true);
    collect(root / "compatibilitytools.d", false);
    if (launchers.empty()) continue;
    std::sort(launchers.begin(), launchers.end());
    return Setup{root, compatData, launchers.back()};
  }
  return std::nullopt;
}

process::RunResult Run(const Setup& setup, const std::string& exe, const std::vector<std::string>& arguments,
                       const process::Options& options) {
  // The caller's options are const, so the variables go into a copy, after the caller's own.
  process::Options withSteam = options;
  withSteam.environment.emplace_back("STEAM_COMPAT_DATA_PATH", setup.compatData.string());
  withSteam.environment.emplace_back("STEAM_COMPAT_CLIENT_INSTALL_PATH", setup.steamRoot.string());
  withSteam.environment.emplace_back("SteamAppId", kSimulatorAppId);
  withSteam.environment.emplace_back("SteamGameId", kSimulatorAppId);
  // The launcher takes its verb first, then the program, then that program's arguments. RunProgram
  // passes them as written, so paths need to be in their final form here.
  std::vector<std::string> words{"run", exe};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return process::RunProgram(setup.launcher.string(), words, withSteam);
}

}  // namespace proton
