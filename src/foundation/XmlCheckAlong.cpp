#include "foundation/XmlCheckAlong.h"

#include <utility>

#include "platform/OpenFolder.h"
#include "platform/codec/SerzXmlCheck.h"

namespace converter {

XmlCheckAlong::XmlCheckAlong(fileops::NewFileInPieces* file) : file_(file) {
  // Room for every block there can be, made now: the check's thread never allocates.
  waiting_.reserve(kBlocks);
  spares_.reserve(kBlocks);
  filling_.reserve(kBlock);
  made_ = 1;
  thread_ = std::thread([this] {
    // The blocks waiting are taken all at once, each written and then checked while it
    // is still in the cache, outside the lock.
    serz::XmlFormCheck check;
    bool wellFormed = true;
    std::vector<Block> taken;
    taken.reserve(kBlocks);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      checkWaits_ = true;
      ready_.wait(lock, [&] { return !waiting_.empty() || ended_; });
      checkWaits_ = false;
      if (dropped_ || waiting_.empty()) break;
      taken.swap(waiting_);
      lock.unlock();
      for (const Block& block : taken) {
        // A failed write is told at the file's closing.
        if (file_ && !block.written) file_->WriteAt(block.text, block.at);
        wellFormed = wellFormed && check.Add(block.text);
      }
      lock.lock();
      for (Block& block : taken) {
        block.text.clear();
        spares_.push_back(std::move(block.text));
      }
      taken.clear();
      if (addWaits_) room_.notify_one();
    }
    const bool dropped = dropped_;
    lock.unlock();
    if (wellFormed) wellFormed = !dropped && check.End();
    lock.lock();
    wellFormed_ = wellFormed;
    finished_ = true;
    room_.notify_all();
  });
}

XmlCheckAlong::~XmlCheckAlong() {
  if (thread_.joinable()) Drop();
}

void XmlCheckAlong::Add(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t take = std::min(piece.size(), kBlock - filling_.size());
    filling_.append(piece.data(), take);
    piece.remove_prefix(take);
    if (filling_.size() == kBlock) Hand(std::move(filling_));
  }
}

// `block` to the check's thread, written here first when blocks handed before it still
// wait there; the next block to fill is a spare one, a new one while fewer than kBlocks
// were made, else the first one the check is done with.
void XmlCheckAlong::Hand(std::string&& block) {
  const std::uint64_t at = handed_;
  handed_ += block.size();
  std::unique_lock<std::mutex> lock(mutex_);
  const bool behind = !waiting_.empty();
  if (behind && file_) {
    lock.unlock();
    file_->WriteAt(block, at);
    lock.lock();
  }
  waiting_.push_back({std::move(block), at, behind && file_});
  if (checkWaits_) ready_.notify_one();
  if (spares_.empty() && made_ < kBlocks) {
    ++made_;
    lock.unlock();
    filling_ = std::string();
    filling_.reserve(kBlock);
    return;
  }
  addWaits_ = true;
  room_.wait(lock, [&] { return !spares_.empty() || finished_; });
  addWaits_ = false;
  filling_ = std::string();
  if (!spares_.empty()) {
    filling_ = std::move(spares_.back());
    spares_.pop_back();
  }
}

void XmlCheckAlong::Finish(bool drop) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!drop && !filling_.empty()) waiting_.push_back({std::move(filling_), handed_, false});
    ended_ = true;
    dropped_ = drop;
    ready_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
}

bool XmlCheckAlong::End() {
  Finish(false);
  return wellFormed_;
}

void XmlCheckAlong::Drop() { Finish(true); }

}  // namespace converter
