#pragma once
// Work held at a seam (a watch the work calls on the thread that does it, such as
// converter::SetCodecWatchForTests) until the window's thread has run a call posted
// meanwhile: what shows, with no clock, that the window's events run while the work
// does. A command whose work runs off the window's thread answers the call while its
// work waits; one that does the work on the window's thread makes the watch's call
// there (counted, never held: nothing could answer); one that waits for its worker
// without letting events run never answers, and the hold gives up after a minute so
// that the test fails instead of hanging.
//
//   HeldWork held(converter::SetCodecWatchForTests);  // watched from here on
//   w.mnuLod_Click();
//   held.End();  // the test's own conversions are no part of it
//   EXPECT_TRUE(held.EventsRanWhileHeld()) << held;
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

class HeldWork {
 public:
  using Setter = void (*)(std::function<void()>);

  // Watches through `set` from now on; the first `holds` calls made off the window's
  // thread are held until the window answers.
  explicit HeldWork(Setter set, int holds = 1) : set_(set), state_(std::make_shared<State>()) {
    state_->holds = holds;
    set_([state = state_] { Hold(state); });
  }
  ~HeldWork() { End(); }
  HeldWork(const HeldWork&) = delete;
  HeldWork& operator=(const HeldWork&) = delete;

  // Stops watching.
  void End() {
    if (set_) set_({});
    set_ = nullptr;
  }

  // The calls the window's thread made itself.
  int OnWindowsThread() const { return Read(&State::onWindow); }
  // The calls held off the window's thread, and of those the ones the window answered.
  int Held() const { return Read(&State::held); }
  int Answered() const { return Read(&State::answered); }
  // The work reached the seam, every call off the window's thread, and each hold was
  // answered by the window's events.
  bool EventsRanWhileHeld() const {
    return OnWindowsThread() == 0 && Held() == state_->holds && Answered() == Held();
  }

  friend std::ostream& operator<<(std::ostream& out, const HeldWork& h) {
    return out << h.OnWindowsThread() << " calls on the window's thread, " << h.Held() << " held off it, "
               << h.Answered() << " of those answered by the window's events";
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    int holds = 1, onWindow = 0, held = 0, answered = 0;
  };

  static void Hold(const std::shared_ptr<State>& s) {
    QCoreApplication* app = QCoreApplication::instance();
    std::unique_lock<std::mutex> hold(s->lock);
    if (QThread::currentThread() == app->thread()) {
      ++s->onWindow;
      return;
    }
    if (s->held == s->holds) return;
    ++s->held;
    // The call keeps what it sets: it may run after a hold that gave up has returned.
    const auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        app,
        [s, done] {
          const std::lock_guard<std::mutex> in(s->lock);
          *done = true;
          s->changed.notify_all();
        },
        Qt::QueuedConnection);
    if (s->changed.wait_for(hold, std::chrono::minutes(1), [&] { return *done; })) ++s->answered;
  }

  int Read(int State::*count) const {
    const std::lock_guard<std::mutex> hold(state_->lock);
    return (*state_).*count;
  }

  Setter set_;
  std::shared_ptr<State> state_;
};

// Calls at a seam: the first `free` go (on any thread), the later ones made off the
// window's thread wait until Release (or a minute, which only a broken build reaches, so
// that it fails instead of hanging). A call on the window's thread always goes: nothing
// could release it.
class HeldAfter {
 public:
  explicit HeldAfter(int free = 0) : free_(free) {}
  void Reset() {
    const std::lock_guard<std::mutex> hold(lock_);
    passed_ = held_ = 0;
    released_ = false;
  }
  // A call waits now (the work has come as far as the gate).
  bool Waiting() {
    const std::lock_guard<std::mutex> hold(lock_);
    return held_ > 0 && !released_;
  }
  // The calls that had to wait.
  int Held() {
    const std::lock_guard<std::mutex> hold(lock_);
    return held_;
  }
  void Pass() {
    const bool onWindow = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::unique_lock<std::mutex> hold(lock_);
    if (++passed_ <= free_ || released_ || onWindow) return;
    ++held_;
    released_changed_.wait_for(hold, std::chrono::minutes(1), [this] { return released_; });
  }
  bool Release() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
    }
    released_changed_.notify_all();
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable released_changed_;
  int free_ = 0, passed_ = 0, held_ = 0;
  bool released_ = false;
};
