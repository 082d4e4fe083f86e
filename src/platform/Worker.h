#pragma once
// Work that needs no widget (parsing a file into a tree, converting a file, walking a
// folder tree) runs on a worker thread while the user-interface thread waits under a
// busy guard, letting window events run: the window stays painted, the user's input is
// held back, and the scope's Abort (a Stop button calling busy.RequestAbort()) reaches
// the work as its stop flag.
//
//   ui::BusyScope busy;
//   std::vector<std::string> found = work::Run(busy, [&](const work::StopFlag& stop) {
//     std::vector<std::string> list;
//     for (...) { if (stop) break; list.push_back(...); }
//     return list;  // what it found so far, also after a stop
//   });
//
// The job must not touch widgets or the program-wide shared values: it gets what it
// needs before it starts and hands its result back. A failure it throws is thrown again
// on the user-interface thread.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <type_traits>

#include "platform/BusyScope.h"

namespace work {

// Read by the job between its steps; set when the user asked the work to stop.
using StopFlag = std::atomic<bool>;

// How often the waiting user-interface thread lets window events run.
constexpr std::chrono::milliseconds kEventsEvery{15};

template <typename Job>
auto Run(ui::BusyScope& busy, Job&& job) -> std::invoke_result_t<Job&, const StopFlag&> {
  using R = std::invoke_result_t<Job&, const StopFlag&>;
  StopFlag stop{false};
  std::future<R> result = std::async(std::launch::async, [&job, &stop]() -> R { return job(stop); });
  while (result.wait_for(kEventsEvery) != std::future_status::ready) {
    busy.LetEventsRun();
    if (busy.AbortRequested()) stop = true;
  }
  return result.get();
}

}  // namespace work
