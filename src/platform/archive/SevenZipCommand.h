#pragma once
// 7-Zip's command lines as the program's batch files write them ("7za x …", "7za e …",
// "7za l …"), carried out in-process through the archive layer (Archive.h), so that
// no 7-Zip program is needed and every extraction keeps the layer's rule: the archive is
// listed first, and one that holds an entry which would be written outside the output
// folder (a ".." part, an absolute or drive name, a link) is refused whole, named, and
// nothing of it is written.
//
// Understood: the commands x (with folder paths), e (without) and l (a listing in
// 7-Zip's own layout); the archive's path; entry wildcards ("*", "?", case ignored,
// "\" and "/" alike; a wildcard that matches a folder takes what is in it; without -r
// it is matched from the archive's root, with -r at any depth); the switches -o<folder>,
// -aoa and -y (replace existing files), -aos (keep them, also the default), -r and -r-.
// Anything else is refused (exit code 7) rather than guessed at.
#include <functional>
#include <string>
#include <vector>

#include "platform/batch/BatchRunner.h"

namespace archive {

struct CommandResult {
  // As 7-Zip's: 0 done, 1 some entries not written, 2 the archive was not unpacked,
  // 7 a command line that is not understood, 255 stopped.
  int exitCode = 0;
  std::string output;       // what 7-Zip would print (the listing of "l"), CR LF lines
  std::string archivePath;  // internal form; empty when the line named none
  std::string problem;      // why not everything was done; empty when it was
};

struct CommandOptions {
  std::string workingFolder;         // internal form; relative paths start here
  std::function<bool()> cancelled;   // true stops at once (what was written stays)
  // Asked before writing entries that expand far (Archive.h); none: they are refused.
  std::function<bool(const std::string& question)> askLargeExpansion;
};

// True when the word names 7-Zip's program ("7za", "7za.exe", "7z", "7z.exe" in any
// folder and letter case).
bool IsSevenZipProgram(const std::string& word);

// Carries out a 7-Zip command line (its first word the program).
CommandResult RunSevenZipCommand(const std::string& commandLine, const CommandOptions& options);

// True when a 7-Zip entry wildcard matches the entry name (both "\" or "/" separated).
bool MatchesEntry(const std::string& wildcard, const std::string& entryName, bool recursive);

// A program runner for the batch runner that carries out 7-Zip lines here (telling
// `heard` each one's result) and hands every other program line to process::Run, which
// lets window events run while it waits unless `letEventsRun` is false (a run in a job
// on a worker). `askLargeExpansion` answers an extraction's question about entries that
// expand far (none: they are refused).
batch::ProgramRunner ProgramRunnerWithArchives(std::function<void(const CommandResult&)> heard,
                                               std::function<bool()> cancelled, bool letEventsRun = true,
                                               std::function<bool(const std::string&)> askLargeExpansion = {});

}  // namespace archive
