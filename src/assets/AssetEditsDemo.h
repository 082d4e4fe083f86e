#pragma once
// The demo cases of the asset editor's Edit Assets commands (AssetEditsDemo.cpp), for
// their tests: the product Assets\DemoEdits\FieldEdits and its shapes.
#include <cstddef>
#include <filesystem>

namespace demo {

std::size_t WriteAssetEditCases(const std::filesystem::path& root);

}  // namespace demo
