/*
 * Guards entry access with a range check and puts the OnExtract event in front of the caller's own
 * progress callback during an extraction.
 */
#include "archives/ZipArchive.h"

#include "platform/RuntimeError.h"

namespace archives {

ZipArchive::ZipArchive(archive::Backend backend) : archive_(archive::Archive::Create(backend)) {}

const archive::Entry& ZipArchive::Entry(long index) const {
  if (index < 0 || index >= archive_->EntryCount()) throw RuntimeError(errnum::kSubscriptOutOfRange);
  return archive_->Entries()[static_cast<size_t>(index)];
}

archive::ExtractResult ZipArchive::Extract(const std::vector<long>& indexes, const std::string& folder,
                                           bool keepPaths, archive::ExtractOptions options) {
  options.keepPaths = keepPaths;
  // The caller's callback is moved out before its slot is overwritten; without one, !heard answers
  // true, so the extraction goes on.
  std::function<bool(const archive::Entry&)> heard = std::move(options.progress);
  options.progress = [this, heard](const archive::Entry& e) {
    if (OnExtract) OnExtract(e.name);
    return !heard || heard(e);
  };
  return archive_->Extract(indexes, folder, options);
}

}  // namespace archives
