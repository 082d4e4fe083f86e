/*
 * Adds files and folders to a zip archive through libzip and, when a part size is set, cuts the
 * result into a split set. AddFiles and AddFolder turn their input into items for Write, which
 * registers each with libzip; contents are read only when zip_close runs, through the callbacks
 * here. The archive itself also goes through callbacks, so its new version is staged beside it and
 * renamed when complete. For a split set libzip works on a copy in the temporary folder, which
 * each successful Write cuts anew. Create or OpenExisting must come before adding, since Write
 * refuses without a path.
 */
#include "platform/archive/ArchiveWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QUuid>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/archive/ArchiveBackends.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/FileOpsSync.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/StagedFile.h"

namespace fs = std::filesystem;

namespace archive {

namespace {

// The folder as a prefix: upper case, one trailing "\".
std::string FolderKey(std::string folder) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // The closing separator keeps a prefix test honest: with the key "C:\A\" the name "C:\AB\x" does
  // not count as lying in "C:\A".
  return cp1252::Upper(folder) + "\\";
}

// A name without drive and leading separators ("C:\A\b" and "\A\b" both give "A\b").
std::string WithoutRoot(std::string name) {
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  // Leading separators of both kinds go, however many there are. A name of nothing else gives an
  // empty string, which Write skips.
  const size_t first = name.find_first_not_of("\\/");
  return first == std::string::npos ? std::string() : name.substr(first);
}

// Zip entries are named with "/". Replacing after the conversion is sound because in UTF-8 the
// byte of "\" never occurs inside a longer character.
std::string StoredName(const std::string& internalName) {
  std::string stored = cp1252::ToUtf8(internalName);
  std::replace(stored.begin(), stored.end(), '\\', '/');
  return stored;
}

// A file read into the archive while it is written: reports its entry as libzip opens
// it, so the caller hears each entry in the order written and can stop between them.
struct FileSource {
  fs::path native;
  std::string name;
  // Points into the caller's AddOptions, which must live until zip_close returns, for the callback
  // runs there.
  const std::function<bool(const std::string&)>* onAdd = nullptr;
  // Null except between open and close, so that freeing the source can tell whether a handle is
  // still to be closed.
  FILE* file = nullptr;
  zip_error_t error{};
  // Size and time are taken when Write registers the file, so libzip can ask for them without
  // opening it.
  zip_uint64_t size = 0;
  time_t mtime = 0;
};

// The source callback libzip drives for one added file. A failure stores its cause in the state's
// error and returns -1; libzip then fetches the cause with ZIP_SOURCE_ERROR. Once the source
// exists it owns the state, which ZIP_SOURCE_FREE deletes.
zip_int64_t ReadFileSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* s = static_cast<FileSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // A false answer from the caller becomes ZIP_ER_CANCELLED, which makes zip_close fail; Write
      // knows that code as a stop and gives no reason for it.
      if (s->onAdd && *s->onAdd && !(*s->onAdd)(s->name)) {
        zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
        return -1;
      }
      s->file = std::fopen(s->native.c_str(), "rb");
      if (!s->file) {
        zip_error_set(&s->error, ZIP_ER_OPEN, errno);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_READ: {
      const size_t got = std::fread(data, 1, static_cast<size_t>(length), s->file);
      // A short count alone is no failure, as the end of the file gives one too; ferror tells them
      // apart, and a later count of 0 tells libzip the data is over.
      if (got < length && std::ferror(s->file)) {
        zip_error_set(&s->error, ZIP_ER_READ, errno);
        return -1;
      }
      return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
      if (s->file) std::fclose(s->file);
      s->file = nullptr;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s->size;
      st->mtime = s->mtime;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
      if (s->file) std::fclose(s->file);
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // Seeking is not offered, so libzip reads an added file from start to end. The list of
      // commands ends with -1.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The archive as libzip reads and writes it: read from the archive's own file, and its
// new version written into a file staged beside it under the program's own form of name
// (StagedFile.h), which takes the archive's name when libzip commits it, keeping the
// old one's permissions. A run killed while libzip writes leaves that staged file, which
// the next write in that folder removes; libzip's own temporary file ("out.zip." and six
// letters) nothing would.
struct ArchiveFile {
  fs::path path;
  int in = -1;               // the archive, while libzip reads it
  // The reading place is kept here and handed to pread, so the descriptor's own position plays no
  // part.
  zip_uint64_t readAt = 0, length = 0;
  fileops::StagedFile out;   // its new version, while libzip writes it
  // writeAt is where the next write goes and written is the furthest end reached. After 100 bytes,
  // a seek back to 10 and 4 bytes more, writeAt is 14 and written still 100.
  zip_uint64_t writeAt = 0, written = 0;
  zip_error_t error{};

  zip_int64_t Fail(int zipError, int systemError) {
    zip_error_set(&error, zipError, systemError);
    return -1;
  }
  // Moves `at` as libzip's seek arguments (`data`) say, `end` being the file's length.
  zip_int64_t Seek(zip_uint64_t& at, zip_uint64_t end, void* data, zip_uint64_t length) {
    // libzip works out the new place from the start, the current place or the end, and refuses one
    // outside the file; `at` is then left as it was.
    const zip_int64_t to = zip_source_seek_compute_offset(at, end, data, length, &error);
    if (to < 0) return -1;
    at = static_cast<zip_uint64_t>(to);
    return 0;
  }
  // Asks by path, not by descriptor, because libzip may want the status while the archive is not
  // open.
  zip_int64_t Stat(zip_stat_t* st) {
    struct stat file {};
    // A missing archive is told as libzip's own file source tells it: it is then made.
    if (::stat(path.c_str(), &file) != 0) return Fail(ZIP_ER_READ, errno);
    zip_stat_init(st);
    st->size = static_cast<zip_uint64_t>(file.st_size);
    st->mtime = file.st_mtime;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
  }
  zip_int64_t Open() {
    in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat file {};
    if (in < 0 || ::fstat(in, &file) != 0) return Fail(ZIP_ER_OPEN, errno);
    readAt = 0;
    length = static_cast<zip_uint64_t>(file.st_size);
    return 0;
  }
  zip_int64_t Read(char* data, zip_uint64_t wanted) {
    zip_uint64_t got = 0;
    // pread may return less than asked, so it is repeated until the request is filled or the file
    // ends. readAt moves only after success, so a failed read leaves the place unchanged.
    while (got < wanted) {
      const ssize_t n = ::pread(in, data + got, wanted - got, static_cast<off_t>(readAt + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail(ZIP_ER_READ, errno);
      if (n == 0) break;
      got += static_cast<zip_uint64_t>(n);
    }
    readAt += got;
    return static_cast<zip_int64_t>(got);
  }
  void CloseReading() {
    if (in >= 0) ::close(in);
    in = -1;
  }
  zip_int64_t BeginWrite() {
    out = fileops::StagedFile::Beside(path);
    if (!out.Made()) return Fail(ZIP_ER_TMPOPEN, errno);
    struct stat old {};
    // Only a regular file's mode is copied. The mask keeps the permission and set-id bits and
    // drops the file type that st_mode also holds.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(out.Fd(), old.st_mode & 07777);
    writeAt = written = 0;
    return 0;
  }
  zip_int64_t Write(const char* data, zip_uint64_t count) {
    for (zip_uint64_t put = 0; put < count;) {
      const ssize_t n = ::pwrite(out.Fd(), data + put, count - put, static_cast<off_t>(writeAt + put));
      if (n < 0 && errno == EINTR) continue;
      // A write of 0 bytes sets no errno, and repeating it could go on forever, so it is told as
      // EIO.
      if (n <= 0) return Fail(ZIP_ER_WRITE, n < 0 ? errno : EIO);
      put += static_cast<zip_uint64_t>(n);
    }
    writeAt += count;
    written = std::max(written, writeAt);
    return static_cast<zip_int64_t>(count);
  }
  zip_int64_t Commit() {
    // This must be asked before the rename, after which the path exists in either case.
    const bool replacing = ::access(path.c_str(), F_OK) == 0;
    // Only a version that replaces an archive is synced first. An error here returns before the
    // rename, so the old archive keeps its name and contents.
    if (const int err = replacing ? fileops::SyncBeforePlacing(out.Fd(), path) : 0; err != 0)
      return Fail(ZIP_ER_WRITE, err);
    if (const int err = out.RenameTo(path); err != 0) return Fail(ZIP_ER_RENAME, err);
    if (replacing) fileops::SyncFolderOf(path, false);
    else fileops::NoteNewFile(path);
    out = fileops::StagedFile();
    return 0;
  }
};

// Carries out libzip's commands on the ArchiveFile. Reading and writing have separate files and
// places, because libzip copies kept entries out of the old archive while it writes the new one.
zip_int64_t ArchiveFileCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& f = *static_cast<ArchiveFile*>(state);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      // libzip trusts this list when it decides whether the archive can be changed, so it must
      // agree with the cases below.
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
          ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_STAT:
      return f.Stat(static_cast<zip_stat_t*>(data));
    case ZIP_SOURCE_OPEN:
      return f.Open();
    case ZIP_SOURCE_READ:
      return f.Read(static_cast<char*>(data), length);
    case ZIP_SOURCE_SEEK:
      return f.Seek(f.readAt, f.length, data, length);
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(f.readAt);
    case ZIP_SOURCE_CLOSE:
      f.CloseReading();
      return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
      return f.BeginWrite();
    case ZIP_SOURCE_WRITE:
      return f.Write(static_cast<const char*>(data), length);
    case ZIP_SOURCE_SEEK_WRITE:
      return f.Seek(f.writeAt, f.written, data, length);
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(f.writeAt);
    case ZIP_SOURCE_COMMIT_WRITE:
      return f.Commit();
    case ZIP_SOURCE_ROLLBACK_WRITE:
      f.out = fileops::StagedFile();  // removes what was written
      return 0;
    case ZIP_SOURCE_REMOVE:  // an archive left with no entry
      // An archive that is already gone counts as removed.
      if (::unlink(f.path.c_str()) != 0 && errno != ENOENT) return f.Fail(ZIP_ER_REMOVE, errno);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&f.error, data, length);
    case ZIP_SOURCE_FREE:
      f.CloseReading();
      zip_error_fini(&f.error);
      // `f` refers to the object deleted here, so nothing may use it after this.
      delete &f;
      return 0;
    default:
      return f.Fail(ZIP_ER_OPNOTSUPP, 0);
  }
}

// Opens the archive at `native` for libzip through ArchiveFile; nullptr with libzip's
// reason in `reason`.
zip_t* OpenForWriting(const fs::path& native, int flags, std::string& reason) {
  // This function owns the object until the source is created; from then on the source does, and
  // deletes it through ZIP_SOURCE_FREE. On success the source belongs to the returned zip_t, which
  // the caller must end with zip_close or zip_discard.
  auto* file = new ArchiveFile;
  file->path = native;
  zip_error_init(&file->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&ArchiveFileCommand, file, &error);
  if (!source) {
    // Without a source no ZIP_SOURCE_FREE will come, so the object is taken down by hand.
    zip_error_fini(&file->error);
    delete file;
  } else if (zip_t* z = zip_open_from_source(source, flags, &error)) {
    zip_error_fini(&error);
    return z;
  } else {
    zip_source_free(source);  // and the file with it
  }
  // The text belongs to the error object, so it is copied before that is finished.
  reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  return nullptr;
}

// The file clock and the system clock may count from different starts, so the file's age is
// carried over: a time 60 seconds before the file clock's now becomes 60 seconds before the system
// clock's now. Gives 0 when the time cannot be read.
time_t ModifiedTime(const fs::path& native) {
  std::error_code ec;
  const auto when = fs::last_write_time(native, ec);
  if (ec) return 0;
  const auto system = std::chrono::time_point_cast<std::chrono::seconds>(
      when - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  return std::chrono::system_clock::to_time_t(system);
}

// Compares the files themselves, not their spelling, so a hard link or another route to the same
// file matches too. False when it cannot be told.
bool SamePath(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

ZipWriter::~ZipWriter() { Close(); }

// Touches no archive yet: an existing one at `path` stays until the first successful Write
// replaces it.
void ZipWriter::Create(const std::string& path, int64_t partSize) {
  Close();
  path_ = path;
  // Zero or less means a single file; a smaller positive size is raised to the minimum.
  partSize_ = partSize > 0 ? std::max(partSize, kMinimumPartSize) : 0;
  written_ = false;
  // The random name keeps two writers from sharing a work copy.
  if (partSize_ > 0)
    workCopy_ = paths::ToInternal(fs::temp_directory_path() /
                                  ("veldane-split-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".zip"));
}

// Does not check that the archive exists. Marking it as written makes the next Write add to it
// instead of starting afresh, and the part size stays 0 from Close, so it is not split.
void ZipWriter::OpenExisting(const std::string& path) {
  Close();
  path_ = path;
  written_ = true;
}

// Forgets the archive and deletes only the work copy; the archive or parts already in place stay.
// A failed deletion is ignored, which lets the destructor call this.
void ZipWriter::Close() {
  if (!workCopy_.empty()) {
    std::error_code ec;
    fs::remove(paths::ToNative(workCopy_), ec);
  }
  workCopy_.clear();
  path_.clear();
  partSize_ = 0;
  written_ = false;
}

// Empty until something was written. For a split set it is the whole work copy, which Close
// removes.
std::string ZipWriter::ReadablePath() const {
  if (!written_) return {};
  return IsSplit() ? workCopy_ : path_;
}

// The first rule that fits gives the name. With base_ "C:\P", the file "C:\P\sub\a.txt" becomes
// "sub\a.txt"; without a base, adding the folder "C:\P\sub" gives the same; a file under neither
// becomes "a.txt". Letter case is ignored in matching but kept in the result, which relies on the
// upper-case form having the same length.
std::string ZipWriter::EntryName(const std::string& file, const std::string& addedFolder, bool fullPath) const {
  if (fullPath) return WithoutRoot(file);
  const std::string key = cp1252::Upper(file);
  if (!base_.empty()) {
    const std::string prefix = FolderKey(base_);
    if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) return file.substr(prefix.size());
  }
  if (!addedFolder.empty()) {
    // Outside the base folder a folder's files keep their path below the folder's parent.
    const std::string parent = FolderKey(paths::FolderOf(addedFolder));
    if (key.size() > parent.size() && key.compare(0, parent.size(), parent) == 0) return file.substr(parent.size());
  }
  return paths::NameOf(file);
}

// Each file is tested before libzip sees it, so one that is missing or unreadable is listed as
// failed while the others are still added.
AddResult ZipWriter::AddFiles(const std::vector<std::string>& files, const AddOptions& options) {
  std::vector<Item> items;
  std::vector<Problem> failed;
  for (const std::string& file : files) {
    const fs::path native = paths::ToNative(file);
    std::error_code ec;
    if (!fs::is_regular_file(native, ec)) {
      failed.push_back({0, file, fs::exists(native, ec) ? "it is no file" : "the file does not exist"});
      continue;
    }
    if (!fileops::OpensAsFile(native)) {
      failed.push_back({0, file, "the file cannot be read"});
      continue;
    }
    items.push_back({file, EntryName(file, "", options.fullPath)});
  }
  return Write(items, std::move(failed), options);
}

AddResult ZipWriter::AddFolder(const std::string& folder, const AddOptions& options) {
  std::vector<Item> items;
  std::vector<Problem> failed;
  const fs::path root = paths::ToNative(folder);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    AddResult r;
    r.reason = "The folder " + paths::DisplayText(folder) + " does not exist.";
    return r;
  }
  const bool everyFile = options.wildcard.empty() || options.wildcard == "*.*" || options.wildcard == "*";
  std::vector<fs::path> folders{root};
  // Walks the tree level by level: subfolders are appended to the list being walked. It goes by
  // index because push_back may move the elements.
  for (size_t k = 0; k < folders.size(); ++k) {
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folders[k], ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    // The system returns entries in no set order; sorting makes the order of the archive
    // repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    const std::string here = paths::ToInternal(folders[k]);
    // Folder entries, which keep empty folders too, are made only when no mask narrows the files.
    // The trailing "\" is how Write tells a folder from a file.
    if (everyFile) items.push_back({here + "\\", EntryName(here, folder, options.fullPath) + "\\"});
    for (const fs::directory_entry& e : entries) {
      std::error_code ignored;
      if (e.is_symlink(ignored)) continue;  // a link is not followed out of the folder
      if (e.is_directory(ignored)) {
        if (options.subfolders) folders.push_back(e.path());
        continue;
      }
      if (!e.is_regular_file(ignored)) continue;
      const std::string file = paths::ToInternal(e.path());
      // The mask is tried on the bare name, so it applies alike at each level.
      if (!everyFile && !batch::MatchesMask(paths::NameOf(file), options.wildcard)) continue;
      if (!fileops::OpensAsFile(e.path())) {
        failed.push_back({0, file, "the file cannot be read"});
        continue;
      }
      items.push_back({file, EntryName(file, folder, options.fullPath)});
    }
  }
  return Write(items, std::move(failed), options);
}

// Registers the items, lets zip_close do the work, then cuts the parts if there are any. Items
// that cannot be added go to `failed` and the rest continue; a failure of the archive as a whole
// gives a reason, or sets cancelled for a stop.
AddResult ZipWriter::Write(const std::vector<Item>& items, std::vector<Problem> failed, const AddOptions& options) {
  AddResult result;
  result.failed = std::move(failed);
  if (path_.empty()) {
    result.reason = "No archive is open.";
    return result;
  }
  const fs::path target = paths::ToNative(IsSplit() ? workCopy_ : path_);
  const fs::path archivePath = paths::ToNative(path_);
  // The first write after Create starts the archive afresh; libzip writes a new file
  // beside it (ArchiveFile) and renames it into place only when it is complete.
  std::error_code ec;
  // Once written_ is set, truncation is dropped, so later calls add to what the first one made.
  const int flags = written_ ? ZIP_CREATE : (ZIP_CREATE | ZIP_TRUNCATE);
  if (!fs::exists(target.parent_path(), ec)) {
    result.reason = "The folder " + paths::DisplayText(paths::ToInternal(target.parent_path())) + " does not exist.";
    return result;
  }
  zip_t* z = OpenForWriting(target, flags, result.reason);
  if (!z) return result;
  const fs::path stem = archivePath.parent_path() / archivePath.stem();
  long adding = 0, folders = 0;
  for (const Item& item : items) {
    const bool folder = !item.name.empty() && item.name.back() == '\\';
    std::string name = item.name;
    while (!name.empty() && name.back() == '\\') name.pop_back();
    if (name.empty()) continue;
    const std::string stored = StoredName(name);
    if (folder) {
      // A folder is stored with a trailing "/", which zip_dir_add appends itself but the lookup
      // needs spelled out. One already present is not counted, so adding only known folders leaves
      // the archive alone.
      if (zip_name_locate(z, (stored + "/").c_str(), 0) < 0 && zip_dir_add(z, stored.c_str(), ZIP_FL_ENC_GUESS) >= 0)
        ++folders;
      continue;
    }
    const fs::path native = paths::ToNative(item.file);
    // The archive (or a part of a split set) is never added into itself.
    bool itself = SamePath(native, archivePath) || SamePath(native, target);
    const std::string ext = native.extension().string();
    // For "set.zip" this catches "set.z01" and the like in the same folder: the same stem and an
    // extension of three characters that starts with z, the dot being the fourth.
    if (!itself && IsSplit() && ext.size() == 4 && (ext[1] == 'z' || ext[1] == 'Z') &&
        native.parent_path() / native.stem() == stem)
      itself = true;
    if (itself) {
      result.failed.push_back({0, item.file, "it is the archive itself"});
      continue;
    }
    auto* state = new FileSource;
    state->native = native;
    state->name = name;
    state->onAdd = &options.onAdd;
    zip_error_init(&state->error);
    state->size = static_cast<zip_uint64_t>(fs::file_size(native, ec));
    state->mtime = ModifiedTime(native);
    zip_error_t sourceError;
    zip_error_init(&sourceError);
    zip_source_t* source = zip_source_function_create(&ReadFileSource, state, &sourceError);
    zip_error_fini(&sourceError);
    if (!source) {
      // No source took the state over, so it is deleted here.
      delete state;
      result.failed.push_back({0, item.file, "the library cannot read it"});
      continue;
    }
    // An entry of the same name is replaced, not doubled. On success the archive owns the source;
    // on failure it is still ours, and freeing it also deletes the state.
    const zip_int64_t index = zip_file_add(z, stored.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
      zip_source_free(source);
      result.failed.push_back({0, item.file, zip_strerror(z)});
      continue;
    }
    // Levels are held to -1 to 9, so 12 becomes 9. 0 stores without compression, 1 to 9 set the
    // deflate level, and -1 becomes deflate with 0, libzip's default level.
    const int level = std::clamp(options.level, -1, 9);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             level < 0 ? 0 : static_cast<zip_uint32_t>(level));
    ++adding;
  }
  if (adding == 0 && folders == 0) {  // nothing new: the archive stays as it is
    zip_discard(z);
    return result;
  }
  // Here the files are read, onAdd is called and the new archive is put in place. After a failure
  // `z` is still alive and owns the error, so the error is read before the discard.
  if (zip_close(z) != 0) {
    const zip_error_t* e = zip_get_error(z);
    result.cancelled = zip_error_code_zip(e) == ZIP_ER_CANCELLED;
    if (!result.cancelled) result.reason = zip_error_strerror(const_cast<zip_error_t*>(e));
    zip_discard(z);
    return result;
  }
  written_ = written_ || fs::exists(target, ec);
  // The whole set is cut again from the work copy, since added entries move the central directory
  // and so change the parts.
  if (IsSplit() && written_) {
    std::string reason;
    if (SplitZip(workCopy_, path_, partSize_, reason) == 0) {
      result.reason = reason;
      return result;
    }
  }
  result.added = adding;
  return result;
}

// ---- split archives ------------------------------------------------------------------------------

namespace {

// Zip numbers are little-endian and may lie at any address, so they are put together byte by byte.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The parts as they are filled: each a file staged beside its final name (StagedFile.h:
// one a killed run leaves goes at the next write there) until all are whole.
class PartWriter {
 public:
  PartWriter(fs::path last, int64_t size)
      : last_(std::move(last)), stem_(last_.parent_path() / last_.stem()), size_(size) {}
  // Parts count from 0 as in the zip records, so with three parts begun this is 2, the part that
  // will be named ".z03" or take the archive's name.
  uint32_t Disk() const { return static_cast<uint32_t>(staged_.empty() ? 0 : staged_.size() - 1); }
  int64_t Offset() const { return used_; }
  // Starts a new part unless `n` bytes fit the current one (a header is never cut).
  void Reserve(int64_t n) {
    // With parts of 100 bytes and 90 used, 10 more fit but 30 start a new part. The test for used_
    // > 0 keeps an empty part from being followed by another when the block is larger than a part.
    if (staged_.empty() || (used_ > 0 && used_ + n > size_)) NewPart();
  }
  void Write(const char* data, int64_t n) {
    while (n > 0) {
      // Reserve must have been called once before, as it makes the first part: used_ starts at 0,
      // so this test alone would not. Data, unlike a reserved block, is cut wherever a part is
      // full.
      if (used_ >= size_) NewPart();
      const int64_t take = std::min(n, size_ - used_);
      Put(data, take);
      used_ += take;
      data += take;
      n -= take;
    }
  }
  // Renames every part into place: stem.z01 … and the last under the archive's name.
  int Finish(std::string& reason) {
    // Write errors are held back until here, before the first rename, so a set that failed while
    // being filled takes no final name.
    if (error_ != 0) {
      reason = "A part of the split archive could not be written: " + ErrnoText(error_);
      return 0;
    }
    const size_t n = staged_.size();
    for (size_t i = 0; i < n; ++i) {
      // With three parts the first two become ".z01" and ".z02" and the third takes the archive's
      // name, which thus appears after the others.
      const fs::path place = PartName(i + 1 == n ? 0 : static_cast<int>(i + 1));
      if (const int err = staged_[i].RenameTo(place); err != 0) {
        reason = "The part " + paths::DisplayText(paths::ToInternal(place)) + " could not be written: " + ErrnoText(err);
        return 0;
      }
    }
    staged_.clear();
    // Parts of an earlier, longer set under this name would be read with the new one.
    std::error_code ec;
    // A new set of three uses ".z01" and ".z02", so the first name that can be stale is ".z03",
    // number n. The search ends at the first gap.
    for (int k = static_cast<int>(n); k < 100; ++k) {
      if (!fs::exists(PartName(k), ec)) break;
      fs::remove(PartName(k), ec);
    }
    return static_cast<int>(n);
  }
  // Part k (1 to 99) is stem.zNN; 0 is the archive's own name (stem.zip).
  fs::path PartName(int k) const {
    if (k == 0) return last_;
    char ext[8];
    std::snprintf(ext, sizeof ext, ".z%02d", k);
    return fs::path(stem_.string() + ext);
  }

 private:
  void NewPart() {
    // Staged beside the part's own name.
    staged_.push_back(fileops::StagedFile::Beside(PartName(static_cast<int>(staged_.size()) + 1)));
    // Only the first error is kept. After one, Put writes nothing more, while the offsets go on
    // being counted.
    if (!staged_.back().Made() && error_ == 0) error_ = errno;
    used_ = 0;
  }
  void Put(const char* data, int64_t n) {
    const fileops::StagedFile& part = staged_.back();
    while (n > 0 && error_ == 0 && part.Made()) {
      const ssize_t put = ::write(part.Fd(), data, static_cast<size_t>(n));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) error_ = put < 0 ? errno : EIO;
      else data += put, n -= put;
    }
  }
  // Must stay declared before stem_, which the constructor builds from it after the argument has
  // been moved away.
  fs::path last_;
  fs::path stem_;
  int64_t size_;
  std::vector<fileops::StagedFile> staged_;
  int64_t used_ = 0;
  int error_ = 0;  // the first write that failed, 0 for none
};

}  // namespace

// Returns the number of parts, or 0 with a reason. Entry data is copied unchanged; only the places
// held in the central directory and the end record are rewritten to name a part and an offset in
// it.
int SplitZip(const std::string& whole, const std::string& target, int64_t partSize, std::string& reason) {
  partSize = std::max(partSize, kMinimumPartSize);
  const fs::path in = paths::ToNative(whole);
  std::error_code ec;
  const auto length = static_cast<int64_t>(fs::file_size(in, ec));
  std::ifstream file(in, std::ios::binary);
  if (ec || !file) {
    reason = "The archive " + paths::DisplayText(whole) + " cannot be read.";
    return 0;
  }
  const fs::path out = paths::ToNative(target);
  if (length <= partSize) {  // one part: the archive itself
    try {
      fileops::ReplaceFile(out, [&](const fs::path& to) { fs::copy_file(in, to, fs::copy_options::overwrite_existing); });
    } catch (const RuntimeError& e) {
      reason = e.Description();
      return 0;
    }
    // Used only for its part names; it stages nothing. Numbered parts of an earlier set are
    // removed, as the archive is now one file.
    PartWriter stale(out, partSize);
    for (int k = 1; k < 100 && fs::exists(stale.PartName(k), ec); ++k) fs::remove(stale.PartName(k), ec);
    return 1;
  }
  // The end of central directory record: the last one in the file's tail.
  const int64_t tail = std::min<int64_t>(length, 22 + 65535);
  std::string end(static_cast<size_t>(tail), '\0');
  file.seekg(length - tail);
  file.read(end.data(), tail);
  int64_t at = -1;
  for (int64_t i = tail - 22; i >= 0; --i)
    if (Get32(reinterpret_cast<const unsigned char*>(end.data() + i)) == 0x06054b50) {
      at = i;
      break;
    }
  if (at < 0) {
    reason = "The file " + paths::DisplayText(whole) + " is no zip archive.";
    return 0;
  }
  // Runs to the end of the file, so the archive's comment goes along into the last part.
  std::string eocd = end.substr(static_cast<size_t>(at));
  auto* e = reinterpret_cast<unsigned char*>(eocd.data());
  const uint32_t count = Get16(e + 10), cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
  // Values with all bits set mean that the real ones stand in 64-bit records, which this function
  // does not rewrite.
  if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
    reason = "The archive is too large to be split into parts.";
    return 0;
  }
  std::string cd(cdSize, '\0');
  file.seekg(cdOffset);
  file.read(cd.data(), cdSize);
  struct Record {
    size_t at = 0, length = 0;
    uint32_t local = 0;
  };
  std::vector<Record> records;
  for (size_t p = 0; p + 46 <= cd.size();) {
    const auto* r = reinterpret_cast<const unsigned char*>(cd.data() + p);
    if (Get32(r) != 0x02014b50) break;
    // A record is 46 fixed bytes plus its name, extra field and comment: a 10-character name and
    // nothing else make 56.
    const size_t len = 46 + Get16(r + 28) + Get16(r + 30) + Get16(r + 32);
    records.push_back({p, len, Get32(r + 42)});
    p += len;
  }
  if (!file || records.size() != count) {
    reason = "The central directory of " + paths::DisplayText(whole) + " cannot be read.";
    return 0;
  }
  // The entries' data in file order, each from its local header to the next one.
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The directory may list entries in another order than their data has. Sorting indexes instead
  // of records leaves the directory's own order as it was.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return records[a].local < records[b].local; });
  PartWriter parts(out, partSize);
  parts.Reserve(4);
  // The marker that opens a split set. It takes 4 bytes of the first part, so even entries in that
  // part move.
  parts.Write("PK\x07\x08", 4);
  std::vector<uint32_t> disk(records.size()), offset(records.size());
  std::vector<char> buffer(1 << 16);
  for (size_t k = 0; k < order.size(); ++k) {
    const Record& r = records[order[k]];
    // With local headers at 0 and 500 and the directory at 900, the entries take 500 and 400
    // bytes. Going up to the next header takes along a data descriptor after the contents.
    const uint32_t next = k + 1 < order.size() ? records[order[k + 1]].local : cdOffset;
    unsigned char header[30];
    file.seekg(r.local);
    file.read(reinterpret_cast<char*>(header), 30);
    if (!file || Get32(header) != 0x04034b50 || next < r.local) {
      reason = "A local header of " + paths::DisplayText(whole) + " cannot be read.";
      return 0;
    }
    const int64_t headerLength = 30 + Get16(header + 26) + Get16(header + 28);
    parts.Reserve(headerLength);
    // Read after Reserve, which may have begun a new part, and before the copy moves the offset.
    // Stored by the record's place in the directory, not by file order.
    disk[order[k]] = parts.Disk();
    offset[order[k]] = static_cast<uint32_t>(parts.Offset());
    file.seekg(r.local);
    for (int64_t left = next - r.local; left > 0;) {
      const int64_t take = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
      file.read(buffer.data(), take);
      if (!file) {
        reason = "The archive " + paths::DisplayText(whole) + " cannot be read.";
        return 0;
      }
      parts.Write(buffer.data(), take);
      left -= take;
    }
  }
  uint32_t cdDisk = 0, cdStart = 0, onLastDisk = 0;
  std::vector<uint32_t> recordDisk(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    auto* r = reinterpret_cast<unsigned char*>(cd.data() + records[i].at);
    // In a central record, byte 34 holds the part where the entry starts and byte 42 its offset
    // there. The record keeps its length, so the directory size in the end record stays right.
    Put16(r + 34, disk[i]);
    Put32(r + 42, offset[i]);
    parts.Reserve(static_cast<int64_t>(records[i].length));
    if (i == 0) {
      cdDisk = parts.Disk();
      cdStart = static_cast<uint32_t>(parts.Offset());
    }
    recordDisk[i] = parts.Disk();
    parts.Write(cd.data() + records[i].at, static_cast<int64_t>(records[i].length));
  }
  // Must come before the last part is asked for, since it may begin one. The end record can then
  // stand in a part that holds no directory record, and the count below is 0.
  parts.Reserve(static_cast<int64_t>(eocd.size()));
  const uint32_t last = parts.Disk();
  // Records in parts 1, 2 and 2 with the end record in part 2 give 2.
  onLastDisk = static_cast<uint32_t>(std::count(recordDisk.begin(), recordDisk.end(), last));
  if (records.empty()) cdDisk = last, cdStart = static_cast<uint32_t>(parts.Offset());
  // The end record now names its own part, the part where the directory starts, the records in its
  // own part and the directory's offset; the total count stays.
  Put16(e + 4, last);
  Put16(e + 6, cdDisk);
  Put16(e + 8, onLastDisk);
  Put32(e + 16, cdStart);
  parts.Write(eocd.data(), static_cast<int64_t>(eocd.size()));
  // Only this gives the parts their final names, so each earlier failure return leaves a set
  // already there untouched.
  return parts.Finish(reason);
}

}  // namespace archive
