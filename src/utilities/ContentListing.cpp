#include "utilities/ContentListing.h"

#include <optional>

#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "platform/Cp1252.h"
#include "platform/FileCopy.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace contentlist {

namespace {

using cp1252::EndsWithNoCase;

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  const std::string_view head = text.substr(0, start.size());
  return head == start || cp1252::EqualsNoCase(head, start);
}

// A letter of the 1252 text lowered where it can equal a plain letter: no other
// character lowers to one.
inline unsigned char FoldPlain(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Whether `text` holds `lower` (plain lower-case letters) in any case.
bool HoldsNoCase(std::string_view text, std::string_view lower) {
  if (lower.empty()) return true;
  const unsigned char first = static_cast<unsigned char>(lower[0]);
  for (std::size_t at = 0; at + lower.size() <= text.size(); ++at) {
    if (FoldPlain(static_cast<unsigned char>(text[at])) != first) continue;
    std::size_t i = 1;
    while (i < lower.size() && FoldPlain(static_cast<unsigned char>(text[at + i])) == static_cast<unsigned char>(lower[i])) ++i;
    if (i == lower.size()) return true;
  }
  return false;
}

// The next part of `rest` up to its first "\"; `rest` keeps what follows it. False when
// no "\" follows (the part is then the whole rest, left in place).
bool TakePart(std::string_view& rest, std::string_view& part) {
  const auto slash = rest.find('\\');
  if (slash == std::string_view::npos) return false;
  part = rest.substr(0, slash);
  rest.remove_prefix(slash + 1);
  return true;
}

// A found file's path cut as its row shows it; views into the path.
struct Parts {
  Found::Kind kind = Found::kSkip;
  std::string_view routesFolder, route, subFolder, subFolder2, fileName;
};

Parts Cut(std::string_view path, std::string_view name, std::string_view routesFolder) {
  Parts parts;
  // The routes folder the file lies in: the simulator's, else the first
  // Content\Routes\ of the path. The text tests below read only what lies below it,
  // so a simulator folder whose own path holds "Assets" (D:\Assets\RailWorks) still
  // lists its routes.
  std::string_view below;
  if (!routesFolder.empty() && StartsWithNoCase(path, routesFolder)) {
    parts.routesFolder = routesFolder;
    below = path.substr(routesFolder.size());
  } else {
    const std::string lower = cp1252::Lower(path);
    const std::string marker = "content\\routes\\";
    auto at = lower.find(marker);
    while (at != std::string::npos && at > 0 && lower[at - 1] != '\\') at = lower.find(marker, at + 1);
    if (at == std::string::npos) return parts;
    parts.routesFolder = path.substr(0, at + marker.size());
    below = path.substr(at + marker.size());
  }
  if (HoldsNoCase(below, "preload") || HoldsNoCase(below, "assets") || EndsWithNoCase(name, ".MD5")) return parts;
  std::string_view rest = below;
  if (!TakePart(rest, parts.route)) {
    parts.kind = Found::kInvalid;
    return parts;
  }
  if (TakePart(rest, parts.subFolder) && !TakePart(rest, parts.subFolder2)) {
    // A file in Sub-Folder itself: no Sub-Folder2.
  }
  parts.fileName = rest;
  parts.kind = Found::kRow;
  return parts;
}

}  // namespace

Found ClassifyFile(const std::string& name, const std::string& folder, const std::string& routesFolder) {
  const std::string path = folder + name;
  const Parts parts = Cut(path, name, routesFolder);
  Found found;
  found.kind = parts.kind;
  found.routesFolder = parts.routesFolder;
  if (parts.kind == Found::kInvalid) found.message = name + " is invalid and contains errors";
  if (parts.kind != Found::kRow) return found;
  found.cells = {std::string(parts.route), std::string(parts.subFolder), std::string(parts.subFolder2),
                 std::string(parts.fileName)};
  return found;
}

std::string PathOfCells(const FileCells& cells, const std::string& routesFolder) {
  const std::string route = vb::Trim(cells.route), sub = vb::Trim(cells.subFolder),
                    sub2 = vb::Trim(cells.subFolder2), file = vb::Trim(cells.fileName);
  if (route.empty() || file.empty() || !paths::IsPlainName(route)) return {};
  if (!sub.empty() && !paths::IsPlainName(sub)) return {};
  if (!sub2.empty() && !paths::IsPlainName(sub2)) return {};
  // The file name may carry deeper folders, each a plain name of its own.
  std::string_view rest = file, part;
  while (TakePart(rest, part))
    if (!paths::IsPlainName(part)) return {};
  if (!paths::IsPlainName(rest)) return {};
  paths::InternalPath path = paths::InternalPath(routesFolder) / route;
  if (!sub.empty()) path = path / sub;
  if (!sub2.empty()) path = path / sub2;
  return (path / file).Text();
}

std::string RowText(const FileCells& cells, const std::string& routeName, const std::string& scenarioName,
                    long index) {
  return cells.route + "\t" + routeName + "\t" + cells.subFolder + "\t" + scenarioName + "\t" + cells.subFolder2 +
         "\t" + cells.fileName + "\t" + std::to_string(index);
}

FoundRow PrepareRow(const std::string& name, const std::string& folder, const std::string& routesFolder,
                    RouteNames& names) {
  FoundRow row;
  // Made at its size at once: the grid keeps it for the row, and `folder + name` took a
  // copy of the folder and then a second block of nearly twice the path's size.
  row.path.reserve(folder.size() + name.size());
  row.path.append(folder).append(name);
  const Parts parts = Cut(row.path, name, routesFolder);
  row.kind = parts.kind;
  if (parts.kind == Found::kInvalid) row.message = name + " is invalid and contains errors";
  if (parts.kind != Found::kRow) {
    row.path.clear();
    return row;
  }
  row.cells[0] = parts.route;
  row.cells[1] = names.RouteName(parts.routesFolder, parts.route);
  row.cells[2] = parts.subFolder;
  if (cp1252::EqualsNoCase(parts.subFolder, "Scenarios") && !parts.subFolder2.empty())
    row.cells[3] = names.ScenarioName(parts.routesFolder, parts.route, parts.subFolder2);
  row.cells[4] = parts.subFolder2;
  row.cells[5] = parts.fileName;
  return row;
}

RouteNames::RouteNames() : shared_(std::make_shared<Shared>()) {}

RouteNames RouteNames::Sharing() const {
  RouteNames other;
  other.shared_ = shared_;
  return other;
}

long RouteNames::FilesRead() const { return shared_->filesRead; }

FoundRow RowMaker::Prepare(const std::string& name, const std::string& folder, const std::string& routesFolder) {
  FoundRow row;
  Prepare(name, folder, routesFolder, row);
  return row;
}

void RowMaker::Prepare(const std::string& name, const std::string& folder, const std::string& routesFolder,
                       FoundRow& row) {
  Found::Kind kind;
  const FolderRow& cut = Classify(name, folder, routesFolder, kind);
  row.kind = kind;
  row.message.clear();
  if (kind == Found::kInvalid) row.message = InvalidMessage(name);
  if (kind == Found::kRow) {
    MakeRow(cut, name, folder, row.cells, row.path);
  } else {
    for (std::string& cell : row.cells) cell.clear();
    row.path.clear();
  }
}

const FolderRow& RowMaker::Classify(const std::string& name, const std::string& folder,
                                    const std::string& routesFolder, Found::Kind& kind) {
  if (!current_ || folder != folder_ || routesFolder != routesFolder_) {
    // The folder's own path cut as a file's is: the routes folder, the PreLoad and Assets
    // test and the parts each end at a "\", so none reaches into the file's name.
    const Parts parts = Cut(folder, std::string_view(), routesFolder);
    FolderRow& made = folders_.emplace_back();
    made.kind = parts.kind;
    if (parts.kind == Found::kRow) {
      made.cells[0] = parts.route;
      made.cells[1] = names_.RouteName(parts.routesFolder, parts.route);
      made.cells[2] = parts.subFolder;
      if (cp1252::EqualsNoCase(parts.subFolder, "Scenarios") && !parts.subFolder2.empty())
        made.cells[3] = names_.ScenarioName(parts.routesFolder, parts.route, parts.subFolder2);
      made.cells[4] = parts.subFolder2;
      made.below = parts.fileName;
    }
    folder_ = folder;
    routesFolder_ = routesFolder;
    current_ = &made;
  }
  // A file is skipped for its folder, else for its own name; only then is one lying in
  // the routes folder itself invalid.
  if (current_->kind == Found::kSkip || HoldsNoCase(name, "preload") || HoldsNoCase(name, "assets") ||
      EndsWithNoCase(name, ".MD5"))
    kind = Found::kSkip;
  else
    kind = current_->kind;
  return *current_;
}

void MakeRow(const FolderRow& folderRow, const std::string& name, const std::string& folder,
             std::array<std::string, 7>& cells, std::string& path) {
  for (std::size_t i = 0; i < folderRow.cells.size(); ++i) cells[i] = folderRow.cells[i];
  cells[5].clear();
  cells[5].reserve(folderRow.below.size() + name.size());
  cells[5].append(folderRow.below).append(name);
  cells[6].clear();
  path.clear();
  path.reserve(folder.size() + name.size());
  path.append(folder).append(name);
}

std::string InvalidMessage(const std::string& name) { return name + " is invalid and contains errors"; }

std::string RouteNames::RouteName(std::string_view routesFolder, std::string_view route) {
  Asked& last = lastRoute_;
  if (!last.name || last.route != route || last.routesFolder != routesFolder) {
    last.name = &NameIn(
        (paths::InternalPath(std::string(routesFolder)) / std::string(route) / "RouteProperties.xml").Text(),
        routesFolder);
    last.routesFolder = routesFolder;
    last.route = route;
  }
  return *last.name;
}

std::string RouteNames::ScenarioName(std::string_view routesFolder, std::string_view route, std::string_view scenario) {
  Asked& last = lastScenario_;
  if (!last.name || last.scenario != scenario || last.route != route || last.routesFolder != routesFolder) {
    last.name = &NameIn((paths::InternalPath(std::string(routesFolder)) / std::string(route) / "Scenarios" /
                         std::string(scenario) / "ScenarioProperties.xml")
                            .Text(),
                        routesFolder);
    last.routesFolder = routesFolder;
    last.route = route;
    last.scenario = scenario;
  }
  return *last.name;
}

const std::string& RouteNames::NameIn(const std::string& propertiesFile, std::string_view routesFolder) {
  const std::string key = cp1252::Lower(propertiesFile);
  Shared& shared = *shared_;
  Shared::Entry* entry;
  {
    // Held only to find or make the file's entry: the file is read outside it, so the
    // threads asking about other files go on meanwhile.
    Shared::Shard& shard = shared.shards[std::hash<std::string>()(key) % Shared::kShards];
    const std::lock_guard<std::mutex> hold(shard.lock);
    entry = &shard.names.try_emplace(key).first->second;
  }
  // The first to ask reads the file; any other asking about it at once waits for that.
  std::call_once(entry->read, [&] {
    // Read as it is opened. The routes folder is looked up once (a scan asks thousands of
    // files in it), and the names below it are first opened as written: they are the
    // walk's own names of the folders it found, and a file name spelt as the simulator
    // spells it; only a name that does not open so is looked up in any letter case. What
    // comes back empty (an empty file, or a folder of that name) is asked about again.
    std::optional<std::string> xml;
    std::string native;
    if (propertiesFile.size() > routesFolder.size() && propertiesFile.starts_with(routesFolder)) {
      {
        const std::lock_guard<std::mutex> hold(shared.routesLock);
        if (shared.nativeRoutesOf != routesFolder || shared.nativeRoutes.empty()) {
          shared.nativeRoutes = paths::ToNative(routesFolder).string();
          if (!shared.nativeRoutes.empty() && shared.nativeRoutes.back() != '/') shared.nativeRoutes += '/';
          shared.nativeRoutesOf = routesFolder;
        }
        native = shared.nativeRoutes;
      }
      native += paths::AsWritten(std::string_view(propertiesFile).substr(routesFolder.size())).string();
      xml = fileops::ReadNativeBytes(native);
    }
    if (!xml) {
      native = paths::ToNative(propertiesFile).string();
      xml = fileops::ReadNativeBytes(native);
    }
    if (xml && (!xml->empty() || fileops::OpensAsFile(native))) {
      ++shared.filesRead;
      int32_t position = 1;
      elementtext::ReadValue(*xml, position, "English", entry->name, [](const RuntimeError&) {});
      entry->name = XmlTextShown(entry->name);
    }
  });
  return entry->name;
}

}  // namespace contentlist
