#pragma once
// The entries a worker has passed, shown by a window every 15 ms while it works: the
// worker notes each entry's name; the window's `show(skipped, name)` runs for the newest
// one, `skipped` counting the entries passed since the last show that were never shown.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace work {

class EntryProgress {
 public:
  using Show = std::function<void(long skipped, const std::string& name)>;
  EntryProgress(QObject* owner, Show show) : show_(std::move(show)) {
    tick_.setInterval(15);
    QObject::connect(&tick_, &QTimer::timeout, owner, [this] { ShowNewest(); });
    tick_.start();
  }
  // On the worker: one more entry passed.
  void Note(const std::string& name) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      last_ = name;
    }
    ++count_;
  }
  // After the work: the timer stops and the newest entry is shown.
  void Finish() {
    tick_.stop();
    ShowNewest();
  }

 private:
  void ShowNewest() {
    const long count = count_.load();
    if (count == shown_) return;
    std::string name;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      name = last_;
    }
    const long skipped = count - shown_ - 1;
    shown_ = count;
    show_(skipped, name);
  }

  Show show_;
  QTimer tick_;
  std::atomic<long> count_{0};
  std::mutex lock_;
  std::string last_;
  long shown_ = 0;
};

}  // namespace work
