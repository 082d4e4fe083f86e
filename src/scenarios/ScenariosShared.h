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
