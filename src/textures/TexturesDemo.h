#pragma once
// The texture tools' demo cases (TexturesDemo.cpp).
#include <cstddef>
#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"

namespace demo {

// Adds Veldane\TextureDemo: an engine whose textures are a 256x128 DXT5 texture with its
// nine mip levels (Engine_Body.TgPcDx) and a 64x64 ARGB 8.8.8.8 one (Engine_Cab.TgPcDx),
// and a Pictures folder for the picture viewer: Route.png, Signal.tga, Panel.dds (DXT1,
// the texture tools' header), Panel_Usual.dds (24-bit plain pixels, the usual
// header), and Thumbnail.dds (256x128 DXT1 with six levels, for the thumbnail
// builder). Writes no route; the number of routes written (0).
std::size_t WriteTextureCases(const std::filesystem::path& root);

// The product folder the cases write, below the simulator folder.
inline const char* const kTextureDemoProduct = "Assets\\Veldane\\TextureDemo";

}  // namespace demo
