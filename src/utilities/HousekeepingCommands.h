#pragma once
// The main window's Options commands that hand work to a batch file or an outside
// program, and "Run Kelvash" of its Graphics Tools menu:
// - "Make all RW files Read/Write" (mnuReadWrite): clears the read-only mark of every
//   file and folder below the simulator folder (ATTRIB -R ... /s /d).
// - "Make files in Selected folder Read/Write" (mnuSelRW): the same below a folder the
//   user confirms in the folder picker; a closed picker, or a folder that is not there,
//   clears nothing.
// - "Register SuperPicture2.ocx" (mnuSP): the registration batch (regsvr32, then Pause).
// - "Run Kelvash" (mnuKelvash): runs KelvashPath and waits for it to end.
// Read-only here is the file's lack of write permission for its owner.
#include <optional>
#include <string>

namespace housekeeping {

// The batch line that clears the read-only mark below `folder` (internal form); nothing
// for a folder no batch line can hold.
std::optional<std::string> ReadWriteLine(const std::string& folder);
// The two lines of the registration batch for the program folder `programFolder`.
std::optional<std::string> RegisterLines(const std::string& programFolder);

void mnuReadWrite_Click();
void mnuSelRW_Click();
void mnuSP_Click();
void mnuKelvash_Click();

// The work folder below TempFiles that holds do_read.bat.
inline constexpr const char* kReadWriteWorkFolder = "ReadWrite";

}  // namespace housekeeping
