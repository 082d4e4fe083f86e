#pragma once
// The copy of a whole folder into another through do_clone.bat, as the clone commands
// (the route window's and the asset editor's) make it: one xcopy line with every file
// and every non-empty subfolder, files of the same name in the target replaced, run by
// the batch runner in the command's own work folder.
#include <functional>
#include <string>

namespace foldercopy {

// How the copy runs: on the window's thread letting window events run while it waits
// (the default), or in a job on a worker (`letEventsRun` false), where it ends early
// when `stopped` answers true and tells a batch file it could not write through `tell`
// (without one, in a message box).
struct How {
  bool letEventsRun = true;
  std::function<bool()> stopped{};
  std::function<void(const std::string& problem)> tell{};
  // The words the line starts with: the route window's clones write "call xcopy", the
  // asset clones "Call xcopy".
  std::string call = "call xcopy";
};

// The one line of do_clone.bat, each path quoted for a batch line; empty when a path
// holds what no quoting can carry (a double quote, a line break, NUL).
std::string XcopyLine(const std::string& source, const std::string& target, const std::string& call = "call xcopy");

// Writes <workFolder>\do_clone.bat for the copy of `source` into `target` and runs it
// from `workFolder` through the batch runner as `how` says; the run may change files in
// the target and the work folder alone. False, with `problem` for the user, when a path
// was refused, the batch file could not be written, the copy reported a failure or was
// stopped.
bool Run(const std::string& source, const std::string& target, const std::string& workFolder, std::string& problem,
         const How& how = {});

// The problem of a copy that did not complete.
std::string NotCompleted(const std::string& source, const std::string& target);

}  // namespace foldercopy
