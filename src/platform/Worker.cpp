#include "platform/Worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <climits>
#include <cstdint>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace work {

// ---- waking waiting threads ------------------------------------------------------------

namespace {
static_assert(sizeof(std::atomic<unsigned>) == sizeof(std::uint32_t) && std::atomic<unsigned>::is_always_lock_free);
std::uint32_t* Word(std::atomic<unsigned>& count) { return reinterpret_cast<std::uint32_t*>(&count); }
}  // namespace

void Wakeup::WaitPast(unsigned seen) {
  ++waiting_;
  // The system returns at once when the count has already moved on; a wake-up without a
  // change looks again.
  while (count_.load() == seen) syscall(SYS_futex, Word(count_), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
  --waiting_;
}

void Wakeup::Wake(int threads) {
  ++count_;
  // A waiter counts itself before it looks at the count: either it sees the new count
  // or this sees it waiting.
  if (waiting_.load() > 0) syscall(SYS_futex, Word(count_), FUTEX_WAKE_PRIVATE, threads, nullptr, nullptr, 0);
}

// ---- the shared pool -------------------------------------------------------------------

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
  ready_.Wake(INT_MAX);
  for (std::thread& t : threads_) t.join();
}

void Pool::Post(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
  }
  ready_.Wake(1);
}

void Pool::Serve() {
  for (;;) {
    const unsigned seen = ready_.Seen();
    std::function<void()> task;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (!tasks_.empty()) {
        task = std::move(tasks_.front());
        tasks_.pop_front();
      } else if (ending_) {
        return;  // nothing left to run
      }
    }
    if (task) task();
    else ready_.WaitPast(seen);
  }
}

// ---- the job threads ----------------------------------------------------------------------

namespace {

struct JobThreads {
  std::mutex lock;
  Wakeup ready;
  std::deque<std::function<std::function<void()>()>> jobs;  // started, not yet taken
  std::size_t idle = 0;  // threads free for a job
  std::size_t made = 0;

  void Serve() {
    std::unique_lock<std::mutex> hold(lock);
    ++idle;
    for (;;) {
      while (jobs.empty()) {
        const unsigned seen = ready.Seen();  // a job started after this look moves it on
        hold.unlock();
        ready.WaitPast(seen);
        hold.lock();
      }
      --idle;
      std::function<std::function<void()>()> job = std::move(jobs.front());
      jobs.pop_front();
      hold.unlock();
      std::function<void()> tellEnd = job();
      job = nullptr;  // what it holds goes before its end is told
      hold.lock();
      ++idle;
      if (!tellEnd) continue;
      hold.unlock();
      tellEnd();
      tellEnd = nullptr;
      hold.lock();
    }
  }
};

// Never destroyed: its threads wait for jobs as long as the program runs.
JobThreads& Kept() {
  static JobThreads* const threads = new JobThreads;
  return *threads;
}

}  // namespace

void StartJob(std::function<std::function<void()>()> job) {
  JobThreads& kept = Kept();
  bool another;
  {
    const std::lock_guard<std::mutex> hold(kept.lock);
    kept.jobs.push_back(std::move(job));
    // Each idle thread takes one job: one more is needed when the jobs outnumber them.
    another = kept.jobs.size() > kept.idle;
    if (another) ++kept.made;
  }
  if (another) std::thread([&kept] { kept.Serve(); }).detach();
  else kept.ready.Wake(1);
}

std::size_t JobThreadsMade() {
  JobThreads& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  return kept.made;
}

// ---- jobs let go after a stop ------------------------------------------------------------

namespace {

struct Left {
  std::mutex lock;
  std::condition_variable changed;
  std::size_t running = 0;                   // let go of, not yet ended
  std::deque<std::function<void()>> calls;   // left by those that ended, not yet made
  bool callsPosted = false;                  // a turn of the window's thread will make them
  // Waits for every job let go of at the program's end: a job still removing what it
  // made is not cut off.
  ~Left() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return running == 0; });
  }
};

Left& Jobs() {
  static Left left;
  return left;
}

// How soon the calls are tried again while a busy guard is open.
constexpr int kCallsRetryMs = 50;

// Makes the calls left so far, on the window's thread.
void MakeCallsNow() {
  Left& left = Jobs();
  for (;;) {
    std::function<void()> call;
    {
      const std::lock_guard<std::mutex> hold(left.lock);
      if (left.calls.empty()) {
        left.callsPosted = false;
        return;
      }
      call = std::move(left.calls.front());
      left.calls.pop_front();
    }
    call();
  }
}

// The same in a turn of the window's thread, unless a command runs (its busy guard
// open): they wait until it has ended, for the closing message of an earlier command
// must not come in the middle of another.
void MakeCalls() {
  if (ui::BusyScope::Active()) {
    QTimer::singleShot(kCallsRetryMs, QCoreApplication::instance(), [] { MakeCalls(); });
    return;
  }
  MakeCallsNow();
}

}  // namespace

namespace jobsleft {

void LetGo() {
  Left& left = Jobs();
  const std::lock_guard<std::mutex> hold(left.lock);
  ++left.running;
}

void Ended(std::function<void()> call) {
  Left& left = Jobs();
  bool post = false;
  {
    const std::lock_guard<std::mutex> hold(left.lock);
    --left.running;
    if (!call) {
      left.changed.notify_all();
      return;
    }
    left.calls.push_back(std::move(call));
    post = !left.callsPosted;
    left.callsPosted = true;
    // Posted under the lock, which the program's end waits under: it waits for the post.
    if (post)
      if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { MakeCalls(); }, Qt::QueuedConnection);
  }
  left.changed.notify_all();
}

}  // namespace jobsleft

std::size_t JobsLeft() {
  Left& left = Jobs();
  const std::lock_guard<std::mutex> hold(left.lock);
  return left.running;
}

void FinishJobsLeft() {
  Left& left = Jobs();
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(left.lock);
      if (left.running == 0 && left.calls.empty()) return;
      if (left.running > 0) left.changed.wait_for(hold, kEventsEvery);
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    MakeCallsNow();
  }
}

void WaitForJobsLeft() {
  Left& left = Jobs();
  std::unique_lock<std::mutex> hold(left.lock);
  left.changed.wait(hold, [&] { return left.running == 0; });
  left.calls.clear();
}

}  // namespace work
