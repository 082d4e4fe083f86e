#pragma once
// Starting outside programs and waiting for them.
//  - A command line is split as Windows splits it; the first word names the program.
//  - A Windows executable (a file starting with "MZ") runs through `wine` when it is
//    installed, with path arguments given as Wine sees them (Z:\...); otherwise nothing
//    starts. `7za.exe` is the installed 7-Zip `7za` (Find7za). Anything else runs natively.
//  - A native program gets each argument that holds an internal absolute path (Z:\x,
//    also after a prefix as in xml:Z:\x or -oZ:\x) with that path in native form.
//  - `.bat`/`.cmd` files run in-process through the batch runner (BatchRunner.h); their
//    program lines run as described here. The process identifier is then this
//    program's own.
//  - A bare program name is looked for as Windows does: in the working folder, in the
//    program's own folder, then on PATH (a name without extension also with ".exe").
//  - The wait lets pending window events run when asked, so windows stay responsive;
//    the user's input is then held back (a ui::BusyScope) except in the wait window.
//  - Nothing here opens a message box: a batch file's questions go to the `ask`
//    callback the caller supplies.
//  - A program waited for (Run, RunProgram) ends with this one, however this one ends (a
//    kill included): it never writes on with no one to take its work in. A program left
//    running (Start, a wait that leaves it running) lives on.
// Nothing here ever ends a process by name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace process {

struct RunResult {
  bool started = false;
  int64_t processId = 0;  // 0 when nothing started
  int exitCode = -1;     // the program's real exit status when it ran
  bool timedOut = false;   // ended by this program after the time limit
  bool cancelled = false;  // ended by this program at the user's request
  std::string output{};    // what it wrote (standard output and error), when captured
};

// How a program runs, how its wait may end early and what it keeps. Callers name what
// they set: process::Run(line, {.workingFolder = folder, .letEventsRun = false}).
struct Options {
  std::string workingFolder{};         // internal form; the current folder when empty
  bool letEventsRun = true;            // window events run while waiting (input held back)
  int timeLimitMs = 0;                 // 0: no limit
  std::function<bool()> cancelled{};   // asked while waiting; true ends the program
  // False: a cancelled wait only stops waiting and leaves the program running (a
  // program of the user's, such as a texture editor, whose work must not be lost). Its
  // exit code is then never known (-1), and its output is not kept.
  bool endOnCancel = true;
  bool captureOutput = false;          // keep its output and error text (the last 64 KB)
  // Internal path: the program's standard output is written to this file (replacing
  // it), whole; its error text is still kept when captureOutput is set.
  std::string outputFile{};
  // The program's standard output handed over in pieces as it comes (a piece may end
  // anywhere, even inside a line or a character) and not kept, so a long output is read
  // while the program still writes it; its error text is still kept when captureOutput
  // is set. Not with outputFile, nor for a batch file or a wait that leaves the program
  // running.
  std::function<void(std::string_view piece)> outputPieces{};
  std::string waitingFor{};            // names the work in the Cancel window ("the converter")
  // A batch file's questions and notices (overwrite? delete? lines not run), answered as
  // a message box answers (ui::vbYes …). The window that starts the work supplies it;
  // without one every question is answered No and notices are not shown.
  std::function<int(const std::string& prompt, int style)> ask{};
  // Variables added to this program's environment (name, value), over the inherited ones.
  std::vector<std::pair<std::string, std::string>> environment{};
  // A batch file's run may delete or change files only below these folders (internal
  // form; empty: its working folder), and its programs' batch runs too.
  std::vector<std::string> changeableFolders{};
};

// Runs `commandLine` (internal 1252 text, paths in internal form) and waits for its end.
// A program that runs past the time limit or is cancelled (the hook, or the Cancel
// button of the small window shown when a wait with events lasts) is ended (only that
// process, by its id) and the result says so.
RunResult Run(const std::string& commandLine, const Options& options);
// Tests: while a recorder is set, Run hands it each command line with its options, and
// runs nothing when the recorder answers a result (that result is Run's). An empty
// recorder runs programs again.
using RunRecorder = std::function<std::optional<RunResult>(const std::string& commandLine, const Options& options)>;
void SetRunRecorder(RunRecorder recorder);

// Runs `program` (a native path) with `arguments` handed over exactly as written (1252
// text), and waits for it as Run does: time limit, Cancel, held-back input, kept output.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const Options& options);

// The installed 7-Zip command line program (native path); empty when it is missing. The
// one place that finds it.
std::string Find7za();

// Splits a command line into words as Windows does (quotes, backslashes before quotes).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The argument as a native program receives it (UTF-8): an internal absolute path in it
// (from its first "X:\" on) becomes the native path; everything else stays as written.
std::string NativeArgument(const std::string& argument);

// This program's own executable file name (1252 text), e.g. "veldane".
std::string OwnProgramFileName();
// True when `name` names the program whose file name is `ownFileName`, without regard to
// case; "<name>.exe" also names a program whose file name has no extension, as callers
// use the Windows name ("Veldane.exe"). Empty names never match.
bool IsOwnProgramName(const std::string& name, const std::string& ownFileName);

// ---- programs started and left running ----------------------------------------------

struct StartResult {
  bool started = false;
  std::string program;                 // the native program started (or recorded)
  std::vector<std::string> arguments;  // as handed over
  std::string problem;                 // why nothing started, for the user
};

// Starts `program` (a native path) with `arguments` and does not wait for it; a Windows
// program (a file starting with "MZ") starts through Wine when this is not Windows.
StartResult Start(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Tests: while a recorder is set, Start hands it the program and arguments and starts
// nothing (the result says it started). An empty recorder starts programs again.
using StartRecorder = std::function<void(const std::string& program, const std::vector<std::string>& arguments)>;
void SetStartRecorder(StartRecorder recorder);

// The simulator's Steam application number for its folder (letter case ignored):
// "24000" when the path holds "railworks beta", else "24020" for "railworks dev", else
// "24010". The one table of every command that starts the simulator.
std::string SimulatorAppId(const std::string& simulatorPath);

// Steam.exe of the Steam client whose library holds the simulator in `simulatorPath`
// (internal form): the library is the folder holding the path's "steamapps" folder; the
// client is that library itself or one of `steamRoots` that lists it in its
// libraryfolders.vdf. Nothing when no such client holds a Steam.exe.
std::optional<std::filesystem::path> FindSteamExe(const std::string& simulatorPath,
                                                  const std::vector<std::filesystem::path>& steamRoots);

// Starts the simulator through Steam: "<Steam.exe> -applaunch <number>" followed by
// `arguments`, not waited for. Steam.exe is sought by FindSteamExe in the Steam clients
// of this user (proton::SteamRoots); without it, off Windows, the desktop's `steam`
// program takes the same arguments. Nothing found or started: the result's problem says
// why.
StartResult StartSimulator(const std::string& simulatorPath, const std::vector<std::string>& arguments = {});

}  // namespace process
