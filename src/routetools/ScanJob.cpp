#include "routetools/ScanJob.h"

#include <optional>
#include <utility>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/RuntimeError.h"

namespace scanjob {

void Link::Take(Step& step) {
  if (ended_) return;
  if (!step()) {
    ended_ = true;
    stop_ = true;
  }
}

void Link::Window(Step step) {
  if (out_) {
    out_->Report(std::move(step));
    return;
  }
  Take(step);
  if (afterStepInPlace_) afterStepInPlace_();
}

int Link::Ask(std::function<int()> question, int whenStopped) {
  if (Stopped()) return whenStopped;
  // Asked on the window's thread: a scan ended there, or the guard's Abort, since the
  // question was handed is seen before it is shown.
  auto asked = [this, question = std::move(question), whenStopped]() -> int {
    const ui::BusyScope* busy = ui::BusyScope::Current();
    if (ended_ || (busy && busy->AbortRequested())) {
      stop_ = true;
      return whenStopped;
    }
    return question();
  };
  if (!out_) return asked();
  return out_->Ask(std::move(asked), whenStopped);
}

bool Link::Stopped() {
  if (out_ && out_->Stopped()) stop_ = true;
  return stop_;
}

bool Link::Try(const char* module, const char* procedure, const std::function<void()>& work,
               std::initializer_list<int> passOver) {
  return RunStepWith(
      [&](const RuntimeError& e) {
        std::optional<std::string> named;
        if (procedure) named = procedure;
        Window([module = std::string(module), named, number = e.Number(), text = e.Description()] {
          ReportError(module, named ? *named : CurrentProcedureName, number, text);
          return true;
        });
      },
      work, passOver);
}

std::optional<converter::Result> Link::ToXml(const std::string& bin, const std::string& xml) {
  if (kind_ == converter::Kind::Native) return converter::ToXmlWith(kind_, bin, xml);
  std::optional<converter::Result> result;
  Ask(
      [&] {
        result = converter::ToXmlWith(kind_, bin, xml);
        return 1;
      },
      -1);
  return result;
}

bool InPlace(const std::function<void(Link&)>& walk) {
  Link link(nullptr, converter::CurrentKind());
  link.afterStepInPlace_ = [] { ui::LetEventsRunWhileBusy(); };  // events: each step taken in place; "&Abort" lands between
  walk(link);
  return !link.Ended();
}

bool Run(std::size_t files, const std::function<void(Link&)>& walk) {
  return files <= kShortWalk ? InPlace(walk) : Run(walk);
}

bool Run(const std::function<void(Link&)>& walk) {
  const converter::Kind kind = converter::CurrentKind();
  ui::BusyScope* busy = ui::BusyScope::Current();
  if (!busy) return InPlace(walk);
  Link link(nullptr, kind);
  // An Abort asked for before the scan began ends it before its first file.
  if (busy->AbortRequested()) link.stop_ = true;
  work::RunJob<Step>(
      *busy,
      [&](work::Channel<Step>& out) {
        link.out_ = &out;
        walk(link);
      },
      [&](std::vector<Step>& steps) {
        // A walk ahead of the window hands a backlog of steps at once: events run between
        // them at the guard's rate, so the window answers however long the backlog is.
        for (Step& step : steps) {  // events: each step fills the window's lists and rows; "&Abort" lands between
          link.Take(step);
          ui::LetEventsRunWhileBusy();
        }
      });
  return !link.Ended();
}

}  // namespace scanjob
