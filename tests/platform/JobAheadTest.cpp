// Pieces a job runs ahead on the pool: taken in the order added while several run at
// once, a failure thrown when its turn comes, a stop dropping the pieces not yet begun,
// in place the pieces run at once on the adding thread, and a busy pool's pieces run on
// the taking thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/JobAhead.h"

TEST(JobAhead, PiecesRunTogetherAndAreTakenInTheOrderAdded) {
  ASSERT_GE(work::Pool::Shared().Size(), 2u);
  const work::StopFlag stop{false};
  std::atomic<int> running{0}, most{0};
  std::vector<int> taken;
  work::JobAhead<int> ahead(stop);
  auto take = [&] {
    std::optional<int> v = ahead.Next();
    ASSERT_TRUE(v.has_value());
    taken.push_back(*v);
  };
  for (int i = 0; i < 48; ++i) {
    if (i % 5 == 0) ahead.AddReady(-i);  // a result already made keeps its turn
    ahead.Add([i, &running, &most] {
      const int now = ++running;
      int seen = most;
      while (now > seen && !most.compare_exchange_weak(seen, now)) {}
      std::this_thread::sleep_for(std::chrono::microseconds((48 - i) % 7 * 300));
      --running;
      return i * i;
    });
    while (ahead.Pending() > 8) take();
  }
  while (ahead.Pending() > 0) take();
  std::vector<int> expected;
  for (int i = 0; i < 48; ++i) {
    if (i % 5 == 0) expected.push_back(-i);
    expected.push_back(i * i);
  }
  EXPECT_EQ(taken, expected);
  EXPECT_GE(most.load(), 2) << "the pieces ran one at a time";
}

TEST(JobAhead, AFailureComesInItsTurnAndAStopDropsWhatIsNotBegun) {
  work::StopFlag stop{false};
  {
    work::JobAhead<int> ahead(stop);
    ahead.Add([] { return 1; });
    ahead.Add([]() -> int { throw std::runtime_error("damaged"); });
    ahead.Add([] { return 3; });
    EXPECT_EQ(ahead.Next(), std::optional<int>(1));
    EXPECT_THROW(ahead.Next(), std::runtime_error);
    EXPECT_EQ(ahead.Next(), std::optional<int>(3));
  }
  // In place: each piece runs as it is added, on this thread; after the stop none runs.
  const std::thread::id here = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  work::JobAhead<int> inPlace(stop, true);
  inPlace.Add([&] {
    ranOn.push_back(std::this_thread::get_id());
    return 7;
  });
  EXPECT_EQ(ranOn, std::vector<std::thread::id>{here});
  stop = true;
  inPlace.Add([&] {
    ranOn.push_back(std::this_thread::get_id());
    return 8;
  });
  EXPECT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(inPlace.Next(), std::optional<int>(7));
  EXPECT_EQ(inPlace.Next(), std::nullopt);
}

// With every pool thread held by other work, the pieces run on the taking thread and the
// walk still goes on, in order.
TEST(JobAhead, PiecesTheBusyPoolHasNotBegunRunOnTheTakingThread) {
  work::Pool& pool = work::Pool::Shared();
  std::atomic<std::size_t> holding{0};
  std::atomic<bool> release{false};
  // Lets the pool go (and waits until it has) however the test ends.
  struct Release {
    std::atomic<std::size_t>& holding;
    std::atomic<bool>& release;
    ~Release() {
      release = true;
      while (holding > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } releaseAtEnd{holding, release};
  std::atomic<std::size_t> started{0};
  for (std::size_t i = 0; i < pool.Size(); ++i)
    pool.Post([&] {
      ++holding;
      ++started;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --holding;
    });
  while (started < pool.Size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const work::StopFlag stop{false};
  const std::thread::id here = std::this_thread::get_id();
  std::vector<int> taken;
  {
    work::JobAhead<std::pair<int, std::thread::id>> ahead(stop);
    for (int i = 0; i < 5; ++i) ahead.Add([i] { return std::make_pair(i, std::this_thread::get_id()); });
    while (ahead.Pending() > 0) {
      const auto next = ahead.Next();
      ASSERT_TRUE(next.has_value());
      EXPECT_EQ(next->second, here);
      taken.push_back(next->first);
    }
  }
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4}));
}
