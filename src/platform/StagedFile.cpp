#include "platform/StagedFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FolderEntries.h"
#include "platform/Paths.h"
#include "platform/RenameNoReplace.h"

namespace fs = std::filesystem;

namespace fileops {

namespace {

constexpr std::string_view kStaged = kStagingEnding;
constexpr size_t kLetters = 6;
// The longest name a folder entry may have on the file systems the program writes.
constexpr size_t kLongestName = 255;

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The time the running program started (set as it is loaded), or the one a test gives.
const std::time_t gLoaded = std::time(nullptr);
std::atomic<std::time_t> gStartForTests{0};
std::time_t RunStart() {
  const std::time_t given = gStartForTests.load();
  return given != 0 ? given : gLoaded;
}

std::mutex gClearedLock;
std::unordered_set<std::string>& Cleared() {
  static std::unordered_set<std::string> folders;
  return folders;
}

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kAlphabetSize = sizeof kAlphabet - 1;
// Of the six letters, the last two are a check of the whole name before them: a name the
// program drew is told from one a person gave the same form (one in 3,844 passes by
// chance).
constexpr size_t kDrawn = kLetters - 2;

// The two check letters of `named`, a staged name up to them.
std::string CheckLetters(std::string_view named) {
  uint32_t hash = 2166136261u;
  for (const char c : named) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return {kAlphabet[hash % kAlphabetSize], kAlphabet[(hash / kAlphabetSize) % kAlphabetSize]};
}

// `name` with the staged ending and six letters or digits, cut so the whole fits in a
// folder entry.
std::string FreshStagedName(std::string_view name) {
  thread_local std::mt19937_64 draw{std::random_device{}()};
  const size_t room = kLongestName - kStaged.size() - 1 - kLetters;
  std::string made(name.substr(0, room));
  made += kStaged;
  made += '-';
  for (size_t i = 0; i < kDrawn; ++i) made += kAlphabet[draw() % kAlphabetSize];
  made += CheckLetters(made);
  return made;
}

// Whether `name`, of the staged form, is one the program drew: the fixed form, or six
// letters whose last two check the rest.
bool DrawnByTheProgram(std::string_view name) {
  if (name.ends_with(kStaged)) return true;
  return name.size() > kLetters && name.substr(name.size() - 2) == CheckLetters(name.substr(0, name.size() - 2));
}

// Removes the folder `name` in `parent`, a private staging folder of the program: what
// it holds (the folders below it too: an extraction's work folder holds a staged tree;
// a link is removed as the entry it is, never followed), then itself.
void RemovePrivateFolder(int parent, const std::string& name) {
  const int dir = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  std::vector<std::string> inside;
  paths::ListOpenFolder(dir, [&inside](std::string_view entry) { inside.emplace_back(entry); });
  for (const std::string& entry : inside) {
    struct stat st {};
    if (::fstatat(dir, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) RemovePrivateFolder(dir, entry);
    else ::unlinkat(dir, entry.c_str(), 0);
  }
  ::close(dir);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Whether no live run holds the private folder `name` in `parent`: a run holds its work
// folder by a lock (archive::staged::WorkFolder), which the system lets go when that run
// ends in any way. The lock is taken here and held in `held` while the folder goes.
bool NoLiveRunHolds(int parent, const std::string& name, int& held) {
  held = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

std::string StagingNameOf(std::string_view name) { return std::string(name) + std::string(kStaged); }

bool IsStagedName(std::string_view name) {
  const size_t at = name.rfind(kStaged);
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view rest = name.substr(at + kStaged.size());
  if (rest.empty()) return true;
  if (rest.size() != kLetters + 1 || rest[0] != '-') return false;
  for (char c : rest.substr(1))
    if (!IsLetterOrDigit(c)) return false;
  return true;
}

void ClearLeftoversBeside(const fs::path& file) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  {
    const std::lock_guard<std::mutex> lock(gClearedLock);
    if (!Cleared().insert(folder.native()).second) return;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  std::vector<std::string> staged;
  paths::ListOpenFolder(dir, [&staged](std::string_view name) {
    if (IsStagedName(name) && DrawnByTheProgram(name)) staged.emplace_back(name);
  });
  const std::time_t start = RunStart();
  const uid_t me = ::geteuid();
  for (const std::string& name : staged) {
    // Only what the program itself makes: a plain file or a private folder of this user,
    // made before this run began (one of this run may still be on its way to its place).
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (st.st_uid != me || st.st_mtim.tv_sec >= start) continue;
    const paths::FolderStamp before = paths::StampOfFolder(folder / name);
    if (S_ISREG(st.st_mode)) {
      if (::unlinkat(dir, name.c_str(), 0) == 0) paths::NoteRemoved(folder / name, before);
    } else if (S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0 && !name.ends_with(kStaged)) {
      int held = -1;
      if (NoLiveRunHolds(dir, name, held)) {
        RemovePrivateFolder(dir, name);
        paths::ClearCache();
      }
      if (held >= 0) ::close(held);
    }
  }
  ::close(dir);
}

void SetRunStartForTests(std::time_t seconds) {
  gStartForTests = seconds;
  const std::lock_guard<std::mutex> lock(gClearedLock);
  Cleared().clear();
}

StagedFile StagedFile::Beside(const fs::path& target) {
  ClearLeftoversBeside(target);
  StagedFile staged;
  const fs::path folder = target.parent_path();
  const std::string name = target.filename().string();
  for (int tries = 0; tries < 100; ++tries) {
    fs::path path = folder / FreshStagedName(name);
    // Made here and now, never through an entry of that name: the mode is a new file's.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      staged.fd_ = fd;
      staged.path_ = std::move(path);
      return staged;
    }
    if (errno != EEXIST) return staged;
  }
  return staged;
}

StagedFile StagedFile::Unnamed(const fs::path& target) {
  std::error_code ec;
  const fs::path temporary = fs::temp_directory_path(ec);
  if (ec) {
    errno = ENOENT;
    return {};
  }
  StagedFile made = Beside(temporary / target.filename());
  if (made.Made()) {
    ::unlink(made.path_.c_str());
    made.path_.clear();
    made.kept_ = true;
  }
  return made;
}

StagedFile::~StagedFile() {
  if (fd_ < 0) return;
  if (!kept_ && Holds()) ::unlink(path_.c_str());
  ::close(fd_);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      kept_(other.kept_),
      known_(other.known_),
      device_(other.device_),
      node_(other.node_) {
  other.fd_ = -1;
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    StagedFile gone(std::move(*this));
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    kept_ = other.kept_;
    known_ = other.known_;
    device_ = other.device_;
    node_ = other.node_;
    other.fd_ = -1;
  }
  return *this;
}

bool StagedFile::Holds() const {
  if (fd_ < 0) return false;
  if (!known_) {
    struct stat mine {};
    if (::fstat(fd_, &mine) != 0) return false;
    device_ = mine.st_dev;
    node_ = mine.st_ino;
    known_ = true;
  }
  struct stat named {};
  return ::lstat(path_.c_str(), &named) == 0 && device_ == named.st_dev && node_ == named.st_ino;
}

int StagedFile::RenameTo(const fs::path& target) {
  if (!Holds()) return ESTALE;
  if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
  kept_ = true;
  return 0;
}

int StagedFile::PlaceNew(const fs::path& target) {
  if (!Holds()) return ESTALE;
  if (const int err = RenameNoReplace(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str()); err != 0) return err;
  kept_ = true;
  return 0;
}

StagedFolder StagedFolder::Beside(const fs::path& target, bool elsewhere) {
  StagedFolder staged;
  std::error_code ec;
  const fs::path folder = elsewhere ? fs::temp_directory_path(ec) : target.parent_path();
  if (ec) return staged;
  if (!elsewhere) ClearLeftoversBeside(target);
  if (MakeStagedFolder(folder / target.filename(), staged.folder_) != 0) return staged;
  staged.path_ = staged.folder_ / target.filename();
  return staged;
}

void KeepOwnerOf(int fd, const struct ::stat& replaced) {
  struct stat now {};
  if (::fstat(fd, &now) != 0 || (now.st_uid == replaced.st_uid && now.st_gid == replaced.st_gid)) return;
  if (::fchown(fd, ::geteuid() == 0 ? replaced.st_uid : static_cast<uid_t>(-1), replaced.st_gid) != 0 &&
      ::geteuid() == 0)
    ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
}

int MakeStagedFolder(const fs::path& beside, fs::path& made) {
  for (int tries = 0; tries < 100; ++tries) {
    fs::path path = beside.parent_path() / FreshStagedName(beside.filename().string());
    if (::mkdir(path.c_str(), 0700) == 0) {
      made = std::move(path);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

StagedFolder::~StagedFolder() {
  if (folder_.empty()) return;
  const int parent = ::open(folder_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  RemovePrivateFolder(parent, folder_.filename().string());
  ::close(parent);
}

StagedFolder::StagedFolder(StagedFolder&& other) noexcept
    : folder_(std::move(other.folder_)), path_(std::move(other.path_)) {
  other.folder_.clear();
}

StagedFolder& StagedFolder::operator=(StagedFolder&& other) noexcept {
  if (this != &other) {
    StagedFolder gone(std::move(*this));
    folder_ = std::move(other.folder_);
    path_ = std::move(other.path_);
    other.folder_.clear();
  }
  return *this;
}

}  // namespace fileops
