#pragma once
// A file's bytes read where the system keeps them, through a read-only mapping: a large
// file is neither copied nor its room cleared first (a 50 MB marker file is read in a
// few milliseconds instead of tens).
//
//   fileops::MappedFile mapped(native);
//   if (mapped.Mapped()) Parse(mapped.View());
//   if (!mapped.Mapped() || mapped.Changed()) ... read it the usual way
//
// A file that another program cuts short while it is mapped reads as zeros past its new
// end, instead of ending this program (the system's bus error is answered for the
// mapping's own pages only); Changed() then says so, and what was read from the view is
// not the file's.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace fileops {

class MappedFile {
 public:
  // Maps the regular file at the native path; nothing is mapped for a file that is
  // missing, empty, not a regular file or cannot be mapped (Mapped() false).
  explicit MappedFile(const std::string& native);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool Mapped() const { return data_ != nullptr; }
  std::string_view View() const { return {data_, size_}; }
  // Part of the mapping was read after the file was cut short.
  bool Changed() const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  int slot_ = -1;  // its place among the mappings the bus-error answer knows
};

}  // namespace fileops
