#pragma once
// A file read a chunk at a time, for files too large to read whole (ReadTextFile).
#include <cstdint>
#include <cstdio>
#include <string>

// A file's bytes read a chunk at a time into the caller's memory, from any place in it:
// a large file is read through one reused buffer instead of into fresh memory whole.
// Opening fails as ReadTextFile's does (RuntimeError); a failed read throws RuntimeError.
class ChunkedFile {
 public:
  explicit ChunkedFile(const std::string& path);
  ~ChunkedFile();
  ChunkedFile(const ChunkedFile&) = delete;
  ChunkedFile& operator=(const ChunkedFile&) = delete;
  // Up to `n` bytes from `at` into `into`; fewer only at the file's end.
  size_t Read(uint64_t at, char* into, size_t n);
  // The file's size when it was opened.
  uint64_t Size() const { return size_; }

 private:
  std::FILE* f_ = nullptr;
  uint64_t at_ = UINT64_MAX;  // where the next read starts (not known: placed first)
  uint64_t size_ = 0;
};
