#pragma once
// The packagers' copy batches: the batch file is written (and left in place, a record of
// what was run), and its lines run one by one through the batch runner on a worker while
// the window stays painted. There is no console window here, so the lines that fail are
// gathered with what they wrote and shown in the report window.
#include <string>
#include <vector>

#include "platform/BusyScope.h"

namespace packaging {

struct CopyRun {
  bool written = false;              // the batch file could be written
  bool stopped = false;              // Abort ended the run between lines
  std::vector<std::string> failed;   // each failing line with what it wrote
};

// Writes `text` to `batchFile` (replacing it) and runs its lines in the batch file's
// folder, on a worker under `busy`; xcopy's questions are asked on the window's thread.
// The lines may change files only below `changeable` (the package, the work folder).
// One interpreter runs the whole list (batch::RunCommandLines), each line's result told
// apart; the route packager makes several lists' lines ahead on the pool (work::InOrder)
// and takes them in order.
// The copies are flushed to the disk before it returns (a flush that failed is among the
// failed lines); with `flushNow` false they wait for the caller's FlushCopies, under a
// fileops::SyncBatch the caller holds over several runs, so a command of several lists
// flushes its copies once.
CopyRun RunCopyBatch(ui::BusyScope& busy, const std::string& batchFile, const std::string& text,
                     const std::vector<std::string>& changeable, bool flushNow = true);

// Flushes the copies the runs under the caller's fileops::SyncBatch made, on a worker
// under `busy`: a run whose failed lines name each flush that failed.
CopyRun FlushCopies(ui::BusyScope& busy);

// Shows the failing lines of `run` in the report window (modal, over the packager),
// under `heading`; nothing when none failed. A batch file that could not be written is
// said in a message box.
void ShowFailedLines(const CopyRun& run, const std::string& batchFile);

// Tells that a packager's copies were stopped (a close of its window): the package at
// `packagePath` holds what was copied so far, and nothing more is offered.
void TellStopped(const std::string& packagePath);

// The packagers' last question: `saved` (such as "Your Assets are now saved in ") with the
// package's path, then whether to zip it; Yes shows the zip window modal on `packageName`.
void OfferZip(const std::string& saved, const std::string& packagePath, const std::string& packageName);

}  // namespace packaging
