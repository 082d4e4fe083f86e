#pragma once
// A rename that never replaces an entry already at the target name, for every caller
// that moves a file or folder into a name it found free (backups, staged files, an
// extraction's new folders).

namespace fileops {

// Renames `from` in the folder open as `fromFolder` to `to` in the folder open as
// `toFolder` (either may be AT_FDCWD, the names then taken as paths) unless `to` is
// there already: 0, else the system's reason (EEXIST: the name is taken). Where the system
// cannot rename so, a file is linked under `to` (which never replaces) and `from` removed;
// a folder, or a file system without links, is asked about the name just before a plain
// rename.
int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

}  // namespace fileops
