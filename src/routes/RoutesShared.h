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

// ---- provider list editor (frmProvider) ---------------------------------------------------
// What outlives the window: the count of product folders found, which the progress
// figure goes on from when the window is opened again in the same run.
struct frmProviderState {
  long ProductFolderCount = 0;

  bool operator==(const frmProviderState&) const = default;
};
inline void ChangeValue(frmProviderState& s) { s.ProductFolderCount += 7; }

VELDANE_SHARED_LIST(RouteBuildValues)
VELDANE_SHARED_STATE(RouteBuildValues, frmProviderState, ProviderWindow);

// ---- world-editor markers (frmMKRE) -------------------------------------------------------
// The route chosen last, kept by the window object across closing and opening: its name
// as the route file holds it (RawName), the marker set name the files are named after
// (decoded; a save may number it), its RouteProperties.xml and text, and the
// RouteMarkers folder of its own provider and product. `Problem` says why markers
// cannot be saved for it (empty when they can).
struct frmMKREState {
  std::string RawName;
  std::string MarkerSetName;
  std::string RouteFilePath;
  std::string RouteText;
  std::string RawProvider;
  std::string RawProduct;
  std::string MarkerFolder;
  std::string Problem;

  bool operator==(const frmMKREState&) const = default;
};
inline void ChangeValue(frmMKREState& s) { s.RawName += "changed"; }
VELDANE_SHARED_STATE(RouteBuildValues, frmMKREState, WorldEditorMarkers);
