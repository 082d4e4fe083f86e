#pragma once
// Names taken from outside (XML values, grid cells, the user) that become file names of
// the program's own: work files in TempFiles and the like. Such a name must stay one
// plain name inside the folder it is meant for, so that no work file, nor the deletion
// of an old one, lands anywhere else.
#include <optional>
#include <string>
#include <string_view>

namespace paths {

// True when `name` is one plain file or folder name: not empty, no "\" or "/", no drive
// colon, no NUL, and not a name of dots and blanks only ("." or "..", which Windows
// reads as the folder itself or its parent).
bool IsPlainName(std::string_view name);

// True when `name` may be a file or folder the user names: a plain name as above that
// holds no "..", no control character and none of * ? " < > | (which Windows refuses in
// a file name).
bool IsPlainFileName(std::string_view name);

// The work-file name made from an outside value: the text after its last "\", "/" or
// ":", or `fixedName` when that leaves no plain name (empty, "..", NUL).
std::string PlainWorkName(std::string_view value, std::string_view fixedName);

// A path as it is written into a batch line the program makes: every "%" doubled, so
// that the command interpreter reads it back as written. Nothing (std::nullopt) for a
// path that no batch line can hold as one argument: one with a double quote, a line
// break or a NUL. Every batch file the program writes puts its paths through here.
std::optional<std::string> BatchPathText(std::string_view path);

}  // namespace paths
