#include "assets/InOrderSteps.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/BusyScope.h"
#include "platform/Worker.h"

namespace assets {

void InOrderSteps::Hand(long entry, OrderedStep step) {
  {
    const std::lock_guard hold(lock_);
    if (closed_ || entry < front_ || steps_.count(entry) > 0) return;
    Step& s = steps_[entry];
    s.state = step.run ? State::Handed : State::Done;
    s.run = std::move(step.run);
    s.writes = std::move(step.writes);
    if (s.state == State::Done) Advance();
  }
  RunDue(std::numeric_limits<long>::max());
}

bool InOrderSteps::TurnOf(long entry, bool handedIn) {
  std::unique_lock hold(lock_);
  if (!handedIn && entry >= front_ && !closed_) steps_.try_emplace(entry, Step{State::Held, nullptr, {}});
  while (!closed_ && !Resolved(entry)) {  // events: the window stays painted while another thread's step runs
    if (Due(entry) == entry) {
      hold.unlock();
      RunDue(entry);
      hold.lock();
      continue;
    }
    // Its step runs on another thread, or waits for one there before it.
    changed_.wait_for(hold, std::chrono::milliseconds(5));
    hold.unlock();
    ui::LetEventsRunWhileBusy();
    hold.lock();
  }
  return done_.erase(entry) > 0;
}

void InOrderSteps::TurnOver(long entry) {
  size_t runners = 0;
  {
    const std::lock_guard hold(lock_);
    const auto it = steps_.find(entry);
    if (it == steps_.end() || it->second.state != State::Held) return;
    it->second.state = State::Done;
    Advance();
    if (closed_) return;
    runners = std::min(DueCount(), work::Pool::Shared().Size());
  }
  for (size_t n = 0; n < runners; ++n)
    work::Pool::Shared().Post([self = shared_from_this()] { self->RunDue(std::numeric_limits<long>::max()); });
}

void InOrderSteps::Close() {
  std::unique_lock hold(lock_);
  closed_ = true;
  changed_.wait(hold, [this] { return running_ == 0; });
}

void InOrderSteps::RunDue(long last) {
  std::unique_lock hold(lock_);
  for (;;) {
    if (closed_) break;
    const long entry = Due(last);
    if (entry < 0) break;
    Step& step = steps_[entry];
    step.state = State::Running;
    std::function<bool()> run = std::move(step.run);
    ++running_;
    hold.unlock();
    bool did = false;
    try {
      did = run();
    } catch (...) {
      did = false;  // the row's turn does it and tells why
    }
    hold.lock();
    --running_;
    steps_[entry].state = did ? State::Done : State::Held;
    if (did) done_.insert(entry);
    Advance();
    changed_.notify_all();
  }
  changed_.notify_all();
}

bool InOrderSteps::Meet(const Step& a, const Step& b) {
  if (a.writes.empty() || b.writes.empty()) return true;
  for (const std::string& w : a.writes)
    if (std::find(b.writes.begin(), b.writes.end(), w) != b.writes.end()) return true;
  return false;
}

// The rows are walked from the first still to run: one not handed in, or held for its
// turn, holds back every step after it; a step handed in or running holds back those after
// it that may write its files.
template <typename Found>
void InOrderSteps::ForEachDue(long last, Found&& found) const {
  std::vector<const Step*> before;  // handed in or running, still to end
  long expected = front_;
  for (auto it = steps_.lower_bound(front_); it != steps_.end() && it->first <= last; ++it, ++expected) {
    const Step& s = it->second;
    if (it->first != expected || s.state == State::Held) return;
    if (s.state == State::Done) continue;
    if (s.state == State::Handed &&
        std::none_of(before.begin(), before.end(), [&s](const Step* b) { return Meet(*b, s); }) && !found(it->first))
      return;
    if (s.writes.empty()) return;
    before.push_back(&s);
  }
}

long InOrderSteps::Due(long last) const {
  long due = -1;
  ForEachDue(last, [&due](long entry) {
    due = entry;
    return false;
  });
  return due;
}

size_t InOrderSteps::DueCount() const {
  size_t count = 0;
  ForEachDue(std::numeric_limits<long>::max(), [&count](long) { return ++count > 0; });
  return count;
}

bool InOrderSteps::Resolved(long entry) const {
  if (entry < front_) return true;
  const auto it = steps_.find(entry);
  return it != steps_.end() && (it->second.state == State::Done || it->second.state == State::Held);
}

void InOrderSteps::Advance() {
  for (auto it = steps_.begin(); it != steps_.end() && it->first == front_ && it->second.state == State::Done;
       it = steps_.erase(it))
    ++front_;
}

}  // namespace assets
