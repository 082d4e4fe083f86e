#include "resultgrid/ArchiveMeasures.h"

#include <ctime>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Cp1252.h"
#include "platform/FolderBytes.h"

namespace resultgrid {

namespace {

constexpr std::size_t kPerPiece = 256;  // archives measured by one piece, at least

// The folder holding `path`: the text before its last "\" ("" when it has none).
std::string_view FolderOf(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return std::string_view(path).substr(0, cut == std::string::npos ? 0 : cut);
}

// The day of a time (seconds since 1970, UTC) in local time, yyyyMMdd; empty when it
// cannot be told.
std::optional<std::string> DayOf(std::time_t seconds) {
  std::tm local{};
  char day[16];
  if (localtime_r(&seconds, &local) && std::strftime(day, sizeof day, "%Y%m%d", &local) > 0) return day;
  return std::nullopt;
}

// Measures the archives of one piece, in order.
std::vector<ArchiveMeasures::Measure> MeasurePiece(const std::vector<std::string>& archives,
                                                   const std::vector<std::optional<ArchiveMeasures::Seen>>& seenBefore) {
  using Measure = ArchiveMeasures::Measure;
  std::vector<Measure> out(archives.size());
  std::unordered_map<std::string, std::optional<double>> folderSizes;
  const auto measure = [&out](std::size_t i, const fileops::FileLook& look) {
    Measure& m = out[i];
    if (look.regular) m.size = static_cast<double>(look.size);
    m.date = DayOf(static_cast<std::time_t>(look.lastWriteSeconds));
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
    std::vector<bool> met(runEnd - i, false);
    auto known = folderSizes.find(folder);
    if (known == folderSizes.end()) {
      std::unordered_map<std::string, std::size_t> byName;  // native name -> archive
      for (std::size_t k = i; k < runEnd; ++k) byName.emplace(cp1252::ToUtf8(archives[k].substr(folder.size() + 1)), k);
      const long long bytes = fileops::BytesBelowFolder(
          folder,
          [&](const char* name) -> std::optional<long long> {
            // An archive the walk looked at, listed in its folder still: measured by
            // what that look saw.
            const auto it = byName.find(name);
            if (it == byName.end() || !seenBefore[it->second]) return std::nullopt;
            const ArchiveMeasures::Seen& seen = *seenBefore[it->second];
            met[it->second - i] = true;
            out[it->second].size = seen.size;
            out[it->second].date = DayOf(static_cast<std::time_t>(seen.lastWriteSeconds));
            return static_cast<long long>(seen.size);
          },
          [&](const char* name, const fileops::FileLook& look) {
            const auto it = byName.find(name);
            if (it == byName.end()) return;
            met[it->second - i] = true;
            measure(it->second, look);
          });
      known = folderSizes.emplace(folder, bytes >= 0 ? std::optional<double>(bytes) : std::nullopt).first;
    }
    for (std::size_t k = i; k < runEnd; ++k) {
      out[k].folderSize = known->second;
      if (met[k - i]) continue;
      // Not met in the listing (a name the listing spells otherwise): looked at by its
      // path.
      if (const std::optional<fileops::FileLook> look = fileops::LookAtFile(archives[k])) measure(k, *look);
    }
    i = runEnd;
  }
  return out;
}

}  // namespace

// Every piece is kept until taken (a few numbers an archive), so handing one never waits.
ArchiveMeasures::ArchiveMeasures() : pieces_(std::numeric_limits<std::size_t>::max(), work::WholePass{}) {}

ArchiveMeasures::~ArchiveMeasures() = default;

void ArchiveMeasures::Add(std::string path, std::optional<Seen> seen) {
  // A piece ends where a folder does, so each folder is measured by one piece.
  if (open_.paths.size() >= kPerPiece && FolderOf(path) != FolderOf(open_.paths.back())) {
    cut_.push_back(std::make_shared<const Piece>(std::move(open_)));
    open_ = {};
  }
  open_.paths.push_back(std::move(path));
  open_.seen.push_back(seen);
  ++count_;
}

void ArchiveMeasures::Begin() {
  if (!open_.paths.empty()) {
    cut_.push_back(std::make_shared<const Piece>(std::move(open_)));
    open_ = {};
  }
  for (; handed_ < cut_.size(); ++handed_)
    pieces_.Add(
        [piece = cut_[handed_]](const work::StopFlag&) { return MeasurePiece(piece->paths, piece->seen); });
}

bool ArchiveMeasures::Holds(std::size_t count, const std::function<const std::string&(std::size_t)>& path) const {
  if (count != count_) return false;
  std::size_t i = 0;
  for (const std::shared_ptr<const Piece>& piece : cut_)
    for (const std::string& added : piece->paths)
      if (path(i++) != added) return false;
  for (const std::string& added : open_.paths)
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
