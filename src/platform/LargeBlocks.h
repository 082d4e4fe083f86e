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

// Has the system back a fresh block of `bytes` with memory before it is written, in one
// request rather than one fault per small page as it is first touched (several times
// the cost a page on a busy machine); a hint only, and nothing where the system cannot.
void PopulateBlock(void* block, std::size_t bytes);

// Asks the system to back the large pages that lie wholly inside [block, block + bytes)
// with large pages rather than one small page per fault (for one large text written
// front to back, such as a decoded scenario). Memory outside the block is never
// advised; a hint only, and nothing where the system cannot or the block holds no whole
// large page.
void AdviseLargePagesWithin(void* block, std::size_t bytes);

}  // namespace platform
