#pragma once
// Makes a folder read-only for the rest of a scope. Under the root account permissions
// do not hold, so there the effective user becomes an unprivileged one for the scope
// too; the folder's permissions and the user are put back at its end.
#include <filesystem>

// Gives the whole tree below `root` to the unprivileged user ReadOnlyFolder switches to
// under the root account, so that permissions hold while it is in force and whatever
// the program writes elsewhere in the tree (its error log) can still be written.
void GiveTreeToUnprivilegedUser(const std::filesystem::path& root);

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
