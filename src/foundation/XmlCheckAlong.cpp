#include "foundation/XmlCheckAlong.h"

#include "platform/codec/SerzXmlCheck.h"

namespace converter {

XmlCheckAlong::XmlCheckAlong() {
  thread_ = std::thread([this] {
    // Each piece is checked where it lies in the queue, outside the lock.
    serz::XmlFormCheck check;
    bool wellFormed = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !pieces_.empty() || ended_; });
      if (pieces_.empty()) break;
      std::string piece = std::move(pieces_.front());
      pieces_.pop_front();
      lock.unlock();
      wellFormed = check.Add(piece);
      lock.lock();
      spares_.push_back(std::move(piece));
      changed_.notify_all();
      if (!wellFormed) break;
    }
    lock.unlock();
    if (wellFormed) wellFormed = check.End();
    lock.lock();
    wellFormed_ = wellFormed;
    finished_ = true;
    changed_.notify_all();
  });
}

XmlCheckAlong::~XmlCheckAlong() {
  if (thread_.joinable()) End();
}

void XmlCheckAlong::Add(std::string_view piece) {
  if (piece.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return finished_ || pieces_.size() < kAhead; });
  if (finished_ || ended_) return;
  std::string copy;
  if (!spares_.empty()) {
    copy = std::move(spares_.back());
    spares_.pop_back();
  }
  copy.assign(piece);
  pieces_.push_back(std::move(copy));
  changed_.notify_all();
}

bool XmlCheckAlong::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  return wellFormed_;
}

}  // namespace converter
