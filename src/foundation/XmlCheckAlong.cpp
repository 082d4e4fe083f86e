#include "foundation/XmlCheckAlong.h"

#include "platform/codec/SerzXmlCheck.h"

namespace converter {

XmlCheckAlong::XmlCheckAlong() {
  thread_ = std::thread([this] {
    // The pieces waiting are taken all at once and checked where they lie, outside the
    // lock.
    serz::XmlFormCheck check;
    bool wellFormed = true;
    std::deque<std::string> taken;
    std::unique_lock<std::mutex> lock(mutex_);
    while (wellFormed) {
      checkWaits_ = true;
      ready_.wait(lock, [&] { return pieces_.size() >= kWakeAt || ended_; });
      checkWaits_ = false;
      if (pieces_.empty()) break;
      taken.swap(pieces_);
      lock.unlock();
      for (const std::string& piece : taken) wellFormed = wellFormed && check.Add(piece);
      lock.lock();
      held_ -= taken.size();
      for (std::string& piece : taken) spares_.push_back(std::move(piece));
      taken.clear();
      if (addWaits_) room_.notify_one();
    }
    lock.unlock();
    if (wellFormed) wellFormed = check.End();
    lock.lock();
    wellFormed_ = wellFormed;
    finished_ = true;
    room_.notify_all();
  });
}

XmlCheckAlong::~XmlCheckAlong() {
  if (thread_.joinable()) End();
}

void XmlCheckAlong::Add(std::string_view piece) {
  if (piece.empty()) return;
  std::string copy;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    addWaits_ = true;
    room_.wait(lock, [&] { return finished_ || held_ < kAhead; });
    addWaits_ = false;
    if (finished_ || ended_) return;
    if (!spares_.empty()) {
      copy = std::move(spares_.back());
      spares_.pop_back();
    }
  }
  copy.assign(piece);
  std::lock_guard<std::mutex> lock(mutex_);
  pieces_.push_back(std::move(copy));
  ++held_;
  if (checkWaits_ && pieces_.size() >= kWakeAt) ready_.notify_one();
}

bool XmlCheckAlong::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    ready_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
  return wellFormed_;
}

}  // namespace converter
