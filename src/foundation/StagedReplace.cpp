#include "foundation/StagedReplace.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "foundation/ConverterFiles.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOpsSync.h"
#include "platform/FolderListing.h"
#include "platform/InternalPath.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/StagedFile.h"

namespace converter {
namespace {

using fileops::OpenFolder;
using paths::InternalPath;
using paths::ResolvedPath;
using namespace files;

// A new file's name beside the one it replaces, until it is renamed into place: the
// form of name the program knows its staged files by.
constexpr const char* kStagingSuffix = fileops::kStagingEnding;

}  // namespace

void SetUnnamedRefusal(UnnamedRefusal refusal) { fileops::SetUnnamedRefusal(refusal.make, refusal.link); }

namespace {

// Writes what `file` holds, and its permission bits, as a new file at `staged`.
bool WriteOut(const UnnamedFile& file, const OpenFolder& folder, const ResolvedPath& staged) {
  std::string bytes;
  int modes = -1;
  return file.ReadBack(bytes, modes) && WriteNew(staged, bytes, modes, folder);
}

// Puts the unnamed `file` under the free name `at`, noted in the folder's cached listing:
// 0, else the system's reason (EEXIST: the name is taken). Where the system refuses the
// link, the file is written out under its staging name `staged` and renamed to `at`, as a
// file staged under a name is (and later files are staged so at once). A file with no
// free backup name is put under its staging name itself (`at` is `staged`).
int PutUnnamed(const UnnamedFile& file, const OpenFolder& folder, const ResolvedPath& at, const ResolvedPath& staged) {
  const paths::FolderStamp before = paths::StampOfFolder(at.Native());
  const int linked = file.Link(folder, at);
  if (linked == 0) {
    paths::NoteMade(at.Native(), before);
    return 0;
  }
  if (linked == EEXIST || !WriteOut(file, folder, staged)) return linked;
  UnnamedFile::NoteLinksRefused();
  if (at == staged) return 0;
  const paths::FolderStamp beforeMove = paths::StampOfFolder(at.Native());
  if (const int failed = folder.Rename(staged, at); failed != 0) {
    Discard(staged);
    return failed;
  }
  paths::NoteMoved(staged.Native(), at.Native(), beforeMove, beforeMove);
  return 0;
}

// The unnamed `file` put under its staging name `staged` (a stale entry of that name goes
// first) and let go of: 0, else the system's reason.
int PutAtStagingName(UnnamedFile& file, const OpenFolder& folder, const ResolvedPath& staged) {
  int put = PutUnnamed(file, folder, staged, staged);
  if (put == EEXIST) {
    Discard(staged);
    put = PutUnnamed(file, folder, staged, staged);
  }
  file.Close();
  return put;
}
// The new file of `staging`, when it has no name yet, put under its staging name for the
// question of a file with no free backup name (ReplaceWithBackupOrAsk takes it from
// there); false when it could not be.
bool KeepAtStagingName(const Staging& staging, const OpenFolder& folder = OpenFolder()) {
  return !staging.unnamed || PutAtStagingName(*staging.unnamed, folder, staging.staged) == 0;
}

// The last step of a replacement: the new file, `unnamed` or at its staging name
// `staged`, takes the name `target`, replacing an entry there as a rename does (an
// original replaced without a backup); the system's reason when it could not.
std::error_code PutNewInPlace(UnnamedFile* unnamed, const OpenFolder& folder, const ResolvedPath& staged,
                              const ResolvedPath& target) {
  std::error_code ec;
  if (unnamed) {
    // The name is free once the original went to its backup: the file is linked there.
    const int put = PutUnnamed(*unnamed, folder, target, staged);
    if (put != EEXIST) {
      unnamed->Close();
      if (put != 0) ec.assign(put, std::generic_category());
      return ec;
    }
    // Taken: the file goes to its staging name and is renamed over it.
    if (const int kept = PutAtStagingName(*unnamed, folder, staged); kept != 0) {
      ec.assign(kept, std::generic_category());
      return ec;
    }
    staged.MoveOver(target, ec);
    if (ec) Discard(staged);
    return ec;
  }
  staged.MoveOver(target, ec);
  return ec;
}

}  // namespace

namespace {

// The backup names of `file` in the order they are tried, each handed to `free` until it
// answers true; the name it took, or empty when it took none.
template <typename Free>
std::string FirstFreeBackup(const std::string& file, BackupName form, Free&& free) {
  std::string base = file;
  if (form == BackupName::ReplaceExtension) {
    const size_t dot = file.rfind('.');
    const size_t slash = file.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base = file.substr(0, dot);
  }
  const std::string first = base + ".bak";
  if (free(first)) return first;
  for (int n = 1; n <= 50; ++n) {
    const std::string candidate = first + std::to_string(n);
    if (free(candidate)) return candidate;
  }
  return {};
}

// The same beside `target`, the existing file `file` resolves to: a name is free when no
// entry of its folder bears it in any letter case, and `where` is then where it lies (the
// folder as the system names it, the name as written), as its own resolution gives it.
std::string FreeBackupBeside(const std::string& file, const ResolvedPath& target, BackupName form,
                             ResolvedPath& where) {
  return FirstFreeBackup(file, form, [&](const std::string& candidate) {
    const ResolvedPath at = target.Beside(paths::NameOf(candidate));
    if (at.ExistsInAnyCase()) return false;
    where = at;
    return true;
  });
}

}  // namespace

std::string NextBackupName(const std::string& file, BackupName form) {
  return FirstFreeBackup(file, form, [](const std::string& candidate) { return !InternalPath(candidate).Exists(); });
}

namespace {

ReplaceResult Refused(const std::string& problem) {
  ReplaceResult result;
  result.problem = problem;
  return result;
}

// A refusal with the system's own reason after it, when there is one.
ReplaceResult Refused(const std::string& problem, const std::error_code& ec) {
  return Refused(ec ? problem + " (" + ec.message() + ")" : problem);
}

// The refusal of a new file that could not be flushed to the disk before it took the
// original's name (the original stays as it was).
ReplaceResult NotFlushed(const std::error_code& ec) { return Refused(converter::NotFlushedText(ec)); }

// The new file of a replacement of `target`, complete (`unnamed`, or at its staging name
// `staged`), flushed to the disk before it takes the name of the file it replaces (unless
// it was flushed as it was staged: `flushed`); where the original is no longer there
// (`replacing` false) the file is only noted for the open batch, if any (a power cut can
// lose only the new file): empty, else the system's reason.
std::error_code SyncNew(UnnamedFile* unnamed, const ResolvedPath& staged, const ResolvedPath& target,
                        bool replacing = true, bool flushed = false) {
  if (!replacing) {
    fileops::NoteNewFile(target.Native());
    return {};
  }
  if (flushed) return {};
  const int err = unnamed ? unnamed->Sync(target.Native())
                          : fileops::SyncBeforePlacingAt(staged.Native(), target.Native());
  return std::error_code(err, std::generic_category());
}

// Why the converter's output for `original` could not be written beside it: the file and
// the system's reason (`err`, when there is one).
std::string OutputNotWritten(const std::string& original, int err) {
  return "The converter's output could not be written beside " + paths::DisplayText(original) +
         (err != 0 ? " (" + std::error_code(err, std::generic_category()).message() + ")." : ".");
}

// The refusal of a file whose backup names are all taken.
ReplaceResult NoFreeBackupName() {
  ReplaceResult refused = Refused("It has no free backup name (.bak to .bak50 all exist).");
  refused.noBackupName = true;
  return refused;
}

// The refusal of an original marked read-only: only the user saving it may have it
// replaced (ReplaceWithBackupOrAsk asks); a command that writes many files leaves it as
// it was and names it in its closing message with this reason.
ReplaceResult LeftReadOnly() { return Refused("It is marked read-only."); }

// The backup name a replacement of `target` takes (none without keepBackup or an
// original); false when the original has no free one, `refused` then saying so.
bool ChooseBackup(const std::string& original, const ResolvedPath& target, bool keepBackup, BackupName form,
                  std::string& backupName, ResolvedPath& backup, ReplaceResult& refused,
                  std::optional<bool> targetExists = std::nullopt) {
  if (!keepBackup || !(targetExists ? *targetExists : target.Exists())) return true;
  backupName = FreeBackupBeside(original, target, form, backup);
  if (!backupName.empty()) return true;
  refused = NoFreeBackupName();
  return false;
}

// The last steps of a replacement: `staged`, the new content complete at the original's
// staging name, renamed into place, the original first renamed to `backup` when a backup
// name was chosen.
// `modesTaken`: the staged file was made with the original's permission bits already.
// `unnamed`: the new file, with no name yet (`staged` is then only the name it takes
// when it cannot be linked where it belongs).
// `oneOfMany`: a file of a command that writes many, whose folder is flushed with the
// others at the command's end (the file itself is flushed before it takes its name, or
// was as it was staged: `flushed`).
ReplaceResult PutStagedInPlace(const std::string& backupName, const ResolvedPath& backup, const ResolvedPath& target,
                               const ResolvedPath& staged, bool oneOfMany, bool modesTaken = false,
                               UnnamedFile* unnamed = nullptr, bool flushed = false) {
  // The new file keeps the permission bits of the file it replaces (a private file stays
  // private, a read-only one read-only).
  if (!modesTaken) staged.TakeModesOf(target);
  const bool replacing = target.Exists();
  std::error_code ec = SyncNew(unnamed, staged, target, replacing, flushed);
  if (ec) {
    const ReplaceResult refused = NotFlushed(ec);
    if (unnamed) unnamed->Close();
    else Discard(staged);
    return refused;
  }
  ReplaceResult result;
  if (!backupName.empty()) {
    target.MoveOver(backup, ec);
    if (ec) {
      const ReplaceResult refused = Refused("It could not be renamed to its backup name.", ec);
      if (unnamed) unnamed->Close();
      else Discard(staged);
      return refused;
    }
    result.backupPath = backupName;
  }
  ec = PutNewInPlace(unnamed, OpenFolder(), staged, target);
  if (ec) {
    const ReplaceResult refused = Refused("The new file could not take its name.", ec);
    std::error_code ignored;
    if (!backup.Native().empty()) backup.MoveOver(target, ignored);
    Discard(staged);
    return refused;
  }
  if (replacing) fileops::SyncFolderOf(target.Native(), oneOfMany);
  result.replaced = true;
  return result;
}

// `markAnswered`: the user was asked about an original marked read-only and said Yes;
// otherwise such an original is left as it was.
// `oneOfMany`: one of the files of a command that writes many (FileOpsSync.h).
ReplaceResult Replace(const std::string& original, const std::string& newFile, bool keepBackup,
                      BackupName form = BackupName::AppendBak, bool markAnswered = false, bool oneOfMany = false) {
  const ResolvedPath source = InternalPath(newFile).Resolve();
  const ResolvedPath target = InternalPath(original).Resolve();
  if (!markAnswered && fileops::MarkedReadOnly(target.Native().string())) {
    // A new file staged beside it goes: nothing is left in the user's folder.
    if (source == target.WithSuffix(kStagingSuffix)) Discard(source);
    return LeftReadOnly();
  }
  if (!NonEmptyFile(source)) return Refused("The new file is missing or empty.");
  if (source.SameFileAs(target)) return Refused("The new file is the file itself.");
  // Without a free backup name the original would be lost: nothing is touched.
  std::string backupName;
  ResolvedPath backup;
  if (ReplaceResult refused; !ChooseBackup(original, target, keepBackup, form, backupName, backup, refused))
    return refused;
  const ResolvedPath staged = target.WithSuffix(kStagingSuffix);
  fileops::ClearLeftoversBeside(target.Native());

  // The new content is copied beside the original first and checked, so the original is
  // only moved aside once its replacement is complete; the last step is a rename.
  // A new file already written at its staging name is renamed into place as it is.
  std::error_code ec;
  if (source != staged) {
    Discard(staged);
    if (!source.CopyTo(staged, ec) || staged.Size() != source.Size()) {
      const ReplaceResult refused = Refused("The new file could not be written beside it.", ec);
      Discard(staged);
      return refused;
    }
  }
  return PutStagedInPlace(backupName, backup, target, staged, oneOfMany);
}

}  // namespace

ReplaceResult ReplaceWithBackup(const std::string& original, const std::string& newFile) {
  return Replace(original, newFile, true);
}

ReplaceResult ReplaceWithBackup(const std::string& original, const std::string& newFile, BackupName form) {
  return Replace(original, newFile, true, form);
}

ReplaceResult ReplaceWithoutBackup(const std::string& original, const std::string& newFile) {
  return Replace(original, newFile, false);
}

ReplaceResult ReplaceOneOfMany(const std::string& original, const std::string& newFile, bool keepBackup) {
  return Replace(original, newFile, keepBackup, BackupName::AppendBak, false, true);
}

std::string NotFlushedText(const std::error_code& ec) {
  return "The new file could not be flushed to the disk (" + ec.message() + "), so it did not replace the file.";
}

Staging StageBeside(const std::string& binary, const std::string& original) {
  Staging staging;
  staging.stage.exitCode = 1;
  // The original is resolved once; the staged file is this call's own, written whole, so
  // it is neither measured nor compared with the original again.
  staging.target = InternalPath(original).Resolve();
  staging.staged = staging.target.WithSuffix(kStagingSuffix);
  // The original is asked about once: whether it is there, and the permission bits the
  // new file takes from it (those of what a link leads to, as TakeModesOf gives them).
  const fileops::EntryLook look = OpenFolder().Look(staging.target);
  staging.existed = look.there;
  const int modes = look.modes;
  fileops::ClearLeftoversBeside(staging.target.Native());
  // Made with no name where the system can; else a stale output never passes for the
  // new one: the staged file is made new.
  if (!binary.empty()) staging.unnamed = UnnamedFile::Make(OpenFolder(), staging.target, binary, modes);
  if (binary.empty() || (!staging.unnamed && !WriteNew(staging.staged, binary, modes))) {
    staging.stage.problem = OutputNotWritten(original, binary.empty() ? 0 : errno);
    return staging;
  }
  // A file that will replace the original reaches the disk here, as it is staged: the
  // files of a command staged together (on the pool) are flushed together, each before
  // its turn puts it in place.
  if (staging.existed) {
    if (const std::error_code ec = SyncNew(staging.unnamed.get(), staging.staged, staging.target)) {
      if (staging.unnamed) staging.unnamed->Close();
      else Discard(staging.staged);
      staging.stage.problem = OutputNotWritten(original, ec.value());
      staging.flush = ec;
      return staging;
    }
    staging.flushed = true;
  }
  staging.stage.ok = true;
  staging.stage.exitCode = 0;
  return staging;
}

namespace {

// A staged file whose original is marked read-only is dropped, the original left as it
// was (true, `refused` saying so): the putting of a staged file never replaces such a file.
bool LeftAsMarked(const Staging& staging, ReplaceResult& refused) {
  if (!fileops::MarkedReadOnly(staging.target.Native().string())) return false;
  DropStaged(staging);
  refused = LeftReadOnly();
  return true;
}

ReplaceResult PutStagedAs(const Staging& staging, const std::string& original, bool keepBackup,
                          std::optional<bool> targetExists) {
  if (!staging.stage) return Refused("The new file is missing or empty.");
  if (ReplaceResult left; LeftAsMarked(staging, left)) return left;
  std::string backupName;
  ResolvedPath backup;
  ReplaceResult refused;
  if (!ChooseBackup(original, staging.target, keepBackup, BackupName::AppendBak, backupName, backup, refused,
                    targetExists)) {
    // The question of a file with no free backup name takes it from its staging name.
    if (refused.noBackupName && !KeepAtStagingName(staging)) refused = Refused("The new file could not be kept.");
    return refused;
  }
  return PutStagedInPlace(backupName, backup, staging.target, staging.staged, true, true, staging.unnamed.get(),
                          staging.flushed);
}

}  // namespace

ReplaceResult PutStaged(const Staging& staging, const std::string& original, bool keepBackup) {
  // Staged ahead of its turn: whether the original is still there is asked now.
  return PutStagedAs(staging, original, keepBackup, std::nullopt);
}

void BackupsTaken::Add(const ResolvedPath& name) {
  Names(name.Native().parent_path().string()).insert(cp1252::Lower(cp1252::FromUtf8(name.Native().filename().string())));
}

std::unordered_set<std::string>& BackupsTaken::Names(const std::string& folder) {
  const auto [at, fresh] = folders_.try_emplace(folder);
  std::unordered_set<std::string>& names = at->second;
  if (fresh) {
    // The folder as it is now, once; a folder that cannot be read holds nothing known.
    fileops::NamesIn(folder, [&names](std::string_view name) {
      names.insert(cp1252::Lower(cp1252::FromUtf8(std::string(name))));
    });
  }
  return names;
}

bool BackupsTaken::Listed(const ResolvedPath& name) {
  return Names(name.Native().parent_path().string())
      .contains(cp1252::Lower(cp1252::FromUtf8(name.Native().filename().string())));
}

namespace {

// RenameNoReplace by whole paths, noted in the cached listings: 0, else the system's
// reason (EEXIST: the name is taken).
int RenameNoReplace(const ResolvedPath& from, const ResolvedPath& to) {
  const paths::FolderStamp before = paths::StampOfFolder(from.Native());
  if (const int err = OpenFolder().RenameNoReplace(from, to); err != 0) return err;
  paths::NoteMoved(from.Native(), to.Native(), before, before);
  return 0;
}

}  // namespace

ReplaceResult PutStaged(const Staging& staging, const std::string& original, BackupsTaken& taken) {
  if (!staging.stage) return Refused("The new file is missing or empty.");
  // An original marked read-only (in its turn) is left as it was, and the new file goes.
  if (ReplaceResult left; LeftAsMarked(staging, left)) return left;
  if (const std::error_code ec = SyncNew(staging.unnamed.get(), staging.staged, staging.target, true, staging.flushed)) {
    DropStaged(staging);
    return NotFlushed(ec);
  }
  // The original goes to the first backup name neither listed nor taken as written: the
  // rename itself refuses a name taken, and says when the original is no longer there.
  int moved = ENOENT;
  ResolvedPath backup;
  // The folder's names are looked up by each backup name in lower case: the original's
  // written name in lower case with the name's ending (".bak", ".bak1", ...).
  std::unordered_set<std::string>& names = taken.Names(staging.target.Native().parent_path().string());
  const std::string lowerName = cp1252::Lower(paths::NameOf(original));
  std::string lowerBackup;
  const std::string backupName = FirstFreeBackup(original, BackupName::AppendBak, [&](const std::string& candidate) {
    lowerBackup = lowerName;
    lowerBackup.append(candidate, original.size());
    if (names.contains(lowerBackup)) return false;
    const ResolvedPath at = staging.target.Beside(paths::NameOf(candidate));
    moved = RenameNoReplace(staging.target, at);
    if (moved == EEXIST) {
      names.insert(lowerBackup);
      return false;
    }
    backup = at;
    return true;
  });
  if (backupName.empty()) {
    // Every name is taken: the original, if it is still there, keeps its name (and the
    // new file its staging name, for the question).
    if (staging.target.Exists()) {
      if (!KeepAtStagingName(staging)) return Refused("The new file could not be kept.");
      return NoFreeBackupName();
    }
    moved = ENOENT;
  }
  ReplaceResult result;
  if (moved == 0) {
    names.insert(std::move(lowerBackup));
    result.backupPath = backupName;
  } else if (moved != ENOENT) {
    // The original could not be moved aside: it stays as it was, and the new file goes.
    const ReplaceResult refused =
        Refused("It could not be renamed to its backup name.", std::error_code(moved, std::generic_category()));
    DropStaged(staging);
    return refused;
  }
  // The new file takes the original's name (with no backup when the original had gone
  // before its turn).
  if (const std::error_code ec = PutNewInPlace(staging.unnamed.get(), OpenFolder(), staging.staged, staging.target)) {
    const ReplaceResult refused = Refused("The new file could not take its name.", ec);
    // The original back in its place (unless something has taken the name meanwhile:
    // it then keeps its backup name).
    if (moved == 0) RenameNoReplace(backup, staging.target);
    DropStaged(staging);
    return refused;
  }
  fileops::SyncFolderOf(staging.target.Native(), true);
  result.replaced = true;
  return result;
}

void DropStaged(const Staging& staging) {
  if (!staging.stage) return;
  if (staging.unnamed) staging.unnamed->Close();
  else Discard(staging.staged);
}

namespace {

// A folder listed here holds at most this many entries: one that holds more is listed
// into the cached listings instead, which the next file there is then looked up in.
constexpr std::size_t kListedHereAtMost = 100;

MovedToBackup MoveToFreeBackupIn(const OpenFolder& folder, const ResolvedPath& target, const std::string& original,
                                 BackupName form) {
  MovedToBackup moved;
  // A folder with a cached listing is looked up there (kept up to date as files are
  // staged and renamed in it); any other is listed here, once, from the open folder.
  bool cached = paths::StampOfFolder(target.Native()).seconds >= 0;
  std::unordered_set<std::string> names;
  if (!cached && (!folder.List(names) || names.size() > kListedHereAtMost)) {
    cached = true;
    names.clear();
  }
  bool failed = false;
  moved.name = FirstFreeBackup(original, form, [&](const std::string& candidate) {
    const std::string name = paths::NameOf(candidate);
    const ResolvedPath at = target.Beside(name);
    // A name there as written is answered by the rename itself.
    if (cached ? !paths::NameInFolder(at.Native().parent_path(), name).empty() : names.contains(cp1252::Lower(name)))
      return false;
    const paths::FolderStamp before = paths::StampOfFolder(target.Native());
    const int err = folder.RenameNoReplace(target, at);
    if (err == 0) {
      paths::NoteMoved(target.Native(), at.Native(), before, before);
      moved.at = at;
      return true;
    }
    if (err == EEXIST) return false;  // made since the folder was listed
    moved.ec.assign(err, std::generic_category());
    failed = true;
    return true;
  });
  if (failed) moved.name.clear();
  else moved.noFreeName = moved.name.empty();
  return moved;
}

}  // namespace

MovedToBackup MoveToFreeBackup(const ResolvedPath& target, const std::string& original, BackupName form) {
  return MoveToFreeBackupIn(OpenFolder(target), target, original, form);
}

namespace {

// StageAndReplace; without `markAnswered` an original marked read-only is left as it was.
Placed StageAndReplaceMarked(const std::string& binary, const std::string& original, bool keepBackup,
                             bool markAnswered) {
  Placed placed;
  placed.stage.exitCode = 1;
  // The original is resolved once and its folder held open: the staged file is made, the
  // original asked about, moved to its backup and replaced with calls relative to it. The
  // staged file is this call's own, written whole, so it is not measured again.
  // The original is asked about once: whether it is there, and the permission bits the
  // new file takes from it (those of what a link leads to, as TakeModesOf gives them).
  // Where its folder opens as written and holds it under its name as written (the usual
  // case), that is the path resolving it gives, and no more is asked; else it is
  // resolved in any letter case and its folder opened there.
  ResolvedPath target(paths::AsWritten(original));
  std::optional<OpenFolder> held;
  fileops::EntryLook look;
  const auto lookAt = [&] {
    held.reset();
    if (target.Native().empty()) return false;
    held.emplace(target);
    look = held->Look(target);
    return look.there;
  };
  bool existed = lookAt() && held->Opened();
  if (!existed) {
    target = InternalPath(original).Resolve();
    existed = lookAt();
  }
  if (existed && look.markedReadOnly && !markAnswered && !binary.empty()) {
    // Left as it was, before anything is written beside it: the new content was fine,
    // only its placing is refused.
    placed.stage.ok = true;
    placed.stage.exitCode = 0;
    placed.replace = LeftReadOnly();
    return placed;
  }
  static const OpenFolder none;
  const OpenFolder& folder = held ? *held : none;
  const ResolvedPath staged = target.WithSuffix(kStagingSuffix);
  const int modes = existed ? look.modes : -1;
  // Made with no name where the system can; else a stale output never passes for the
  // new one: the staged file is made new.
  const bool writable = !binary.empty() && !target.Native().empty();
  if (writable) fileops::ClearLeftoversBeside(target.Native());
  const std::shared_ptr<UnnamedFile> unnamed = writable ? UnnamedFile::Make(folder, target, binary, modes) : nullptr;
  errno = 0;
  if (!writable || (!unnamed && !WriteNew(staged, binary, modes, folder))) {
    // (Nothing to write, a name that resolves to nothing, or the system's reason.)
    const int err = binary.empty() ? 0 : target.Native().empty() ? ENOENT : errno;
    placed.stage.problem = OutputNotWritten(original, err);
    placed.replace = Refused(placed.stage.problem);
    return placed;
  }
  placed.stage.ok = true;
  placed.stage.exitCode = 0;
  // A user's save reaches the disk before it replaces anything; one of many files with
  // the command's others (`markAnswered` is false only for those).
  const bool oneOfMany = !markAnswered;
  if (const std::error_code synced = SyncNew(unnamed.get(), staged, target, existed)) {
    placed.replace = NotFlushed(synced);
    if (unnamed) unnamed->Close();
    else Discard(staged);
    return placed;
  }

  std::optional<MovedToBackup> moved;
  if (keepBackup && existed) {
    // A file with no free backup name keeps its staged file for ReplaceWithBackupOrAsk.
    moved = MoveToFreeBackupIn(folder, target, original, BackupName::AppendBak);
    if (moved->noFreeName) {
      placed.replace = !unnamed || PutAtStagingName(*unnamed, folder, staged) == 0
                           ? NoFreeBackupName()
                           : Refused("The new file could not be kept.");
      return placed;
    }
    if (!moved->Moved()) {
      placed.replace = Refused("It could not be renamed to its backup name.", moved->ec);
      if (unnamed) unnamed->Close();
      else Discard(staged);
      return placed;
    }
  }
  std::error_code ec;
  if (unnamed) {
    ec = PutNewInPlace(unnamed.get(), folder, staged, target);
  } else {
    const paths::FolderStamp before = paths::StampOfFolder(staged.Native());
    if (const int err = folder.Rename(staged, target); err == 0)
      paths::NoteMoved(staged.Native(), target.Native(), before, before);
    else
      ec.assign(err, std::generic_category());
  }
  if (ec) {
    placed.replace = Refused("The new file could not take its name.", ec);
    // The original goes back to its name.
    std::error_code ignored;
    if (moved) moved->at.MoveOver(target, ignored);
    Discard(staged);
    return placed;
  }
  if (existed) fileops::SyncFolderOf(target.Native(), oneOfMany);
  placed.replace.replaced = true;
  if (moved) placed.replace.backupPath = std::move(moved->name);
  return placed;
}

}  // namespace

Placed StageAndReplace(const std::string& binary, const std::string& original, bool keepBackup) {
  return StageAndReplaceMarked(binary, original, keepBackup, true);
}

Placed StageAndReplaceOneOfMany(const std::string& binary, const std::string& original, bool keepBackup) {
  return StageAndReplaceMarked(binary, original, keepBackup, false);
}

namespace {

// A yes/no question through `ask`, else in a message box (No the default).
bool AskYes(const std::string& question, const Ask& ask) {
  return ask ? ask(question)
             : ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle) ==
                   ui::vbYes;
}

// A file marked read-only is replaced only when the user says so, as editors ask; false
// (with why in `result`) when the answer is No.
bool ReadOnlyAnswered(const std::string& original, const Ask& ask, ReplaceResult& result) {
  if (!fileops::MarkedReadOnly(InternalPath(original).Native().string())) return true;
  if (AskYes(paths::DisplayText(original) + "\r\nis marked read-only. Replace it all the same?", ask)) return true;
  result.problem = "It is marked read-only and was not replaced.";
  return false;
}

// ReplaceWithBackupOrAsk once the original's read-only mark was answered (`markAnswered`;
// else an original marked read-only is left as it was).
ReplaceResult ReplaceAskingWithoutBackup(const std::string& original, const std::string& newFile, const Ask& ask,
                                         BackupName form, bool markAnswered) {
  // Only the replacements of one of many files leave an original marked read-only alone.
  const bool oneOfMany = !markAnswered;
  ReplaceResult result = Replace(original, newFile, true, form, markAnswered, oneOfMany);
  if (!result.noBackupName) return result;
  const std::string question = "There is no free backup name for\r\n" + paths::DisplayText(original) +
                               "\r\n(.bak to .bak50 all exist). Replace it without a backup?";
  const bool yes = AskYes(question, ask);
  if (!yes) {
    result.problem = "It has no free backup name (.bak to .bak50 all exist) and was not replaced without one.";
    // A new file staged beside the original goes: nothing is left in the user's folder.
    if (newFile == StagingName(original)) Discard(InternalPath(newFile).Resolve());
    return result;
  }
  return Replace(original, newFile, false, BackupName::AppendBak, markAnswered, oneOfMany);
}

}  // namespace

ReplaceResult ReplaceWithBackupOrAsk(const std::string& original, const std::string& newFile, const Ask& ask,
                                     BackupName form) {
  if (ReplaceResult kept; !ReadOnlyAnswered(original, ask, kept)) {
    // A new file staged beside the original goes: nothing is left in the user's folder.
    if (newFile == StagingName(original)) Discard(InternalPath(newFile).Resolve());
    return kept;
  }
  return ReplaceAskingWithoutBackup(original, newFile, ask, form, true);
}

ReplaceResult ReplaceOneOfManyOrAsk(const std::string& original, const std::string& newFile, const Ask& ask,
                                    BackupName form) {
  return ReplaceAskingWithoutBackup(original, newFile, ask, form, false);
}

Placed StageAndReplaceOrAsk(const std::string& binary, const std::string& original, const Ask& ask) {
  if (Placed kept; !ReadOnlyAnswered(original, ask, kept.replace)) {
    kept.stage.ok = true;  // the new content was fine: only its placing was declined
    kept.stage.exitCode = 0;
    return kept;
  }
  Placed placed = StageAndReplaceMarked(binary, original, true, true);
  if (placed.stage && placed.replace.noBackupName)
    placed.replace = ReplaceAskingWithoutBackup(original, StagingName(original), ask, BackupName::AppendBak, true);
  return placed;
}

}  // namespace converter
