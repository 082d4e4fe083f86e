#pragma once
// The finder's shared values: the blueprint "Where is it used?" looks for.
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(ScenariosValues)
VELDANE_SHARED(ScenariosValues, std::string, FindItemName);
