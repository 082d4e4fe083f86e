#include "platform/WorkFolder.h"

#include <filesystem>

#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"

namespace fs = std::filesystem;

namespace workfolder {

std::string Path(std::string_view owner) {
  // A name that is no plain name would reach outside TempFiles: refused by the program's
  // own fault, never guessed at.
  if (!paths::IsPlainName(owner)) throw RuntimeError(errnum::kBadFileName);
  return paths::Join(paths::ProgramFile("TempFiles"), owner);
}

std::string Ensure(std::string_view owner) {
  const std::string folder = Path(owner);
  const fs::path native = paths::ToNative(folder);
  std::error_code ec;
  fs::create_directories(native, ec);
  if (!fs::is_directory(native, ec)) throw RuntimeError(errnum::kPathFileAccess);
  return folder;
}

std::string Fresh(std::string_view owner) {
  const std::string folder = Path(owner);
  const fs::path native = paths::ToNative(folder);
  std::error_code ec;
  // TempFiles made a link to a folder elsewhere holds files that are not the program's
  // own: nothing there is deleted.
  if (fs::is_symlink(paths::ToNative(paths::ProgramFile("TempFiles")), ec)) return Ensure(owner);
  if (fs::is_directory(fs::symlink_status(native, ec))) {
    // Read-only folders go too: every folder below is made writable first. A link inside
    // is removed as a link; what it names stays.
    paths::InternalPath(folder).OpenFoldersBelow();
    for (const auto& entry : fs::directory_iterator(native, ec)) {
      std::error_code ec2;
      fs::remove_all(entry.path(), ec2);
    }
  } else {
    fs::remove(native, ec);  // a file or link of that name is no work folder
  }
  return Ensure(owner);
}

}  // namespace workfolder
