#include "routetools/RouteClone.h"

#include <filesystem>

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

namespace fs = std::filesystem;

namespace routeclone {

std::string Identity::Lower() const { return cp1252::Lower(text); }

Identity NewIdentity() {
  Identity id;
  id.text = NewGuidString(id.low, id.high);
  return id;
}

std::string SiblingFolder(const std::string& source, const std::string& name) {
  std::string folder = source;
  while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  return paths::Join(paths::FolderOf(folder), name);
}

std::string CloneBatchLine(const std::string& source, const std::string& target) {
  return foldercopy::XcopyLine(source, target);
}

bool RunCloneCopy(const std::string& source, const std::string& target, std::string& problem) {
  return foldercopy::Run(source, target, workfolder::Ensure(kCloneWorkFolder), problem);
}

bool HasIdentity(const std::string& text) {
  const long uuid = vb::InStr(1, text, "<UUID>");
  if (uuid == 0) return false;
  const long e1 = vb::InStr(uuid, text, "<e");
  const long e2 = e1 ? vb::InStr(e1 + 1, text, "<e") : 0;
  return e2 != 0 && vb::InStr(e2, text, "<DevString") != 0;
}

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
  std::error_code ec;
  const fs::path native = paths::ToNative(folder);
  for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError) && !it->is_symlink(typeError)) continue;
    const std::string name = paths::ToInternal(it->path().filename());
    // The checksum names the scenario's properties file; its letter case may vary.
    if (cp1252::Lower(name) == "scenarioproperties.xml.md5" || name.find(".bak") != std::string::npos) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

bool DeletableContentFolder(const std::string& path) {
  if (SimulatorPath.empty() || path.empty()) return false;
  std::error_code ec;
  const fs::path base = paths::ToNative(paths::Join(SimulatorPath, "Content")).lexically_normal();
  const fs::path target = paths::ToNative(path).lexically_normal();
  auto b = base.begin();
  auto t = target.begin();
  for (; b != base.end(); ++b, ++t) {
    if (b->empty()) continue;
    if (t == target.end() || *t != *b) return false;
  }
  if (t == target.end()) return false;  // Content itself
  // No link anywhere below Content, and nothing named "." or "..".
  fs::path walk = base;
  for (; t != target.end(); ++t) {
    if (t->empty()) continue;
    if (*t == "." || *t == "..") return false;
    walk /= *t;
    const fs::file_status status = fs::symlink_status(walk, ec);
    if (ec || fs::is_symlink(status)) return false;
  }
  return fs::is_directory(fs::symlink_status(walk, ec)) && !ec;
}

bool DeleteContentFolder(const std::string& path, std::string* problem) {
  std::string why;
  if (!DeletableContentFolder(path))
    why = "It is no folder inside the simulator's Content folder (or it is reached through a link).";
  else why = fileops::DeleteFolderWhole(paths::ToNative(path));
  if (problem) *problem = why;
  return why.empty();
}

}  // namespace routeclone
