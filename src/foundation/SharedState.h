#pragma once
// The program-wide values through which windows hand data to each other: a caller sets
// a mode value and its input just before it shows a window; a dialog leaves its answer
// here for its opener. Every value lives for the whole run and has one name everywhere.
// All of it is used on the user-interface thread only.
#include <cstdint>
#include <array>
#include <string>
#include <variant>

#include "platform/VbArray.h"

// A dynamically typed list element (stock entries, scenario list values).
using VbValue = std::variant<std::monostate, std::string, double, int32_t, bool>;

// ---- error reporting and language ----------------------------------------------------
inline std::string CurrentProcedureName;
inline VbArray<std::string> LanguageText;  // 1..number of records of the language file
inline std::string LanguageName;            // preference 12, default "English"
inline std::string LanguageFileName;        // "Lang_" & LanguageName & ".txt"

// ---- paths and settings (preference numbers in brackets) ------------------------------
inline std::string SimulatorPath;      // [7]
inline std::string TextureEditorPath;  // [5]
inline std::string TextureViewerPath;  // [6]
inline std::string PdfReaderPath;      // [10]
inline std::string KelvashPath;        // [11]
inline std::string BackupFolder;       // [13]
inline std::string PreloadFolder;      // [25]
inline std::string EditorFontSize;     // [16]
inline int16_t EditorWidth = 0, EditorHeight = 0, EditorTop = 0, EditorLeft = 0;  // [1-4]
inline int16_t EditorWindowState = 0;                                            // [18]
inline int16_t ScenarioEditorWidth = 0, ScenarioEditorHeight = 0, ScenarioEditorTop = 0,
               ScenarioEditorLeft = 0;                                           // [19-22]
inline int16_t ListWindowWidth = 0, ListWindowHeight = 0, ListWindowTop = 0,
               ListWindowLeft = 0;                                               // [28-31]
inline bool SkipStartWindow = false;        // [14] as the start window reads it
inline bool StoredSkipStartWindow = false;  // [14] as the main window reads it
inline bool DontAskOnExit = false;          // [15]
inline bool WarnIfNotSaved = false;         // [23]
inline bool NoNewVersionAdvice = false;     // [26]
inline bool KeptPreference8 = false, KeptPreference24 = false, KeptPreference27 = false;
inline std::string KeptPreference9, KeptPreference17;
// [32] Which converter turns the simulator's binary files into XML and back: "Native"
// (the built-in codec; also when empty), "Wine" (serz.exe, run through Wine when it is a
// Windows program) or "Proton" (serz.exe through the Proton Steam uses for the simulator).
inline std::string ConverterChoice;
inline std::string TempBitmapPath;
inline bool AboutFromMenu = false;

// ---- current file and item -----------------------------------------------------------
inline std::string CurrentFile;
inline std::string CurrentFileExtension;
inline bool OpenedFromCommandLine = false;
inline bool OpenWithoutDialog = false;
inline std::string ProductFolder;
inline std::string AssetItemName;
inline std::string RoutePath;
inline std::string FindItemName;

// ---- window modes and flags ----------------------------------------------------------
inline int16_t ListWindowMode = 0;
inline int16_t MarkerMode = 0;
inline int16_t FolderWindowMode = 0;
inline bool PackageRouteMode = false;
inline bool AssetsFolderMode = false;
inline bool InvalidScenarioMode = false;
inline bool OpenSavedReport = false;
inline bool OpenCsvReport = false;
inline bool OpenExcelReport = false;
inline bool ContentRoutesMode = false;
inline bool SteamPhysics = false;

// ---- hand-over between windows -------------------------------------------------------
inline std::string ScenarioPropertiesText;
inline std::string ScenarioXml;
inline std::string ScenarioFolder;
inline std::string SelectedRoutePath;
inline bool StockListBuilt = false;
inline std::string ScenarioStockText;
inline std::string SelectedListItem;
inline std::string ReportRouteName;
inline std::string QDConsistText;
inline std::string IndexProvider;
inline std::string IndexProduct;
inline std::string IndexBlueprintPath;
inline std::string IndexField3;
inline std::string IndexField5;
inline std::string PhysicsStockName;
inline std::string PhysicsBlueprintPath;
inline std::string PhysicsBlueprintXml;
inline std::string PhysicsXmlStem;
inline std::string MixMapFolder;
inline std::string ChosenFolder;
inline std::string DlgFolderPath;
inline std::string PackageFolder;
inline bool LightPackNeeded = false;
inline bool RouteTilesEdited = false;
inline std::string UnpackMode;
inline std::string ScratchText;

// ---- route window (frmDelRoute) and its small windows --------------------------------
class QWidget;
inline std::string ListedRouteName;   // trimmed display name of the route the scenario grid lists
inline bool ScanAborted = false;      // "&Abort" of the route window's scans
inline std::string DetailsRouteName;  // the route of the route details window
inline std::string DetailsRoutePath;
inline int32_t GeoPositionStart = 0;
inline std::string BrowseFilterBlock;
inline std::string DescriptionFolder;
inline QWidget* DescriptionWindow = nullptr;  // the open description window, if any
inline std::string TracksBinPath;

// ---- lists and their counts ----------------------------------------------------------
inline VbArray<std::string> RouteNames;          // 0..500, cut to the count
inline VbArray<std::string> RouteFolders;        // 0..500, cut to the count
inline VbArray<std::string> RouteIndexNames;     // 1..1000
inline VbArray<std::string> RouteIndexFolders;   // 1..1000
inline int16_t RouteIndexCount = 0;
inline VbArray<std::string> FoundArchives;       // 0..500, grown by 100
inline VbArray<std::string> FoundArchiveStates;  // 0..500, grown by 100
inline int16_t FoundArchiveCount = 0;
inline VbArray<VbValue> StockEntries;            // 0..1000, grown
inline int32_t StockEntryCount = 0;
inline VbArray<std::string> StockList;           // 0..500, grown by 500
inline int32_t StockListCount = 0;
inline VbArray<std::string> GeometryFiles;       // 0..500, grown
inline int32_t GeometryFileCount = 0;
inline VbArray<std::string> UsedItems;
inline int32_t UsedItemCount = 0;
inline bool ListGridReturned = false;  // set when the result grid hands back its geometry list
inline VbArray<std::string> ScenarioListText;    // 0..50, grown by 50
inline VbArray<VbValue> ScenarioListValues;      // 0..50, grown

// Stores `path` at `index` of FoundArchives and `state` at the same index of
// FoundArchiveStates. When the count of entries (index + 1) then exceeds the upper
// bound, both arrays grow by 100 at once, contents kept: storing entry 500 of 0..500
// gives 0..600.
void StoreFoundArchive(long index, const std::string& path, const std::string& state);

// ---- dialog results ------------------------------------------------------------------
inline std::string NewFileName;
inline std::string NewInternalName;
// The mass dialog's answer: the two values and whether it was cancelled.
inline float MassValue = 0;
inline float CapacityValue = 0;
inline bool MassCancelled = false;
// The engine-script command's exhaust and clag child names of the row it works on (two
// places), and that row's locomotive script file (empty when the row has none).
inline std::array<std::string, 2> ExhaustNames;
inline std::string LocoScriptPath;
inline std::string NewFolderName;
inline std::string NewAssetCategory;
inline bool DialogCancelled = false;
inline bool AddBogieAudio = false;
inline bool AddWagonSound = false;
inline std::string BogieAudioName;
inline int32_t SearchFoundPos = 0;
inline int32_t SearchStartPos = 0;

// ---- substitution dialog and the result grid's route-tile edits ------------------------
// The item of the selected grid row (in), the dialog's answer (out) and the tile folder
// of the chosen kind; ListedItemKind: 0 none, 1 scenery, 2 loft, 3 road, 4 track.
inline std::string ListedProvider, ListedProduct, ListedBlueprintID;
inline int16_t ListedItemKind = 0;
inline std::string ItemProvider, ItemProduct, ItemBlueprintID;
inline std::string SubstituteProvider, SubstituteProduct, SubstituteBlueprintID;
inline std::string TileFolder;
inline bool SubstituteCancelled = false;
inline bool TrackItemChosen = false;

// ---- print hand-over -----------------------------------------------------------------
inline int16_t PrintSource = 0;  // 2 result grid, 5 asset grid, 6 scenario grid,
                                 // 8 provider grid, 15 route list, 77 PrintText
inline std::string PrintText;
inline std::string PrintHeading;
inline int16_t PrintOrientation = 0;

// ---- scan hand-over ------------------------------------------------------------------
inline std::string ScanPattern;
inline std::string CategoryFilter;
inline bool LimitScan = false;
inline bool GridFromFullScan = false;
inline bool MissingAssetsMode = false;  // the asset scan lists only the file looked for
inline bool GridItemsRemoved = false;   // the next "Add to List" reports a removal
inline std::string ThumbnailFolder;     // "<program>\Thumbnails", empty when missing

// ---- report hand-over ----------------------------------------------------------------
inline std::string ReportText;
inline std::string ReportFileStem;
inline std::string ReportFileSuffix;
inline bool SaveAsBatch = false;

// Puts every value back to its start state (empty, 0, False, no elements); tests use it.
void ResetSharedState();
