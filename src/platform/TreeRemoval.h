#pragma once
// Removing a folder tree as far as the system lets it, naming what stayed: a delete that
// meets one file it may not remove still removes every other one.
#include <string>
#include <vector>

#include "platform/InternalPath.h"

namespace paths {

// An entry of the tree that stayed for its own reason (not a folder kept only by what
// stayed inside it), with the system's reason.
struct LeftInTree {
  std::string path;  // internal form
  std::string why;
};

// InternalPath::RemoveTree of `folder`, each entry that stayed added to `left` in the
// order met. True when nothing of the folder is left.
bool RemoveTreeNaming(const InternalPath& folder, std::vector<LeftInTree>& left);

}  // namespace paths
