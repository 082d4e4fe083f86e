#pragma once
// The work folders of this run (platform/WorkFolder.h) as the program ends. Each folder
// Ensure, Fresh or FreshAtOnce made or used is this run's from then on: held for as long
// as the program runs (a shared lock on the open folder), so that another running copy of
// the program that ends meanwhile leaves it in place. Nothing empties TempFiles as a whole.
namespace workfolder {

// Removes every work folder this run made or used, with all it holds (read-only folders
// too), except one another running copy holds as well: that one stays as it is, for that
// copy to remove as it ends. TempFiles itself stays; through a TempFiles that is a link
// nothing is removed.
void RemoveThisRunsFolders();

}  // namespace workfolder
