#pragma once
// The batch files of the main window's housekeeping commands (backups, read-only
// clearing, control registration): written into the command's own work folder below
// TempFiles and run there by the batch runner, while a small window names the line that
// runs and offers Cancel, which ends the run between lines (and between the files of a
// long copy), keeping what was done; closing that window is its Cancel. The main window
// keeps its input held meanwhile.
#include <functional>
#include <string>
#include <vector>

#include "platform/batch/BatchRunner.h"

namespace workbatch {

struct Run {
  bool written = false;   // the batch file was written (else nothing ran)
  batch::Result result;   // what the runner reports
  struct Line {
    std::string text;
    int errorLevel = 0;
  };
  std::vector<Line> lines;  // each line of the file that ran, with its ERRORLEVEL
  // It ran to its end, no line refused, and no line failed: `failed` judges a line by
  // its ERRORLEVEL (without one, any level but 0 is a failure).
  bool Clean(const std::function<bool(const Line&)>& failed = {}) const;
  // What the user is shown of a run that was not clean: the runner's output and the
  // lines it did not run.
  std::string Report() const;
};

// Writes `lines` (joined by CR LF, ending with one) as `fileName` in the work folder
// `owner` and runs it there; the run may change files only below `changeable`.
// `waitingFor` names the work in the progress window ("the backup"). Lines the runner
// cannot run are left to the caller to tell (Run::Report).
Run WriteAndRun(const char* owner, const char* fileName, const std::vector<std::string>& lines,
                const std::vector<std::string>& changeable, const std::string& waitingFor);

// The progress window's object name (tests find it and press its Cancel).
inline constexpr const char* kProgressWindow = "batchProgress";

}  // namespace workbatch
