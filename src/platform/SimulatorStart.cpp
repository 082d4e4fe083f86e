// Programs started and left running, and the start of the simulator through Steam
// (declared in Process.h).
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Proton.h"

namespace fs = std::filesystem;

namespace process {
namespace {

// Starts programs that outlive the caller, and starts the simulator through the Steam client whose
// library holds it. StartSimulator puts the launch arguments together, has FindSteamExe match the
// simulator's library to a client, and hands both to Start; outside Windows a "steam" command on
// the search path is the fallback. A failed search or launch comes back as text in the result's
// problem. The recorder is shared state under recorderLock: while one is set, Start reports to it
// and launches nothing.
std::mutex recorderLock;
StartRecorder& Recorder() {
  static StartRecorder recorder;
  return recorder;
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A file that can't be opened or is shorter than two bytes leaves gcount() below 2, so it counts
// as no Windows program.
bool IsWindowsProgram(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char head[2] = {0, 0};
  in.read(head, 2);
  return in.gcount() == 2 && head[0] == 'M' && head[1] == 'Z';
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One folder for comparisons: links and "..", resolved as far as the folder exists.
fs::path Same(const fs::path& p) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(p, ec);
  // On an error weakly_canonical gives an empty path, so the spelling alone is tidied instead.
  if (ec) out = p.lexically_normal();
  // A trailing slash leaves an empty filename: "/a/b/" becomes "/a/b", so both spellings compare
  // equal.
  return out.has_filename() ? out : out.parent_path();
}

// "Steam.exe" in `folder`, its name in any letter case.
std::optional<fs::path> SteamExeIn(const fs::path& folder) {
  std::error_code ec;
  // A folder that can't be read ends the search through `ec` instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (cp1252::EqualsNoCase(it->path().filename().string(), "Steam.exe") && IsFile(it->path())) return it->path();
  return std::nullopt;
}

// The libraries a Steam client lists, the client's own folder first.
std::vector<fs::path> LibrariesOf(const fs::path& root) {
  std::vector<fs::path> out{Same(root)};
  // A library listed in both files appears twice, which does no harm as the list is only searched
  // for a match.
  for (const fs::path& vdf : {root / "steamapps" / "libraryfolders.vdf", root / "config" / "libraryfolders.vdf"}) {
    if (!IsFile(vdf)) continue;
    for (const fs::path& library : proton::LibraryFoldersIn(ReadText(vdf))) out.push_back(Same(library));
  }
  return out;
}

}  // namespace

void SetStartRecorder(StartRecorder recorder) {
  std::lock_guard<std::mutex> hold(recorderLock);
  Recorder() = std::move(recorder);
}

StartResult Start(const fs::path& program, const std::vector<std::string>& arguments) {
  StartResult result;
  result.program = program.string();
  result.arguments = arguments;
  {
    std::lock_guard<std::mutex> hold(recorderLock);
    if (Recorder()) {
      // Runs with recorderLock held, so a recorder must not call Start or SetStartRecorder: the
      // mutex is not recursive.
      Recorder()(result.program, arguments);
      result.started = true;
      return result;
    }
  }
  QString executable = QString::fromStdString(program.string());
  QStringList args;
#ifndef _WIN32
  if (IsWindowsProgram(program)) {
    executable = QStandardPaths::findExecutable("wine");
    if (executable.isEmpty()) {
      result.problem = "Wine is needed to start " + cp1252::FromUtf8(program.string()) + " and was not found.";
      return result;
    }
    // Wine becomes the executable and the program its first argument, ahead of the caller's: `wine
    // Steam.exe -applaunch 24000`.
    args << QString::fromStdString(program.string());
  }
#endif
  for (const std::string& a : arguments) args << cp1252::ToQString(a);
  qint64 pid = 0;
  result.started = QProcess::startDetached(executable, args, QString(), &pid);
  if (!result.started) result.problem = cp1252::FromUtf8(program.string()) + " could not be started.";
  return result;
}

std::string SimulatorAppId(const std::string& simulatorPath) {
  const std::string lower = cp1252::Lower(simulatorPath);
  // Tested first, so a path holding both names gives 24000.
  if (lower.find("railworks beta") != std::string::npos) return "24000";
  if (lower.find("railworks dev") != std::string::npos) return "24020";
  return proton::kSimulatorAppId;
}

std::optional<fs::path> FindSteamExe(const std::string& simulatorPath, const std::vector<fs::path>& steamRoots) {
  // The library: the folder holding the last "steamapps" of the simulator's path.
  fs::path library;
  const fs::path native = paths::ToNative(simulatorPath);
  fs::path walked;
  for (const fs::path& part : native) {
    // Compared before `part` is added, so "/games/steamapps/common/x" gives "/games"; a later
    // "steamapps" overwrites an earlier one.
    if (cp1252::EqualsNoCase(part.string(), "steamapps")) library = walked;
    walked /= part;
  }
  if (library.empty()) return std::nullopt;
  // A library that is itself a client's folder needs no search through the roots.
  if (std::optional<fs::path> own = SteamExeIn(library)) return own;
  const fs::path wanted = Same(library);
  for (const fs::path& root : steamRoots) {
    const std::vector<fs::path> libraries = LibrariesOf(root);
    if (std::find(libraries.begin(), libraries.end(), wanted) == libraries.end()) continue;
    if (std::optional<fs::path> client = SteamExeIn(root)) return client;
  }
  return std::nullopt;
}

StartResult StartSimulator(const std::string& simulatorPath, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{"-applaunch", SimulatorAppId(simulatorPath)};
  // The caller's arguments follow the id, since Steam passes what comes after it to the game.
  args.insert(args.end(), arguments.begin(), arguments.end());
  if (const std::optional<fs::path> steamExe = FindSteamExe(simulatorPath, proton::SteamRoots()))
    return Start(*steamExe, args);
#ifndef _WIN32
  const QString desktopSteam = QStandardPaths::findExecutable("steam");
  if (!desktopSteam.isEmpty()) return Start(fs::path(desktopSteam.toStdString()), args);
#endif
  StartResult none;
  none.arguments = args;
  none.problem = "Steam was not found: no Steam client holds the simulator's library (" +
                 paths::DisplayText(simulatorPath) + ").";
  return none;
}

}  // namespace process
