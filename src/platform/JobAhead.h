#pragma once
// Independent pieces a job (work::RunJob) runs ahead on the shared pool while it goes on
// with its walk; the job takes their results in the order it added them. Unlike
// work::InOrder, which waits on the window's thread and lets its events run, this one
// is for the job's own thread: its waits are plain waits and it never touches the busy
// guard. The job's stop flag drops the pieces not yet begun.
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
#include <deque>
#include <exception>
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
    // The pieces still on the pool read the stop flag: wait for them before it goes.
    for (std::future<std::optional<R>>& f : pending_)
      if (f.valid()) f.wait();
  }
  JobAhead(const JobAhead&) = delete;
  JobAhead& operator=(const JobAhead&) = delete;

  // Queues `piece()` (returning R); on the pool, or run here when built `inPlace`.
  template <typename Piece>
  void Add(Piece piece) {
    auto promise = std::make_shared<std::promise<std::optional<R>>>();
    pending_.push_back(promise->get_future());
    auto run = [promise, piece = std::move(piece), &stop = stop_]() mutable {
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
    if (inPlace_) run();
    else Pool::Shared().Post(std::move(run));
  }

  // Queues a result already made, taken in its turn.
  void AddReady(R value) {
    std::promise<std::optional<R>> promise;
    pending_.push_back(promise.get_future());
    promise.set_value(std::move(value));
  }

  // Pieces added and not yet taken.
  std::size_t Pending() const { return pending_.size(); }

  // The oldest piece's result, waiting for it; empty when a stop dropped it. A failure
  // the piece threw is thrown here. Call only while Pending() > 0.
  std::optional<R> Next() {
    std::future<std::optional<R>> front = std::move(pending_.front());
    pending_.pop_front();
    return front.get();
  }

 private:
  const StopFlag& stop_;
  bool inPlace_;
  std::deque<std::future<std::optional<R>>> pending_;
};

}  // namespace work
