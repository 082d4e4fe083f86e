#pragma once
// The consist builders' shared values: the answers of the random consist dialog.
#include <cstdint>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(ConsistsValues)
// dlgConGen's answers, read by Generate Consist: the number of wagons (0 after Cancel)
// and how they are picked (0, 1 to 9, or 10). Both keep their values for the run.
VELDANE_SHARED(ConsistsValues, int16_t, GenWagonCount);
VELDANE_SHARED(ConsistsValues, int16_t, GenRandomness);
