#pragma once
// Work folders. Every window (or command) keeps its work files in a folder of its own
// below TempFiles in the program folder ("TempFiles\Assets", "TempFiles\RouteCheck"),
// and empties only that one: a work file another open window holds is never removed
// under it. Nothing empties TempFiles as a whole. The file names inside a work folder
// are the window's own ("Index.csv", "<stem>xml").
//
//   const std::string work = workfolder::Fresh(kWorkFolder);   // a command that starts clean
//   const std::string file = paths::Join(workfolder::Ensure(kWorkFolder), "Index.csv");
//
// `owner` is one plain name (paths::IsPlainName), fixed in the window's source.
// These functions touch no widget and let no events run, so a job on a worker may call
// them.
#include <string>
#include <string_view>

namespace workfolder {

// The internal path of `owner`'s work folder, "<program>\TempFiles\<owner>" (without a
// trailing "\"); nothing is made.
std::string Path(std::string_view owner);
// The same folder, made (with TempFiles) when missing. RuntimeError 75 when it cannot be.
std::string Ensure(std::string_view owner);
// The folder emptied (every file and folder in it removed, read-only ones too) and made
// again; TempFiles itself and every other owner's folder stay as they are. When TempFiles
// is a link to a folder elsewhere, nothing is removed (those files are not the program's).
// RuntimeError 75 when the folder cannot be made.
std::string Fresh(std::string_view owner);
// The same at once: the old folder is moved aside in TempFiles ("<owner>~<n>", one step
// of the system) and a new one made; what the old one held is removed on a job thread,
// which the program's end waits for (work::WaitForJobsLeft). Such a folder an earlier
// run left goes the same way. For a folder of many work files, or a disk slow to remove
// them, when a command starts clean and must not wait.
std::string FreshAtOnce(std::string_view owner);
// The folder `folder` (internal; any folder, not only a work folder) moved aside beside
// itself in one step of the system ("<name>~<process>-<n>") and removed on a job thread
// as FreshAtOnce does, with any such folder an earlier run left beside it (only names of
// that exact form). True when it was moved or nothing of that name was there; false when
// it could not be moved or is no folder (a file, a link): the caller deals with it in
// place.
bool MoveAsideToRemove(const std::string& folder);

}  // namespace workfolder
