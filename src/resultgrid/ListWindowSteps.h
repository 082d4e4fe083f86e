#pragma once
// The steps the result grid's files share (frmListRS.cpp, its lists and its commands):
// how a step's failure is taken and where saved reports go.
#include <QString>
#include <exception>
#include <functional>
#include <string>

#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

namespace listwindow {

inline constexpr const char* kModule = "frmListRS";

using cp1252::Q;

inline std::string ReportsFolder() { return paths::ProgramFile("Reports"); }

// Runs one step; a failure skips the step silently (the load, activation, focus and
// unload steps go on with their next step).
inline void Quiet(const std::function<void()>& step) {
  try {
    step();
  } catch (const RuntimeError&) {
  } catch (const std::exception&) {
  }
}

// Runs one statement of a command; a failure is reported and the command goes on.
inline void Reported(const std::function<void()>& step) {
  RunStep(kModule, [&] { step(); });
}

}  // namespace listwindow
