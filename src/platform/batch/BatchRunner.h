#pragma once
// Runs the batch files the program writes (copy, attribute, unpacking and clean-up
// work) in-process, on the real file system, as the Windows command interpreter would.
//
// Executed: "@" and "echo off/on", echo (also "echo."), rem and "::" lines, labels,
// chcp, cd / chdir (with /d), md / mkdir, rd / rmdir (/s /q), copy (/y /-y /b /a /v),
// xcopy (/s /e /y /-y /i /c /q /f /m; switches may be written together, "/i/y/m"), del / erase (/s /q /f /p), attrib +r / -r (/s /d),
// call (a batch file, a command or a program), pause (no wait), output redirection
// (">", ">>", "2>", "2>>", "nul"), and the loops "for", "for /d" and "for /r" over a set
// of names and wildcards, with any loop letter and the forms %%~d, p, n, x and f
// (combined) of its value. Any other line names a program and runs through the
// caller's program runner; a batch file named without "call" runs and ends this one.
//
// xcopy /m copies only files changed since the last such copy. Windows keeps that mark in
// the archive attribute; here, with no such attribute, a file is copied when the target
// has no copy of it or its copy differs in size or time.
//
// Paths in a batch file are Windows paths, relative ones to the batch's own current
// folder; each name is found without regard to case. Wildcards ("*", "?") in the last
// name match without regard to case, and skip hidden entries (names starting with a
// dot), as the command interpreter skips hidden files. "%" is expanded as in a batch
// file: %%, %0-%9, %*, %NAME% (environment, ERRORLEVEL, CD).
//
// A path that comes out empty is a syntax error, never the current folder; rd of a
// link to a folder removes only the link. Commands that delete or change files (del,
// rd, attrib, md, the targets of copy and xcopy, output redirections) act only inside
// the run's tree (Options::changeableFolders, links followed): a path that resolves to a
// drive's root or outside the tree is refused and reported ("del %UNSET%\x*" names the
// root, never the whole disk).
//
// A run has a budget: a number of batch calls and of lines over all its nested runs, and
// the time limit its caller gives; past it the run stops and reports why (a batch file
// that calls itself twice would otherwise run 2^32 times within the nesting limit).
//
// What the runner cannot do (registry tools, other interpreter commands, pipes, input
// redirection, switches it does not know) is never guessed at: the line is skipped,
// recorded as not supported, and the user is told at the end of the run.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// A program line handed to the caller's runner.
struct ProgramCall {
  std::string commandLine;    // the line after expansion, redirections removed (1252)
  std::string workingFolder;  // internal form
  std::string outputFile;     // internal form of the ">" target; empty: none, "NUL": discard
  bool appendOutput = false;  // ">>"
};
// Runs a program line and waits for it; answers its exit code, or -1 when nothing
// could be started.
using ProgramRunner = std::function<int(const ProgramCall&)>;

struct Options {
  std::string workingFolder;           // internal; the process's current folder when empty
  std::vector<std::string> arguments;  // %1 ... %9
  ProgramRunner runProgram;            // none: program lines cannot start
  bool showUnsupported = true;         // tell the user about lines that were not run
  // Questions (overwrite? delete?) and the notice of lines not run, answered as a
  // message box answers (ui::vbYes …); the window that starts the batch supplies it.
  // Without one every question is answered No and the notice is not shown.
  std::function<int(const std::string& prompt, int style)> ask;
  // Called after each line and now and then during a long copy: the caller's busy guard
  // lets window events run there. Without one the batch lets no events run.
  std::function<void()> letEventsRun;
  // The folders (internal form) below which the run may delete or change files; empty:
  // the run's working folder alone.
  std::vector<std::string> changeableFolders;
  // The run's budget, over the runs nested in it too; past any of them it stops.
  long maxCalls = 10000;     // batch files called or chained to
  long maxLines = 1000000;   // lines read and run
  int timeLimitMs = 0;       // 0: no limit
  // Asked after each line, each turn of a loop, now and then during a long copy and at
  // each folder of a delete through a tree (del /s): true
  // ends the run there (a Cancel that keeps what was done).
  std::function<bool()> stopped;
  // Called before each line of the batch file itself runs (not those of the batch files
  // it calls), with the line as written: the caller shows how far the run is.
  std::function<void(const std::string& line)> lineStarted;
  // Called after each such line has run, with its ERRORLEVEL.
  std::function<void(const std::string& line, int errorLevel)> lineEnded;
};

struct Result {
  bool started = false;   // the batch file could be read
  int exitCode = 0;       // ERRORLEVEL after the last command
  std::string output;     // what the commands wrote to the console, CR LF lines (1252)
  std::vector<std::string> unsupported;  // "<line>: <reason>" for every line not run
  bool stopped = false;   // ended early by Options::stopped
};

// Runs the batch file at `internalPath` and returns when it has ended.
Result RunBatchFile(const std::string& internalPath, const Options& options = {});

// Runs one command line as a line of a batch file (a command the interpreter knows
// itself, such as ATTRIB, or a program through the caller's runner), in
// `options.workingFolder`.
Result RunCommandLine(const std::string& commandLine, const Options& options = {});

// Runs each of `lines` as RunCommandLine would, one after another through one
// interpreter (its environment read and its folders resolved once, for a long list of
// copy lines), and hands each line's own result to `each`: what it wrote, what of it was
// not run, its ERRORLEVEL (each line starts from 0). Options::stopped, asked between lines
// and within them, ends the run; the notice of lines not run is left to the caller.
void RunCommandLines(const std::vector<std::string>& lines, const Options& options,
                     const std::function<void(size_t index, const Result& result)>& each);

// The interpreter's file-name match: "*" any run, "?" any one character, letters without
// regard to case; "*.*" and "*" match every name, "*." every name without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

// True when `commandLine`'s program is a batch file (".bat" or ".cmd").
bool IsBatchCommandLine(const std::string& commandLine);

// The message the user is shown for lines that were not run.
std::string UnsupportedMessage(const Result& result);

// A path as one argument of a line the program writes into a batch file: in double
// quotes, each "%" doubled so the command interpreter reads it as written (blanks, "&",
// "^", "(" stay inside the quotes). Nothing for what no quoting can carry: a double
// quote, a line break or NUL in the path, or no path at all.
std::optional<std::string> QuotedPath(std::string_view path);

}  // namespace batch
