#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>


// The longest stretch during which window events could not run, measured by a timer
// that fires every 10 ms while they do.
class FreezeMeter {
 public:
  FreezeMeter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { worst_ = std::max(worst_, since_.restart()); });
    timer_.start(10);
    since_.start();
  }
  void Reset() {
    QCoreApplication::processEvents();
    worst_ = 0;
    since_.restart();
  }
  long long WorstMs() { return std::max(worst_, since_.elapsed()); }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  long long worst_ = 0;
};
