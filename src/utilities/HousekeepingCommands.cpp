#include "utilities/HousekeepingCommands.h"

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DlgFolder.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"
#include "utilities/WorkBatch.h"

namespace housekeeping {

namespace {

const char* const kBatchFile = "do_read.bat";

// Clears the read-only mark below `folder`, which must be there and fit a batch line (an
// empty or unfit value would name the drive's root, or another folder than meant).
void ClearReadOnly(const std::string& folder) {
  const std::optional<std::string> line = folder.empty() ? std::nullopt : ReadWriteLine(folder);
  if (!line || !paths::InternalPath(folder).IsFolder()) {
    ui::MsgBox("The folder\r\n" + paths::DisplayText(folder) +
                   "\r\nis not there, or its name cannot be written into a batch file. Nothing was changed.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const workbatch::Run run =
      workbatch::WriteAndRun(kReadWriteWorkFolder, kBatchFile, {*line}, {folder}, "the read/write change");
  if (!run.written) return;  // the user was told why
  if (run.Clean()) ui::MsgBox("All files are now Read/Write", ui::vbExclamation, ui::kProgramTitle);
  else ui::MsgBox("The read/write change did not complete:\r\n" + run.Report(), ui::vbExclamation, ui::kProgramTitle);
}

}  // namespace

std::optional<std::string> ReadWriteLine(const std::string& folder) {
  const std::optional<std::string> quoted = batch::QuotedPath(folder + "\\*.*");
  if (!quoted) return std::nullopt;
  return "ATTRIB -R " + *quoted + " /s /d";
}

std::optional<std::string> RegisterLines(const std::string& programFolder) {
  const std::optional<std::string> quoted = batch::QuotedPath(programFolder + "\\SuperPicture2.ocx");
  if (!quoted) return std::nullopt;
  return "regsvr32.exe " + *quoted + "\r\nPause";
}

void mnuReadWrite_Click() {
  const ProcedureScope procedure("mnuReadWrite_Click");
  ClearReadOnly(SimulatorPath);
}

void mnuSelRW_Click() {
  const ProcedureScope procedure("mnuSelRW_Click");
  // Only a folder confirmed in this opening of the picker: a closed picker answers none.
  const std::string chosen = ui::ShowModalFor<DlgFolder>(
      DlgFolder::Request{.kind = DlgFolder::kReadWrite, .simulatorFolder = SimulatorPath}).folder;
  if (chosen.empty()) return;
  ClearReadOnly(chosen);
}

void mnuSP_Click() {
  const std::optional<std::string> lines = RegisterLines(paths::ProgramFolder());
  if (!lines) return;
  // Nothing registers a control here: the runner reports the regsvr32 line as not run.
  const workbatch::Run run = workbatch::WriteAndRun(kReadWriteWorkFolder, kBatchFile, {*lines}, {}, "the registration");
  if (!run.result.unsupported.empty())
    ui::MsgBox(batch::UnsupportedMessage(run.result), ui::vbExclamation, ui::kProgramTitle);
}

void mnuKelvash_Click() {
  // The program's path in quotes, as one word however many blanks it holds.
  if (KelvashPath.empty() || KelvashPath.find('"') != std::string::npos) return;
  process::Run("\"" + KelvashPath + "\"", {.workingFolder = paths::ProgramFolder(),
                                           .letEventsRun = true,
                                           .timeLimitMs = 0,
                                           .endOnCancel = false,
                                           .waitingFor = "Kelvash"});
}

}  // namespace housekeeping
