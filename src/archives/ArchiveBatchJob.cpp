/*
 * Runs a batch with its questions, stop signal and archive results routed through three callbacks.
 * RunBatchHere builds the runner's options from them on the thread it is called on; RunBatchJob
 * starts a worker job and calls it there with callbacks that go through the job's channel.
 */
#include "archives/ArchiveBatchJob.h"

#include "platform/Dialogs.h"
#include "platform/Worker.h"

namespace archives {

batch::Result RunBatchHere(const BatchJob& how, const std::function<batch::Result(const batch::Options&)>& run,
                           const JobSide& side) {
  batch::Options options;
  options.workingFolder = how.workingFolder;
  options.changeableFolders = how.changeableFolders;
  options.showUnsupported = false;
  // The callbacks hold `side` by reference, which is enough as long as `run` keeps no copy of the
  // options after it returns.
  options.ask = [&side](const std::string& prompt, int style) {
    return side.ask([&] { return ui::MsgBox(prompt, style, ui::kProgramTitle); });
  };
  // Without this the options keep their default for `stopped`, and the run is not told of an abort
  // between lines.
  if (how.stopBetweenLines) options.stopped = side.stopped;
  // A program line other than 7-Zip's waits here without running window events.
  options.runProgram = archive::ProgramRunnerWithArchives(
      side.heard, how.stopInsideArchive ? side.stopped : std::function<bool()>(), false,
      [&side](const std::string& question) {
        // Any answer other than Yes counts as a refusal.
        return side.ask([&] { return ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion, ui::kProgramTitle); }) ==
               ui::vbYes;
      });
  return run(options);
}

batch::Result RunBatchJob(ui::BusyScope& busy, const BatchJob& how,
                          const std::function<batch::Result(const batch::Options&)>& run,
                          const std::function<void(const archive::CommandResult&)>& heard) {
  return work::RunJob<archive::CommandResult>(
      busy,
      [&](work::Channel<archive::CommandResult>& out) {
        return RunBatchHere(how, run,
                            {.heard = [&out](const archive::CommandResult& r) { out.Report(r); },
                             .ask = [&out](std::function<int()> question) { return out.Ask(std::move(question)); },
                             .stopped = [&out] { return out.Stopped(); }});
      },
      [&](std::vector<archive::CommandResult>& results) {
        // Results arrive in groups; each group is passed on in the order it holds.
        for (const archive::CommandResult& r : results) heard(r);
      });
}

}  // namespace archives
