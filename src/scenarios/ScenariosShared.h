#pragma once
// The scenario tools' shared values: what the scenario browser's listing and hand-over
// leave for the scenario windows. The folders without properties that a listing found are
// the browser's own (frmShowRoutes::InvalidFolders()).
#include <string>
#include <vector>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(ScenariosValues)
// Whether the user accepted the scenario details window's timetable warning: once, for
// the rest of the run.
VELDANE_SHARED(ScenariosValues, bool, TimetableWarningAccepted);
// The stock pick: the stock row the index, the quick-drive or the consist builder window
// picked last (provider, product, name, blueprint path, category), which the editor's
// swaps and added rows take.
VELDANE_SHARED(ScenariosValues, std::string, IndexProvider);
VELDANE_SHARED(ScenariosValues, std::string, IndexProduct);
VELDANE_SHARED(ScenariosValues, std::string, IndexField3);
VELDANE_SHARED(ScenariosValues, std::string, IndexBlueprintPath);
VELDANE_SHARED(ScenariosValues, std::string, IndexField5);
