/*
 * Writes a batch text to disk, runs its lines on a worker and gathers the failures, then tells the
 * user the outcome. RunCopyBatch and FlushCopies both return a CopyRun, which ShowFailedLines
 * turns into a message box or a report. The worker's job fills that CopyRun by reference, so the
 * code relies on RunJob returning after the job has ended. With `flushNow` false, RunCopyBatch
 * leaves its copies unflushed and FlushCopies has to follow.
 */
#include "packaging/PackageBatch.h"

#include <QTextEdit>

#include "foundation/frmReport.h"
#include "packaging/PackageText.h"
#include "packaging/frmNewZip.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FileOpsSync.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Worker.h"

namespace packaging {

CopyRun RunCopyBatch(ui::BusyScope& busy, const std::string& batchFile, const std::string& text,
                     const std::vector<std::string>& changeable, bool flushNow) {
  CopyRun run;
  try {
    // The file is written before any line runs. When that fails, the run returns with `written`
    // still false and no failed lines, and ShowFailedLines then says that nothing was copied.
    fileops::ReplaceFileBytes(paths::ToNative(batchFile), text);
    run.written = true;
  } catch (const RuntimeError&) {
    return run;
  }
  const std::string folder = paths::FolderOf(batchFile);
  // The lines come from `text`, not from the file read back. Blank ones are dropped here, so the
  // index `i` below counts the remaining lines, not the file's.
  const std::vector<std::string> lines = TextLines(text, false);
  work::RunJob<int>(
      busy,
      [&](work::Channel<int>& channel) {
        batch::Options options;
        options.workingFolder = folder;
        options.changeableFolders = changeable;
        options.showUnsupported = false;
        options.ask = [&channel](const std::string& prompt, int style) {
          return channel.Ask([prompt, style] { return ui::MsgBox(prompt, style, ui::kProgramTitle); }, ui::vbNo);
        };
        options.stopped = [&channel] { return channel.Stopped(); };
        // One interpreter for the whole list: a route's assets are tens of thousands of
        // lines, each of which would otherwise read the environment and resolve the
        // changeable folders again.
        size_t ran = 0;
        batch::RunCommandLines(lines, options, [&](size_t i, const batch::Result& result) {
          ran = i + 1;
          if (result.stopped) run.stopped = true;
          // A line with an unsupported command counts as failed even when its exit code is 0, as
          // otherwise a copy that was not made would go untold.
          if (result.exitCode != 0 || !result.unsupported.empty()) {
            std::string told = lines[i] + "\r\n" + result.output;
            for (const std::string& u : result.unsupported) told += "not run: " + u + "\r\n";
            run.failed.push_back(told);
          }
        });
        // Catches a run that ended early without a result marked stopped: if the last result of 5
        // lines is for index 2, `ran` is 3 and the run counts as stopped. The flush below still
        // follows, so the copies made before the stop are flushed too.
        if (ran < lines.size()) run.stopped = true;
        // The copies reach the disk together before the run is told: a flush that failed
        // names its file.
        if (!flushNow) return 0;
        if (const std::vector<fileops::FlushFailure> failed = fileops::FlushNoted(); !failed.empty())
          run.failed.push_back(fileops::FlushFailureLines(failed));
        return 0;
      },
      [](std::vector<int>&) {});
  return run;
}

CopyRun FlushCopies(ui::BusyScope& busy) {
  CopyRun run;
  // No batch file is written here, but ShowFailedLines would take false for an unwritten one and
  // return before showing the flush failures.
  run.written = true;
  work::RunJob<int>(
      busy,
      [&](work::Channel<int>&) {
        if (const std::vector<fileops::FlushFailure> failed = fileops::FlushNoted(); !failed.empty())
          run.failed.push_back(fileops::FlushFailureLines(failed));
        return 0;
      },
      [](std::vector<int>&) {});
  return run;
}

void ShowFailedLines(const CopyRun& run, const std::string& batchFile) {
  if (!run.written) {
    ui::MsgBox("The copy batch file could not be written:\r\n" + paths::DisplayText(batchFile) +
                   "\r\nNothing has been copied.",
               ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // A run that was stopped without a failed line shows nothing here either, so its stop has to be
  // told separately, as TellStopped does.
  if (run.failed.empty()) return;
  std::string text = "These lines of " + batchFile + " did not complete:\r\n";
  for (const std::string& f : run.failed) text += "\r\n" + f;
  if (run.stopped) text += "\r\nStopped: the lines after these were not run.\r\n";
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(text);
  ui::ShowModal<frmReport>();
}

void TellStopped(const std::string& packagePath) {
  ui::MsgBox("Stopped: the package " + paths::DisplayText(packagePath) + " holds what was copied so far.",
             ui::vbOKOnly + ui::vbInformation, ui::kProgramTitle);
}

void OfferZip(const std::string& saved, const std::string& packagePath, const std::string& packageName) {
  const int answer = ui::MsgBox(saved + paths::DisplayText(packagePath) +
                                    "\r\nDo you wish them to be automatically zipped up ready for distribution?",
                                ui::vbYesNo + ui::vbInformation, ui::kProgramTitle);
  if (answer == ui::vbYes) ui::ShowModal<frmNewZip>(frmNewZip::Request{packageName});
}

}  // namespace packaging
