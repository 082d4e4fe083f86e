#pragma once
// The result grid's shared values: the window's own fields that live for the whole run
// are its class's (frmListRS::Carried()), entered in this list.
// Its mode, whether a used list is saved as a batch file and whatever else an opener
// hands the window are its Request; the lists it hands back its Result
// (resultgrid/frmListRS.h).
#include <cstdint>
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(ResultGridValues)
