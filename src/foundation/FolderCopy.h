#pragma once
// The copy of a whole folder into another through do_clone.bat, as the clone commands
// (the route window's and the asset editor's) make it: one xcopy line with every file
// and every non-empty subfolder, files of the same name in the target replaced, run by
// the batch runner in the command's own work folder.
#include <string>

namespace foldercopy {

// The one line of do_clone.bat, each path quoted for a batch line; empty when a path
// holds what no quoting can carry (a double quote, a line break, NUL).
std::string XcopyLine(const std::string& source, const std::string& target);

// Writes <workFolder>\do_clone.bat for the copy of `source` into `target` and runs it
// from `workFolder` through the batch runner, letting window events run while it waits;
// the run may change files in the target and the work folder alone. False, with
// `problem` for the user, when a path was refused, the batch file could not be written
// or the copy reported a failure.
bool Run(const std::string& source, const std::string& target, const std::string& workFolder, std::string& problem);

}  // namespace foldercopy
