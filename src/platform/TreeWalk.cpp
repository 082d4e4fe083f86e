#include "platform/TreeWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <optional>
#include <unordered_map>

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/FileCopy.h"
#include "platform/FolderListing.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/ResolvedName.h"
#include "platform/RuntimeError.h"

namespace fs = std::filesystem;

namespace paths {
namespace {

// One folder's entries, by what they are: links apart, and neither a link nor anything
// but a plain file or a folder handed on.
struct Listed {
  std::vector<std::string> files, folders, links;  // native names
  bool read = false;
};

Listed ListFolder(const fs::path& native, std::error_code& why) {
  Listed listed;
  fileops::FolderListing listing(native.string());
  if (!listing.IsOpen()) {
    why.assign(errno ? errno : EACCES, std::generic_category());
    return listed;
  }
  listed.read = true;
  fileops::EntryKind kind;
  while (const char* name = listing.Next(kind)) {
    const std::string_view n(name);
    if (n == "." || n == "..") continue;
    if (kind == fileops::EntryKind::Unknown) {
      struct stat st {};
      if (::lstat((native / name).c_str(), &st) != 0) continue;
      kind = S_ISLNK(st.st_mode)   ? fileops::EntryKind::Link
             : S_ISDIR(st.st_mode) ? fileops::EntryKind::Folder
             : S_ISREG(st.st_mode) ? fileops::EntryKind::File
                                   : fileops::EntryKind::Other;
    }
    switch (kind) {
      case fileops::EntryKind::File: listed.files.emplace_back(n); break;
      case fileops::EntryKind::Folder: listed.folders.emplace_back(n); break;
      case fileops::EntryKind::Link: listed.links.emplace_back(n); break;
      default: break;  // a pipe, socket or device is nothing to copy
    }
  }
  return listed;
}

std::vector<std::string> Names(const std::vector<std::string>& native) {
  std::vector<std::string> names;
  names.reserve(native.size());
  for (const std::string& n : native) names.push_back(fileops::NameFromNative(n));
  return names;
}

// Walks `native` (shown as `folder`); false when a visit ended the walk.
bool Walk(const fs::path& native, const InternalPath& folder, const std::function<bool(WalkedFolder&)>& visit,
          TreeWalkResult& result) {
  std::error_code why;
  Listed listed = ListFolder(native, why);
  if (!listed.read) {
    if (result.unreadable.Empty()) {
      result.unreadable = folder;
      result.why = why;
    }
    return true;
  }
  for (const std::string& link : listed.links) result.links.push_back(folder / fileops::NameFromNative(link));
  WalkedFolder seen{folder, Names(listed.files), Names(listed.folders), native};
  if (!visit(seen)) return false;
  for (const std::string& name : seen.folders) {
    if (!Walk(native / cp1252::ToUtf8(name), folder / name, visit, result)) return false;
  }
  return true;
}

// The destination folder of a copy: an entry's native name there, found without regard
// to case among what it held before the copy began.
class Destination {
 public:
  explicit Destination(fs::path native) : native_(std::move(native)) {
    fileops::FolderListing listing(native_.string());
    fileops::EntryKind kind;
    while (const char* n = listing.Next(kind)) {
      const std::string name(n);
      if (name != "." && name != "..") names_.emplace(cp1252::Lower(fileops::NameFromNative(name)), name);
    }
  }
  fs::path Child(const std::string& name) const {
    const auto it = names_.find(cp1252::Lower(name));
    return native_ / (it != names_.end() ? it->second : cp1252::ToUtf8(name));
  }

 private:
  fs::path native_;
  std::unordered_map<std::string, std::string> names_;
};

// Makes the folder `native` for a copy; a link in the way is removed first (the copy
// never writes through it). False with the system's reason when no folder is there.
bool MakeCopyFolder(const fs::path& native, std::error_code& ec) {
  ec.clear();
  struct stat st {};
  if (::lstat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    if (S_ISLNK(st.st_mode)) fs::remove(native, ec);
    if (ec) return false;
  }
  const FolderStamp before = StampOfFolder(native);
  fs::create_directories(native, ec);
  if (ec) return false;
  NoteMade(native, before);
  return true;
}

}  // namespace

TreeWalkResult WalkTree(const InternalPath& root, const std::function<bool(WalkedFolder&)>& visit) {
  TreeWalkResult result;
  if (root.Empty()) {
    result.unreadable = root;
    result.why = std::make_error_code(std::errc::no_such_file_or_directory);
    return result;
  }
  result.ended = !Walk(root.Native(), root, visit, result);
  return result;
}

TreeCopy CopyTree(const InternalPath& from, const InternalPath& to, const std::function<bool()>& stopped) {
  TreeCopy copy;
  const fs::path target = to.Native();
  const auto fail = [&copy](const std::string& why) {
    if (copy.failure.empty()) copy.failure = why;
  };
  if (from.Empty() || to.Empty() || to.LiesWithin(from)) {
    // A copy into its own tree would meet itself and never end.
    fail("A folder cannot be copied into itself: " + to.Display());
    return copy;
  }
  const fs::path root = from.Native();
  TreeWalkResult walked = WalkTree(from, [&](WalkedFolder& folder) {
    const fs::path into = target / folder.native.lexically_relative(root);
    std::error_code ec;
    if (!MakeCopyFolder(into, ec)) {
      fail(RuntimeError::StandardText(fileops::ErrorNumberOfErrno(ec.value())) + ": " +
           DisplayText(ToInternal(into)) + " (" + ec.message() + ")");
      folder.folders.clear();  // nothing below can be copied there
      return true;
    }
    const Destination destination(into);
    const fs::path& source = folder.native;
    for (const std::string& name : folder.files) {
      if (stopped && stopped()) {
        copy.stopped = true;
        return false;
      }
      try {
        fileops::CopyReplacing(source / cp1252::ToUtf8(name), destination.Child(name));
        ++copy.files;
      } catch (const RuntimeError& e) {
        fail(e.Description());
      }
    }
    if (stopped && stopped()) {
      copy.stopped = true;
      return false;
    }
    return true;
  });
  copy.links = std::move(walked.links);
  if (!walked.unreadable.Empty())
    fail(RuntimeError::StandardText(fileops::ErrorNumberOfErrno(walked.why.value())) + ": " +
         walked.unreadable.Display() + " (" + walked.why.message() + ")");
  return copy;
}

InternalPath LinkLeadingOut(std::string_view folder, std::string_view path) {
  std::string base(folder);
  while (base.size() > 1 && base.back() == '\\') base.pop_back();
  if (path.size() <= base.size() + 1 || !cp1252::EqualsNoCase(path.substr(0, base.size()), base) ||
      path[base.size()] != '\\')
    return {};
  // A path the system names as it is spelt once opened has no link anywhere on its way:
  // one question answers for every part (a route's lists name tens of thousands). Spelt
  // as written first, which a list made from the disk matches without a look-up.
  const auto namedAsSpelt = [](const fs::path& spelt) {
    const int fd = ::open(spelt.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return false;
    const fs::path name = NameOfOpen(fd);
    ::close(fd);
    return !name.empty() && name == spelt;
  };
  const fs::path spelt = AsWritten(path);
  if (namedAsSpelt(spelt)) return {};
  // The path's parts below the folder, in the system's form (named once), each looked at
  // without following it.
  const fs::path top = ToNative(base), native = ToNative(path);
  if (native != spelt && namedAsSpelt(native)) return {};
  const size_t above = static_cast<size_t>(std::distance(top.begin(), top.end()));
  fs::path way;
  size_t part = 0;
  std::optional<InsideFolder> inside;  // resolved when a link is met
  for (const fs::path& name : native) {
    way /= name;
    if (++part <= above || name.empty()) continue;
    struct stat st {};
    if (::lstat(way.c_str(), &st) != 0) break;
    if (!S_ISLNK(st.st_mode)) continue;
    if (!inside) inside.emplace(base);
    const std::string internal = ToInternal(way);
    if (!inside->Holds(internal)) return InternalPath(internal);
  }
  return {};
}

std::string LinksLeftOut(const std::vector<InternalPath>& links, std::string_view what, size_t shown) {
  std::string text;
  const size_t count = std::min(links.size(), shown);
  for (size_t i = 0; i < count; ++i)
    text += (i ? "\r\n" : "") + std::string("not ") + std::string(what) + ": " + links[i].Display() + " is a link";
  if (links.size() > count) text += "\r\n… and " + std::to_string(links.size() - count) + " more links.";
  return text;
}

}  // namespace paths
