#pragma once
// The 4096x4096 test picture of the texture benchmarks, as DXT blocks: colour gradients
// across and down, a pattern in blue and an alpha falling towards one corner.
#include <squish.h>

#include <cstddef>
#include <vector>

namespace bench {

inline std::vector<squish::u8> Dxt4096(int flags) {
  constexpr int kSide = 4096;
  std::vector<squish::u8> rgba(static_cast<size_t>(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      squish::u8* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
      p[0] = static_cast<squish::u8>(x / 16);
      p[1] = static_cast<squish::u8>(y / 16);
      p[2] = static_cast<squish::u8>((x ^ y) & 0xff);
      p[3] = static_cast<squish::u8>(255 - (x + y) / 32);
    }
  std::vector<squish::u8> blocks(static_cast<size_t>(squish::GetStorageRequirements(kSide, kSide, flags)));
  squish::CompressImage(rgba.data(), kSide, kSide, blocks.data(), flags | squish::kColourRangeFit);
  return blocks;
}

}  // namespace bench
