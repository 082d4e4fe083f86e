#pragma once
// What one command learns of the file system, asked once. A command that looks up
// thousands of paths (every vehicle of every scenario, every reference of every
// blueprint) asks the same questions again and again: the same vehicle in many
// scenarios, the same texture from many blueprints, the same folder for each of its
// files. While a CommandLookups is alive, the path look-ups answer a question asked
// before from what the command has learnt:
//   - paths::ToNative's spelling of an internal path (and each part of it it asked),
//   - whether a folder's cached listing is still the folder's (its time asked once), and
//     then that a name it lacks in every case is not there (a report's missing files),
//   - IsReadableFile (and FileExists above it), what a report asks of each reference.
// Every thread sees it: a command makes one on the window's thread before its jobs
// start on the pool and ends it after they are done. What the program itself changes
// meanwhile through the file layer (a file made, removed or renamed, a tree copied) is
// never answered from before the change. A change others make while the command runs is
// seen by the next command, not by this one: make one around a command that reads, lists
// and checks, never around one that waits for the user between its steps.
#include <string>
#include <string_view>

namespace paths {

class CommandLookups {
 public:
  CommandLookups();
  ~CommandLookups();  // the last one alive forgets what was learnt
  CommandLookups(const CommandLookups&) = delete;
  CommandLookups& operator=(const CommandLookups&) = delete;
};

// Whether the internal path names a file that opens for reading (a folder does not),
// its names looked up in any letter case where they are not there as written. A file
// there as written, of this user's own and readable to them, costs one system call.
bool IsReadableFile(std::string_view internal);

// The internal path with each of its names that exists spelt as the disk has it (the
// drive as written): a walk that joins many names onto one folder asks for each of
// them as it exists, one question each, not a look-up of every folder on its way.
std::string SpeltAsOnDisk(std::string_view internal);

// How many questions the look-ups have asked the system since the program started
// (tests count them: a question answered from what a command learnt asks none).
long long QuestionsAsked();

}  // namespace paths
