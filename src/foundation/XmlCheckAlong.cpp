#include "foundation/XmlCheckAlong.h"

#include <algorithm>
#include <cstring>

#include "platform/codec/SerzCodec.h"

namespace converter {

XmlCheckAlong::XmlCheckAlong() {
  thread_ = std::thread([this] {
    const bool wellFormed = serz::IsWellFormed(*this);
    std::lock_guard<std::mutex> lock(mutex_);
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

std::size_t XmlCheckAlong::Read(char* buffer, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !pieces_.empty() || ended_; });
  if (pieces_.empty()) return 0;
  std::string& first = pieces_.front();
  const std::size_t n = std::min(size, first.size() - at_);
  std::memcpy(buffer, first.data() + at_, n);
  at_ += n;
  if (at_ == first.size()) {
    spares_.push_back(std::move(first));
    pieces_.pop_front();
    at_ = 0;
    changed_.notify_all();
  }
  return n;
}

}  // namespace converter
