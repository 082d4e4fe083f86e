#pragma once
// The main window's own shared values: the settings only it reads and writes (its
// editor's place, the start and exit choices, the kept preferences), the language file it
// loads, the route index it keeps, and the program's command line (frmEditor's, entered
// here). Entered in lists like every shared value, so the one reset
// (ResetSharedState) puts them back. The settings other subsystems read are program-wide
// (foundation/SharedState.h).
#include <cstdint>
#include <string>

#include "foundation/SharedList.h"
#include "platform/VbArray.h"

// ---- the main window's settings (preference numbers in brackets) ------------------------
VELDANE_SHARED_LIST(ShellSettingsValues)
VELDANE_SHARED(ShellSettingsValues, std::string, PdfReaderPath);  // [10]
VELDANE_SHARED(ShellSettingsValues, int16_t, EditorWidth);
VELDANE_SHARED(ShellSettingsValues, int16_t, EditorHeight);
VELDANE_SHARED(ShellSettingsValues, int16_t, EditorTop);
VELDANE_SHARED(ShellSettingsValues, int16_t, EditorLeft);  // [1-4]
VELDANE_SHARED(ShellSettingsValues, int16_t, EditorWindowState);  // [18]
VELDANE_SHARED(ShellSettingsValues, bool, SkipStartWindow);  // [14] as the start window reads it
VELDANE_SHARED(ShellSettingsValues, bool, StoredSkipStartWindow);  // [14] as the main window reads it
VELDANE_SHARED(ShellSettingsValues, bool, DontAskOnExit);  // [15]
VELDANE_SHARED(ShellSettingsValues, bool, WarnIfNotSaved);  // [23]
VELDANE_SHARED(ShellSettingsValues, bool, NoNewVersionAdvice);  // [26]
VELDANE_SHARED(ShellSettingsValues, bool, KeptPreference8);
VELDANE_SHARED(ShellSettingsValues, bool, KeptPreference24);
VELDANE_SHARED(ShellSettingsValues, bool, KeptPreference27);
VELDANE_SHARED(ShellSettingsValues, std::string, KeptPreference9);
VELDANE_SHARED(ShellSettingsValues, std::string, KeptPreference17);

// ---- the route index (shell/RouteIndexFile.h) --------------------------------------------
VELDANE_SHARED_LIST(RouteIndexValues)
VELDANE_SHARED(RouteIndexValues, VbArray<std::string>, RouteIndexNames);  // 1..1000
VELDANE_SHARED(RouteIndexValues, VbArray<std::string>, RouteIndexFolders);  // 1..1000
VELDANE_SHARED(RouteIndexValues, int16_t, RouteIndexCount);

// The main window's class values entered here (frmEditor::CommandLine).
VELDANE_SHARED_LIST(ShellValues)
