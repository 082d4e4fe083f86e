// Running outside programs and ending this program: the two process helpers of myfile.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "foundation/myfile.h"
#include "platform/Process.h"

double ShellAndWait(const std::string& commandLine, bool pumpEvents, int32_t windowStyle) {
  CurrentProcedureName = "ShellAndWait";
  // A program that could not be started gives 0; the callers then find its expected
  // output missing and report that themselves.
  return process::RunAndWait(commandLine, pumpEvents, windowStyle).processId;
}

void KillProcessByName(const std::string& name) {
  CurrentProcedureName = "KillProcessByName";
  // Only this program's own process is ever ended: other copies of the program and
  // other programs are never matched by name.
  if (!process::IsOwnProgramName(name, process::OwnProgramFileName())) return;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::exit(0);
}
