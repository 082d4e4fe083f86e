// Work off the user-interface thread: the window's events run while it works, an Abort
// stops it and keeps what it found, and its failure comes back to the caller.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Worker.h"

TEST(Worker, TheWindowsEventsRunWhileTheWorkRuns) {
  ui::BusyScope busy;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id ranOn;
  const int answer = work::Run(busy, [&](const work::StopFlag&) {
    ranOn = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 42;
  });
  EXPECT_EQ(answer, 42);
  EXPECT_NE(ranOn, ui);
  EXPECT_GE(ticks, 5) << "the timer did not fire while the work ran";
}

TEST(Worker, AnAbortStopsTheWorkAndKeepsWhatItFound) {
  ui::BusyScope busy;
  // The user presses Stop a moment after the work started.
  QTimer::singleShot(60, [&] { busy.RequestAbort(); });
  const std::vector<int> found = work::Run(busy, [](const work::StopFlag& stop) {
    std::vector<int> list;
    for (int i = 0; i < 100000 && !stop; ++i) {
      list.push_back(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return list;
  });
  EXPECT_FALSE(found.empty());
  EXPECT_LT(found.size(), 100000u) << "the work ran to its end despite the Abort";
  for (size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i], static_cast<int>(i));
}

TEST(Worker, AFailureOfTheWorkIsThrownToTheCaller) {
  ui::BusyScope busy;
  EXPECT_THROW(work::Run(busy, [](const work::StopFlag&) -> int { throw std::runtime_error("broken file"); }),
               std::runtime_error);
}
