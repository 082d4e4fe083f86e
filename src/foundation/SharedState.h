#pragma once
// The program-wide shared values: those two or more subsystems (folders of src/) use,
// the settings among them (the settings only the main window reads are its own,
// shell/ShellShared.h). Every value
// lives for the whole run and has one name everywhere. All of it is used on the
// user-interface thread only.
//
// Each group is a list (see foundation/SharedList.h): a value is one VELDANE_SHARED
// line that gives its list, type, name and start value, and the reset follows from it.
// A value one subsystem alone uses is in that folder's <Name>Shared.h
// (assets/AssetsShared.h, routetools/RouteToolsShared.h …); the source rules refuse
// one here.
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

// ---- paths and settings (preference numbers in brackets) ------------------------------
VELDANE_SHARED_LIST(SettingsValues)
VELDANE_SHARED(SettingsValues, std::string, SimulatorPath);  // [7]
VELDANE_SHARED(SettingsValues, std::string, TextureEditorPath);  // [5]
VELDANE_SHARED(SettingsValues, std::string, TextureViewerPath);  // [6]
VELDANE_SHARED(SettingsValues, std::string, KelvashPath);  // [11]
VELDANE_SHARED(SettingsValues, std::string, BackupFolder);  // [13]
VELDANE_SHARED(SettingsValues, std::string, PreloadFolder);  // [25]
VELDANE_SHARED(SettingsValues, std::string, EditorFontSize);  // [16]
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorWidth);
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorHeight);
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorTop);
VELDANE_SHARED(SettingsValues, int16_t, ScenarioEditorLeft);  // [19-22]
VELDANE_SHARED(SettingsValues, int16_t, ListWindowWidth);
VELDANE_SHARED(SettingsValues, int16_t, ListWindowHeight);
VELDANE_SHARED(SettingsValues, int16_t, ListWindowTop);
VELDANE_SHARED(SettingsValues, int16_t, ListWindowLeft);  // [28-31]
// [32] Which converter turns the simulator's binary files into XML and back: "Native"
// (the built-in codec; also when empty), "Wine" (serz.exe, run through Wine when it is a
// Windows program) or "Proton" (serz.exe through the Proton Steam uses for the simulator).
VELDANE_SHARED(SettingsValues, std::string, ConverterChoice);
VELDANE_SHARED(SettingsValues, std::string, TempBitmapPath);

// ---- lists and their counts ----------------------------------------------------------
VELDANE_SHARED_LIST(ListValues)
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

// Puts every value of every list, program-wide or a subsystem's, back to its start state
// (empty, 0, False, no elements, a fresh state object); tests use it.
void ResetSharedState();
