#pragma once
// A walk over many files (deleting the files or folders of selected rows, running a
// program per row) as a job. The window reads its rows first; each file's work then
// runs off the window's thread, as a job under the open busy guard, and every file's
// outcome comes back to the window's thread in the rows' order, where the window counts
// it, reports its failure and shows what it must:
//
//   walkjob::Run<bool>(rows.size(),
//       [&](std::size_t i, const work::StopFlag&) { return Remove(rows[i]); },   // off the window's thread
//       [&](std::size_t i, bool& removed, const RuntimeError* failure) {          // on it, in order
//         if (failure) ReportError(kModule, "Command6_Click", failure->Number(), failure->Description());
//         return true;                                                            // false ends the walk
//       });
//
// The guard's Abort (Stop, or a close of the window) ends the walk before its next file:
// the file under way is finished, the files after it are left as they are. A short walk
// (kShortWalk files or fewer), or one with no guard open (a tool or a test calling it
// alone), runs in place, window events let run between its files at the guard's rate:
// on a busy machine a handoff to another thread can take longer than such a walk.
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/BusyScope.h"
#include "platform/RuntimeError.h"
#include "platform/Worker.h"

namespace walkjob {

inline constexpr std::size_t kShortWalk = 16;

template <typename Outcome>
struct Done {
  std::size_t index = 0;
  Outcome outcome{};
  std::optional<RuntimeError> failure;  // what the file's work threw
};

// Runs `each(i, stop)` for i = 0 .. count - 1 (off the window's thread in a long walk;
// it touches no widget and no shared value) and hands each result to
// `take(i, outcome, failure)` on the window's thread in the order of i; `failure` is the
// RuntimeError `each` threw (the outcome then its default), else null. `take` returns
// false to end the walk: the job stops before its next file and the results after it
// are dropped. `after(i, stop)`, when set, runs where `each` ran once file i is done,
// also when it failed (a window's hook that lets a test hold the walk). Returns the
// number of files taken. A walk whose every file costs more than a handoff (a program
// run per file) passes `shortWalk` 0: under a guard it is always a job.
using After = std::function<void(std::size_t file, const std::atomic<bool>& stop)>;
template <typename Outcome, typename Each, typename Take>
std::size_t Run(std::size_t count, Each&& each, Take&& take, const After& after = {},
                std::size_t shortWalk = kShortWalk) {
  std::atomic<bool> ended{false};
  auto one = [&each, &after](std::size_t i, const work::StopFlag& stop) {
    Done<Outcome> done;
    done.index = i;
    try {
      done.outcome = each(i, stop);
    } catch (const RuntimeError& e) {
      done.failure = e;
    }
    if (after) after(i, stop);
    return done;
  };
  std::size_t taken = 0;
  auto hand = [&](Done<Outcome>& done) {
    if (ended) return;
    ++taken;
    if (!take(done.index, done.outcome, done.failure ? &*done.failure : nullptr)) ended = true;
  };
  ui::BusyScope* busy = ui::BusyScope::Current();
  if (!busy || count <= shortWalk) {
    const work::StopFlag never{false};
    for (std::size_t i = 0; i < count && !ended; ++i) {
      if (busy && busy->AbortRequested()) break;
      Done<Outcome> done = one(i, never);
      hand(done);
      if (busy) busy->LetEventsRunEvery();
    }
    return taken;
  }
  if (busy->AbortRequested()) return 0;  // an Abort asked for before the walk ends it before its first file
  work::RunJob<Done<Outcome>>(
      *busy,
      [&](work::Channel<Done<Outcome>>& out) {
        for (std::size_t i = 0; i < count && !out.Stopped() && !ended; ++i) {
          out.Report(one(i, out.Stop()));
        }
      },
      [&](std::vector<Done<Outcome>>& handed) {
        for (Done<Outcome>& done : handed) hand(done);
      });
  return taken;
}

}  // namespace walkjob
