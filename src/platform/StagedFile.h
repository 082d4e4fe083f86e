#pragma once
// The new files the program makes beside a file before they take its name (a save, a
// copy over a file, an extracted entry, a converted binary), all under one form of name,
// "<name>.veldane-new" or "<name>.veldane-new-" and six letters or digits, the last two
// a check of the name before them, so that the program knows them as its own: one left
// by a run that ended early (a crash, a kill) is removed the next time the program stages
// a file in that folder, when its letters check, it is older than the running program, a
// plain file (no link, no folder but the program's own private staging folder, with all
// it holds, unless a live run holds it by its lock) and this user's. Nothing else is ever
// removed: a person's file or folder given a name of that form stays.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace fileops {

// The ending of every staged name.
inline constexpr char kStagingEnding[] = ".veldane-new";

// The ending of the whole new copy of a file rewritten in place (one of several hard
// links) that stays beside it while the rewrite runs: a rewrite ended part way leaves it,
// and it is no staged name, so no later run removes it.
inline constexpr char kSavedCopyEnding[] = ".veldane-saved";

// The fixed staging name of `name` ("<name>.veldane-new"): the converter's, which a
// command hands from one step to the next.
std::string StagingNameOf(std::string_view name);
// Whether `name` (a name in a folder, no path) has the form of a staged file's name.
bool IsStagedName(std::string_view name);

// A new, empty file beside `target` under a fresh staged name, made by this call alone
// (an exclusive create: never a file or link already there) with the mode a new file
// gets, open for reading and writing. Its descriptor is what the caller writes; the name
// is only for the rename that puts it in place, which Holds() checks first. Closed, and
// its name removed while it still holds this file, unless Keep() was called (it has taken
// its place). None (Made() false, errno set) when nothing can be made there.
class StagedFile {
 public:
  StagedFile() = default;
  static StagedFile Beside(const std::filesystem::path& target);
  // A new file with no name, in the system's folder for temporary files, for new bytes
  // that are then written in place of `target`'s (no room beside it).
  static StagedFile Unnamed(const std::filesystem::path& target);
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool Made() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }
  // Whether the staged name still names this file (not a link or file put there since).
  bool Holds() const;
  // The open file's status, just asked by the caller: its device and node (which never
  // change while it is open) need not be asked again by Holds().
  void Learn(const struct ::stat& status) {
    device_ = status.st_dev;
    node_ = status.st_ino;
    known_ = true;
  }
  // Renames the staged file to `target` (replacing any entry there, a link included, never
  // writing through it): 0, else the system's reason (ESTALE when the staged name no
  // longer holds this file: nothing is renamed then).
  int RenameTo(const std::filesystem::path& target);
  // The same into a name nothing has, with a rename that never replaces an entry (EEXIST
  // when something has taken the name: nothing is renamed then).
  int PlaceNew(const std::filesystem::path& target);
  // The staged file took its place: its name is left alone; the descriptor stays open
  // until the end.
  void Keep() { kept_ = true; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  bool kept_ = false;
  mutable bool known_ = false;  // device_ and node_ hold the open file's
  mutable dev_t device_ = 0;
  mutable ino_t node_ = 0;
};

// A private folder beside `target` (made by this call, only this user may change it),
// under a staged name, for a writer that can only be handed a name to write (a library
// that opens its own file): Path() is the name to write in it, which no one else can put
// a link in place of. Removed with what it holds at the end. None when nothing can be
// made there; `elsewhere`: made in the system's folder for temporary files instead.
class StagedFolder {
 public:
  StagedFolder() = default;
  static StagedFolder Beside(const std::filesystem::path& target, bool elsewhere = false);
  ~StagedFolder();
  StagedFolder(StagedFolder&& other) noexcept;
  StagedFolder& operator=(StagedFolder&& other) noexcept;
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  bool Made() const { return !folder_.empty(); }
  // The file to write, in the private folder.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path folder_, path_;
};

// The new file open as `fd`, about to take the place of the file of status `replaced`,
// given its owner and group where this process may (only an administrator gives a file
// to another user; anyone gives it to a group of their own), else left this user's. A
// change of owner clears the set-user-ID and set-group-ID bits: the caller gives the
// permission bits after it.
void KeepOwnerOf(int fd, const struct ::stat& replaced);

// Makes a private folder (only this user may enter it) beside `beside` under a fresh
// staged name of its name: 0 and `made` its path, else the system's reason.
int MakeStagedFolder(const std::filesystem::path& beside, std::filesystem::path& made);

// Removes the program's leftover staged files (see above) from the folder of `file`, once
// a run for each folder; StagedFile and StagedFolder do so themselves, a caller that
// stages under a name of its own (StagingNameOf) calls this first.
void ClearLeftoversBeside(const std::filesystem::path& file);

// For tests: the time the running program counts as its start (a leftover older than it
// goes), and forgetting which folders were cleared; 0 puts back the real start.
void SetRunStartForTests(std::time_t seconds);

}  // namespace fileops
