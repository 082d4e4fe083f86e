// The path a file or folder lies at once every link, "." and ".." on its way is followed,
// as the system itself resolves it.
#pragma once

#include <filesystem>
#include <system_error>

namespace paths {

// The name the system has for the file open as `fd`; empty when it gives none that can
// be taken as it is (only a whole absolute name of a file still in place is).
std::filesystem::path NameOfOpen(int fd);

// `native` with every link, "." and ".." followed. A path that exists is asked of the
// system once (the name it has for the opened file) instead of folder by folder; the
// rest is resolved as far as it exists. `ec` is set when it cannot be resolved.
std::filesystem::path Resolved(const std::filesystem::path& native, std::error_code& ec);

}  // namespace paths
