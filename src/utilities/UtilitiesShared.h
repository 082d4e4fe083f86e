#pragma once
// The folder picker's shared values.
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(UtilitiesValues)
VELDANE_SHARED(UtilitiesValues, std::string, DlgFolderPath);
