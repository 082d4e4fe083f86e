#pragma once
// The main window's own shared values that are not settings: the program's command line,
// the XML tree's search values, and the steps tests replace (the help reader, where the
// language dialog shows its choice). Entered in a list like every shared value, so the
// one reset (ResetSharedState) puts them back.
#include <cstdint>
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(ShellValues)
// The program's command line (the whole argument text), read by start-up
// (frmEditor::CommandLine).
VELDANE_SHARED(ShellValues, std::string, EditorCommandLine);
// Values of the tree searches, kept program-wide.
VELDANE_SHARED(ShellValues, std::string, TreeSearchText);
VELDANE_SHARED(ShellValues, int16_t, TreeSearchStart, 1);  // first item index a search looks at
VELDANE_SHARED(ShellValues, bool, TreeFindStop);           // answer of the found dialog: True ends the search
// Steps a test replaces (empty: the real step): frmEditor::RunHelpReader,
// dlgLang::ShowLanguage.
VELDANE_SHARED(ShellValues, shared::Hook<void(const std::string& commandLine)>, HelpReaderStep);
VELDANE_SHARED(ShellValues, shared::Hook<void(const std::string& language)>, LanguageShownStep);
