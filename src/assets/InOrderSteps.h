#pragma once
// The rows' in-order steps of a stock edit whose walk puts rows in place ahead
// (EditReports::InOrder, RollingStockEdit): what each row made ahead puts in place off
// the window's thread, before the row's turn, so that a file several rows write is
// written in the rows' order while files no other row on its way writes are written at
// once, beside one another.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace assets {

// One row's step: false leaves its work to the row's turn. `writes` names the files it
// writes by keys (the same key for every name of one file); a step naming none may
// write any.
struct OrderedStep {
  std::function<bool()> run;
  std::vector<std::string> writes;
};

// Each piece hands its row's step in as it ends, and runs then, on its own thread, every
// step now due: one whose rows before it have all had theirs, or one naming the files it
// writes whose rows before it still to run have all handed theirs in naming none of
// those (several run at once, each on the thread that found it due). A step that leaves
// its work to the row's turn, or a row worked wholly in its turn (its piece dropped, or
// never handed to the pool), holds back the steps after it until that turn is over. A
// row's turn runs its own step on the window's thread when no other thread has begun it.
// Once the walk is over no step runs. Rows are numbered from 0 in the walk's order.
class InOrderSteps : public std::enable_shared_from_this<InOrderSteps> {
 public:
  void Hand(long entry, OrderedStep step);
  // The turn of `entry` begins on the window's thread (`handedIn`: its piece ran and
  // handed its step in), every row before it having had its turn: its step has run once
  // this returns, the window's events let run while it waits; true when it did its work
  // ahead.
  bool TurnOf(long entry, bool handedIn);
  // The turn of `entry` is over: the steps it held back are due again, and run on the
  // pool, beside one another.
  void TurnOver(long entry);
  // The walk is over: no step runs from now on (those running end first).
  void Close();

 private:
  enum class State { Handed, Running, Done, Held };
  struct Step {
    State state = State::Handed;
    std::function<bool()> run;
    std::vector<std::string> writes;
  };

  // Runs on this thread the steps due, at most up to `last`, while there are any.
  void RunDue(long last);
  // Whether two steps may write one file.
  static bool Meet(const Step& a, const Step& b);
  // Calls `found` with each step due up to `last`, in the rows' order, while it answers
  // true.
  template <typename Found>
  void ForEachDue(long last, Found&& found) const;
  // The first step due up to `last` (-1: none), and how many are due.
  long Due(long last) const;
  size_t DueCount() const;
  bool Resolved(long entry) const;
  // Forgets the steps from the first on that have all run.
  void Advance();

  std::mutex lock_;
  std::condition_variable changed_;
  std::map<long, Step> steps_;  // by entry, from front_ on
  std::set<long> done_;         // entries whose step did its work ahead, until their turn
  long front_ = 0;              // every entry before it has run its step or had its turn
  int running_ = 0;             // steps running now
  bool closed_ = false;
};

}  // namespace assets
