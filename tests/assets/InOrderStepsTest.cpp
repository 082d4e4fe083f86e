#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assets/InOrderSteps.h"

using assets::InOrderSteps;
using assets::OrderedStep;

namespace {

// The steps that ran, in the order they began.
struct Ran {
  std::mutex lock;
  std::vector<long> entries;
  void Add(long entry) {
    const std::lock_guard hold(lock);
    entries.push_back(entry);
  }
  std::vector<long> Entries() {
    const std::lock_guard hold(lock);
    return entries;
  }
};

OrderedStep Recorded(Ran& ran, long entry, std::vector<std::string> writes, bool did = true) {
  return {[&ran, entry, did] {
            ran.Add(entry);
            return did;
          },
          std::move(writes)};
}

}  // namespace

// Two rows' steps: the second runs while the first still runs only when they name files
// and none of the same.
TEST(InOrderSteps, AStepRunsBesideTheOnesBeforeItOnlyWhenTheyWriteOtherFiles) {
  struct Case {
    std::vector<std::string> first, second;
    bool beside;
  };
  const std::vector<Case> cases = {
      {{"a"}, {"b"}, true},
      {{"a", "c"}, {"b", "d"}, true},
      {{"a"}, {"a"}, false},
      {{"a", "b"}, {"c", "b"}, false},
      {{}, {"b"}, false},
      {{"a"}, {}, false},
  };
  for (const Case& c : cases) {
    const std::string what = (c.first.empty() ? "-" : c.first[0]) + "/" + (c.second.empty() ? "-" : c.second[0]);
    auto steps = std::make_shared<InOrderSteps>();
    std::promise<void> firstBegun, secondBegun, secondHanded;
    std::shared_future<void> second = secondBegun.get_future().share();
    std::future<void> handed = secondHanded.get_future();
    bool sawSecond = false;
    std::thread first([&] {
      steps->Hand(0, {[&] {
                        firstBegun.set_value();
                        // A step let through runs on the thread that hands it in, before its
                        // Hand returns; one held back has not begun by then. (The wait ends
                        // only a Hand that never returns.)
                        handed.wait_for(std::chrono::minutes(1));
                        sawSecond = second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                        return true;
                      },
                      c.first});
    });
    firstBegun.get_future().wait();
    bool secondRan = false;
    steps->Hand(1, {[&] {
                      secondRan = true;
                      secondBegun.set_value();
                      return true;
                    },
                    c.second});
    secondHanded.set_value();
    first.join();
    EXPECT_EQ(sawSecond, c.beside) << what;
    // Held back, it ran once the first had (on the first's thread).
    EXPECT_TRUE(secondRan) << what;
    EXPECT_TRUE(steps->TurnOf(0, true)) << what;
    EXPECT_TRUE(steps->TurnOf(1, true)) << what;
    steps->Close();
  }
}

// A row not handed in yet holds back every step after it, whatever it writes; handed in,
// its step and the ones it held back run in the rows' order. A row worked wholly in its
// turn, or whose step left its work to the turn, holds them back until that turn is over.
TEST(InOrderSteps, ARowWithoutAStepRunHoldsBackTheStepsAfterItUntilItsTurnIsOver) {
  {
    Ran ran;
    auto steps = std::make_shared<InOrderSteps>();
    steps->Hand(2, Recorded(ran, 2, {"c"}));
    steps->Hand(1, Recorded(ran, 1, {"b"}));
    EXPECT_TRUE(ran.Entries().empty());
    steps->Hand(0, Recorded(ran, 0, {"a"}));
    EXPECT_EQ(ran.Entries(), (std::vector<long>{0, 1, 2}));
    for (long e = 0; e <= 2; ++e) EXPECT_TRUE(steps->TurnOf(e, true)) << e;
    steps->Close();
  }
  struct Case {
    const char* what;
    bool handedIn;  // the first row's step handed in, leaving its work to the turn
  };
  for (const Case& c : {Case{"worked wholly in its turn", false}, Case{"step left to its turn", true}}) {
    Ran ran;
    auto steps = std::make_shared<InOrderSteps>();
    if (c.handedIn) steps->Hand(0, Recorded(ran, 0, {"a"}, false));
    steps->Hand(1, Recorded(ran, 1, {"b"}));
    steps->Hand(2, {nullptr, {}});  // a row with nothing to put in place holds nothing back
    steps->Hand(3, Recorded(ran, 3, {"d"}));
    EXPECT_FALSE(steps->TurnOf(0, c.handedIn)) << c.what;
    // Its turn does the work now: nothing after it has run.
    EXPECT_EQ(ran.Entries(), c.handedIn ? std::vector<long>{0} : std::vector<long>{}) << c.what;
    steps->TurnOver(0);
    EXPECT_TRUE(steps->TurnOf(1, true)) << c.what;
    EXPECT_FALSE(steps->TurnOf(2, true)) << c.what;
    EXPECT_TRUE(steps->TurnOf(3, true)) << c.what;
    std::vector<long> after = ran.Entries();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.handedIn ? (std::vector<long>{0, 1, 3}) : (std::vector<long>{1, 3})) << c.what;
    steps->Close();
  }
}

// Once the walk is over no step runs, not even one its row before it now lets through.
TEST(InOrderSteps, NoStepRunsOnceClosed) {
  Ran ran;
  auto steps = std::make_shared<InOrderSteps>();
  steps->Hand(1, Recorded(ran, 1, {"b"}));
  steps->Close();
  steps->Hand(0, Recorded(ran, 0, {"a"}));
  EXPECT_FALSE(steps->TurnOf(0, true));
  EXPECT_TRUE(ran.Entries().empty());
}

// Many rows handed in from several threads out of order, a few files each written by many
// rows: every step runs once, the steps writing one file one at a time and in the rows'
// order, and each row's turn finds its step done.
TEST(InOrderSteps, StepsHandedInAnyOrderWriteEachFileInTheRowsOrder) {
  constexpr long kRows = 400;
  auto steps = std::make_shared<InOrderSteps>();
  std::mutex lock;
  std::map<std::string, long> last;     // the last row that wrote each file
  std::map<std::string, int> writing;   // steps writing each file now
  std::vector<std::string> faults;
  std::atomic<int> ran{0};
  auto fileOf = [](long e) { return e % 5 == 0 ? std::string("shared") : "f" + std::to_string(e % 7); };
  auto step = [&](long e) -> OrderedStep {
    const std::string file = fileOf(e);
    // Every ninth row also writes the shared file.
    std::vector<std::string> writes{file};
    if (e % 9 == 0 && file != "shared") writes.push_back("shared");
    return {[&, e, writes] {
              {
                const std::lock_guard hold(lock);
                for (const std::string& w : writes) {
                  if (writing[w]++ > 0) faults.push_back(w + " written by two steps at once at row " + std::to_string(e));
                  if (last.count(w) > 0 && last[w] > e)
                    faults.push_back(w + ": row " + std::to_string(e) + " after row " + std::to_string(last[w]));
                  last[w] = e;
                }
              }
              std::this_thread::sleep_for(std::chrono::microseconds(200));
              {
                const std::lock_guard hold(lock);
                for (const std::string& w : writes) --writing[w];
              }
              ++ran;
              return true;
            },
            writes};
  };
  // Mostly in the rows' order, as pieces end, a few rows at a time out of it.
  std::vector<long> order(kRows);
  for (long e = 0; e < kRows; ++e) order[static_cast<size_t>(e)] = e;
  std::mt19937 random(7);
  for (size_t at = 0; at < order.size(); at += 8)
    std::shuffle(order.begin() + static_cast<long>(at), order.begin() + static_cast<long>(std::min(at + 8, order.size())),
                 random);
  std::vector<std::thread> handers;
  constexpr size_t kThreads = 6;
  for (size_t t = 0; t < kThreads; ++t)
    handers.emplace_back([&, t] {
      for (size_t i = t; i < order.size(); i += kThreads) steps->Hand(order[i], step(order[i]));
    });
  for (std::thread& h : handers) h.join();
  for (long e = 0; e < kRows; ++e) EXPECT_TRUE(steps->TurnOf(e, true)) << e;
  steps->Close();
  EXPECT_EQ(ran.load(), kRows);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}
