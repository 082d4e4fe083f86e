#pragma once
// The well-formedness check of a text written in pieces, made on a thread of its own as
// the pieces come: when the last piece is written the check is all but done, and the
// text is never held whole for it. Given a new file, that thread also writes each piece
// to it just before it checks it, while it keeps up; a piece handed over while the check
// is still behind is written by the thread that made it instead, so the two share the
// writing as each has time for it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fileops {
class NewFileInPieces;
}

namespace converter {

class XmlCheckAlong final {
 public:
  // Starts the check's thread; throws std::system_error when there is none to be had.
  // `file`, when given, takes every byte added, in order, on that thread (it must outlive
  // End or Drop; whether each write worked is its own to tell, at its closing).
  explicit XmlCheckAlong(fileops::NewFileInPieces* file = nullptr);
  ~XmlCheckAlong();
  XmlCheckAlong(const XmlCheckAlong&) = delete;
  XmlCheckAlong& operator=(const XmlCheckAlong&) = delete;

  // The next bytes of the text, copied (the caller's buffer is its own again). Waits
  // while every block of the few the check may fall behind by is full.
  void Add(std::string_view piece);
  // The text is whole: true when it is one complete, well-formed XML document
  // (serz::IsWellFormed's check), every byte added written to the file. Waits for both.
  bool End();
  // The text is given up: what waits is neither written nor checked. Waits for the
  // thread to let go of the file.
  void Drop();

 private:
  // Bytes handed over at once: large enough that a hand-over (and the wake-up it may
  // take, a system call each way) is rare, small enough to be checked while the write
  // of it is still in the cache.
  static constexpr std::size_t kBlock = std::size_t{256} << 10;
  // Blocks made at most, the one being filled included: the check may fall that far
  // behind (about two megabytes) before the text's maker waits.
  static constexpr std::size_t kBlocks = 8;

  // A block handed over: its bytes, where they go in the file, and whether they are
  // there already.
  struct Block {
    std::string text;
    std::uint64_t at = 0;
    bool written = false;
  };

  void Hand(std::string&& block);
  void Finish(bool drop);

  fileops::NewFileInPieces* file_;
  std::string filling_;    // the block being filled, by the maker's thread alone
  std::uint64_t handed_ = 0;  // bytes handed over, by the maker's thread alone
  std::mutex mutex_;
  std::condition_variable ready_;  // a block waits, or no more come
  std::condition_variable room_;   // a block is free again
  std::vector<Block> waiting_;        // full blocks, in order, for the check's thread
  std::vector<std::string> spares_;   // blocks done with, their room used again
  std::size_t made_ = 0;               // blocks made so far
  bool checkWaits_ = false;
  bool addWaits_ = false;
  bool ended_ = false;     // no more blocks come
  bool dropped_ = false;   // what waits is let go unread
  bool finished_ = false;  // the check has ended
  bool wellFormed_ = false;
  std::thread thread_;
};

}  // namespace converter
