#pragma once
// The asset editor's shared values: its lists (AssetsValues, RollingStockValues), and the
// window's state object (frmAssetsState), which the window holds. The window's controls
// and its state end when it closes; its variables (AssetsCarried) are handed on to the
// next opening, which finds them as the last one left them, and opening sets none of them.
// Commands of the window (its scans, list commands, reports and edits) keep their
// working state in the window's state.
#include <cstdint>
#include <memory>
#include <string>

#include <array>
#include <vector>

#include "foundation/SharedList.h"
#include "foundation/cScanPath.h"
#include "platform/VbArray.h"

// The asset window's work folders below TempFiles (workfolder::): its scans, reports,
// lists and stock edits work in the first, emptied when the window opens; the picture
// preview in the second, emptied at every preview.
inline constexpr char kAssetsWorkFolder[] = "Assets";
inline constexpr char kAssetPreviewWorkFolder[] = "AssetPreview";

namespace assets {

// The blueprint the child listing showed last. The removal and the smoke-stack commands
// work on it, whatever other commands of the window worked on in between.
struct ChildListRecord {
  std::string ChildListStem;  // the blueprint's file name up to and including its "."
  std::string blueprintPath;  // internal path of the listed blueprint
  std::string productFolder;  // <SimulatorPath>\Assets\<Provider>\<Product>
  std::string itemName;       // the listed row's Name cell

  bool operator==(const ChildListRecord&) const = default;
};

}  // namespace assets

// The asset window's variables that a later opening finds as this one left them: closing
// the window loses its rows, not these. The window takes them as it is made and hands them
// back (AssetsCarriedOver) as it ends.
struct AssetsCarried {
  // The grid's selected rows when a command started (32-bit: a grid holds more rows
  // than a 16-bit number reaches).
  VbArray<int32_t> intSelRows;
  std::string strAssetFile;      // row key, then the blueprint's full path
  std::string strFileStem;       // blueprint file name up to and including its last "."
  std::string strBlueprintFolder;
  bool blnRollingStockOnly = false;  // "Rolling stock only", latched when a scan starts
  bool blnExcludePreLoad = false;    // "Exclude PreLoad", latched when a scan starts
  bool blnConvertBin = false;        // the scans convert and classify ".bin" files
  int32_t lngItemCount = 0;          // running number of the rows a scan adds
  bool blnUnderContent = false;      // the last classified blueprint lies under Content
  std::string strMissingName;        // the file "Process Missing Assets File" looks for
  std::string varFindPattern;
  int16_t intFindColumn = 0;
  int32_t lngFindRow = 0;
  std::string strLoadedListFile;
  VbArray<double> dblLodDistances;
  VbArray<std::string> strTextureList;
  std::string strasset;  // the folder last opened by a click in the folder list
  std::string stritem;   // strasset from its first "Rail Works" on
  assets::ChildListRecord childList;  // the blueprint the child listing showed last
  // The freight-sound dialog's last OK (add the bogie sound, add the wagon's sound
  // entry): a later wagon-sound command whose dialog is closed by its frame runs with them.
  std::array<bool, 2> freightChoices{};

  bool operator==(const AssetsCarried&) const = default;
};
inline void ChangeValue(AssetsCarried& s) { s.strAssetFile += "changed"; }

// The asset window's own values (frmAssets holds them and they end with it): those
// carried from the last opening, and this opening's scanners.
struct frmAssetsState : AssetsCarried {
  // The scanners of "Add to List" (and the other SP scans) and of "List QD consists";
  // each scan command puts a new one here.
  std::unique_ptr<cScanPath> SP;
  std::unique_ptr<cScanPath> SQ;
  // True only while "Find Zero Length Files" walks: every file found is a plain row.
  bool blnZeroLengthScan = false;
  // "Find Zero Length Files" filled the grid (a scan of every file): the delete button
  // then clears the grid instead of scanning again, and clears this.
  bool gridFromFullScan = false;
  // True only while "Process Missing Assets File" walks: the scan lists only the file
  // named strMissingName.
  bool missingAssetsMode = false;
};

// ---- the asset window's values -------------------------------------------------------------
VELDANE_SHARED_LIST(AssetsValues)
// The window variables as the last opening of the asset window left them.
VELDANE_SHARED(AssetsValues, AssetsCarried, AssetsCarriedOver);
VELDANE_SHARED(AssetsValues, std::string, AssetItemName);
VELDANE_SHARED(AssetsValues, std::string, NewInternalName);
VELDANE_SHARED(AssetsValues, std::string, CategoryFilter);
VELDANE_SHARED(AssetsValues, std::string, ThumbnailFolder);  // "<program>\Thumbnails", empty when missing

// ---- rolling-stock commands ------------------------------------------------------------
VELDANE_SHARED_LIST(RollingStockValues)
// The light table's rows of the kind the last light command read, from row 1 (row 0 and
// column 11 unused). It starts with rows 0..50 and grows past them; rows beyond the last
// count keep older contents and are never shown or used.
using LightTableRows = std::vector<std::array<std::string, 12>>;
VELDANE_SHARED(RollingStockValues, LightTableRows, LightTable);

