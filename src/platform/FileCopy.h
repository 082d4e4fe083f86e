#pragma once
// Copies that may replace a file the user owns, on native paths (the batch runner's copy
// and xcopy, the copying walks of platform/TreeWalk.h).
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/Paths.h"

namespace fileops {

// Copies the file `from` to `to` as a replace: a file at `to` takes the copy only once it
// is whole (made beside it and renamed over it), so a copy that fails (a full disk)
// leaves it as it was, and a new file that fails is removed; a file with other hard
// links is rewritten in place only once the new bytes are complete, its old bytes put
// back when that fails. A link at `to` is replaced by the copy, never written through.
// The copy has the source's permissions, and with `keepTime` its time of last change
// too. Throws the classic errors (53 for a missing source, 70 where access is refused, 61
// for a full disk, 75 otherwise). `foundNothing`: the caller has just found no entry at
// `to`, so the copy is made there as a new file without looking again; where something
// has taken the name since, it is replaced as above.
void CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool keepTime = false,
                   bool foundNothing = false);

// CopyReplacing that tells its failure in `ec` (false) instead of throwing.
bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Copies the file `from` to `to` as a new file, with the source's permissions and, with
// `keepTime`, its time of last change: false, with nothing done, when something (a file,
// a folder, a link) has that name, so nothing is ever written through what took it. A
// new file that fails part way is removed; failures throw as CopyReplacing's do.
// `before`: the stamp of `to`'s folder (paths::StampOfFolder) the caller took just before,
// with nothing changed there by it since, for the folder's cached listing.
bool CopyToFreeName(const std::filesystem::path& from, const std::filesystem::path& to, bool keepTime,
                    paths::FolderStamp before);

// The whole file at a native path, byte for byte; nothing when it cannot be opened.
std::optional<std::string> ReadNativeBytes(const std::filesystem::path& native);

}  // namespace fileops
