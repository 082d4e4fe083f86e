#pragma once
// Names looked up in a folder's cached listing (platform/Paths.h) by a caller that needs
// more than NameInFolder tells: whether the folder could be read at all, or the answer
// of the listing as of a time the caller has just asked of the folder itself.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Paths.h"

namespace paths {

// NameInFolder, or nothing when the folder cannot be read (not there as named, not a
// folder).
std::optional<std::string> NameInReadableFolder(const std::filesystem::path& folder, std::string_view name);

// The same from the cached listing alone, for a caller that has just asked the folder's
// time itself (`seen`, as StampOfFolder gives it): the name (empty when none), or nothing
// when no cached listing is the folder's at that time or it cannot tell which of a name's
// case variants the system lists first (the caller then asks NameInFolder).
std::optional<std::string> NameInFolderAt(const std::filesystem::path& folder, std::string_view name,
                                          FolderStamp seen);

// The time of `folder`'s cached listing as last asked of the system (at its listing, or
// just after a change the program noted there); nothing when no listing is cached. A
// caller that has just noted its own change there may look names up with it
// (NameInFolderAt) instead of asking the system again.
std::optional<FolderStamp> CachedStampOfFolder(const std::filesystem::path& folder);

}  // namespace paths
