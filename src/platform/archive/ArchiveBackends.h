#pragma once
// What the archive layer's parts share (Archive.cpp: names, planning and placing;
// ArchiveZipLibrary.cpp: libzip; ArchiveSevenZip.cpp: 7-Zip). Inside platform only.
#include <zip.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/archive/Archive.h"

namespace archive {

std::unique_ptr<Archive> MakeZipLibraryArchive();
std::unique_ptr<Archive> MakeSevenZipArchive();

// The native path of `name` (UTF-8) in the native folder `folder`, made as a plain string:
// extraction names every file this way, and a path object per file costs more than
// the rest of its bookkeeping.
std::string NativeChild(const std::filesystem::path& folder, std::string_view name);

// The system's reason for an error number, as the program words it.
std::string ErrnoText(int err);

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace archive
