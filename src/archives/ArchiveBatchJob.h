#pragma once
// The archive windows' batch runs as jobs: a batch file (or one line) runs through the
// batch runner on a worker, its 7-Zip lines carried out there through the archive layer,
// while the window's thread answers the runner's questions in message boxes and hears
// each 7-Zip line's result.
#include <functional>
#include <string>
#include <vector>

#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/archive/SevenZipCommand.h"

namespace archives {

struct BatchJob {
  std::string workingFolder;                   // internal form
  std::vector<std::string> changeableFolders;  // empty: the working folder alone
  // The guard's Abort ends the run between its lines (false: the run goes to its end).
  bool stopBetweenLines = true;
  // ... and a 7-Zip line after its current entry (false: an archive begun is done whole).
  bool stopInsideArchive = false;
};

// The job's side of a batch run inside a job already running on a worker: each 7-Zip
// line's result is handed to `heard` (on the job's thread), a question runs through `ask`
// (which asks it on the window's thread and returns its answer), and `stopped` tells the
// run to end as BatchJob says.
struct JobSide {
  std::function<void(const archive::CommandResult&)> heard;
  std::function<int(std::function<int()> question)> ask;
  std::function<bool()> stopped;
};

// Runs `run` here, on the job's thread, as RunBatchJob runs it on its worker.
batch::Result RunBatchHere(const BatchJob& how, const std::function<batch::Result(const batch::Options&)>& run,
                           const JobSide& side);

// Runs `run` (given the options it is to use: a batch file's run or one line's) as a job
// on a worker under `busy`; `heard` takes each 7-Zip line's result on the window's thread,
// in order. The run's result is returned once the job has ended.
batch::Result RunBatchJob(ui::BusyScope& busy, const BatchJob& how,
                          const std::function<batch::Result(const batch::Options&)>& run,
                          const std::function<void(const archive::CommandResult&)>& heard);

}  // namespace archives
