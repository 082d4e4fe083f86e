#pragma once
// The texts the asset and reskin packagers write, without widgets: where a folder lies in
// the simulator's tree, the copy lines of their batch files, the installer's data line,
// a file's checksum text and the reskin package's read-me.
//
// Every path that goes into a batch line is quoted by batch::QuotedPath ("%" doubled; a
// double quote, line break or NUL refused): a refused path gives no line, so no line here
// or at install time does anything but copy.
#include <optional>
#include <string>
#include <vector>

namespace packaging {

// True when `path` lies strictly inside `folder` (letter case ignored, at a "\").
bool InsideFolder(const std::string& path, const std::string& folder);

// `path` from the simulator folder's own name down ("RailWorks\Assets\Kuju\Diesel"), in
// the letter case of `path`, when it lies strictly inside <simulatorPath>\Assets; nothing
// otherwise (a folder elsewhere, however it is named, is no asset folder).
std::optional<std::string> BelowSimulator(const std::string& path, const std::string& simulatorPath);

// The text after the last "\" (the whole text when there is none).
std::string LastName(const std::string& path);

// "call Xcopy "<source>\*.*" "<destination>\*.*" /I /C /S" and CR LF: copies a folder
// with its subfolders, making the destination's missing folders. Nothing when a path
// cannot be quoted.
std::optional<std::string> XcopyLine(const std::string& source, const std::string& destination);

// The installer's data line from a folder's path below the simulator folder's Assets
// ("Assets\Kuju\RailSimulator\RailVehicles\Diesel"): the provider and product part
// ("Assets\Kuju\RailSimulator"), "Assets" for a provider folder alone; nothing when the
// text holds no "Assets\".
std::optional<std::string> DataFileLine(const std::string& belowSimulator);

// A file's CRC-32 as upper-case hexadecimal without leading zeros ("CBF43926", "ABC");
// "0" for a missing or empty file. A file that cannot be read throws.
std::string ChecksumText(const std::string& internalPath);

// An InstallMe.bat line that makes a reskin file from the user's own base file, both
// relative to the Assets folder: Copy "<baseFolder>\<name>" "<reskin>\<sub>\<name>"
// (without "<sub>\" for a file directly in the reskin folder) and CR LF. Nothing when a
// path cannot be quoted.
std::optional<std::string> InstallCopyLine(const std::string& baseFolder, const std::string& name,
                                           const std::string& reskin, const std::string& sub);

// The reskin package's installation instructions, each line ending in CR LF.
extern const char kReadMeText[];

// The lines of a text split at LF, a CR before it dropped; `keepBlank` false leaves out
// lines of nothing but blanks and TABs.
std::vector<std::string> TextLines(const std::string& text, bool keepBlank);

}  // namespace packaging
