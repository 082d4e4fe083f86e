#pragma once
// The Quick Drive builder's demo and fixture content (QuickDriveDemo.cpp): a PreLoad
// folder beside the consist builder's demo stock, holding a fragment, its backup and a
// consist, and three routes for the set-up dialog, one whose DevString differs from its
// folder's name.
#include <cstddef>
#include <filesystem>
#include <string>

namespace demo {

// The PreLoad folder, relative to the simulator folder: Assets\Veldane\ConsistDemo\PreLoad.
inline constexpr const char* kQuickDrivePreload = "Assets\\Veldane\\ConsistDemo\\PreLoad";
// Its files: "Coal Fragment.bin" (a fragment of two HTA hoppers, the second flipped),
// "Coal Fragment.bak" (a copy), "Class 37 coal.bin" (a Quick Drive consist).
inline constexpr const char* kQuickDriveFragment = "Coal Fragment";
// The routes' display names and folders: "Quick Drive Main Line" (its DevString is its
// folder's name), "Quick Drive Branch" (its DevString names another GUID; named in
// English and German) and "Quick Drive Spur"; beside them a route folder without
// RouteProperties.xml, which is not listed.
inline constexpr const char* kQuickDriveMainRoute = "Quick Drive Main Line";
inline constexpr const char* kQuickDriveBranchRoute = "Quick Drive Branch";
inline constexpr const char* kQuickDriveSpurRoute = "Quick Drive Spur";
std::string QuickDriveMainRouteFolder();
std::string QuickDriveBranchRouteFolder();
std::string QuickDriveSpurRouteFolder();
// Writes the PreLoad folder's files and the routes into the folder at `root` (the
// consist builder's stock is written by WriteSavedConsistCases); returns 3.
std::size_t WriteQuickDriveCases(const std::filesystem::path& root);

}  // namespace demo
