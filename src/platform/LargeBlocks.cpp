#include "platform/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

// From the general heap (so leak checkers see what the blocks point to), aligned to
// large pages.
void* AllocateLargeBlock(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  void* block = std::aligned_alloc(kLargePage, size);
  if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);  // a hint: without it the block still works
#endif
  return block;
}

void FreeLargeBlock(void* block, std::size_t /*bytes*/) noexcept { std::free(block); }

}  // namespace platform
