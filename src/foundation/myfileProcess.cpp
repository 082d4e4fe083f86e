// Running outside programs and ending this program: the two process helpers of myfile.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "foundation/ErrorModule.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/batch/Process.h"

double ShellAndWait(const std::string& commandLine, bool pumpEvents, int32_t windowStyle) {
  const ProcedureScope procedure("ShellAndWait");
  // A program that could not be started gives 0; the callers then find its expected
  // output missing and report that themselves.
  (void)windowStyle;  // no console windows to show or hide here
  process::Options options;
  options.letEventsRun = pumpEvents;
  // A batch file's questions are the user's, asked in a message box.
  options.ask = [](const std::string& prompt, int style) { return ui::MsgBox(prompt, style); };
  return static_cast<double>(process::Run(commandLine, options).processId);
}

void KillProcessByName(const std::string& name) {
  const ProcedureScope procedure("KillProcessByName");
  // Only this program's own process is ever ended: other copies of the program and
  // other programs are never matched by name.
  if (!process::IsOwnProgramName(name, process::OwnProgramFileName())) return;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::exit(0);
}
