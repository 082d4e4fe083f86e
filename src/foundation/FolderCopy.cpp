/*
 * Copies a folder tree by writing a one-line xcopy batch file into the work folder and running it
 * there. The line is built first, so a path that cannot be quoted ends the run before anything is
 * written or started. Each failure returns false with its text in `problem`.
 */
#include "foundation/FolderCopy.h"

#include <optional>

#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"

namespace foldercopy {

std::string XcopyLine(const std::string& source, const std::string& target, const std::string& call) {
  if (source.empty() || target.empty()) return {};
  // The wildcard joins the path before quoting, so path and pattern are quoted as one argument.
  const std::optional<std::string> from = batch::QuotedPath(source + "\\*.*");
  const std::optional<std::string> to = batch::QuotedPath(target + "\\*.*");
  if (!from || !to) return {};
  return call + " " + *from + " " + *to + " /s /y\r\n";
}

std::string NotCompleted(const std::string& source, const std::string& target) {
  return "The copy of\r\n" + paths::DisplayText(source) + "\r\ninto\r\n" + paths::DisplayText(target) +
         "\r\ndid not complete.";
}

bool Run(const std::string& source, const std::string& target, const std::string& workFolder, std::string& problem,
         const How& how) {
  const std::string line = XcopyLine(source, target, how.call);
  if (line.empty()) {
    // Quoting the source alone again finds which path to name: when that works, the target is the
    // one shown.
    problem = "The folder name cannot be copied safely (it holds a quote or a line break):\r\n" +
              paths::DisplayText(batch::QuotedPath(source) ? target : source);
    return false;
  }
  const std::string batchFile = paths::Join(workFolder, "do_clone.bat");
  bool written = false;
  // The text is only told; `written` alone decides below whether the copy goes on.
  if (const std::string why = WriteTextFileProblem(batchFile, line, written); !why.empty()) {
    if (how.tell) how.tell(why);
    else ui::MsgBox(why, ui::vbExclamation);
  }
  if (!written) {
    problem = "The copy batch file could not be written:\r\n" + paths::DisplayText(batchFile);
    return false;
  }
  const process::RunResult run = process::Run("do_clone.bat", {.workingFolder = workFolder,
                                                               .letEventsRun = how.letEventsRun,
                                                               .cancelled = how.stopped,
                                                               .changeableFolders = {workFolder, target}});
  // A cancelled run counts as incomplete even with exit code 0. Files already copied are not
  // removed here.
  if (!run.started || run.exitCode != 0 || run.cancelled) {
    problem = NotCompleted(source, target);
    return false;
  }
  return true;
}

}  // namespace foldercopy
