#pragma once
// A watch a test sets on one seam of the program: called each time the work reaches the
// seam, on the thread that reaches it, so that a test can see where the work runs and
// hold it there. Unset (the program's case) a seam costs one atomic load.
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace platform {

class TestWatch {
 public:
  void Set(std::function<void()> watch) {
    const std::lock_guard<std::mutex> hold(lock_);
    set_ = static_cast<bool>(watch);
    watch_ = std::move(watch);
  }
  // The seam is reached: the watch, if one is set, is called here.
  void Reached() {
    if (!set_) return;
    std::function<void()> watch;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      watch = watch_;
    }
    if (watch) watch();
  }

 private:
  std::mutex lock_;
  std::atomic<bool> set_{false};
  std::function<void()> watch_;
};

}  // namespace platform
