#pragma once
// The archive object of the archive windows ("Zip"): the operations and the extraction
// event they use, over the archive layer (platform/Archive.h). One object serves every
// archive a window opens; each open closes the one before.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"

namespace archives {

class ZipArchive {
 public:
  explicit ZipArchive(archive::Backend backend = archive::Backend::ZipLibrary);

  // True when no archive is open.
  bool ClosedState() const { return !archive_->IsOpen(); }
  // False with the library's reason when the archive cannot be read (none is open then).
  bool Open(const std::string& path, std::string& reason) { return archive_->Open(path, reason); }
  void Close() { archive_->Close(); }
  const std::string& Path() const { return archive_->Path(); }

  long EntryCount() const { return archive_->EntryCount(); }
  long FileCount() const { return archive_->FileCount(); }
  long FolderCount() const { return archive_->FolderCount(); }
  // Entry `index` (error 9 when there is none).
  const archive::Entry& Entry(long index) const;
  // The index of the entry with this name (case ignored, "\" and "/" alike), or -1.
  long FindName(const std::string& name, long from = 0) const { return archive_->FindName(name, from); }
  // The indexes of the entries matching the pattern (Like, case ignored).
  std::vector<long> FindPattern(const std::string& pattern, long from = 0) const {
    return archive_->FindPattern(pattern, from);
  }

  // Writes the entries into `folder`, with their folders or under their bare names.
  // OnExtract hears each entry written (on the thread that extracts).
  archive::ExtractResult Extract(const std::vector<long>& indexes, const std::string& folder, bool keepPaths,
                                 archive::ExtractOptions options = {});
  std::function<void(const std::string& name)> OnExtract;

 private:
  std::unique_ptr<archive::Archive> archive_;
};

}  // namespace archives
