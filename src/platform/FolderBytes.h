#pragma once
// Measuring folders and files by internal path for the lists that show sizes: the bytes
// of every file below a folder, with a look at each file of the folder itself handed to
// the caller on the way, and a look at one file. The operating-system calls stay here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fileops {

// What a look at a file found (a link followed).
struct FileLook {
  bool regular = false;           // a plain file (its size counts)
  uint64_t size = 0;
  int64_t lastWriteSeconds = 0;   // since 1970, UTC
};

// The bytes of every regular file below the folder `internal` (opened as written, its
// names looked up in any letter case when it does not open so; links to files counted
// as their target, links to folders not entered, unreadable folders passed over), each
// file looked at relative to its folder; -1 when the folder cannot be opened. For each
// entry of the folder itself that is no folder (its native name as listed), `seen`,
// when given, tells the bytes it holds when a look at it was taken already (then it is
// not looked at again), and `looked`, when given, is shown what the look at it found
// otherwise.
long long BytesBelowFolder(const std::string& internal,
                           const std::function<std::optional<long long>(const char* name)>& seen = {},
                           const std::function<void(const char* name, const FileLook& look)>& looked = {});

// A look at the file `internal` (a link followed); none when it cannot be looked at.
std::optional<FileLook> LookAtFile(const std::string& internal);

}  // namespace fileops
