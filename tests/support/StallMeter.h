// The longest stretch during which the window's events could not run, from a timer that
// ticks every 5 ms while they do: a test starts one before a command and reads it after.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest stall a window may show while a command works. In the sanitizer build every
// allocation goes through the sanitizer's allocator and the window's own repaint alone
// takes 70-110 ms on a busy machine, so the budget there is wider: that build checks
// memory faults, the normal build checks the window's time.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long long kStallBudgetMs = 400;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr long long kStallBudgetMs = 400;
#else
inline constexpr long long kStallBudgetMs = 100;
#endif
#else
inline constexpr long long kStallBudgetMs = 100;
#endif

class StallMeter {
 public:
  StallMeter() {
    QObject::connect(&tick_, &QTimer::timeout, [this] { worst_ = std::max(worst_, since_.restart()); });
    since_.start();
    tick_.start(5);
  }
  long long WorstMs() const { return std::max(worst_, since_.elapsed()); }

 private:
  QTimer tick_;
  QElapsedTimer since_;
  long long worst_ = 0;
};
