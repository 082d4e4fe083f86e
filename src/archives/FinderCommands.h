#pragma once
// The main window's five archive finders (Files menu): each walks the simulator folder
// for .ap archives, keeps those its filters keep with their unpacked state, and shows
// the result grid on the list (mode 11 with size, date and folder size, mode 14 paths
// only). A Stop box stands while the walk runs; a stopped walk says its list is
// incomplete. A result grid left open is closed first, so the new list stands alone.
#include <cstdint>

#include "archives/ArchiveFinder.h"

namespace archives {

struct FinderRow {
  const char* entry;       // the menu entry, also the procedure its failures name
  const char* startBelow;  // the folder walked, below the simulator folder ("" for all of it)
  const char* pattern;     // the file names taken
  FinderFilters filters;
  int32_t mode;  // the result grid's mode
};

inline constexpr FinderRow kFinderRows[] = {
    {.entry = "mnuFindAllAP", .startBelow = "", .pattern = "*.ap", .filters = {}, .mode = 11},
    {.entry = "mnuNoDet", .startBelow = "", .pattern = "*.ap", .filters = {}, .mode = 14},
    {.entry = "mnuMC", .startBelow = "", .pattern = "MainContent.ap", .filters = {}, .mode = 11},
    {.entry = "mnuSce", .startBelow = "\\Content\\Routes", .pattern = "*.ap",
     .filters = {.skipMainContent = true}, .mode = 11},
    {.entry = "mnuFA", .startBelow = "", .pattern = "*.ap", .filters = {.assetsOnly = true}, .mode = 11},
};

// Runs the finder of `row` and shows the result grid modeless. Nothing happens while
// another long command runs.
void RunFinder(const FinderRow& row);

}  // namespace archives
