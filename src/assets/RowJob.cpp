/*
 * Carries a row's file work on a worker and sends what needs the window through TryOnWindow, which
 * waits for the answer. Reports and messages go by OnWindow, which queues refused steps in later_
 * for RunLater; conversions are dropped instead and return a preset problem.
 */
#include "assets/RowJob.h"

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

namespace assets {

bool RowJob::TryOnWindow(const std::function<void()>& step) {
  if (!out_) {
    step();
    return true;
  }
  // The step answers 1 and the fallback is 0, so a result of 1 proves it ran.
  return out_->Ask(
             [&] {
               step();
               return 1;
             },
             0) == 1;
}

void RowJob::OnWindow(const std::function<void()>& step) {
  if (!TryOnWindow(step)) later_.push_back(step);
}

void RowJob::RunLater() {
  std::vector<std::function<void()>> later;
  // Swapping first keeps the walked vector unchanged if a step queues another.
  later.swap(later_);
  for (const std::function<void()>& step : later) step();
}

void RowJob::Tell(const std::string& text, int icon) {
  OnWindow([text, icon] { ui::MsgBox(text, ui::vbOKOnly + icon); });
}

bool RowJob::Step(const std::string& module, const std::function<void()>& step) {
  return RunStepWith([&](const RuntimeError& e) { Report(module, e); }, step);
}

void RowJob::Report(const std::string& module, const RuntimeError& failure, const char* procedure) {
  // Captured by value, since the step may run after Report returns; procedure stays a bare
  // pointer, so its text must live until then.
  OnWindow([module, failure, procedure] {
    ReportError(module, procedure ? std::string(procedure) : CurrentProcedureName, failure.Number(),
                failure.Description());
  });
}

elementtext::FailureSink RowJob::FailuresOf(const std::string& module, const char* procedure) {
  // The sink holds this, so it must not outlive the job.
  return [this, module, procedure](const RuntimeError& e) { Report(module, e, procedure); };
}

converter::Result RowJob::ToXmlText(const std::string& file, const std::string& workXml, std::string& xml) {
  if (kind == converter::Kind::Native) return converter::ToXmlText(kind, file, workXml, xml);
  converter::Result result;
  result.problem = "The command was stopped.";
  // Capturing by reference works because TryOnWindow never queues the step.
  TryOnWindow([&] { result = converter::ToXmlText(kind, file, workXml, xml); });
  return result;
}

converter::Result RowJob::ToBinFromText(const std::string& xml, const std::string& workXml, const std::string& bin) {
  if (kind == converter::Kind::Native) return converter::ToBinFromText(kind, xml, workXml, bin);
  converter::Result result;
  result.problem = "The command was stopped.";
  TryOnWindow([&] { result = converter::ToBinFromText(kind, xml, workXml, bin); });
  return result;
}

}  // namespace assets
