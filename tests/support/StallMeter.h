// The longest stretch during which the window's events could not run, from a timer that
// ticks every 5 ms while they do, and the whole time the command took: a test starts one
// before a command and reads it after.
//
// What a test asserts is relative to the same run: no stall took as much as half the
// command's whole time (StallMeter::Reading::EventsRanThroughout). A command whose work
// runs on the window's thread stalls for most of its time however fast the machine is;
// one whose work runs off it stalls only for its own short steps, and a slow or loaded
// machine stretches those and the whole alike. How long a stall may be on a given
// machine is a timing goal for the benchmarks, not a test's.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ostream>

class StallMeter {
 public:
  struct Reading {
    long long worstMs = 0;  // the longest stall
    long long wholeMs = 0;  // the whole time since the meter started
    bool EventsRanThroughout() const { return 2 * worstMs < wholeMs; }
    friend std::ostream& operator<<(std::ostream& out, const Reading& r) {
      return out << "the window's events waited " << r.worstMs << " ms at once in " << r.wholeMs << " ms";
    }
  };

  StallMeter() {
    QObject::connect(&tick_, &QTimer::timeout, [this] { worst_ = std::max(worst_, since_.restart()); });
    since_.start();
    whole_.start();
    tick_.start(5);
  }
  long long WorstMs() const { return std::max(worst_, since_.elapsed()); }
  Reading Read() const { return {WorstMs(), whole_.elapsed()}; }

 private:
  QTimer tick_;
  QElapsedTimer since_, whole_;
  long long worst_ = 0;
};
