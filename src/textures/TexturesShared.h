#pragma once
// The texture tools' shared values: the pieces of the last texture conversion, which the
// main window's commands, the picture viewer's conversion and the thumbnail builder fill
// in turn (each conversion replaces what an earlier one left).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(TexturesValues)
// The DDS file last built from a texture's XML: 128 header bytes, then the pixel data.
VELDANE_SHARED(TexturesValues, std::string, NewDdsBytes);
// The DDS file last read back to make a texture.
VELDANE_SHARED(TexturesValues, std::string, DdsFileBytes);
// The texture XML cut around its pixel data (N + 1 pieces), and each level's byte count.
VELDANE_SHARED(TexturesValues, std::vector<std::string>, TextureXmlPieces);
VELDANE_SHARED(TexturesValues, std::vector<int32_t>, TextureBlobSizes);
