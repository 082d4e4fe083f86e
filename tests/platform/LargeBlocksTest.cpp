#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/LargeBlocks.h"

namespace {

// The flags the system lists for the mapping that holds `address` (from
// /proc/self/smaps), or "" when none holds it.
std::string FlagsOfMappingAt(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(' ') != std::string::npos &&
        line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line.substr(8);
  }
  return "";
}

bool AdvisedLargePages(const void* address) { return FlagsOfMappingAt(address).find(" hg") != std::string::npos; }

}  // namespace

// A block made by `new` (the way a library's vector or string gets its buffer) is asked
// to be backed by large pages from kLargeBlock up, before it is written.
TEST(LargeBlocks, NewOfALargeBlockAsksForLargePages) {
  if (!platform::kNewAdvisesLargeBlocks) GTEST_SKIP() << "a sanitizer build keeps its own allocator";
  static const int probe = 0;
  if (FlagsOfMappingAt(&probe).empty()) GTEST_SKIP() << "the system lists no mappings";
  const std::unique_ptr<char[]> large(new char[platform::kLargeBlock + 4096]);
  // Past the first large page, where a whole one fits whatever the block's start.
  const char* middle = large.get() + platform::kLargeBlock / 2;
  EXPECT_TRUE(AdvisedLargePages(middle)) << FlagsOfMappingAt(middle);
}
