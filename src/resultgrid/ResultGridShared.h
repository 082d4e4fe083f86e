#pragma once
// The result grid's shared values: its mode, the report file it proposes and whether a
// used list is saved as a batch file. The window's own fields that live for the whole
// run are here too. What an opener hands the window as it loads, and the lists it hands
// back, are its Request and Result (resultgrid/frmListRS.h).
#include <cstdint>
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(ResultGridValues)
// Read as the window loads, becomes active, gets the focus and unloads; an opener may
// fill the loaded window and set another mode before showing it.
VELDANE_SHARED(ResultGridValues, int16_t, ListWindowMode);
VELDANE_SHARED(ResultGridValues, bool, InvalidScenarioMode);
VELDANE_SHARED(ResultGridValues, std::string, ReportFileStem);
VELDANE_SHARED(ResultGridValues, std::string, ReportFileSuffix);
VELDANE_SHARED(ResultGridValues, bool, SaveAsBatch);
// The window's fields kept for the whole run (frmListRS::FindStartRow …).
VELDANE_SHARED(ResultGridValues, int32_t, ListFindStartRow);
VELDANE_SHARED(ResultGridValues, int16_t, ListFindColumn);
VELDANE_SHARED(ResultGridValues, std::string, ListFileDate);
VELDANE_SHARED(ResultGridValues, bool, ListDuplicatesRemoved);
