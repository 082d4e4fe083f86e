#pragma once
// A stock row's file work run as a job in the row's turn, for a command whose rows each
// ask the user before their files are written (the clones' naming dialog): the window's
// thread shows the dialog, then waits here, painting, while a worker copies, edits,
// converts and puts the row's files in place. What needs the window on the way (an error
// report, a message, a converter program with its wait window) runs there through the
// job's Ask, in its place among the row's steps. A report or message the job could not
// hand over once the window's guard was aborted runs there as soon as the job has ended,
// so none is lost; a converter program is then not run (the row says why).
//
//   const bool copied = assets::RowJob::Run(kind, [&](assets::RowJob& job) {
//     job.Step(kModule, [&] { MakeTheFolder(); });   // reported on the window's thread
//     if (!CopyTheFiles()) job.Tell("...", ui::vbExclamation);
//     return job.ToBinFromText(xml, workXml, workBin);
//   });
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "platform/BusyScope.h"
#include "platform/RuntimeError.h"
#include "platform/Worker.h"

namespace assets {

class RowJob {
 public:
  // Runs `job(RowJob&)` as a job under the open busy guard and returns what it returns (in
  // place when no guard is open: a step called alone). A failure it throws is thrown here.
  template <typename Job>
  static auto Run(converter::Kind kind, Job&& job) -> std::invoke_result_t<Job&, RowJob&> {
    RowJob row(kind);
    ui::BusyScope* busy = ui::BusyScope::Current();
    if (!busy) return job(row);
    using R = std::invoke_result_t<Job&, RowJob&>;
    struct Later {
      RowJob& row;
      ~Later() { row.RunLater(); }
    } later{row};
    return work::RunJob<int>(
        *busy,
        [&](work::Channel<int>& out) -> R {
          row.out_ = &out;
          return job(row);
        },
        [](std::vector<int>&) {});
  }

  // Runs `step` on the window's thread and waits for it; after a stop it runs there once
  // the job has ended.
  void OnWindow(const std::function<void()>& step);
  // Runs `step` on the window's thread and waits for it; false, without running it, once
  // the command was stopped.
  bool TryOnWindow(const std::function<void()>& step);
  // A message box (OK only, with `icon`) on the window's thread.
  void Tell(const std::string& text, int icon);
  // Runs a file step here; a failure is reported on the window's thread under `module`
  // and the current procedure, as RunStep reports it, and the work goes on. True when the
  // step ran to its end.
  bool Step(const std::string& module, const std::function<void()>& step);
  // Reports `failure` on the window's thread under `module` and `procedure` (none: the
  // current procedure).
  void Report(const std::string& module, const RuntimeError& failure, const char* procedure = nullptr);
  // A sink for the element writers that reports each failure so.
  elementtext::FailureSink FailuresOf(const std::string& module, const char* procedure);
  // The converter: the built-in codec here, a converter program on the window's thread.
  converter::Result ToXmlText(const std::string& file, const std::string& workXml, std::string& xml);
  converter::Result ToBinFromText(const std::string& xml, const std::string& workXml, const std::string& bin);

  const converter::Kind kind;  // read on the window's thread before the job

 private:
  explicit RowJob(converter::Kind kind) : kind(kind) {}
  void RunLater();
  work::Channel<int>* out_ = nullptr;  // none: the work runs on the window's thread
  std::vector<std::function<void()>> later_;
};

}  // namespace assets
