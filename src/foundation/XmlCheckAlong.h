#pragma once
// The well-formedness check of a text written in pieces, made on a thread of its own as
// the pieces come: when the last piece is written the check is all but done, and the
// text is never held whole for it.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace converter {

class XmlCheckAlong final {
 public:
  // Starts the check's thread; throws std::system_error when there is none to be had.
  XmlCheckAlong();
  ~XmlCheckAlong();
  XmlCheckAlong(const XmlCheckAlong&) = delete;
  XmlCheckAlong& operator=(const XmlCheckAlong&) = delete;

  // The next piece of the text, copied (the caller's buffer is its own again). Waits
  // while the check is several pieces behind; once the check has ended (the text is
  // refused), pieces are let go unread.
  void Add(std::string_view piece);
  // The text is whole: true when it is one complete, well-formed XML document
  // (serz::IsWellFormed's check). Waits for the check.
  bool End();

 private:
  // Pieces the check may fall behind by (about four megabytes of text in the decoder's
  // pieces): on two busy cores a shorter queue left the decode waiting for the check.
  static constexpr std::size_t kAhead = 64;
  // Pieces that wake the waiting check: it takes all that wait at once, so each wake-up
  // (a system call each way) serves several.
  static constexpr std::size_t kWakeAt = 4;

  std::mutex mutex_;
  std::condition_variable ready_;  // pieces wait, or no more come
  std::condition_variable room_;   // the check fell behind by fewer than kAhead
  std::deque<std::string> pieces_;   // waiting for the check
  std::vector<std::string> spares_;  // pieces checked, their room used again
  std::size_t held_ = 0;   // pieces added and not yet checked
  bool checkWaits_ = false;
  bool addWaits_ = false;
  bool ended_ = false;     // no more pieces come
  bool finished_ = false;  // the check has ended
  bool wellFormed_ = false;
  std::thread thread_;
};

}  // namespace converter
