#pragma once
// Writing zip archives: a new archive, whole or split into parts, and files and folders
// added to it. libzip writes the archive; a split archive is that archive cut into the
// standard split set stem.z01, stem.z02, … and last stem.zip (SplitZip).
//
// Nothing here replaces a file before the new one is complete: each write goes to a new
// file beside the archive, which takes the archive's name only when it is whole, so a
// failed or stopped add leaves no partial file and the archive as it was before.
// Entries are stored with "/" between their folders; the names given and reported here
// are internal ("\"-separated). A stored name is never absolute: a full-path entry loses
// its drive and leading "\". Nothing here shows a message; the work may run on a worker.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"

namespace archive {

struct AddOptions {
  bool fullPath = false;    // store the whole path (less drive and leading "\")
  bool subfolders = true;   // a folder's subfolders too
  std::string wildcard{};   // only files whose names match ("*", "?"; "" or "*.*": all)
  int level = -1;           // 0 stored, 1 to 9, -1 the library's default
  // Hears each entry as it is written; false stops the add there (nothing is written).
  std::function<bool(const std::string& name)> onAdd{};
};

struct AddResult {
  long added = 0;                 // entries written
  std::vector<Problem> failed;    // files that could not be added, with why
  bool cancelled = false;         // stopped by onAdd: the archive is as it was
  std::string reason;             // why the archive could not be written (nothing written)
  bool Complete() const { return failed.empty() && !cancelled && reason.empty(); }
};

class ZipWriter {
 public:
  ZipWriter() = default;
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts a new, empty archive at `path` (internal). `partSize` 0 or below: one whole
  // archive; above: a split archive of parts of at most that many bytes (64 KB at
  // least). An existing file of that name stays as it was until the first add writes.
  void Create(const std::string& path, int64_t partSize = 0);
  // Takes the whole archive at `path` for adding to.
  void OpenExisting(const std::string& path);
  // Forgets the archive (what was written stays).
  void Close();
  bool IsOpen() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  bool IsSplit() const { return partSize_ > 0; }
  int64_t PartSize() const { return partSize_; }
  // The whole archive as last written, for reading (a split archive's work copy); empty
  // while nothing is written.
  std::string ReadablePath() const;

  // Files added without full paths below this folder are stored under their path
  // relative to it.
  void SetBaseFolder(const std::string& folder) { base_ = folder; }
  const std::string& BaseFolder() const { return base_; }

  // Adds the files (internal paths) and writes the archive.
  AddResult AddFiles(const std::vector<std::string>& files, const AddOptions& options);
  // Adds the files of the folder (and of its subfolders) that match the wildcard.
  AddResult AddFolder(const std::string& folder, const AddOptions& options);

  // The name a file is stored under (internal form).
  std::string EntryName(const std::string& file, const std::string& addedFolder, bool fullPath) const;

 private:
  struct Item {
    std::string file;  // internal path
    std::string name;  // internal entry name
  };
  AddResult Write(const std::vector<Item>& items, std::vector<Problem> failed, const AddOptions& options);

  std::string path_;
  std::string base_;
  int64_t partSize_ = 0;
  bool written_ = false;
  std::string workCopy_;  // internal path of a split archive's whole copy
};

// Cuts the whole zip archive `whole` (internal) into the split set of `target`
// (internal, the last part's name): parts stem.z01, stem.z02, … of at most `partSize`
// bytes and last stem.zip, with the disk numbers and offsets the format asks for; no
// header is cut between two parts. An archive that fits one part is written whole as
// `target`. Each part is written beside and renamed into place; parts of an earlier set
// beyond the new last one are removed. The number of parts, or 0 with the reason.
int SplitZip(const std::string& whole, const std::string& target, int64_t partSize, std::string& reason);

// The smallest part a split archive takes.
constexpr int64_t kMinimumPartSize = 64 * 1024;

}  // namespace archive
