#pragma once
// The widget-free steps behind the route window's clone and delete commands: where a
// clone goes, the copy batch file and its run, the identity and name edits of a copied
// properties text, the clean-up of a copied scenario, and the checks that keep a delete
// inside the simulator's Content folder. Paths are internal (Windows-form) paths.
#include <string>

#include "foundation/FolderCopy.h"

namespace routeclone {

// A new identity: the GUID's text (upper case, as NewGuidString gives it) and its two
// decimal halves as the simulator's <UUID> element holds them.
struct Identity {
  std::string text;
  std::string low;
  std::string high;
  std::string Lower() const;
};
Identity NewIdentity();

// The folder `name` beside `source` (in the source's parent folder).
std::string SiblingFolder(const std::string& source, const std::string& name);

// The one line of do_clone.bat, each path quoted for a batch line; empty when a path
// holds what no quoting can carry (a double quote, a line break, NUL).
std::string CloneBatchLine(const std::string& source, const std::string& target);

// Writes TempFiles\Clone\do_clone.bat for the copy of `source` into `target` and runs it
// from there through the batch runner, as `how` says (on a worker: no window events, a
// stop, its own way to tell a failed write). False, with `problem` for the user, when a
// path was refused, the batch file could not be written or the copy reported a failure
// or was stopped.
bool RunCloneCopy(const std::string& source, const std::string& target, std::string& problem,
                  const foldercopy::How& how = {});

// True when the properties text carries an identity the clone can change: "<UUID>"
// with two "<e" elements and then a "<DevString".
bool HasIdentity(const std::string& text);

// The identity edit: the first two <e> under the first <UUID> take the halves, the
// DevString after them `devString`. False when an edit found nothing.
bool EditIdentity(std::string& text, const Identity& id, const std::string& devString);

// The display-name edit: English, French, Italian, German and Spanish after the first
// <DisplayName> take `encodedName`, the Key after them `key`. False when an edit failed.
bool EditDisplayName(std::string& text, const std::string& encodedName, const std::string& key);

// Removes ScenarioProperties.xml.MD5 and every file whose name holds ".bak" from the
// folder itself (not from its subfolders).
void RemoveChecksumAndBackups(const std::string& folder);

// True when `path` is a folder strictly inside the simulator's Content folder, reached
// without any link below Content, and itself no link. The simulator's folder is
// SimulatorPath, or the one given (work on a worker reads no shared value).
bool DeletableContentFolder(const std::string& path);
bool DeletableContentFolder(const std::string& path, const std::string& simulatorPath);

// Deletes `path` when DeletableContentFolder allows it, whole or not at all where the
// file system allows (fileops::DeleteFolderWhole); true when it is gone, else why not
// in `problem`.
bool DeleteContentFolder(const std::string& path, std::string* problem = nullptr);
bool DeleteContentFolder(const std::string& path, std::string* problem, const std::string& simulatorPath);

}  // namespace routeclone
