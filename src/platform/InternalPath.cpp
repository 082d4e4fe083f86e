/*
 * Carries out file and folder work on paths kept as Windows-form text. A method of the text form
 * turns the text into a native path through Native() at the moment of the call, then asks the
 * system, so a run of calls resolves the name repeatedly; the resolved form keeps one native path
 * and skips that. Making, linking, removing and renaming go through Noted or Rename, which take
 * the folder's stamp, try the step and tell the cached listings only when it succeeded. Methods
 * with an error_code hand back the system's reason; those without one throw a RuntimeError or
 * answer with a plain value.
 */
#include "platform/InternalPath.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/Cp1252.h"
#include "platform/FileCopy.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/TreeRemoval.h"

namespace fs = std::filesystem;

namespace paths {
namespace {

// A code's value is an errno only in the generic and system categories. A number from another
// category would be translated into an unrelated error, so it becomes the general path/file access
// failure instead.
RuntimeError Failure(const std::error_code& ec) {
  return RuntimeError(ec.category() == std::generic_category() || ec.category() == std::system_category()
                          ? fileops::ErrorNumberOfErrno(ec.value())
                          : errnum::kPathFileAccess);
}

// A step of the system that makes (or removes) the entry at `native`, taken by the cached
// listing of its folder when it succeeds; `step` says whether it did.
template <class Step>
bool Noted(const fs::path& native, bool made, Step step) {
  // The stamp must be taken before the step: a success changes the folder's time, and the earlier
  // one could not be asked for afterwards.
  const FolderStamp before = StampOfFolder(native);
  const bool done = step();
  // A failed step leaves the listing untouched, so `step` must return true only when it really
  // changed the folder.
  if (done) (made ? NoteMade : NoteRemoved)(native, before);
  return done;
}

// A copy to `to`, replacing a file there as every copy does (made whole beside it, a link
// in the way replaced); false with the system's reason.
bool CopyNative(const fs::path& from, const fs::path& to, std::error_code& ec) {
  return fileops::CopyReplacing(from, to, ec);
}

}  // namespace

InternalPath InternalPath::FromNative(const fs::path& native) { return InternalPath(ToInternal(native)); }

InternalPath InternalPath::operator/(std::string_view name) const {
  if (text_.empty()) return InternalPath(std::string(name));
  return InternalPath(Join(text_, name));
}

InternalPath InternalPath::Parent() const { return InternalPath(FolderOf(text_)); }

std::string InternalPath::FileName() const { return NameOf(text_); }

std::string InternalPath::Extension() const {
  const std::string name = FileName();
  // The last dot counts, even as the first character: "loco.bin.new" gives ".new", and ".cfg"
  // gives ".cfg" with an empty Stem. Stem cuts at the same dot, so Stem plus Extension is again
  // the whole name.
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string InternalPath::Stem() const {
  const std::string name = FileName();
  // Without a dot find_last_of gives npos, and substr(0, npos) is the whole name.
  return name.substr(0, name.find_last_of('.'));
}

bool InternalPath::Exists() const {
  if (text_.empty()) return false;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still exists here,
  // though IsFile and IsFolder both deny it.
  return fs::exists(fs::symlink_status(Native(), ec));
}

bool InternalPath::IsFile() const {
  std::error_code ec;
  return !text_.empty() && fs::is_regular_file(Native(), ec);
}

bool InternalPath::IsFolder() const {
  std::error_code ec;
  return !text_.empty() && fs::is_directory(Native(), ec);
}

long long InternalPath::Size() const {
  if (!IsFile()) return -1;
  std::error_code ec;
  const auto size = fs::file_size(Native(), ec);
  return ec ? -1 : static_cast<long long>(size);
}

namespace {

// Lists the names of one kind, judged by what a link leads to. A failure to open the folder gives
// an empty list; one part way keeps the names gathered so far, with no sign to the caller. Entries
// is the one that reports the reason.
std::vector<std::string> NamesIn(const InternalPath& folder, bool folders) {
  std::vector<std::string> names;
  if (folder.Empty()) return names;
  std::error_code ec;
  for (fs::directory_iterator it(folder.Native(), ec), end; !ec && it != end; it.increment(ec)) {
    // Each entry has its own error code: a dangling link is merely passed over, where an error in
    // `ec` would end the loop.
    std::error_code typeEc;
    if (folders ? it->is_directory(typeEc) : it->is_regular_file(typeEc))
      names.push_back(NameOf(ToInternal(it->path())));
  }
  return names;
}

}  // namespace

std::vector<std::string> InternalPath::FileNames() const { return NamesIn(*this, false); }
std::vector<std::string> InternalPath::FolderNames() const { return NamesIn(*this, true); }

std::vector<InternalPath::Entry> InternalPath::Entries(std::error_code& ec) const {
  std::vector<Entry> entries;
  ec.clear();
  if (text_.empty()) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return entries;
  }
  fs::directory_iterator it(Native(), ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    Entry entry;
    entry.name = NameOf(ToInternal(it->path()));
    // A link to a folder sets both flags. An entry that cannot be examined is still listed, with
    // the flag left false, because typeEc is not consulted.
    entry.folder = it->is_directory(typeEc);
    entry.link = it->is_symlink(typeEc);
    entries.push_back(std::move(entry));
  }
  return entries;
}

long long InternalPath::BytesBelow() const {
  if (!IsFolder()) return -1;
  std::error_code ec;
  // Links to folders are not entered by default, but a link to a file counts with its target's
  // size: a 100-byte file and a link to it in the same tree give 200 here and 100 in
  // OwnBytesBelow. A failure later in the walk ends it and returns the sum so far.
  fs::recursive_directory_iterator it(Native(), fs::directory_options::skip_permission_denied, ec), end;
  if (ec) return -1;
  long long total = 0;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) {
      const auto bytes = it->file_size(fileEc);
      if (!fileEc) total += static_cast<long long>(bytes);
    }
  }
  return total;
}

long long InternalPath::OwnBytesBelow() const {
  if (text_.empty()) return -1;
  const fs::path native = Native();
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(native, ec))) return -1;
  // No skipping of unreadable folders here: one of them must turn the answer into -1 rather than
  // shrink the sum unnoticed.
  fs::recursive_directory_iterator it(native, fs::directory_options::none, ec);
  if (ec) return -1;
  long long total = 0;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return -1;
    std::error_code entryEc;
    if (!fs::is_regular_file(it->symlink_status(entryEc))) continue;  // folders, links
    const auto bytes = it->file_size(entryEc);
    if (!entryEc) total += static_cast<long long>(bytes);
  }
  // A failed increment puts the iterator at the end, so the loop can stop before its own check;
  // `ec` has to be looked at once more.
  return ec ? -1 : total;
}

std::optional<InternalPath::DiskIdentity> InternalPath::Identity() const {
  struct stat st {};
  if (text_.empty() || ::stat(Native().c_str(), &st) != 0) return std::nullopt;
  // Both numbers are needed, since node numbers are unique only within one device.
  return DiskIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool InternalPath::SameFileAs(const InternalPath& other) const {
  // Equal text settles it without the disk, so two spellings of a file that does not exist still
  // match. Beyond that both must exist: equivalent fails otherwise and the answer is false.
  if (cp1252::EqualsNoCase(text_, other.text_)) return true;
  std::error_code ec;
  return fs::equivalent(Native(), other.Native(), ec);
}

bool InternalPath::IsFolderBelow(const InternalPath& base) const {
  if (text_.empty() || base.text_.empty()) return false;
  // A "." or ".." is refused as written: the system resolves "link\.." through the
  // link, where the names alone would not.
  for (size_t from = 0; from <= text_.size();) {
    // min turns "no more separators" into the end of the text. For "a\b" the names are at 0 to 1
    // and 2 to 3, then `from` is 4 and the loop ends.
    const size_t end = std::min(text_.find('\\', from), text_.size());
    const std::string_view name(text_.data() + from, end - from);
    if (name == "." || name == "..") return false;
    from = end + 1;
  }
  std::error_code ec;
  const fs::path from = base.Native().lexically_normal();
  const fs::path target = Native().lexically_normal();
  auto b = from.begin();
  auto t = target.begin();
  for (; b != from.end(); ++b, ++t) {
    if (b->empty()) continue;
    // Whole names are compared, not characters, so "/w/ab" is not taken to lie below "/w/a".
    if (t == target.end() || *t != *b) return false;
  }
  if (t == target.end()) return false;  // the base itself
  // From the base on, each further name is looked at without following it: for "/w" and "/w/a/b"
  // these are "/w/a", then "/w/a/b". A link or a missing name on the way refuses the path. Links
  // leading to the base itself are not examined.
  fs::path walk = from;
  for (; t != target.end(); ++t) {
    if (t->empty()) continue;
    walk /= *t;
    const fs::file_status status = fs::symlink_status(walk, ec);
    if (ec || fs::is_symlink(status)) return false;
  }
  return fs::is_directory(fs::symlink_status(walk, ec)) && !ec;
}

void InternalPath::CopyTo(const InternalPath& to) const { fileops::CopyFile(text_, to.text_); }

bool InternalPath::CopyTo(const InternalPath& to, std::error_code& ec) const {
  return CopyNative(Native(), to.Native(), ec);
}

namespace {

// A rename of the system, taken by the cached listings of both folders.
void Rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // Within one folder (a backup, a staged file put in place) its time is asked once.
  const FolderStamp beforeFrom = StampOfFolder(from);
  // A move between two folders changes the time of both, so both stamps are taken before the
  // rename.
  const FolderStamp beforeTo = from.parent_path() == to.parent_path() ? beforeFrom : StampOfFolder(to);
  fs::rename(from, to, ec);
  if (!ec) NoteMoved(from, to, beforeFrom, beforeTo);
}

bool RemoveNative(const fs::path& native, std::error_code& ec) {
  // fs::remove gives false with `ec` clear when nothing was there; callers tell that from a
  // failure by looking at `ec`.
  return Noted(native, false, [&] { return fs::remove(native, ec) && !ec; });
}

}  // namespace

void InternalPath::MoveTo(const InternalPath& to) const {
  if (!Exists()) throw RuntimeError(errnum::kFileNotFound);
  // The system's rename would replace an existing file without a word, so the target is looked for
  // first. MoveOver leaves this check out because replacing is its purpose.
  if (to.Exists()) throw RuntimeError(errnum::kFileAlreadyExists);  // File already exists
  std::error_code ec;
  Rename(Native(), to.Native(), ec);
  if (ec) throw Failure(ec);
}

void InternalPath::MoveOver(const InternalPath& to) const {
  if (!Exists()) throw RuntimeError(errnum::kFileNotFound);
  std::error_code ec;
  Rename(Native(), to.Native(), ec);
  if (ec) throw Failure(ec);
}

// Nothing is checked beforehand; a missing source shows up in `ec` as the rename's own failure.
void InternalPath::MoveOver(const InternalPath& to, std::error_code& ec) const { Rename(Native(), to.Native(), ec); }

bool InternalPath::Remove(std::error_code& ec) const {
  ec.clear();
  if (text_.empty()) return false;
  return RemoveNative(Native(), ec);
}

namespace {

// Removes `native` and, when it is a folder (never a link to one), everything in it first,
// going on past each entry that cannot be removed; true when it is gone. An entry that
// stays for its own reason goes to `left`; a folder kept only by what stayed inside it
// does not.
bool RemoveEach(const fs::path& native, std::vector<LeftInTree>* left) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(native, ec);
  // An entry that has vanished meanwhile counts as gone.
  if (ec) return ec == std::errc::no_such_file_or_directory;
  auto stays = [&](const std::error_code& why) {
    if (left) left->push_back({ToInternal(native), why.message()});
    return false;
  };
  if (fs::is_directory(status)) {
    // The entries are collected first, so that the folder is not being read while its contents are
    // removed.
    std::vector<fs::path> entries;
    for (auto it = fs::directory_iterator(native, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      entries.push_back(it->path());
    if (ec) return stays(ec);
    bool all = true;
    // The call stands before `&& all` on purpose: the other way round, the first entry that stays
    // would short-circuit the removal of those after it.
    for (const fs::path& entry : entries) all = RemoveEach(entry, left) && all;
    if (!all) return false;
  }
  // False with `ec` clear means something else removed it first, which is success here.
  if (RemoveNative(native, ec) || !ec) return true;
  return stays(ec);
}

// The whole tree when `left` is null; else each entry that stayed named there.
bool RemoveTreeOf(const InternalPath& folder, std::vector<LeftInTree>* left) {
  if (folder.Text().empty()) return false;
  const fs::path native = folder.Native();
  std::error_code ec;
  // A path with nothing after its root once normalized, such as "/" or "/a/..", is refused.
  // symlink_status makes a link to a folder fail the test, so its target is not emptied.
  if (native.lexically_normal().relative_path().empty() || !fs::is_directory(fs::symlink_status(native, ec)))
    return false;
  // Read-only folders go too: every folder below is made writable first.
  folder.OpenFoldersBelow();
  return RemoveEach(native, left);
}

}  // namespace

bool InternalPath::RemoveTree() const { return RemoveTreeOf(*this, nullptr); }

bool RemoveTreeNaming(const InternalPath& folder, std::vector<LeftInTree>& left) { return RemoveTreeOf(folder, &left); }

bool InternalPath::Remove() const {
  if (!Exists()) return false;
  std::error_code ec;
  RemoveNative(Native(), ec);
  if (ec) throw Failure(ec);
  return true;
}

namespace {

bool MakeFolder(const fs::path& native, std::error_code& ec) {
  // create_directory gives false with `ec` clear for a folder already there, so that case is
  // neither noted as made nor reported as an error.
  return Noted(native, true, [&] { return fs::create_directory(native, ec) && !ec; });
}

}  // namespace

bool InternalPath::CreateFolder() const {
  if (text_.empty() || Exists()) return false;
  std::error_code ec;
  return MakeFolder(Native(), ec);
}

bool InternalPath::CreateFolder(std::error_code& ec) const {
  ec.clear();
  if (text_.empty()) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  return MakeFolder(Native(), ec);
}

bool InternalPath::MakeLinkTo(const InternalPath& target) const {
  if (text_.empty() || target.Empty()) return false;
  std::error_code ec;
  // The system reads a relative link from the folder holding the link, not from the current one,
  // so the target is made absolute first. It need not exist.
  const fs::path whole = fs::absolute(target.Native(), ec);
  if (ec) return false;
  const fs::path link = Native();
  return Noted(link, true, [&] {
    fs::create_symlink(whole, link, ec);
    return !ec;
  });
}

bool InternalPath::Writable() const {
  // access asks about the current user, whereas SetWritable changes only the owner's bit; a
  // privileged user can still get true after SetWritable(false).
  return !text_.empty() && Exists() && ::access(Native().c_str(), W_OK) == 0;
}

void InternalPath::OpenFoldersBelow() const {
  if (!IsFolder()) return;
  const fs::path native = Native();
  std::error_code ec;
  // The folder itself comes first, or its contents could not be listed. The walk below relies on
  // the same order: it yields a folder before entering it, so the added bits (0500 becomes 0700)
  // are in place by the next increment.
  fs::permissions(native, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(native, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2) && !it->is_symlink(ec2))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec2);
  }
}

void InternalPath::SetWritable(bool writable) const {
  std::error_code ec;
  // Only the owner's write bit moves and the rest stay: removing it turns 0664 into 0464.
  fs::permissions(Native(), fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove, ec);
  if (ec) throw Failure(ec);
}

fs::path InternalPath::Native() const { return ToNative(text_); }

ResolvedPath InternalPath::Resolve() const { return ResolvedPath(Native()); }

InternalPath InternalPath::SystemTempFolder() {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  // Without a temporary folder the result is an empty path, so callers should test Empty().
  return ec ? InternalPath() : FromNative(temp);
}

std::string InternalPath::Display() const { return DisplayText(text_); }

// ---- a path resolved once ---------------------------------------------------------------

ResolvedPath ResolvedPath::WithSuffix(std::string_view suffix) const {
  fs::path named = native_;
  // `+=` extends the last name, where `/=` would add a new one below it. The suffix is 1252 text
  // and is converted to UTF-8 as native names are.
  named += cp1252::ToUtf8(std::string(suffix));
  return ResolvedPath(std::move(named));
}

ResolvedPath ResolvedPath::Beside(std::string_view name) const {
  return ResolvedPath(native_.parent_path() / cp1252::ToUtf8(std::string(name)));
}

bool ResolvedPath::ExistsInAnyCase() const {
  // The exact name costs one lstat; the folder's listing is consulted only when that misses. The
  // name goes back to 1252 text for it.
  return Exists() ||
         !paths::NameInFolder(native_.parent_path(), cp1252::FromUtf8(native_.filename().string())).empty();
}

bool ResolvedPath::Exists() const {
  struct stat st {};
  // lstat counts a dangling link as present, while Size follows links with stat and gives -1 for
  // it.
  return !native_.empty() && ::lstat(native_.c_str(), &st) == 0;
}

long long ResolvedPath::Size() const {
  struct stat st {};
  if (native_.empty() || ::stat(native_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

bool ResolvedPath::SameFileAs(const ResolvedPath& other) const {
  std::error_code ec;
  return fs::equivalent(native_, other.native_, ec);
}

bool ResolvedPath::Remove(std::error_code& ec) const {
  ec.clear();
  return RemoveNative(native_, ec);
}

bool ResolvedPath::CopyTo(const ResolvedPath& to, std::error_code& ec) const { return CopyNative(native_, to.native_, ec); }

void ResolvedPath::MoveOver(const ResolvedPath& to, std::error_code& ec) const { Rename(native_, to.native_, ec); }

void ResolvedPath::TakeModesOf(const ResolvedPath& model) const {
  std::error_code ec;
  const fs::file_status old = fs::status(model.native_, ec);
  // The bits are replaced, not merged: a model of 0600 makes this file 0600 whatever it had. A
  // failure is not reported, so the file may keep its former bits.
  if (!ec && fs::is_regular_file(old)) fs::permissions(native_, old.permissions(), ec);
}

}  // namespace paths
