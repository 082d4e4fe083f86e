#pragma once
// The routes folder's shared values: the substitution dialog and the result grid's
// route-tile edits.
#include <cstdint>
#include <string>

#include "foundation/SharedList.h"

// ---- substitution dialog and the result grid's route-tile edits ------------------------
// The item of the selected grid row (in), the dialog's answer (out) and the tile folder
// of the chosen kind; ListedItemKind: 0 none, 1 scenery, 2 loft, 3 road, 4 track.
VELDANE_SHARED_LIST(TileEditValues)
VELDANE_SHARED(TileEditValues, std::string, ListedProvider);
VELDANE_SHARED(TileEditValues, std::string, ListedProduct);
VELDANE_SHARED(TileEditValues, std::string, ListedBlueprintID);
VELDANE_SHARED(TileEditValues, int16_t, ListedItemKind);
VELDANE_SHARED(TileEditValues, std::string, ItemProvider);
VELDANE_SHARED(TileEditValues, std::string, ItemProduct);
VELDANE_SHARED(TileEditValues, std::string, ItemBlueprintID);
VELDANE_SHARED(TileEditValues, std::string, SubstituteProvider);
VELDANE_SHARED(TileEditValues, std::string, SubstituteProduct);
VELDANE_SHARED(TileEditValues, std::string, SubstituteBlueprintID);
VELDANE_SHARED(TileEditValues, std::string, TileFolder);
VELDANE_SHARED(TileEditValues, bool, SubstituteCancelled);
VELDANE_SHARED(TileEditValues, bool, TrackItemChosen);

// ---- provider list editor (frmProvider) and world-editor markers (frmMKRE) ----------------
// What these windows keep from one opening to the next in a run is each window class's
// own private static (frmProvider::kept_, read through frmProvider::Kept(), and
// frmMKRE::chosen_), entered in this list so the one reset puts it back.
VELDANE_SHARED_LIST(RouteBuildValues)
