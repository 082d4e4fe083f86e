// Work off the user-interface thread: the window's events run while it works, an Abort
// stops it and keeps what it found, and its failure comes back to the caller; a job's
// partial results arrive in order and its questions wait for the answer; pieces on the
// pool come back in the order given.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Worker.h"

using namespace std::chrono_literals;

TEST(Worker, TheWindowsEventsRunWhileTheWorkRuns) {
  ui::BusyScope busy;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id ranOn;
  const int answer = work::Run(busy, [&](const work::StopFlag&) {
    ranOn = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 42;
  });
  EXPECT_EQ(answer, 42);
  EXPECT_NE(ranOn, ui);
  EXPECT_GE(ticks, 5) << "the timer did not fire while the work ran";
}

TEST(Worker, AnAbortStopsTheWorkAndKeepsWhatItFound) {
  ui::BusyScope busy;
  // The user presses Stop a moment after the work started.
  QTimer::singleShot(60, [&] { busy.RequestAbort(); });
  const std::vector<int> found = work::Run(busy, [](const work::StopFlag& stop) {
    std::vector<int> list;
    for (int i = 0; i < 100000 && !stop; ++i) {
      list.push_back(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return list;
  });
  EXPECT_FALSE(found.empty());
  EXPECT_LT(found.size(), 100000u) << "the work ran to its end despite the Abort";
  for (size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i], static_cast<int>(i));
}

TEST(Worker, AFailureOfTheWorkIsThrownToTheCaller) {
  ui::BusyScope busy;
  EXPECT_THROW(work::Run(busy, [](const work::StopFlag&) -> int { throw std::runtime_error("broken file"); }),
               std::runtime_error);
}

TEST(Worker, OffThreadRunsOnAWorkerUnderAGuardAndInPlaceWithout) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  const std::thread::id window = std::this_thread::get_id();
  std::thread::id ranOn;
  int result = 0;
  {
    ui::BusyScope busy;
    result = work::OffThread([&](const work::StopFlag&) {
      ranOn = std::this_thread::get_id();
      std::this_thread::sleep_for(120ms);
      return 42;
    });
  }
  EXPECT_EQ(result, 42);
  EXPECT_NE(ranOn, window);
  EXPECT_GE(ticks, 3) << "the window's timer ran while the job worked";
  // With no guard open the same job runs in place, and nothing else runs meanwhile.
  ticks = 0;
  result = work::OffThread([&](const work::StopFlag&) {
    ranOn = std::this_thread::get_id();
    std::this_thread::sleep_for(30ms);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(ranOn, window);
  EXPECT_EQ(ticks, 0);
}

TEST(Worker, OffThreadPassesTheAbortToTheJob) {
  QTimer abort;
  abort.setSingleShot(true);
  int found = 0;
  {
    ui::BusyScope busy;
    QObject::connect(&abort, &QTimer::timeout, [&busy] { busy.RequestAbort(); });
    abort.start(30);
    found = work::OffThread([](const work::StopFlag& stop) {
      int steps = 0;
      for (; steps < 1000 && !stop; ++steps) std::this_thread::sleep_for(2ms);
      return steps;
    });
  }
  EXPECT_GT(found, 0);
  EXPECT_LT(found, 1000) << "the walk ended at the Abort";
}

// Partial results reach the window in batches while the job still runs, every one in
// the order reported; progress reaches the guard's hook.
TEST(Worker, AJobsResultsArriveInOrderWhileItRuns) {
  std::vector<int> percents;
  ui::BusyScope busy({.progress = [&](int p) { percents.push_back(p); }});
  std::vector<int> shown;
  int batches = 0, shownBeforeTheEnd = -1;
  std::atomic<bool> ending{false};
  std::atomic<int> taken{0};
  const std::thread::id window = std::this_thread::get_id();
  const int total = work::RunJob<int>(
      busy,
      [&](work::Channel<int>& out) {
        EXPECT_NE(std::this_thread::get_id(), window);
        for (int i = 0; i < 2000; ++i) {
          out.Report(i);
          if (i % 100 == 0) out.Progress(i / 20);
          if (i % 500 == 0) std::this_thread::sleep_for(20ms);
          // Half way, the job gives the window's thread as long as a loaded machine may
          // need to take what was reported; a job whose results only reach the window at
          // its end never sees them taken and runs on after the wait.
          if (i == 1000)
            for (auto until = std::chrono::steady_clock::now() + 60s; taken == 0 && std::chrono::steady_clock::now() < until;)
              std::this_thread::sleep_for(1ms);
        }
        ending = true;
        return 2000;
      },
      [&](std::vector<int>& items) {
        EXPECT_EQ(std::this_thread::get_id(), window);
        ++batches;
        ++taken;
        if (!ending && shownBeforeTheEnd < 0) shownBeforeTheEnd = static_cast<int>(shown.size() + items.size());
        shown.insert(shown.end(), items.begin(), items.end());
      });
  EXPECT_EQ(total, 2000);
  ASSERT_EQ(shown.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(shown[i], i);
  EXPECT_GT(batches, 1) << "the results came in one piece at the end";
  EXPECT_GT(shownBeforeTheEnd, 0) << "nothing was shown while the job ran";
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

// A question is asked on the window's thread after the results before it were shown;
// the job waits for the answer and goes on with it. A No ends the job.
TEST(Worker, AJobAsksTheUserAndWaitsForTheAnswer) {
  ui::BusyScope busy;
  ui::Script script;
  script.Answer(ui::vbYes, "file 3 is damaged").Answer(ui::vbNo, "file 6 is damaged");
  std::vector<std::string> shown;
  const std::thread::id window = std::this_thread::get_id();
  const int processed = work::RunJob<std::string>(
      busy,
      [&](work::Channel<std::string>& out) {
        int n = 0;
        for (int i = 1; i <= 9; ++i, ++n) {
          if (i % 3 == 0) {
            const int answer = out.Ask([&, i] {
              EXPECT_EQ(std::this_thread::get_id(), window);
              EXPECT_EQ(shown.size(), static_cast<size_t>(i - 1)) << "a question came before the rows above it";
              return ui::MsgBox("file " + std::to_string(i) + " is damaged: go on?", ui::vbYesNo);
            });
            if (answer == ui::vbNo) break;
          }
          out.Report("file " + std::to_string(i));
        }
        return n;
      },
      [&](std::vector<std::string>& items) { shown.insert(shown.end(), items.begin(), items.end()); });
  EXPECT_EQ(processed, 5);
  EXPECT_EQ(shown, (std::vector<std::string>{"file 1", "file 2", "file 3", "file 4", "file 5"}));
  EXPECT_EQ(script.Remaining(), 0u);
}

// Stop answers at once: the job sees it at its next step, what it reported is kept,
// and no question is asked after it.
TEST(Worker, AStopEndsAJobWithinAStepAndKeepsItsResults) {
  ui::BusyScope busy;
  std::vector<int> shown;
  // Stop is pressed once some results are shown; the step the job was at then, and the
  // one at which it saw the stop.
  std::atomic<int> step{-1};
  std::atomic<int> seenAt{-1};
  int pressedAt = -1;
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (shown.size() < 10) return;
    press.stop();
    pressedAt = step.load();
    busy.RequestAbort();
  });
  press.start(5);
  const int asked = work::RunJob<int>(
      busy,
      [&](work::Channel<int>& out) {
        for (int i = 0; i < 100000; ++i) {
          step.store(i);
          if (out.Stopped()) {
            seenAt = i;
            return out.Ask([] { return 1; }, -1);
          }
          out.Report(i);
          std::this_thread::sleep_for(1ms);
        }
        return 0;
      },
      [&](std::vector<int>& items) { shown.insert(shown.end(), items.begin(), items.end()); });
  EXPECT_EQ(asked, -1) << "a question was asked after the stop";
  ASSERT_GE(seenAt.load(), 0) << "the job never saw the stop";
  EXPECT_LE(seenAt.load(), pressedAt + 1) << "the job went on past the step after the stop";
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), 100000u);
  for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], static_cast<int>(i));
}

// A Stop pressed (or a window closed) while the window's thread is still inside a step
// of its own, here the handling of a batch, reaches the job at once: the job does not
// go on working until that step is over.
TEST(Worker, AnAbortAskedForInsideTheWindowsStepReachesTheJobBeforeTheStepEnds) {
  for (const bool runJobOrLetGo : {false, true}) {
    SCOPED_TRACE(runJobOrLetGo ? "RunJobOrLetGo" : "RunJob");
    ui::BusyScope busy;
    const auto stopSeen = std::make_shared<std::atomic<bool>>(false);
    bool seenWithinTheStep = false, asked = false;
    auto job = [stopSeen](work::Channel<int>& out) {
      while (!out.Stopped()) {
        out.Report(0);
        std::this_thread::sleep_for(1ms);
      }
      *stopSeen = true;
      return 0;
    };
    auto take = [&](std::vector<int>&) {
      if (asked) return;
      asked = true;
      busy.RequestAbort();  // as a Stop button does from an events run inside the step
      const auto until = std::chrono::steady_clock::now() + 60s;  // ends only a stop never seen
      while (!*stopSeen && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
      seenWithinTheStep = *stopSeen;
    };
    if (runJobOrLetGo)
      work::RunJobOrLetGo<int>(busy, job, take, [](auto) {});
    else
      work::RunJob<int>(busy, job, take);
    work::FinishJobsLeft();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(seenWithinTheStep) << "the job went on until the window's step was over";
  }
}

// A failure of the job or of the window's side comes back to the caller once the job
// has ended.
TEST(Worker, AFailureOfAJobOrOfItsBatchHandlerIsThrownToTheCaller) {
  ui::BusyScope busy;
  EXPECT_THROW(work::RunJob<int>(
                   busy,
                   [](work::Channel<int>& out) {
                     out.Report(1);
                     throw std::runtime_error("broken");
                   },
                   [](std::vector<int>&) {}),
               std::runtime_error);
  std::atomic<bool> ended{false};
  EXPECT_THROW(work::RunJob<int>(
                   busy,
                   [&](work::Channel<int>& out) {
                     for (int i = 0; i < 100000 && !out.Stopped(); ++i) {
                       out.Report(i);
                       std::this_thread::sleep_for(100us);
                     }
                     ended = true;
                   },
                   [](std::vector<int>&) { throw std::runtime_error("grid full"); }),
               std::runtime_error);
  EXPECT_TRUE(ended) << "the job still ran when the failure was thrown";
}

// Pieces on the pool run at once on several threads and come back in the order given,
// whatever order they end in; a failing piece throws when its turn comes.
TEST(Worker, PiecesOnThePoolComeBackInTheOrderGiven) {
  ASSERT_GE(work::Pool::Shared().Size(), 2u);
  std::atomic<int> running{0}, most{0};
  std::vector<int> taken;
  {
    work::InOrder<int> pieces(8);
    auto take = [&](int&& v) { taken.push_back(v); };
    for (int i = 0; i < 64; ++i) {
      pieces.Add(
          [i, &running, &most](const work::StopFlag&) {
            const int now = ++running;
            int seen = most;
            while (now > seen && !most.compare_exchange_weak(seen, now)) {}
            std::this_thread::sleep_for(std::chrono::microseconds((64 - i) % 7 * 300));
            --running;
            return i * i;
          },
          take);
      EXPECT_LE(pieces.Pending(), 8u);
    }
    pieces.TakeAll(take);
  }
  ASSERT_EQ(taken.size(), 64u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(taken[i], i * i);
  EXPECT_GE(most.load(), 2) << "the pieces ran one at a time";

  work::InOrder<int> failing;
  failing.Add([](const work::StopFlag&) { return 1; });
  failing.Add([](const work::StopFlag&) -> int { throw std::runtime_error("damaged"); });
  failing.Add([](const work::StopFlag&) { return 3; });
  std::vector<int> got;
  EXPECT_THROW(failing.TakeAll([&](int&& v) { got.push_back(v); }), std::runtime_error);
  EXPECT_EQ(got, std::vector<int>{1});
}

namespace {

// Every thread of the shared pool waits until released, so pieces added meanwhile are
// begun by no pool thread; the gate outlives the holder.
class PoolHeld {
 public:
  PoolHeld() : gate_(std::make_shared<Gate>()) {
    for (std::size_t t = 0; t < work::Pool::Shared().Size(); ++t)
      work::Pool::Shared().Post([gate = gate_] {
        ++gate->blocked;
        {
          std::unique_lock<std::mutex> hold(gate->lock);
          gate->changed.wait(hold, [&] { return gate->released; });
        }
        ++gate->done;
      });
    while (gate_->blocked < work::Pool::Shared().Size()) std::this_thread::sleep_for(1ms);
  }
  ~PoolHeld() {
    Release();
    WaitUntilFree();
  }
  void Release() {
    const std::lock_guard<std::mutex> hold(gate_->lock);
    gate_->released = true;
    gate_->changed.notify_all();
  }
  // Waits until every pool thread is free again.
  void WaitUntilFree() const {
    while (gate_->done < work::Pool::Shared().Size()) std::this_thread::sleep_for(1ms);
  }

 private:
  struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    std::atomic<std::size_t> blocked{0}, done{0};
  };
  std::shared_ptr<Gate> gate_;
};

}  // namespace

// While every pool thread is taken by other work, the caller runs the pieces it waits for
// itself (they never wait for a free thread), and once the guard's Abort is asked for the
// pieces not yet begun are dropped, by the pool and by the caller alike.
TEST(Worker, PiecesNoPoolThreadBeganRunOnTheCallerUnlessAborted) {
  struct Case {
    const char* what;
    bool abort;
    std::vector<int> taken;
    int ran;
  };
  const Case cases[] = {{"the pool busy: the caller runs them", false, {0, 10, 20}, 3},
                        {"aborted: none runs", true, {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PoolHeld held;
    std::atomic<int> ran{0};
    std::vector<std::thread::id> ranOn;
    std::vector<int> taken;
    {
      ui::BusyScope busy;
      work::InOrder<int> pieces(3);
      for (int i = 0; i < 3; ++i)
        pieces.Add([i, &ran, &ranOn](const work::StopFlag&) {
          ++ran;
          ranOn.push_back(std::this_thread::get_id());  // only the caller can be running them
          return i * 10;
        });
      if (c.abort) busy.RequestAbort();
      while (std::optional<int> v = pieces.Next()) taken.push_back(*v);
      held.Release();
    }
    // The pool's threads are free again before the next case.
    held.WaitUntilFree();
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(ran.load(), c.ran);
    for (const std::thread::id id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

// Pieces that run on the pool alone wait for a pool thread however busy the pool is:
// the caller's thread (the window's) only lets its events run meanwhile.
TEST(Worker, PoolOnlyPiecesNeverRunOnTheCallerWhileItWaits) {
  PoolHeld held;
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex ranLock;
  std::vector<std::thread::id> ranOn;
  std::vector<int> taken;
  int eventsRun = 0;
  {
    ui::BusyScope busy;
    // Released from an event, which runs only while the caller waits.
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] {
      ++eventsRun;
      held.Release();
    });
    release.start(30);
    work::InOrder<int> pieces(3, work::PoolOnly{});
    for (int i = 0; i < 3; ++i)
      pieces.Add([i, &ranLock, &ranOn](const work::StopFlag&) {
        const std::lock_guard<std::mutex> hold(ranLock);
        ranOn.push_back(std::this_thread::get_id());
        return i * 10;
      });
    pieces.TakeAll([&taken](int v) { taken.push_back(v); });
  }
  held.WaitUntilFree();
  EXPECT_EQ(eventsRun, 1);
  EXPECT_EQ(taken, (std::vector<int>{0, 10, 20}));
  ASSERT_EQ(ranOn.size(), 3u);
  for (const std::thread::id id : ranOn) EXPECT_NE(id, caller);
}

// A pass in pieces is never cut short: the guard's Abort (asked for before the pass or
// while it lets events run) drops none of its ranges, for its caller needs every one (a
// sort, a refill). A short pass runs in one piece on the caller's thread, at once.
TEST(Worker, APassInPiecesCoversEveryItemWhateverTheAbortAndAShortOneRunsInPlace) {
  struct Case {
    const char* what;
    std::size_t count;
    bool abort;
    bool inPlace;
  };
  const Case cases[] = {{"short", 100, false, true},
                        {"short, aborted", work::kPerPiece - 1, true, true},
                        {"long", 4 * work::kPerPiece + 3, false, false},
                        {"long, aborted", 4 * work::kPerPiece + 3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::BusyScope busy;
    if (c.abort) busy.RequestAbort();
    std::mutex lock;
    std::vector<std::thread::id> ranOn;
    const std::vector<std::pair<std::size_t, std::size_t>> ranges =
        work::InPieces(c.count, [&](std::size_t begin, std::size_t end) {
          const std::lock_guard<std::mutex> hold(lock);
          ranOn.push_back(std::this_thread::get_id());
          return std::make_pair(begin, end);
        });
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().first, 0u);
    EXPECT_EQ(ranges.back().second, c.count);
    for (std::size_t i = 1; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].first, ranges[i - 1].second);
    if (c.inPlace) {
      EXPECT_EQ(ranges.size(), 1u);
      EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    } else {
      EXPECT_GT(ranges.size(), 1u);
    }
  }
}

// A job the window may let go of: one that ends before any stop hands its result back
// as RunJob does; once the guard's Abort has stopped one, the window waits no longer and
// the job runs on to its end unserved (its questions answered as after any stop), then
// hands its result, or its failure, to `ended` on the window's thread, once. Until then
// it is counted among the jobs left, which the program's end waits for.
TEST(Worker, AStoppedJobIsLetGoAndHandsItsEndBackLater) {
  struct Case {
    const char* what;
    bool stop;
    bool fails;
  };
  const Case cases[] = {{"ends before a stop", false, false},
                        {"stopped, then ends on its own", true, false},
                        {"stopped, then fails", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Gate {
      std::mutex lock;
      std::condition_variable changed;
      bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    const auto askedAfterStop = std::make_shared<std::atomic<int>>(0);
    int endedCalls = 0, endedWith = 0;
    bool endedFailed = false;
    std::vector<int> shown;
    std::optional<int> returned;
    {
      ui::BusyScope busy;
      if (c.stop) busy.RequestAbort();
      returned = work::RunJobOrLetGo<int>(
          busy,
          [gate, askedAfterStop, c](work::Channel<int>& out) {
            out.Report(1);
            if (!c.stop) return 5;
            while (!out.Stopped()) std::this_thread::sleep_for(1ms);
            // What it does after its stop waits until the window has let go of it.
            std::unique_lock<std::mutex> hold(gate->lock);
            gate->changed.wait(hold, [&] { return gate->open; });
            *askedAfterStop = out.Ask([] { return 1; }, -1);
            if (c.fails) throw std::runtime_error("could not remove");
            return 42;
          },
          [&](std::vector<int>& items) { shown.insert(shown.end(), items.begin(), items.end()); },
          [&](const auto& result) {
            ++endedCalls;
            try {
              endedWith = result();
            } catch (const std::runtime_error&) {
              endedFailed = true;
            }
          });
    }
    if (!c.stop) {
      EXPECT_EQ(returned, std::optional<int>(5));
      EXPECT_EQ(shown, std::vector<int>{1});
      EXPECT_EQ(work::JobsLeft(), 0u);
      work::FinishJobsLeft();
      EXPECT_EQ(endedCalls, 0);
      continue;
    }
    EXPECT_EQ(returned, std::nullopt);
    EXPECT_EQ(work::JobsLeft(), 1u);
    EXPECT_EQ(endedCalls, 0);
    {
      const std::lock_guard<std::mutex> hold(gate->lock);
      gate->open = true;
    }
    gate->changed.notify_all();
    work::FinishJobsLeft();
    EXPECT_EQ(work::JobsLeft(), 0u);
    EXPECT_EQ(endedCalls, 1);
    EXPECT_EQ(*askedAfterStop, -1) << "a question was asked after the stop";
    EXPECT_EQ(endedFailed, c.fails);
    EXPECT_EQ(endedWith, c.fails ? 0 : 42);
  }
}

// Jobs run on kept threads: one after another they start no new thread (the last one's
// thread counts as free before its end is seen), and a job started while another waits
// for the window gets a thread of its own.
// The wake-up the pool's and the job threads wait on: a wake made between a look at the
// count and the wait ends the wait at once (none is lost), a waiting thread is freed by a
// wake from another, and a wake of all frees every waiting thread.
TEST(Worker, AWakeUpIsNeverLostAndFreesTheThreadsWaiting) {
  work::Wakeup wakeup;
  const auto freedWithin = [](std::future<void>& waiter) {
    return waiter.wait_for(5s) == std::future_status::ready;
  };
  {
    const unsigned seen = wakeup.Seen();
    wakeup.Wake(1);  // nobody waits yet
    std::future<void> waiter = std::async(std::launch::async, [&] { wakeup.WaitPast(seen); });
    EXPECT_TRUE(freedWithin(waiter)) << "a wake made before the wait was lost";
    if (waiter.wait_for(0s) != std::future_status::ready) wakeup.Wake(1);
  }
  {
    const unsigned seen = wakeup.Seen();
    std::atomic<bool> freed{false};
    std::future<void> waiter = std::async(std::launch::async, [&] {
      wakeup.WaitPast(seen);
      freed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(freed) << "a wait ended with no wake";
    wakeup.Wake(1);
    EXPECT_TRUE(freedWithin(waiter));
  }
  {
    const unsigned seen = wakeup.Seen();
    std::vector<std::future<void>> waiters;
    for (int i = 0; i < 4; ++i) waiters.push_back(std::async(std::launch::async, [&] { wakeup.WaitPast(seen); }));
    std::this_thread::sleep_for(50ms);
    wakeup.Wake(INT_MAX);
    for (std::future<void>& waiter : waiters) EXPECT_TRUE(freedWithin(waiter));
  }
}

TEST(Worker, JobsRunOnKeptThreadsAndAJobInAJobGetsAnotherOne) {
  ui::BusyScope busy;
  const auto runOne = [&busy] { return work::Run(busy, [](const work::StopFlag&) { return 1; }); };
  runOne();
  const std::size_t made = work::JobThreadsMade();
  int sum = 0;
  for (int i = 0; i < 20; ++i) {
    sum += runOne();
    sum += work::RunJob<int>(
        busy, [](work::Channel<int>& out) { return out.Stopped() ? 0 : 1; }, [](std::vector<int>&) {});
  }
  EXPECT_EQ(sum, 40);
  EXPECT_EQ(work::JobThreadsMade(), made) << "a job made a thread of its own";

  std::thread::id outer, inner;
  const int answer = work::RunJob<int>(
      busy,
      [&](work::Channel<int>& out) {
        outer = std::this_thread::get_id();
        return out.Ask([&] {
          return work::Run(busy, [&](const work::StopFlag&) {
            inner = std::this_thread::get_id();
            return 7;
          });
        });
      },
      [](std::vector<int>&) {});
  EXPECT_EQ(answer, 7);
  EXPECT_NE(inner, outer);
  EXPECT_NE(inner, std::this_thread::get_id());
}
