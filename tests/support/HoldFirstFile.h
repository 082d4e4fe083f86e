#pragma once
// Holds a walk at its first file until its stop, which a timer on the window's thread
// asks for once the walk holds (the open busy guard's Abort, as a close of the window
// asks, or what `stop` does: a press of the window's Stop button): the walk is then stopped half way,
// whatever the machine's pace. The hook goes where a window offers one called after
// each file of its walk (`DeleteFileDone` …). A walk that ran its files on the window's
// thread would hold it: the timer could not fire and the hold ends after five seconds
// with no Abort asked for.
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

#include "platform/BusyScope.h"

class HoldFirstFile {
 public:
  explicit HoldFirstFile(std::function<void()> stop = {}) {
    QObject::connect(&timer_, &QTimer::timeout, [this, stop = std::move(stop)] {
      ui::BusyScope* busy = ui::BusyScope::Current();
      if (!held_ || !busy) return;
      if (stop) stop();
      else busy->RequestAbort();
      aborted_ = true;
      timer_.stop();
    });
    timer_.start(1);
  }
  std::function<void(std::size_t, const std::atomic<bool>&)> Hook() {
    return [this](std::size_t file, const std::atomic<bool>& stop) {
      if (file != 0) return;
      worker_ = std::this_thread::get_id();
      held_ = true;
      for (int waited = 0; !stop && waited < 5000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
  // The thread that worked the first file (none when the walk never reached it).
  std::thread::id Worker() const { return worker_; }
  // True once the window's thread asked for the stop while the walk held.
  bool Aborted() const { return aborted_; }

 private:
  QTimer timer_;
  std::atomic<bool> held_{false};
  bool aborted_ = false;
  std::thread::id worker_;
};
