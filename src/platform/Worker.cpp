#include "platform/Worker.h"

namespace work {

Pool& Pool::Shared() {
  static Pool pool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8));
  return pool;
}

Pool::Pool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
}

Pool::~Pool() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Pool::Post(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void Pool::Serve() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> hold(lock_);
      ready_.wait(hold, [&] { return ending_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // ending, nothing left to run
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace work
