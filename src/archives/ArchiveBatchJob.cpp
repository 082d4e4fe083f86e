#include "archives/ArchiveBatchJob.h"

#include "platform/Dialogs.h"
#include "platform/Worker.h"

namespace archives {

batch::Result RunBatchJob(ui::BusyScope& busy, const BatchJob& how,
                          const std::function<batch::Result(const batch::Options&)>& run,
                          const std::function<void(const archive::CommandResult&)>& heard) {
  return work::RunJob<archive::CommandResult>(
      busy,
      [&](work::Channel<archive::CommandResult>& out) {
        batch::Options options;
        options.workingFolder = how.workingFolder;
        options.changeableFolders = how.changeableFolders;
        options.showUnsupported = false;
        options.ask = [&out](const std::string& prompt, int style) {
          return out.Ask([&] { return ui::MsgBox(prompt, style, ui::kProgramTitle); });
        };
        const auto stopped = [&out] { return out.Stopped(); };
        if (how.stopBetweenLines) options.stopped = stopped;
        // A program line other than 7-Zip's waits here without running window events.
        options.runProgram = archive::ProgramRunnerWithArchives(
            [&out](const archive::CommandResult& r) { out.Report(r); },
            how.stopInsideArchive ? std::function<bool()>(stopped) : std::function<bool()>(), false,
            [&out](const std::string& question) {
              return out.Ask([&] {
                       return ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion, ui::kProgramTitle);
                     }) == ui::vbYes;
            });
        return run(options);
      },
      [&](std::vector<archive::CommandResult>& results) {
        for (const archive::CommandResult& r : results) heard(r);
      });
}

}  // namespace archives
