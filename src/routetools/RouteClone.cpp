/*
 * Names, copies and edits a clone of a route or scenario, and deletes folders under the
 * simulator's Content folder. The edits change a text in memory and leave reading and writing the
 * file to the caller. Each edit walks forward through the text from one shared position, where 0
 * means that nothing was found and ends the edit. Deleting goes through a single path test first,
 * and a refusal or failure comes back as a text for the user.
 */
#include "routetools/RouteClone.h"

#include <system_error>

#include "foundation/FolderCopy.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteText.h"
#include "routetools/RouteToolsShared.h"

namespace routeclone {

std::string Identity::Lower() const { return cp1252::Lower(text); }

Identity NewIdentity() {
  Identity id;
  id.text = NewGuidString(id.low, id.high);
  return id;
}

std::string SiblingFolder(const std::string& source, const std::string& name) {
  // Trailing backslashes go first, so that the parent is taken of the folder itself: with the name
  // "B", both "C:\Routes\A" and "C:\Routes\A\" give "C:\Routes\B".
  std::string folder = source;
  while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  return paths::Join(paths::FolderOf(folder), name);
}

std::string CloneBatchLine(const std::string& source, const std::string& target) {
  return foldercopy::XcopyLine(source, target);
}

bool RunCloneCopy(const std::string& source, const std::string& target, std::string& problem,
                  const foldercopy::How& how) {
  return foldercopy::Run(source, target, workfolder::Ensure(kCloneWorkFolder), problem, how);
}

bool HasIdentity(const std::string& text) {
  const long uuid = vb::InStr(1, text, "<UUID>");
  if (uuid == 0) return false;
  const long e1 = vb::InStr(uuid, text, "<e");
  // Starting at e1 + 1 keeps the search from finding the first "<e" again.
  const long e2 = e1 ? vb::InStr(e1 + 1, text, "<e") : 0;
  return e2 != 0 && vb::InStr(e2, text, "<DevString") != 0;
}

// The order low half, high half, DevString follows the text, since each edit starts where the last
// one stopped. On false, `text` may already hold the earlier edits, so the caller should not save
// it.
bool EditIdentity(std::string& text, const Identity& id, const std::string& devString) {
  int32_t position = static_cast<int32_t>(vb::InStr(1, text, "<UUID>"));
  if (position == 0) return false;
  routetext::PutDetail(text, position, "e", id.low);
  if (position == 0) return false;
  routetext::PutDetail(text, position, "e", id.high);
  if (position == 0) return false;
  routetext::PutDetail(text, position, "DevString", devString);
  return position != 0;
}

bool EditDisplayName(std::string& text, const std::string& encodedName, const std::string& key) {
  int32_t position = static_cast<int32_t>(vb::InStr(1, text, "<DisplayName>"));
  if (position == 0) return false;
  for (const char* language : {"English", "French", "Italian", "German", "Spanish"}) {
    routetext::PutDetail(text, position, language, encodedName);
    if (position == 0) return false;
  }
  routetext::PutDetail(text, position, "Key", key);
  return position != 0;
}

void RemoveChecksumAndBackups(const std::string& folder) {
  const paths::InternalPath place(folder);
  std::error_code unread;
  for (const paths::InternalPath::Entry& entry : place.Entries(unread)) {
    // The checksum names the scenario's properties file; its letter case may vary.
    const std::string& name = entry.name;
    if (cp1252::Lower(name) != "scenarioproperties.xml.md5" && name.find(".bak") == std::string::npos) continue;
    // A file, or a link of any kind (the link goes, never what it leads to).
    const paths::InternalPath file = place / name;
    // Real subfolders are passed over, even when their name holds ".bak". Errors in listing or
    // removing are not reported, so a file may remain.
    if (entry.link || file.IsFile()) {
      std::error_code left;
      file.Remove(left);
    }
  }
}

bool DeletableContentFolder(const std::string& path) { return DeletableContentFolder(path, SimulatorPath); }

bool DeletableContentFolder(const std::string& path, const std::string& simulatorPath) {
  if (simulatorPath.empty() || path.empty()) return false;
  return paths::InternalPath(path).IsFolderBelow(paths::InternalPath(simulatorPath) / "Content");
}

bool DeleteContentFolder(const std::string& path, std::string* problem) {
  return DeleteContentFolder(path, problem, SimulatorPath);
}

bool DeleteContentFolder(const std::string& path, std::string* problem, const std::string& simulatorPath) {
  std::string why;
  if (!DeletableContentFolder(path, simulatorPath))
    why = "It is no folder inside the simulator's Content folder (or it is reached through a link).";
  else why = fileops::DeleteFolderWhole(paths::InternalPath(path).Native());
  // On success `problem` is overwritten with an empty text, so an old message does not survive.
  if (problem) *problem = why;
  return why.empty();
}

}  // namespace routeclone
