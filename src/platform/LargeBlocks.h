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

// Blocks of this size and more made by `new` (the editing component's buffer of a large
// text among them) are backed by large pages where the system can: each small page
// touched for the first time costs tens of microseconds on a busy machine, which for a
// text of 20 MB was most of the time the component took to take it.
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
// Asks for large pages under a fresh block of `bytes` (at least kLargeBlock) before it
// is written; smaller blocks are left as they are.
void AdviseLargeBlock(void* block, std::size_t bytes);

// Has the system back a fresh block of `bytes` with memory before it is written, in one
// request rather than one fault per small page as it is first touched (several times
// the cost a page on a busy machine); a hint only, and nothing where the system cannot.
void PopulateBlock(void* block, std::size_t bytes);

// Whether `new` does so: not in a sanitizer build, which keeps its own allocator and
// checks each block against the call that frees it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELDANE_ALLOCATOR_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELDANE_ALLOCATOR_OF_SANITIZER 1
#endif
#endif
#ifdef VELDANE_ALLOCATOR_OF_SANITIZER
constexpr bool kNewAdvisesLargeBlocks = false;
#else
constexpr bool kNewAdvisesLargeBlocks = true;
#endif

}  // namespace platform
