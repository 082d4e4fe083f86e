#pragma once
// The file steps the converter's conversions (foundation/Converter.cpp) and its
// replacements (foundation/StagedReplace.cpp) share; no other file includes it.
#include <string_view>

#include "platform/InternalPath.h"
#include "platform/OpenFolder.h"

namespace converter::files {

// Whether the file is there and holds something.
bool NonEmptyFile(const paths::ResolvedPath& p);
// Removes a file whatever becomes of it (a stale output, a work file).
void Discard(const paths::ResolvedPath& p);
// Writes `bytes` as a new file at `p`, with the permission bits `modes` unless negative;
// false, and nothing left there, when any step fails (see Converter.cpp). `folder`: the
// file's folder, when held open.
bool WriteNew(const paths::ResolvedPath& p, std::string_view bytes, int modes = -1,
              const fileops::OpenFolder& folder = fileops::OpenFolder());

}  // namespace converter::files
