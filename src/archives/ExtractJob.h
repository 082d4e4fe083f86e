#pragma once
// The options of an extraction an archive window runs as a job
// (`work::RunJob<std::string>`): each entry is reported by name through the job's channel
// as it passes, Stop ends the extraction at once, and the questions are put to the user
// on the window's thread in the window's words ("<path> exists already" answered Cancel,
// a large expansion answered No, once Stop was pressed). The archive layer only asks.
#include <string>

#include "platform/archive/Archive.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Worker.h"

namespace archives {

inline archive::ExtractOptions OptionsForJob(work::Channel<std::string>& out) {
  archive::ExtractOptions options;
  options.askReplace = [&out](const std::string& path) {
    return out.Ask(
        [&] {
          return ui::MsgBox(paths::DisplayText(path) + " exists already.\r\nReplace it with the file from the archive?",
                            ui::vbYesToAllNoCancel + ui::vbQuestion, ui::kProgramTitle);
        },
        archive::kAnswerCancel);
  };
  options.askLargeExpansion = [&out](const std::string& question) {
    return out.Ask([&] { return ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, ui::kProgramTitle); },
                   ui::vbNo) == ui::vbYes;
  };
  options.progress = [&out](const archive::Entry& e) {
    out.Report(e.name);
    return !out.Stopped();
  };
  options.cancelled = [&out] { return out.Stopped(); };
  return options;
}

}  // namespace archives
