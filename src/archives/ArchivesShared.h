#pragma once
// The archive tools' shared values: the hand-over from the result grid window's archive
// commands to the archive manager, which opens that archive at its next load.
#include <string>

#include "foundation/SharedList.h"

// The archive manager's work folder below TempFiles (workfolder::): the entries a user
// views are extracted there.
inline constexpr char kArchiveEntriesWorkFolder[] = "ArchiveEntries";

VELDANE_SHARED_LIST(ArchiveValues)
// The archive the result grid's archive commands last reached (full internal path).
VELDANE_SHARED(ArchiveValues, std::string, SelectedArchive);
// Set with SelectedArchive; the archive manager clears it when it takes the archive.
VELDANE_SHARED(ArchiveValues, bool, SelectedArchivePending);
