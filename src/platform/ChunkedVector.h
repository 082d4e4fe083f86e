#pragma once
// A growable table of values kept in blocks of a fixed size: growing it adds blocks and
// never moves the values it holds. A grid filled row by row to hundreds of thousands of
// rows so grows in small steps, where a single vector would at each doubling move every
// cell into fresh memory at once (tens of megabytes, a long stall of the window that
// fills it). Indexing is a shift and a mask.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/LargeBlocks.h"

template <class T, std::size_t kBlockBits = 12>
class ChunkedVector {
 public:
  static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;

  ChunkedVector() = default;
  explicit ChunkedVector(std::size_t n) { resize(n); }
  ChunkedVector(ChunkedVector&&) noexcept = default;
  ChunkedVector& operator=(ChunkedVector&&) noexcept = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }

  // Values past the size are always in their default state, so growing only adds
  // blocks and shrinking puts the values dropped back to it.
  void resize(std::size_t n) {
    if (n < size_) {
      for (std::size_t i = n; i < size_; ++i) (*this)[i] = T{};
      blocks_.resize((n + kBlock - 1) >> kBlockBits);
    } else {
      while (blocks_.size() << kBlockBits < n) blocks_.push_back(NewBlock());
    }
    size_ = n;
  }
  void emplace_back() { resize(size_ + 1); }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  // `n` values in their default state. The values held are put back to it where they
  // lie, as a vector's assign does, and the blocks kept: a grid loaded again would
  // otherwise free and remake every block, each holding thousands of cells (for 100,000
  // rows several times the work of the load itself), and a value such as a string keeps
  // its room for the next one.
  void assign_default(std::size_t n) {
    const std::size_t reset = n < size_ ? n : size_;
    for (std::size_t first = 0; first < reset; first += kBlock) {
      T* const block = blocks_[first >> kBlockBits].get();
      const std::size_t count = reset - first < kBlock ? reset - first : kBlock;
      for (std::size_t i = 0; i < count; ++i) block[i] = T{};
    }
    resize(n);
  }
  void swap(ChunkedVector& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(size_, other.size_);
  }

 private:
  // A block is backed with memory in one request before its values are made in it:
  // a grid of a hundred thousand rows takes tens of megabytes of fresh memory, which
  // touched a small page at a time was a large part of the time it took to fill.
  struct FreeBlock {
    void operator()(T* block) const noexcept {
      std::destroy_n(block, kBlock);
      ::operator delete(static_cast<void*>(block));
    }
  };
  using Block = std::unique_ptr<T[], FreeBlock>;
  static Block NewBlock() {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    constexpr std::size_t bytes = sizeof(T) * kBlock;
    void* raw = ::operator new(bytes);
    platform::PopulateBlock(raw, bytes);
    T* const block = static_cast<T*>(raw);
    try {
      std::uninitialized_value_construct_n(block, kBlock);
    } catch (...) {
      ::operator delete(raw);
      throw;
    }
    return Block(block);
  }

  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};
