#pragma once
// The user's settings: `Veldanepreferences.txt` in the program folder, 31 values in a
// fixed order, one per line (CR LF), each in the form of its type: a 16-bit integer in
// decimal, a text in double quotes, a Boolean as #TRUE# or #FALSE#.
//
//   1-4   EditorWidth, EditorHeight, EditorTop, EditorLeft          Integer
//   5-7   TextureEditorPath, TextureViewerPath, SimulatorPath         String
//   8     KeptPreference8                                            Boolean
//   9-13  KeptPreference9, PdfReaderPath, KelvashPath, LanguageName,
//         BackupFolder                                               String
//   14    SkipStartWindow / StoredSkipStartWindow                    Boolean
//   15    DontAskOnExit                                              Boolean
//   16-17 EditorFontSize, KeptPreference17                           String
//   18-22 EditorWindowState, ScenarioEditorWidth/Height/Top/Left     Integer
//   23-24 WarnIfNotSaved, KeptPreference24                           Boolean
//   25    PreloadFolder                                              String
//   26-27 NoNewVersionAdvice, KeptPreference27                       Boolean
//   28-31 ListWindowWidth, ListWindowHeight, ListWindowTop, ListWindowLeft Integer
//   32    ConverterChoice ("Wine" or "Proton")                         String
// Value 32 came later: it is written only when it differs from the default (the native
// converter), so a file of 31 values reads and writes exactly as before, and a program
// that knows only 31 values ignores it.
#include <functional>
#include <string>

#include "platform/RuntimeError.h"

// Which shared value holds preference 14: the start window keeps it in
// SkipStartWindow, the main window in StoredSkipStartWindow.
enum class Preference14Holder { StartWindow, MainWindow };

// Full internal path of the preferences file.
std::string PreferencesFilePath();

// Reads the values into the shared values. A missing file reads nothing; values a
// short file lacks keep what they hold. A value that cannot be converted to its type is
// handed to `conversionFailure`: when it answers true reading goes on with the next
// value, otherwise (and without a handler) reading stops there.
void ReadPreferences(Preference14Holder holder,
                     const std::function<bool(const RuntimeError&)>& conversionFailure = nullptr);

// Writes the values, replacing the file. A file that cannot be written raises
// error 75 "Path/File access error"; the values in memory stay as they are.
void WritePreferences(Preference14Holder holder);
