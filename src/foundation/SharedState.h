#pragma once
// The program-wide values through which windows hand data to each other: a caller sets
// a mode value and its input just before it shows a window; a dialog leaves its answer
// here for its opener. Every value lives for the whole run and has one name everywhere.
// All of it is used on the user-interface thread only.
//
// Each group is a list (see foundation/SharedList.h): a value is one VELDANE_SHARED
// line that gives its list, type, name and start value, and the reset follows from it.
// A new subsystem declares its own list in its own folder the same way. A value still
// declared as a plain `inline` variable here works as before, but must be put back by
// hand in ResetSharedState() until it moves into its list.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "foundation/SharedList.h"
#include "platform/VbArray.h"

// A dynamically typed list element (stock entries, scenario list values).
using VbValue = std::variant<std::monostate, std::string, double, int32_t, bool>;

// ---- error reporting and language ----------------------------------------------------
VELDANE_SHARED_LIST(LanguageValues)
VELDANE_SHARED(LanguageValues, std::string, CurrentProcedureName);
VELDANE_SHARED(LanguageValues, VbArray<std::string>, LanguageText);  // 1..number of records of the language file
VELDANE_SHARED(LanguageValues, std::string, LanguageName);  // preference 12, default "English"
VELDANE_SHARED(LanguageValues, std::string, LanguageFileName);  // "Lang_" & LanguageName & ".txt"

// ---- paths and settings (preference numbers in brackets) ------------------------------
VELDANE_SHARED_LIST(SettingsValues)
VELDANE_SHARED(SettingsValues, std::string, SimulatorPath);  // [7]
VELDANE_SHARED(SettingsValues, std::string, TextureEditorPath);  // [5]
VELDANE_SHARED(SettingsValues, std::string, TextureViewerPath);  // [6]
VELDANE_SHARED(SettingsValues, std::string, PdfReaderPath);  // [10]
VELDANE_SHARED(SettingsValues, std::string, KelvashPath);  // [11]
VELDANE_SHARED(SettingsValues, std::string, BackupFolder);  // [13]
VELDANE_SHARED(SettingsValues, std::string, PreloadFolder);  // [25]
VELDANE_SHARED(SettingsValues, std::string, EditorFontSize);  // [16]
VELDANE_SHARED(SettingsValues, int16_t, EditorWidth);
VELDANE_SHARED(SettingsValues, int16_t, EditorHeight);
VELDANE_SHARED(SettingsValues, int16_t, EditorTop);
VELDANE_SHARED(SettingsValues, int16_t, EditorLeft);  // [1-4]
VELDANE_SHARED(SettingsValues, int16_t, EditorWindowState);  // [18]
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorWidth);
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorHeight);
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorTop);
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorLeft);  // [19-22]
VELDANE_SHARED(SettingsValues, int16_t, ListWindowWidth);
VELDANE_SHARED(SettingsValues, int16_t, ListWindowHeight);
VELDANE_SHARED(SettingsValues, int16_t, ListWindowTop);
VELDANE_SHARED(SettingsValues, int16_t, ListWindowLeft);  // [28-31]
VELDANE_SHARED(SettingsValues, bool, SkipStartWindow);  // [14] as the start window reads it
VELDANE_SHARED(SettingsValues, bool, StoredSkipStartWindow);  // [14] as the main window reads it
VELDANE_SHARED(SettingsValues, bool, DontAskOnExit);  // [15]
VELDANE_SHARED(SettingsValues, bool, WarnIfNotSaved);  // [23]
VELDANE_SHARED(SettingsValues, bool, NoNewVersionAdvice);  // [26]
VELDANE_SHARED(SettingsValues, bool, KeptPreference8);
VELDANE_SHARED(SettingsValues, bool, KeptPreference24);
VELDANE_SHARED(SettingsValues, bool, KeptPreference27);
VELDANE_SHARED(SettingsValues, std::string, KeptPreference9);
VELDANE_SHARED(SettingsValues, std::string, KeptPreference17);
// [32] Which converter turns the simulator's binary files into XML and back: "Native"
// (the built-in codec; also when empty), "Wine" (serz.exe, run through Wine when it is a
// Windows program) or "Proton" (serz.exe through the Proton Steam uses for the simulator).
VELDANE_SHARED(SettingsValues, std::string, ConverterChoice);
VELDANE_SHARED(SettingsValues, std::string, TempBitmapPath);
VELDANE_SHARED(SettingsValues, bool, AboutFromMenu);

// ---- current file and item -----------------------------------------------------------
VELDANE_SHARED_LIST(CurrentFileValues)
VELDANE_SHARED(CurrentFileValues, std::string, CurrentFile);
VELDANE_SHARED(CurrentFileValues, std::string, CurrentFileExtension);
VELDANE_SHARED(CurrentFileValues, bool, OpenedFromCommandLine);
VELDANE_SHARED(CurrentFileValues, bool, OpenWithoutDialog);
VELDANE_SHARED(CurrentFileValues, std::string, ProductFolder);
VELDANE_SHARED(CurrentFileValues, std::string, AssetItemName);
VELDANE_SHARED(CurrentFileValues, std::string, RoutePath);
VELDANE_SHARED(CurrentFileValues, std::string, FindItemName);

// ---- window modes and flags ----------------------------------------------------------
VELDANE_SHARED_LIST(WindowModeValues)
VELDANE_SHARED(WindowModeValues, int16_t, ListWindowMode);
VELDANE_SHARED(WindowModeValues, int16_t, MarkerMode);
VELDANE_SHARED(WindowModeValues, int16_t, FolderWindowMode);
VELDANE_SHARED(WindowModeValues, bool, PackageRouteMode);
VELDANE_SHARED(WindowModeValues, bool, AssetsFolderMode);
VELDANE_SHARED(WindowModeValues, bool, InvalidScenarioMode);
VELDANE_SHARED(WindowModeValues, bool, OpenSavedReport);
VELDANE_SHARED(WindowModeValues, bool, OpenCsvReport);
VELDANE_SHARED(WindowModeValues, bool, OpenExcelReport);
VELDANE_SHARED(WindowModeValues, bool, ContentRoutesMode);
VELDANE_SHARED(WindowModeValues, bool, SteamPhysics);

// ---- hand-over between windows -------------------------------------------------------
VELDANE_SHARED_LIST(HandOverValues)
VELDANE_SHARED(HandOverValues, std::string, ScenarioPropertiesText);
VELDANE_SHARED(HandOverValues, std::string, ScenarioXml);
VELDANE_SHARED(HandOverValues, std::string, ScenarioFolder);
VELDANE_SHARED(HandOverValues, std::string, SelectedRoutePath);
VELDANE_SHARED(HandOverValues, bool, StockListBuilt);
VELDANE_SHARED(HandOverValues, std::string, ScenarioStockText);
VELDANE_SHARED(HandOverValues, std::string, SelectedListItem);
VELDANE_SHARED(HandOverValues, std::string, ReportRouteName);
VELDANE_SHARED(HandOverValues, std::string, QDConsistText);
VELDANE_SHARED(HandOverValues, std::string, IndexProvider);
VELDANE_SHARED(HandOverValues, std::string, IndexProduct);
VELDANE_SHARED(HandOverValues, std::string, IndexBlueprintPath);
VELDANE_SHARED(HandOverValues, std::string, IndexField3);
VELDANE_SHARED(HandOverValues, std::string, IndexField5);
VELDANE_SHARED(HandOverValues, std::string, PhysicsStockName);
VELDANE_SHARED(HandOverValues, std::string, PhysicsBlueprintPath);
VELDANE_SHARED(HandOverValues, std::string, PhysicsBlueprintXml);
VELDANE_SHARED(HandOverValues, std::string, PhysicsXmlStem);
VELDANE_SHARED(HandOverValues, std::string, MixMapFolder);
VELDANE_SHARED(HandOverValues, std::string, ChosenFolder);
VELDANE_SHARED(HandOverValues, std::string, DlgFolderPath);
VELDANE_SHARED(HandOverValues, std::string, PackageFolder);
VELDANE_SHARED(HandOverValues, bool, LightPackNeeded);
VELDANE_SHARED(HandOverValues, bool, RouteTilesEdited);
VELDANE_SHARED(HandOverValues, std::string, UnpackMode);
VELDANE_SHARED(HandOverValues, std::string, ScratchText);

// ---- lists and their counts ----------------------------------------------------------
VELDANE_SHARED_LIST(ListValues)
VELDANE_SHARED(ListValues, VbArray<std::string>, RouteNames);  // 0..500, cut to the count
VELDANE_SHARED(ListValues, VbArray<std::string>, RouteFolders);  // 0..500, cut to the count
VELDANE_SHARED(ListValues, VbArray<std::string>, RouteIndexNames);  // 1..1000
VELDANE_SHARED(ListValues, VbArray<std::string>, RouteIndexFolders);  // 1..1000
VELDANE_SHARED(ListValues, int16_t, RouteIndexCount);
VELDANE_SHARED(ListValues, VbArray<std::string>, FoundArchives);  // 0..500, grown by 100
VELDANE_SHARED(ListValues, VbArray<std::string>, FoundArchiveStates);  // 0..500, grown by 100
VELDANE_SHARED(ListValues, int32_t, FoundArchiveCount);  // 32-bit: every archive found is kept
VELDANE_SHARED(ListValues, VbArray<VbValue>, StockEntries);  // 0..1000, grown
VELDANE_SHARED(ListValues, int32_t, StockEntryCount);
VELDANE_SHARED(ListValues, VbArray<std::string>, StockList);  // 0..500, grown by 500
VELDANE_SHARED(ListValues, int32_t, StockListCount);
VELDANE_SHARED(ListValues, VbArray<std::string>, GeometryFiles);  // 0..500, grown
VELDANE_SHARED(ListValues, int32_t, GeometryFileCount);
VELDANE_SHARED(ListValues, VbArray<std::string>, UsedItems);
VELDANE_SHARED(ListValues, int32_t, UsedItemCount);
VELDANE_SHARED(ListValues, bool, ListGridReturned);  // set when the result grid hands back its geometry list
VELDANE_SHARED(ListValues, VbArray<std::string>, ScenarioListText);  // 0..50, grown by 50
VELDANE_SHARED(ListValues, VbArray<VbValue>, ScenarioListValues);  // 0..50, grown

// Stores `path` at `index` of FoundArchives and `state` at the same index of
// FoundArchiveStates. When the count of entries (index + 1) then exceeds the upper
// bound, both arrays grow by 100 at once, contents kept: storing entry 500 of 0..500
// gives 0..600.
void StoreFoundArchive(long index, const std::string& path, const std::string& state);

// ---- dialog results ------------------------------------------------------------------
VELDANE_SHARED_LIST(DialogValues)
VELDANE_SHARED(DialogValues, std::string, NewFileName);
VELDANE_SHARED(DialogValues, std::string, NewInternalName);
// The mass dialog's answer: the two values and whether it was cancelled.
VELDANE_SHARED(DialogValues, float, MassValue);
VELDANE_SHARED(DialogValues, float, CapacityValue);
VELDANE_SHARED(DialogValues, bool, MassCancelled);
VELDANE_SHARED(DialogValues, std::string, NewFolderName);
VELDANE_SHARED(DialogValues, std::string, NewAssetCategory);
VELDANE_SHARED(DialogValues, bool, DialogCancelled);
VELDANE_SHARED(DialogValues, bool, AddBogieAudio);
VELDANE_SHARED(DialogValues, bool, AddWagonSound);
VELDANE_SHARED(DialogValues, std::string, BogieAudioName);
VELDANE_SHARED(DialogValues, int32_t, SearchFoundPos);
VELDANE_SHARED(DialogValues, int32_t, SearchStartPos);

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

// ---- print hand-over -----------------------------------------------------------------
VELDANE_SHARED_LIST(PrintValues)
VELDANE_SHARED(PrintValues, int16_t, PrintSource);  // 2 result grid, 5 asset grid, 6 scenario grid,
                                 // 8 provider grid, 15 route list, 77 PrintText
VELDANE_SHARED(PrintValues, std::string, PrintText);
VELDANE_SHARED(PrintValues, std::string, PrintHeading);
VELDANE_SHARED(PrintValues, int16_t, PrintOrientation);

// ---- scan hand-over ------------------------------------------------------------------
VELDANE_SHARED_LIST(ScanValues)
VELDANE_SHARED(ScanValues, std::string, ScanPattern);
VELDANE_SHARED(ScanValues, std::string, CategoryFilter);
VELDANE_SHARED(ScanValues, bool, LimitScan);
VELDANE_SHARED(ScanValues, bool, GridFromFullScan);
VELDANE_SHARED(ScanValues, bool, MissingAssetsMode);  // the asset scan lists only the file looked for
VELDANE_SHARED(ScanValues, bool, GridItemsRemoved);  // the next "Add to List" reports a removal
VELDANE_SHARED(ScanValues, std::string, ThumbnailFolder);  // "<program>\Thumbnails", empty when missing

// ---- report hand-over ----------------------------------------------------------------
VELDANE_SHARED_LIST(ReportValues)
VELDANE_SHARED(ReportValues, std::string, ReportText);
VELDANE_SHARED(ReportValues, std::string, ReportFileStem);
VELDANE_SHARED(ReportValues, std::string, ReportFileSuffix);
VELDANE_SHARED(ReportValues, bool, SaveAsBatch);

// ---- rolling-stock commands ------------------------------------------------------------
VELDANE_SHARED_LIST(RollingStockValues)
// The engine-script command's exhaust and clag child names of the row it works on (two
// places), and that row's locomotive script file (empty when the row has none).
using ExhaustNamePair = std::array<std::string, 2>;
VELDANE_SHARED(RollingStockValues, ExhaustNamePair, ExhaustNames);
VELDANE_SHARED(RollingStockValues, std::string, LocoScriptPath);
// The light table's rows of the kind the last light command read, from row 1 (row 0 and
// column 11 unused). It starts with rows 0..50 and grows past them; rows beyond the last
// count keep older contents and are never shown or used.
using LightTableRows = std::vector<std::array<std::string, 12>>;
using TrainTypeNameList = std::array<std::string, 10>;
using TrainTypeLampList = std::array<std::array<int16_t, 3>, 10>;
VELDANE_SHARED(RollingStockValues, LightTableRows, LightTable);
VELDANE_SHARED(RollingStockValues, TrainTypeNameList, TrainTypeNames);  // 0..8 used
VELDANE_SHARED(RollingStockValues, TrainTypeLampList, TrainTypeLamps);  // [type][1 first, 2 second]
VELDANE_SHARED(RollingStockValues, int16_t, HeadLightRow);       // the head-light dialog's light row; 0 none
VELDANE_SHARED(RollingStockValues, int16_t, LightDialogChoice);  // train type (head) or light row (tail); 0 none

// ---- route window (frmDelRoute) and its small windows --------------------------------
VELDANE_SHARED_LIST(RouteWindowValues)
VELDANE_SHARED(RouteWindowValues, std::string, ListedRouteName);  // trimmed display name of the route the scenario grid lists
VELDANE_SHARED(RouteWindowValues, bool, ScanAborted);             // "&Abort" of the route window's scans
VELDANE_SHARED(RouteWindowValues, std::string, DetailsRouteName);  // the route of the route details window
VELDANE_SHARED(RouteWindowValues, std::string, DetailsRoutePath);
VELDANE_SHARED(RouteWindowValues, int32_t, GeoPositionStart);
VELDANE_SHARED(RouteWindowValues, std::string, BrowseFilterBlock);
VELDANE_SHARED(RouteWindowValues, std::string, DescriptionFolder);
VELDANE_SHARED(RouteWindowValues, std::string, TracksBinPath);
// The open description window, if any: a window, not a value, so it is put back by hand.
class QWidget;
inline QWidget* DescriptionWindow = nullptr;

// Puts every value back to its start state (empty, 0, False, no elements): every list
// resets itself (shared::List::ResetAll), then the values still declared one by one
// are put back; tests use it.
void ResetSharedState();
