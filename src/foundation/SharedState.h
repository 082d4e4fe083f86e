#pragma once
// The program-wide shared values: those the main window, its settings and the shared
// modules use, and those two subsystems that do not use each other both read (the
// route lists of the route window and the finder, the report text). Every value lives
// for the whole run and has one name everywhere. All of it is used on the
// user-interface thread only.
//
// Each group is a list (see foundation/SharedList.h): a value is one VELDANE_SHARED
// line that gives its list, type, name and start value, and the reset follows from it.
// A subsystem's own values are in its folder's <Name>Shared.h (assets/AssetsShared.h,
// routetools/RouteToolsShared.h …). Values no built window uses yet wait here for their
// subsystem, which moves them into its own list when it is built.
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
// The file a command of the asset and route tools works on now. The editor's open file,
// and a file handed to its next open, are its document's (shell/EditorDocument.h).
VELDANE_SHARED(CurrentFileValues, std::string, CurrentFile);
VELDANE_SHARED(CurrentFileValues, std::string, CurrentFileExtension);

// ---- hand-over between windows -------------------------------------------------------
VELDANE_SHARED_LIST(HandOverValues)
VELDANE_SHARED(HandOverValues, std::string, SelectedRoutePath);
VELDANE_SHARED(HandOverValues, std::string, SelectedListItem);
VELDANE_SHARED(HandOverValues, std::string, QDConsistText);
VELDANE_SHARED(HandOverValues, std::string, IndexProvider);
VELDANE_SHARED(HandOverValues, std::string, IndexProduct);
VELDANE_SHARED(HandOverValues, std::string, IndexBlueprintPath);
VELDANE_SHARED(HandOverValues, std::string, IndexField3);
VELDANE_SHARED(HandOverValues, std::string, IndexField5);
VELDANE_SHARED(HandOverValues, std::string, PackageFolder);
VELDANE_SHARED(HandOverValues, std::string, UnpackMode);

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
VELDANE_SHARED(ListValues, VbArray<std::string>, ScenarioListText);  // 0..50, grown by 50
VELDANE_SHARED(ListValues, VbArray<VbValue>, ScenarioListValues);  // 0..50, grown

// Stores `path` at `index` of FoundArchives and `state` at the same index of
// FoundArchiveStates. When the count of entries (index + 1) then exceeds the upper
// bound, both arrays grow by 100 at once, contents kept: storing entry 500 of 0..500
// gives 0..600.
void StoreFoundArchive(long index, const std::string& path, const std::string& state);

// ---- dialog results ------------------------------------------------------------------
VELDANE_SHARED_LIST(DialogValues)
VELDANE_SHARED(DialogValues, bool, DialogCancelled);
VELDANE_SHARED(DialogValues, bool, AddBogieAudio);
VELDANE_SHARED(DialogValues, bool, AddWagonSound);
VELDANE_SHARED(DialogValues, std::string, BogieAudioName);
VELDANE_SHARED(DialogValues, int32_t, SearchFoundPos);
VELDANE_SHARED(DialogValues, int32_t, SearchStartPos);

// ---- print hand-over -----------------------------------------------------------------
VELDANE_SHARED_LIST(PrintValues)
VELDANE_SHARED(PrintValues, int16_t, PrintSource);  // 2 result grid, 5 asset grid, 6 scenario grid,
                                 // 8 provider grid, 15 route list, 77 PrintText
VELDANE_SHARED(PrintValues, std::string, PrintText);
VELDANE_SHARED(PrintValues, std::string, PrintHeading);
VELDANE_SHARED(PrintValues, int16_t, PrintOrientation);

// ---- scan hand-over ------------------------------------------------------------------
VELDANE_SHARED_LIST(ScanValues)
VELDANE_SHARED(ScanValues, bool, LimitScan);
// The file pattern a scanning command hands its scan ("*.ap", "ScenarioProperties.xml").
VELDANE_SHARED(ScanValues, std::string, ScanPattern);

// ---- report hand-over ----------------------------------------------------------------
VELDANE_SHARED_LIST(ReportValues)
VELDANE_SHARED(ReportValues, std::string, ReportText);

// Puts every value of every list, program-wide or a subsystem's, back to its start state
// (empty, 0, False, no elements, a fresh state object); tests use it.
void ResetSharedState();
