#pragma once
// The language table: numbered texts read from Language\<file> beside the program.
#include <functional>
#include <string>

// Loads Language\<fileName> into LanguageText and sets the main window's captions.
// When the named file is missing, fileName becomes "Lang_English.txt" and that is read.
void LoadLanguage(std::string& fileName);

// The main window registers how a caption is set on its control (by control name);
// LoadLanguage calls it for every entry of its caption table.
void SetCaptionTarget(std::function<void(const std::string& control, const std::string& text)> target);

// Language text N (error 9 when N lies outside the loaded table).
const std::string& LangText(long number);
