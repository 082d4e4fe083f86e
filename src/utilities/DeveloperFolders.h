#pragma once
// The developer folder set: the 31 standard folders a content builder keeps a new
// add-on in, below one Provider\Product base folder of the Source or the Assets tree,
// and the builder both developer-folder windows share. No widget here but the one
// question the builder asks through the caller.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/PlainName.h"

namespace devfolders {

// One group of the set: folder names below `parent` (relative to the base; empty for
// the base itself), in the order they are made.
struct Group {
  const char* parent;
  std::vector<const char*> names;
};
const std::array<Group, 3>& Groups();

// What a build came to.
struct Outcome {
  bool declined = false;            // the base existed and the user said No: nothing made
  std::vector<std::string> failed;  // folders that are not there afterwards (internal paths)
};

// Builds the set below `base` (internal path): when the base exists, `ask(question)`
// decides whether missing folders are added (false: nothing is made). Existing folders
// and what they hold are left as they are.
Outcome BuildSet(const std::string& base, const std::string& question,
                 const std::function<bool(const std::string&)>& ask);

// The base of the Assets set that matches `folder`: the simulator's own Source folder
// at the start of `folder` (as a whole name, any case) becomes its Assets folder; a
// folder elsewhere stays as it is.
std::string AssetsTwin(const std::string& folder, const std::string& simulatorPath);

// Whether `name` is a relative folder path for a new-folder box (platform/PlainName.h).
using paths::IsRelativeFolderName;

}  // namespace devfolders
