#pragma once
// The route scans' file work as a job. A scan reads what it needs from the window and the
// shared values first, then runs its walk (reading tiles and blueprints, converting,
// testing files, writing and deleting work files) as a job on a worker under the open
// busy guard. What the walk finds reaches the window as steps, run on the window's
// thread in the order handed (a tile's progress and its hooks, result rows, recorded
// paths, report lines); a message box or a converter program, which shows its wait
// window, is a question the walk waits for. With no guard open (a tool or a test calling
// one scan alone) the walk runs in place and each step at once.
//
//   scanjob::Run([&](scanjob::Link& link) {
//     for (const std::string& tile : tiles) {
//       link.Window([=] { Progress(tile); return !ScanAborted; });  // false ends the scan
//       if (link.Stopped()) return;
//       std::vector<std::string> rows = Look(tile);
//       link.Window([rows] { for (const auto& r : rows) AddRow(r); return true; });
//     }
//   });
//
// The walk touches no widget and no shared value, reports no failure itself (`Try` hands
// it to the window, which reports it under the procedure named, or under the scan's
// own) and opens no procedure scope.
#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "foundation/Converter.h"
#include "platform/Worker.h"

namespace scanjob {

// A step run on the window's thread; false ends the scan: the steps handed after it are
// dropped and the walk stops at its next test of Stopped().
using Step = std::function<bool()>;

class Link {
 public:
  // Hands `step` to the window's thread (run at once when the walk runs in place).
  void Window(Step step);
  // Runs `question` on the window's thread after every step handed before it and returns
  // its answer; `whenStopped` when the scan has ended or the guard's Abort was asked for
  // (the question is then not asked, and the walk is stopped).
  int Ask(std::function<int()> question, int whenStopped = 0);
  // True once the walk should end: the guard's Abort, or a step that ended the scan.
  bool Stopped();
  // The flag a look-ahead on the pool reads (work::JobAhead).
  const work::StopFlag& Stop() const { return stop_; }
  // True when a step ended the scan.
  bool Ended() const { return ended_; }

  // Runs `work`; a failure it throws is reported on the window's thread under `module`
  // and `procedure` (nullptr: the procedure current there) unless its number is in
  // `passOver`. True when `work` ran to its end.
  bool Try(const char* module, const char* procedure, const std::function<void()>& work,
           std::initializer_list<int> passOver = {});
  // The converter's XML of `bin` at `xml`: in the walk with the built-in codec, on the
  // window's thread with a converter program. Empty when the walk was stopped first.
  std::optional<converter::Result> ToXml(const std::string& bin, const std::string& xml);
  // The converter the scan uses, read as it started.
  converter::Kind Kind() const { return kind_; }

 private:
  friend bool Run(const std::function<void(Link&)>& walk);
  friend bool InPlace(const std::function<void(Link&)>& walk);
  Link(work::Channel<Step>* out, converter::Kind kind) : out_(out), kind_(kind) {}
  // Runs a step on the window's thread in its turn.
  void Take(Step& step);
  // What a walk run in place does after each step it takes (the window's events).
  std::function<void()> afterStepInPlace_;

  work::Channel<Step>* out_;  // none: the walk runs in place
  converter::Kind kind_;
  work::StopFlag stop_{false};
  std::atomic<bool> ended_{false};
};

// Runs `walk` as a job under the open busy guard, or in place when none is open; false
// when a step ended the scan. A failure the walk throws is thrown here once the steps it
// handed first have run.
bool Run(const std::function<void(Link&)>& walk);

// A walk of at most this many files is short: under the guard it runs in place, each
// step at once and window events let run between them at the guard's rate, as a handoff
// to a new thread on a busy machine can take longer than the walk.
inline constexpr std::size_t kShortWalk = 16;
// Runs a walk over `files` files: in place when it is short, else as Run above.
bool Run(std::size_t files, const std::function<void(Link&)>& walk);

}  // namespace scanjob
