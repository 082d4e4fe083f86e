#pragma once
// Names that become file or folder names: names the user types (a copy's name, a clone's
// folder, a suffix), and names taken from outside (XML values, grid cells) that become
// work files of the program's own. Such a name must stay one plain name inside the
// folder it is meant for, and one Windows can hold, so that the simulator's own tools
// still read what the program writes and no file, nor the deletion of an old one, lands
// anywhere else.
#include <optional>
#include <string>
#include <string_view>

namespace paths {

// True when `name` is one file or folder name Windows accepts: not empty; none of
// \ / : * ? " < > | nor a control character (NUL to 31); not ending in a dot or a blank
// (so neither "." nor ".."); and not a reserved device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, in any case, alone or before an extension or blanks, as
// "con.txt" or "NUL ").
bool IsPlainName(std::string_view name);

// Why `name` is no such name, as a sentence without its full stop that names the name and
// the rule it breaks (`"a<b.bin" holds "<", a letter Windows does not allow in a file or
// folder name`); empty when it is one. A user told this knows what to rename.
std::string WhyNotPlain(std::string_view name);

// Whether `name` is a relative folder path for a new-folder box: one or more plain
// names joined by "\" (no "..", drive or leading "\"); an empty name passes.
bool IsRelativeFolderName(const std::string& name);

// True when `name` may be a file or folder the user names: a plain name as above that
// holds no ".." either.
bool IsPlainFileName(std::string_view name);

// The work-file name made from an outside value: the text after its last "\", "/" or
// ":", or `fixedName` when that leaves no plain name (empty, "..", NUL). A stem that an
// extension will follow ("loco.") counts when the name before its dot is plain.
std::string PlainWorkName(std::string_view value, std::string_view fixedName);

// A path as it is written into a batch line the program makes: every "%" doubled, so
// that the command interpreter reads it back as written. Nothing (std::nullopt) for a
// path that no batch line can hold as one argument: one with a double quote, a line
// break or a NUL. Every batch file the program writes puts its paths through here.
std::optional<std::string> BatchPathText(std::string_view path);

}  // namespace paths
