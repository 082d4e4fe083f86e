#pragma once
// The result grid's shared values: its mode, the saved-list choice of the Reports
// menu, the lists it hands back to its opener and the report file it proposes. The
// window's own fields that live for the whole run are here too.
#include <cstdint>
#include <string>

#include "foundation/SharedList.h"
#include "platform/VbArray.h"

VELDANE_SHARED_LIST(ResultGridValues)
VELDANE_SHARED(ResultGridValues, int16_t, ListWindowMode);
VELDANE_SHARED(ResultGridValues, bool, InvalidScenarioMode);
VELDANE_SHARED(ResultGridValues, bool, OpenCsvReport);
VELDANE_SHARED(ResultGridValues, bool, OpenExcelReport);
VELDANE_SHARED(ResultGridValues, std::string, ReportRouteName);
VELDANE_SHARED(ResultGridValues, VbArray<std::string>, StockList);  // 0..500, grown by 500
VELDANE_SHARED(ResultGridValues, int32_t, StockListCount);
VELDANE_SHARED(ResultGridValues, VbArray<std::string>, GeometryFiles);  // 0..500, grown
VELDANE_SHARED(ResultGridValues, int32_t, GeometryFileCount);
VELDANE_SHARED(ResultGridValues, VbArray<std::string>, UsedItems);
VELDANE_SHARED(ResultGridValues, int32_t, UsedItemCount);
VELDANE_SHARED(ResultGridValues, bool, ListGridReturned);  // set when the result grid hands back its geometry list
VELDANE_SHARED(ResultGridValues, std::string, ReportFileStem);
VELDANE_SHARED(ResultGridValues, std::string, ReportFileSuffix);
VELDANE_SHARED(ResultGridValues, bool, SaveAsBatch);
// The window's fields kept for the whole run (frmListRS::FindStartRow …).
VELDANE_SHARED(ResultGridValues, int32_t, ListFindStartRow);
VELDANE_SHARED(ResultGridValues, int16_t, ListFindColumn);
VELDANE_SHARED(ResultGridValues, std::string, ListFileDate);
VELDANE_SHARED(ResultGridValues, bool, ListDuplicatesRemoved);
