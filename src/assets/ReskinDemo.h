#pragma once
// The demo cases of the asset editor's reskin clones (ReskinDemo.cpp), for their tests:
// the product Assets\DemoReskin\Scenery.
#include <cstddef>
#include <filesystem>

namespace demo {

std::size_t WriteReskinCases(const std::filesystem::path& root);

}  // namespace demo
