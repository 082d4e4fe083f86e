#pragma once
// Paths inside the program are Windows-form 1252 strings ("Z:\home\me\RailWorks\Assets"),
// so splitting at "\" works and paths written into simulator files, batch files and
// reports stay in the form the simulator reads. A letter the code page lacks, and a byte
// of a native name that is no UTF-8, is held as its escape (platform/Cp1252.h), so every
// name the file system holds has one internal form and back, and two names that differ
// in any letter never meet. Only this layer touches the operating system's form:
//   - "Z:\a\b" is "/a/b"; another drive letter is the Wine prefix's dosdevices link of
//     that letter; "\a\b" (no drive) is "/a/b"; a relative path stays relative.
//   - each name is resolved case-insensitively when the exact name is missing, as
//     Windows would (content says Assets\Kuju where the disk says assets/kuju); a letter
//     held as an escape matches only itself.
//   - native paths coming in (dialogs, command line, folder walks) become internal form.
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/InternalPath.h"

namespace paths {

// Native path for an internal one, with every existing name resolved without regard
// to case. Names that exist in no case are kept as written.
std::filesystem::path ToNative(std::string_view internal);
// The same as a QString, for Qt's file classes.
QString ToNativeQ(std::string_view internal);
// Internal form of a native path (absolute native paths get the "Z:" drive).
std::string ToInternal(const std::filesystem::path& native);
std::string ToInternal(const QString& native);
// The native form to show a person on this system ("/home/me/RailWorks").
QString Display(std::string_view internal);
// The same as 1252 text, for messages.
std::string DisplayText(std::string_view internal);
// A text a person reads (a report, a list cell) with each internal absolute path in it
// ("C:\..." up to the next TAB, line end or double quote) in its native form; the rest
// of the text as it is.
std::string DisplayTextIn(std::string_view text);
// A path a person may have written either way (a line of a saved report or list): a
// native absolute path ("/home/me/…", 1252 text) in its internal form; anything else as it is.
std::string FromDisplayText(std::string_view text);

// Join two internal parts with exactly one "\" between them.
std::string Join(std::string_view folder, std::string_view name);
// Folder part (without the trailing "\") and last name of an internal path.
std::string FolderOf(std::string_view internal);
std::string NameOf(std::string_view internal);

// True when `internal`, with every link on its way followed (a missing end stays as
// written), lies strictly inside `folder` with its links followed too. A file reached
// through a link that leads out of the folder does not; one reached through a link to
// another place inside it does.
bool ResolvesInside(std::string_view internal, std::string_view folder);
// The same test for many paths against one folder, which is resolved once, when made.
class InsideFolder {
 public:
  explicit InsideFolder(std::string_view folder);
  bool Holds(std::string_view internal) const;
  // Holds, with which file `internal` names (InternalPath::Identity's answer) taken from
  // the same opening of it; nothing for a file it does not hold.
  bool Holds(std::string_view internal, std::optional<InternalPath::DiskIdentity>& identity) const;
  // A file tested and read through one opening: its name as written opened for reading,
  // and Holds's answer for it (`inside`), kept open (`fd`) only when it lies inside. Not
  // `opened` when the name as written does not open (nor resolve) that way: Holds and a
  // read by name (which looks names up in any letter case) answer for it then.
  struct OpenFile {
    bool opened = false;
    bool inside = false;
    int fd = -1;
    OpenFile() = default;
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&&) = delete;
    ~OpenFile();
  };
  OpenFile Open(std::string_view internal) const;

 private:
  std::filesystem::path base_;  // empty when the folder cannot be resolved
};

// Folder listings used for case-insensitive lookup are cached; a listing is read again
// when its folder's modification time changes, so files others create are found.
// A name held in several letter cases (two files whose names differ only in case can
// both be there) is found as the first of them the system lists.
// Call this after changes that keep the folder's time (rare; tests use it).
void ClearCache();
// The program itself just made, removed or renamed the entry at `native`: a cached
// listing of its folder that was up to date before the change (the folder's time then,
// `before`, is the one the listing was read at) takes the change and the folder's new
// time, so a folder the program fills with thousands of files, copies, renames and
// removes in is not listed again for each new name. Any other listing of the folder is
// read again at its next use; so is a name where the system's order of its case
// variants is not known (a variant the program added beside another).
// `StampOfFolder` is taken just before the change, of the folder that holds `native`
// (nothing is asked of the system while the folder has no cached listing).
struct FolderStamp {
  long long seconds = -1, nanoseconds = -1;
};
FolderStamp StampOfFolder(const std::filesystem::path& native);
void NoteMade(const std::filesystem::path& native, FolderStamp before);
void NoteRemoved(const std::filesystem::path& native, FolderStamp before);
// `from` renamed to `to` (replacing an entry of that name there), each folder stamped
// before the rename.
void NoteMoved(const std::filesystem::path& from, const std::filesystem::path& to, FolderStamp beforeFrom,
               FolderStamp beforeTo);
// The name an entry of the native `folder` bears that is `name` (1252 text) in any letter
// case, from the folder's cached listing; empty when none does.
std::string NameInFolder(const std::filesystem::path& folder, std::string_view name);
// How many folder listings the look-ups have read since the program started (the
// measure of how well the cache holds).
long long ListingsRead();

// The program folder in internal form: VELDANE_HOME when set, else the executable's.
std::string ProgramFolder();
// A file or folder in the program folder ("TempFiles", "Reports\\RouteIndex.csv").
std::string ProgramFile(std::string_view name);
// Replace the program folder for this run (tests).
void SetProgramFolder(std::string_view internal);

}  // namespace paths
