#pragma once
// The routes folder's shared values.
#include <cstdint>
#include <string>

#include "foundation/SharedList.h"

// ---- provider list editor (frmProvider) and world-editor markers (frmMKRE) ----------------
// What these windows keep from one opening to the next in a run is each window class's
// own private static (frmProvider::kept_, read through frmProvider::Kept(), and
// frmMKRE::chosen_), entered in this list so the one reset puts it back.
VELDANE_SHARED_LIST(RouteBuildValues)
