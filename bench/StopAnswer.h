#pragma once
// What a benchmark of a walk with a per-file hook (a window's `DeleteFileDone` …) needs
// to time a Stop: the walk holds after file `at` until it sees its stop; a timer on the
// window's thread presses Stop (`press`, by default the open busy guard's Abort, as a
// close of the window asks) once it holds; the time from the press to the stop seen
// is the Stop's answer. A header, so the benchmark glob does not take it for one.
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Paths.h"

namespace bench {

class StopAnswer {
 public:
  using Clock = std::chrono::steady_clock;
  StopAnswer(std::size_t at, std::function<void()> press = {}) : at_(at) {
    QObject::connect(&timer_, &QTimer::timeout, [this, press = std::move(press)] {
      ui::BusyScope* busy = ui::BusyScope::Current();
      if (!reached_ || !busy) return;
      pressed_ = Clock::now();
      if (press) press();
      else busy->RequestAbort();
      timer_.stop();
    });
    timer_.start(1);
  }
  // The window's hook.
  std::function<void(std::size_t, const std::atomic<bool>&)> Hook() {
    return [this](std::size_t file, const std::atomic<bool>& stop) {
      if (file != at_) return;
      reached_ = true;
      for (int waited = 0; !stop && waited < 5000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      seenNs_ = Clock::now().time_since_epoch().count();
    };
  }
  // Milliseconds from the press to the stop seen; -1 when the walk never held.
  double Ms() const {
    if (pressed_ == Clock::time_point{} || seenNs_ == 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::time_point(Clock::duration(seenNs_.load())) - pressed_)
        .count();
  }

 private:
  std::size_t at_;
  QTimer timer_;
  std::atomic<bool> reached_{false};
  std::atomic<long long> seenNs_{0};
  Clock::time_point pressed_{};
};

// The folders of a walk benchmark, made anew below the system's temporary folder under
// `name`: RailWorks (its Assets) and the program folder with its TempFiles, both made the
// program's own.
struct FreshFolders {
  std::filesystem::path work, sim, assets, program;
};
inline FreshFolders UseFreshFolders(const std::string& name) {
  namespace fs = std::filesystem;
  FreshFolders f;
  f.work = fs::temp_directory_path() / name;
  fs::remove_all(f.work);
  f.sim = f.work / "RailWorks";
  f.assets = f.sim / "Assets";
  f.program = f.work / "program";
  fs::create_directories(f.program / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(f.program));
  SimulatorPath = paths::ToInternal(f.sim);
  return f;
}

}  // namespace bench
