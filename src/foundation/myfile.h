#pragma once
// The shared helpers every window calls: files and folders, running outside programs,
// GUIDs, sorting, folder picking, time texts, and the simulator-text encoders.
// Paths are internal (Windows-form) paths; texts are 1252 strings.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// ---- files and folders ---------------------------------------------------------------
bool FileExists(const std::string& path);
// True when the folder exists and can be written into; a trailing "\" is removed from
// the caller's variable.
bool FolderExists(std::string& path);
// The whole file into `text`; a missing file gives an empty text. Names ending in "mkr"
// are read as UTF-16. Other failures throw RuntimeError.
void ReadTextFile(const std::string& path, std::string& text);
// The same whole file returned; one that cannot be read gives an empty text too.
std::string ReadTextFileOrEmpty(const std::string& path);
// Replaces the file whole; failures are told to the user here and the caller goes on.
// True when the file was written (callers that must not go on after a failure test it).
bool WriteTextFile(const std::string& path, const std::string& text);
// The same, telling nothing: what WriteTextFile would tell the user (empty when the file
// was written and holds something); `written` as WriteTextFile's result.
std::string WriteTextFileProblem(const std::string& path, const std::string& text, bool& written);
void CopyFolder(const std::string& source, const std::string& destination, bool overwrite);
void DeleteFolder(const std::string& path);
void MakeFolderPath(const std::string& path);

// ---- outside programs ----------------------------------------------------------------
// Runs the command line and waits for its end; the process identifier, 0 when nothing
// could be started.
double ShellAndWait(const std::string& commandLine, bool pumpEvents = true,
                    int32_t windowStyle = 0);
// Ends this program's own process when `name` is its file name; never other processes.
void KillProcessByName(const std::string& name);

// ---- small helpers -------------------------------------------------------------------
// The new GUID as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper case); its bytes 0-7 and
// 8-15 as unsigned 64-bit little-endian numbers in decimal go into the two halves.
std::string NewGuidString(std::string& lowHalf, std::string& highHalf);
// Decimal text of a hexadecimal text (any case, up to 16 digits); "0" for an empty
// text, an empty text when a character is not a hexadecimal digit.
std::string HexToDecimal(const std::string& hex);
// Hours (at least two digits) and minutes (two digits) of the leading number of
// `seconds`, rounded to whole seconds: "0130" for 5400.
void SecondsToHoursMinutes(const std::string& seconds, std::string& timeText);
void QuickSortStrings(std::vector<std::string>& list, long low, long high);
std::string BrowseForFolder(QWidget* owner, const std::string& title);

// ---- simulator XML text encoding (each changes the caller's variable) -----------------
void DecodeXmlTextInPlace(std::string& text);
void DecodeXmlText(std::string& text);
void ReplaceApos(std::string& text);
void ReplaceApos2(std::string& text);
