#pragma once
// Large blocks of memory straight from the system, for structures of hundreds of
// thousands of small objects built at once and let go at once (the XML node tree of a
// scenario). The system is asked to back them with large pages where it can: touching
// fresh memory page by page was most of the time such a build took.
#include <cstddef>

namespace platform {

// A block of at least `bytes` bytes; throws std::bad_alloc when none is left.
void* AllocateLargeBlock(std::size_t bytes);
// Gives back a block of AllocateLargeBlock with the same size.
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

}  // namespace platform
