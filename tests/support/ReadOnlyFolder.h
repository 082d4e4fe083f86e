#pragma once
// Makes a folder read-only for the rest of a scope. Under the root account permissions
// do not hold, so there the effective user becomes an unprivileged one for the scope
// too; the folder's permissions and the user are put back at its end.
#include <filesystem>

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
  bool droppedRoot_ = false;
};
