#include "platform/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

// The system's small pages of [block, block + bytes) asked to be large ones where whole
// large pages fit; a hint only.
void AdviseLargePages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kPage = 4096;
  const auto first = reinterpret_cast<std::uintptr_t>(block) & ~(kPage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(block) + bytes + kPage - 1) & ~(kPage - 1);
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace

void PopulateBlock(void* block, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Only the small pages wholly inside the block: one it shares at an end with other
  // memory is touched by the block's first write anyway.
  constexpr std::uintptr_t kPage = 4096;
  const auto first = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

// From the general heap (so leak checkers see what the blocks point to), aligned to
// large pages.
void* AllocateLargeBlock(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  void* block = std::aligned_alloc(kLargePage, size);
  if (!block) throw std::bad_alloc();
  AdviseLargePages(block, size);
  return block;
}

void FreeLargeBlock(void* block, std::size_t /*bytes*/) noexcept { std::free(block); }

void AdviseLargePagesWithin(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace platform
