#pragma once
// Independent pieces a job (work::RunJob) runs ahead on the shared pool while it goes on
// with its walk; the job takes their results in the order it added them. Unlike
// work::InOrder, which waits on the window's thread and lets its events run, this one
// is for the job's own thread: its waits are plain waits and it never touches the busy
// guard. The job's stop flag drops the pieces not yet begun, and a piece no pool thread
// has begun when the job waits for it runs on the job's thread.
//
//   work::JobAhead<Rows> ahead(out.Stop());
//   for (const std::string& f : files) {
//     ahead.Add([f] { return RowsOf(Decode(f)); });
//     while (ahead.Pending() > kAhead) Show(ahead.Next());
//   }
//   while (ahead.Pending() > 0) Show(ahead.Next());
//
// Built with `inPlace`, each piece runs at once on the adding thread (a piece that must
// ask the window, as a converter program run through Channel::Ask does, keeps its turn).
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Worker.h"

namespace work {

template <typename R>
class JobAhead {
 public:
  explicit JobAhead(const StopFlag& stop, bool inPlace = false) : stop_(stop), inPlace_(inPlace) {}
  ~JobAhead() {
    // The pieces still on the pool read the stop flag: wait for them before it goes,
    // running here those no pool thread has begun.
    for (Queued& q : pending_) {
      if (q.task) q.task->Begin();
      if (q.result.valid()) q.result.wait();
    }
  }
  JobAhead(const JobAhead&) = delete;
  JobAhead& operator=(const JobAhead&) = delete;

  // Queues `piece()` (returning R); on the pool, or run here when built `inPlace`.
  template <typename Piece>
  void Add(Piece piece) {
    auto promise = std::make_shared<std::promise<std::optional<R>>>();
    auto task = std::make_shared<Task>();
    pending_.push_back({promise->get_future(), task});
    task->run = [promise, piece = std::move(piece), &stop = stop_]() mutable {
      if (stop) {
        promise->set_value(std::nullopt);
        return;
      }
      try {
        promise->set_value(std::optional<R>(piece()));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    };
    if (inPlace_) task->Begin();
    else Pool::Shared().Post([task] { task->Begin(); });
  }

  // Queues a result already made, taken in its turn.
  void AddReady(R value) {
    std::promise<std::optional<R>> promise;
    pending_.push_back({promise.get_future(), nullptr});
    promise.set_value(std::move(value));
  }

  // Pieces added and not yet taken.
  std::size_t Pending() const { return pending_.size(); }

  // The oldest piece's result, waiting for it; empty when a stop dropped it. A failure
  // the piece threw is thrown here. Call only while Pending() > 0. While it waits, the
  // pieces no pool thread has begun yet (the pool busy, or the machine with other
  // programs) run here, oldest first, so the walk never goes slower than one piece
  // after the other.
  std::optional<R> Next() {
    Queued& front = pending_.front();
    for (Queued& q : pending_) {
      if (front.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) break;
      if (q.task) q.task->Begin();
    }
    std::future<std::optional<R>> result = std::move(front.result);
    pending_.pop_front();
    return result.get();
  }

 private:
  // A piece run once, by whichever thread begins it first.
  struct Task {
    std::atomic<bool> begun{false};
    std::function<void()> run;
    void Begin() {
      if (!begun.exchange(true)) run();
    }
  };
  struct Queued {
    std::future<std::optional<R>> result;
    std::shared_ptr<Task> task;
  };

  const StopFlag& stop_;
  bool inPlace_;
  std::deque<Queued> pending_;
};

}  // namespace work
