#pragma once
// The asset editor's window variables. The window's controls are destroyed when it
// closes, but these values belong to the window object, which lives for the whole run:
// the next opening finds them as the last one left them, and opening sets none of them.
// Commands of the window (its scans, list commands, reports and edits) keep their
// working state here.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/cScanPath.h"
#include "platform/VbArray.h"

// The asset window's work folders below TempFiles (workfolder::): its scans, reports,
// lists and stock edits work in the first, emptied when the window opens; the picture
// preview in the second, emptied at every preview.
inline constexpr char kAssetsWorkFolder[] = "Assets";
inline constexpr char kAssetPreviewWorkFolder[] = "AssetPreview";

struct frmAssetsState {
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
  // The scanners of "Add to List" (and the other SP scans) and of "List QD consists";
  // each scan command puts a new one here.
  std::unique_ptr<cScanPath> SP;
  std::unique_ptr<cScanPath> SQ;
  // True only while "Find Zero Length Files" walks: every file found is a plain row.
  bool blnZeroLengthScan = false;
};

// The one set of window variables of the run.
inline frmAssetsState& AssetsWindowState() {
  static frmAssetsState state;
  return state;
}
