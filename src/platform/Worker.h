#pragma once
// Work that needs no widget (parsing a file into a tree, converting a file, walking a
// folder tree) runs on a worker thread while the user-interface thread waits under a
// busy guard, letting window events run: the window stays painted, the user's input is
// held back, and the scope's Abort (a Stop button calling busy.RequestAbort()) reaches
// the work as its stop flag. Four shapes:
//
// - work::Run: one job, one result.
//     ui::BusyScope busy;
//     std::vector<std::string> found = work::Run(busy, [&](const work::StopFlag& stop) {
//       std::vector<std::string> list;
//       for (...) { if (stop) break; list.push_back(...); }
//       return list;  // what it found so far, also after a stop
//     });
//
// - work::OffThread: the same under the open guard, or in place when none is open (a
//   test or a tool calling one step alone).
//
// - work::RunJob: a long command's file work. The job hands partial results over in
//   batches (the window shows them as they come, in the order reported), reports
//   progress, and asks the user through a callback that waits for the answer:
//     work::RunJob<Row>(busy,
//         [&](work::Channel<Row>& out) {
//           for (const File& f : files) {
//             if (out.Stopped()) break;
//             if (Broken(f) && out.Ask([&] { return ui::MsgBox(...); }) == ui::vbNo) break;
//             out.Report(RowOf(f));
//             out.Progress(percent);
//           }
//         },
//         [&](std::vector<Row>& rows) { for (Row& r : rows) grid->AddItem(r.text); });
//
// - work::RunJobOrLetGo: the same for a job whose end after a stop need not hold the
//   window: once stopped it runs on to its end alone (removing what it made half way)
//   and hands its result to a call on the window's thread; the program's end waits for
//   such jobs (work::WaitForJobsLeft).
//
// - work::InOrder: independent pieces (files to decode) handed to the shared pool of
//   worker threads, which runs several at once on the machine's cores; the results come
//   back on the caller's thread in the order the pieces were given. work::InPieces cuts
//   one pass over many items into a few such pieces.
//
// A job must not touch widgets or the program-wide shared values: it gets what it needs
// before it starts and hands its result back. A failure it throws is thrown again on the
// user-interface thread. A question's callback and the batch handler run on the
// user-interface thread, so they may show message boxes and fill widgets.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/BusyScope.h"

namespace work {

// Read by the job between its steps; set when the user asked the work to stop.
using StopFlag = std::atomic<bool>;

// How often the waiting user-interface thread lets window events run.
constexpr std::chrono::milliseconds kEventsEvery{15};

// Runs `job` on one of the job threads: long-lived threads, each running one job at a
// time. An idle one takes it; a new one is made only when every one is busy (a job
// started while another runs) and is kept afterwards, for on a busy machine a new
// thread waits longer for its first turn than a waiting one does when woken. What `job`
// returns (if anything) tells its end, once its thread counts as free again: a job
// started as soon as the last one is seen to end finds that thread waiting.
void StartJob(std::function<std::function<void()>()> job);
// The job threads made so far.
std::size_t JobThreadsMade();

// Starts `job()` on a job thread; its result, or its failure, comes through the future.
template <typename R, typename Job>
std::future<R> StartJobFor(Job job) {
  const auto promise = std::make_shared<std::promise<R>>();
  std::future<R> result = promise->get_future();
  StartJob([promise, job = std::move(job)]() mutable -> std::function<void()> {
    try {
      if constexpr (std::is_void_v<R>) {
        job();
        return [promise] { promise->set_value(); };
      } else {
        const auto value = std::make_shared<R>(job());
        return [promise, value] { promise->set_value(std::move(*value)); };
      }
    } catch (...) {
      return [promise, failure = std::current_exception()] { promise->set_exception(failure); };
    }
  });
  return result;
}

template <typename Job>
auto Run(ui::BusyScope& busy, Job&& job) -> std::invoke_result_t<Job&, const StopFlag&> {
  using R = std::invoke_result_t<Job&, const StopFlag&>;
  StopFlag stop{false};
  std::future<R> result = StartJobFor<R>([&job, &stop]() -> R { return job(stop); });
  while (result.wait_for(kEventsEvery) != std::future_status::ready) {
    busy.LetEventsRun();
    if (busy.AbortRequested()) stop = true;
  }
  return result.get();
}

// Runs `job(stop)` on a worker under the open busy guard, or in place when none is open.
// The job touches no widget and no shared value; what it returns is handed back.
template <typename Job>
auto OffThread(Job&& job) -> std::invoke_result_t<Job&, const StopFlag&> {
  if (ui::BusyScope* busy = ui::BusyScope::Current()) return Run(*busy, job);
  const StopFlag never{false};
  return job(never);
}

// ---- the shared pool ------------------------------------------------------------------

// Wakes threads waiting for work without waiting on them. A condition variable's signal
// may wait until the threads it woke before have run (the C library's bookkeeping), so
// on a loaded machine the window's thread, handing a piece to an idle worker, was held
// for a tenth of a second; here a post only counts a number up and wakes a waiter.
class Wakeup {
 public:
  // The count now: read before looking for work, so a post made after the look ends the
  // wait at once.
  unsigned Seen() const { return count_.load(); }
  // Waits until the count has moved on from `seen`.
  void WaitPast(unsigned seen);
  // Counts up and wakes up to `threads` waiting threads.
  void Wake(int threads);

 private:
  std::atomic<unsigned> count_{0};
  std::atomic<int> waiting_{0};
};

// A few long-lived worker threads (one per core, at most eight) that run independent
// tasks; made at first use and kept for the program's life, so no task pays for
// starting a thread.
class Pool {
 public:
  static Pool& Shared();
  // The number of threads.
  std::size_t Size() const { return threads_.size(); }
  // Queues a task; it runs on one of the threads.
  void Post(std::function<void()> task);
  ~Pool();

 private:
  explicit Pool(std::size_t threads);
  void Serve();
  std::mutex lock_;
  Wakeup ready_;
  std::deque<std::function<void()>> tasks_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

// Frees `values` on the shared pool while the caller goes on: storage of many small
// blocks (a large grid's cells, a large plan) whose freeing nothing need wait for.
template <typename... T>
void LetGoOnPool(T&&... values) {
  auto held = std::make_shared<std::tuple<std::decay_t<T>...>>(std::forward<T>(values)...);
  Pool::Shared().Post([held = std::move(held)]() mutable { held.reset(); });
}

// Independent pieces of work run on the shared pool, several at once; their results are
// taken on the caller's thread in the order the pieces were added. A piece that throws
// has its failure thrown again when its turn to be taken comes.
//
//   work::InOrder<std::string> decoded;
//   for (const std::string& f : files) {
//     decoded.Add([f](const work::StopFlag& stop) { return Decode(f); });
//     decoded.TakeReady([&](std::string&& xml) { Show(xml); });
//   }
//   decoded.TakeAll([&](std::string&& xml) { Show(xml); });
//
// Add waits (taking what is ready meanwhile is the caller's choice) while the pool
// already holds `window` pieces not yet taken, so memory stays bounded. A wait for a
// piece no pool thread has begun yet (the pool busy with others, or the machine with
// other programs) runs that piece on the caller's thread instead, so the pieces never go
// slower than one after the other. Under an open busy guard the waits let window events
// run, and the guard's Abort stops the pieces not yet begun (they are dropped and never
// taken).
// A pass whose every piece must run (a sort, a refill): the guard's Abort drops none.
struct WholePass {};
// Pieces that run on the pool alone: a wait never runs one on the caller's thread (the
// window's, which must stay free to answer the user while large files are read). Both
// together: every piece runs, on the pool alone.
struct PoolOnly {};

template <typename R>
class InOrder {
 public:
  explicit InOrder(std::size_t window = 0)
      : window_(window ? window : 4 * Pool::Shared().Size()), shared_(std::make_shared<Shared>()) {}
  InOrder(std::size_t window, WholePass) : InOrder(window) { seesAbort_ = false; }
  InOrder(std::size_t window, PoolOnly) : InOrder(window) { runsHere_ = false; }
  InOrder(std::size_t window, WholePass, PoolOnly) : InOrder(window, WholePass{}) { runsHere_ = false; }
  ~InOrder() { Drain(); }
  InOrder(const InOrder&) = delete;
  InOrder& operator=(const InOrder&) = delete;

  // Queues a piece; waits first while `window` pieces are not yet taken, handing the
  // ready ones to `take` meanwhile when given.
  template <typename Piece, typename Take>
  void Add(Piece&& piece, Take&& take) {
    while (Pending() >= window_) {
      if (!TakeReady(take)) WaitForNext();
    }
    Queue(std::forward<Piece>(piece));
  }
  template <typename Piece>
  void Add(Piece&& piece) {
    while (Pending() >= window_) WaitForNext();
    Queue(std::forward<Piece>(piece));
  }

  // Hands the results ready at the front, in order, to `take(R&&)`; true when it took any.
  template <typename Take>
  bool TakeReady(Take&& take) {
    NoteAbort();
    bool took = false;
    std::optional<R> value;
    while (TakeOne(value)) {
      took = true;
      if (value) take(std::move(*value));
      value.reset();
    }
    return took;
  }

  // The front result, waiting for it; empty when no piece is pending or the front one
  // was dropped by a stop.
  std::optional<R> Next() {
    NoteAbort();
    std::optional<R> next;
    while (Pending() > 0 && !next) {
      if (!TakeOne(next)) WaitForNext();
      else if (!next) return next;
    }
    return next;
  }

  // Takes every result, waiting for the pieces still running.
  template <typename Take>
  void TakeAll(Take&& take) {
    while (Pending() > 0) {
      if (!TakeReady(take)) WaitForNext();
    }
  }

  // Pieces added and not yet taken.
  std::size_t Pending() const {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->queue.size();
  }
  // Asks the pieces not yet begun to be dropped; the running ones see it as their stop flag.
  void Stop() { shared_->stop = true; }
  bool Stopped() const { return shared_->stop; }

 private:
  struct Slot {
    bool done = false;
    bool begun = false;  // a thread (the pool's or the caller's) runs it
    std::shared_ptr<std::function<void()>> run;  // runs the piece and fills the slot
    std::optional<R> value;
    std::exception_ptr failure;
  };
  struct Shared {
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Slot> queue;  // in the order added
    std::size_t firstIndex = 0;  // the index of queue.front() among all added
    bool draining = false;  // Drain waits for every piece still running
    StopFlag stop{false};
  };

  // Takes the front piece when it is done (its value stays empty when it was dropped);
  // false when it is not done yet. A failure of the piece is thrown here.
  bool TakeOne(std::optional<R>& value) {
    Slot slot;
    {
      const std::lock_guard<std::mutex> hold(shared_->lock);
      if (shared_->queue.empty() || !shared_->queue.front().done) return false;
      slot = std::move(shared_->queue.front());
      shared_->queue.pop_front();
      ++shared_->firstIndex;
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    value = std::move(slot.value);
    return true;
  }

  // The open guard's Abort, once asked for, stops the pieces not yet begun, however far
  // ahead the pool is.
  void NoteAbort() {
    if (AbortRequested(ui::BusyScope::Current())) shared_->stop = true;
  }
  bool AbortRequested(const ui::BusyScope* busy) const { return seesAbort_ && busy && busy->AbortRequested(); }

  template <typename Piece>
  void Queue(Piece&& piece) {
    NoteAbort();
    std::size_t index;
    auto run = std::make_shared<std::function<void()>>();
    {
      const std::lock_guard<std::mutex> hold(shared_->lock);
      shared_->queue.emplace_back();
      index = shared_->firstIndex + shared_->queue.size() - 1;
      shared_->queue.back().run = run;
    }
    *run = [shared = std::weak_ptr<Shared>(shared_), index, piece = std::forward<Piece>(piece)]() mutable {
      const std::shared_ptr<Shared> s = shared.lock();
      if (!s) return;
      std::optional<R> value;
      std::exception_ptr failure;
      if (!s->stop) {
        try {
          value.emplace(piece(static_cast<const StopFlag&>(s->stop)));
        } catch (...) {
          failure = std::current_exception();
        }
      }
      const std::lock_guard<std::mutex> hold(s->lock);
      // The slot's place: pieces are taken from the front, so it is `index` less those
      // taken so far.
      Slot& slot = s->queue[index - s->firstIndex];
      slot.value = std::move(value);
      slot.failure = std::move(failure);
      slot.done = true;
      // A taker waits for the front piece alone (a piece further on that ends first wakes
      // no one); a drain waits for every piece.
      if (index == s->firstIndex || s->draining) s->changed.notify_all();
    };
    Pool::Shared().Post([shared = shared_, index] {
      if (const std::shared_ptr<std::function<void()>> run = Begin(*shared, index)) (*run)();
    });
  }

  // The piece at `index`, when no thread has begun it yet (it is now begun); else none.
  static std::shared_ptr<std::function<void()>> Begin(Shared& shared, std::size_t index) {
    const std::lock_guard<std::mutex> hold(shared.lock);
    // Run by the caller and taken meanwhile: gone from the queue.
    if (index < shared.firstIndex || index - shared.firstIndex >= shared.queue.size()) return nullptr;
    Slot& slot = shared.queue[index - shared.firstIndex];
    if (slot.begun) return nullptr;
    slot.begun = true;
    return std::move(slot.run);
  }

  // Waits until the front piece is done, letting window events run under an open guard.
  // Meanwhile it runs here the first piece no pool thread has begun (the front one, or
  // one after it while a pool thread works on the front one).
  void WaitForNext() {
    ui::BusyScope* busy = ui::BusyScope::Current();
    std::unique_lock<std::mutex> hold(shared_->lock);
    while (!shared_->queue.empty() && !shared_->queue.front().done) {
      if (AbortRequested(busy)) shared_->stop = true;  // what is not begun is dropped
      const auto waiting = !runsHere_ ? shared_->queue.end()
                                      : std::find_if(shared_->queue.begin(), shared_->queue.end(),
                                                     [](const Slot& slot) { return !slot.begun; });
      if (waiting != shared_->queue.end()) {
        waiting->begun = true;
        const std::shared_ptr<std::function<void()>> run = std::move(waiting->run);
        hold.unlock();
        (*run)();
        if (busy) {
          busy->LetEventsRunEvery(kEventsEvery);
          if (AbortRequested(busy)) shared_->stop = true;
        }
        hold.lock();
        continue;
      }
      if (!busy) {
        shared_->changed.wait(hold);
        continue;
      }
      shared_->changed.wait_until(hold, busy->EventsDue(kEventsEvery));
      hold.unlock();
      busy->LetEventsRunEvery(kEventsEvery);
      if (AbortRequested(busy)) shared_->stop = true;
      hold.lock();
    }
  }

  // Waits for every piece still on the pool (they hold only the shared part); those not
  // begun yet are dropped here at once.
  void Drain() {
    shared_->stop = true;
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->draining = true;
    for (;;) {
      std::shared_ptr<std::function<void()>> run;
      bool allDone = true;
      for (Slot& slot : shared_->queue) {
        if (slot.done) continue;
        allDone = false;
        if (!slot.begun) {
          slot.begun = true;
          run = std::move(slot.run);
          break;
        }
      }
      if (allDone) return;
      if (!run) {
        shared_->changed.wait(hold);
        continue;
      }
      hold.unlock();
      (*run)();  // stopped: it only marks its slot done
      hold.lock();
    }
  }

  std::size_t window_;
  bool seesAbort_ = true;
  bool runsHere_ = true;
  std::shared_ptr<Shared> shared_;
};

// ---- jobs ------------------------------------------------------------------------------

// The job's side of a long command: partial results handed over in batches, progress,
// questions to the user, and the stop flag.
template <typename Item>
class Channel {
 public:
  // Items are handed over when this many are waiting, or when the oldest waiting one
  // is older than kEventsEvery.
  static constexpr std::size_t kBatch = 256;

  // True once the user asked the work to stop (Stop, Abort, or a failure on the
  // window's side); the job tests it between its steps and ends soon after.
  bool Stopped() const { return stop_; }
  const StopFlag& Stop() const { return stop_; }

  // A partial result, shown by the window in the order reported.
  void Report(Item item) {
    if (batch_.empty()) batchSince_ = std::chrono::steady_clock::now();
    batch_.push_back(std::move(item));
    if (batch_.size() >= kBatch || std::chrono::steady_clock::now() - batchSince_ >= kEventsEvery) Flush();
  }
  // How far the job is (0-100), passed to the guard's progress hook.
  void Progress(int percent) {
    progress_ = percent;
    if (!batch_.empty() && std::chrono::steady_clock::now() - batchSince_ >= kEventsEvery) Flush();
  }
  // Asks the user: `question` runs on the window's thread (it may show a message box)
  // after every result reported so far was shown, and its answer is returned here. After
  // a stop a question is not asked and `whenStopped` is returned.
  int Ask(std::function<int()> question, int whenStopped = 0) {
    Flush();
    std::unique_lock<std::mutex> hold(lock_);
    if (stop_) return whenStopped;
    whenStopped_ = whenStopped;
    question_ = std::move(question);
    answer_.reset();
    changed_.notify_all();
    answered_.wait(hold, [&] { return answer_.has_value(); });
    return *answer_;
  }

 private:
  template <typename I, typename Job, typename Take>
  friend auto RunJob(ui::BusyScope& busy, Job&& job, Take&& take)
      -> std::invoke_result_t<Job&, Channel<I>&>;
  template <typename I, typename Job, typename Take, typename Ended>
  friend auto RunJobOrLetGo(ui::BusyScope& busy, Job job, Take&& take, Ended ended)
      -> std::optional<std::invoke_result_t<Job&, Channel<I>&>>;

  // Serves the running job on the window's thread: hands each batch it reported to
  // `take` in order, answers its questions, passes its progress to the guard and lets
  // window events run every kEventsEvery; the guard's Abort stops the job. Returns true
  // once the job has ended; with `letGoOnStop`, false as soon as the guard's Abort has
  // stopped it (the job goes on to its end unserved). A failure of `take` or of a
  // question stops the job and is kept in `failure`; the job is then served to its end.
  template <typename Take>
  bool Serve(ui::BusyScope& busy, Take& take, std::exception_ptr& failure, bool letGoOnStop) {
    // An Abort asked for while `take` or a question lets events run reaches the job at
    // once, not only when that step is over.
    const ui::BusyScope::AbortHook toldAtOnce(busy, [this] { stop_ = true; });
    int shownProgress = -1;
    for (;;) {
      std::vector<Item> items;
      std::function<int()> question;
      bool done;
      {
        std::unique_lock<std::mutex> hold(lock_);
        // Until the next events run is due at the latest, however often results wake it.
        changed_.wait_until(hold, busy.EventsDue(kEventsEvery),
                            [&] { return !handed_.empty() || question_ || done_; });
        items.swap(handed_);
        question.swap(question_);
        done = done_;
      }
      if (!items.empty() && !failure) {
        try {
          take(items);
        } catch (...) {
          failure = std::current_exception();
          stop_ = true;
        }
      }
      if (question) {
        int answer = whenStopped_;
        if (!failure && !stop_) {
          try {
            answer = question();
          } catch (...) {
            failure = std::current_exception();
            stop_ = true;
          }
        }
        // A Stop pressed while the question was shown is seen before the job goes on.
        if (busy.AbortRequested()) stop_ = true;
        const std::lock_guard<std::mutex> hold(lock_);
        answer_ = answer;
        answered_.notify_all();
      }
      if (const int p = progress_; p != shownProgress && p >= 0) {
        shownProgress = p;
        busy.Progress(p);
      }
      if (done) return true;
      if (letGoOnStop && stop_ && !failure) return false;
      busy.LetEventsRunEvery(kEventsEvery);
      if (busy.AbortRequested()) stop_ = true;
    }
  }

  void Flush() {
    if (batch_.empty()) return;
    const std::lock_guard<std::mutex> hold(lock_);
    if (handed_.empty()) handed_.swap(batch_);
    else std::move(batch_.begin(), batch_.end(), std::back_inserter(handed_));
    batch_.clear();
    changed_.notify_all();
  }
  void Finish() {
    Flush();
    const std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    changed_.notify_all();
  }

  StopFlag stop_{false};
  std::atomic<int> progress_{-1};
  std::vector<Item> batch_;  // the job's own, not yet handed over
  std::chrono::steady_clock::time_point batchSince_{};
  std::mutex lock_;
  std::condition_variable changed_, answered_;
  std::vector<Item> handed_;  // handed over, not yet shown
  std::function<int()> question_;
  std::optional<int> answer_;
  int whenStopped_ = 0;
  bool done_ = false;
};

// Runs `job(channel)` on a worker under `busy`; on this (the window's) thread hands each
// batch the job reported to `take(std::vector<Item>&)` in order, answers its questions,
// passes its progress to the guard and lets window events run every kEventsEvery. The
// guard's Abort stops the job; the items it reported before it ended are still taken.
// The job's result is returned; a failure of the job, of `take` or of a question is
// thrown here once the job has ended.
template <typename Item, typename Job, typename Take>
auto RunJob(ui::BusyScope& busy, Job&& job, Take&& take) -> std::invoke_result_t<Job&, Channel<Item>&> {
  using R = std::invoke_result_t<Job&, Channel<Item>&>;
  Channel<Item> channel;
  std::future<R> result = StartJobFor<R>([&job, &channel]() -> R {
    struct Finished {
      Channel<Item>& c;
      ~Finished() { c.Finish(); }
    } finished{channel};
    return job(channel);
  });
  std::exception_ptr failure;
  channel.Serve(busy, take, failure, false);
  if (failure) {
    result.wait();
    std::rethrow_exception(failure);
  }
  return result.get();
}

// ---- jobs let go after a stop ------------------------------------------------------------

// The jobs a window let go of after a stop (RunJobOrLetGo), running on to their end on
// their own threads. The program's end waits for them, so what such a job still does
// (removing what it made half way) is never cut off.
namespace jobsleft {
// One more job let go of; called before it can end.
void LetGo();
// A job let go of has ended; `call` (if any) runs on the user-interface thread once no
// busy guard is open (the job's closing message), or not at all when the program is
// ending.
void Ended(std::function<void()> call);
}  // namespace jobsleft
// The jobs let go of and not yet ended.
std::size_t JobsLeft();
// Waits until every job let go of has ended, letting window events run, and makes the
// calls they left (a command, a test or a tool that needs their end).
void FinishJobsLeft();
// Waits until every job let go of has ended; the calls they leave are dropped (the
// program ends).
void WaitForJobsLeft();

// As RunJob, for a job whose end after a stop need not hold the window: once the guard's
// Abort has stopped it, the window's thread waits no longer and nothing is returned; the
// job runs on to its end (what it does after its stop, such as removing what it made),
// its questions answered `whenStopped` and its later items dropped, and then
// `ended(result)` runs on the user-interface thread once no busy guard is open, where
// `result()` gives the job's result or throws its failure. A job that ends before a stop
// is seen returns its result here, as RunJob does; `ended` is then never called. The job
// is kept by value: it must own what it uses (it may outlive the caller's frame).
template <typename Item, typename Job, typename Take, typename Ended>
auto RunJobOrLetGo(ui::BusyScope& busy, Job job, Take&& take, Ended ended)
    -> std::optional<std::invoke_result_t<Job&, Channel<Item>&>> {
  using R = std::invoke_result_t<Job&, Channel<Item>&>;
  struct Running {
    Running(Job j, Ended e) : job(std::move(j)), ended(std::move(e)) {}
    Channel<Item> channel;
    Job job;
    Ended ended;
    std::mutex lock;
    std::condition_variable finishedChanged;
    bool finished = false, letGo = false;
    std::optional<R> value;
    std::exception_ptr failure;
    R Result() {
      if (failure) std::rethrow_exception(failure);
      return std::move(*value);
    }
  };
  const auto running = std::make_shared<Running>(std::move(job), std::move(ended));
  StartJob([running]() -> std::function<void()> {
    try {
      running->value.emplace(running->job(running->channel));
    } catch (...) {
      running->failure = std::current_exception();
    }
    running->channel.Finish();
    return [running] {
      std::unique_lock<std::mutex> hold(running->lock);
      running->finished = true;
      running->finishedChanged.notify_all();
      if (!running->letGo) return;
      hold.unlock();
      jobsleft::Ended([running] { running->ended([running]() -> R { return running->Result(); }); });
    };
  });
  std::exception_ptr failure;
  const bool jobEnded = running->channel.Serve(busy, take, failure, true);
  {
    std::unique_lock<std::mutex> hold(running->lock);
    if (!jobEnded && !running->finished) {
      running->letGo = true;
      jobsleft::LetGo();
      return std::nullopt;
    }
    running->finishedChanged.wait(hold, [&] { return running->finished; });
  }
  if (failure) std::rethrow_exception(failure);
  return running->Result();
}

// The items of one piece of a pass: a pass of fewer is short, run in place.
constexpr std::size_t kPerPiece = 16384;

// One pass over `count` items cut into a few ranges that run on the shared pool at once
// (a list of a hundred thousand rows read while the caller waits, window events running
// under an open guard). `part(begin, end)` must only read what others read too and write
// what is its own; the results come back in the order of the ranges. A pass is never cut
// short: the guard's Abort drops none of its pieces. A short pass runs in one piece on
// the caller's thread at once, with no handoff and no event run (on a busy machine a
// pool thread may wait longer for its turn than the piece takes).
template <typename Part>
auto InPieces(std::size_t count, const Part& part) {
  using R = std::invoke_result_t<const Part&, std::size_t, std::size_t>;
  const std::size_t pieces = std::clamp<std::size_t>(count / kPerPiece, 1, Pool::Shared().Size());
  std::vector<R> results;
  results.reserve(pieces);
  if (pieces == 1) {
    results.push_back(part(0, count));
    return results;
  }
  InOrder<R> running(pieces, WholePass{});
  for (std::size_t p = 0; p < pieces; ++p) {
    const std::size_t begin = count * p / pieces, end = count * (p + 1) / pieces;
    running.Add([&part, begin, end](const StopFlag&) { return part(begin, end); });
  }
  running.TakeAll([&](R&& result) { results.push_back(std::move(result)); });
  return results;
}

}  // namespace work
