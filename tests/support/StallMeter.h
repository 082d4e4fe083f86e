// The longest stretch during which the window's events could not run, from a timer that
// ticks every 5 ms while they do: a test starts one before a command and reads it after.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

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
