#pragma once
// Starting outside programs and waiting for them.
//  - A command line is split as Windows splits it; the first word names the program.
//  - A Windows executable (a file starting with "MZ") runs through `wine` when it is
//    installed, with path arguments given as Wine sees them (Z:\...); otherwise nothing
//    starts. `7za.exe` is the installed 7-Zip `7za`. Anything else runs natively.
//  - A native program gets each argument that holds an internal absolute path (Z:\x,
//    also after a prefix as in xml:Z:\x or -oZ:\x) with that path in native form.
//  - `.bat`/`.cmd` files run in-process through the batch runner (BatchRunner.h); their
//    program lines run as described here. The process identifier is then this
//    program's own.
//  - A bare program name is looked for as Windows does: in the working folder, in the
//    program's own folder, then on PATH (a name without extension also with ".exe").
//  - The wait lets pending window events run when asked, so windows stay responsive.
// Nothing here ever ends a process by name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace process {

struct RunResult {
  bool started = false;
  double processId = 0;  // 0 when nothing started
  int exitCode = -1;     // the program's real exit status when it ran
  bool timedOut = false;   // ended by this program after the time limit
  bool cancelled = false;  // ended by this program at the user's request
  std::string output;      // what it wrote (standard output and error), when captured
};

// How a wait may end early and what it keeps.
struct WaitOptions {
  int timeLimitMs = 0;                 // 0: no limit
  std::function<bool()> cancelled;     // asked while waiting; true ends the program
  bool captureOutput = false;          // keep what the program writes (the last 64 KB)
  std::string waitingFor;              // names the work in the Cancel window ("the converter")
};

// Splits a command line into words as Windows does (quotes, backslashes before quotes).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Runs `commandLine` (internal 1252 text, paths in internal form) in `workingFolder`
// (internal form; the current folder when empty) and waits for its end.
RunResult RunAndWait(const std::string& commandLine, bool pumpEvents, int32_t windowStyle,
                     const std::string& workingFolder = "");

// RunAndWait with a time limit, a cancel hook and the program's output kept. While the
// wait lets events run, the user's input is held back from every window but the small
// window with a Cancel button shown when the wait lasts. A program that runs past the
// limit or is cancelled is ended (only that process, by its id) and the result says so.
RunResult RunAndWaitWith(const std::string& commandLine, bool pumpEvents, const std::string& workingFolder,
                         const WaitOptions& options);

// The argument as a native program receives it (UTF-8): an internal absolute path in it
// (from its first "X:\" on) becomes the native path; everything else stays as written.
std::string NativeArgument(const std::string& argument);

// This program's own executable file name (1252 text), e.g. "veldane".
std::string OwnProgramFileName();
// True when `name` names the program whose file name is `ownFileName`, without regard to
// case; "<name>.exe" also names a program whose file name has no extension, as callers
// use the Windows name ("Veldane.exe"). Empty names never match.
bool IsOwnProgramName(const std::string& name, const std::string& ownFileName);

}  // namespace process
