#include "resultgrid/ArchiveMeasures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Cp1252.h"
#include "platform/FolderListing.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"

namespace resultgrid {

namespace {

constexpr std::size_t kPerPiece = 256;  // archives measured by one piece, at least

// The bytes of every regular file below the open folder `fd` (links to files counted
// as their target, links to folders not entered, unreadable folders passed over), each
// file looked at relative to its folder; `fd` is closed. -1 when `fd` is not open.
// `looked`, when given, is shown what the look at each entry of the folder itself that
// is no folder found (its name as listed), so the files of that folder need no look of
// their own.
long long BytesBelowFolder(int fd, const std::function<void(const char* name, const struct stat& st)>& looked = {}) {
  fileops::FolderListing listing(fd);
  if (!listing.IsOpen()) return -1;
  long long total = 0;
  fileops::EntryKind kind;
  while (const char* name = listing.Next(kind)) {
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    bool folder = kind == fileops::EntryKind::Folder;
    if (kind == fileops::EntryKind::Unknown) {
      struct stat own {};
      folder = ::fstatat(listing.Fd(), name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
    }
    if (folder) {
      const long long below =
          BytesBelowFolder(::openat(listing.Fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (below > 0) total += below;
      continue;
    }
    struct stat st {};
    if (::fstatat(listing.Fd(), name, &st, 0) != 0) continue;
    if (S_ISREG(st.st_mode)) total += st.st_size;
    if (looked) looked(name, st);
  }
  return total;
}

// Opens the folder `internal` for listing: as written first, its names looked up in any
// letter case only when it does not open so. -1 when it does not open either way.
int OpenFolder(const std::string& internal) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int fd = ::open(paths::AsWritten(internal).c_str(), kFlags);
  return fd >= 0 ? fd : ::open(paths::ToNative(internal).c_str(), kFlags);
}

// The folder holding `path`: the text before its last "\" ("" when it has none).
std::string_view FolderOf(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return std::string_view(path).substr(0, cut == std::string::npos ? 0 : cut);
}

// Measures the archives of one piece, in order.
std::vector<ArchiveMeasures::Measure> MeasurePiece(const std::vector<std::string>& archives) {
  using Measure = ArchiveMeasures::Measure;
  std::vector<Measure> out(archives.size());
  std::unordered_map<std::string, std::optional<double>> folderSizes;
  const auto measure = [&out](std::size_t i, const struct stat& st) {
    Measure& m = out[i];
    if (S_ISREG(st.st_mode)) m.size = static_cast<double>(st.st_size);
    std::tm local{};
    char day[16];
    if (localtime_r(&st.st_mtime, &local) && std::strftime(day, sizeof day, "%Y%m%d", &local) > 0) m.date = day;
  };
  for (std::size_t i = 0; i < archives.size();) {
    // A run of archives of one folder: the folder is listed once for its size, and
    // that listing's look at each file serves the run's archives.
    const std::string folder(FolderOf(archives[i]));
    std::size_t runEnd = i + 1;
    while (runEnd < archives.size() && archives[runEnd].size() > folder.size() &&
           archives[runEnd][folder.size()] == '\\' && archives[runEnd].compare(0, folder.size(), folder) == 0 &&
           archives[runEnd].find('\\', folder.size() + 1) == std::string::npos)
      ++runEnd;
    std::vector<bool> seen(runEnd - i, false);
    auto known = folderSizes.find(folder);
    if (known == folderSizes.end()) {
      std::unordered_map<std::string, std::size_t> byName;  // native name -> archive
      for (std::size_t k = i; k < runEnd; ++k) byName.emplace(cp1252::ToUtf8(archives[k].substr(folder.size() + 1)), k);
      const long long bytes =
          BytesBelowFolder(OpenFolder(folder),
                           [&](const char* name, const struct stat& st) {
                             const auto it = byName.find(name);
                             if (it == byName.end()) return;
                             seen[it->second - i] = true;
                             measure(it->second, st);
                           });
      known = folderSizes.emplace(folder, bytes >= 0 ? std::optional<double>(bytes) : std::nullopt).first;
    }
    for (std::size_t k = i; k < runEnd; ++k) {
      out[k].folderSize = known->second;
      if (seen[k - i]) continue;
      // Not met in the listing (a name the listing spells otherwise): looked at by its
      // path.
      struct stat st {};
      if (::stat(paths::ToNative(archives[k]).c_str(), &st) == 0) measure(k, st);
    }
    i = runEnd;
  }
  return out;
}

}  // namespace

// Every piece is kept until taken (a few numbers an archive), so handing one never waits.
ArchiveMeasures::ArchiveMeasures() : pieces_(std::numeric_limits<std::size_t>::max(), work::WholePass{}) {}

ArchiveMeasures::~ArchiveMeasures() = default;

void ArchiveMeasures::Add(std::string path) {
  // A piece ends where a folder does, so each folder is measured by one piece.
  if (open_.size() >= kPerPiece && FolderOf(path) != FolderOf(open_.back())) {
    cut_.push_back(std::make_shared<const std::vector<std::string>>(std::move(open_)));
    open_.clear();
  }
  open_.push_back(std::move(path));
  ++count_;
}

void ArchiveMeasures::Begin() {
  if (!open_.empty()) {
    cut_.push_back(std::make_shared<const std::vector<std::string>>(std::move(open_)));
    open_.clear();
  }
  for (; handed_ < cut_.size(); ++handed_)
    pieces_.Add([piece = cut_[handed_]](const work::StopFlag&) { return MeasurePiece(*piece); });
}

bool ArchiveMeasures::Holds(std::size_t count, const std::function<const std::string&(std::size_t)>& path) const {
  if (count != count_) return false;
  std::size_t i = 0;
  for (const Paths& piece : cut_)
    for (const std::string& added : *piece)
      if (path(i++) != added) return false;
  for (const std::string& added : open_)
    if (path(i++) != added) return false;
  return true;
}

void ArchiveMeasures::TakeInOrder(const std::function<void(std::vector<Measure>&& piece)>& take) {
  Begin();
  pieces_.TakeAll(take);
  cut_.clear();
  handed_ = 0;
  count_ = 0;
}

}  // namespace resultgrid
