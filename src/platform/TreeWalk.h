#pragma once
// The one walk of a folder tree for commands that copy what they find into a package or
// a staging folder (or list it for such a copy): it never follows a link met inside the
// tree, to a file or to a folder, so nothing from outside the walked folder comes in and
// no link loop ("self -> .") is entered. The links met are handed back, so the command
// can name them once at its end. The folder the walk starts at is taken as named (a link
// to it is followed: the user chose it).
//
//   paths::TreeCopy copy = paths::CopyTree(route, packageRoute, stop);
//   if (!copy.links.empty()) Warn(paths::LinksLeftOut(copy.links, "packed"));
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/InternalPath.h"
#include "platform/Paths.h"

namespace paths {

// One folder as the walk meets it.
struct WalkedFolder {
  InternalPath path;                 // the folder
  std::vector<std::string> files;    // its plain files (no links, nothing special), as listed
  std::vector<std::string> folders;  // its folders (no links); the walk enters these, in
                                     // this order, after the visit, which may reorder or
                                     // drop them
  std::filesystem::path native;      // the folder in the system's form (for this layer)
};

struct TreeWalkResult {
  std::vector<InternalPath> links;   // every link met below the start, neither followed nor handed on
  InternalPath unreadable;           // the first folder that could not be listed (empty: none)
  std::error_code why;               // and the system's reason
  bool ended = false;                // a visit ended the walk early
};

// Calls `visit` for `root` and then for every folder below it, each folder before the
// folders in it, depth first. A visit that returns false ends the walk.
TreeWalkResult WalkTree(const InternalPath& root, const std::function<bool(WalkedFolder&)>& visit);

struct TreeCopy {
  long files = 0;                   // files copied
  std::vector<InternalPath> links;  // links in the source, not copied
  std::string failure;              // the first failure, for the user; empty when none
  bool stopped = false;             // `stopped` ended the copy between two files
};

// Copies the folder `from` with everything below it into `to` (made as needed; a folder
// there receives the copy merged in, a file of the same name in any letter case is
// replaced). A link inside `from` is not copied; a link in the way in `to` is replaced by
// what the copy puts there, never written through. Each file is copied whole beside its
// place and then takes its name, so a file it replaces stays as it was when the copy
// fails. The copy goes on past a failing file; `stopped`, asked between files, ends it.
TreeCopy CopyTree(const InternalPath& from, const InternalPath& to, const std::function<bool()>& stopped = {});

// The link (to a file or a folder) on the way from `folder` to `path` (an internal path
// below it) through which `path` leads out of `folder`: where a package must not read.
// The way ends at the first part that is not there (a wildcard). Empty when none does
// (nothing read at `path` then comes from outside `folder`, also through a link to
// another place inside it). `folder` itself is taken as named (a link to it is
// followed: the user chose it).
InternalPath LinkLeadingOut(std::string_view folder, std::string_view path);

// The lines that name the links a walk left out, one a line: "not <what>: <path> is a
// link" (the path shown natively), the first `shown` of them, then how many more.
std::string LinksLeftOut(const std::vector<InternalPath>& links, std::string_view what, size_t shown = 20);

}  // namespace paths
